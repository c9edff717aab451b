#pragma once
// Editing a block of cells at once: copy and paste of spreadsheet blocks, clearing the
// selected cells, Find, and the undo history of an editor.
//
// Rows and columns are numbered as in Table (data rows 1 .. rows(), data columns
// 1 .. columns()). A block covers the columns the user sees: hidden columns are skipped,
// so the n-th field of a pasted row lands in the n-th shown column from the start.
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/Message.hpp"
#include "core/rules/RowOperations.hpp"
#include "core/rules/Table.hpp"

namespace tq520::rules {

// Rows of cell texts, as the text formats (clipboard text, CSV) read and write them. The
// same alias is declared beside those formats; table editing does not depend on them.
using TextRows = std::vector<std::vector<std::string>>;

// The data columns shown to the user, in order.
std::vector<int> shown_columns(const Table& t);

// A cell's text as a block carries it: check cells as "Y" or "N", others unchanged.
std::string cell_block_text(const Table& t, int row, int column);

// Why a text cannot stand in a cell: a C0 control character other than the tab (XML
// cannot carry most of them, and a NUL cuts the text for many readers). The message
// (text 3058) carries the character's code and its position (1-based, in characters);
// nothing when the text can stand. Typing, pasting and importing all refuse such text.
std::optional<Message> cell_text_problem(std::string_view text);

// What a pasted text becomes in a cell of the column. Text cells take it unchanged; list
// cells take one of their items, matched trimmed and in any case and stored in the
// item's own spelling (a blank text clears the cell, as Delete does); check cells take
// Y/N, 1/0, true/false, x/empty in any case. nullopt with why (a message of the text
// table) when the text does not fit the column, or holds a control character that
// would be stored (cell_text_problem).
struct CellValue {
  std::string text;
  bool checked = false;
};
std::optional<CellValue> cell_value_for(const ColumnDef& def, std::string_view text, Message& why);
// The same with the reason in English, for logs and the command line.
std::optional<CellValue> cell_value_for(const ColumnDef& def, std::string_view text,
                                        std::string* reason = nullptr);

// A value that was not pasted: its row and column (numbered as the table shows them, so
// beyond the end for rows past the last one) and why: reason in English, why as a
// message of the text table for a window to show in the user's language.
struct PasteProblem {
  int row = 0;
  int column = 0;
  std::string value;
  std::string reason;
  Message why = {};  // says what reason says
  bool operator==(const PasteProblem& o) const {
    return row == o.row && column == o.column && value == o.value && reason == o.reason;
  }
};

struct BlockChange {
  RowRange rows;  // data rows written (empty when nothing was written)
  std::vector<PasteProblem> problems;
};

// Called after a cell got its new value, so an editor can follow it up (a new
// Activation Method sets the key cells' read-only flags before they are pasted).
using CellSetHook = std::function<void(Table& t, int row, int column)>;

// Pastes a block with its first field at (row, column), right and down over the shown
// columns. A cell that is read-only or cannot take its value is left unchanged and
// reported, except that a read-only cell given the value it already holds (an empty
// one given an empty text, as a spreadsheet row of full devices has for the keys of
// the other activation method) is no problem; non-empty values beyond the last row or
// the last column are reported.
// Within a row cells are written left to right, so a hook that changes read-only flags
// takes effect for the cells to its right.
BlockChange paste_block(Table& t, int row, int column, const TextRows& block,
                        const CellSetHook& afterSet = {});

// Empties the given cells (text cells and list cells to "", check cells off); read-only
// cells are left as they are.
BlockChange clear_cells(Table& t, const std::vector<GridPos>& cells,
                        const CellSetHook& afterSet = {});

// The block of rows top .. bottom over the given columns, as cell_block_text gives them.
TextRows copy_block(const Table& t, int top, int bottom, const std::vector<int>& columns);

// The next shown data cell after `from`, row by row, whose text contains `needle` in any
// (ASCII) case; wraps around and ends with `from` itself. Check cells are not searched.
// from.row 0 starts before the first cell.
std::optional<GridPos> find_next(const Table& t, GridPos from, std::string_view needle);

// ---- Undo ----------------------------------------------------------------------------

// The cells of data rows first .. last, to put a range back as it was.
struct RowsSnapshot {
  RowRange rows;
  std::vector<Cell> cells;
};
RowsSnapshot snapshot_rows(const Table& t, RowRange rows);
void restore_rows(Table& t, const RowsSnapshot& snapshot);

// The undo history of one showing of an editor: every step can be undone and redone.
// A new step drops what could be redone. Only the latest kLimit steps are kept.
class UndoStack {
 public:
  struct Step {
    std::function<void()> undo;
    std::function<void()> redo;
  };
  static constexpr std::size_t kLimit = 200;

  void push(Step step);
  bool canUndo() const { return !done_.empty(); }
  bool canRedo() const { return !undone_.empty(); }
  // False when there is nothing to undo (redo).
  bool undo();
  bool redo();
  void clear();

 private:
  std::deque<Step> done_;
  std::vector<Step> undone_;
};

}  // namespace tq520::rules
