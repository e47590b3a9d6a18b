// The "Files in Folders" page as the user drives it after a scan: the lazy
// folder/file tree, clicks on the canvas that open the tree to a file or folder,
// the extension list that selects file rectangles, and the status line of a
// tree selection.
#include "ModeTestSupport.h"
#include "ScanFixture.h"
#include "treemap/Treemap.h"
#include "widgets/Formatting.h"
#include "widgets/TreeNodes.h"

using qs::test::TempTree;
using namespace modetest;

namespace {

class FilesInFoldersPage : public ScanFixture
{
protected:
    QTreeWidget *Tree() const { return FilesInFolders().tvFoldersAndFiles; }
    QTreeWidgetItem *Root() const { return Tree()->topLevelItem(0); }
    QTreeWidgetItem *NodeOf(const QString &path) const
    {
        for (QTreeWidgetItemIterator it(Tree()); *it; ++it) {
            const TDirNode *dir = NodeFolder(*it);
            const TFileLeaf *leaf = NodeFile(*it);
            if ((dir && dir->FullPath() == path) || (leaf && leaf->FullPath() == path))
                return *it;
        }
        return nullptr;
    }
    int NodeCount() const
    {
        int n = 0;
        for (QTreeWidgetItemIterator it(Tree()); *it; ++it)
            ++n;
        return n;
    }
    // The paths of the selected rectangles.
    QStringList CanvasSelection() const
    {
        QStringList paths;
        for (const THierItem &item : FilesInFolders().Layout().Items())
            if (FilesInFolders().Layout().IsSelected(&item))
                paths << item.FullPath();
        paths.sort();
        return paths;
    }
    void ClickCanvas(QPoint p, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(FilesInFolders().PaintBox3, Qt::LeftButton, modifiers, p);
    }
};

} // namespace

TEST_F(FilesInFoldersPage, TreeStartsWithTheRootAndFillsAFolderOnItsFirstExpansion)
{
    TempTree t;
    t.File("small/s.txt", 100);
    t.File("big/b.txt", 5000);
    t.Dir("empty");
    t.File("f1.dat", 300);
    t.File("f2.dat", 3000);
    ScanFolder(t.Path());

    ASSERT_EQ(Tree()->topLevelItemCount(), 1);
    const QString name = QFileInfo(t.Path()).fileName();
    EXPECT_EQ(Root()->text(0), name + "  [8.2 KB]");
    EXPECT_TRUE(Root()->isSelected());
    EXPECT_FALSE(Root()->isExpanded());
    EXPECT_EQ(Texts(Root()), QStringList{"(loading)"});
    // The root has no rectangle: the canvas shows nothing selected.
    EXPECT_TRUE(CanvasSelection().isEmpty());

    // The user opens the root with the keyboard.
    Tree()->setFocus();
    QTest::keyClick(Tree(), Qt::Key_Right);
    ASSERT_TRUE(Root()->isExpanded());
    const QStringList firstLevel{"big  [4.9 KB]", "small  [100 B]", "empty  [0 B]",
                                 "f2.dat  [2.9 KB]", "f1.dat  [300 B]"};
    EXPECT_EQ(Texts(Root()), firstLevel);
    QTreeWidgetItem *empty = NodeOf(t.Path() + "/empty");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->childCount(), 0);
    EXPECT_EQ(NodeOf(t.Path() + "/big")->childCount(), 1); // its placeholder

    // Collapsing and expanding again keeps the same nodes.
    QTest::keyClick(Tree(), Qt::Key_Left);
    QTest::keyClick(Tree(), Qt::Key_Right);
    EXPECT_EQ(Texts(Root()), firstLevel);
    EXPECT_EQ(NodeCount(), 1 + 5 + 2);
}

TEST_F(FilesInFoldersPage, CanvasClicksOpenTheTreeToTheClickedFileOrFolder)
{
    TempTree t;
    t.File("a/b/c/deep.bin", 4000);
    t.File("a/b/c/other.txt", 1000);
    t.File("a/b/side.txt", 2000);
    t.File("x/y/z.txt", 3000);
    ScanFolder(t.Path());
    FilesInFolders().PaintBox3->repaint();

    // A folder whose parent node was never expanded: the canvas only.
    const THierItem *folder = FilesInFolders().Layout().GetItemByPath(t.Path() + "/x/y");
    ASSERT_TRUE(folder);
    ClickCanvas(QPoint(folder->Rect.Left, folder->Rect.Top));
    EXPECT_EQ(CanvasSelection(), QStringList{t.Path() + "/x/y"});
    EXPECT_EQ(NodeCount(), 2);
    EXPECT_FALSE(Root()->isExpanded());
    EXPECT_EQ(Tree()->selectedItems(), QList<QTreeWidgetItem *>{Root()});
    EXPECT_EQ(Status(), t.Path() + "/x/y  2.9 KB");

    // A file three folders down: every folder on the way opens, its node alone is
    // selected, and so is its rectangle.
    const QString deep = t.Path() + "/a/b/c/deep.bin";
    const THierItem *file = FilesInFolders().Layout().GetItemByPath(deep);
    ASSERT_TRUE(file);
    ClickCanvas(Centre(file->Rect));
    QTreeWidgetItem *node = NodeOf(deep);
    ASSERT_TRUE(node);
    EXPECT_EQ(Tree()->selectedItems(), QList<QTreeWidgetItem *>{node});
    for (const char *dir : {"", "/a", "/a/b", "/a/b/c"})
        EXPECT_TRUE(NodeOf(t.Path() + dir)->isExpanded()) << dir;
    EXPECT_FALSE(NodeOf(t.Path() + "/x")->isExpanded());
    EXPECT_EQ(CanvasSelection(), QStringList{deep});
    EXPECT_EQ(FilesInFolders().Layout().Primary(), file);
    EXPECT_EQ(Status(), deep + "  3.9 KB");

    // A folder whose node exists now: it opens and becomes the selected node.
    const THierItem *x = FilesInFolders().Layout().GetItemByPath(t.Path() + "/x");
    ClickCanvas(QPoint(x->Rect.Left, x->Rect.Top));
    QTreeWidgetItem *xNode = NodeOf(t.Path() + "/x");
    EXPECT_TRUE(xNode->isExpanded());
    EXPECT_EQ(Tree()->selectedItems(), QList<QTreeWidgetItem *>{xNode});
    EXPECT_EQ(CanvasSelection(), QStringList{t.Path() + "/x"});

    // Ctrl adds the clicked file to both selections.
    const THierItem *side = FilesInFolders().Layout().GetItemByPath(t.Path() + "/a/b/side.txt");
    ClickCanvas(Centre(side->Rect), Qt::ControlModifier);
    EXPECT_EQ(Tree()->selectedItems().size(), 2);
    EXPECT_EQ(CanvasSelection(), (QStringList{t.Path() + "/a/b/side.txt", t.Path() + "/x"}));
}

TEST_F(FilesInFoldersPage, ExtensionRowsSelectEveryFileRectangleOfTheirExtensions)
{
    TempTree t;
    t.File("p/one.jpg", 3000);
    t.File("p/q/two.JPG", 2000);
    t.File("three.jpg", 1000);
    t.File("notes.txt", 4000);
    t.File("README", 500);
    ScanFolder(t.Path());
    QTreeWidget *list = FilesInFolders().tvFileExtensions;
    ASSERT_EQ(list->topLevelItemCount(), 3);
    const QTreeWidgetItem *jpg = list->topLevelItem(0);
    EXPECT_EQ(jpg->text(0), ".jpg");
    EXPECT_EQ(jpg->text(2), "5.9 KB");
    EXPECT_EQ(jpg->text(3), "3");
    EXPECT_EQ(list->topLevelItem(1)->text(0), ".txt");
    EXPECT_EQ(list->topLevelItem(2)->text(0), "(none)");
    EXPECT_EQ(jpg->data(1, Qt::UserRole + 2).value<quint32>(), TTreemapLayout::ColorForExt(".jpg"));

    const QString statusBefore = Status();
    const QList<QTreeWidgetItem *> treeBefore = Tree()->selectedItems();
    ClickNode(list, list->topLevelItem(0));
    EXPECT_EQ(CanvasSelection(), (QStringList{t.Path() + "/p/one.jpg", t.Path() + "/p/q/two.JPG",
                                              t.Path() + "/three.jpg"}));
    ClickNode(list, list->topLevelItem(2), Qt::ControlModifier);
    EXPECT_EQ(CanvasSelection().size(), 4);
    EXPECT_EQ(Status(), statusBefore);
    EXPECT_EQ(Tree()->selectedItems(), treeBefore);

    // Deselecting every row clears the canvas selection.
    ClickNode(list, list->topLevelItem(0), Qt::ControlModifier);
    ClickNode(list, list->topLevelItem(2), Qt::ControlModifier);
    EXPECT_TRUE(list->selectedItems().isEmpty());
    EXPECT_TRUE(CanvasSelection().isEmpty());
}

TEST_F(FilesInFoldersPage, CtrlSelectedTreeNodesSelectTheirRectanglesAndCountInTheStatus)
{
    TempTree t;
    t.File("d/in.txt", 2000);
    t.File("a.txt", 3000);
    t.File("b.txt", 1000);
    ScanFolder(t.Path());
    Tree()->setFocus();
    QTest::keyClick(Tree(), Qt::Key_Right);
    QTreeWidgetItem *a = NodeOf(t.Path() + "/a.txt");
    QTreeWidgetItem *b = NodeOf(t.Path() + "/b.txt");
    QTreeWidgetItem *d = NodeOf(t.Path() + "/d");
    ASSERT_TRUE(a && b && d);

    ClickNode(Tree(), a);
    EXPECT_EQ(Status(), t.Path() + "/a.txt  2.9 KB");
    ClickNode(Tree(), d, Qt::ControlModifier);
    ClickNode(Tree(), b, Qt::ControlModifier);
    EXPECT_EQ(CanvasSelection(),
              (QStringList{t.Path() + "/a.txt", t.Path() + "/b.txt", t.Path() + "/d"}));
    EXPECT_EQ(FilesInFolders().Layout().Primary(),
              FilesInFolders().Layout().GetItemByPath(t.Path() + "/b.txt"));
    EXPECT_EQ(Status(), t.Path() + "/b.txt  1000 B  (3 selected)");

    // A folder is selected as its own rectangle, not as its files; a placeholder
    // or nothing selected says "Ready".
    ClickNode(Tree(), d);
    EXPECT_EQ(CanvasSelection(), QStringList{t.Path() + "/d"});
    ClickNode(Tree(), d, Qt::ControlModifier);
    EXPECT_TRUE(Tree()->selectedItems().isEmpty());
    EXPECT_TRUE(CanvasSelection().isEmpty());
    EXPECT_EQ(Status(), "Ready");
}
