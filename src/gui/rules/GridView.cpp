/*
 * Provides the spreadsheet-style table view over a GridModel. setGridModel ties model resets to
 * applyColumnDefs, which takes hidden columns, delegates, drop-down items and (when asked) widths
 * from the bound table's column definitions and then lets fitTitles widen narrow titles. Keys go
 * first through editShortcut (copy, paste, find, undo, redo, clear, F3), then through the Enter
 * jump, and only then to QTableView. Model indices and table positions differ by one row: model
 * row r is data row r + 1, columns are the same. The search bar is built on the first Ctrl+F, and
 * its keys are caught by eventFilter.
 */
#include "gui/rules/GridView.hpp"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <algorithm>

#include "core/text/Message.hpp"
#include "core/exchange/Delimited.hpp"
#include "core/rules/BlockEdit.hpp"
#include "core/text/TextTable.hpp"
#include "gui/widgets/QtText.hpp"
#include "gui/widgets/MessageBoxes.hpp"
#include "gui/rules/GridDelegates.hpp"
#include "gui/rules/GridModel.hpp"

namespace tq520 {

namespace {
constexpr int kRowHeight = 20;
constexpr int kAutoSizePadding = 12;  // cell margins around the widest text

// Texts of the view (text table indices).
constexpr int kTextMore = 3115;         // "... and %1 more."
constexpr int kTextNotPasted = 3116;    // "These values were not pasted:"
constexpr int kTextColumnN = 3117;      // "column %1"
constexpr int kTextPasteLine = 3118;    // "Row %1, %2: \"%3\" (%4)"
constexpr int kTextFind = 3119;
constexpr int kTextNotFound = 3120;
}  // namespace

GridView::GridView(QWidget* parent) : QTableView(parent) {
  list_ = new ListDelegate(this);
  check_ = new CheckDelegate(this);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Default and minimum size are the same height, so every row stays at kRowHeight and no row is
  // ever measured.
  verticalHeader()->setDefaultSectionSize(kRowHeight);
  verticalHeader()->setMinimumSectionSize(kRowHeight);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setStretchLastSection(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  // AnyKeyPressed makes typing start an edit, which is why keyPressEvent handles shortcuts before
  // passing keys on.
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
          [this](int column) { autoSizeColumn(column); });
}

void GridView::setGridModel(GridModel* model) {
  model_ = model;
  setModel(model);
  // A reset passes false, so widths set by the user survive unless the number of columns changed.
  connect(model, &QAbstractItemModel::modelReset, this, [this] { applyColumnDefs(false); });
  connect(model, &QAbstractItemModel::headerDataChanged, this, [this] { fitTitles(); });
  // Shown once the edit has ended, not from inside the editor's commit.
  connect(model, &GridModel::editRefused, this,
          [this](const QString& report) { messageBoxes().warning(this, report); },
          Qt::QueuedConnection);
  // The first bind always applies the defined widths.
  applyColumnDefs(true);
}

void GridView::applyColumnDefs(bool widths) {
  if (!model_ || !model_->table()) return;
  const rules::Table& t = *model_->table();
  // Widths a user or an auto-size gave survive a reload of the same shape.
  widths = widths || t.columns() != appliedColumns_;
  appliedColumns_ = t.columns();
  list_->syncItems(t);
  // Column 0 is the "N" column and data columns run from 1 to columns(), so the loop covers
  // columns() + 1 model columns.
  for (int c = 0; c <= t.columns(); ++c) {
    const rules::ColumnDef& def = t.def(c);
    if (widths) {
      setColumnHidden(c, false);
      setColumnWidth(c, def.width);
    }
    // Column 0 is never hidden, and the hidden state is set only when it differs.
    if (isColumnHidden(c) != (c > 0 && def.hidden)) setColumnHidden(c, c > 0 && def.hidden);
    QAbstractItemDelegate* d = nullptr;
    if (c > 0 && def.kind == rules::CellKind::List) d = list_;
    if (c > 0 && def.kind == rules::CellKind::Check) d = check_;
    // List and Check columns get their delegates; every other column, column 0 included, gets
    // null, which means the view's default delegate.
    if (itemDelegateForColumn(c) != d) setItemDelegateForColumn(c, d);
  }
  fitTitles();
}

void GridView::fitTitles() {
  if (!model_ || !model_->table()) return;
  // The header measures a title with its own font and margins; the rows are never read.
  QHeaderView* header = horizontalHeader();
  for (int c = 0; c < header->count(); ++c) {
    if (header->isSectionHidden(c)) continue;
    const int needed = header->sectionSizeHint(c);
    // Only widens: a column wider than its title keeps its width.
    if (columnWidth(c) < needed) setColumnWidth(c, needed);
  }
}

rules::GridPos GridView::currentPos() const {
  const QModelIndex i = currentIndex();
  if (!i.isValid()) return {};
  // Model row 0 is data row 1. With no current index the default GridPos comes back, and callers
  // treat a row below 1 as none.
  return {i.row() + 1, i.column()};
}

void GridView::setCurrentPos(rules::GridPos pos) {
  // A position without a data row is ignored.
  if (!model_ || pos.row < 1) return;
  // A jump selects the one cell it lands on. setCurrentIndex would read the keys held at
  // that moment: a jump made by Ctrl+Z (undo showing another device) would add the cell
  // to the old selection, and the next paste would start at the old cell.
  // The view has a selection model from the moment its model is set.
  selectionModel()->setCurrentIndex(model_->index(pos.row - 1, pos.column),
                                    QItemSelectionModel::ClearAndSelect);
}

void GridView::autoSizeColumn(int column) {
  if (!model_ || !model_->table() || !autoSize_) return;
  const QFontMetrics cells = fontMetrics();
  const QFontMetrics titles = horizontalHeader()->fontMetrics();
  const QString title = model_->title(column);
  bool first = true;  // the first text measured is the title
  // The lambda measures its first call as the title in the header font and ignores s; every later
  // call measures s in the cell font. Each width includes kAutoSizePadding.
  const auto width = [&](std::string_view s) {
    const int w = (first ? titles : cells).horizontalAdvance(first ? title : qs(s));
    first = false;
    return w + kAutoSizePadding;
  };
  if (const auto w = rules::Grid_Auto_Size_Col(*model_->table(), 0, column, autoSize_(),
                                               ss(title), width))
    setColumnWidth(column, *w);
}

bool GridView::enterJump() {
  if (!model_ || !model_->table()) return false;
  const rules::EnterJump j =
      rules::Grid_Enter_Jump(*model_->table(), currentPos(), true, enterJump_ && enterJump_());
  if (j.moveTo) setCurrentPos(*j.moveTo);
  return j.consumed;
}

void GridView::keyPressEvent(QKeyEvent* event) {
  // Shortcuts come first, so Delete or Ctrl+Z never starts an edit through AnyKeyPressed.
  if (editShortcut(event)) {
    event->accept();
    return;
  }
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && enterJump()) {
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

void GridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  // Enter in a cell editor: the delegate has taken the text; move on when the option
  // is on.
  if (hint == QAbstractItemDelegate::SubmitModelCache && enterJump_ && enterJump_()) {
    // Closing with NoHint stops the base view from moving on its own, so only enterJump picks the
    // next cell.
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    enterJump();
    return;
  }
  QTableView::closeEditor(editor, hint);
}

void GridView::mousePressEvent(QMouseEvent* event) {
  const QModelIndex i = indexAt(event->position().toPoint());
  // Only a left click on a valid column-0 cell selects rows, and only when row selection was
  // switched on; any other click gets normal handling.
  if (rowSelect_ && i.isValid() && i.column() == 0 && event->button() == Qt::LeftButton) {
    // The grid takes the focus, so Ctrl+C and the row buttons act on the rows selected
    // here rather than on the grid that had the focus before.
    setFocus(Qt::MouseFocusReason);
    selectRowsByNColumn(i.row(), event->modifiers());
    event->accept();
    return;
  }
  QTableView::mousePressEvent(event);
}

void GridView::selectRowsByNColumn(int row, Qt::KeyboardModifiers mods) {
  const int lastColumn = model_->columnCount() - 1;
  QItemSelectionModel* sel = selectionModel();
  QItemSelectionModel::SelectionFlags how = QItemSelectionModel::ClearAndSelect;
  int top = row, bottom = row;
  // Shift extends from the anchor: with anchor 2, a Shift+click on row 5 selects rows 2 to 5 and
  // keeps the anchor. An anchor outside the current rows (the table shrank) makes the click a
  // plain one.
  if ((mods & Qt::ShiftModifier) && rowAnchor_ >= 0 && rowAnchor_ < model_->rowCount()) {
    top = std::min(row, rowAnchor_);
    bottom = std::max(row, rowAnchor_);
  } else {
    // Ctrl adds the row to the selection instead of replacing it; a plain or Ctrl click also moves
    // the anchor.
    if (mods & Qt::ControlModifier) how = QItemSelectionModel::Select;
    rowAnchor_ = row;
  }
  // NoUpdate moves the current cell without changing the selection, which the next line sets over
  // whole rows.
  sel->setCurrentIndex(model_->index(row, 0), QItemSelectionModel::NoUpdate);
  sel->select(QItemSelection(model_->index(top, 0), model_->index(bottom, lastColumn)), how);
}

bool GridView::editShortcut(QKeyEvent* event) {
  if (!model_ || !model_->table()) return false;
  // Only Ctrl, Shift and Alt count, so extra modifiers such as the keypad flag do not break the
  // exact comparisons below.
  const auto mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
  const bool ctrl = mods == Qt::ControlModifier;
  const bool ctrlShift = mods == (Qt::ControlModifier | Qt::ShiftModifier);
  // Copy, Paste and Find follow the platform's key sequences; Z and Y need exactly Ctrl (or
  // Ctrl+Shift), so Ctrl+Alt+Z is not undo.
  if (event->matches(QKeySequence::Copy)) copySelection();
  else if (event->matches(QKeySequence::Paste)) pasteClipboard();
  else if (event->matches(QKeySequence::Find)) showFind();
  else if (ctrl && event->key() == Qt::Key_Z) model_->undo();
  else if ((ctrlShift && event->key() == Qt::Key_Z) || (ctrl && event->key() == Qt::Key_Y))
    model_->redo();
  else if (mods == Qt::NoModifier && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace))
    clearSelectedCells();
  else if (event->key() == Qt::Key_F3 && find_ && !find_->text().isEmpty())
    findNext(find_->text());
  else
    return false;
  return true;
}

std::vector<rules::GridPos> GridView::selectedCells() const {
  std::vector<rules::GridPos> cells;
  if (!model_ || !model_->table()) return cells;
  QModelIndexList list = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList{};
  // With nothing selected, the current cell stands in.
  if (list.isEmpty() && currentIndex().isValid()) list.push_back(currentIndex());
  for (const QModelIndex& i : list)
    if (i.column() > 0 && !isColumnHidden(i.column())) cells.push_back({i.row() + 1, i.column()});
  // Rows, then columns: front() is the leftmost cell of the top row, which is the paste origin.
  std::sort(cells.begin(), cells.end(), [](const rules::GridPos& a, const rules::GridPos& b) {
    return a.row != b.row ? a.row < b.row : a.column < b.column;
  });
  return cells;
}

namespace {
struct Bounds {
  // The defaults give an empty box (bottom below top, right left of left).
  int top = 0, bottom = -1, left = 0, right = -1;
};
Bounds bounds_of(const std::vector<rules::GridPos>& cells) {
  Bounds b;
  if (cells.empty()) return b;
  // Seeded from the first cell so the min and max start from real values.
  b = {cells.front().row, cells.front().row, cells.front().column, cells.front().column};
  for (const rules::GridPos& p : cells) {
    b.top = std::min(b.top, p.row);
    b.bottom = std::max(b.bottom, p.row);
    b.left = std::min(b.left, p.column);
    b.right = std::max(b.right, p.column);
  }
  return b;
}
}  // namespace

void GridView::copySelection() {
  if (!model_ || !model_->table()) return;
  std::vector<rules::GridPos> cells = selectedCells();
  if (cells.empty() && selectionModel()) {
    // Only cells of the "N" column selected (a grid that does not select whole rows by
    // it): they stand for their rows.
    const std::vector<int> shown = rules::shown_columns(*model_->table());
    for (const QModelIndex& i : selectionModel()->selectedIndexes())
      if (i.column() == 0)
        for (int c : shown) cells.push_back({i.row() + 1, c});
  }
  if (cells.empty()) return;
  const Bounds b = bounds_of(cells);
  std::vector<int> columns;
  // Example: cells (3,2) and (5,4) with column 3 hidden give rows 3 to 5 and columns 2 and 4. The
  // whole rectangle is copied even when the selection is ragged.
  for (int c : rules::shown_columns(*model_->table()))
    if (c >= b.left && c <= b.right) columns.push_back(c);
  const rules::TextRows block = rules::copy_block(*model_->table(), b.top, b.bottom, columns);
  QApplication::clipboard()->setText(qs(rules::clipboard_text(block)));
}

void GridView::pasteClipboard() {
  const rules::Table& t = *model_->table();
  rules::TextRows block = rules::parse_clipboard_text(ss(QApplication::clipboard()->text()));
  if (block.empty()) return;
  const std::vector<rules::GridPos> cells = selectedCells();
  rules::GridPos at = cells.empty() ? currentPos() : cells.front();
  if (at.row < 1) return;
  // A paste started from the "N" column begins at the first shown column, or at column 1 when none
  // is shown.
  if (at.column < 1) at.column = rules::shown_columns(t).empty() ? 1 : rules::shown_columns(t).front();
  // One copied value fills the whole selection, as in a spreadsheet.
  if (block.size() == 1 && block[0].size() == 1 && cells.size() > 1) {
    const Bounds b = bounds_of(cells);
    std::size_t width = 0;
    for (int c : rules::shown_columns(t)) width += (c >= b.left && c <= b.right) ? 1 : 0;
    block.assign(static_cast<std::size_t>(b.bottom - b.top + 1),
                 std::vector<std::string>(width, block[0][0]));
  }
  const rules::BlockChange change = model_->pasteBlock(at.row, at.column, block);
  // A paste with nothing refused shows no box.
  if (change.problems.empty()) return;
  // At most 30 refused values are listed; the rest are only counted by the kTextMore line.
  constexpr std::size_t kShown = 30;
  const TextTable& texts = model_->texts();
  QString report = qs(texts.text(kTextNotPasted));
  for (std::size_t i = 0; i < change.problems.size() && i < kShown; ++i) {
    const rules::PasteProblem& p = change.problems[i];
    // A block wider than the table names columns past the last one by number.
    const QString column = p.column <= t.columns() ? model_->title(p.column)
                                                   : qs(texts.text(kTextColumnN)).arg(p.column);
    report += QStringLiteral("\n") + qs(texts.text(kTextPasteLine))
                                         .arg(p.row)
                                         .arg(column, qs(p.value),
                                              qs(p.why.empty() ? p.reason
                                                               : format_message(texts, p.why)));
  }
  if (change.problems.size() > kShown)
    report += QStringLiteral("\n") +
              qs(texts.text(kTextMore)).arg(static_cast<qulonglong>(change.problems.size() - kShown));
  messageBoxes().warning(this, report);
}

// The model empties only the editable cells, as one undo step.
void GridView::clearSelectedCells() { model_->clearCells(selectedCells()); }

void GridView::showFind() {
  if (!model_) return;
  // Built once, on the first showing; until then find_ and notFound_ are null, which editShortcut
  // and findNext both check.
  if (!findBar_) {
    auto* bar = new QFrame(this);
    bar->setFrameShape(QFrame::StyledPanel);
    bar->setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(2, 2, 4, 2);
    layout->setSpacing(6);
    find_ = new QLineEdit(bar);
    find_->setClearButtonEnabled(true);
    find_->setFixedWidth(220);
    notFound_ = new QLabel(bar);
    notFound_->hide();
    layout->addWidget(find_);
    layout->addWidget(notFound_);
    // A changed text has not been searched yet.
    connect(find_, &QLineEdit::textEdited, this, [this] {
      notFound_->hide();
      placeFindBar();
    });
    find_->installEventFilter(this);
    findBar_ = bar;
  }
  // The texts are set at every showing, so a language change reaches the bar.
  find_->setPlaceholderText(qs(model_->texts().text(kTextFind)));
  notFound_->setText(qs(model_->texts().text(kTextNotFound)));
  notFound_->hide();
  placeFindBar();
  findBar_->show();
  findBar_->raise();
  find_->setFocus();
  find_->selectAll();
}

void GridView::placeFindBar() {
  if (!findBar_) return;
  findBar_->adjustSize();
  // Top right of the cells, below the titles and left of the scroll bar.
  const QRect cells = viewport()->geometry();
  // The viewport's geometry is in the view's coordinates, so the bar sits 4 pixels left of the
  // cells' right edge and 2 pixels below their top.
  findBar_->move(cells.right() - findBar_->width() - 4, cells.top() + 2);
}

bool GridView::findNext(const QString& text) {
  if (!model_ || !model_->table()) return false;
  // The search starts from the current cell.
  const auto found = rules::find_next(*model_->table(), currentPos(), ss(text));
  if (notFound_) {
    notFound_->setVisible(!found);
    // The note changes the bar's size, so the bar is placed again.
    placeFindBar();
  }
  if (!found) {
    QApplication::beep();
    return false;
  }
  // setCurrentPos clears the old selection, so a following paste starts at the match.
  setCurrentPos(*found);
  scrollTo(currentIndex());
  return true;
}

bool GridView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == find_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Only key presses in the search line are caught; everything else goes to QTableView.
    switch (key->key()) {
      case Qt::Key_Escape:
        // Back to the cells, the current one being the last match.
        setFocus(Qt::OtherFocusReason);
        findBar_->hide();
        return true;
      // Enter searches here and goes no further: a dialog would take it for its
      // default button.
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_F3:
        findNext(find_->text());
        return true;
      default: break;
    }
  }
  return QTableView::eventFilter(watched, event);
}

}  // namespace tq520
