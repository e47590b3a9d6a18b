// The "Only Folders" page driven as a user drives it: the folders tree in size
// order, the legend with its colours and shares, and the tree, the legend and
// the canvas selecting one folder together.
#include "modes/OnlyFoldersMode.h"
#include "ModesFixture.h"
#include "treemap/Treemap.h"
#include "widgets/TreeNodes.h"

using qs::test::TempTree;

namespace {

constexpr int kPercent = TOnlyFoldersMode::colPercent;

QColor ToQColor(TColor c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

} // namespace

class OnlyFoldersMode : public ModesFixture
{
protected:
    // Folders of 30, 50 and 20 bytes; "b" holds "sub" of 10 bytes; a file of
    // 100 bytes lies in the root itself.
    void ScanThreeFolders()
    {
        tree.File("a/f", 30);
        tree.File("b/f", 40);
        tree.File("b/sub/g", 10);
        tree.File("c/f", 20);
        tree.File("root.bin", 100);
        ScanFolder(tree.Path());
        ModeEntry(*frame, "OnlyFolders1")->trigger();
        QCoreApplication::processEvents();
    }
    TDirNode *Folder(const QString &name) const
    {
        for (const auto &child : frame->Result().FRoot->Children) {
            if (child->Name() == name)
                return child.get();
        }
        return nullptr;
    }
    static QStringList TopTexts(const QTreeWidget *tree)
    {
        QStringList texts;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            texts.append(tree->topLevelItem(i)->text(0));
        return texts;
    }
    const TRect &RectOf(const TDirNode *folder) const
    {
        const TFolderMapItem *item = OnlyFolders().Layout().ItemOf(folder);
        EXPECT_NE(item, nullptr);
        static const TRect none{};
        return item ? item->Rect : none;
    }

    TempTree tree;
};

TEST_F(OnlyFoldersMode, TreeAndLegendListFoldersLargestFirst)
{
    ScanThreeFolders();
    QTreeWidget *folders = OnlyFolders().tvFolders;
    EXPECT_EQ(TopTexts(folders), QStringList({"b  [50 B]", "a  [30 B]", "c  [20 B]"}));
    ASSERT_EQ(folders->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(folders->topLevelItem(0)->child(0)->text(0), "sub  [10 B]");
    EXPECT_EQ(NodeFolder(folders->topLevelItem(0)), Folder("b"));
    EXPECT_FALSE(folders->topLevelItem(0)->icon(0).isNull());
    // The first node is selected and the canvas marks its folder.
    EXPECT_EQ(folders->currentItem(), folders->topLevelItem(0));
    EXPECT_EQ(OnlyFolders().FSelectedFolder, Folder("b"));
    EXPECT_EQ(OnlyFolders().Layout().SelectedNode(), Folder("b"));

    // The root's own file counts in no share.
    QTreeWidget *legend = OnlyFolders().lvFilesOfSelectedFolder;
    EXPECT_EQ(Column(legend, 0), QStringList({"b", "a", "c"}));
    EXPECT_EQ(Column(legend, 2), QStringList({"50 B", "30 B", "20 B"}));
    EXPECT_EQ(Column(legend, kPercent), QStringList({"50.00%", "30.00%", "20.00%"}));
    EXPECT_EQ(Column(legend, 4), QStringList({"2", "1", "1"}));
    EXPECT_EQ(legend->headerItem()->text(kPercent), "%");
    EXPECT_TRUE(SelectedRows(legend).isEmpty());

    // Each swatch has the colour of its folder's region on the canvas.
    const QImage shown = legend->viewport()->grab().toImage();
    const int x =
        legend->header()->sectionViewportPosition(1) + legend->header()->sectionSize(1) / 2;
    for (int row = 0; row < 3; ++row) {
        const int y = legend->visualItemRect(legend->topLevelItem(row)).center().y();
        const TDirNode *folder = NodeFolder(legend->topLevelItem(row));
        EXPECT_EQ(shown.pixelColor(x, y), ToQColor(TFolderTreemapLayout::FolderColor(*folder)))
            << row;
    }
}

TEST_F(OnlyFoldersMode, LegendRowSelectsAndExpandsTheFoldersNode)
{
    ScanThreeFolders();
    QTreeWidget *legend = OnlyFolders().lvFilesOfSelectedFolder;
    ClickRow(legend, legend->topLevelItem(2)); // "c"
    QTreeWidgetItem *c = FindNodeByData(OnlyFolders().tvFolders, Folder("c"));
    EXPECT_EQ(OnlyFolders().tvFolders->currentItem(), c);
    EXPECT_TRUE(c->isExpanded());
    EXPECT_EQ(OnlyFolders().FSelectedFolder, Folder("c"));
    EXPECT_EQ(OnlyFolders().Layout().SelectedNode(), Folder("c"));
    EXPECT_EQ(Status(), tree.Path() + "/c  20 B");
    // The legend is listed again, without a selected row.
    ASSERT_TRUE(QTest::qWaitFor([&] { return SelectedRows(legend).isEmpty(); }, 2000));
    EXPECT_EQ(Column(legend, 0), QStringList({"b", "a", "c"}));

    ClickRow(legend, legend->topLevelItem(0)); // "b", which has a sub-folder
    QTreeWidgetItem *b = FindNodeByData(OnlyFolders().tvFolders, Folder("b"));
    EXPECT_EQ(OnlyFolders().tvFolders->currentItem(), b);
    EXPECT_TRUE(b->isExpanded());
}

TEST_F(OnlyFoldersMode, CanvasClicksSelectTheFoldersNodeOrTheFolderItself)
{
    ScanThreeFolders();
    ClickCanvas(OnlyFolders().PaintBox2, RectOf(Folder("a")));
    QTreeWidgetItem *a = FindNodeByData(OnlyFolders().tvFolders, Folder("a"));
    EXPECT_EQ(OnlyFolders().tvFolders->currentItem(), a);
    EXPECT_EQ(OnlyFolders().FSelectedFolder, Folder("a"));
    EXPECT_EQ(OnlyFolders().Layout().SelectedNode(), Folder("a"));
    EXPECT_EQ(Status(), tree.Path() + "/a  30 B");

    // A folder without a tree node becomes the selected folder by itself; the
    // tree and the status line stay as they are.
    TDirNode *sub = Folder("b")->Children.front().get();
    delete FindNodeByData(OnlyFolders().tvFolders, sub);
    ClickCanvas(OnlyFolders().PaintBox2, RectOf(sub));
    EXPECT_EQ(OnlyFolders().FSelectedFolder, sub);
    EXPECT_EQ(OnlyFolders().Layout().SelectedNode(), sub);
    EXPECT_EQ(OnlyFolders().tvFolders->currentItem(), a);
    EXPECT_EQ(Status(), tree.Path() + "/a  30 B");
    EXPECT_EQ(Column(OnlyFolders().lvFilesOfSelectedFolder, 0), QStringList({"b", "a", "c"}));
}

TEST_F(OnlyFoldersMode, ProgressEveryTwoHundredFolders)
{
    struct Case
    {
        int folders;
        QStringList progress;
        QString built;
    };
    const Case cases[] = {
        {1000,
         {"0 / 1000", "200 / 1000", "400 / 1000", "600 / 1000", "800 / 1000", "1000 / 1000"},
         "Folders tree built (1000 folders)."},
        {0, {"0 / 0"}, "Folders tree built (0 folders)."},
    };
    RecordStatusTexts();
    for (const Case &c : cases) {
        TempTree t;
        t.File("x.bin", 5);
        // One folder that holds all the others.
        for (int i = 1; i < c.folders; ++i)
            t.Dir("p/" + QByteArray::number(i));
        statusTexts.clear();
        ScanFolder(t.Path());
        QStringList progress;
        QString built;
        for (const QString &text : statusTexts) {
            if (text.startsWith("Building folders tree... "))
                progress.append(text.mid(25));
            if (text.startsWith("Folders tree built"))
                built = text;
        }
        EXPECT_EQ(progress, c.progress) << c.folders;
        EXPECT_EQ(built, c.built);
        EXPECT_EQ(OnlyFolders().tvFolders->topLevelItemCount(), c.folders ? 1 : 0);
        EXPECT_EQ(OnlyFolders().lvFilesOfSelectedFolder->topLevelItemCount(), c.folders ? 1 : 0);
    }
}
