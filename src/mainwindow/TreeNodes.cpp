#include "TreeNodes.h"

#include <QTreeWidget>
#include <QVariant>

void SetNodeData(QTreeWidgetItem *node, const void *obj)
{
    node->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(obj)));
}

const void *NodeData(const QTreeWidgetItem *node)
{
    return node ? reinterpret_cast<const void *>(node->data(0, Qt::UserRole).value<quintptr>())
                : nullptr;
}

namespace {

QTreeWidgetItem *FindBelow(QTreeWidgetItem *node, const void *obj)
{
    if (NodeData(node) == obj)
        return node;
    for (int i = 0; i < node->childCount(); ++i) {
        if (QTreeWidgetItem *found = FindBelow(node->child(i), obj))
            return found;
    }
    return nullptr;
}

} // namespace

QTreeWidgetItem *FindNodeByData(const QTreeWidget *tree, const void *obj)
{
    if (!tree)
        return nullptr;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (QTreeWidgetItem *found = FindBelow(tree->topLevelItem(i), obj))
            return found;
    }
    return nullptr;
}
