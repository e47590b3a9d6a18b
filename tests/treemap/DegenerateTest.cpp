// Degenerate input: empty and 1x1 targets, zero totals, a tree 10,000 levels
// deep, and millions of items. Nothing may crash or overflow the stack.
#include "TreeFixture.h"
#include "platform/TextKeys.h"
#include "treemap/Treemap.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace treemap_test;

namespace {

template <class Layout> void PaintInto(const Layout &l, int w, int h)
{
    QImage img = BlankImage(w, h);
    QPainter p(&img);
    l.Paint(p);
}

// A chain /c/d/d/... of `depth` folders, each holding the next and one 1-byte
// file; the deepest holds a file named "deep.txt". Folders below the root are
// made by name, as the scanner makes them, and take their paths from above.
std::unique_ptr<TDirNode> Chain(int depth)
{
    std::unique_ptr<TDirNode> node = TDirNode::MakeChildFolder("d");
    node->AddLeaf("deep.txt", 1);
    for (int i = depth - 2; i >= 0; --i) {
        auto parent = i == 0 ? TDirNode::MakeFolder("/c") : TDirNode::MakeChildFolder("d");
        parent->AddLeaf("f.bin", 1);
        parent->AddChild(std::move(node));
        node = std::move(parent);
    }
    return node;
}

} // namespace

TEST(Degenerate, EmptyAndTinyTargets)
{
    auto sub = Folder("/r/s", {{"x.txt", 5}, {"y", 3}});
    auto root = Folder("/r", {{"a.txt", 10}, {"b", 0}});
    root->AddChild(std::move(sub));
    std::vector<TFileLeaf *> files;
    CollectFiles(*root, files);
    TDupColorMap map;
    for (TFileLeaf *f : files)
        map.insert(f, 0x102030);

    const TRect targets[] = {{0, 0, 0, 0},
                             {0, 0, 1, 1},
                             {5, 5, 6, 6},
                             {0, 0, 1, 100},
                             {0, 0, 100, 1},
                             {10, 10, 0, 0},
                             {-5, -5, -4, -4},
                             {INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX},
                             {INT_MIN, INT_MIN, INT_MIN + 3, INT_MIN + 2}};
    for (const TRect &t : targets) {
        const bool empty = t.IsEmpty();
        TTreemapLayout files1;
        files1.BuildFromFiles(files, t);
        EXPECT_EQ(files1.Items().empty(), empty) << t;
        PaintInto(files1, 8, 8);
        files1.HitTest({0, 0});

        TFolderTreemapLayout folders;
        folders.BuildFromRoot(root.get(), t);
        EXPECT_EQ(folders.Items().empty(), empty) << t;
        PaintInto(folders, 8, 8);

        THierTreemapLayout hier;
        hier.BuildFromRootSquarified(root.get(), t);
        EXPECT_EQ(hier.Items().empty(), empty) << t;
        PaintInto(hier, 8, 8);

        TDupTreemapLayout dups;
        dups.BuildFromRootDuplicates(root.get(), &map, t);
        EXPECT_EQ(dups.Items().empty(), empty) << t;
        PaintInto(dups, 8, 8);
    }
    // A 1x1 target holds one item of 1x1 for the largest member, and descends
    // into it when it is a folder.
    THierTreemapLayout hier;
    hier.BuildFromRootSquarified(root.get(), {0, 0, 1, 1});
    ASSERT_FALSE(hier.Items().empty());
    for (const THierItem &it : hier.Items())
        EXPECT_EQ(it.Rect, (TRect{0, 0, 1, 1}));
}

TEST(Degenerate, ZeroTotals)
{
    auto sub = Folder("/r/s", {{"x", 0}});
    auto root = Folder("/r", {{"a", 0}});
    root->AddChild(std::move(sub));
    std::vector<TFileLeaf *> files;
    CollectFiles(*root, files);
    TTreemapLayout l1;
    l1.BuildFromFiles(files, {0, 0, 100, 100});
    TFolderTreemapLayout l2;
    l2.BuildFromRoot(root.get(), {0, 0, 100, 100});
    THierTreemapLayout l3;
    l3.BuildFromRootSquarified(root.get(), {0, 0, 100, 100});
    EXPECT_TRUE(l1.Items().empty());
    EXPECT_TRUE(l2.Items().empty());
    EXPECT_TRUE(l3.Items().empty());
    EXPECT_EQ(l1.GetItemByPath("/r/a"), nullptr);
    EXPECT_EQ(l1.GetLargestItemByExt(""), nullptr);
    EXPECT_EQ(l3.GetItemByPath("/r/a"), nullptr);
    l3.SetSelectedByExts({""});
    EXPECT_FALSE(l3.HasSelection());
}

TEST(Degenerate, TenThousandLevelsDeep)
{
    constexpr int kDepth = 10'000;
    auto root = Chain(kDepth);

    THierTreemapLayout hier;
    hier.BuildFromRootSquarified(root.get(), {0, 0, 1920, 1080});
    // Below 10 pixels items are no longer inset, so the chain goes all the way
    // down: every folder under the root and the deepest file get items.
    const THierItem *deep = nullptr;
    for (const THierItem &it : hier.Items())
        if (it.Kind == THierKind::hkFile && it.FileLeaf()->Name() == "deep.txt")
            deep = &it;
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->Depth, kDepth - 1);
    EXPECT_EQ(hier.HitTest({deep->Rect.Left, deep->Rect.Top}), deep);
    hier.SetSingleSelected(deep);
    PaintInto(hier, 1920, 1080);
    EXPECT_EQ(hier.GetItemByPath(deep->FullPath()), deep);

    TFolderTreemapLayout folders;
    folders.BuildFromRoot(root.get(), {0, 0, 1920, 1080});
    EXPECT_FALSE(folders.Items().empty());
    PaintInto(folders, 1920, 1080);

    TDupColorMap map;
    map.insert(deep->FileLeaf(), 0x00FF00);
    TDupTreemapLayout dups;
    dups.BuildFromRootDuplicates(root.get(), &map, {0, 0, 1920, 1080});
    ASSERT_EQ(dups.Items().size(), size_t(kDepth));
    EXPECT_EQ(dups.Items().back().Kind, TDupKind::dkFile);
    EXPECT_EQ(dups.Items().back().Depth, kDepth - 1);
    PaintInto(dups, 1920, 1080);

    // Clear before the tree goes: items point into it.
    hier.Clear();
    dups.Clear();
    folders.Clear();
}

TEST(Degenerate, MillionsOfItems)
{
    // A million files in 1,000 folders, laid out into a small canvas: most
    // items are empty, all are indexed. (The benchmark lays out the same
    // number in every layout at full size.)
    auto root = Folder("/m");
    for (int d = 0; d < 1000; ++d) {
        auto dir = Folder(QStringLiteral("/m/d%1").arg(d));
        dir->Leaves.reserve(1000);
        for (int f = 0; f < 1000; ++f)
            dir->AddLeaf(QStringLiteral("f%1.dat").arg(f), 1 + (f * 7919 + d) % 1000);
        root->AddChild(std::move(dir));
    }
    std::vector<TFileLeaf *> files;
    CollectFiles(*root, files);
    ASSERT_EQ(files.size(), 1'000'000u);

    TTreemapLayout l;
    l.BuildFromFiles(files, {0, 0, 64, 48});
    ASSERT_EQ(l.Items().size(), files.size());
    EXPECT_NE(l.GetItemByPath("/M/D999/F999.DAT"), nullptr);
    l.SetSelectedByPaths({"/m/d0/f0.dat"});
    PaintInto(l, 64, 48);

    THierTreemapLayout hier;
    hier.BuildFromRootSquarified(root.get(), {0, 0, 64, 48});
    EXPECT_FALSE(hier.Items().empty());
    hier.SetSelectedByExts({".dat"});
    PaintInto(hier, 64, 48);
}
