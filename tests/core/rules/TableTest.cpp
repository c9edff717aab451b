// The table's storage: rows are made on first write, emptied back to each column's
// initial text, and copied deeply; cells stay where they are while the table lives.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/rules/ListEnd.hpp"
#include "core/rules/Table.hpp"

namespace tq520::rules {
namespace {

// Enable (initial "Y"), a text and a check-state column; rows crossing several blocks.
Table table(int rows) {
  std::vector<ColumnDef> c(4);
  c[1].kind = CellKind::Check;
  c[1].initial = "Y";
  c[3].kind = CellKind::Check;
  c[3].checkState = true;
  return Table(c, rows);
}

// Rows that differ from an emptied table, as "row:cell|cell|cell".
std::vector<std::string> changed_rows(const Table& t) {
  std::vector<std::string> out;
  for (int r = 1; r <= t.rows(); ++r) {
    const Cell& a = t.cell(r, 1);
    const Cell& b = t.cell(r, 2);
    const Cell& c = t.cell(r, 3);
    const bool plain = a.text == "Y" && !a.checked && !a.readOnly && b.text.empty() && !b.checked &&
                       !b.readOnly && c.text.empty() && !c.checked && !c.readOnly;
    if (!plain)
      out.push_back(std::to_string(r) + ":" + a.text + (a.readOnly ? "!" : "") + "|" + b.text +
                    "|" + (c.checked ? "[x]" : "[ ]"));
  }
  return out;
}

void write_rows(Table& t, const std::vector<int>& rows) {
  for (const int r : rows) {
    t.setText(r, 1, "N");
    t.cell(r, 1).readOnly = true;
    t.setText(r, 2, "row " + std::to_string(r) + " with a text longer than a short string");
    t.cell(r, 3).checked = true;
  }
}

TEST(Table, ClearGivesEveryRowItsInitialCellsWhereverItWasWritten) {
  const std::vector<std::vector<int>> cases = {
      {}, {1}, {32}, {33}, {1, 64, 65}, {100}, {2, 31, 32, 33, 99, 100}};
  for (const auto& rows : cases) {
    Table t = table(100);
    EXPECT_TRUE(changed_rows(t).empty());
    write_rows(t, rows);
    EXPECT_EQ(changed_rows(t).size(), rows.size());
    t.clear();
    EXPECT_TRUE(changed_rows(t).empty()) << rows.size() << " rows";
    // Writable access alone, then a later write below it, is emptied too.
    (void)t.cell(7, 2);
    write_rows(t, {90});
    t.clear();
    EXPECT_TRUE(changed_rows(t).empty());
  }
}

TEST(Table, CopiesAreIndependentAndKeepTheirRows) {
  Table a = table(100);
  write_rows(a, {3, 70});
  Table b = a;
  EXPECT_EQ(changed_rows(b), changed_rows(a));
  b.setText(3, 2, "changed in the copy");
  write_rows(b, {40});
  EXPECT_EQ(a.text(3, 2), "row 3 with a text longer than a short string");
  EXPECT_EQ(changed_rows(a).size(), 2u);
  b.clear();
  EXPECT_TRUE(changed_rows(b).empty());
  EXPECT_EQ(changed_rows(a).size(), 2u);

  Table c = table(100);
  c = a;  // assignment over an emptied table
  EXPECT_EQ(changed_rows(c), changed_rows(a));
  c.clear();
  EXPECT_TRUE(changed_rows(c).empty());
  Table d = std::move(c);
  write_rows(d, {100});
  EXPECT_EQ(changed_rows(d).size(), 1u);
}

TEST(Table, ACellStaysInPlaceWhileOtherRowsAreMade) {
  Table t = table(1024);
  Cell& first = t.cell(1, 2);
  first.text = "kept";
  for (int r = 2; r <= 1024; ++r) t.setText(r, 2, "x");
  EXPECT_EQ(&first, &t.cell(1, 2));
  first.text += " in place";
  t.clear();
  EXPECT_EQ(&first, &t.cell(1, 2));
  EXPECT_EQ(t.text(1, 2), "");
}

// The rows in use reach at least the last row that holds data, however the table got its
// rows (written, copied, emptied, written again); a walk that stops there misses nothing.
TEST(Table, RowsInUseReachTheLastRowThatHoldsData) {
  const auto last_with_data = [](const Table& t) {
    int last = 0;
    for (int r = 1; r <= t.rows(); ++r)
      if (row_holds_data(t, r)) last = r;
    return last;
  };
  const std::vector<std::vector<int>> cases = {{}, {1}, {32}, {33}, {1, 64, 65}, {100}, {2, 99}};
  for (const auto& rows : cases) {
    Table t = table(100);
    write_rows(t, rows);
    const int last = rows.empty() ? 0 : rows.back();
    EXPECT_EQ(rows_in_use(t), last);
    EXPECT_EQ(rows_in_use(Table(t)), last);
    // A row emptied by hand stays in use; the rows before it do not end the walk.
    t.setText(last + (last < 100 ? 1 : 0), 2, "");
    EXPECT_GE(rows_in_use(t), last_with_data(t));
    t.clear();
    EXPECT_EQ(rows_in_use(t), 0);
    // Only writable access counts: reading a row far down makes it no row in use.
    (void)std::as_const(t).cell(90, 2);
    write_rows(t, {5});
    EXPECT_EQ(rows_in_use(t), 5);
  }
  // A column whose emptied cells hold data puts every row in use.
  std::vector<ColumnDef> c(3);
  c[2].initial = "0";
  Table filled(c, 50);
  EXPECT_EQ(rows_in_use(filled), 50);
  filled.setText(3, 1, "x");
  EXPECT_EQ(rows_in_use(filled), 50);
  EXPECT_EQ(last_with_data(filled), 50);
}

}  // namespace
}  // namespace tq520::rules
