#pragma once
// The one table view of the table editors, over a GridModel.
//
// It shows the fixed "N" column (model column 0) and takes column widths and hidden
// columns from the bound table's column definitions (applyColumnDefs, run on every model reset);
// title hints show as tooltips. Rows have a fixed height and no column is ever sized
// by measuring its rows, so binding a 1000-row table costs one reset.
//
// Titles always fit: a column is at least as wide as its title in the current language
// (measured from the titles alone), and the last column stretches to the view's width.
// There is no type-ahead: typed letters never move the current cell, so typing into a
// read-only cell changes nothing.
//
// Per table, the editor switches on:
//   - setRowSelectByNColumn: a click on column 0 selects the whole row (Shift extends
//     the rows selected, Ctrl adds one) and takes the focus, so Ctrl+C copies the rows;
//   - setAutoSizeOption: a double click on a title fits the column to its widest text
//     while the given option reads true;
//   - setEnterJumpOption: Enter moves to the next cell while the option reads true (it
//     also ends an edit in progress, keeping the typed text, and then moves).
//
// Every table edits like a spreadsheet: Ctrl+C copies the selected block as tab-separated
// text, Ctrl+V pastes such text at the selection's top-left cell (one copied value fills
// the whole selection) and reports in one box what was not pasted, Delete clears the
// selected cells, Ctrl+Z undoes and Ctrl+Shift+Z / Ctrl+Y redo, Ctrl+F opens a search
// line (Enter or F3 finds the next cell containing the text and says when there is
// none, Escape closes it and leaves the current cell on the match).
#include <QTableView>
#include <functional>
#include <vector>

#include "core/rules/RowOperations.hpp"

class QLabel;
class QLineEdit;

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
  // Moves to the next cell containing text; false (and "not found" shown in the search
  // line) when there is none.
  bool findNext(const QString& text);
  // The search line and its "not found" note (null before the first Ctrl+F).
  QLineEdit* findLine() const { return find_; }
  QLabel* notFoundLabel() const { return notFound_; }
  // The data cells selected, in rows then columns (the "N" column left out).
  std::vector<rules::GridPos> selectedCells() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  // No type-ahead: letters typed where no edit starts (a read-only cell) would move to
  // another row whose text starts with them, and the rest of the typing would land there.
  void keyboardSearch(const QString&) override {}

 private:
  bool enterJump();
  bool editShortcut(QKeyEvent* event);
  // Widens the columns whose titles do not fit (after a bind or a language change).
  void fitTitles();
  void placeFindBar();
  void selectRowsByNColumn(int row, Qt::KeyboardModifiers mods);

  GridModel* model_ = nullptr;
  ListDelegate* list_ = nullptr;
  CheckDelegate* check_ = nullptr;
  int appliedColumns_ = -1;
  bool rowSelect_ = false;
  std::function<bool()> autoSize_;
  std::function<bool()> enterJump_;
  QWidget* findBar_ = nullptr;
  QLineEdit* find_ = nullptr;
  QLabel* notFound_ = nullptr;
  int rowAnchor_ = -1;  // the row a Shift+click on the "N" column extends from
};

}  // namespace tq520
