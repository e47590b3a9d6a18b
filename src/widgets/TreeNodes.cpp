/*
 * Tags tree nodes with an object's address, stored as an integer under `Qt::UserRole` in column 0,
 * plus a `TNodeKind` under the next role. The typed getters return the address only when the
 * stored kind matches. Search helpers find a node by address across the whole tree or among one
 * node's children. The chain helpers turn a folder and its ancestors into the matching tree nodes,
 * filling lazy levels on the way, and expand them.
 */
#include "TreeNodes.h"

#include "scan/ScanModel.h"

#include <QTreeWidget>
#include <QVariant>
#include <algorithm>

namespace {

constexpr int kKindRole = Qt::UserRole + 1;

// The setters take const pointers, but the typed getters hand back mutable ones, so constness is
// cast away here.
template <typename T> T *DataOfKind(const QTreeWidgetItem *node, TNodeKind kind)
{
    return NodeKind(node) == kind ? static_cast<T *>(const_cast<void *>(NodeData(node))) : nullptr;
}

} // namespace

void SetNodeData(QTreeWidgetItem *node, const void *obj)
{
    // Sets only the address. A kind set earlier stays, and a node never given a kind reads as
    // `None`.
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
    // A node without an address converts to 0 and so reads as null.
    return node ? reinterpret_cast<const void *>(node->data(0, Qt::UserRole).value<quintptr>())
                : nullptr;
}

TNodeKind NodeKind(const QTreeWidgetItem *node)
{
    // An unset kind role converts to 0, the first enumerator `None`.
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

QTreeWidgetItem *FindNodeByData(const QTreeWidget *tree, const void *obj)
{
    if (!tree)
        return nullptr;
    // Depth first with an explicit stack: a tree may be thousands of levels deep.
    std::vector<QTreeWidgetItem *> stack;
    // Pushed in reverse so that index 0 is popped first, giving pre-order in index order. Children
    // are pushed the same way below.
    for (int i = tree->topLevelItemCount(); i-- > 0;)
        stack.push_back(tree->topLevelItem(i));
    while (!stack.empty()) {
        QTreeWidgetItem *node = stack.back();
        stack.pop_back();
        // With a null `obj`, the first node that carries no address is returned.
        if (NodeData(node) == obj)
            return node;
        for (int i = node->childCount(); i-- > 0;)
            stack.push_back(node->child(i));
    }
    return nullptr;
}

QTreeWidgetItem *ChildNodeByData(const QTreeWidget *tree, QTreeWidgetItem *parent, const void *obj)
{
    // A null `parent` searches the top level; with a null tree as well, nothing is searched.
    const int count = parent ? parent->childCount() : tree ? tree->topLevelItemCount() : 0;
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem *node = parent ? parent->child(i) : tree->topLevelItem(i);
        if (NodeData(node) == obj)
            return node;
    }
    return nullptr;
}

std::vector<const TDirNode *> FolderChainFrom(const TDirNode *top, const TDirNode *dir)
{
    std::vector<const TDirNode *> chain;
    // With C under B under A and `top` A, this collects C, B, A and reverses them to A, B, C. If
    // `top` is never reached, the result is empty.
    for (const TDirNode *node = dir; node; node = node->Parent()) {
        chain.push_back(node);
        if (node == top) {
            std::reverse(chain.begin(), chain.end());
            return chain;
        }
    }
    return {};
}

std::vector<QTreeWidgetItem *> NodesAlongChain(const QTreeWidget *tree,
                                               const std::vector<const TDirNode *> &chain,
                                               const std::function<void(QTreeWidgetItem *)> &fill)
{
    std::vector<QTreeWidgetItem *> nodes;
    QTreeWidgetItem *node = nullptr;
    for (const TDirNode *folder : chain) {
        // `fill` runs on the previous level before its children are searched, so lazily created
        // children exist in time. It never runs on the last node.
        if (node && fill)
            fill(node);
        node = ChildNodeByData(tree, node, folder);
        if (!node)
            return {};
        nodes.push_back(node);
    }
    return nodes;
}

void ExpandPath(const std::vector<QTreeWidgetItem *> &nodes)
{
    // Walks from the deepest node up, and only nodes not yet expanded are touched.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        if (!(*it)->isExpanded())
            (*it)->setExpanded(true);
}
