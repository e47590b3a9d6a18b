#include "scan/ScanModel.h"
#include "scan/TreeShaping.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace {

TExtStat StatOf(const TExtStats &s, const char *key)
{
    TExtStat st;
    EXPECT_TRUE(s.Find(QString::fromUtf8(key), st)) << key;
    return st;
}

} // namespace

TEST(ExtStats, KeysAreNormalised)
{
    TExtStats s;
    s.AddFile(QString(), 10);
    s.AddFile(QString(), 5);
    s.AddFile(QStringLiteral(".TXT"), 1);
    s.AddFile(QStringLiteral(".txt"), 2);
    EXPECT_EQ(s.Count(), 2u);
    EXPECT_EQ(StatOf(s, "(none)").Bytes, 15);
    EXPECT_EQ(StatOf(s, "(none)").Files, 2);
    EXPECT_EQ(StatOf(s, ".txt").Bytes, 3);
    EXPECT_EQ(StatOf(s, ".txt").Files, 2);
}

TEST(ExtStats, MergeAddsAndLeavesTheSourceAlone)
{
    TExtStats target, src;
    target.MergeFrom(nullptr);
    EXPECT_TRUE(target.IsEmpty());

    src.AddFile(QStringLiteral(".a"), 1);
    src.AddFile(QStringLiteral(".c"), 3);
    target.MergeFrom(&src); // into an empty map: a copy
    EXPECT_EQ(target.ToSortedArrayByBytesDesc().size(), 2u);

    TExtStats more;
    more.AddFile(QStringLiteral(".b"), 2);
    more.AddFile(QStringLiteral(".c"), 4);
    target.MergeFrom(&more);
    EXPECT_EQ(StatOf(target, ".c").Bytes, 7);
    EXPECT_EQ(StatOf(target, ".c").Files, 2);
    EXPECT_EQ(StatOf(target, ".b").Bytes, 2);
    EXPECT_EQ(StatOf(more, ".c").Bytes, 4); // source unchanged
}

TEST(ExtStats, SortsByBytesLargestFirst)
{
    TExtStats s;
    EXPECT_TRUE(s.ToSortedArrayByBytesDesc().empty());
    s.AddFile(QStringLiteral(".small"), 1);
    s.AddFile(QStringLiteral(".big"), 100);
    s.AddFile(QStringLiteral(".mid"), 50);
    const auto sorted = s.ToSortedArrayByBytesDesc();
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_EQ(sorted[0].Ext, QStringLiteral(".big"));
    EXPECT_EQ(sorted[1].Ext, QStringLiteral(".mid"));
    EXPECT_EQ(sorted[2].Ext, QStringLiteral(".small"));
}

TEST(FileLeaf, ZeroTimeConvertsToNoDateEveryTime)
{
    auto node = TDirNode::MakeFolder(QStringLiteral("/data"));
    TFileLeaf &leaf = node->AddLeaf(QStringLiteral("a.bin"), 3, 0);
    EXPECT_EQ(leaf.GetModifiedDateTime(), 0.0);
    EXPECT_EQ(leaf.GetModifiedDateTime(), 0.0);
    // A real time converts on every call, to the same local time.
    const TFileLeaf &dated =
        node->AddLeaf(QStringLiteral("b.bin"), 1, qs::platform::FileTimeFromUnix(1600000000, 0));
    EXPECT_GT(dated.GetModifiedDateTime(), 0.0);
    EXPECT_EQ(dated.GetModifiedDateTime(), FileTimeToLocalDateTime(dated.ModifiedFT));
}

// Names live back to back in the folder's buffer, each ended by a 0 byte, so
// they survive the buffer growing and the leaves being sorted.
TEST(FileLeaf, NamesSurviveGrowthAndSorting)
{
    auto node = TDirNode::MakeFolder(QStringLiteral("/data"));
    for (int i = 0; i < 1000; ++i) // sizes in reverse order of names, names of varied length
        node->AddLeaf(QString(i % 7 + 1, QChar(u'a' + i % 26)) + QString::number(i) +
                          QStringLiteral(".x"),
                      1000 - i);
    node->AddLeaf(QString::fromUtf8("\xc3\xa9t\xc3\xa9"), 5000);
    SortTreeBySize(*node);
    ASSERT_EQ(node->Leaves.size(), 1001u);
    EXPECT_EQ(node->Leaves[0].Name(), QString::fromUtf8("\xc3\xa9t\xc3\xa9"));
    for (size_t k = 1; k < node->Leaves.size(); ++k) {
        const int i = 1000 - int(node->Leaves[k].Size);
        EXPECT_EQ(node->Leaves[k].Name(), QString(i % 7 + 1, QChar(u'a' + i % 26)) +
                                              QString::number(i) + QStringLiteral(".x"));
        EXPECT_EQ(node->Leaves[k].Ext(), QStringLiteral(".x"));
    }
    // The kernel never lists a name with a 0 byte; a reader must not store one.
    EXPECT_THROW(node->AddLeafBytes(std::string_view("a\0b", 3), 1, 0, 0), std::invalid_argument);
}

// A file's extension id is stored before its name in 1 to 5 bytes, by its
// size: each width must give back the same id and name, names that start with
// bytes above 0x7F included.
TEST(FileLeaf, ExtensionIdsOfEveryWidthKeepTheirNames)
{
    // Ids are handed out in order: enough new extensions reach 3-byte ids.
    std::vector<TExtId> ids;
    for (int i = 0; i < 20000; ++i)
        ids.push_back(InternExt(QStringLiteral(".w%1").arg(i)));
    ASSERT_GE(ids.back(), TExtId(1) << 14);
    const TExtId small = InternExt(QStringLiteral(".x"));
    const TExtId wide[] = {0, small, ids[0], ids.back()};
    const QString names[] = {QStringLiteral("plain"), QString::fromUtf8("\xc3\xa9t\xc3\xa9"),
                             QStringLiteral("\u0080x"), QString()};
    auto node = TDirNode::MakeFolder(QStringLiteral("/data"));
    for (const TExtId ext : wide) {
        for (const QString &stem : names) {
            const QString name = stem + ExtText(ext);
            const QByteArray bytes = name.toUtf8();
            node->AddLeafBytes(std::string_view(bytes.constData(), size_t(bytes.size())), 1, 0,
                               ext);
        }
    }
    // Entries with 5-byte ids never come from the pool but must decode too.
    node->AddLeafBytes("big", 1, 0, 0xFFFFFFF0u);
    size_t k = 0;
    for (const TExtId ext : wide) {
        for (const QString &stem : names) {
            const TFileLeaf &leaf = node->Leaves[k++];
            EXPECT_EQ(leaf.ExtId(), ext) << k;
            EXPECT_EQ(leaf.Name(), stem + ExtText(ext)) << k;
            EXPECT_EQ(leaf.Ext(), ExtText(ext)) << k;
            EXPECT_EQ(leaf.Parent(), node.get());
        }
    }
    EXPECT_EQ(node->Leaves.back().ExtId(), 0xFFFFFFF0u);
    EXPECT_EQ(node->Leaves.back().NameBytes(), "big");
}

// A leaf finds its folder by the folder's id; ids of destroyed folders are
// handed out again, and a leaf never finds another folder than its own.
TEST(FileLeaf, ParentsHoldWhileOtherTreesComeAndGo)
{
    EXPECT_EQ(TFileLeaf().Parent(), nullptr);
    std::vector<std::unique_ptr<TDirNode>> trees;
    for (int round = 0; round < 6; ++round) {
        for (int t = 0; t < 50; ++t) {
            auto root = TDirNode::MakeFolder(QStringLiteral("/r%1").arg(round));
            for (int c = 0; c < 20; ++c) {
                auto child = TDirNode::MakeChildFolder(QStringLiteral("c%1").arg(c));
                child->AddLeaf(QStringLiteral("f%1.txt").arg(c), c);
                root->AddChild(std::move(child));
            }
            root->AddLeaf(QStringLiteral("top"), 1);
            trees.push_back(std::move(root));
        }
        // Every other tree goes, so the next round takes ids out of order.
        for (size_t i = round % 2; i < trees.size(); i += 2)
            trees[i].reset();
        std::erase(trees, nullptr);
        for (const auto &root : trees) {
            EXPECT_EQ(root->Leaves[0].Parent(), root.get());
            for (const auto &child : root->Children) {
                EXPECT_EQ(child->Leaves[0].Parent(), child.get());
                EXPECT_EQ(child->Leaves[0].FullPath(),
                          root->FullPath() + u'/' + child->Name() + u'/' + child->Leaves[0].Name());
            }
        }
    }
}

// A sub-folder's name is kept in its parent's buffer, beside the files'
// entries: names stay right while the buffer grows, and a root keeps its own.
TEST(DirNode, FolderNamesLiveInTheParentThroughGrowth)
{
    auto root = TDirNode::MakeFolder(QStringLiteral("/r"));
    EXPECT_EQ(root->Name(), QStringLiteral("r"));
    std::vector<QString> names;
    for (int i = 0; i < 300; ++i) {
        names.push_back(QString(i % 9 + 1, QChar(u'a' + i % 26)) + QString::fromUtf8("\xc3\xa9") +
                        QString::number(i));
        auto child = TDirNode::MakeChildFolder(names.back());
        child->AddLeaf(QStringLiteral("in.txt"), 1);
        root->AddChild(std::move(child));
        root->AddLeaf(QStringLiteral("f%1.dat").arg(i), 2); // between the folders' names
    }
    for (size_t i = 0; i < names.size(); ++i) {
        const TDirNode &child = *root->Children[i];
        EXPECT_EQ(child.Name(), names[i]);
        EXPECT_EQ(child.FullPath(), QStringLiteral("/r/") + names[i]);
        EXPECT_EQ(child.Leaves[0].FullPath(),
                  QStringLiteral("/r/") + names[i] + QStringLiteral("/in.txt"));
        EXPECT_EQ(root->Leaves[i].Name(), QStringLiteral("f%1.dat").arg(i));
    }
    // A root that stands for several is named by hand; a path with none keeps "".
    auto all = TDirNode::MakeFolder(QString());
    EXPECT_EQ(all->Name(), QString());
    all->SetName(QStringLiteral("(All Drives)"));
    TDirNode &drive = all->AddChild(TDirNode::MakeFolder(QStringLiteral("/mnt/x")));
    EXPECT_EQ(all->Name(), QStringLiteral("(All Drives)"));
    EXPECT_EQ(drive.Name(), QStringLiteral("x"));
    EXPECT_EQ(drive.FullPath(), QStringLiteral("/mnt/x"));
    // Names are stored 0-terminated; a folder is added under one parent only.
    EXPECT_THROW(TDirNode::MakeChildFolder(QStringLiteral("a") + QChar(0) + u'b'),
                 std::invalid_argument);
    EXPECT_THROW(drive.SetName(QStringLiteral("y")), std::logic_error);
}

// Sparse files can claim any size: totals stop at the largest qint64.
TEST(DirNode, SizesAddWithSaturation)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    struct Case
    {
        qint64 a, b, sum;
    } cases[] = {{1, 2, 3},
                 {kMax, 1, kMax},
                 {kMax, kMax, kMax},
                 {kMax - 5, 5, kMax},
                 {-3, 2, -1},
                 {std::numeric_limits<qint64>::min(), -1, std::numeric_limits<qint64>::min()}};
    for (const Case &c : cases)
        EXPECT_EQ(SaturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;

    auto root = TDirNode::MakeFolder(QStringLiteral("/r"));
    auto sub = TDirNode::MakeChildFolder(QStringLiteral("s"));
    sub->AddLeaf(QStringLiteral("a.img"), kMax);
    sub->AddLeaf(QStringLiteral("b.img"), kMax);
    root->AddLeaf(QStringLiteral("c.img"), kMax);
    root->AddChild(std::move(sub));
    EXPECT_EQ(root->TotalSize, kMax);
    EXPECT_EQ(root->Children[0]->TotalSize, kMax);
    EXPECT_EQ(root->TotalFiles, 3);
    EXPECT_EQ(StatOf(root->ExtStats(), ".img").Bytes, kMax);
    EXPECT_EQ(StatOf(root->ExtStats(), ".img").Files, 3);
    EXPECT_EQ(FilesBySize(*root).TotalBytes, kMax);
}

TEST(DirNode, FreshNodeIsEmptyAndBuiltTreesKeepTheirTotals)
{
    TDirNode fresh;
    EXPECT_EQ(fresh.TotalDirs, 0);
    EXPECT_TRUE(fresh.Name().isEmpty());

    auto root = TDirNode::MakeFolder(QStringLiteral("/"));
    EXPECT_EQ(root->Name(), QStringLiteral("/"));
    auto sub = TDirNode::MakeFolder(QStringLiteral("/docs"));
    sub->AddLeaf(QStringLiteral("Read.ME"), 7);
    root->AddLeaf(QStringLiteral("noext"), 5);
    TDirNode &docs = root->AddChild(std::move(sub));

    EXPECT_EQ(docs.Name(), QStringLiteral("docs"));
    EXPECT_EQ(docs.Parent(), root.get());
    EXPECT_EQ(root->TotalSize, 12);
    EXPECT_EQ(root->TotalFiles, 2);
    EXPECT_EQ(root->TotalDirs, 2);
    EXPECT_EQ(StatOf(root->ExtStats(), ".me").Bytes, 7);
    EXPECT_EQ(StatOf(root->ExtStats(), "(none)").Bytes, 5);
    EXPECT_EQ(root->Leaves[0].FullPath(), QStringLiteral("/noext"));
    EXPECT_EQ(docs.Leaves[0].FullPath(), QStringLiteral("/docs/Read.ME"));
    EXPECT_EQ(docs.Leaves[0].Ext(), QStringLiteral(".me"));
    EXPECT_EQ(root->Leaves[0].Ext(), QString());
}

TEST(DirNode, DestroyingAVeryDeepTreeDoesNotRecurse)
{
    // Built top-down through raw pointers (the tree owns every node).
    auto root = TDirNode::MakeFolder(QStringLiteral("/deep"));
    TDirNode *cur = root.get();
    for (int i = 0; i < 200000; ++i) {
        cur->Children.push_back(TDirNode::MakeFolder(QStringLiteral("/d")));
        cur = cur->Children.back().get();
    }
    root.reset(); // would overflow the stack if destruction recursed
    SUCCEED();
}
