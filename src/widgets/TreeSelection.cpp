/*
 * Lists a tree's selected nodes with the current node first and the others in reverse of
 * `selectedItems` order. It also selects a node from code with the same flags a plain or Ctrl
 * click would use.
 */
#include "TreeSelection.h"

#include <QItemSelectionModel>
#include <QTreeWidget>

QList<QTreeWidgetItem *> SelectedNodesRecentFirst(const QTreeWidget *tree)
{
    QList<QTreeWidgetItem *> nodes;
    if (!tree)
        return nodes;
    const QList<QTreeWidgetItem *> selected = tree->selectedItems();
    QTreeWidgetItem *current = tree->currentItem();
    // The current node leads only when it is selected, and it is skipped in the loop so it never
    // appears twice.
    if (current && current->isSelected())
        nodes.append(current);
    // The selection model keeps its ranges in the order they were added.
    for (auto it = selected.crbegin(); it != selected.crend(); ++it) {
        if (*it != current)
            nodes.append(*it);
    }
    return nodes;
}

void SelectNodeAsClick(QTreeWidget *tree, QTreeWidgetItem *node, Qt::KeyboardModifiers modifiers)
{
    if (!tree || !node)
        return;
    // Ctrl toggles the node; otherwise the selection is cleared first. `Rows` selects every column
    // of the row.
    const QItemSelectionModel::SelectionFlags flags = (modifiers & Qt::ControlModifier)
                                                          ? QItemSelectionModel::Toggle
                                                          : QItemSelectionModel::ClearAndSelect;
    tree->setCurrentItem(node, 0, flags | QItemSelectionModel::Rows);
    tree->scrollToItem(node);
}
