// Trees thousands of folders deep, as anyone can create them, shown in the
// window: what the user does on them costs time and memory linear in the depth,
// and nothing overflows the stack. The trees are made in memory and shown
// through the window's entry point for finished results.
#include "ModeTestSupport.h"
#include "ScanFixture.h"
#include "modes/DuplicatesMode.h"
#include "treemap/Treemap.h"
#include "widgets/ExpandAllGuard.h"
#include "widgets/Formatting.h"
#include "widgets/TreeNodes.h"

#include <QElapsedTimer>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

using namespace modetest;
using qs::test::TempTree;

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

// The process's peak resident memory in bytes since the last ResetPeakRss.
qint64 PeakRss()
{
    qint64 kb = -1;
    if (FILE *f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmHWM: %lld kB", &kb) == 1)
                break;
        std::fclose(f);
    }
    return kb * 1024;
}

// The process's resident memory in bytes now.
qint64 Rss()
{
    qint64 kb = -1;
    if (FILE *f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmRSS: %lld kB", &kb) == 1)
                break;
        std::fclose(f);
    }
    return kb * 1024;
}

void ResetPeakRss()
{
    if (FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// Makes a chain of `levels` folders named `name` below `dir`, each holding a
// 1000-byte sparse file "same.bin", through descriptors (the paths grow far
// beyond PATH_MAX).
void MakeChainOnDisk(const QString &dir, int levels, const QByteArray &name)
{
    int fd = ::open(dir.toUtf8().constData(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < levels && fd >= 0; ++i) {
        ASSERT_EQ(::mkdirat(fd, name.constData(), 0755), 0) << i;
        const int next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY);
        const int file = ::openat(next, "same.bin", O_CREAT | O_WRONLY, 0644);
        ASSERT_EQ(::ftruncate(file, 1000), 0);
        ::close(file);
        ::close(fd);
        fd = next;
    }
    ::close(fd);
}

// Removes such a chain bottom-up through ".." (rm -rf takes quadratic time on it).
void RemoveChainOnDisk(const QString &dir, const QByteArray &name)
{
    int fd = ::open(dir.toUtf8().constData(), O_RDONLY | O_DIRECTORY);
    int depth = 0;
    for (int next; (next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY)) >= 0; ++depth) {
        ::close(fd);
        fd = next;
    }
    for (; depth > 0; --depth) {
        ::unlinkat(fd, "same.bin", 0);
        const int up = ::openat(fd, "..", O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = up;
        ::unlinkat(fd, name.constData(), AT_REMOVEDIR);
    }
    ::close(fd);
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

TEST_F(DeepTree, ADuplicateOnEveryLevelOfATenThousandLevelChainIsGroupedInTime)
{
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(Show(Chain(10000, QStringLiteral("d"), true)));
    const qint64 pipelineMs = clock.elapsed();
    RecordProperty("pipeline_ms", int(pipelineMs));
    // Catches a walk of the chain per level; the bound leaves room for the
    // sanitizer builds, which run this in about 2 s.
    EXPECT_LT(pipelineMs, 10000);
    frame->ShowMode(TModeId::Duplicates);
    const TDuplicates &dupes = Duplicates().Duplicates();
    ASSERT_EQ(dupes.Groups.size(), 1u);
    EXPECT_EQ(dupes.Groups.front()->Files.size(), 10000u);

    // The group's row selects its files on the canvas: every file that has a
    // cell (the cells run out a few hundred levels down), and no folder.
    QTreeWidget *list = Duplicates().lvDuplicateGroupsColors;
    clock.restart();
    ClickNode(list, list->topLevelItem(0));
    EXPECT_LT(clock.elapsed(), 2000);
    int files = 0, framed = 0;
    for (const TDupItem &item : Duplicates().Layout().Items()) {
        files += item.FileLeaf() != nullptr;
        framed += Duplicates().Layout().IsSelected(&item);
    }
    EXPECT_GT(files, 100);
    EXPECT_EQ(framed, files);
}

TEST_F(DeepTree, FourThousandLevelsOfLongNamesScanAndShowInLittleMemory)
{
    // 255-byte names with a file on every level: a path near the bottom is a
    // megabyte long, and a copy of every file's path would take gigabytes.
    TempTree t;
    const QByteArray name(255, 'n');
    MakeChainOnDisk(t.Path(), 4000, name);
    // Removed bottom-up however the test ends.
    const std::shared_ptr<void> removeChain(nullptr,
                                            [&](void *) { RemoveChainOnDisk(t.Path(), name); });
    ResetPeakRss();
    const qint64 before = Rss();
    ScanFolder(t.Path());
    EXPECT_TRUE(Status().startsWith("Done."));
    for (const TModeSpec &spec : ModeTable()) {
        frame->ShowMode(spec.Id);
        QTest::qWait(10);
    }
    const TDuplicates &dupes = Duplicates().Duplicates();
    ASSERT_EQ(dupes.Groups.size(), 1u);
    EXPECT_EQ(dupes.Groups.front()->Files.size(), 4000u);
    const qint64 grown = PeakRss() - before;
    RecordProperty("peak_growth_mb", int(grown >> 20));
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer's shadow and quarantine multiply the memory; a path per
    // level and row would still take gigabytes.
    constexpr qint64 kBound = 1200LL << 20;
#else
    constexpr qint64 kBound = 300LL << 20;
#endif
    EXPECT_LT(grown, kBound) << grown / (1 << 20) << " MB";
}
