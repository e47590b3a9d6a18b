// Shaping a finished tree for display: every folder's sub-folders and files in
// size order (files of equal size in scan order), and the flat list of all
// files largest first, also for trees too deep for recursion.
#include "scan/TreeShaping.h"
#include "scan/ScanModel.h"

#include <gtest/gtest.h>

namespace {

QStringList LeafNames(const TDirNode &dir)
{
    QStringList names;
    for (const TFileLeaf &leaf : dir.Leaves)
        names << leaf.Name();
    return names;
}

QStringList ChildNames(const TDirNode &dir)
{
    QStringList names;
    for (const auto &child : dir.Children)
        names << child->Name();
    return names;
}

// root: files a(10) b(30) c(10) d(30); folders small (x 5), big (y 1, z 50 in sub
// "deep"), mid (w 20).
std::unique_ptr<TDirNode> MixedTree()
{
    auto small = TDirNode::MakeChildFolder(QStringLiteral("small"));
    small->AddLeaf(QStringLiteral("x"), 5);
    auto deep = TDirNode::MakeChildFolder(QStringLiteral("deep"));
    deep->AddLeaf(QStringLiteral("z"), 50);
    auto big = TDirNode::MakeChildFolder(QStringLiteral("big"));
    big->AddLeaf(QStringLiteral("y"), 1);
    big->AddChild(std::move(deep));
    auto mid = TDirNode::MakeChildFolder(QStringLiteral("mid"));
    mid->AddLeaf(QStringLiteral("w"), 20);
    auto root = TDirNode::MakeFolder(QStringLiteral("/data"));
    for (const auto &[name, size] : {std::pair{"a", 10}, {"b", 30}, {"c", 10}, {"d", 30}})
        root->AddLeaf(QString::fromLatin1(name), size);
    root->AddChild(std::move(small));
    root->AddChild(std::move(big));
    root->AddChild(std::move(mid));
    return root;
}

} // namespace

TEST(TreeShaping, SortsFoldersAndFilesLargestFirstKeepingEqualFilesInScanOrder)
{
    std::unique_ptr<TDirNode> root = MixedTree();
    const TDirNode *big = root->Children[1].get();
    SortTreeBySize(*root);

    EXPECT_EQ(ChildNames(*root), QStringList({"big", "mid", "small"}));
    EXPECT_EQ(LeafNames(*root), QStringList({"b", "d", "a", "c"}));
    // Nodes keep their addresses; files keep their names, sizes and parents.
    EXPECT_EQ(root->Children[0].get(), big);
    EXPECT_EQ(LeafNames(*big), QStringList{"y"});
    EXPECT_EQ(ChildNames(*big), QStringList{"deep"});
    for (const TFileLeaf &leaf : root->Leaves) {
        EXPECT_EQ(leaf.Parent(), root.get());
        EXPECT_EQ(leaf.FullPath(), "/data/" + leaf.Name());
    }
    EXPECT_EQ(root->Leaves[0].Size, 30);
    EXPECT_EQ(root->Leaves[3].Size, 10);
}

TEST(TreeShaping, FlatListHoldsEveryFileLargestFirstWithTheirTotal)
{
    std::unique_ptr<TDirNode> root = MixedTree();
    SortTreeBySize(*root);
    const TFileList list = FilesBySize(*root);
    QList<qint64> sizes;
    for (const TFileLeaf *leaf : list.Files)
        sizes << leaf->Size;
    EXPECT_EQ(sizes, QList<qint64>({50, 30, 30, 20, 10, 10, 5, 1}));
    EXPECT_EQ(list.Files.front()->FullPath(), "/data/big/deep/z");
    EXPECT_EQ(list.TotalBytes, 156);

    const std::unique_ptr<TDirNode> empty = TDirNode::MakeFolder(QStringLiteral("/empty"));
    SortTreeBySize(*empty);
    EXPECT_TRUE(FilesBySize(*empty).Files.empty());
    EXPECT_EQ(FilesBySize(*empty).TotalBytes, 0);
}

TEST(TreeShaping, AChainDeeperThanTheCallStackIsShaped)
{
    // 200,000 nested folders, a file at the bottom and one beside each of the
    // first levels: recursion would overflow the stack.
    constexpr int kDepth = 200000;
    std::unique_ptr<TDirNode> node = TDirNode::MakeChildFolder(QStringLiteral("d"));
    node->AddLeaf(QStringLiteral("bottom"), 7);
    for (int level = 1; level < kDepth; ++level) {
        auto parent = TDirNode::MakeChildFolder(QStringLiteral("d"));
        if (level > kDepth - 3)
            parent->AddLeaf(QStringLiteral("f"), level);
        parent->AddChild(std::move(node));
        node = std::move(parent);
    }
    auto root = TDirNode::MakeFolder(QStringLiteral("/chain"));
    root->AddChild(std::move(node));
    SortTreeBySize(*root);
    const TFileList list = FilesBySize(*root);
    ASSERT_EQ(list.Files.size(), 3u);
    EXPECT_EQ(list.Files.back()->Name(), "bottom");
    EXPECT_EQ(list.TotalBytes, 7 + (kDepth - 1) + (kDepth - 2));
}
