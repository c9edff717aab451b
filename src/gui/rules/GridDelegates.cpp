#include "gui/rules/GridDelegates.hpp"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStringListModel>
#include <QTimer>

#include "core/rules/Table.hpp"
#include "gui/widgets/QtText.hpp"

namespace tq520 {

void ListDelegate::syncItems(const rules::Table& table) {
  for (int c = 1; c <= table.columns(); ++c) {
    const rules::ColumnDef& def = table.def(c);
    if (def.kind != rules::CellKind::List) continue;
    auto& synced = synced_[c];
    QStringListModel*& list = lists_[c];
    if (!list) list = new QStringListModel(this);
    else if (synced == def.items) continue;  // unchanged: keep the shared list as it is
    QStringList items;
    items.reserve(static_cast<qsizetype>(def.items.size()));
    for (const std::string& s : def.items) items.push_back(qs(s));
    list->setStringList(items);
    synced = def.items;
  }
}

QStringListModel* ListDelegate::items(int column) const {
  const auto it = lists_.find(column);
  return it == lists_.end() ? nullptr : it->second;
}

namespace {

// The editor of a list cell: a box whose line takes a typed item (any case, as a paste
// takes it), with the items to pick from. The edit ends on Enter or Tab, when the cell
// is left, or at once when an item is picked in the opened list; never on a key that
// only types or moves the choice (the box announces those as activations too).
class ListCellEditor final : public QComboBox {
 public:
  explicit ListCellEditor(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(20);
  }
  // Whether the activation being announced is a pick in the opened list: the list
  // closes first, then the pick is announced at once.
  bool picked() const { return picked_; }

  void hidePopup() override {
    picked_ = true;
    QTimer::singleShot(0, this, [this] { picked_ = false; });
    QComboBox::hidePopup();
  }

 private:
  bool picked_ = false;
};

}  // namespace

QWidget* ListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                    const QModelIndex& index) const {
  auto* box = new ListCellEditor(parent);
  if (QStringListModel* list = items(index.column())) box->setModel(list);
  connect(box, &QComboBox::activated, this, [this, box] {
    if (!box->picked()) return;
    auto* self = const_cast<ListDelegate*>(this);
    emit self->commitData(box);
    emit self->closeEditor(box);
  });
  return box;
}

void ListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* box = static_cast<QComboBox*>(editor);
  const QString text = index.data(Qt::EditRole).toString();
  const int at = box->findText(text, Qt::MatchExactly);
  box->setCurrentIndex(at);
  if (at < 0) box->setEditText(text);  // a value read from a file that is no item
  // What is typed replaces the value, as in a text cell.
  if (QLineEdit* line = box->lineEdit()) line->selectAll();
}

void ListDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                const QModelIndex& index) const {
  // The model takes an item typed in any case and refuses, with a message, what is none.
  const QString text = static_cast<QComboBox*>(editor)->currentText();
  if (text != index.data(Qt::EditRole).toString()) model->setData(index, text, Qt::EditRole);
}

namespace {

QRect check_rect(const QStyleOptionViewItem& option, const QWidget* widget) {
  QStyle* style = widget ? widget->style() : QApplication::style();
  QStyleOptionButton box;
  const QRect indicator = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, widget);
  return QStyle::alignedRect(option.direction, Qt::AlignCenter, indicator.size(), option.rect);
}

}  // namespace

void CheckDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  // The cell without its own check mark (colour, selection, focus), then the box centred.
  opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

  // The box from this cell's state alone, in an option of its own. The view's option
  // names the view as its style object, and a style that animates check boxes (the
  // Windows style) keeps the last state it drew per style object and fades from it: every
  // box would start from the state of the box painted before it, and show that one. With
  // no style object there is nothing to fade from.
  QStyleOptionViewItem box;
  box.styleObject = nullptr;
  box.direction = option.direction;
  box.palette = option.palette;
  box.fontMetrics = option.fontMetrics;
  box.rect = check_rect(option, widget);
  box.state = option.state & ~QStyle::State_HasFocus;
  box.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On
                                                                      : QStyle::State_Off;
  if (!(index.flags() & Qt::ItemIsUserCheckable)) box.state &= ~QStyle::State_Enabled;
  style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
}

bool CheckDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (!(index.flags() & Qt::ItemIsUserCheckable)) return false;
  const auto onBox = [&](const QEvent* e) {
    const auto* me = static_cast<const QMouseEvent*>(e);
    return me->button() == Qt::LeftButton &&
           check_rect(option, option.widget).contains(me->position().toPoint());
  };
  bool toggle = false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      // Not consumed: the view still makes the cell current and starts a selection.
      pressed_ = onBox(event) ? QPersistentModelIndex(index) : QPersistentModelIndex();
      return false;
    case QEvent::MouseButtonRelease:
      toggle = onBox(event) && pressed_.isValid() && pressed_ == index;
      pressed_ = QPersistentModelIndex();
      break;
    case QEvent::MouseButtonDblClick:
      // On the box a double click is two switches (its release is the second), not an
      // edit.
      if (!onBox(event)) return false;
      pressed_ = QPersistentModelIndex(index);
      return true;
    case QEvent::KeyPress:
      toggle = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
      break;
    default: break;
  }
  if (!toggle) return false;
  const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
  return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

}  // namespace tq520
