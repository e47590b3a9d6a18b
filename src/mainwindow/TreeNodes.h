// The object a tree node or list row carries (a `TDirNode`, a `TFileLeaf`, a
// group...), kept as its address in column 0 under `Qt::UserRole`, and the search
// for the node that carries a given object.
#pragma once

class QTreeWidget;
class QTreeWidgetItem;

void SetNodeData(QTreeWidgetItem *node, const void *obj);
// The object a node carries; null for none.
const void *NodeData(const QTreeWidgetItem *node);

// The first node of `tree` whose object is `obj` (identity): the top-level nodes
// in index order, each searched depth-first, itself before its children. Only
// nodes that exist are found. Null for no tree or no match.
QTreeWidgetItem *FindNodeByData(const QTreeWidget *tree, const void *obj);
