#include "gui/rules/GridView.hpp"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include "gui/app/QtText.hpp"
#include "gui/rules/GridDelegates.hpp"
#include "gui/rules/GridModel.hpp"

namespace tq520 {

namespace {
constexpr int kRowHeight = 20;
constexpr int kAutoSizePadding = 12;  // cell margins around the widest text
}  // namespace

GridView::GridView(QWidget* parent) : QTableView(parent) {
  list_ = new ListDelegate(this);
  check_ = new CheckDelegate(this);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(kRowHeight);
  verticalHeader()->setMinimumSectionSize(kRowHeight);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setSectionsClickable(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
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
  connect(model, &QAbstractItemModel::modelReset, this, [this] { applyColumnSpecs(false); });
  applyColumnSpecs(true);
}

void GridView::applyColumnSpecs(bool widths) {
  if (!model_ || !model_->table()) return;
  const rules::Table& t = *model_->table();
  // Widths a user or an auto-size gave survive a reload of the same shape.
  widths = widths || t.columns() != appliedColumns_;
  appliedColumns_ = t.columns();
  list_->syncItems(t);
  for (int c = 0; c <= t.columns(); ++c) {
    const rules::ColumnSpec& spec = t.spec(c);
    if (widths) {
      setColumnHidden(c, false);
      setColumnWidth(c, spec.width);
    }
    if (isColumnHidden(c) != (c > 0 && spec.hidden)) setColumnHidden(c, c > 0 && spec.hidden);
    QAbstractItemDelegate* d = nullptr;
    if (c > 0 && spec.kind == rules::CellKind::List) d = list_;
    if (c > 0 && spec.kind == rules::CellKind::Check) d = check_;
    if (itemDelegateForColumn(c) != d) setItemDelegateForColumn(c, d);
  }
}

rules::GridPos GridView::currentPos() const {
  const QModelIndex i = currentIndex();
  if (!i.isValid()) return {};
  return {i.row() + 1, i.column()};
}

void GridView::setCurrentPos(rules::GridPos pos) {
  if (!model_ || pos.row < 1) return;
  setCurrentIndex(model_->index(pos.row - 1, pos.column));
}

void GridView::autoSizeColumn(int column) {
  if (!model_ || !model_->table() || !autoSize_) return;
  const QFontMetrics cells = fontMetrics();
  const QFontMetrics titles = horizontalHeader()->fontMetrics();
  const QString title = model_->title(column);
  bool first = true;  // the first text measured is the title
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
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    enterJump();
    return;
  }
  QTableView::closeEditor(editor, hint);
}

void GridView::mousePressEvent(QMouseEvent* event) {
  const QModelIndex i = indexAt(event->position().toPoint());
  if (rowSelect_ && i.isValid() && i.column() == 0 && event->button() == Qt::LeftButton) {
    selectRow(i.row());
    event->accept();
    return;
  }
  QTableView::mousePressEvent(event);
}

}  // namespace tq520
