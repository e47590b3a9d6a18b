// The files-in-folders treemap: items, selection by path and extension.
#include "treemap/HierTreemapLayout.h"
#include "TreeFixture.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace treemap_test;

namespace {

// /r: docs (a.txt 40, b.TXT 20, c 10), empty (0 bytes), and the files
// top.txt 20, zero.txt 0, bare 10.
std::unique_ptr<TDirNode> ExampleTree()
{
    auto docs = Folder("/r/docs", {{"a.txt", 40}, {"b.TXT", 20}, {"c", 10}});
    auto empty = Folder("/r/empty", {{"nothing.txt", 0}});
    auto root = Folder("/r", {{"top.txt", 20}, {"zero.txt", 0}, {"bare", 10}});
    root->AddChild(std::move(docs));
    root->AddChild(std::move(empty));
    return root;
}

QStringList Paths(const std::vector<const THierItem *> &items)
{
    QStringList out;
    for (const THierItem *it : items)
        out << it->FullPath();
    return out;
}

std::vector<const THierItem *> Selected(const THierTreemapLayout &l)
{
    std::vector<const THierItem *> out;
    for (const THierItem &it : l.Items())
        if (l.IsSelected(&it))
            out.push_back(&it);
    return out;
}

} // namespace

TEST(HierTreemapLayout, ItemsInPreOrder)
{
    auto root = ExampleTree();
    THierTreemapLayout l;
    l.BuildFromRootSquarified(root.get(), {0, 0, 300, 200});
    // Zero-byte files and folders get no item; a folder's contents follow it.
    QStringList paths;
    for (const THierItem &it : l.Items())
        paths << it.FullPath();
    EXPECT_EQ(paths.size(), 6);
    EXPECT_EQ(paths[0], "/r/docs");
    EXPECT_TRUE(QStringList(paths.mid(1, 3)).contains("/r/docs/a.txt"));
    EXPECT_TRUE(QStringList(paths.mid(1, 3)).contains("/r/docs/c"));
    EXPECT_FALSE(paths.contains("/r/empty"));
    EXPECT_FALSE(paths.contains("/r/zero.txt"));

    const THierItem &docs = l.Items()[0];
    EXPECT_EQ(docs.Kind, THierKind::hkDir);
    EXPECT_EQ(docs.Depth, 0);
    EXPECT_EQ(docs.Size(), 70);
    EXPECT_EQ(docs.ExtLower(), "");
    EXPECT_EQ(docs.UpperPath(), "/R/DOCS");
    // The docs folder has 70 of 100 bytes; its cell is the left band of 210 px.
    EXPECT_EQ(docs.Rect, (TRect{1, 1, 209, 199}));
    for (size_t i = 1; i <= 3; ++i) {
        const THierItem &f = l.Items()[i];
        EXPECT_EQ(f.Kind, THierKind::hkFile);
        EXPECT_EQ(f.Depth, 1);
        EXPECT_GE(f.Rect.Left, docs.Rect.Left);
        EXPECT_LE(f.Rect.Right, docs.Rect.Right);
    }
    const THierItem *b = l.GetItemByPath("/R/DOCS/B.TXT");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->ExtLower(), ".txt");
    EXPECT_EQ(l.GetItemByPath("/r/docs/c")->ExtLower(), "(none)");
}

TEST(HierTreemapLayout, AnExpectedItemCountChangesNoItem)
{
    // The count a build expects only sizes its lists: too few, too many or
    // none give the same items, and lookups by path and extension still work.
    auto root = ExampleTree();
    THierTreemapLayout plain;
    plain.BuildFromRootSquarified(root.get(), {0, 0, 300, 200});
    for (size_t expected : {size_t(1), size_t(6), size_t(1000)}) {
        THierTreemapLayout l;
        l.SetExpectedItems(expected);
        l.BuildFromRootSquarified(root.get(), {0, 0, 300, 200});
        ASSERT_EQ(l.Items().size(), plain.Items().size()) << expected;
        for (size_t i = 0; i < l.Items().size(); ++i) {
            EXPECT_EQ(l.Items()[i].Rect, plain.Items()[i].Rect) << expected;
            EXPECT_EQ(l.Items()[i].FullPath(), plain.Items()[i].FullPath()) << expected;
        }
        EXPECT_NE(l.GetItemByPath("/r/docs/b.txt"), nullptr) << expected;
        EXPECT_EQ(Paths(l.ItemsOfExt(".TXT")), Paths(plain.ItemsOfExt(".txt"))) << expected;
    }
}

TEST(HierTreemapLayout, RootWithOnlyFiles)
{
    auto root = Folder("/", {{"a", 5}, {"b", 3}, {"c", 0}, {"d", 2}});
    THierTreemapLayout l;
    l.BuildFromRootSquarified(root.get(), {0, 0, 50, 50});
    ASSERT_EQ(l.Items().size(), 3u);
    for (const THierItem &it : l.Items()) {
        EXPECT_EQ(it.Depth, 0);
        EXPECT_EQ(it.Kind, THierKind::hkFile);
        EXPECT_TRUE(it.FullPath().startsWith("/") && !it.FullPath().startsWith("//"));
    }
    l.BuildFromRootSquarified(Folder("/z", {{"a", 0}}).get(), {0, 0, 50, 50});
    EXPECT_TRUE(l.Items().empty());
    l.BuildFromRootSquarified(nullptr, {0, 0, 50, 50});
    EXPECT_TRUE(l.Items().empty());
}

TEST(HierTreemapLayout, SelectByExtensions)
{
    auto root = ExampleTree();
    THierTreemapLayout l;
    l.BuildFromRootSquarified(root.get(), {0, 0, 300, 200});

    struct Case
    {
        QStringList exts;
        QStringList selected; // sorted
        QString primary;
    };
    const Case cases[] = {
        {{".txt", ""},
         {"/r/bare", "/r/docs/a.txt", "/r/docs/b.TXT", "/r/docs/c", "/r/top.txt"},
         ""},
        {{".TXT"}, {"/r/docs/a.txt", "/r/docs/b.TXT", "/r/top.txt"}, ""},
        {{"", ".zip"}, {"/r/bare", "/r/docs/c"}, ""},
        {{".zip"}, {}, ""},
    };
    for (const Case &c : cases) {
        l.SetSelectedByExts(c.exts);
        QStringList got = Paths(Selected(l));
        got.sort();
        EXPECT_EQ(got, c.selected) << c.exts.join(',').toStdString();
        // The primary is the first item selected: the first file item of the
        // first extension that has one, in list order.
        const THierItem *expected = nullptr;
        for (const QString &ext : c.exts) {
            const auto items = l.ItemsOfExt(ext);
            if (!items.empty()) {
                expected = items.front();
                break;
            }
        }
        EXPECT_EQ(l.Primary(), expected);
    }
    // The first .txt file item in list order is the primary.
    l.SetSelectedByExts({".txt", ""});
    for (const THierItem &it : l.Items())
        if (it.ExtLower() == ".txt") {
            EXPECT_EQ(l.Primary(), &it);
            break;
        }
}

TEST(HierTreemapLayout, SelectionRules)
{
    auto root = ExampleTree();
    THierTreemapLayout l;
    l.BuildFromRootSquarified(root.get(), {0, 0, 300, 200});
    const THierItem *docs = l.GetItemByPath("/r/docs");
    const THierItem *a = l.GetItemByPath("/r/docs/a.txt");
    const THierItem *top = l.GetItemByPath("/r/top.txt");

    // A folder selects itself only, not its files.
    l.SetSingleSelected(docs);
    EXPECT_EQ(Selected(l), std::vector<const THierItem *>{docs});
    EXPECT_EQ(l.Primary(), docs);

    l.ToggleSelected(a);
    EXPECT_EQ(l.Primary(), a);
    l.ToggleSelected(docs); // not the primary
    EXPECT_EQ(l.Primary(), a);
    l.ToggleSelected(a);
    EXPECT_EQ(l.Primary(), nullptr);
    EXPECT_FALSE(l.HasSelection());

    l.SetSelectedByUpperPaths({"/r/missing", "", "/R/TOP.TXT", "/r/docs/A.TXT"});
    EXPECT_EQ(l.Primary(), top);
    EXPECT_EQ(Selected(l).size(), 2u);
    l.SetSelectedByUpperPaths({"/r/missing"});
    EXPECT_TRUE(l.HasSelection());
    EXPECT_EQ(l.Primary(), nullptr);
    EXPECT_TRUE(Selected(l).empty());
}

TEST(HierTreemapLayout, HitTestGapAndFile)
{
    auto root = ExampleTree();
    THierTreemapLayout l;
    l.BuildFromRootSquarified(root.get(), {0, 0, 300, 200});
    const THierItem *docs = l.GetItemByPath("/r/docs");
    // The one-pixel gap just inside the folder belongs to the folder.
    EXPECT_EQ(l.HitTest({docs->Rect.Left, docs->Rect.Top}), docs);
    const THierItem *a = l.GetItemByPath("/r/docs/a.txt");
    EXPECT_EQ(l.HitTest({a->Rect.Left + 2, a->Rect.Top + 2}), a);
    EXPECT_EQ(l.HitTest({0, 0}), nullptr);
}

TEST(HierTreemapLayout, PaintFillsFilesOnlyAndFramesOnTop)
{
    auto root = ExampleTree();
    THierTreemapLayout l;
    l.BuildFromRootSquarified(root.get(), {0, 0, 300, 200});
    const THierItem *docs = l.GetItemByPath("/r/docs");
    const THierItem *a = l.GetItemByPath("/r/docs/a.txt");
    QImage img = BlankImage(300, 200);
    {
        QPainter p(&img);
        l.Paint(p);
    }
    // A folder is not filled: the pixel just inside its outline, which its
    // largest member's outline also covers, stays black.
    EXPECT_EQ(PixelColor(img, docs->Rect.Left + 1, 100), 0u);
    EXPECT_EQ(PixelColor(img, a->Rect.Left + 3, a->Rect.Top + 3), 0x6862E3u);

    // Frames are drawn after every item, so the frame of the folder stays white
    // where its members would paint over it.
    l.SetSingleSelected(docs);
    {
        QPainter p(&img);
        l.Paint(p);
    }
    for (int x = docs->Rect.Left - 1; x <= docs->Rect.Left + 1; ++x)
        EXPECT_EQ(PixelColor(img, x, 100), 0xFFFFFFu) << x;
    EXPECT_EQ(PixelColor(img, docs->Rect.Left + 2, 100), 0x6862E3u);
}

TEST(HierTreemapLayout, FoldersAndFilesSelectAsTheirPathKeysDo)
{
    // "a.txt" and "A.TXT" are two files with one path key.
    auto root = Folder("/r", {{"a.txt", 40}, {"A.TXT", 30}, {"b", 10}});
    auto elsewhere = Folder("/elsewhere", {{"gone", 10}});
    THierTreemapLayout l;
    l.BuildFromRootSquarified(root.get(), {0, 0, 300, 200});
    const auto itemOf = [&](const QString &name) -> const THierItem * {
        for (const THierItem &it : l.Items())
            if (it.FileLeaf() && it.FileLeaf()->Name() == name)
                return &it;
        return nullptr;
    };
    const THierItem *lower = itemOf("a.txt");
    const THierItem *upper = itemOf("A.TXT");
    const THierItem *b = itemOf("b");
    ASSERT_TRUE(lower && upper && b);

    // Given as itself, a file frames every item of its key, and an item of
    // that key is primary.
    l.SetSelectedByRefs({{nullptr, elsewhere->Leaves.data()}, {nullptr, lower->FileLeaf()}});
    ASSERT_TRUE(l.Primary());
    EXPECT_EQ(l.Primary()->UpperPath(), "/R/A.TXT");
    EXPECT_EQ(Selected(l), (std::vector<const THierItem *>{lower, upper}));
    // Toggling the other file of the key takes the key out; the file without
    // an item stays selected.
    l.ToggleSelected(upper);
    EXPECT_EQ(l.Primary(), nullptr);
    EXPECT_TRUE(Selected(l).empty());
    EXPECT_TRUE(l.HasSelection());

    // A key given as text is found and toggled through an item of that key.
    l.SetSelectedByUpperPaths({"/R/A.TXT"});
    EXPECT_EQ(Selected(l).size(), 2u);
    l.ToggleSelected(lower);
    EXPECT_FALSE(l.HasSelection());
    // A folder given as itself selects itself only.
    l.SetSelectedByRefs({{root.get(), nullptr}});
    EXPECT_TRUE(l.HasSelection());
    EXPECT_TRUE(Selected(l).empty()); // the root has no item of its own
}
