#include "scan/ScanModel.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(leaf.Modified, 0.0);
}

TEST(DirNode, FreshNodeIsEmptyAndBuiltTreesKeepTheirTotals)
{
    TDirNode fresh;
    EXPECT_EQ(fresh.TotalDirs, 0);
    EXPECT_TRUE(fresh.Name.isEmpty());

    auto root = TDirNode::MakeFolder(QStringLiteral("/"));
    EXPECT_EQ(root->Name, QStringLiteral("/"));
    auto sub = TDirNode::MakeFolder(QStringLiteral("/docs"));
    sub->AddLeaf(QStringLiteral("Read.ME"), 7);
    root->AddLeaf(QStringLiteral("noext"), 5);
    TDirNode &docs = root->AddChild(std::move(sub));

    EXPECT_EQ(docs.Name, QStringLiteral("docs"));
    EXPECT_EQ(docs.Parent(), root.get());
    EXPECT_EQ(root->TotalSize, 12);
    EXPECT_EQ(root->TotalFiles, 2);
    EXPECT_EQ(root->TotalDirs, 2);
    EXPECT_EQ(StatOf(root->ExtStats, ".me").Bytes, 7);
    EXPECT_EQ(StatOf(root->ExtStats, "(none)").Bytes, 5);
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
