/*
 * Implements the row operations on a Table. Copy fills the clipboard with one text per column.
 * Paste checks the clipboard's shape and the target row before it overwrites that row. Delete and
 * insert shift rows by copying cells and then clear the row left free. The _Chk forms carry check
 * states as "Y"/"N" and move the read-only flags with the cells, while the plain forms move texts
 * only. Grid_Enter_Jump and Grid_Auto_Size_Col only compute a cursor move or a width and leave the
 * table unchanged.
 */
#include "core/rules/RowOperations.hpp"

#include <algorithm>

#include "core/util/TextUtil.hpp"
#include "core/text/TextTable.hpp"

namespace tq520::rules {

// A piece with a non-negative index is that text of the table with its arguments filled in; any
// other piece adds its number as decimal digits, e.g. a text followed by the row 7.
std::string format_line(const TextTable& texts, const MessageLine& line) {
  std::string out;
  for (const MessageLine::Piece& p : line.pieces)
    out += p.index >= 0 ? format_message(texts.text(p.index), p.args) : std::to_string(p.number);
  return out;
}

RowClipboard& rowClipboard() {
  static RowClipboard clip;
  return clip;
}

namespace {

bool has_text(std::string_view s) { return !trim_view(s).empty(); }

// The checks every paste makes before it looks at the target row.
Message paste_error(const Table& t, bool copied, const RowClipboard& clip) {
  if (!copied) return {kTextNothingCopied, {}};
  // A row copied from a table with a different column count is refused with 1501 before the target
  // row is looked at.
  if (clip.texts.size() != static_cast<std::size_t>(t.columns())) return {kTextCopyWrongShape, {}};
  return {};
}

bool clip_is_check(const RowClipboard& clip, int column) {
  const auto k = static_cast<std::size_t>(column - 1);
  // Columns beyond the flags count as text columns; column 0 wraps k to a huge value and fails the
  // bound too.
  return k < clip.isCheck.size() && clip.isCheck[k];
}

void copy_cell_text(Table& t, int from, int to) {
  for (int c = 1; c <= t.columns(); ++c) t.cell(to, c).text = t.cell(from, c).text;
}

// Row `to` takes row `from`: the state of a check-state cell (as the source cell has
// one), the text of every other cell, and the read-only flags.
void move_cell_chk(Table& t, int from, int to, int column, bool stateOf) {
  const Cell& src = t.cell(from, column);
  Cell& dst = t.cell(to, column);
  if (stateOf) dst.checked = src.checked;
  else dst.text = src.text;
  dst.readOnly = src.readOnly;
}

// Check-state cells end unchecked, except column 1 when markFirst; text cells are emptied, and
// every cell becomes editable.
void free_row_chk(Table& t, int row, bool markFirst) {
  for (int c = 1; c <= t.columns(); ++c) {
    Cell& cell = t.cell(row, c);
    if (t.hasCheckState(c)) cell.checked = markFirst && c == 1;
    else cell.text.clear();
    cell.readOnly = false;
  }
}

}  // namespace

void Copy_Row(const Table& t, int row, RowClipboard& clip) {
  clip.texts.clear();
  for (int c = 1; c <= t.columns(); ++c) clip.texts.push_back(t.text(row, c));
}

PasteResult Paste_Row(Table& t, int row, bool copied, bool confirmed, const RowClipboard& clip) {
  PasteResult r;
  r.error = paste_error(t, copied, clip);
  if (!r.error.empty()) return r;
  bool inUse = false;
  // Only text columns decide, and a text of blanks counts as empty here, unlike in Paste_Row_Chk.
  for (int c = 1; c <= t.columns() && !inUse; ++c)
    inUse = !t.isCheck(c) && has_text(t.text(row, c));
  if (inUse && !confirmed) {
    r.question = {kTextRowInUse, {}};
    return r;
  }
  for (int c = 1; c <= t.columns(); ++c) t.setText(row, c, clip.texts[static_cast<std::size_t>(c - 1)]);
  r.changed = {row, row};
  return r;
}

RowRange Delete_Row(int row, Table& t) {
  // Rows move up top first, so each source row is read before it is overwritten; only texts move,
  // and the last row is then emptied, so every row from `row` to rows() changed.
  for (int r = row; r <= t.rows() - 1; ++r) copy_cell_text(t, r + 1, r);
  for (int c = 1; c <= t.columns(); ++c) t.cell(t.rows(), c).text.clear();
  return {row, t.rows()};
}

RowRange Insert_Row(int row, Table& t, bool markFirst) {
  // Rows move down bottom first, so row r + 1 is overwritten only after it was moved on; the last
  // row's old content is lost, e.g. with 512 rows and row 10, rows 511 .. 10 become 512 .. 11.
  for (int r = t.rows() - 1; r >= row; --r) copy_cell_text(t, r, r + 1);
  for (int c = 1; c <= t.columns(); ++c) t.cell(row, c).text.clear();
  if (markFirst) t.setText(row, 1, "Y");
  return {row, t.rows()};
}

void Copy_Row_Chk(const Table& t, int row, RowClipboard& clip) {
  clip.texts.clear();
  // Rebuilt for every column, so the flags always match this row's shape.
  clip.isCheck.assign(static_cast<std::size_t>(t.columns()), false);
  for (int c = 1; c <= t.columns(); ++c) {
    const Cell& cell = t.cell(row, c);
    if (t.hasCheckState(c)) {
      clip.isCheck[static_cast<std::size_t>(c - 1)] = true;
      clip.texts.push_back(check_text(cell.checked));
    } else {
      clip.texts.push_back(cell.text);
    }
  }
}

PasteResult Paste_Row_Chk(Table& t, int row, bool copied, bool confirmed,
                          const RowClipboard& clip) {
  PasteResult r;
  r.error = paste_error(t, copied, clip);
  if (!r.error.empty()) return r;
  // Here a text of blanks counts as in use.
  bool inUse = false;
  for (int c = 1; c <= t.columns() && !inUse; ++c)
    inUse = !t.hasCheckState(c) && !t.text(row, c).empty();
  if (inUse && !confirmed) {
    r.question = {kTextRowInUse, {}};
    return r;
  }
  for (int c = 1; c <= t.columns(); ++c) {
    const std::string& text = clip.texts[static_cast<std::size_t>(c - 1)];
    // Only "Y" checks the cell; any other text unchecks it.
    if (clip_is_check(clip, c)) t.cell(row, c).checked = text == "Y";
    else t.setText(row, c, text);
  }
  r.changed = {row, row};
  return r;
}

RowRange Delete_Row_Chk(int row, Table& t, bool markFirst) {
  for (int r = row; r <= t.rows() - 1; ++r)
    for (int c = 1; c <= t.columns(); ++c) move_cell_chk(t, r + 1, r, c, t.hasCheckState(c));
  free_row_chk(t, t.rows(), markFirst);
  return {row, t.rows()};
}

RowRange Insert_Row_Chk(int row, Table& t, bool markFirst) {
  for (int r = t.rows() - 1; r >= row; --r)
    for (int c = 1; c <= t.columns(); ++c) move_cell_chk(t, r, r + 1, c, t.hasCheckState(c));
  free_row_chk(t, row, markFirst);
  return {row, t.rows()};
}

EnterJump Grid_Enter_Jump(const Table& t, GridPos current, bool isEnter, bool optionOn) {
  EnterJump j;
  if (!optionOn || !isEnter) return j;
  j.consumed = true;
  // Enter is consumed even on the title row or the "N" column, but then nothing moves.
  if (current.row <= 0 || current.column <= 0) return j;
  // Hidden columns are skipped: the cursor only lands where the user can see it.
  for (int c = current.column + 1; c <= t.columns(); ++c)
    if (!t.def(c).hidden) {
      j.moveTo = GridPos{current.row, c};
      return j;
    }
  int first = 1;
  while (first < t.columns() && t.def(first).hidden) ++first;
  // Past the last shown column the cursor goes to the next row, and from the last row back to row
  // 1: with 512 rows, row 512 goes to row 1.
  j.moveTo = GridPos{current.row >= t.rows() ? 1 : current.row + 1, first};
  return j;
}

std::optional<int> Grid_Auto_Size_Col(const Table& t, int row, int column, bool optionOn,
                                      std::string_view title,
                                      const std::function<int(std::string_view)>& textWidth) {
  if (!optionOn || row != 0 || column < 0 || column > t.columns()) return std::nullopt;
  int width = textWidth(title);
  // The "N" column is sized by its title or the text of rows(), the widest row number.
  if (column == 0) return std::max(width, textWidth(std::to_string(t.rows())));
  // Every text is measured: with a proportional font the longest text need not be the
  // widest one.
  for (int r = 1; r <= t.rows(); ++r) {
    const std::string& s = t.text(r, column);
    if (!s.empty()) width = std::max(width, textWidth(s));
  }
  return width;
}

}  // namespace tq520::rules
