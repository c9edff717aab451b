/*
 * Turns block edits into changes of a Table: pasted texts become cell values according to each
 * column's kind, cells are emptied, rows are copied out as texts, cells are searched, and rows are
 * snapshotted for undo. paste_block and clear_cells both report the rows they wrote as one
 * RowRange, widened at each write, and call the optional hook after every write. snapshot_rows and
 * restore_rows walk cells in the same row-major order over all columns. UndoStack keeps the done
 * and the undone steps apart, and pushing a new step drops every undone one.
 */
#include "core/rules/BlockEdit.hpp"

#include <algorithm>

#include "core/text/TextTable.hpp"
#include "core/util/TextUtil.hpp"

namespace tq520::rules {

// Columns are visited from 1 upward, so the result is ascending; find_next's lower_bound depends
// on that order.
std::vector<int> shown_columns(const Table& t) {
  std::vector<int> out;
  for (int c = 1; c <= t.columns(); ++c)
    if (!t.def(c).hidden) out.push_back(c);
  return out;
}

// Columns with a check state keep it in cell.checked and ignore the text, while text check columns
// are read through check_text_on, so a copied block always spells a check as "Y" or "N".
std::string cell_block_text(const Table& t, int row, int column) {
  const Cell& cell = t.cell(row, column);
  if (t.hasCheckState(column)) return check_text(cell.checked);
  if (t.isCheck(column)) return check_text(check_text_on(cell.text));
  return cell.text;
}

namespace {

// The texts of the reasons a value is not taken.
constexpr int kNotAnItem = 3053;
constexpr int kNotACheckValue = 3054;
constexpr int kReadOnlyCell = 3055;
constexpr int kBeyondLastRow = 3056;
constexpr int kBeyondLastColumn = 3057;
constexpr int kControlCharacter = 3058;

// Formats the message's text from the English table with its arguments, for PasteProblem::reason
// and the string overload of cell_value_for.
std::string english(const Message& m) { return format_message(english_text(m.index), m.args); }

}  // namespace

// Example: for "a", then a two-byte "é", then \x01, the control character sits at byte 3; bytes 0
// and 1 each start a character and byte 2 is a continuation, so position ends at 3.
std::optional<Message> cell_text_problem(std::string_view text) {
  const auto at = find_control_character(text);
  if (!at) return std::nullopt;
  // The position in characters: UTF-8 continuation bytes do not start one.
  std::int64_t position = 1;
  for (std::size_t i = 0; i < *at; ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++position;
  return Message{kControlCharacter, {static_cast<unsigned char>(text[*at]), position}};
}

// fail stores the message in why and returns nullopt, so each refusal below is a single return.
std::optional<CellValue> cell_value_for(const ColumnDef& def, std::string_view text, Message& why) {
  const auto fail = [&](Message m) -> std::optional<CellValue> {
    why = std::move(m);
    return std::nullopt;
  };
  switch (def.kind) {
    case CellKind::Text:
      if (auto problem = cell_text_problem(text)) return fail(*problem);
      return CellValue{std::string(text), false};
    case CellKind::List: {
      // Blanks at the ends (control characters among them) are trimmed, and the item's
      // own spelling is stored: no control character reaches the cell.
      const std::string_view wanted = trim_view(text);
      // A blank text gives the default CellValue, an empty unchecked cell, before any item is
      // compared.
      if (wanted.empty()) return CellValue{};
      for (const std::string& item : def.items)
        if (equals_ignore_case_ascii(trim_view(item), wanted)) return CellValue{item, false};
      return fail({kNotAnItem, {}});
    }
    case CellKind::Check: {
      const std::string v = to_upper_ascii(trim_view(text));
      // Example: "x" upper-cases to "X" and gives {"Y", true}, while "no" upper-cases to "NO",
      // which neither set holds, and is refused.
      if (v == "Y" || v == "1" || v == "TRUE" || v == "X") return CellValue{"Y", true};
      if (v.empty() || v == "N" || v == "0" || v == "FALSE") return CellValue{"N", false};
      return fail({kNotACheckValue, {}});
    }
  }
  // Reached only by a kind outside the three cases above.
  return fail({kNotAnItem, {}});
}

std::optional<CellValue> cell_value_for(const ColumnDef& def, std::string_view text,
                                        std::string* reason) {
  Message why;
  auto v = cell_value_for(def, text, why);
  // The English text is built only on failure and only when a string was asked for.
  if (!v && reason) *reason = english(why);
  return v;
}

namespace {

// Writes the value into the same field that cell_block_text and holds read back for the column.
void set_cell(Table& t, int row, int column, const CellValue& v) {
  Cell& cell = t.cell(row, column);
  if (t.hasCheckState(column)) cell.checked = v.checked;
  else cell.text = v.text;
}

// Whether the cell already holds the value.
bool holds(const Table& t, int row, int column, const CellValue& v) {
  // Text check columns are compared by their on/off meaning, not by their spelling.
  const Cell& cell = t.cell(row, column);
  if (t.hasCheckState(column)) return cell.checked == v.checked;
  if (t.isCheck(column)) return check_text_on(cell.text) == v.checked;
  return cell.text == v.text;
}

void widen(RowRange& r, int row) {
  if (r.empty()) r = {row, row};
  else r = {std::min(r.first, row), std::max(r.last, row)};
}

}  // namespace

BlockChange paste_block(Table& t, int row, int column, const TextRows& block,
                        const CellSetHook& afterSet) {
  BlockChange change;
  const std::vector<int> shown = shown_columns(t);
  // When column is not among the shown columns, first equals shown.size(), so every field falls
  // past the last column.
  const auto start = std::find(shown.begin(), shown.end(), column);
  const std::size_t first = static_cast<std::size_t>(start - shown.begin());
  for (std::size_t i = 0; i < block.size(); ++i) {
    const int r = row + static_cast<int>(i);
    for (std::size_t j = 0; j < block[i].size(); ++j) {
      const std::string& value = block[i][j];
      const std::size_t k = first + j;
      // Fields past the shown columns get numbers after the table's last column: with 5 columns
      // all shown, k 5 becomes column 6.
      const int c = k < shown.size() ? shown[k] : t.columns() + static_cast<int>(k - shown.size()) + 1;
      const auto refuse = [&](Message why) {
        change.problems.push_back({r, c, value, english(why), why});
      };
      // Blank values past the ends are dropped without a report; a value past both ends is
      // reported as past the last row.
      if (r > t.rows() || k >= shown.size()) {
        if (!trim_view(value).empty())
          refuse({r > t.rows() ? kBeyondLastRow : kBeyondLastColumn, {}});
        continue;
      }
      Message why;
      // The value is worked out before the read-only test so holds can tell whether the paste
      // would change the cell.
      const auto v = cell_value_for(t.def(c), value, why);
      if (t.cell(r, c).readOnly) {
        // What the cell already holds is no change, so nothing was lost.
        if (!v || !holds(t, r, c, *v)) refuse({kReadOnlyCell, {}});
        continue;
      }
      if (!v) {
        refuse(why);
        continue;
      }
      set_cell(t, r, c, *v);
      widen(change.rows, r);
      if (afterSet) afterSet(t, r, c);
    }
  }
  return change;
}

// Positions outside the table and read-only cells are passed by without a problem, so problems
// stays empty. A repeated position is cleared again and calls the hook again.
BlockChange clear_cells(Table& t, const std::vector<GridPos>& cells, const CellSetHook& afterSet) {
  BlockChange change;
  for (const GridPos& p : cells) {
    if (p.row < 1 || p.row > t.rows() || p.column < 1 || p.column > t.columns()) continue;
    if (t.cell(p.row, p.column).readOnly) continue;
    set_cell(t, p.row, p.column, t.isCheck(p.column) ? CellValue{"N", false} : CellValue{});
    widen(change.rows, p.row);
    if (afterSet) afterSet(t, p.row, p.column);
  }
  return change;
}

// Rows are clamped to 1 .. rows(), so top beyond bottom gives no rows; the columns are used as
// given.
TextRows copy_block(const Table& t, int top, int bottom, const std::vector<int>& columns) {
  TextRows rows;
  for (int r = std::max(top, 1); r <= std::min(bottom, t.rows()); ++r) {
    std::vector<std::string> fields;
    fields.reserve(columns.size());
    for (int c : columns) fields.push_back(cell_block_text(t, r, c));
    rows.push_back(std::move(fields));
  }
  return rows;
}

std::optional<GridPos> find_next(const Table& t, GridPos from, std::string_view needle) {
  if (needle.empty()) return std::nullopt;
  std::vector<int> cols;
  for (int c : shown_columns(t))
    if (!t.isCheck(c)) cols.push_back(c);
  if (cols.empty()) return std::nullopt;
  const std::string upperNeedle = to_upper_ascii(needle);
  const std::size_t perRow = cols.size();
  // With no data rows total is 0, and the search loop below runs no times.
  const std::size_t total = perRow * static_cast<std::size_t>(t.rows());
  // Linear position of `from`; before the first cell when it is not a searched cell.
  std::size_t startPos = total - 1;
  if (from.row >= 1 && from.row <= t.rows()) {
    const auto it = std::lower_bound(cols.begin(), cols.end(), from.column);
    const std::size_t ci = static_cast<std::size_t>(it - cols.begin());
    const std::size_t base = static_cast<std::size_t>(from.row - 1) * perRow;
    // A column that is not searched counts as just before the next searched one.
    startPos = (it != cols.end() && *it == from.column) ? base + ci : (base + ci + total - 1) % total;
  }
  // n runs to total so the last candidate is startPos itself, the from cell.
  for (std::size_t n = 1; n <= total; ++n) {
    const std::size_t pos = (startPos + n) % total;
    const int r = static_cast<int>(pos / perRow) + 1;
    const int c = cols[pos % perRow];
    const std::string& text = t.text(r, c);
    // The size test skips texts too short to hold the needle before the upper-cased copy is made.
    if (text.size() >= needle.size() &&
        to_upper_ascii(text).find(upperNeedle) != std::string::npos)
      return GridPos{r, c};
  }
  return std::nullopt;
}

RowsSnapshot snapshot_rows(const Table& t, RowRange rows) {
  // Every column is kept, hidden ones included, row by row; an empty range keeps no cells.
  RowsSnapshot s{rows, {}};
  if (rows.empty()) return s;
  s.cells.reserve(static_cast<std::size_t>(rows.last - rows.first + 1) *
                  static_cast<std::size_t>(t.columns()));
  for (int r = rows.first; r <= rows.last; ++r)
    for (int c = 1; c <= t.columns(); ++c) s.cells.push_back(t.cell(r, c));
  return s;
}

// The table must still have the column count it had at the snapshot, since cells are put back
// strictly in the order they were taken.
void restore_rows(Table& t, const RowsSnapshot& s) {
  std::size_t i = 0;
  for (int r = s.rows.first; r <= s.rows.last && !s.rows.empty(); ++r)
    for (int c = 1; c <= t.columns(); ++c) t.cell(r, c) = s.cells[i++];
}

// A new step makes the undone ones unreachable, so they are dropped; past kLimit the oldest done
// step goes.
void UndoStack::push(Step step) {
  undone_.clear();
  done_.push_back(std::move(step));
  while (done_.size() > kLimit) done_.pop_front();
}

// The step moves to the redo side even when its undo function is empty.
bool UndoStack::undo() {
  if (done_.empty()) return false;
  Step step = std::move(done_.back());
  done_.pop_back();
  if (step.undo) step.undo();
  undone_.push_back(std::move(step));
  return true;
}

bool UndoStack::redo() {
  if (undone_.empty()) return false;
  Step step = std::move(undone_.back());
  undone_.pop_back();
  if (step.redo) step.redo();
  done_.push_back(std::move(step));
  return true;
}

void UndoStack::clear() {
  done_.clear();
  undone_.clear();
}

}  // namespace tq520::rules
