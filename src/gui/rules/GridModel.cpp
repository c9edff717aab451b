/*
 * Presents a bound rules::Table as a Qt table model: view column 0 numbers the rows and columns
 * 1..columns() are the table's, and view row r is table row r+1. Edits come in through setData and
 * the row, paste and clear operations. Each takes snapshots of the rows it touches before and
 * after, announces the change (dropping check marks on those rows, refreshing the views, emitting
 * cellsEdited) and, when an undo stack is set, pushes a step that restores or replays those rows,
 * first switching back to the context the step was made in. Marks from the last check colour and
 * explain cells until their row changes. Until bind() is given a table, every call returns early
 * or empty.
 */
#include "gui/rules/GridModel.hpp"

#include <QColor>
#include <algorithm>

#include "core/text/TextTable.hpp"
#include "core/util/TextUtil.hpp"
#include "gui/widgets/QtText.hpp"

namespace tq520 {

using rules::CellKind;

namespace {

// Text table entries for the two refusals setData reports; the first takes the row, the column
// title, the character code and its position.
constexpr int kControlCharacterReport = 3121;
constexpr int kNotAnItemReport = 3700;

// A read-only cell's background: its column colour half-way to a mid grey, so greyed
// cells stand apart from editable ones of the same column in every colour.
QColor read_only_background(std::uint32_t colour) {
  // Each channel is averaged with 0xB4 and rounded down: a white column (0xFFFFFF) gives 217 per
  // channel, a black one 90.
  const auto mix = [](std::uint32_t c) { return static_cast<int>((c + 0xB4u) / 2u); };
  return QColor(mix((colour >> 16) & 0xFFu), mix((colour >> 8) & 0xFFu), mix(colour & 0xFFu));
}

}  // namespace

GridModel::GridModel(const TextTable& texts, QObject* parent)
    : QAbstractTableModel(parent), texts_(texts) {}

// The model stores only the pointer, so the table must outlive the binding; the reset makes
// attached views drop every index and count they hold.
void GridModel::bind(rules::Table* table) {
  beginResetModel();
  table_ = table;
  endResetModel();
}

// A reset with no other change makes views query rows, columns and every cell again, as needed
// when the bound table's row count changed.
void GridModel::reload() {
  beginResetModel();
  endResetModel();
}

void GridModel::rowsChanged(rules::RowRange rows) {
  if (!table_ || rows.empty()) return;
  // Table rows are 1-based and view rows 0-based, hence the -1; the last view column is columns()
  // because column 0 is the row number. Rows 3..5 refresh view rows 2..4.
  emit dataChanged(index(rows.first - 1, 0), index(rows.last - 1, table_->columns()));
}

void GridModel::retext() {
  // Sections 0..columns() cover the row-number column and every table column.
  if (table_) emit headerDataChanged(Qt::Horizontal, 0, table_->columns());
  // Hints are cell tooltips too; they are read when shown, so nothing else to do.
}

void GridModel::copyRow(int row, bool chk) {
  if (!table_) return;
  if (chk) rules::Copy_Row_Chk(*table_, row);
  else rules::Copy_Row(*table_, row);
}

rules::PasteResult GridModel::pasteRow(int row, bool copied, bool confirmed, bool chk) {
  if (!table_) return {};
  rules::PasteResult r;
  // The paste runs inside recordStep, so only a change to the target row becomes an undo step.
  recordStep({row, row}, [&] {
    r = chk ? rules::Paste_Row_Chk(*table_, row, copied, confirmed)
            : rules::Paste_Row(*table_, row, copied, confirmed);
  });
  return r;
}

namespace {

void move_rows_up(rules::Table& t, int row, bool markFirst, bool chk) {
  chk ? rules::Delete_Row_Chk(row, t, markFirst) : rules::Delete_Row(row, t);
}

void move_rows_down(rules::Table& t, int row, bool markFirst, bool chk) {
  chk ? rules::Insert_Row_Chk(row, t, markFirst) : rules::Insert_Row(row, t, markFirst);
}

}  // namespace

void GridModel::deleteRow(int row, bool markFirst, bool chk, std::function<void()> extraUndo,
                          std::function<void()> extraRedo) {
  // Rows outside 1..rows() are ignored. Every row below the deleted one shifts, so with 10 rows,
  // deleting row 4 changes rows 4..10.
  if (!table_ || row < 1 || row > table_->rows()) return;
  const rules::RowRange moved{row, table_->rows()};
  // The rows below move up by one and the last row is freed; moving them down again
  // and putting the deleted row back gives the table as it was.
  rules::RowsSnapshot gone = rules::snapshot_rows(*table_, {row, row});
  // The snapshot above must be taken before this move, which fills row with the one below it.
  move_rows_up(*table_, row, markFirst, chk);
  announce(moved);
  // Only the deleted row is stored: the moves themselves replay without data.
  undoCells_ += gone.cells.size();
  pushTableStep(
      moved,
      [row, chk, gone = std::move(gone)](rules::Table& t) {
        // Undo moves without markFirst and then writes the saved row back into the gap.
        move_rows_down(t, row, false, chk);
        rules::restore_rows(t, gone);
      },
      [row, markFirst, chk](rules::Table& t) { move_rows_up(t, row, markFirst, chk); },
      std::move(extraUndo), std::move(extraRedo));
}

void GridModel::insertRow(int row, bool markFirst, bool chk, std::function<void()> extraUndo,
                          std::function<void()> extraRedo) {
  if (!table_ || row < 1 || row > table_->rows()) return;
  const rules::RowRange moved{row, table_->rows()};
  // The last row falls off the end; deleting the new row and putting that row back
  // gives the table as it was.
  rules::RowsSnapshot lost = rules::snapshot_rows(*table_, {table_->rows(), table_->rows()});
  // The last row's snapshot is taken before this move pushes it off the end: with 10 rows,
  // inserting at 4 shifts rows 4..9 to 5..10 and drops the old row 10.
  move_rows_down(*table_, row, markFirst, chk);
  announce(moved);
  undoCells_ += lost.cells.size();
  pushTableStep(
      moved,
      [row, chk, lost = std::move(lost)](rules::Table& t) {
        move_rows_up(t, row, false, chk);
        rules::restore_rows(t, lost);
      },
      [row, markFirst, chk](rules::Table& t) { move_rows_down(t, row, markFirst, chk); },
      std::move(extraUndo), std::move(extraRedo));
}

// current answers which set is shown and activate switches to one; undo switches sets only when
// both are given.
void GridModel::setUndoContext(std::function<int()> current, std::function<void(int)> activate) {
  context_ = std::move(current);
  activate_ = std::move(activate);
}

void GridModel::announce(rules::RowRange rows) {
  // Marks are dropped before dataChanged so the views repaint without the stale colours and
  // tooltips.
  forgetProblems(rows);
  rowsChanged(rows);
  if (!rows.empty()) emit cellsEdited(rows);
}

void GridModel::forgetProblems(rules::RowRange rows) {
  // A mark tells about the cell as it was checked; once its row changes it is dropped
  // until the next "Check all".
  for (auto it = problems_.lower_bound({rows.first, 0});
       it != problems_.end() && it->first.first <= rows.last;)
    it = problems_.erase(it);
  // Both containers are ordered by row, then column, so lower_bound at column 0 of the first row
  // starts at that row's first mark and each loop stops past the last row; warnings_ holds bare
  // keys, so it->first is already the row.
  for (auto it = warnings_.lower_bound({rows.first, 0});
       it != warnings_.end() && it->first <= rows.last;)
    it = warnings_.erase(it);
}

void GridModel::recordStep(rules::RowRange rows, const std::function<void()>& op,
                           std::function<void()> extraUndo, std::function<void()> extraRedo) {
  if (!table_) return;
  // The range is clamped to 1..rows(): a paste reaching past the end records only the rows that
  // exist, so {0, 12} on a 10-row table snapshots rows 1..10.
  rows.first = std::max(rows.first, 1);
  rows.last = std::min(rows.last, table_->rows());
  rules::RowsSnapshot before = rules::snapshot_rows(*table_, rows);
  // op must change only rows inside the range; a change outside it is in neither snapshot and
  // cannot be undone.
  op();
  rules::RowsSnapshot after = rules::snapshot_rows(*table_, rows);
  announce(rows);
  // An unchanged table still gives a step when extraUndo is set, so the extra action alone can be
  // undone.
  if (before.cells == after.cells && !extraUndo) return;  // nothing changed: no step
  pushStep(std::move(before), std::move(after), std::move(extraUndo), std::move(extraRedo));
}

void GridModel::pushStep(rules::RowsSnapshot before, rules::RowsSnapshot after,
                         std::function<void()> extraUndo, std::function<void()> extraRedo) {
  // Both snapshots are kept, one for each direction.
  undoCells_ += before.cells.size() + after.cells.size();
  const rules::RowRange rows = before.rows;
  pushTableStep(
      rows, [before = std::move(before)](rules::Table& t) { rules::restore_rows(t, before); },
      [after = std::move(after)](rules::Table& t) { rules::restore_rows(t, after); },
      std::move(extraUndo), std::move(extraRedo));
}

void GridModel::pushTableStep(rules::RowRange rows, std::function<void(rules::Table&)> undoTable,
                              std::function<void(rules::Table&)> redoTable,
                              std::function<void()> extraUndo, std::function<void()> extraRedo) {
  // Without an undo stack the change stands but is not recorded.
  if (!undo_ || !table_) return;
  // The table is captured by pointer: after bind() to another table, undo still changes the table
  // the step was made on, and announces the change only when that table is bound again.
  rules::Table* table = table_;
  // The set shown when the step was made; 0 when no context function is set.
  const int ctx = context_ ? context_() : 0;
  // Changes the table the step was made on, showing its set first.
  auto apply = [this, table, ctx, rows](const std::function<void(rules::Table&)>& change,
                                        const std::function<void()>& extra) {
    if (context_ && activate_ && context_() != ctx) activate_(ctx);
    // The extra action runs before the table change, and after any switch of set.
    if (extra) extra();
    change(*table);
    if (table == table_) announce(rows);
  };
  // Both directions hold a copy of apply, so they share the same table, set and rows.
  undo_->push({[apply, undoTable = std::move(undoTable), extraUndo = std::move(extraUndo)] {
                 apply(undoTable, extraUndo);
               },
               [apply, redoTable = std::move(redoTable), extraRedo = std::move(extraRedo)] {
                 apply(redoTable, extraRedo);
               }});
}

// False without an undo stack, or when the stack answers false.
bool GridModel::undo() { return undo_ && undo_->undo(); }
bool GridModel::redo() { return undo_ && undo_->redo(); }

rules::BlockChange GridModel::pasteBlock(int row, int column, const rules::TextRows& block) {
  rules::BlockChange change;
  if (!table_ || block.empty()) return change;
  // A block covers rows row..row+size-1: three lines pasted at row 5 record rows 5..7, clamped
  // further in recordStep.
  const int last = row + static_cast<int>(block.size()) - 1;
  recordStep({row, last}, [&] { change = rules::paste_block(*table_, row, column, block, cellHook_); });
  return change;
}

void GridModel::clearCells(const std::vector<rules::GridPos>& cells) {
  if (!table_ || cells.empty()) return;
  // first starts at rows() and last at 1 so the min and max close on the touched rows: cells in
  // rows 7 and 3 record rows 3..7.
  int first = table_->rows(), last = 1;
  for (const rules::GridPos& p : cells) {
    first = std::min(first, p.row);
    last = std::max(last, p.row);
  }
  recordStep({first, last}, [&] { rules::clear_cells(*table_, cells, cellHook_); });
}

void GridModel::setProblems(std::map<std::pair<int, int>, QString> problems,
                            std::set<std::pair<int, int>> warnings) {
  problems_ = std::move(problems);
  warnings_ = std::move(warnings);
  // Repaints every cell in the two roles the marks affect.
  if (table_) emit dataChanged(index(0, 0), index(table_->rows() - 1, table_->columns()),
                               {Qt::BackgroundRole, Qt::ToolTipRole});
}

QString GridModel::title(int column) const {
  if (!table_ || column < 0 || column > table_->columns()) return {};
  return qs(texts_.text(table_->def(column).title));
}

QString GridModel::hint(int column) const {
  if (!table_ || column < 0 || column > table_->columns()) return {};
  const int h = table_->def(column).hint;
  // A negative hint number means the column has none.
  return h >= 0 ? qs(texts_.text(h)) : QString();
}

int GridModel::rowCount(const QModelIndex& parent) const {
  // A flat table: a valid parent has no children.
  return parent.isValid() || !table_ ? 0 : table_->rows();
}

int GridModel::columnCount(const QModelIndex& parent) const {
  // One extra column for the row number.
  return parent.isValid() || !table_ ? 0 : table_->columns() + 1;
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
  if (!table_ || !index.isValid()) return {};
  const int row = index.row() + 1;
  const int column = index.column();
  if (column == 0) {
    // Column 0 shows the 1-based row number, centred.
    if (role == Qt::DisplayRole) return row;
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    return {};
  }
  const rules::ColumnDef& def = table_->def(column);
  const rules::Cell& cell = table_->cell(row, column);
  switch (role) {
    case Qt::DisplayRole:
      // A check cell shows no text, only its check state.
      if (def.kind == CellKind::Check) return {};
      return qs(cell.text);
    case Qt::EditRole: return qs(cell.text);
    case Qt::CheckStateRole:
      if (def.kind != CellKind::Check) return {};
      // With checkState the column keeps a flag in cell.checked; otherwise the state lives in the
      // text, read by check_text_on and written as Y or N by setData.
      return (def.checkState ? cell.checked : rules::check_text_on(cell.text)) ? Qt::Checked
                                                                                : Qt::Unchecked;
    case Qt::BackgroundRole:
      // A problem mark wins over the column colour, yellow when the cell is also in warnings_ and
      // red otherwise; a warning with no problem entry colours nothing.
      if (problems_.count({row, column}))
        return warnings_.count({row, column}) ? QColor(0xFF, 0xD8, 0x70) : QColor(0xFF, 0x9C, 0x9C);
      if (cell.readOnly) return read_only_background(def.colour);
      return QColor::fromRgb(def.colour);
    // A read-only cell keeps and shows its text, greyed.
    case Qt::ForegroundRole:
      if (cell.readOnly) return QColor(Qt::gray);
      return {};
    case Qt::TextAlignmentRole:
      if (def.kind == CellKind::Check) return int(Qt::AlignCenter);
      return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ToolTipRole: {
      // The problem's text replaces the column hint while the mark lasts.
      if (const auto p = problems_.find({row, column}); p != problems_.end()) return p->second;
      const QString h = hint(column);
      return h.isEmpty() ? QVariant() : QVariant(h);
    }
    default: return {};
  }
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!table_ || !index.isValid() || index.column() == 0) return false;
  const int row = index.row() + 1;
  const int column = index.column();
  const rules::ColumnDef& def = table_->def(column);
  rules::Cell& cell = table_->cell(row, column);
  // Column 0 and read-only cells refuse every edit.
  if (cell.readOnly) return false;
  // Taken ahead of any change, so the step can restore the row.
  rules::RowsSnapshot before = rules::snapshot_rows(*table_, {row, row});
  if (role == Qt::CheckStateRole) {
    if (def.kind != CellKind::Check) return false;
    const bool on = value.toInt() == Qt::Checked;
    if (def.checkState) cell.checked = on;
    else cell.text.assign(1, on ? 'Y' : 'N');
  } else if (role == Qt::EditRole) {
    if (def.kind == CellKind::Check) return false;
    std::string text = ss(value.toString());
    // The report shows the offset 1-based: a tab at offset 0 is reported with code 9 at position
    // 1.
    if (const auto at = find_control_character(text)) {
      // A cell cannot keep it: XML cannot carry it, and a NUL ends the text for many
      // readers. Say so instead of dropping the edit without a word.
      emit editRefused(qs(texts_.text(kControlCharacterReport))
                           .arg(row)
                           .arg(title(column))
                           .arg(static_cast<int>(static_cast<unsigned char>(text[*at])))
                           .arg(static_cast<qulonglong>(*at + 1)));
      return false;
    }
    if (def.kind == CellKind::List) {
      // Only an item of the list, typed in any case and stored in its own spelling; a
      // blank text empties the cell, as Delete does. Anything else is refused aloud.
      Message why;
      const auto item = rules::cell_value_for(def, text, why);
      if (!item) {
        emit editRefused(qs(texts_.text(kNotAnItemReport)).arg(row).arg(title(column)).arg(qs(text)));
        return false;
      }
      text = item->text;
    }
    cell.text = std::move(text);
  } else {
    return false;
  }
  // Emitted even when the text ends up the same; a step is pushed below only if the row's snapshot
  // differs.
  emit dataChanged(index, index, {role, Qt::DisplayRole});
  rules::RowsSnapshot after = rules::snapshot_rows(*table_, {row, row});
  if (!(before.cells == after.cells)) {
    // Marks are dropped only when some exist, which spares a repaint of the whole row otherwise.
    if (!problems_.empty()) {
      forgetProblems({row, row});
      emit dataChanged(this->index(row - 1, 0), this->index(row - 1, table_->columns()));
    }
    emit cellsEdited({row, row});
    // The cell was already changed in place, so the step is built from the two snapshots directly
    // rather than through recordStep.
    pushStep(std::move(before), std::move(after));
  }
  return true;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
  if (!table_ || !index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // Row numbers and read-only cells can be selected but not edited; check cells switch through the
  // check state, and other cells open an editor.
  if (index.column() == 0 || table_->cell(index.row() + 1, index.column()).readOnly) return f;
  if (table_->isCheck(index.column())) return f | Qt::ItemIsUserCheckable;
  return f | Qt::ItemIsEditable;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Vertical headers number the rows from 1, like column 0.
  if (orientation == Qt::Vertical) return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
  if (role == Qt::DisplayRole) return title(section);
  if (role == Qt::ToolTipRole) {
    const QString h = hint(section);
    return h.isEmpty() ? QVariant() : QVariant(h);
  }
  return {};
}

}  // namespace tq520
