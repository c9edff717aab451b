#pragma once
// The one item model of the table editors: a view of a core rules::Table.
//
// Model row i is data row i + 1 of the table; model column c is table column c, so
// column 0 is the fixed "N" column showing the row number (never editable). Titles and
// hints come from the text table by the indices in the column definitions.
//
// Roles: DisplayRole/EditRole the cell text (the row number in column 0; check cells
// show no text), CheckStateRole the state of check cells ("Y" text or the kept state),
// BackgroundRole the column colour (blended with grey for read-only cells, so they look
// different from the cells one can edit), ForegroundRole grey for read-only cells,
// TextAlignmentRole centred for check cells and the "N" column, ToolTipRole the column
// hint (cells and title). Flags follow the cell's read-only flag. A list cell accepts
// only one of its items; no cell accepts a typed control character other than the tab.
//
// Signals: an edit through setData emits dataChanged for its cell; the row operations
// below emit one dataChanged over the rows they changed; bind() and reload() are one
// model reset each, so switching the bound table (another device's rules) costs one
// reset however many rows it has.
#include <QAbstractTableModel>
#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <utility>

#include "core/rules/BlockEdit.hpp"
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
  //
  // A delete or an insert is one undo step stored as its inverse: a delete keeps the row
  // that went (undo inserts it back), an insert keeps the last row that fell off the
  // end (undo deletes the inserted row and puts that row back), so a step costs one row
  // whatever the size of the table. An editor that keeps records beside the table (a
  // device with its rules) moves them itself before the call and passes how to move them
  // back (extraUndo) and again (extraRedo); both run before the table's rows move.
  void copyRow(int row, bool chk = false);
  rules::PasteResult pasteRow(int row, bool copied, bool confirmed, bool chk = false);
  void deleteRow(int row, bool markFirst = false, bool chk = false,
                 std::function<void()> extraUndo = {}, std::function<void()> extraRedo = {});
  void insertRow(int row, bool markFirst, bool chk = false,
                 std::function<void()> extraUndo = {}, std::function<void()> extraRedo = {});

  QString title(int column) const;
  QString hint(int column) const;
  const TextTable& texts() const { return texts_; }

  // ---- Block editing, undo and check marks, shared by every editor -------------------
  //
  // Every change made through the model (a cell edit, a block paste, a clear, a row
  // operation) is one step on the undo stack the editor set (one per showing of its
  // dialog; several models may share it). A step keeps the changed rows before and
  // after, read-only flags included, so undo and redo put back the exact table.
  void setUndoStack(rules::UndoStack* stack) { undo_ = stack; }
  rules::UndoStack* undoStack() const { return undo_; }
  // For a model whose table shows one of several record sets (the rules of the current
  // device): `current` names the set shown now; before a step of another set is undone
  // or redone, `activate` shows that set.
  void setUndoContext(std::function<int()> current, std::function<void(int)> activate);
  // Called after a paste or clear set a cell, before the cells to its right.
  void setCellHook(rules::CellSetHook hook) { cellHook_ = std::move(hook); }
  // Runs op, which changes data rows `rows` of the bound table (and, through extraUndo
  // and extraRedo, anything outside it), as one undoable step, and announces it.
  void recordStep(rules::RowRange rows, const std::function<void()>& op,
                  std::function<void()> extraUndo = {}, std::function<void()> extraRedo = {});
  bool undo();
  bool redo();
  // How many cells the undo steps recorded through this model have copied so far (steps
  // the history has dropped since included): what the history costs, for tests and
  // measurements.
  std::size_t undoCellsRecorded() const { return undoCells_; }

  // Pastes a block at a data cell; one step and one dataChanged. Returns what was not
  // pasted.
  rules::BlockChange pasteBlock(int row, int column, const rules::TextRows& block);
  // Empties the editable cells among `cells`; one step.
  void clearCells(const std::vector<rules::GridPos>& cells);

  // Cells that failed a check, (data row, column) -> message: tinted, message as tooltip.
  // Cells among them in `warnings` are tinted amber instead of red: a warning stops no save.
  void setProblems(std::map<std::pair<int, int>, QString> problems,
                   std::set<std::pair<int, int>> warnings = {});
  const std::map<std::pair<int, int>, QString>& problems() const { return problems_; }
  bool isWarning(int row, int column) const { return warnings_.count({row, column}) > 0; }

 signals:
  // Cells of these data rows were changed by a paste, a clear, an edit, undo or redo:
  // an editor that keeps records beside the table takes the rows over.
  void cellsEdited(rules::RowRange rows);
  // A typed text was refused (it holds a control character); the report says which cell
  // and why. The view shows it.
  void editRefused(const QString& report);

 public:

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  void announce(rules::RowRange rows);
  void forgetProblems(rules::RowRange rows);
  void pushStep(rules::RowsSnapshot before, rules::RowsSnapshot after,
                std::function<void()> extraUndo = {}, std::function<void()> extraRedo = {});
  // One step whose undo and redo change the bound table's data rows `rows` through the
  // given functions, after the editor's own moves.
  void pushTableStep(rules::RowRange rows, std::function<void(rules::Table&)> undoTable,
                     std::function<void(rules::Table&)> redoTable,
                     std::function<void()> extraUndo, std::function<void()> extraRedo);

  const TextTable& texts_;
  rules::Table* table_ = nullptr;
  rules::UndoStack* undo_ = nullptr;
  std::function<int()> context_;
  std::function<void(int)> activate_;
  rules::CellSetHook cellHook_;
  std::map<std::pair<int, int>, QString> problems_;
  std::set<std::pair<int, int>> warnings_;  // marks among problems_ that are warnings
  std::size_t undoCells_ = 0;
};

}  // namespace tq520
