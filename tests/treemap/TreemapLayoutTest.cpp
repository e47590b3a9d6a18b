// The largest-files treemap: rows, lookups, extension colours, selection.
#include "treemap/TreemapLayout.h"
#include "TreeFixture.h"
#include "platform/TextKeys.h"

#include <gtest/gtest.h>

using namespace treemap_test;
using qs::platform::PathKey;

namespace {

// A folder of files named f0, f1, ... with the given sizes and extension.
struct Files
{
    std::unique_ptr<TDirNode> Dir;
    std::vector<TFileLeaf *> Leaves;

    explicit Files(const std::vector<qint64> &sizes, const QString &ext = ".bin")
        : Dir(Folder("/data"))
    {
        for (size_t i = 0; i < sizes.size(); ++i)
            Dir->AddLeaf(QStringLiteral("f%1%2").arg(i).arg(ext), sizes[i]);
        for (TFileLeaf &leaf : Dir->Leaves)
            Leaves.push_back(&leaf);
    }
};

std::vector<TRect> Rects(const TTreemapLayout &l)
{
    std::vector<TRect> out;
    for (const TTreemapItem &it : l.Items())
        out.push_back(it.Rect);
    return out;
}

} // namespace

TEST(TreemapLayoutBuild, Rows)
{
    struct Case
    {
        const char *name;
        std::vector<qint64> sizes;
        TRect target;
        std::vector<TRect> rects;
    };
    const Case cases[] = {
        {"50/30/20",
         {50, 30, 20},
         {0, 0, 100, 50},
         {{0, 0, 50, 50}, {50, 0, 80, 50}, {80, 0, 100, 50}}},
        {"nine files: PerRow 8, second row of one",
         {40, 20, 10, 10, 5, 5, 4, 3, 3},
         {0, 0, 200, 100},
         {{0, 0, 82, 97},
          {82, 0, 123, 97},
          {123, 0, 144, 97},
          {144, 0, 165, 97},
          {165, 0, 175, 97},
          {175, 0, 185, 97},
          {185, 0, 193, 97},
          {193, 0, 199, 97},
          {0, 97, 200, 100}}},
        // The 5-byte file takes the rectangle; seven zero-byte files get 1-pixel
        // cells from x = 100 on, which are empty; the last two form a row of sum 0.
        {"zero-byte files",
         {5, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {0, 0, 100, 100},
         {{0, 0, 100, 100},
          {100, 0, 100, 100},
          {101, 0, 100, 100},
          {102, 0, 100, 100},
          {103, 0, 100, 100},
          {104, 0, 100, 100},
          {105, 0, 100, 100},
          {106, 0, 100, 100}}},
        {"single file", {7}, {10, 20, 30, 25}, {{10, 20, 30, 25}}},
        {"all zero", {0, 0, 0}, {0, 0, 100, 100}, {}},
        {"empty target", {1, 2}, {0, 0, 0, 100}, {}},
        {"no files", {}, {0, 0, 100, 100}, {}},
    };
    for (const Case &c : cases) {
        Files files(c.sizes);
        TTreemapLayout l;
        l.BuildFromFiles(files.Leaves, c.target);
        EXPECT_EQ(Rects(l), c.rects) << c.name;
        // The same files in another order, or with a gap (no file) in the list,
        // are sorted first and give the same cells.
        std::vector<TFileLeaf *> reversed(files.Leaves.rbegin(), files.Leaves.rend());
        l.BuildFromFiles(reversed, c.target);
        EXPECT_EQ(Rects(l), c.rects) << c.name << ", reversed";
        std::vector<TFileLeaf *> withGap = files.Leaves;
        withGap.insert(withGap.begin() + std::ptrdiff_t(withGap.size() / 2), nullptr);
        l.BuildFromFiles(withGap, c.target);
        EXPECT_EQ(Rects(l), c.rects) << c.name << ", with a gap";
    }
}

TEST(TreemapLayoutBuild, PerRowFollowsTheSquareRootOfTheCount)
{
    // With equal sizes the row count tells PerRow: rows of PerRow files each.
    const std::pair<int, int> cases[] = {{72, 8}, {73, 9}, {90, 9}, {100, 10}, {2257, 48}};
    for (const auto &[n, perRow] : cases) {
        Files files(std::vector<qint64>(size_t(n), 1));
        TTreemapLayout l;
        l.BuildFromFiles(files.Leaves, {0, 0, 1000, 1000});
        ASSERT_EQ(l.Items().size(), size_t(n));
        int firstRow = 0;
        while (firstRow < n && l.Items()[size_t(firstRow)].Rect.Top == 0)
            ++firstRow;
        EXPECT_EQ(firstRow, perRow) << n;
    }
}

TEST(TreemapLayoutBuild, ItemsReadTheirFile)
{
    auto dir = Folder("/", {{"Read Me.TXT", 10}});
    std::vector<TFileLeaf *> files{&dir->Leaves[0]};
    TTreemapLayout l;
    l.BuildFromFiles(files, {0, 0, 10, 10});
    ASSERT_EQ(l.Items().size(), 1u);
    const TTreemapItem &it = l.Items()[0];
    EXPECT_EQ(it.DisplayText(), "Read Me.TXT");
    EXPECT_EQ(it.FullPath(), "/Read Me.TXT");
    EXPECT_EQ(it.Ext(), ".txt");
    EXPECT_EQ(it.Size(), 10);
    EXPECT_EQ(l.GetItemByPath("/read me.txt"), &it);
    EXPECT_EQ(l.GetItemByPath("/Read Me.TX"), nullptr);
}

TEST(TreemapLayoutColor, ColorForExt)
{
    const std::pair<QString, TColor> cases[] = {
        {".txt", 0x6862E3}, {".exe", 0x2EB72B},   {".EXE", 0x2EB72B},
        {"", 0x65AA20},     {"(none)", 0x65AA20},
    };
    for (const auto &[ext, color] : cases)
        EXPECT_EQ(TTreemapLayout::ColorForExt(ext), color) << ext.toStdString();
}

TEST(TreemapLayoutLookup, LargestItemByExtension)
{
    auto dir = Folder("/d", {{"a.txt", 5}, {"b.TXT", 9}, {"c.txt", 9}, {"noext", 3}, {"x.bin", 1}});
    std::vector<TFileLeaf *> files;
    CollectFiles(*dir, files);
    TTreemapLayout l;
    l.BuildFromFiles(files, {0, 0, 100, 100});
    const TTreemapItem *txt = l.GetLargestItemByExt(".TXT");
    ASSERT_NE(txt, nullptr);
    EXPECT_EQ(txt->Size(), 9);
    // Of the two 9-byte files, the one that comes first in the sorted list.
    for (const TTreemapItem &it : l.Items())
        if (it.Size() == 9) {
            EXPECT_EQ(txt, &it);
            break;
        }
    EXPECT_EQ(l.GetLargestItemByExt("")->DisplayText(), "noext");
    EXPECT_EQ(l.GetLargestItemByExt("(none)")->DisplayText(), "noext");
    EXPECT_EQ(l.GetLargestItemByExt(".zip"), nullptr);
}

TEST(TreemapLayoutLookup, PathKeysOfNonAsciiAndCaseVariantNames)
{
    auto root = Folder("/", {{"Größe.txt", 4}, {"ǅ.bin", 3}});
    auto sub =
        Folder("/Sub", {{"a.txt", 2}, {"A.TXT", 1}, {QString(QChar(0xDC80 + 0xFF)) + "x", 5}});
    root->AddChild(std::move(sub));
    std::vector<TFileLeaf *> files;
    CollectFiles(*root, files);
    TTreemapLayout l;
    l.BuildFromFiles(files, {0, 0, 100, 100});
    ASSERT_EQ(l.Items().size(), 5u);
    for (const TTreemapItem &it : l.Items()) {
        // The exact path always finds an item with the same key; so does the
        // lower-cased path of a name that is valid text.
        const QString path = it.FullPath();
        const TTreemapItem *found = l.GetItemByPath(path);
        ASSERT_NE(found, nullptr) << path.toStdString();
        EXPECT_EQ(PathKey(found->FullPath()), PathKey(path));
        if (path.isValidUtf16()) {
            EXPECT_EQ(l.GetItemByPath(path.toLower()), found) << path.toStdString();
        }
    }
    // Two files with the same key: the later item wins the lookup, and selecting
    // the key selects both.
    const TTreemapItem *same = l.GetItemByPath("/sub/a.txt");
    EXPECT_EQ(same->Size(), 1);
    l.SetSingleSelected(same);
    int selected = 0;
    for (const TTreemapItem &it : l.Items())
        selected += l.IsSelected(&it);
    EXPECT_EQ(selected, 2);
}

TEST(TreemapLayoutSelection, PrimaryItemRules)
{
    Files files({40, 30, 20, 10});
    TTreemapLayout l;
    l.BuildFromFiles(files.Leaves, {0, 0, 100, 100});
    const TTreemapItem *a = &l.Items()[0];
    const TTreemapItem *b = &l.Items()[1];

    l.SetSingleSelected(a);
    EXPECT_TRUE(l.HasSelection());
    EXPECT_EQ(l.Primary(), a);
    l.ToggleSelected(b);
    EXPECT_EQ(l.Primary(), b);
    l.ToggleSelected(a); // not the primary: the primary stays
    EXPECT_EQ(l.Primary(), b);
    EXPECT_FALSE(l.IsSelected(a));
    l.ToggleSelected(b); // the primary: no primary is left
    EXPECT_EQ(l.Primary(), nullptr);
    EXPECT_FALSE(l.HasSelection());
    l.ToggleSelected(nullptr);
    l.SetSingleSelected(nullptr);
    EXPECT_FALSE(l.HasSelection());
    EXPECT_EQ(l.Primary(), nullptr);

    // Only the third path has an item: it becomes primary, and every non-empty
    // path is selected.
    const QString third = l.Items()[2].FullPath();
    l.SetSelectedByPaths({"/nowhere/x", "", "/NOWHERE/Y", third.toLower(), b->FullPath()});
    EXPECT_EQ(l.Primary(), &l.Items()[2]);
    EXPECT_TRUE(l.IsSelected(&l.Items()[2]));
    EXPECT_TRUE(l.IsSelected(b));
    EXPECT_FALSE(l.IsSelected(a));

    // A rebuild forgets the selection.
    l.BuildFromFiles(files.Leaves, {0, 0, 100, 100});
    EXPECT_FALSE(l.HasSelection());
    EXPECT_EQ(l.Primary(), nullptr);
}

TEST(TreemapLayoutHitTest, FirstItemContainingThePoint)
{
    Files files({50, 30, 20});
    TTreemapLayout l;
    l.BuildFromFiles(files.Leaves, {0, 0, 100, 50});
    EXPECT_EQ(l.HitTest({0, 0}), &l.Items()[0]);
    EXPECT_EQ(l.HitTest({49, 49}), &l.Items()[0]);
    EXPECT_EQ(l.HitTest({50, 0}), &l.Items()[1]);
    EXPECT_EQ(l.HitTest({99, 10}), &l.Items()[2]);
    EXPECT_EQ(l.HitTest({100, 10}), nullptr);
    EXPECT_EQ(l.HitTest({10, 50}), nullptr);
    EXPECT_EQ(l.HitTest({-1, 0}), nullptr);
}
