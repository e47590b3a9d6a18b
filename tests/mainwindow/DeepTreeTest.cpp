// Trees thousands of folders deep, as anyone can create them, shown in the
// window: what the user does on them costs time and memory linear in the depth,
// and nothing overflows the stack. The trees are made in memory and shown
// through the window's entry point for finished results.
#include "ScanFixture.h"
#include "ViewsTestSupport.h"
#include "mainwindow/DuplicatesView.h"
#include "mainwindow/ExpandAllGuard.h"
#include "mainwindow/Formatting.h"
#include "mainwindow/TreeNodes.h"
#include "treemap/Treemap.h"

#include <QElapsedTimer>

using namespace views7test;

namespace {

// A chain of `levels` folders named `name` under "/deep"; every level holds a
// file `fileName` of `fileSize` bytes when `filePerLevel`, else only the deepest.
std::unique_ptr<TDirNode> Chain(int levels, const QString &name, bool filePerLevel,
                                const QString &fileName = QStringLiteral("same.bin"),
                                qint64 fileSize = 1000)
{
    std::unique_ptr<TDirNode> below;
    for (int level = levels; level >= 1; --level) {
        std::unique_ptr<TDirNode> dir = TDirNode::MakeChildFolder(name);
        if (filePerLevel || level == levels)
            dir->AddLeaf(fileName, fileSize);
        if (below)
            dir->AddChild(std::move(below));
        below = std::move(dir);
    }
    std::unique_ptr<TDirNode> root = TDirNode::MakeFolder(QStringLiteral("/deep"));
    root->AddChild(std::move(below));
    return root;
}

// Levels expanded below `node`, following the first child.
int ExpandedDepth(QTreeWidgetItem *node)
{
    int depth = 0;
    while (node && node->isExpanded() && node->childCount() > 0) {
        ++depth;
        node = node->child(0);
    }
    return depth;
}

class DeepTree : public ScanFixture
{
protected:
    bool Show(std::unique_ptr<TDirNode> root)
    {
        const bool shown = frame->ShowResult(std::move(root), {});
        return shown && Status().startsWith("Done.");
    }
};

} // namespace

TEST_F(DeepTree, TheExpandAllKeyOnAFortyThousandLevelChainOpensABoundedPart)
{
    ASSERT_TRUE(Show(Chain(40000, QStringLiteral("d"), false)));
    struct Case
    {
        TModeId mode;
        QTreeWidget *tree;
    };
    const Case cases[] = {{TModeId::OnlyFolders, OnlyFolders().tvFolders},
                          {TModeId::FilesInFolders, FilesInFolders().tvFoldersAndFiles}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.mode));
        frame->ShowMode(c.mode);
        QTreeWidgetItem *top = c.tree->topLevelItem(0);
        ASSERT_TRUE(top);
        c.tree->setFocus();
        c.tree->setCurrentItem(top);
        QTest::keyClick(c.tree, Qt::Key_Asterisk);
        QTest::qWait(10);
        // Qt would expand all 40,000 levels and overflow the stack laying them out.
        EXPECT_EQ(ExpandedDepth(top), TExpandAllGuard::kMaxLevels);
        // The window still answers: the top node can be closed and opened.
        QTest::keyClick(c.tree, Qt::Key_Left);
        EXPECT_FALSE(top->isExpanded());
    }
}

TEST_F(DeepTree, AClickOnAFileThreeThousandLevelsDownRevealsItsNodeInTime)
{
    ASSERT_TRUE(Show(Chain(3000, QStringLiteral("d"), false, QStringLiteral("deep.bin"))));
    frame->ShowMode(TModeId::FilesInFolders);
    TTreemapCanvas *canvas = FilesInFolders().PaintBox3;
    // The deepest item under a point wins: the file at the bottom of the chain.
    const auto &items = FilesInFolders().Layout().Items();
    ASSERT_FALSE(items.empty());
    const THierItem &file = items.back();
    ASSERT_TRUE(file.FileLeaf());
    ASSERT_EQ(file.Depth, 3000);

    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, Centre(file.Rect));
    const qint64 ms = clock.elapsed();
    // Linear in the depth takes milliseconds; the landed code took minutes.
    EXPECT_LT(ms, 2000);
    const QList<QTreeWidgetItem *> selected = FilesInFolders().tvFoldersAndFiles->selectedItems();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(NodeFile(selected.front()), file.FileLeaf());
    EXPECT_EQ(Status(), file.FullPath() + "  " + FormatBytes(1000));
}
