// The duplicates treemap: which files and folders get items, sizes, colours.
#include "treemap/DupTreemapLayout.h"
#include "TreeFixture.h"
#include "platform/TextKeys.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace treemap_test;
using qs::platform::PathKey;

namespace {

// Every test fills its colour map through this helper, so a change to how duplicates are
// registered needs changing only here.
void AddToMap(TDupColorMap &map, const TFileLeaf *leaf, TColor c)
{
    map.insert(leaf, c);
}

} // namespace

TEST(DupTreemapLayout, TwoDuplicatesInTheRoot)
{
    auto root = Folder("/r", {{"one.dat", 60}, {"plain", 500}, {"two.dat", 40}});
    TDupColorMap map;
    AddToMap(map, FileOf(*root, "one.dat"), 0x112233);
    AddToMap(map, FileOf(*root, "two.dat"), 0x445566);
    TDupTreemapLayout l;
    // Only one.dat and two.dat are in the map, so plain (500 bytes, the largest file) gets no
    // item.
    l.BuildFromRootDuplicates(root.get(), &map, {0, 0, 100, 100});
    ASSERT_EQ(l.Items().size(), 2u);
    const TDupItem &a = l.Items()[0];
    const TDupItem &b = l.Items()[1];
    EXPECT_EQ(a.Kind, TDupKind::dkFile);
    EXPECT_EQ(a.Depth, 0);
    // The 100 px width splits 60:40 between the two duplicates, cells 0..60 and 60..100, and each
    // item is inset by 1 on every side.
    EXPECT_EQ(a.Rect, (TRect{1, 1, 59, 99}));
    EXPECT_EQ(a.Color, 0x112233u);
    EXPECT_EQ(a.Size, 60);
    EXPECT_EQ(a.FileLeaf(), FileOf(*root, "one.dat"));
    EXPECT_EQ(b.Rect, (TRect{61, 1, 99, 99}));
    EXPECT_EQ(b.Color, 0x445566u);

    QImage img = BlankImage(100, 100);
    {
        QPainter p(&img);
        l.Paint(p);
    }
    // Each file fills its own rectangle with its map colour; x 30 and x 80 fall inside one.dat and
    // two.dat.
    EXPECT_EQ(PixelColor(img, 30, 50), 0x112233u);
    EXPECT_EQ(PixelColor(img, 80, 50), 0x445566u);
}

TEST(DupTreemapLayout, NestedFoldersCarryTheDuplicateBytes)
{
    auto c = Folder("/r/A/B/C", {{"dup.bin", 77}, {"other", 1000}});
    TFileLeaf *dup = &c->Leaves[0];
    auto b = Folder("/r/A/B", {{"big", 5000}});
    b->AddChild(std::move(c));
    auto a = Folder("/r/A");
    a->AddChild(std::move(b));
    auto noDups = Folder("/r/N", {{"huge", 1'000'000}});
    auto root = Folder("/r");
    root->AddChild(std::move(noDups));
    root->AddChild(std::move(a));
    TDupColorMap map;
    AddToMap(map, dup, 0xABCDEF);

    TDupTreemapLayout l;
    l.BuildFromRootDuplicates(root.get(), &map, {0, 0, 200, 200});
    // Only the folders on the way to a duplicate get items; /r/N, though far larger, gets none,
    // and the 5000-byte big and 1000-byte other get none either.
    ASSERT_EQ(l.Items().size(), 4u);
    const char *paths[] = {"/r/A", "/r/A/B", "/r/A/B/C", "/r/A/B/C/dup.bin"};
    for (int i = 0; i < 4; ++i) {
        const TDupItem &it = l.Items()[size_t(i)];
        EXPECT_EQ(it.FullPath(), paths[i]);
        EXPECT_EQ(it.Depth, i);
        // Every folder on the chain is sized by its duplicate bytes alone, here the 77 of dup.bin,
        // not by its total size.
        EXPECT_EQ(it.Size, 77);
        EXPECT_EQ(it.Kind, i < 3 ? TDupKind::dkDir : TDupKind::dkFile);
        EXPECT_EQ(it.Color, i < 3 ? 0xC0C0C0u : 0xABCDEFu);
    }
    // DupBytes(root) sums the duplicate bytes below a folder; children[0] is /r/N, added first,
    // with none.
    EXPECT_EQ(l.DupBytes(root.get()), 77);
    EXPECT_EQ(l.DupBytes(root->Children[0].get()), 0);

    QImage img = BlankImage(200, 200);
    {
        QPainter p(&img);
        l.Paint(p);
    }
    // Pixel (0, 0) lies outside every item's rectangle and stays black.
    EXPECT_EQ(PixelColor(img, 0, 0), 0u);
    EXPECT_EQ(PixelColor(img, 100, 100), 0xABCDEFu);

    // Selecting a folder frames the folder only.
    l.SetSingleSelected(&l.Items()[1]);
    EXPECT_TRUE(l.IsSelected(&l.Items()[1]));
    EXPECT_FALSE(l.IsSelected(&l.Items()[3]));
    EXPECT_EQ(l.Primary(), &l.Items()[1]);
    // HitTest returns the deepest item under the point: each nested item sits 1 px inside its
    // parent, so (1, 1) is only in /r/A and (2, 2) is first in /r/A/B.
    EXPECT_EQ(l.HitTest({100, 100}), &l.Items()[3]);
    EXPECT_EQ(l.HitTest({1, 1}), &l.Items()[0]);
    EXPECT_EQ(l.HitTest({2, 2}), &l.Items()[1]);
}

TEST(DupTreemapLayout, FolderGreyShowsBetweenMembers)
{
    auto d = Folder("/r/D", {{"x", 60}, {"y", 40}});
    auto root = Folder("/r");
    root->AddChild(std::move(d));
    TDirNode *dir = root->Children[0].get();
    TDupColorMap map;
    AddToMap(map, FileOf(*dir, "x"), 0x0000FF);
    AddToMap(map, FileOf(*dir, "y"), 0x00FF00);
    TDupTreemapLayout l;
    // A 102 px canvas gives /r/D the rect 1..101, 100 px wide, so the 60:40 split of its members
    // falls on whole pixels.
    l.BuildFromRootDuplicates(root.get(), &map, {0, 0, 102, 102});
    ASSERT_EQ(l.Items().size(), 3u);
    EXPECT_EQ(l.Items()[0].Rect, (TRect{1, 1, 101, 101}));
    // Members are laid out in the folder's rect: x gets cell 1..61 and y 61..101, each inset by 1.
    EXPECT_EQ(l.Items()[1].Rect, (TRect{2, 2, 60, 100}));
    EXPECT_EQ(l.Items()[2].Rect, (TRect{62, 2, 100, 100}));
    QImage img = BlankImage(102, 102);
    {
        QPainter p(&img);
        l.Paint(p);
    }
    // The outermost pixel column of each rectangle is black, and pixels 60 and 61, between the two
    // inset members, show the folder's grey.
    const std::pair<int, TColor> row50[] = {
        {0, 0x000000},  {1, 0x000000},  {2, 0x000000},   {3, 0x0000FF},   {58, 0x0000FF},
        {59, 0x000000}, {60, 0xC0C0C0}, {61, 0xC0C0C0},  {62, 0x000000},  {63, 0x00FF00},
        {98, 0x00FF00}, {99, 0x000000}, {100, 0x000000}, {101, 0x000000},
    };
    for (const auto &[x, c] : row50)
        EXPECT_EQ(PixelColor(img, x, 50), c) << x;
}

TEST(DupTreemapLayout, NothingWithoutDuplicates)
{
    auto root = Folder("/r", {{"a", 10}, {"zero", 0}});
    TDupColorMap empty;
    TDupColorMap onlyZero;
    AddToMap(onlyZero, FileOf(*root, "zero"), 0x123456);
    auto other = Folder("/elsewhere", {{"a", 10}});
    TDupColorMap elsewhere;
    AddToMap(elsewhere, FileOf(*other, "a"), 0x123456);
    // No items arise without a map, with an empty map, with only a zero-byte file, or with a file
    // from another tree.
    const TDupColorMap *maps[] = {nullptr, &empty, &onlyZero, &elsewhere};
    for (const TDupColorMap *m : maps) {
        TDupTreemapLayout l;
        l.BuildFromRootDuplicates(root.get(), m, {0, 0, 100, 100});
        EXPECT_TRUE(l.Items().empty());
        EXPECT_EQ(l.HitTest({50, 50}), nullptr);
    }
}

TEST(DupTreemapLayout, ZeroByteDuplicateGetsNoItem)
{
    auto root = Folder("/r", {{"a", 10}, {"zero", 0}});
    TDupColorMap map;
    AddToMap(map, FileOf(*root, "a"), 0x010203);
    AddToMap(map, FileOf(*root, "zero"), 0x040506);
    TDupTreemapLayout l;
    l.BuildFromRootDuplicates(root.get(), &map, {0, 0, 100, 100});
    ASSERT_EQ(l.Items().size(), 1u);
    EXPECT_EQ(l.Items()[0].FullPath(), "/r/a");
    // The zero-byte duplicate adds nothing to the folder's duplicate bytes.
    EXPECT_EQ(l.DupBytes(root.get()), 10);
}

TEST(DupTreemapLayout, SelectionByPaths)
{
    auto root = Folder("/r", {{"one.dat", 60}, {"two.dat", 40}});
    TDupColorMap map;
    AddToMap(map, FileOf(*root, "one.dat"), 1);
    AddToMap(map, FileOf(*root, "two.dat"), 2);
    TDupTreemapLayout l;
    l.BuildFromRootDuplicates(root.get(), &map, {0, 0, 100, 100});
    const TDupItem *one = &l.Items()[0];
    const TDupItem *two = &l.Items()[1];
    // Paths are matched without regard to case; the primary is the first listed path that has an
    // item, here two.dat, since /R/NONE has none.
    l.SetSelectedByUpperPaths({"/R/NONE", "/r/TWO.dat", "/r/one.dat"});
    EXPECT_EQ(l.Primary(), two);
    EXPECT_TRUE(l.IsSelected(one));
    // Toggling an item that is not the primary leaves the primary as it was; toggling the primary
    // out leaves none.
    l.ToggleSelected(one);
    EXPECT_EQ(l.Primary(), two);
    l.ToggleSelected(two);
    EXPECT_EQ(l.Primary(), nullptr);
    // A path without an item still counts as a selection, but gives no primary.
    l.SetSelectedByUpperPaths({"/R/NONE"});
    EXPECT_TRUE(l.HasSelection());
    EXPECT_EQ(l.Primary(), nullptr);
    // A build forgets the selection.
    l.SetSingleSelected(one);
    l.BuildFromRootDuplicates(root.get(), &map, {0, 0, 100, 100});
    EXPECT_FALSE(l.HasSelection());
}
