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
  int columns() const { return static_cast<int>(defs_.size()) - 1; }
  const ColumnDef& def(int column) const { return defs_[static_cast<std::size_t>(column)]; }
  ColumnDef& def(int column) { return defs_[static_cast<std::size_t>(column)]; }
  const std::vector<ColumnDef>& defs() const { return defs_; }
  // The cell of a check column has a check box; hasCheckState: it keeps a state.
  bool isCheck(int column) const { return def(column).kind == CellKind::Check; }
  bool hasCheckState(int column) const { return isCheck(column) && def(column).checkState; }
  int visibleColumns() const;  // the "N" column included

  // row 1 .. rows(), column 1 .. columns().
  const Cell& cell(int row, int column) const { return cells_[index(row, column)]; }
  Cell& cell(int row, int column) { return cells_[index(row, column)]; }
  const std::string& text(int row, int column) const { return cell(row, column).text; }
  void setText(int row, int column, std::string text) { cell(row, column).text = std::move(text); }

  // Empties every data cell: no text, check states off, editable.
  void clear();

 private:
  std::size_t index(int row, int column) const {
    return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(columns()) +
           static_cast<std::size_t>(column - 1);
  }

  std::vector<ColumnDef> defs_;
  int rows_;
  std::vector<Cell> cells_;
};

// The text items "0" .. "n-1" of a position or bit list.
std::vector<std::string> number_items(int n);

}  // namespace tq520::rules
