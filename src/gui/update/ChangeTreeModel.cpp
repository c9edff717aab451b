/*
 * Shows the change outline as a one-column tree without copying it: each index's internal id holds
 * the outline node of its parent, and its row picks the line within that node. node_of turns a
 * line into its own node, which only lines with children have; index and parent convert between
 * rows and nodes, and rowCount, data and flags ask the outline each time they are called.
 */
#include "gui/update/ChangeTreeModel.hpp"

#include "gui/widgets/QtText.hpp"

namespace tq520 {

using Node = image::ChangeOutline::Node;
// createIndex stores the node as the index's internal id, so a node must fit in quintptr without
// losing bits.
static_assert(sizeof(quintptr) >= sizeof(Node), "an index carries an outline node");

ChangeTreeModel::ChangeTreeModel(const TextTable& texts, const image::ImageChanges& changes,
                                 QObject* parent)
    : QAbstractItemModel(parent), outline_(texts, changes, false) {}

void ChangeTreeModel::textsChanged() {
  // An empty reset is enough: views drop their indexes and ask data again for every line.
  beginResetModel();
  endResetModel();
}

std::optional<Node> ChangeTreeModel::node_of(const QModelIndex& index) const {
  // An invalid index is the invisible root, so the top rows are the root's children.
  if (!index.isValid()) return image::ChangeOutline::kRoot;
  return outline_.child(static_cast<Node>(index.internalId()), static_cast<std::size_t>(index.row()));
}

QModelIndex ChangeTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column != 0 || (parent.isValid() && parent.model() != this)) return {};
  const std::optional<Node> node = node_of(parent);
  // A parent with 3 rows gives indexes for rows 0 to 2; row 3, or any row under a plain line,
  // gives an invalid index.
  if (!node || static_cast<std::size_t>(row) >= outline_.rows(*node)) return {};
  return createIndex(row, 0, static_cast<quintptr>(*node));
}

QModelIndex ChangeTreeModel::parent(const QModelIndex& child) const {
  if (!child.isValid()) return {};
  const Node node = static_cast<Node>(child.internalId());
  // Top rows have the root as parent, which Qt shows as an invalid index; any other node is found
  // as a row of the node that holds it.
  if (node == image::ChangeOutline::kRoot) return {};
  const auto [holder, row] = outline_.parent(node);
  return createIndex(static_cast<int>(row), 0, static_cast<quintptr>(holder));
}

int ChangeTreeModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() && parent.column() != 0) return 0;
  const std::optional<Node> node = node_of(parent);
  return node ? static_cast<int>(outline_.rows(*node)) : 0;
}

int ChangeTreeModel::columnCount(const QModelIndex&) const { return 1; }

bool ChangeTreeModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QVariant ChangeTreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
  return qs(outline_.text(static_cast<Node>(index.internalId()), static_cast<std::size_t>(index.row())));
}

Qt::ItemFlags ChangeTreeModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // Plain lines are marked childless, so views need not ask them for rows.
  if (!node_of(index)) f |= Qt::ItemNeverHasChildren;
  return f;
}

}  // namespace tq520
