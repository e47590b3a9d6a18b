/*
 * Replaces the tree's '*' key with a bounded breadth-first expansion from the current item. Each
 * round expands one level and gathers the next level's children, and it stops after kMaxNodes
 * expansions or kMaxLevels levels.
 */
#include "ExpandAllGuard.h"

#include <QKeyEvent>
#include <QTreeWidget>
#include <utility>
#include <vector>

TExpandAllGuard::TExpandAllGuard(QTreeWidget *tree) : QObject(tree), FTree(tree) {}

void TExpandAllGuard::Install(QTreeWidget *tree)
{
    tree->installEventFilter(new TExpandAllGuard(tree));
}

bool TExpandAllGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != FTree || event->type() != QEvent::KeyPress ||
        static_cast<QKeyEvent *>(event)->key() != Qt::Key_Asterisk)
        return QObject::eventFilter(watched, event);
    QTreeWidgetItem *current = FTree->currentItem();
    // The key is consumed even with no current item, so Qt's own expand-all never runs.
    if (!current)
        return true;
    // Breadth first, so that the levels nearest the current node open first.
    std::vector<std::pair<QTreeWidgetItem *, int>> level{{current, 0}};
    std::vector<std::pair<QTreeWidgetItem *, int>> next;
    int expanded = 0;
    while (!level.empty() && expanded < kMaxNodes) {
        next.clear();
        for (const auto &[node, depth] : level) {
            if (expanded >= kMaxNodes)
                break;
            // A leaf without a forced indicator is skipped and not counted. A node that shows an
            // indicator may get its children only when it is expanded.
            if (node->childCount() == 0 &&
                node->childIndicatorPolicy() != QTreeWidgetItem::ShowIndicator)
                continue;
            if (!node->isExpanded())
                node->setExpanded(true); // may fill the node
            // Nodes that were already open count as well, so the limit bounds the nodes visited,
            // not only those newly opened.
            ++expanded;
            // A node at depth 63 queues no children, so at most 64 levels are opened, counting the
            // current node.
            if (depth + 1 < kMaxLevels)
                for (int i = 0; i < node->childCount(); ++i)
                    next.emplace_back(node->child(i), depth + 1);
        }
        level.swap(next);
    }
    return true;
}
