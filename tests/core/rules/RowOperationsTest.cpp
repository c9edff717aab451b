// The row operations, the paste rules and the two table conveniences, as tables of cases.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "core/rules/RowOperations.hpp"

namespace tq520::rules {
namespace {

// A request-like table: Enable (check box kept as "Y"/"N" text), a text, a list and a
// hidden text column; three rows.
Table plain_table() {
  // Definition 0 is column 0, the row-number column that Grid_Auto_Size_Col sizes in the last
  // test, so the four cells of each kFull row line up with definitions 1 to 4.
  std::vector<ColumnDef> c(5);
  // Column 1 is a check box without checkState, so dump and load carry its "Y"/"N" as plain text.
  c[1].kind = CellKind::Check;
  c[3].kind = CellKind::List;
  c[3].items = {"A", "B"};
  // The hidden column 4 still moves with Delete_Row and Insert_Row and can make a row in use, as
  // the cases below expect.
  c[4].hidden = true;
  return Table(c, 3);
}

// A device-like table: Enable keeps a check state; two text columns; three rows.
Table chk_table() {
  // Three data columns after column 0 match the three cells of each kDev row.
  std::vector<ColumnDef> c(4);
  c[1].kind = CellKind::Check;
  // With checkState set, hasCheckState(1) is true, so dump and load use the checked flag of column
  // 1 and never its text.
  c[1].checkState = true;
  return Table(c, 3);
}

// Rows as "cell|cell|...": a check-state cell is "[x]" or "[ ]"; a read-only cell ends
// with "!".
std::vector<std::string> dump(const Table& t) {
  std::vector<std::string> rows;
  for (int r = 1; r <= t.rows(); ++r) {
    std::string s;
    for (int c = 1; c <= t.columns(); ++c) {
      if (c > 1) s += '|';
      const Cell& cell = t.cell(r, c);
      // A check-state cell shows only its flag, so text left in it is never compared.
      s += t.hasCheckState(c) ? (cell.checked ? "[x]" : "[ ]") : cell.text;
      // The "!" comes after either form, so "a!" is text "a" read-only and "[x]!" a set box
      // read-only.
      if (cell.readOnly) s += '!';
    }
    rows.push_back(s);
  }
  return rows;
}

// Inverse of dump: it reads t.rows() strings, one per row, and each '|' ends a cell, so "Y|||"
// loads four cells of which the last three are empty.
void load(Table& t, const std::vector<std::string>& rows) {
  for (int r = 1; r <= t.rows(); ++r) {
    std::stringstream in(rows[static_cast<std::size_t>(r - 1)]);
    std::string item;
    for (int c = 1; c <= t.columns(); ++c) {
      std::getline(in, item, '|');
      Cell& cell = t.cell(r, c);
      // The flag is taken before the "!" is stripped; an empty item is never read-only.
      cell.readOnly = !item.empty() && item.back() == '!';
      if (cell.readOnly) item.pop_back();
      // Only the exact "[x]" sets the box; the cell's text is left as it was.
      if (t.hasCheckState(c)) cell.checked = item == "[x]";
      else cell.text = item;
    }
  }
}

// Copies row 2 of the same table into the clipboard first.
struct Env {
  // Each case gets its own fresh clipboard, so a copy made in one case never reaches the next.
  Table& t;
  RowClipboard& clip;
};
// An error wins over a question and neither gives 0; the numbers the cases expect (1500 to 1502)
// are the text indices of those messages in the English table.
int message_of(const PasteResult& r) {
  return !r.error.empty() ? r.error.index : !r.question.empty() ? r.question.index : 0;
}

// One case: the table kind (chk), the rows before and after in dump form, and the message the op
// must return.
struct Case {
  const char* name;
  bool chk;
  std::vector<std::string> before;
  std::function<int(Env)> op;  // returns the message reported or asked (0: none)
  std::vector<std::string> after;
  int message = 0;
};

// Every row of kFull holds data, so an insert has to drop the last row to make room.
const std::vector<std::string> kFull = {"Y|a|A|h1", "N|b|B|h2", "Y|c|A|h3"};
// Read-only cells sit in different columns on rows 1 and 2, so each case shows whether the flags
// move with their cells or stay behind.
const std::vector<std::string> kDev = {"[x]|a!|b", "[ ]|c|d!", "[x]|e|f"};

std::vector<Case> cases() {
  return {
      {"delete the last row empties only it", false, kFull,
       [](Env e) { Delete_Row(3, e.t); return 0; }, {"Y|a|A|h1", "N|b|B|h2", "|||"}},
      {"delete moves every column up, hidden ones too", false, kFull,
       [](Env e) { Delete_Row(1, e.t); return 0; }, {"N|b|B|h2", "Y|c|A|h3", "|||"}},
      {"insert on a full table drops the last row", false, kFull,
       [](Env e) { Insert_Row(1, e.t, true); return 0; }, {"Y|||", "Y|a|A|h1", "N|b|B|h2"}},
      {"insert on the last row only empties it", false, kFull,
       [](Env e) { Insert_Row(3, e.t, true); return 0; }, {"Y|a|A|h1", "N|b|B|h2", "Y|||"}},
      {"insert without the mark leaves the row empty", false, kFull,
       [](Env e) { Insert_Row(2, e.t, false); return 0; }, {"Y|a|A|h1", "|||", "N|b|B|h2"}},
      {"paste without a copy", false, kFull,
       [](Env e) { return message_of(Paste_Row(e.t, 1, false, true, e.clip)); }, kFull, 1502},
      {"paste of a row of another shape", false, kFull,
       [](Env e) {
         // Three texts against four columns is a row of another shape: error 1501, and the table
         // stays kFull.
         e.clip.texts = {"Y", "x", "A"};
         return message_of(Paste_Row(e.t, 1, true, true, e.clip));
       },
       kFull, 1501},
      {"paste onto a row in use asks and changes nothing", false, kFull,
       [](Env e) {
         // The fourth argument false stands for no Yes yet: row 1 holds data, so question 1500
         // comes back and nothing is written.
         Copy_Row(e.t, 2, e.clip);
         return message_of(Paste_Row(e.t, 1, true, false, e.clip));
       },
       kFull, 1500},
      {"paste onto a row in use after Yes", false, kFull,
       [](Env e) {
         // With Yes given the same paste overwrites row 1 with row 2's cells, the hidden h2
         // included.
         Copy_Row(e.t, 2, e.clip);
         return message_of(Paste_Row(e.t, 1, true, true, e.clip));
       },
       {"N|b|B|h2", "N|b|B|h2", "Y|c|A|h3"}},
      {"paste onto a row with text only in check-box columns asks nothing", false,
       {"Y|a|A|h1", "N| ||", "|||"},
       [](Env e) {
         // Row 2 holds "N" in the check column and a single blank in text column 2; for Paste_Row
         // neither makes the row in use, so it is pasted without asking.
         Copy_Row(e.t, 1, e.clip);
         return message_of(Paste_Row(e.t, 2, true, false, e.clip));
       },
       {"Y|a|A|h1", "Y|a|A|h1", "|||"}},
      {"a hidden column in use makes the row in use", false, {"Y|a|A|h1", "Y|||h", "|||"},
       [](Env e) {
         // Only the hidden column holds "h", yet that is enough to make row 2 in use, so question
         // 1500 comes back.
         Copy_Row(e.t, 1, e.clip);
         return message_of(Paste_Row(e.t, 2, true, false, e.clip));
       },
       {"Y|a|A|h1", "Y|||h", "|||"}, 1500},
      {"a copy in one table is refused in another", false, kFull,
       [](Env e) {
         // The clipboard is filled from another table first, so the 1502 refusal comes from the
         // flag for table 1, which the case expects copied(1) to report as false after setOnly(0),
         // not from an empty clipboard.
         CopyFlags flags(2);  // read table 0, write table 1
         Table other = plain_table();
         Copy_Row(other, 1, e.clip);
         flags.setOnly(0);
         return message_of(Paste_Row(e.t, 3, flags.copied(1), true, e.clip));
       },
       kFull, 1502},
      {"a copy is pasted many times", false, {"Y|a|A|h1", "|||", "|||"},
       [](Env e) {
         // The clipboard keeps its row after a paste, so rows 2 and 3 both receive row 1.
         Copy_Row(e.t, 1, e.clip);
         Paste_Row(e.t, 2, true, false, e.clip);
         return message_of(Paste_Row(e.t, 3, true, false, e.clip));
       },
       {"Y|a|A|h1", "Y|a|A|h1", "Y|a|A|h1"}},

      // Check-state forms: states and read-only flags move with the cells.
      {"delete with check states frees the last row editable and off", true, kDev,
       [](Env e) { Delete_Row_Chk(1, e.t, false); return 0; }, {"[ ]|c|d!", "[x]|e|f", "[ ]||"}},
      {"delete with the mark sets the freed row's first box", true, kDev,
       [](Env e) { Delete_Row_Chk(3, e.t, true); return 0; }, {"[x]|a!|b", "[ ]|c|d!", "[x]||"}},
      {"insert with check states moves read-only flags down", true, kDev,
       [](Env e) { Insert_Row_Chk(1, e.t, true); return 0; }, {"[x]||", "[x]|a!|b", "[ ]|c|d!"}},
      {"insert without the mark leaves the box off", true, kDev,
       [](Env e) { Insert_Row_Chk(2, e.t, false); return 0; }, {"[x]|a!|b", "[ ]||", "[ ]|c|d!"}},
      {"paste with check states carries the state, not the read-only flags", true,
       {"[ ]|a!|b", "[x]||", "[x]||"},
       [](Env e) {
         // The copy carries row 1's box (off) and texts; row 2's box is set but its texts are
         // empty, so it is not in use and is overwritten to "[ ]|a|b" without the "!".
         Copy_Row_Chk(e.t, 1, e.clip);
         return message_of(Paste_Row_Chk(e.t, 2, true, false, e.clip));
       },
       {"[ ]|a!|b", "[ ]|a|b", "[x]||"}},
      {"a single blank makes a row in use for the check-state paste", true,
       {"[ ]|a|b", "[x]| |", "[x]||"},
       [](Env e) {
         // Unlike the plain paste, the single blank in row 2 counts as data here, so question 1500
         // comes back and row 2 keeps its blank.
         Copy_Row_Chk(e.t, 1, e.clip);
         return message_of(Paste_Row_Chk(e.t, 2, true, false, e.clip));
       },
       {"[ ]|a|b", "[x]| |", "[x]||"}, 1500},
      {"check-state paste without a copy", true, kDev,
       [](Env e) { return message_of(Paste_Row_Chk(e.t, 2, false, true, e.clip)); }, kDev, 1502},
  };
}

TEST(RowOperations, Cases) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    // A fresh table per case keeps one case's rows and flags from reaching the next; SCOPED_TRACE
    // names the case that fails.
    Table t = c.chk ? chk_table() : plain_table();
    load(t, c.before);
    RowClipboard clip;
    // Env holds references, so op changes t and clip in place and dump(t) sees the result.
    const int message = c.op(Env{t, clip});
    EXPECT_EQ(dump(t), c.after);
    EXPECT_EQ(message, c.message);
  }
}

// On a table of three rows, deleting row 2 moves row 3 up, so rows 2 and 3 change; inserting at
// row 1 shifts everything down, so 1 to 3.
TEST(RowOperations, ChangedRangesCoverWhatMoved) {
  Table t = plain_table();
  EXPECT_EQ(Delete_Row(2, t), (RowRange{2, 3}));
  EXPECT_EQ(Insert_Row(1, t, true), (RowRange{1, 3}));
  RowClipboard clip;
  Copy_Row(t, 1, clip);
  // Row 2 is empty at this point, so the paste goes through without asking and changes only row 2.
  EXPECT_EQ(Paste_Row(t, 2, true, false, clip).changed, (RowRange{2, 2}));
  // With no copy flag the paste is refused and reports an empty range.
  EXPECT_TRUE(Paste_Row(t, 2, false, false, clip).changed.empty());
}

TEST(RowOperations, CheckPasteAfterPlainCopyNeverReadsPastTheFlags) {
  // A plain copy leaves the flags of an earlier check-state copy as they were; a
  // shorter flag list must not be read beyond its end.
  Table t = chk_table();
  RowClipboard clip;
  // Three texts for three data columns but only one flag, as a plain copy that follows a
  // check-state copy can leave the clipboard.
  clip.texts = {"Y", "p", "q"};
  clip.isCheck = {true};
  // "Y" with its flag true sets the box of column 1; columns 2 and 3 take "p" and "q" as text.
  Paste_Row_Chk(t, 1, true, true, clip);
  EXPECT_EQ(dump(t)[0], "[x]|p|q");
}

TEST(RowOperations, OneClipboardForTheProgram) {
  // Every call returns the same object, so a copy made in one window can be pasted in another.
  EXPECT_EQ(&rowClipboard(), &rowClipboard());
}

TEST(GridEnterJump, Cases) {
  Table t = plain_table();  // data columns 1..3 shown, 4 hidden; rows 1..3
  // consumed tells whether the key is taken by the grid; to is the cell to move to, or none.
  struct J {
    GridPos from;
    bool enter, option, consumed;
    std::optional<GridPos> to;
  } cases[] = {
      {{1, 1}, true, true, true, GridPos{1, 2}},
      {{2, 3}, true, true, true, GridPos{3, 1}},  // last shown column: next row
      {{3, 3}, true, true, true, GridPos{1, 1}},  // last cell: back to row 1, column 1
      {{0, 2}, true, true, true, std::nullopt},   // title row: consumed, no move
      {{2, 0}, true, true, true, std::nullopt},
      {{1, 1}, true, false, false, std::nullopt},  // option off
      {{1, 1}, false, true, false, std::nullopt},  // another key
  };
  for (const J& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from.row << "," << c.from.column << " enter "
                                      << c.enter << " option " << c.option);
    // Row 0 or column 0 is a title cell: Enter there is taken but moves nowhere.
    const EnterJump j = Grid_Enter_Jump(t, c.from, c.enter, c.option);
    EXPECT_EQ(j.consumed, c.consumed);
    EXPECT_EQ(j.moveTo, c.to);
  }
}

TEST(GridAutoSizeCol, OnlyATitleWithTheOptionOn) {
  Table t = plain_table();
  t.setText(2, 2, "wider text");
  t.setText(3, 2, "mid");
  // Seven units per character, so a width is easy to trace from a text's length.
  const auto width = [](std::string_view s) { return static_cast<int>(s.size()) * 7; };
  // "wider text" has 10 characters, 70, and beats the title "T" at 7: the widest of the title and
  // the column's cells wins.
  EXPECT_EQ(Grid_Auto_Size_Col(t, 0, 2, true, "T", width), 70);
  // The 19-character title at 133 now beats the widest cell at 70.
  EXPECT_EQ(Grid_Auto_Size_Col(t, 0, 2, true, "a much longer title", width), 19 * 7);
  // A click on a data cell (row 2) sizes nothing.
  EXPECT_EQ(Grid_Auto_Size_Col(t, 2, 2, true, "T", width), std::nullopt);  // data cell
  EXPECT_EQ(Grid_Auto_Size_Col(t, 0, 2, false, "T", width), std::nullopt);
  // Column 0 holds the row numbers "1" to "3", one character each, and the title "N" is one
  // character too: 7.
  EXPECT_EQ(Grid_Auto_Size_Col(t, 0, 0, true, "N", width), 7);  // row numbers "1".."3"
}

}  // namespace
}  // namespace tq520::rules
