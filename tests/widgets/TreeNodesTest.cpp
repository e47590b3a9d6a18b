// The search for a tree node by the object it carries.
#include "widgets/TreeNodes.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

TEST(TreeNodes, FindNodeByDataSearchesRootsInOrderDepthFirst)
{
    int a = 0, b = 0, c = 0, missing = 0;
    QTreeWidget tree;
    auto *root1 = new QTreeWidgetItem(&tree);
    auto *child = new QTreeWidgetItem(root1);
    auto *grandchild = new QTreeWidgetItem(child);
    auto *root2 = new QTreeWidgetItem(&tree);
    SetNodeData(root1, &a);
    SetNodeData(child, &b);
    SetNodeData(grandchild, &c);
    SetNodeData(root2, &c); // the same object again: the first in order wins
    EXPECT_EQ(FindNodeByData(&tree, &a), root1);
    EXPECT_EQ(FindNodeByData(&tree, &b), child);
    EXPECT_EQ(FindNodeByData(&tree, &c), grandchild);
    EXPECT_EQ(FindNodeByData(&tree, &missing), nullptr);
    EXPECT_EQ(FindNodeByData(nullptr, &a), nullptr);
    EXPECT_EQ(NodeData(root2), &c);
}
