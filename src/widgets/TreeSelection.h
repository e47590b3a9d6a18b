// Selection helpers for the multi-select trees: the selected nodes with the most
// recently selected one first, and selecting a node from the program as a
// user's click with the given modifier keys would.
#pragma once

#include <QList>
#include <Qt>

class QTreeWidget;
class QTreeWidgetItem;

// The selected nodes of `tree`, the current node first when it is selected (the
// node a click or key last selected), the others latest selection first.
QList<QTreeWidgetItem *> SelectedNodesRecentFirst(const QTreeWidget *tree);

// Selects `node` as a click would: alone without Ctrl, toggled into or out of
// the selection with Ctrl. The node becomes the current node and is scrolled
// into view.
void SelectNodeAsClick(QTreeWidget *tree, QTreeWidgetItem *node, Qt::KeyboardModifiers modifiers);
