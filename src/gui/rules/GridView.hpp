#pragma once
// The one table view of the table editors, over a GridModel.
//
// It shows the fixed "N" column (model column 0) and takes column widths and hidden
// columns from the bound table's column definitions (applyColumnDefs, run on every model reset);
// title hints show as tooltips. Rows have a fixed height and no column is ever sized
// by measuring its rows, so binding a 1000-row table costs one reset.
//
// Per table, the editor switches on:
//   - setRowSelectByNColumn: a click on column 0 selects the whole row;
//   - setAutoSizeOption: a double click on a title fits the column to its widest text
//     while the given option reads true;
//   - setEnterJumpOption: Enter moves to the next cell while the option reads true (it
//     also ends an edit in progress, keeping the typed text, and then moves).
//
// Every table edits like a spreadsheet: Ctrl+C copies the selected block as tab-separated
// text, Ctrl+V pastes such text at the selection's top-left cell (one copied value fills
// the whole selection) and reports in one box what was not pasted, Delete clears the
// selected cells, Ctrl+Z undoes and Ctrl+Shift+Z / Ctrl+Y redo, Ctrl+F opens a search
// line (Enter or F3 finds the next cell containing the text, Escape closes it).
#include <QTableView>
#include <functional>
#include <vector>

#include "core/rules/RowOperations.hpp"

namespace tq520 {

class CheckDelegate;
class GridModel;
class ListDelegate;

class GridView : public QTableView {
  Q_OBJECT
 public:
  explicit GridView(QWidget* parent = nullptr);

  void setGridModel(GridModel* model);
  GridModel* gridModel() const { return model_; }

  void setRowSelectByNColumn(bool on) { rowSelect_ = on; }
  void setAutoSizeOption(std::function<bool()> option) { autoSize_ = std::move(option); }
  void setEnterJumpOption(std::function<bool()> option) { enterJump_ = std::move(option); }

  // Hidden columns, delegates and drop-down items from the bound table's column definitions; widths
  // too when asked, or when the number of columns changed since the last time.
  void applyColumnDefs(bool widths);
  // The current cell as table coordinates (data row 1.., column 0..); row 0 when none.
  rules::GridPos currentPos() const;
  void setCurrentPos(rules::GridPos pos);
  // Fits a column as a title double click does (when the option reads true).
  void autoSizeColumn(int column);

  ListDelegate* listDelegate() const { return list_; }

  void copySelection();
  void pasteClipboard();
  void clearSelectedCells();
  void showFind();
  // Moves to the next cell containing text; false when there is none.
  bool findNext(const QString& text);
  // The data cells selected, in rows then columns (the "N" column left out).
  std::vector<rules::GridPos> selectedCells() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

 private:
  bool enterJump();
  bool editShortcut(QKeyEvent* event);

  GridModel* model_ = nullptr;
  ListDelegate* list_ = nullptr;
  CheckDelegate* check_ = nullptr;
  int appliedColumns_ = -1;
  bool rowSelect_ = false;
  std::function<bool()> autoSize_;
  std::function<bool()> enterJump_;
  class QLineEdit* find_ = nullptr;
};

}  // namespace tq520
