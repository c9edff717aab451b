#pragma once
// The cell editors of the table editors, one delegate per cell kind (text cells use the
// view's default editor).
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <map>
#include <string>
#include <vector>

class QStringListModel;

namespace tq520 {

namespace rules {
class Table;
}

// Drop-down cells: a combo box over one shared QStringListModel per column (no per-cell
// or per-edit copy of the items), whose line takes a typed item; the model stores only
// an item. A pick in the opened list ends the edit at once, a typed text on Enter, Tab
// or leaving the cell. syncItems() refreshes the shared lists from a table's column
// definitions.
class ListDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void syncItems(const rules::Table& table);
  QStringListModel* items(int column) const;

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;

 private:
  std::map<int, QStringListModel*> lists_;
  std::map<int, std::vector<std::string>> synced_;
};

// Check-box cells: a box centred in the cell on the column colour, switched by a click
// on the box itself (pressed and released on the same box) or the space key when the
// cell is not read-only. A click elsewhere in the cell, or a drag that starts on a box
// to select a range, switches nothing. No editor widget.
class CheckDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override {
    return nullptr;
  }

 protected:
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

 private:
  QPersistentModelIndex pressed_;  // the cell whose box the button went down on
};

}  // namespace tq520
