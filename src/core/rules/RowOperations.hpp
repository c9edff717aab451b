#pragma once
// The row operations shared by every table editor, the process-wide row clipboard, the
// per-editor copied-from flags and the two table conveniences the options switch on
// (Enter moves to the next cell; a double click on a title fits the column).
//
// Rows and columns are numbered as in Table (data rows 1 .. rows(), data columns
// 1 .. columns(), hidden columns included). The operations never show anything: paste
// returns the error to report or the question to ask, and the caller repeats the paste
// with `confirmed` after a Yes. Each operation returns the data rows it changed, so a
// view can announce one change over that range.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/Message.hpp"
#include "core/rules/MessageLine.hpp"
#include "core/rules/Table.hpp"

namespace tq520::rules {

// Shared message texts of the row operations.
inline constexpr int kTextRowInUse = 1500;     // "Row Already used. Do you want to overwrite ..."
inline constexpr int kTextCopyWrongShape = 1501;  // "Error in the Copy values!!! ..."
inline constexpr int kTextNothingCopied = 1502;   // "Error!!! Copy a valid row before Paste it"

// The last row copied in any table of any editor: one text per data column. isCheck
// (the RowClipboardIsCheck flags) is replaced by Copy_Row_Chk only: flag k says that
// column k + 1 held a check state, written as "Y" or "N".
struct RowClipboard {
  std::vector<std::string> texts;
  std::vector<bool> isCheck;
};
// The one clipboard of the program, alive for the whole run.
RowClipboard& rowClipboard();

// The copied-from flags of one editor, one per table: at most one is set, the one of
// the table whose row was copied last. Every showing of the editor clears them, so a
// row copied in one showing (or in another editor) can never be pasted.
class CopyFlags {
 public:
  explicit CopyFlags(int tables) : flags_(static_cast<std::size_t>(tables), false) {}
  void setOnly(int table) {
    clear();
    flags_[static_cast<std::size_t>(table)] = true;
  }
  bool copied(int table) const { return flags_[static_cast<std::size_t>(table)]; }
  void clear() { flags_.assign(flags_.size(), false); }

 private:
  std::vector<bool> flags_;
};

// Data rows first .. last changed; empty when last < first.
struct RowRange {
  int first = 0;
  int last = -1;
  bool empty() const { return last < first; }
  bool operator==(const RowRange&) const = default;
};

struct PasteResult {
  Message error;      // 1502 or 1501: report it; nothing changed
  Message question;   // 1500: ask it; on Yes paste again with confirmed = true
  RowRange changed;   // the pasted row, when the paste was done
  bool done() const { return !changed.empty(); }
};

void Copy_Row(const Table& t, int row, RowClipboard& clip = rowClipboard());
PasteResult Paste_Row(Table& t, int row, bool copied, bool confirmed = false,
                      const RowClipboard& clip = rowClipboard());
RowRange Delete_Row(int row, Table& t);
RowRange Insert_Row(int row, Table& t, bool markFirst);

// The forms for tables whose cells keep check states: states travel as "Y"/"N" in the
// clipboard, and delete and insert move the read-only flags with the cells.
void Copy_Row_Chk(const Table& t, int row, RowClipboard& clip = rowClipboard());
PasteResult Paste_Row_Chk(Table& t, int row, bool copied, bool confirmed = false,
                          const RowClipboard& clip = rowClipboard());
RowRange Delete_Row_Chk(int row, Table& t, bool markFirst);
RowRange Insert_Row_Chk(int row, Table& t, bool markFirst);

// The question before a delete whose text is followed by the row number
// (e.g. "Are you sure to delete the Row number " and 7).
inline MessageLine delete_question_with_row(int textIndex, int row) {
  return MessageLine().text(textIndex).number(row);
}

// Current cell of a table: row 0 and column 0 are the title row and the "N" column.
struct GridPos {
  int row = 0;
  int column = 0;
  bool operator==(const GridPos&) const = default;
};

// Enter in a table with the option on: always consumed (it reaches neither the cell
// editor nor the table). On a data cell it moves to the next shown column, or from the
// last one to the first data column of the next row, from the last row to row 1.
// Option off or another key: not consumed, no move.
struct EnterJump {
  bool consumed = false;
  std::optional<GridPos> moveTo;
};
EnterJump Grid_Enter_Jump(const Table& t, GridPos current, bool isEnter, bool optionOn);

// A double click on a cell with the option on: when it is a title (row 0), the width that
// fits the widest text of the column, its title and the row numbers of the "N" column
// included; otherwise nothing. textWidth measures one text in pixels (padding included).
std::optional<int> Grid_Auto_Size_Col(const Table& t, int row, int column, bool optionOn,
                                      std::string_view title,
                                      const std::function<int(std::string_view)>& textWidth);

}  // namespace tq520::rules
