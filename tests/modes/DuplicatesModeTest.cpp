// The "Duplicates" page as the user drives it after a scan: the group tree and
// list, their selections pushed into the canvas, a click on a file rectangle
// that selects its node, the status line of a group, and a group too large to
// show every file.
#include "modes/DuplicatesMode.h"
#include "ModeTestSupport.h"
#include "ScanFixture.h"
#include "modes/CanvasBehaviours.h"
#include "treemap/Treemap.h"
#include "widgets/TreeNodes.h"

#include <QTabBar>

using qs::test::TempTree;
using namespace modetest;

namespace {

class DuplicatesPage : public ScanFixture
{
protected:
    QTreeWidget *Tree() const { return Duplicates().tvDuplicateFiles; }
    QTreeWidget *List() const { return Duplicates().lvDuplicateGroupsColors; }
    void ShowPage()
    {
        QTabBar *tabs = frame->PageControl1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(3).center());
        ASSERT_EQ(frame->PageControl1->currentIndex(), 3);
        Duplicates().PaintBox4->repaint();
    }
    QStringList CanvasSelection() const
    {
        QStringList paths;
        for (const TDupItem &item : Duplicates().Layout().Items())
            if (Duplicates().Layout().IsSelected(&item))
                paths << item.FullPath();
        paths.sort();
        return paths;
    }
};

QStringList Sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

TEST_F(DuplicatesPage, GroupsFillTreeListAndCanvasAndSelectionsTravel)
{
    TempTree t;
    t.File("x/Report.PDF", 1000, 1700000000);
    t.File("y/report.pdf", 1000);
    t.File("z/REPORT.pdf", 1000);
    t.File("v/other.txt", 500);
    t.File("w/other.txt", 600);
    t.File("a/big.bin", 5000);
    t.File("b/big.bin", 5000);
    ScanFolder(t.Path());
    ShowPage();

    // Largest total first; the first group node selected, all collapsed.
    ASSERT_EQ(Tree()->topLevelItemCount(), 2);
    QTreeWidgetItem *big = Tree()->topLevelItem(0);
    QTreeWidgetItem *report = Tree()->topLevelItem(1);
    EXPECT_EQ(big->text(0), "big.bin  (2)");
    EXPECT_EQ(report->text(0).toLower(), "report.pdf  (3)");
    EXPECT_EQ(Sorted(Texts(big)), (QStringList{t.Path() + "/a/big.bin", t.Path() + "/b/big.bin"}));
    EXPECT_EQ(report->childCount(), 3);
    EXPECT_FALSE(big->isExpanded());
    EXPECT_EQ(Tree()->selectedItems(), QList<QTreeWidgetItem *>{big});

    ASSERT_EQ(List()->topLevelItemCount(), 2);
    const TDupGroup *reportGroup = NodeDupGroup(report);
    ASSERT_TRUE(reportGroup);
    const QTreeWidgetItem *row = List()->topLevelItem(1);
    EXPECT_EQ(row->text(0), reportGroup->FileName);
    EXPECT_EQ(row->text(2), "1000 B");
    EXPECT_EQ(row->data(1, Qt::UserRole + 2).value<quint32>(), reportGroup->Color);
    // The "Color" cell shows the group colour as a swatch.
    const QImage shown = List()->viewport()->grab().toImage();
    const QPoint swatch = List()->visualRect(List()->model()->index(1, 1)).center();
    const TColor c = reportGroup->Color;
    EXPECT_EQ(QColor(shown.pixel(swatch * shown.devicePixelRatio())),
              QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    // The date is the first member's.
    const QString firstDate = QFileInfo(reportGroup->Files.front()->FullPath())
                                  .lastModified()
                                  .toString("yyyy-MM-dd HH:mm");
    EXPECT_EQ(row->text(3), firstDate);

    // The canvas shows the five duplicates, in their group colours.
    const auto &items = Duplicates().Layout().Items();
    EXPECT_EQ(std::count_if(items.begin(), items.end(),
                            [](const TDupItem &it) { return it.Kind == TDupKind::dkFile; }),
              5);

    // A group node: all its files on the canvas, and the group's status.
    ClickNode(Tree(), report);
    EXPECT_EQ(CanvasSelection(),
              (QStringList{t.Path() + "/x/Report.PDF", t.Path() + "/y/report.pdf",
                           t.Path() + "/z/REPORT.pdf"}));
    EXPECT_EQ(Status(), reportGroup->FileName + "  1000 B  (3 duplicates)");

    // A file rectangle selects that file's node only.
    const QString file = t.Path() + "/b/big.bin";
    const TDupItem *item = Duplicates().Layout().GetItemByPath(file);
    ASSERT_TRUE(item);
    QTest::mouseClick(Duplicates().PaintBox4, Qt::LeftButton, {}, Centre(item->Rect));
    const QList<QTreeWidgetItem *> selected = Tree()->selectedItems();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(NodeFile(selected.front()), item->FileLeaf());
    EXPECT_EQ(CanvasSelection(), QStringList{file});
    EXPECT_EQ(Status(), file + "  4.9 KB");

    // A folder rectangle selects on the canvas only.
    const TDupItem *folder = Duplicates().Layout().GetItemByPath(t.Path() + "/x");
    ASSERT_TRUE(folder);
    QTest::mouseClick(Duplicates().PaintBox4, Qt::LeftButton, {},
                      QPoint(folder->Rect.Left, folder->Rect.Top));
    EXPECT_EQ(CanvasSelection(), QStringList{t.Path() + "/x"});
    EXPECT_EQ(Tree()->selectedItems(), selected);

    // A list row selects its group's files; deselecting it keeps the canvas.
    ClickNode(List(), List()->topLevelItem(0));
    EXPECT_EQ(CanvasSelection(), (QStringList{t.Path() + "/a/big.bin", file}));
    ClickNode(List(), List()->topLevelItem(0), Qt::ControlModifier);
    EXPECT_TRUE(List()->selectedItems().isEmpty());
    EXPECT_EQ(CanvasSelection(), (QStringList{t.Path() + "/a/big.bin", file}));
}

TEST_F(DuplicatesPage, AGroupOf501FilesShows500AndAMoreNode)
{
    TempTree t;
    for (int i = 0; i < 501; ++i)
        t.File(QByteArray("d") + QByteArray::number(i) + "/same.dat", 10);
    ScanFolder(t.Path());
    ShowPage();
    ASSERT_EQ(Tree()->topLevelItemCount(), 1);
    QTreeWidgetItem *group = Tree()->topLevelItem(0);
    EXPECT_EQ(group->text(0), "same.dat  (501)");
    ASSERT_EQ(group->childCount(), 501);
    QTreeWidgetItem *more = group->child(500);
    EXPECT_EQ(more->text(0), "... 1 more files not shown");
    EXPECT_EQ(NodeKind(more), TNodeKind::More);
    for (int i = 0; i < 500; ++i)
        ASSERT_TRUE(NodeFile(group->child(i))) << i;

    // The "more" node selects nothing; the group node selects every member,
    // those without a node too.
    ClickNode(Tree(), group);
    QTest::keyClick(Tree(), Qt::Key_Right);
    ASSERT_TRUE(group->isExpanded());
    ClickNode(Tree(), more);
    EXPECT_TRUE(CanvasSelection().isEmpty());
    EXPECT_EQ(Status(), "Ready");
    ClickNode(Tree(), group);
    EXPECT_EQ(CanvasSelection().size(), 501);
    EXPECT_EQ(Status(), "same.dat  10 B  (501 duplicates)");
}

TEST_F(DuplicatesPage, NoDuplicatesLeavesThePageEmpty)
{
    TempTree t;
    t.File("a.txt", 10);
    t.File("b.txt", 10);
    ScanFolder(t.Path());
    ShowPage();
    EXPECT_EQ(Tree()->topLevelItemCount(), 0);
    EXPECT_EQ(List()->topLevelItemCount(), 0);
    EXPECT_FALSE(Duplicates().PaintBox4->Behaviour()->HasData());
    EXPECT_TRUE(Status().startsWith("Done."));
}
