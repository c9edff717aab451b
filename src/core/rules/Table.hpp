#pragma once
// The grid of the table editors without any window code: a fixed number of data rows
// by a fixed number of data columns of text cells, described by column definitions.
//
// Numbering follows the grids the user sees: row 0 is the title row and column 0 the
// fixed "N" column showing the row number; neither holds data. Data rows are 1 .. rows()
// and data columns 1 .. columns() (hidden columns included). The definition of column 0
// gives the "N" column's title, width and hint.
//
// Every cell holds a text, a read-only flag and, in columns whose cells keep a check
// state (ColumnDef::checkState), an on/off state instead of a meaningful text. Check
// columns without checkState keep their state as the text "Y" (on) or "N" / empty (off).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tq520::rules {

enum class CellKind {
  Text,   // free text, any character
  Check,  // a check box
  List,   // a drop-down list: only one of `items` can be picked
};

struct ColumnDef {
  int title = -1;  // text-table index of the column title
  int hint = -1;   // text-table index of the column hint (-1: none)
  CellKind kind = CellKind::Text;
  bool checkState = false;  // Check cells keep a check state rather than "Y"/"N" text
  std::vector<std::string> items;  // List: the items, in order (may include "")
  bool hidden = false;             // kept, written and moved, but not shown
  int width = 64;                  // pixels at 96 dots per inch
  std::uint32_t colour = 0xFFFFFF; // cell background, 0xRRGGBB
  std::string initial;             // the text of the column's cells in an emptied table
                                   // (read when the table is made)
};

struct Cell {
  std::string text;
  bool checked = false;   // only meaningful where the column has checkState
  bool readOnly = false;
  bool operator==(const Cell&) const = default;
};

// Text of a check cell that holds its state as text: on exactly when, trimmed and
// upper-cased, it is "Y".
bool check_text_on(std::string_view text);
inline const char* check_text(bool on) { return on ? "Y" : "N"; }

class Table {
 public:
  // columns[0] is the "N" column; columns.size() - 1 data columns. rows data rows.
  Table(std::vector<ColumnDef> columns, int rows);

  int rows() const { return rows_; }
  int columns() const { return static_cast<int>(defs_->size()) - 1; }
  const ColumnDef& def(int column) const { return (*defs_)[static_cast<std::size_t>(column)]; }
  // A definition to change (a list's items): the table gets a copy of its own first.
  ColumnDef& changeDef(int column);
  const std::vector<ColumnDef>& defs() const { return *defs_; }
  // The cell of a check column has a check box; hasCheckState: it keeps a state.
  bool isCheck(int column) const { return def(column).kind == CellKind::Check; }
  bool hasCheckState(int column) const { return isCheck(column) && def(column).checkState; }
  int visibleColumns() const;  // the "N" column included

  // row 1 .. rows(), column 1 .. columns().
  const Cell& cell(int row, int column) const {
    const Cell* block = blocks_[block_of(row)].get();
    return block ? block[offset(row, column)] : initial_[static_cast<std::size_t>(column - 1)];
  }
  // Writable access makes the row's storage and marks the row as possibly changed.
  Cell& cell(int row, int column) {
    if (row > touched_) touched_ = row;
    std::unique_ptr<Cell[]>& block = blocks_[block_of(row)];
    if (!block) block = new_block();
    return block[offset(row, column)];
  }
  const std::string& text(int row, int column) const { return cell(row, column).text; }
  void setText(int row, int column, std::string text) { cell(row, column).text = std::move(text); }

  // The last row reached through writable access since the last clear (0: none): every
  // row after it holds the columns' initial cells.
  int touchedRows() const { return touched_; }

  // Empties every data cell: the column's initial text, check states off, editable.
  // Only rows reached through writable access since the last clear are visited, so
  // emptying a table that holds a few rows costs a few rows, not the whole grid.
  void clear();

  Table(const Table& other);
  Table& operator=(const Table& other);
  Table(Table&&) noexcept = default;
  Table& operator=(Table&&) noexcept = default;
  ~Table() = default;

 private:
  // Rows are stored in blocks made on first writable access: a table that holds a few
  // rows is made, copied and emptied in a few steps, and a cell never moves once made
  // (references to cells stay valid while the table lives).
  static constexpr int kBlockRows = 32;
  static std::size_t block_of(int row) { return static_cast<std::size_t>((row - 1) / kBlockRows); }
  std::size_t offset(int row, int column) const {
    return static_cast<std::size_t>((row - 1) % kBlockRows) * static_cast<std::size_t>(columns()) +
           static_cast<std::size_t>(column - 1);
  }
  std::size_t blockCells() const { return static_cast<std::size_t>(kBlockRows) * initial_.size(); }
  std::unique_ptr<Cell[]> new_block() const;

  // Copies of a table share its definitions (item lists of hundreds of texts) until one
  // of them changes a definition.
  std::shared_ptr<std::vector<ColumnDef>> defs_;
  int rows_;
  std::vector<Cell> initial_;  // per data column: its cell in an emptied table
  std::vector<std::unique_ptr<Cell[]>> blocks_;
  int touched_ = 0;  // rows after this one are as clear() leaves them
};

// The text items "0" .. "n-1" of a position or bit list.
std::vector<std::string> number_items(int n);

}  // namespace tq520::rules
