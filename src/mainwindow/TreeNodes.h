// The object a tree node or list row carries (a `TDirNode`, a `TFileLeaf`, a
// group...), kept as its address in column 0 under `Qt::UserRole`, and the search
// for the node that carries a given object.
#pragma once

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
