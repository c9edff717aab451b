#pragma once
// The one item model of the table editors: a view of a core rules::Table.
//
// Model row i is data row i + 1 of the table; model column c is table column c, so
// column 0 is the fixed "N" column showing the row number (never editable). Titles and
// hints come from the text table by the indices in the column specs.
//
// Roles: DisplayRole/EditRole the cell text (the row number in column 0; check cells
// show no text), CheckStateRole the state of check cells ("Y" text or the kept state),
// BackgroundRole the column colour, ForegroundRole grey for read-only cells, TextAlignmentRole centred for check cells and the
// "N" column, ToolTipRole the column hint (cells and title). Flags follow the cell's
// read-only flag. A list cell accepts only one of its items.
//
// Signals: an edit through setData emits dataChanged for its cell; the row operations
// below emit one dataChanged over the rows they changed; bind() and reload() are one
// model reset each, so switching the bound table (another device's rules) costs one
// reset however many rows it has.
#include <QAbstractTableModel>

#include "core/rules/RowOperations.hpp"
#include "core/rules/Table.hpp"

namespace tq520 {

class TextTable;

class GridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit GridModel(const TextTable& texts, QObject* parent = nullptr);

  // Shows another table (or none); the model does not own it. One reset.
  void bind(rules::Table* table);
  rules::Table* table() const { return table_; }
  // The bound table was changed as a whole (cleared, reloaded): one reset.
  void reload();
  // Data rows of the bound table changed outside the model: one dataChanged.
  void rowsChanged(rules::RowRange rows);
  // Titles and hints after a language change.
  void retext();

  // Row operations on the bound table (rows are data rows 1 .. rows()); the check-state
  // forms are used when chk is set. Each announces its change.
  void copyRow(int row, bool chk = false);
  rules::PasteResult pasteRow(int row, bool copied, bool confirmed, bool chk = false);
  void deleteRow(int row, bool markFirst = false, bool chk = false);
  void insertRow(int row, bool markFirst, bool chk = false);

  QString title(int column) const;
  QString hint(int column) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  const TextTable& texts_;
  rules::Table* table_ = nullptr;
};

}  // namespace tq520
