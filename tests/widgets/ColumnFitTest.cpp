// Column widths that follow what a list shows.
#include "widgets/ColumnFit.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

int SumOfWidths(const QTreeWidget &list)
{
    int sum = 0;
    for (int column = 0; column < list.columnCount(); ++column)
        if (!list.isColumnHidden(column))
            sum += list.columnWidth(column);
    return sum;
}

// A list like the side lists: a name, a colour, a size, a share, a count.
void Fill(QTreeWidget &list, const QString &name)
{
    list.setColumnCount(5);
    list.setHeaderLabels({"Folder", "Color", "Bytes", "%", "Files"});
    list.setRootIsDecorated(false);
    for (int i = 0; i < 5; ++i)
        new QTreeWidgetItem(&list,
                            {name + QString::number(i), QString(), "123.4 MB", "12.34%", "12345"});
}

} // namespace

TEST(ColumnFit, ColumnsFitTheirTextsAndTheLastTakesTheRest)
{
    QTreeWidget list;
    Fill(list, QStringLiteral("folder "));
    TColumnFit::Install(&list, 0, true);
    list.resize(900, 300);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    FitColumns(&list);
    const int available = list.viewport()->width();
    EXPECT_EQ(SumOfWidths(list), available);
    const QFontMetrics metrics = list.fontMetrics();
    for (int column : {0, 2, 3})
        EXPECT_GE(list.columnWidth(column),
                  metrics.horizontalAdvance(list.topLevelItem(0)->text(column)))
            << column;
    // Room to spare goes to the last column, not to the name.
    EXPECT_LT(list.columnWidth(0), available / 3);
    EXPECT_GT(list.columnWidth(4), metrics.horizontalAdvance(QStringLiteral("12345")) * 2);
}

TEST(ColumnFit, ANarrowSideListShrinksTheNameAndNeverScrollsSideways)
{
    QTreeWidget list;
    Fill(list, QStringLiteral("a folder with a long long long long long long long name "));
    TColumnFit::Install(&list, 0, true);
    for (const int width : {520, 300, 160}) {
        list.resize(width, 300);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        QApplication::processEvents();
        SCOPED_TRACE(width);
        EXPECT_LE(SumOfWidths(list), list.viewport()->width());
        EXPECT_FALSE(list.horizontalScrollBar()->isVisible());
        if (width == 520) {
            // The numbers keep their width; the name gives up what is missing.
            const QFontMetrics metrics = list.fontMetrics();
            EXPECT_GE(list.columnWidth(2), metrics.horizontalAdvance(QStringLiteral("123.4 MB")));
            EXPECT_LT(list.columnWidth(0),
                      metrics.horizontalAdvance(list.topLevelItem(0)->text(0)));
        }
    }
}

TEST(ColumnFit, AMainListMayScrollButAHugeTextIsNotMeasured)
{
    QTreeWidget list;
    list.setColumnCount(2);
    list.setHeaderLabels({"Name", "Path"});
    // A path thousands of levels deep: measuring it would hold the window up.
    new QTreeWidgetItem(&list, {QStringLiteral("name"), QString(20000, u'p')});
    TColumnFit::Install(&list, 1, false);
    list.resize(600, 200);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    FitColumns(&list);
    EXPECT_EQ(SumOfWidths(list), list.viewport()->width());
    EXPECT_GT(list.columnWidth(1), list.columnWidth(0));
}
