/*
 * Checks Compare, which matches an old and a new scan tree by raw name bytes and records changed
 * files and the folders whose totals or presence differ. FileLines and FolderLines flatten a
 * comparison into sorted text lines, with names passed through Printable, so expectations do not
 * depend on record order. The tests cover the shared fixture, also after re-sorting the new tree,
 * raw name bytes, edge cases of the top folder, very deep trees and empty input, the
 * largest-change lists and percentages, and cancellation through a scan context.
 */
#include "compare/Comparison.h"

#include "ChangeFixture.h"
#include "scan/TreeShaping.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace qs::compare;
using qs::test::BuildTree;
using qs::test::Printable;

namespace {

// Unchanged, and any value not in the switch, falls through to "unchanged".
const char *KindName(TChange kind)
{
    switch (kind) {
    case TChange::Added:
        return "added";
    case TChange::Removed:
        return "removed";
    case TChange::Grown:
        return "grown";
    case TChange::Shrunk:
        return "shrunk";
    case TChange::Unchanged:
        break;
    }
    return "unchanged";
}

// "kind path old new" per changed file, sorted.
QStringList FileLines(const TComparison &c)
{
    QStringList lines;
    for (const TFileDelta &f : c.Files())
        lines << QStringLiteral("%1 %2 %3 %4")
                     .arg(QLatin1String(KindName(f.Kind)), Printable(c.FilePath(f)))
                     .arg(f.OldSize)
                     .arg(f.NewSize);
    // Sorting makes the result independent of the order in which Compare records files.
    lines.sort();
    return lines;
}

// "path kind old new oldFiles newFiles +gained -lost" per folder record, sorted.
QStringList FolderLines(const TComparison &c)
{
    QStringList lines;
    // A folder is known by its index into Folders(); FolderPath, Parent and Children all use that
    // index.
    for (quint32 i = 0; i < c.Folders().size(); ++i) {
        const TFolderDelta &f = c.Folders()[i];
        lines << QStringLiteral("%1 %2 %3 %4 %5 %6 +%7 -%8")
                     .arg(Printable(c.FolderPath(i)), QLatin1String(KindName(f.Kind())))
                     .arg(f.OldSize)
                     .arg(f.NewSize)
                     .arg(f.OldFiles)
                     .arg(f.NewFiles)
                     .arg(f.Gained)
                     .arg(f.Lost);
    }
    lines.sort();
    return lines;
}

} // namespace

TEST(Comparison, FindsEveryChangeOfTheFixtureByRawNameBytes)
{
    const auto oldTree = qs::test::OldFixture();
    // Once as built (listings mostly in the same order) and once with the new
    // tree sorted by size as the window sorts it (no listing in the same order).
    for (const bool sorted : {false, true}) {
        SCOPED_TRACE(sorted ? "new tree sorted by size" : "new tree as listed");
        const auto newTree = qs::test::NewFixture();
        // Sorting by size reorders the new tree's listings, so matching has to find entries by
        // name, not by position.
        if (sorted)
            SortTreeBySize(*newTree);
        const TComparison c = Compare(*oldTree, *newTree);
        ASSERT_FALSE(c.Cancelled());
        // Renames and the case-only change from Notes.txt to notes.txt each show as one removal
        // plus one addition, because names compare as exact bytes; the two caf...txt names are
        // different byte strings, so one grows from 50 to 80 while the other is new.
        EXPECT_EQ(FileLines(c), (QStringList{
                                    "added /data/added/deep/n2 0 60",
                                    "added /data/added/n1 0 40",
                                    "added /data/caf\\xc3\\xa9.txt 0 50",
                                    "added /data/newname.doc 0 700",
                                    "added /data/notes.txt 0 5",
                                    "grown /data/caf\\xe9.txt 50 80",
                                    "grown /data/grow.log 1000 1500",
                                    "grown /data/mixed/bad\\xff dir/z 9 19",
                                    "removed /data/Notes.txt 5 0",
                                    "removed /data/\\xff\\xfe 10 0",
                                    "removed /data/gone.tmp 300 0",
                                    "removed /data/oldname.doc 700 0",
                                    "removed /data/removed/sub/y 20 0",
                                    "removed /data/removed/x 10 0",
                                    "shrunk /data/shrink.bin 5000 4000",
                                }));
        // "docs" only changed its order: it is not there.
        EXPECT_EQ(FolderLines(c), (QStringList{
                                      "/data shrunk 7212 6562 14 13 +1395 -2045",
                                      "/data/added added 0 100 0 2 +100 -0",
                                      "/data/added/deep added 0 60 0 1 +60 -0",
                                      "/data/empty_new added 0 0 0 0 +0 -0",
                                      "/data/empty_old removed 0 0 0 0 +0 -0",
                                      "/data/mixed grown 14 24 2 2 +10 -0",
                                      "/data/mixed/bad\\xff dir grown 9 19 1 1 +10 -0",
                                      "/data/removed removed 30 0 2 0 +0 -30",
                                      "/data/removed/sub removed 20 0 1 0 +0 -20",
                                  }));
        // 855 added + 540 grown bytes make the 1395 gained at the top, and 1045 removed + 1000
        // shrunk make the 2045 lost.
        const TChangeSummary &s = c.Summary();
        EXPECT_EQ(QList<qint64>({s.AddedFiles, s.AddedBytes, s.RemovedFiles, s.RemovedBytes,
                                 s.GrownFiles, s.GrownBytes, s.ShrunkFiles, s.ShrunkBytes,
                                 s.AddedFolders, s.RemovedFolders}),
                  QList<qint64>({5, 855, 6, 1045, 3, 540, 1, 1000, 3, 3}));

        // The records form a tree: each folder's sub-folders and files are its own,
        // folders that exist now point at the new tree's node of the same path.
        for (quint32 i = 0; i < c.Folders().size(); ++i) {
            const TFolderDelta &f = c.Folders()[i];
            // Gained minus lost must equal the size change of the folder; for /data, 1395 - 2045 =
            // -650.
            EXPECT_EQ(f.Gained - f.Lost, f.Delta()) << Printable(c.FolderPath(i)).toStdString();
            for (const quint32 child : c.Children(i))
                EXPECT_EQ(c.Folders()[child].Parent, i);
            for (const TFileDelta &file : c.FilesOf(i))
                EXPECT_EQ(file.Folder, i);
            // A folder still present links to its node in the new tree; a removed one has no node,
            // and InNew is false.
            if (f.Now) {
                EXPECT_EQ(f.Now->FullPath(), c.FolderPath(i));
            } else {
                EXPECT_FALSE(f.InNew);
            }
        }
        EXPECT_EQ(c.Top().Now, newTree.get());
        // The top's direct records are added, empty_new, empty_old, mixed and removed; docs has no
        // record.
        EXPECT_EQ(c.Children(0).size(), 5u);
    }
}

TEST(Comparison, NamesKeepTheirBytes)
{
    const auto oldTree = qs::test::OldFixture();
    const auto newTree = qs::test::NewFixture();
    const TComparison c = Compare(*oldTree, *newTree);
    QList<QByteArray> removedNames;
    for (const TFileDelta &f : c.Files()) {
        // Parent equal to kNoFolder marks the top record, so only files removed directly under
        // /data are kept.
        if (f.Kind == TChange::Removed && c.Folders()[f.Folder].Parent == TComparison::kNoFolder)
            removedNames << QByteArray(c.FileNameBytes(f).data(),
                                       qsizetype(c.FileNameBytes(f).size()));
    }
    std::sort(removedNames.begin(), removedNames.end());
    // Raw bytes come back as stored, including the pair that Printable escapes elsewhere.
    EXPECT_EQ(removedNames,
              (QList<QByteArray>{"Notes.txt", "gone.tmp", "oldname.doc", "\xff\xfe"}));
    for (quint32 i = 0; i < c.Folders().size(); ++i) {
        if (c.FolderName(i).startsWith(QStringLiteral("bad"))) {
            EXPECT_EQ(c.FolderNameBytes(i), std::string_view("bad\xff dir"));
        }
    }
}

TEST(Comparison, EdgeCases)
{
    {
        SCOPED_TRACE("identical trees: only the top, no change");
        // Two separately built but equal trees give one top record, marked unchanged, with the old
        // total of 7212.
        const TComparison c = Compare(*qs::test::OldFixture(), *qs::test::OldFixture());
        EXPECT_EQ(c.Folders().size(), 1u);
        EXPECT_TRUE(c.Files().empty());
        EXPECT_EQ(c.Top().Kind(), TChange::Unchanged);
        EXPECT_EQ(c.Top().OldSize, 7212);
    }
    {
        SCOPED_TRACE("the tops are one folder whatever their paths");
        const auto a = BuildTree(QStringLiteral("/srv/one"), {{"f", 1}});
        const auto b = BuildTree(QStringLiteral("/srv/two"), {{"f", 2}});
        const TComparison c = Compare(*a, *b);
        // The file's path is reported under the new top's path.
        EXPECT_EQ(FileLines(c), QStringList{"grown /srv/two/f 1 2"});
    }
    {
        SCOPED_TRACE("sub-folders of a top that stands for several are matched by path");
        // A top with an empty path and a display name holds whole trees whose own tops carry full
        // paths; these are paired by path, so "/" matches "/" whatever its position.
        auto drives = [](std::initializer_list<const char *> paths) {
            auto root = TDirNode::MakeFolder(QString());
            root->SetName(QStringLiteral("(All Drives)"));
            root->TotalDirs = 0;
            for (const char *path : paths)
                root->AddChild(BuildTree(QString::fromLatin1(path), {{"f", 1}}));
            return root;
        };
        const auto a = drives({"/mnt/x/home", "/"});
        const auto b = drives({"/", "/mnt/y/home"});
        const TComparison c = Compare(*a, *b);
        EXPECT_EQ(FileLines(c),
                  (QStringList{"added /mnt/y/home/f 0 1", "removed /mnt/x/home/f 1 0"}));
        // The top's total stays at 2 bytes and 2 files, yet it gets a record because 1 byte was
        // gained and 1 lost below it.
        EXPECT_EQ(FolderLines(c), (QStringList{"(All Drives) unchanged 2 2 2 2 +1 -1",
                                               "/mnt/x/home removed 1 0 1 0 +0 -1",
                                               "/mnt/y/home added 0 1 0 1 +1 -0"}));
    }
    {
        SCOPED_TRACE("a chain 20,000 folders deep is walked without recursion");
        // Builds 20,000 nested folders all named "d" with one file "bottom" of the given size at
        // the deepest level, built upwards from that file.
        auto chain = [](qint64 size) {
            auto node = TDirNode::MakeFolder(QString());
            node->AddLeaf(QStringLiteral("bottom"), size);
            for (int i = 0; i < 20000; ++i) {
                auto parent = TDirNode::MakeFolder(QString());
                parent->SetName(QStringLiteral("d"));
                node->SetName(QStringLiteral("d"));
                parent->AddChild(std::move(node));
                node = std::move(parent);
            }
            return node;
        };
        const TComparison c = Compare(*chain(1), *chain(3));
        // The total of each folder changes from 1 to 3, so all 20,000 folders and the top get
        // records, while the bottom file is the only file record.
        EXPECT_EQ(c.Folders().size(), 20001u);
        EXPECT_EQ(c.Files().size(), 1u);
        EXPECT_EQ(c.Top().Gained, 2);
    }
}

TEST(Comparison, LargestChangesAndPercentages)
{
    const auto oldTree = qs::test::OldFixture();
    const auto newTree = qs::test::NewFixture();
    const TComparison c = Compare(*oldTree, *newTree);
    auto files = [&c](size_t n, TComparison::TDirection d) {
        QStringList paths;
        for (const quint32 i : c.LargestFiles(n, d))
            paths << Printable(c.FilePath(c.Files()[i]));
        return paths;
    };
    auto folders = [&c](size_t n, TComparison::TDirection d) {
        QStringList paths;
        for (const quint32 i : c.LargestFolders(n, d))
            paths << Printable(c.FolderPath(i));
        return paths;
    };
    using D = TComparison::TDirection;
    // Growth ranks by bytes gained: newname.doc +700, grow.log +500, n2 +60.
    EXPECT_EQ(files(3, D::Growth),
              (QStringList{"/data/newname.doc", "/data/grow.log", "/data/added/deep/n2"}));
    EXPECT_EQ(files(2, D::Loss), (QStringList{"/data/shrink.bin", "/data/oldname.doc"}));
    // Either ranks by the size of the change whatever its sign, so shrink.bin's -1000 comes before
    // newname.doc's +700.
    EXPECT_EQ(files(2, D::Either), (QStringList{"/data/shrink.bin", "/data/newname.doc"}));
    // A limit above the count returns all 15 changed files; a limit of 0 returns none.
    EXPECT_EQ(files(100, D::Either).size(), 15);
    EXPECT_TRUE(files(0, D::Either).isEmpty());
    // The top is never among the folders; unchanged totals are in neither list.
    EXPECT_EQ(folders(10, D::Growth), (QStringList{"/data/added", "/data/added/deep", "/data/mixed",
                                                   "/data/mixed/bad\\xff dir"}));
    EXPECT_EQ(folders(10, D::Loss), (QStringList{"/data/removed", "/data/removed/sub"}));

    const struct
    {
        qint64 oldSize, newSize;
        std::optional<double> percent;
    } cases[] = {
        {100, 150, 50.0}, {200, 0, -100.0}, {0, 0, 0.0}, {0, 5, std::nullopt}, {3, 2, -100.0 / 3}};
    for (const auto &p : cases) {
        // A change from 0 bytes has no percentage unless the size stays 0, which gives 0; 3 to 2
        // bytes gives -100/3, about -33.33.
        const std::optional<double> got = PercentChange(p.oldSize, p.newSize);
        ASSERT_EQ(got.has_value(), p.percent.has_value()) << p.oldSize << " " << p.newSize;
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *p.percent);
        }
    }
}

TEST(Comparison, StopsWhenCancelled)
{
    std::vector<qs::test::TEntry> entries;
    for (int i = 0; i < 500; ++i)
        entries.push_back({"d" + std::to_string(i) + "/f", i});
    const auto a = BuildTree(QStringLiteral("/a"), entries);
    const auto b = BuildTree(QStringLiteral("/a"), {});
    TScanContext context;
    // Cancelling before the call makes Compare stop at once, with Cancelled set and no file
    // records.
    context.Cancel();
    const TComparison c = Compare(*a, *b, &context);
    EXPECT_TRUE(c.Cancelled());
    EXPECT_TRUE(c.Files().empty());
    TScanContext running;
    // With a running context each of the 500 files is reported removed, the 0-byte one in d0
    // included.
    EXPECT_EQ(Compare(*a, *b, &running).Files().size(), 500u);
}
