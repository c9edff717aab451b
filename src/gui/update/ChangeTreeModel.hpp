#pragma once
// The changes of an update as a read-only tree model over the core's outline: nothing is
// built per line, so a list of thousands of changes opens as fast as a short one. An
// index carries the outline node of its parent; its own node follows from its row there.
#include <QAbstractItemModel>

#include "core/image/ChangesText.hpp"

namespace tq520 {

class ChangeTreeModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  // The texts and the changes must outlive the model.
  ChangeTreeModel(const TextTable& texts, const image::ImageChanges& changes,
                  QObject* parent = nullptr);

  // The texts were replaced (another language): every line is asked for again.
  void textsChanged();
  const image::ChangeOutline& outline() const { return outline_; }

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  // The outline node that the line at index is; nothing for a plain line.
  std::optional<image::ChangeOutline::Node> node_of(const QModelIndex& index) const;

  image::ChangeOutline outline_;
};

}  // namespace tq520
