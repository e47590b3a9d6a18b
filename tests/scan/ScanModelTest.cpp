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

namespace {

TFileDetails Details(qint64 size, qint64 diskSize, quint64 links = 1, quint64 inode = 0,
                     quint32 type = TFileDetails::kRegularFile)
{
    TFileDetails d;
    d.Size = size;
    d.DiskSize = diskSize;
    d.Links = links;
    d.Inode = inode;
    d.Device = links > 1 ? 2049 : 0;
    d.Type = type;
    return d;
}

} // namespace

// A leaf's Size shows the chosen size and its entry keeps the other one: every
// switch, in any order, gives back both sizes exactly, leaves the names and
// dates beside them intact and keeps the folder's total the sum of the shown
// sizes. The cases cover each form of the entry: the widths of the varint that
// is swapped in place, sizes on disk above and below the apparent size and not
// in whole blocks, files that are not regular and files with several names.
TEST(FileLeaf, BothSizesSurviveEverySwitchOfTheSizeChoice)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    const std::vector<TFileDetails> files{
        Details(0, 0),
        Details(1, 4096),
        Details(63, 512),                // both fit one byte
        Details(64, 512),                // the apparent size needs a second byte
        Details(5000, 8192),             //
        Details(1 << 20, 0),             // sparse: nothing on disk
        Details(100, 1 << 30),           // preallocated: more on disk than in it
        Details(kMax, 0),                // the widest apparent size
        Details(4096, kMax / 512 * 512), // the widest size on disk
        Details(10, 700),                // not whole blocks
        Details(0, 0, 1, 0, 0010000),    // a pipe
        Details(3000, 4096, 3, 77),      // several names
        Details(-5, 0),                  // a size no file system gives, kept as given
    };
    auto top = TDirNode::MakeFolder(QStringLiteral("/t"));
    auto sub = TDirNode::MakeChildFolder(QStringLiteral("sub"));
    for (size_t i = 0; i < files.size(); ++i) {
        const QString name = QStringLiteral("f%1.e%2").arg(i).arg(i * 37);
        (i % 2 ? *top : *sub).AddLeaf(name, files[i], FILETIME(1000 + i));
    }
    top->AddChild(std::move(sub));

    const std::vector<TSizeChoice> choices{
        {TSizeKind::OnDisk, false}, {TSizeKind::OnDisk, true},    {TSizeKind::Apparent, true},
        {TSizeKind::OnDisk, false}, {TSizeKind::Apparent, false}, {TSizeKind::Apparent, false},
    };
    for (const TSizeChoice &choice : choices) {
        SCOPED_TRACE(testing::Message() << "disk " << (choice.Kind == TSizeKind::OnDisk)
                                        << " every name " << choice.EveryName);
        ApplySizeChoice(*top, choice);
        qint64 total = 0;
        for (const TDirNode *node : {top.get(), top->Children[0].get()}) {
            EXPECT_EQ(node->SizeChoice(), choice);
            qint64 own = 0;
            for (const TFileLeaf &leaf : node->Leaves) {
                const size_t i = size_t(leaf.ModifiedFT - 1000);
                ASSERT_LT(i, files.size());
                EXPECT_EQ(leaf.Name(), QStringLiteral("f%1.e%2").arg(i).arg(i * 37));
                EXPECT_EQ(leaf.Ext(), QStringLiteral(".e%1").arg(i * 37));
                const TFileDetails d = leaf.Details();
                EXPECT_EQ(d.Size, files[i].Size) << i;
                EXPECT_EQ(d.DiskSize, files[i].DiskSize) << i;
                EXPECT_EQ(d.Links, files[i].Links) << i;
                EXPECT_EQ(d.Inode, files[i].Inode) << i;
                EXPECT_EQ(d.Type, files[i].Type) << i;
                EXPECT_EQ(leaf.IsHardLink(), files[i].Links > 1);
                EXPECT_EQ(leaf.Size,
                          choice.Kind == TSizeKind::OnDisk ? files[i].DiskSize : files[i].Size)
                    << i;
                EXPECT_EQ(leaf.SizeOf(TSizeKind::OnDisk), files[i].DiskSize);
                own = SaturatingAdd(own, leaf.Size);
            }
            total = SaturatingAdd(total, own);
        }
        EXPECT_EQ(top->TotalSize, total);
        EXPECT_EQ(top->TotalFiles, qint64(files.size()));
    }
}

// Of the names of one inode the first in path order carries its bytes,
// whatever order the names come in: folder names compare component by
// component ("a" before "a-b" before "b", though '-' sorts before '/'), bytes
// above 0x7F after ASCII. The others weigh 0 unless every name is counted;
// inodes of different devices are different files.
TEST(HardLinks, TheFirstNameInPathOrderCarriesTheBytes)
{
    auto top = TDirNode::MakeFolder(QStringLiteral("/t"));
    auto a = TDirNode::MakeChildFolder(QStringLiteral("a"));
    auto ab = TDirNode::MakeChildFolder(QStringLiteral("a-b"));
    auto b = TDirNode::MakeChildFolder(QStringLiteral("b"));
    auto other = Details(700, 1024, 2, 5);
    other.Device = 99; // the same inode number on another device
    b->AddLeaf(QStringLiteral("x"), Details(1000, 4096, 4, 5));
    ab->AddLeaf(QStringLiteral("y"), Details(1000, 4096, 4, 5));
    a->AddLeaf(QString::fromUtf8("\xc3\xa9"), Details(1000, 4096, 4, 5));
    a->AddLeaf(QStringLiteral("z"), Details(1000, 4096, 4, 5));
    a->AddLeaf(QStringLiteral("w"), other);
    top->AddLeaf(QStringLiteral("plain"), Details(1, 4096));
    std::vector<TLeafRef> names{
        {b.get(), 0}, {a.get(), 0}, {ab.get(), 0}, {a.get(), 1}, {a.get(), 2}};
    TDirNode *pb = &top->AddChild(std::move(b)); // added out of path order
    TDirNode *pa = &top->AddChild(std::move(a));
    TDirNode *pab = &top->AddChild(std::move(ab));
    EXPECT_EQ(top->TotalSize, 1 + 4 * 1000 + 700);

    CountHardLinksOnce(names, true);
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(pa->Leaves[1].CountedAtAnotherName()) << "a/z is first in path order";
    EXPECT_TRUE(pa->Leaves[0].CountedAtAnotherName()) << "a/\xc3\xa9 sorts after a/z";
    EXPECT_TRUE(pab->Leaves[0].CountedAtAnotherName());
    EXPECT_TRUE(pb->Leaves[0].CountedAtAnotherName());
    EXPECT_FALSE(pa->Leaves[2].CountedAtAnotherName()) << "another device's inode";
    EXPECT_EQ(pa->Leaves[0].Size, 0);
    EXPECT_EQ(pa->Leaves[0].SizeOf(TSizeKind::Apparent), 1000) << "listed with its size";
    EXPECT_EQ(pa->TotalSize, 1000 + 700);
    EXPECT_EQ(pab->TotalSize, 0);
    EXPECT_EQ(pb->TotalSize, 0);
    EXPECT_EQ(top->TotalSize, 1 + 1000 + 700);
    EXPECT_EQ(top->TotalFiles, 6) << "every name is listed";

    ApplySizeChoice(*top, {TSizeKind::OnDisk, false});
    EXPECT_EQ(top->TotalSize, 4096 + 4096 + 1024);
    ApplySizeChoice(*top, {TSizeKind::OnDisk, true});
    EXPECT_EQ(top->TotalSize, 4096 + 4 * 4096 + 1024);
    EXPECT_EQ(pb->TotalSize, 4096);
    ApplySizeChoice(*top, {});
    EXPECT_EQ(top->TotalSize, 1 + 1000 + 700);
}

// What a folder keeps besides its files: its own sizes (held within their
// fields' range), whether it was read, and the entries the tree leaves out.
TEST(DirNode, KeepsItsOwnSizesAndSkippedEntries)
{
    auto top = TDirNode::MakeFolder(QStringLiteral("/t"));
    auto sub = TDirNode::MakeChildFolder(QStringLiteral("sub"));
    sub->SetOwnSizes(4096, 4096);
    sub->SetReadFailed();
    sub->AddSkippedEntry(TSkippedKind::Link, "to\xff", 23, 0);
    sub->AddSkippedEntry(TSkippedKind::OtherFileSystem, "mnt");
    sub->AddSkippedEntry(TSkippedKind::Excluded, "a.sys", 5, 4096);
    top->SetOwnSizes(qint64(1) << 40, 1000);
    top->SetDevice(2049);
    TDirNode &kept = top->AddChild(std::move(sub));

    EXPECT_EQ(kept.OwnSize(), 4096);
    EXPECT_EQ(kept.OwnDiskSize(), 4096);
    EXPECT_TRUE(kept.ReadFailed());
    EXPECT_EQ(kept.Name(), QStringLiteral("sub"));
    EXPECT_EQ(kept.FullPath(), QStringLiteral("/t/sub"));
    const std::vector<TSkippedEntry> skipped = kept.SkippedEntries();
    ASSERT_EQ(skipped.size(), 3u);
    EXPECT_EQ(skipped[0].Kind, TSkippedKind::Link);
    EXPECT_EQ(skipped[0].Name, "to\xff");
    EXPECT_EQ(skipped[0].Size, 23);
    EXPECT_EQ(skipped[1].Kind, TSkippedKind::OtherFileSystem);
    EXPECT_EQ(skipped[1].Name, "mnt");
    EXPECT_EQ(skipped[2].Size, 5);
    EXPECT_EQ(skipped[2].DiskSize, 4096);
    EXPECT_EQ(kept.TotalFiles, 0) << "skipped entries are no files";
    EXPECT_EQ(kept.TotalSize, 0);

    EXPECT_EQ(top->OwnSize(), 0xFFFFFFFF);
    EXPECT_EQ(top->OwnDiskSize(), 1024) << "whole blocks of 512 bytes";
    EXPECT_EQ(top->Device(), 2049u);
    EXPECT_FALSE(top->ReadFailed());
    EXPECT_FALSE(top->HasSkippedEntries());
    EXPECT_EQ(CountUnreadableFolders(*top), 1);
    EXPECT_THROW(top->AddSkippedEntry(TSkippedKind::Link, std::string_view("a\0b", 3)),
                 std::invalid_argument);
}
