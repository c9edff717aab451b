#include "gui/rules/GridModel.hpp"

#include <QColor>
#include <algorithm>

#include "core/text/TextTable.hpp"
#include "gui/app/QtText.hpp"

namespace tq520 {

using rules::CellKind;

GridModel::GridModel(const TextTable& texts, QObject* parent)
    : QAbstractTableModel(parent), texts_(texts) {}

void GridModel::bind(rules::Table* table) {
  beginResetModel();
  table_ = table;
  endResetModel();
}

void GridModel::reload() {
  beginResetModel();
  endResetModel();
}

void GridModel::rowsChanged(rules::RowRange rows) {
  if (!table_ || rows.empty()) return;
  emit dataChanged(index(rows.first - 1, 0), index(rows.last - 1, table_->columns()));
}

void GridModel::retext() {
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
  const rules::PasteResult r = chk ? rules::Paste_Row_Chk(*table_, row, copied, confirmed)
                                   : rules::Paste_Row(*table_, row, copied, confirmed);
  rowsChanged(r.changed);
  return r;
}

void GridModel::deleteRow(int row, bool markFirst, bool chk) {
  if (!table_) return;
  rowsChanged(chk ? rules::Delete_Row_Chk(row, *table_, markFirst) : rules::Delete_Row(row, *table_));
}

void GridModel::insertRow(int row, bool markFirst, bool chk) {
  if (!table_) return;
  rowsChanged(chk ? rules::Insert_Row_Chk(row, *table_, markFirst)
                  : rules::Insert_Row(row, *table_, markFirst));
}

QString GridModel::title(int column) const {
  if (!table_ || column < 0 || column > table_->columns()) return {};
  return qs(texts_.text(table_->spec(column).title));
}

QString GridModel::hint(int column) const {
  if (!table_ || column < 0 || column > table_->columns()) return {};
  const int h = table_->spec(column).hint;
  return h >= 0 ? qs(texts_.text(h)) : QString();
}

int GridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !table_ ? 0 : table_->rows();
}

int GridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() || !table_ ? 0 : table_->columns() + 1;
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
  if (!table_ || !index.isValid()) return {};
  const int row = index.row() + 1;
  const int column = index.column();
  if (column == 0) {
    if (role == Qt::DisplayRole) return row;
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    return {};
  }
  const rules::ColumnSpec& spec = table_->spec(column);
  const rules::Cell& cell = table_->cell(row, column);
  switch (role) {
    case Qt::DisplayRole:
      if (spec.kind == CellKind::Check) return {};
      return qs(cell.text);
    case Qt::EditRole: return qs(cell.text);
    case Qt::CheckStateRole:
      if (spec.kind != CellKind::Check) return {};
      return (spec.checkState ? cell.checked : rules::check_text_on(cell.text)) ? Qt::Checked
                                                                                : Qt::Unchecked;
    case Qt::BackgroundRole: return QColor::fromRgb(spec.colour);
    // A read-only cell keeps and shows its text, greyed.
    case Qt::ForegroundRole:
      if (cell.readOnly) return QColor(Qt::gray);
      return {};
    case Qt::TextAlignmentRole:
      if (spec.kind == CellKind::Check) return int(Qt::AlignCenter);
      return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ToolTipRole: {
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
  const rules::ColumnSpec& spec = table_->spec(column);
  rules::Cell& cell = table_->cell(row, column);
  if (cell.readOnly) return false;
  if (role == Qt::CheckStateRole) {
    if (spec.kind != CellKind::Check) return false;
    const bool on = value.toInt() == Qt::Checked;
    if (spec.checkState) cell.checked = on;
    else cell.text.assign(1, on ? 'Y' : 'N');
  } else if (role == Qt::EditRole) {
    if (spec.kind == CellKind::Check) return false;
    std::string text = ss(value.toString());
    if (spec.kind == CellKind::List &&
        std::find(spec.items.begin(), spec.items.end(), text) == spec.items.end())
      return false;  // only an item of the list can be picked
    cell.text = std::move(text);
  } else {
    return false;
  }
  emit dataChanged(index, index, {role, Qt::DisplayRole});
  return true;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
  if (!table_ || !index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (index.column() == 0 || table_->cell(index.row() + 1, index.column()).readOnly) return f;
  if (table_->isCheck(index.column())) return f | Qt::ItemIsUserCheckable;
  return f | Qt::ItemIsEditable;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Vertical) return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
  if (role == Qt::DisplayRole) return title(section);
  if (role == Qt::ToolTipRole) {
    const QString h = hint(section);
    return h.isEmpty() ? QVariant() : QVariant(h);
  }
  return {};
}

}  // namespace tq520
