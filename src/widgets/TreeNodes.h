// The object a tree node or list row carries (a `TDirNode`, a `TFileLeaf`, a
// group...), kept as its address in column 0 under `Qt::UserRole`, and the search
// for the node that carries a given object.
#pragma once

#include <functional>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

class TDirNode;
class TFileLeaf;
class TDupGroup;

// What a node carries, kept beside the address under `Qt::UserRole + 1`, so the
// file actions and the selection rules know what the address points to.
enum class TNodeKind { None, Folder, File, DupGroup, Placeholder, More };

void SetNodeData(QTreeWidgetItem *node, const void *obj);
void SetNodeData(QTreeWidgetItem *node, const void *obj, TNodeKind kind);
void SetFolderNode(QTreeWidgetItem *node, const TDirNode *folder);
void SetFileNode(QTreeWidgetItem *node, const TFileLeaf *file);
void SetDupGroupNode(QTreeWidgetItem *node, const TDupGroup *group);
// The object a node carries; null for none.
const void *NodeData(const QTreeWidgetItem *node);
TNodeKind NodeKind(const QTreeWidgetItem *node);
// The node's object when it is of that kind; null otherwise.
TDirNode *NodeFolder(const QTreeWidgetItem *node);
TFileLeaf *NodeFile(const QTreeWidgetItem *node);
TDupGroup *NodeDupGroup(const QTreeWidgetItem *node);

// The first node of `tree` whose object is `obj` (identity): the top-level nodes
// in index order, each searched depth-first, itself before its children. Only
// nodes that exist are found. Null for no tree or no match.
QTreeWidgetItem *FindNodeByData(const QTreeWidget *tree, const void *obj);
// The first child of `parent` (a top-level node for a null parent) whose object
// is `obj`; null for none.
QTreeWidgetItem *ChildNodeByData(const QTreeWidget *tree, QTreeWidgetItem *parent, const void *obj);

// The folder chain of a node: `dir` and its ancestors up to and including
// `top`, top first; empty when `dir` is not `top` or below it. Costs the depth
// of `dir`, whatever the size of the tree.
std::vector<const TDirNode *> FolderChainFrom(const TDirNode *top, const TDirNode *dir);

// The nodes of `chain` in a tree whose nodes follow the folders: the top-level
// node of `chain.front()`, then at each level the child of the next folder;
// `fill` is called on every node on the way but the last (it fills a lazily
// filled node without expanding it). Empty when a node on the way does not
// exist. Each level costs the children of one node, so a folder thousands of
// levels deep is found in time linear in its depth.
std::vector<QTreeWidgetItem *> NodesAlongChain(const QTreeWidget *tree,
                                               const std::vector<const TDirNode *> &chain,
                                               const std::function<void(QTreeWidgetItem *)> &fill);
// Expands `nodes` (a path from a top-level node down), the deepest first: the
// view lays the opened levels out once, when the top one opens, instead of once
// per level.
void ExpandPath(const std::vector<QTreeWidgetItem *> &nodes);
