// Block paste, clear, copy, Find and the undo history on the core table.
#include <gtest/gtest.h>

#include <sstream>

#include "core/rules/BlockEdit.hpp"
#include "core/util/TextUtil.hpp"

namespace tq520::rules {
namespace {

// Enable (check kept as text), a text, a list, a hidden text, a text; three rows.
Table request_table() {
  // Columns are counted from 1 and definition 0 stays at its defaults: every dump below has five
  // cells per row, so six definitions give a five-column table.
  std::vector<ColumnDef> c(6);
  // Without checkState, this check column stores "Y" or "N" as text, and that text is what dump
  // prints for it.
  c[1].kind = CellKind::Check;
  c[3].kind = CellKind::List;
  c[3].items = {"Coil Status", "Holding Register"};
  // Pastes, copies of the shown columns and Find all pass over hidden column 4, as the cases below
  // expect.
  c[4].hidden = true;
  // With three rows, a paste that reaches row 4 or later reports those rows as beyond the last
  // row.
  return Table(c, 3);
}

// Enable keeps a check state; Method list; two key texts, like the device table.
Table device_table() {
  std::vector<ColumnDef> c(5);
  c[1].kind = CellKind::Check;
  // With checkState set, column 1 holds a boolean instead of text, and dump prints it as "[x]" or
  // "[ ]".
  c[1].checkState = true;
  c[2].kind = CellKind::List;
  // A list cell accepts only these items, matched without regard to case or surrounding blanks, as
  // the CellValueFor cases show.
  c[2].items = {"ABP", "OTAA"};
  return Table(c, 2);
}

// Rows as "cell|cell|...": a check-state cell is "[x]" or "[ ]"; read-only ends with "!".
std::vector<std::string> dump(const Table& t) {
  std::vector<std::string> rows;
  for (int r = 1; r <= t.rows(); ++r) {
    std::string s;
    for (int c = 1; c <= t.columns(); ++c) {
      if (c > 1) s += '|';
      const Cell& cell = t.cell(r, c);
      // hasCheckState decides which field of the cell is its value, so a check-state column's text
      // never appears in a dump.
      s += t.hasCheckState(c) ? (cell.checked ? "[x]" : "[ ]") : cell.text;
      // The read-only mark follows either form, so "keep!" and "[x]!" both survive a trip through
      // load.
      if (cell.readOnly) s += '!';
    }
    rows.push_back(s);
  }
  return rows;
}

// Inverse of dump: rows must hold at least t.rows() strings. Fields past the table's last column
// are ignored, and missing trailing fields leave a cell empty and editable.
void load(Table& t, const std::vector<std::string>& rows) {
  for (int r = 1; r <= t.rows(); ++r) {
    std::stringstream in(rows[static_cast<std::size_t>(r - 1)]);
    std::string item;
    for (int c = 1; c <= t.columns(); ++c) {
      // getline leaves item untouched once the stream is exhausted, so without this a short row
      // would copy its last field into every remaining cell.
      item.clear();
      std::getline(in, item, '|');
      Cell& cell = t.cell(r, c);
      // A lone "!" marks an empty read-only cell, as in "Y|!|||".
      cell.readOnly = !item.empty() && item.back() == '!';
      if (cell.readOnly) item.pop_back();
      // Only the exact text "[x]" sets the box; anything else, including an empty field, clears
      // it.
      if (t.hasCheckState(c)) cell.checked = item == "[x]";
      else cell.text = item;
    }
  }
}

}  // namespace

// A list cell ignores case and outer blanks but needs a whole item, so "Coil" is refused, and a
// blank input maps to the list's empty item. A check cell turns Y/1/true/x into "Y" and
// N/0/false/empty into "N", and refuses anything else.
TEST(CellValueFor, TakesOnlyWhatTheCellCanHold) {
  ColumnDef text, list, check;
  list.kind = CellKind::List;
  list.items = {"Coil Status", "SF7BW250", ""};
  check.kind = CellKind::Check;
  struct Case {
    const ColumnDef* def;
    const char* in;
    std::optional<std::string> out;  // the stored text; nullopt: refused
    bool checked = false;
  } cases[] = {
      {&text, " as typed ", " as typed "},
      {&list, "  coil STATUS ", "Coil Status"},
      {&list, "sf7bw250", "SF7BW250"},
      {&list, "Coil", std::nullopt},
      {&list, "  ", ""},
      {&check, "y", "Y", true},   {&check, " 1", "Y", true},  {&check, "TRUE", "Y", true},
      {&check, "x", "Y", true},   {&check, "n", "N"},         {&check, "0", "N"},
      {&check, "False", "N"},     {&check, "", "N"},          {&check, "yes", std::nullopt},
      {&check, "2", std::nullopt},
  };
  for (const auto& c : cases) {
    std::string reason;
    // The reason is checked only on refusal, where it must be filled in.
    const auto v = cell_value_for(*c.def, c.in, &reason);
    ASSERT_EQ(v.has_value(), c.out.has_value()) << '"' << c.in << '"';
    if (v) {
      EXPECT_EQ(v->text, *c.out) << '"' << c.in << '"';
      EXPECT_EQ(v->checked, c.checked) << '"' << c.in << '"';
    } else {
      EXPECT_FALSE(reason.empty());
    }
  }
}

// The block's first field lands at (row, column), and the following fields fill the next shown
// columns, so three fields from column 2 go to 2, 3 and 5. A problem gives the row, the column the
// field would reach (6 past the last), the field and the reason. Empty rows past the end are not
// problems. Neither is a read-only cell offered what it already holds once the input is stored as
// the cell would store it, so "coil status" matches "Coil Status".
TEST(PasteBlock, PastesWhatFitsAndReportsTheRest) {
  struct Case {
    const char* name;
    std::vector<std::string> before;
    int row, column;
    TextRows block;
    std::vector<std::string> after;
    std::vector<PasteProblem> problems;
  } cases[] = {
      {"block skips the hidden column",
       {"Y||||", "Y||||", "Y||||"}, 1, 2,
       {{"10.0.0.1", "holding register", "m1"}, {"10.0.0.2", "COIL STATUS", "m2"}},
       {"Y|10.0.0.1|Holding Register||m1", "Y|10.0.0.2|Coil Status||m2", "Y||||"}, {}},
      {"check cells take Y/N forms",
       {"Y||||", "Y||||", "Y||||"}, 1, 1, {{"0"}, {"x"}, {"false"}},
       {"N||||", "Y||||", "N||||"}, {}},
      {"bad list item and check value are left unchanged",
       {"Y|a|Coil Status||", "Y||||", "Y||||"}, 1, 1, {{"maybe", "b", "Register"}},
       {"Y|b|Coil Status||", "Y||||", "Y||||"},
       {{1, 1, "maybe", "not a check-box value (Y/N, 1/0, true/false, x or empty)"},
        {1, 3, "Register", "not one of the list's items"}}},
      {"read-only cell is left unchanged",
       {"Y|keep!|||", "Y||||", "Y||||"}, 1, 2, {{"new", "Coil Status"}},
       {"Y|keep!|Coil Status||", "Y||||", "Y||||"}, {{1, 2, "new", "read-only cell"}}},
      {"rows past the end are reported, empty ones not",
       {"Y||||", "Y||||", "Y||||"}, 2, 2, {{"r2"}, {"r3"}, {"r4"}, {""}, {"r6"}},
       {"Y||||", "Y|r2|||", "Y|r3|||"},
       {{4, 2, "r4", "beyond the last row"}, {6, 2, "r6", "beyond the last row"}}},
      {"fields past the last shown column are reported",
       {"Y||||", "Y||||", "Y||||"}, 1, 5, {{"m", "extra", ""}},
       {"Y||||m", "Y||||", "Y||||"}, {{1, 6, "extra", "beyond the last column"}}},
      {"read-only cells given what they already hold are no problem",
       {"Y|keep!|Coil Status!||", "Y|!|||", "Y|ro!|||"}, 1, 2,
       {{"keep", "coil status"}, {"", "Coil Status"}, {""}},
       {"Y|keep!|Coil Status!||", "Y|!|Coil Status||", "Y|ro!|||"},
       {{3, 2, "", "read-only cell"}}},
      {"control characters other than the tab are refused",
       {"Y||||", "Y||||", "Y||||"}, 1, 2, {{"a\tb"}, {std::string("a\0b", 3)}, {"line\nbreak"}},
       {"Y|a\tb|||", "Y||||", "Y||||"},
       {{2, 2, std::string("a\0b", 3),
         "a control character (code 0) at character 2: a cell cannot hold control characters "
         "other than the tab"},
        {3, 2, "line\nbreak",
         "a control character (code 10) at character 5: a cell cannot hold control characters "
         "other than the tab"}}},
      {"ragged rows paste their own cells",
       {"Y|a|||z", "Y|b|||z", "Y||||"}, 1, 2, {{"A", "", "Z"}, {"B"}},
       {"Y|A|||Z", "Y|B|||z", "Y||||"}, {}},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh table, so one case's changes cannot reach the next.
    Table t = request_table();
    load(t, c.before);
    // Problems are compared in full, in the row-then-column order in which the block is walked.
    const BlockChange ch = paste_block(t, c.row, c.column, c.block);
    EXPECT_EQ(dump(t), c.after) << c.name;
    EXPECT_EQ(ch.problems, c.problems) << c.name;
  }
}

// The arguments are the character code and its position counted from 1. The position counts
// characters, not bytes, so the control byte that is the fifth byte of the fourth case is
// character 3. A tab and code 127 pass, and only the first control character is reported, as
// "a\r\n" shows.
TEST(CellTextProblem, NamesTheControlCharacterAndItsPosition) {
  struct Case {
    std::string text;
    std::optional<std::vector<std::int64_t>> args;  // code, character; nullopt: no problem
  } cases[] = {
      {"", std::nullopt},
      {"tab\tand \xC3\xA9 are fine \x7F", std::nullopt},
      {std::string("\0", 1), std::vector<std::int64_t>{0, 1}},
      {"\xC3\xA9\xC3\xA9\x1F", std::vector<std::int64_t>{31, 3}},
      {"a\r\n", std::vector<std::int64_t>{13, 2}},
  };
  for (const auto& c : cases) {
    const auto m = cell_text_problem(c.text);
    ASSERT_EQ(m.has_value(), c.args.has_value()) << escape_text(c.text, Escaping::OneLine);
    if (!m) continue;
    // Every control-character problem carries this same message index, whatever the character.
    EXPECT_EQ(m->index, 3058);
    EXPECT_EQ(m->args, *c.args) << escape_text(c.text, Escaping::OneLine);
  }
  // A paste's problem carries the message for the window as well as the English reason.
  Table t = request_table();
  // Row 1 puts a control character in column 2. Row 2 leaves column 2 empty and offers "Bogus" to
  // the list column, so the second problem is a list refusal.
  const BlockChange ch = paste_block(t, 1, 2, {{"\x01"}, {"", "Bogus"}});
  ASSERT_EQ(ch.problems.size(), 2u);
  EXPECT_EQ(ch.problems[0].why.index, 3058);
  EXPECT_EQ(ch.problems[0].why.args, (std::vector<std::int64_t>{1, 1}));
  // The list refusal has its own message index, different from the control-character one.
  EXPECT_EQ(ch.problems[1].why.index, 3053);
}

// Row 1's "otaa" is stored as "OTAA" before columns 3 and 4 are reached; the hook then locks
// column 3, so "s1" is refused and "k1" lands. Row 2's "ABP" does the opposite. This outcome
// requires the hook to run after each cell is set and before the next column of that row.
TEST(PasteBlock, NewActivationMethodProtectsTheKeysBeforeTheyArePasted) {
  Table t = device_table();
  load(t, {"[x]|ABP|n1|", "[x]|||"});
  // The editor's hook: OTAA makes column 3 read-only and column 4 editable.
  const CellSetHook hook = [](Table& tt, int r, int c) {
    // Only the Method column drives the key columns; a call for any other column changes nothing.
    if (c != 2) return;
    // The comparison is exact against the stored item, which paste has already turned from "otaa"
    // into "OTAA".
    const bool otaa = tt.text(r, 2) == "OTAA";
    tt.cell(r, 3).readOnly = otaa;
    tt.cell(r, 4).readOnly = !otaa;
  };
  const BlockChange ch =
      paste_block(t, 1, 1, {{"n", "otaa", "s1", "k1"}, {"y", "ABP", "s2", "k2"}}, hook);
  // Row 1 keeps "n1" with its new read-only mark. Row 2's key column stays empty and is now
  // locked.
  EXPECT_EQ(dump(t), (std::vector<std::string>{"[ ]|OTAA|n1!|k1", "[x]|ABP|s2|!"}));
  EXPECT_EQ(ch.problems, (std::vector<PasteProblem>{{1, 3, "s1", "read-only cell"},
                                                    {2, 4, "k2", "read-only cell"}}));
  // rows gives the first and last row the paste touched, in the RowRange form that snapshot_rows
  // takes.
  EXPECT_EQ(ch.rows, (RowRange{1, 2}));
}

TEST(ClearCells, EmptiesEditableCellsOnly) {
  Table t = request_table();
  load(t, {"Y|a|Coil Status|h|m", "Y|ro!|Coil Status||m", "Y||||"});
  // Clearing a check cell kept as text gives "N", and clearing a list cell gives empty text. The
  // read-only cell in row 2 keeps "ro", and hidden column 4 keeps "h" because it is not named.
  const BlockChange ch = clear_cells(t, {{1, 1}, {1, 2}, {1, 3}, {2, 2}, {2, 5}});
  EXPECT_EQ(dump(t), (std::vector<std::string>{"N|||h|m", "Y|ro!|Coil Status||", "Y||||"}));
  // Only rows 1 and 2 are named, so the changed range ends at 2.
  EXPECT_EQ(ch.rows, (RowRange{1, 2}));
}

TEST(CopyBlock, GivesCheckCellsAsYN) {
  Table d = device_table();
  load(d, {"[x]|OTAA|a|b", "[ ]|||"});
  // The arguments are the first and last row, both included, and an explicit column list. The
  // check-state column copies as "Y" or "N".
  EXPECT_EQ(copy_block(d, 1, 2, {1, 2, 4}), (TextRows{{"Y", "OTAA", "b"}, {"N", "", ""}}));
  Table t = request_table();
  // An empty check cell kept as text copies as "N", and "y" copies as "Y". Row 2's sixth field
  // lies past the table, so load drops it.
  load(t, {"|x|||", "y|||||", "Y||||"});
  // shown_columns leaves out hidden column 4, so each copied row has four fields.
  EXPECT_EQ(copy_block(t, 1, 2, shown_columns(t)),
            (TextRows{{"N", "x", "", ""}, {"Y", "", "", ""}}));
  // Copy then paste elsewhere gives the same cells.
  Table u = request_table();
  // Pasting at (1,1) fills the shown columns in the same order the copy read them, so the block
  // returns to matching cells.
  paste_block(u, 1, 1, copy_block(t, 1, 3, shown_columns(t)));
  EXPECT_EQ(copy_block(u, 1, 3, shown_columns(u)), copy_block(t, 1, 3, shown_columns(t)));
}

// The search runs forward in row-major order over the shown columns, starting just after `from`.
// It ignores case, matches substrings, wraps past the last row and reaches the starting cell last;
// an empty needle finds nothing. From (2,1), the first hit for "status" is the list cell "Coil
// Status" at (3,3).
TEST(FindNext, SearchesShownTextCellsFromTheCurrentOneAndWraps) {
  Table t = request_table();
  load(t, {"Y|pump|||Pump A", "Y||||", "Y|x|Coil Status|pump|valve"});
  struct Case {
    GridPos from;
    const char* needle;
    std::optional<GridPos> found;
  } cases[] = {
      {{0, 0}, "PUMP", GridPos{1, 2}},
      {{1, 2}, "pump", GridPos{1, 5}},   // the next one, not the current cell
      {{1, 5}, "pump", GridPos{1, 2}},   // wraps; the hidden column is not searched
      {{1, 5}, "Pump A", GridPos{1, 5}}, // the current cell comes last
      {{2, 1}, "status", GridPos{3, 3}}, // from a check column
      {{3, 5}, "nothing", std::nullopt},
      {{1, 2}, "", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(find_next(t, c.from, c.needle), c.found) << c.needle << " from " << c.from.row
                                                       << "," << c.from.column;
}

TEST(UndoStack, UndoesAndRedoesStepsInOrder) {
  Table t = request_table();
  load(t, {"Y|a|||", "Y|b|||", "Y|c|||"});
  const auto original = dump(t);
  UndoStack stack;
  // A step as the editors record them: the rows before and after one change.
  const auto record = [&](RowRange rows, const std::function<void()>& op) {
    // The snapshot must come before op runs, and the range must cover every row op can change, or
    // undo would restore stale rows.
    RowsSnapshot before = snapshot_rows(t, rows);
    op();
    RowsSnapshot after = snapshot_rows(t, rows);
    stack.push({[&t, before] { restore_rows(t, before); }, [&t, after] { restore_rows(t, after); }});
  };
  record({1, 3}, [&] { paste_block(t, 1, 2, {{"x"}, {"y"}, {"z"}}); });
  const auto pasted = dump(t);
  // The step's range spans rows 2 and 3 so that undo restores every row the deletion can touch.
  record({2, 3}, [&] { Delete_Row(2, t); });
  const auto deleted = dump(t);

  ASSERT_TRUE(stack.undo());
  EXPECT_EQ(dump(t), pasted);
  ASSERT_TRUE(stack.undo());
  EXPECT_EQ(dump(t), original);
  // With both steps undone nothing is left, so undo reports false and leaves the table as it is.
  EXPECT_FALSE(stack.undo());
  ASSERT_TRUE(stack.redo());
  EXPECT_EQ(dump(t), pasted);
  // A new step drops what could be redone.
  record({1, 1}, [&] { clear_cells(t, {{1, 2}}); });
  // This step was recorded after one redo, so it discards the undone deletion; the following undo
  // returns to the pasted state and never to the deleted one.
  EXPECT_FALSE(stack.canRedo());
  ASSERT_TRUE(stack.undo());
  EXPECT_EQ(dump(t), pasted);
  EXPECT_NE(dump(t), deleted);
}

}  // namespace tq520::rules
