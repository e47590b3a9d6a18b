// The folders treemap: items, padding, colours, hit test and the frame.
#include "treemap/FolderTreemapLayout.h"
#include "TreeFixture.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace treemap_test;

namespace {

// Root with A (300 bytes, holding A1 with all of them) and B (100 bytes).
std::unique_ptr<TDirNode> ExampleTree()
{
    auto a1 = Folder("/r/A/A1", {{"f", 300}});
    auto a = Folder("/r/A");
    a->AddChild(std::move(a1));
    auto b = Folder("/r/B", {{"g", 100}});
    auto root = Folder("/r");
    root->AddChild(std::move(a));
    root->AddChild(std::move(b));
    return root;
}

} // namespace

TEST(FolderTreemapLayout, ItemsAndPadding)
{
    auto root = ExampleTree();
    TFolderTreemapLayout l;
    l.BuildFromRoot(root.get(), {0, 0, 400, 100});
    ASSERT_EQ(l.Items().size(), 3u);
    TDirNode *a = root->Children[0].get();
    TDirNode *b = root->Children[1].get();
    // Pre-order: A, its subfolder, then B.
    EXPECT_EQ(l.Items()[0].Node, a);
    EXPECT_EQ(l.Items()[0].Rect, (TRect{1, 1, 299, 99}));
    EXPECT_EQ(l.Items()[0].Depth, 1);
    // A's subfolders are laid out in A's item padded by 12: (13, 13, 287, 87).
    EXPECT_EQ(l.Items()[1].Node, a->Children[0].get());
    EXPECT_EQ(l.Items()[1].Rect, (TRect{14, 14, 286, 86}));
    EXPECT_EQ(l.Items()[1].Depth, 2);
    EXPECT_EQ(l.Items()[2].Node, b);
    EXPECT_EQ(l.Items()[2].Rect, (TRect{301, 1, 399, 99}));
    EXPECT_EQ(l.Items()[2].Depth, 1);
    // Every folder below a top-level folder carries its colour.
    EXPECT_EQ(l.Items()[0].BaseColor, TFolderTreemapLayout::FolderColor(*a));
    EXPECT_EQ(l.Items()[1].BaseColor, TFolderTreemapLayout::FolderColor(*a));
    EXPECT_EQ(l.Items()[2].BaseColor, TFolderTreemapLayout::FolderColor(*b));
}

TEST(FolderTreemapLayout, PaddingByLevel)
{
    const std::pair<int, int> cases[] = {{2, 12}, {3, 8}, {4, 6}, {5, 4}, {6, 2}, {60, 2}};
    for (const auto &[level, padding] : cases)
        EXPECT_EQ(TFolderTreemapLayout::PaddingForLevel(level), padding) << level;
}

TEST(FolderTreemapLayout, SmallOrEmptyInput)
{
    TFolderTreemapLayout l;
    auto onlyFiles = Folder("/r", {{"a", 10}, {"b", 20}});
    l.BuildFromRoot(onlyFiles.get(), {0, 0, 100, 100});
    EXPECT_TRUE(l.Items().empty());
    EXPECT_EQ(l.HitTest({5, 5}), nullptr);

    auto root = ExampleTree();
    l.BuildFromRoot(root.get(), {0, 0, 0, 100});
    EXPECT_TRUE(l.Items().empty());
    l.BuildFromRoot(nullptr, {0, 0, 100, 100});
    EXPECT_TRUE(l.Items().empty());

    // Items no larger than twice the padding of 12 show no subfolders.
    l.BuildFromRoot(root.get(), {0, 0, 24, 24});
    for (const TFolderMapItem &it : l.Items())
        EXPECT_EQ(it.Depth, 1);
}

TEST(FolderTreemapLayout, FilesTakeNoRoom)
{
    // 10 GB of files beside a 1 KB subfolder: the subfolder's cell is the whole
    // padded inside of its parent.
    auto sub = Folder("/r/A/small", {{"s", 1024}});
    auto a = Folder("/r/A", {{"big", 10'000'000'000LL}});
    a->AddChild(std::move(sub));
    auto root = Folder("/r");
    root->AddChild(std::move(a));
    TFolderTreemapLayout l;
    l.BuildFromRoot(root.get(), {0, 0, 200, 100});
    ASSERT_EQ(l.Items().size(), 2u);
    EXPECT_EQ(l.Items()[0].Rect, (TRect{1, 1, 199, 99}));
    // Inside (13, 13, 187, 87), inset by 1 as an item.
    EXPECT_EQ(l.Items()[1].Rect, (TRect{14, 14, 186, 86}));
}

TEST(FolderTreemapLayout, HitTestFindsTheDeepestFolder)
{
    auto c = Folder("/r/A/B/C", {{"f", 100}});
    auto b = Folder("/r/A/B");
    b->AddChild(std::move(c));
    auto a = Folder("/r/A");
    a->AddChild(std::move(b));
    auto root = Folder("/r");
    root->AddChild(std::move(a));
    TFolderTreemapLayout l;
    l.BuildFromRoot(root.get(), {0, 0, 200, 200});
    ASSERT_EQ(l.Items().size(), 3u);
    TDirNode *na = root->Children[0].get();
    TDirNode *nb = na->Children[0].get();
    TDirNode *nc = nb->Children[0].get();
    EXPECT_EQ(l.Items()[2].Depth, 3);
    EXPECT_EQ(l.HitTest({100, 100}), nc);
    EXPECT_EQ(l.HitTest({5, 5}), na);   // A's padding band
    EXPECT_EQ(l.HitTest({16, 16}), nb); // B's padding band
    EXPECT_EQ(l.HitTest({0, 0}), nullptr);
}

TEST(FolderTreemapLayout, ColoursAndFrame)
{
    // The top-level folder c:\windows has the colour 0xEC2039; a depth-3 folder
    // inside it is drawn at half brightness, 0x76101C.
    auto c = Folder("C:\\Windows\\B\\C", {{"f", 100}});
    auto b = Folder("C:\\Windows\\B");
    b->AddChild(std::move(c));
    auto win = Folder("C:\\Windows");
    win->AddChild(std::move(b));
    auto root = Folder("C:");
    root->AddChild(std::move(win));
    TDirNode *top = root->Children[0].get();
    EXPECT_EQ(TFolderTreemapLayout::FolderColor(*top), 0xEC2039u);

    TFolderTreemapLayout l;
    l.BuildFromRoot(root.get(), {0, 0, 200, 200});
    ASSERT_EQ(l.Items().size(), 3u);
    QImage img = BlankImage(200, 200);
    {
        QPainter p(&img);
        l.Paint(p);
    }
    EXPECT_EQ(PixelColor(img, 100, 100), 0x76101Cu); // depth 3
    EXPECT_EQ(PixelColor(img, 20, 20), 0xEC2039u);   // depth 2, B's padding
    EXPECT_EQ(PixelColor(img, 5, 5), 0xEC2039u);     // depth 1
    EXPECT_EQ(PixelColor(img, 0, 0), 0x000000u);     // outside every fill

    // The selected folder gets the frame; the root itself has no item and none.
    l.SetSelectedNode(root.get());
    QImage noFrame = BlankImage(200, 200);
    {
        QPainter p(&noFrame);
        l.Paint(p);
    }
    EXPECT_EQ(noFrame, img);
    l.SetSelectedNode(top->Children[0].get());
    {
        QPainter p(&img);
        l.Paint(p);
    }
    const TRect r = l.Items()[1].Rect;
    EXPECT_EQ(PixelColor(img, r.Left - 1, 100), 0xFFFFFFu);
    EXPECT_EQ(PixelColor(img, r.Left + 1, 100), 0xFFFFFFu);
    EXPECT_NE(PixelColor(img, r.Left + 2, 100), 0xFFFFFFu);

    // A build forgets the selected and hovered folder.
    l.SetHoverNode(top);
    l.BuildFromRoot(root.get(), {0, 0, 200, 200});
    EXPECT_EQ(l.SelectedNode(), nullptr);
    EXPECT_EQ(l.HoverNode(), nullptr);
}
