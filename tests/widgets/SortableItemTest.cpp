// Lists and trees sorted by a click on a column header.
#include "widgets/SortableItem.h"
#include "widgets/TreeNodes.h"

#include <QHeaderView>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

struct Row
{
    const char *name;
    qint64 size;
};

// A list of names and sizes, filled in the given order (the program's order).
class SortedList : public testing::Test
{
protected:
    void SetUp() override
    {
        list.setColumnCount(2);
        list.setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size")});
        list.setRootIsDecorated(false);
        list.setSelectionMode(QAbstractItemView::ExtendedSelection);
        for (const Row &r :
             {Row{"beta", 300}, Row{"Alpha", 20}, Row{"gamma", 1000}, Row{"delta", 20}}) {
            auto *row = new TSortableItem(
                &list, {QString::fromLatin1(r.name), QStringLiteral("%1 B").arg(r.size)});
            // The text of the size sorts wrongly ("1000 B" < "20 B"); the key does not.
            row->setData(1, kSortKeyRole, r.size);
        }
        EnableHeaderSorting(&list, {1});
        list.resize(400, 300);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    }
    void ClickHeader(int column)
    {
        QHeaderView *header = list.header();
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }
    QStringList Names() const
    {
        QStringList names;
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            names.append(list.topLevelItem(i)->text(0));
        return names;
    }

    QTreeWidget list;
};

} // namespace

TEST_F(SortedList, AHeaderClickSortsByTheColumnAndASecondReverses)
{
    // The program's order until the user picks a column.
    EXPECT_FALSE(IsSortedByUser(&list));
    EXPECT_EQ(Names(), (QStringList{"beta", "Alpha", "gamma", "delta"}));
    ClickHeader(0); // names A to Z, letter case aside
    EXPECT_EQ(Names(), (QStringList{"Alpha", "beta", "delta", "gamma"}));
    ClickHeader(0);
    EXPECT_EQ(Names(), (QStringList{"gamma", "delta", "beta", "Alpha"}));
    ClickHeader(1); // sizes by their value, largest first; equal sizes keep their order
    EXPECT_EQ(Names(), (QStringList{"gamma", "beta", "delta", "Alpha"}));
    ClickHeader(1);
    EXPECT_EQ(Names(), (QStringList{"delta", "Alpha", "beta", "gamma"}));
}

TEST_F(SortedList, SortingMovesRowsAndKeepsTheSelection)
{
    QTreeWidgetItem *gamma = list.topLevelItem(2);
    QTreeWidgetItem *beta = list.topLevelItem(0);
    gamma->setSelected(true);
    beta->setSelected(true);
    list.setCurrentItem(gamma, 0, QItemSelectionModel::NoUpdate);
    ClickHeader(0);
    EXPECT_EQ(list.topLevelItem(1), beta);
    EXPECT_EQ(list.topLevelItem(3), gamma);
    EXPECT_EQ(list.selectedItems().size(), 2);
    EXPECT_TRUE(gamma->isSelected() && beta->isSelected());
    EXPECT_EQ(list.currentItem(), gamma);
    // Rows the program adds later join the order the header shows.
    new TSortableItem(&list, {QStringLiteral("aardvark"), QStringLiteral("5 B")});
    SortAsShown(&list);
    EXPECT_EQ(Names().front(), QStringLiteral("aardvark"));
}

TEST(SortedTree, ChildrenSortInsideTheirParentsAndTheMoreRowStaysLast)
{
    QTreeWidget tree;
    tree.setColumnCount(1);
    EnableHeaderSorting(&tree);
    auto *group = new TSortableItem(&tree, {QStringLiteral("group")});
    for (const char *name : {"b", "c", "a"})
        new TSortableItem(group, {QString::fromLatin1(name)});
    auto *more = new TSortableItem(group, {QStringLiteral("... 3 more files not shown")});
    SetNodeData(more, nullptr, TNodeKind::More);
    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        tree.header()->setSortIndicator(0, order);
        SortAsShown(&tree);
        EXPECT_EQ(group->child(3), more) << order;
        EXPECT_EQ(group->child(0)->text(0), order == Qt::AscendingOrder ? "a" : "c");
    }
    // A node the tree fills when it opens sorts its new children alone.
    auto *lazy = new TSortableItem(&tree, {QStringLiteral("lazy")});
    for (const char *name : {"x", "z", "y"})
        new TSortableItem(lazy, {QString::fromLatin1(name)});
    SortChildrenAsShown(lazy);
    EXPECT_EQ(lazy->child(0)->text(0), QStringLiteral("z"));
    EXPECT_EQ(lazy->child(2)->text(0), QStringLiteral("x"));
}
