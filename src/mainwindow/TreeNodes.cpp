/*
 * Stores an object's address and its kind in a tree item's column-0 data roles and reads them back
 * typed. It also finds the item that carries a given address by a depth-first search. Items do not
 * own the objects they point to.
 */
#include "TreeNodes.h"

#include <QTreeWidget>
#include <QVariant>

namespace {

// Stored beside the address role. An item set through the one-argument SetNodeData has no kind,
// which reads as 0, that is None.
constexpr int kKindRole = Qt::UserRole + 1;

template <typename T> T *DataOfKind(const QTreeWidgetItem *node, TNodeKind kind)
{
    // A mismatched kind gives null, so a File item never yields a TDirNode pointer.
    return NodeKind(node) == kind ? static_cast<T *>(const_cast<void *>(NodeData(node))) : nullptr;
}

} // namespace

void SetNodeData(QTreeWidgetItem *node, const void *obj)
{
    // Stored as a plain integer; after the object is freed the item still holds the old address.
    node->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(obj)));
}

void SetNodeData(QTreeWidgetItem *node, const void *obj, TNodeKind kind)
{
    SetNodeData(node, obj);
    node->setData(0, kKindRole, static_cast<int>(kind));
}

void SetFolderNode(QTreeWidgetItem *node, const TDirNode *folder)
{
    SetNodeData(node, folder, TNodeKind::Folder);
}

void SetFileNode(QTreeWidgetItem *node, const TFileLeaf *file)
{
    SetNodeData(node, file, TNodeKind::File);
}

void SetDupGroupNode(QTreeWidgetItem *node, const TDupGroup *group)
{
    SetNodeData(node, group, TNodeKind::DupGroup);
}

const void *NodeData(const QTreeWidgetItem *node)
{
    // An item with no stored address reads as 0, and so as null.
    return node ? reinterpret_cast<const void *>(node->data(0, Qt::UserRole).value<quintptr>())
                : nullptr;
}

TNodeKind NodeKind(const QTreeWidgetItem *node)
{
    return node ? static_cast<TNodeKind>(node->data(0, kKindRole).toInt()) : TNodeKind::None;
}

TDirNode *NodeFolder(const QTreeWidgetItem *node)
{
    return DataOfKind<TDirNode>(node, TNodeKind::Folder);
}

TFileLeaf *NodeFile(const QTreeWidgetItem *node)
{
    return DataOfKind<TFileLeaf>(node, TNodeKind::File);
}

TDupGroup *NodeDupGroup(const QTreeWidgetItem *node)
{
    return DataOfKind<TDupGroup>(node, TNodeKind::DupGroup);
}

namespace {

QTreeWidgetItem *FindBelow(QTreeWidgetItem *node, const void *obj)
{
    // Compares addresses only. A null obj therefore matches the first item that carries no object.
    if (NodeData(node) == obj)
        return node;
    // The recursion is as deep as the tree, and each item is visited until the first match.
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
