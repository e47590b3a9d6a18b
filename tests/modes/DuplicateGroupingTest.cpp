// Grouping duplicate files over a flat file list, without widgets: the key, the
// colour, which files form a group, the order and the cap, the two path maps and
// the progress points with their stop.
#include "modes/Duplicates.h"
#include "platform/TextKeys.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct FileSpec
{
    QString name;
    qint64 size;
};

// One folder per file under "/r", so every path differs; `files` lists the
// leaves in the given order.
struct FlatTree
{
    explicit FlatTree(const std::vector<FileSpec> &specs)
    {
        root = TDirNode::MakeFolder(QStringLiteral("/r"));
        for (size_t i = 0; i < specs.size(); ++i) {
            auto dir = TDirNode::MakeChildFolder(QStringLiteral("d%1").arg(i));
            dir->AddLeaf(specs[i].name, specs[i].size);
            root->AddChild(std::move(dir));
        }
        for (const auto &dir : root->Children)
            files.push_back(&dir->Leaves.front());
    }
    std::unique_ptr<TDirNode> root;
    std::vector<TFileLeaf *> files;
};

} // namespace

TEST(Duplicates, KeyAndColourFollowNameWithoutCaseAndSize)
{
    FlatTree t({{"ReadMe.txt", 1024}});
    EXPECT_EQ(MakeDupKey(*t.files[0]), "README.TXT|1024");
    EXPECT_EQ(DupColorFromKey(u"README.TXT|1024"), 0x79AD28u);
}

TEST(Duplicates, WhichFilesFormAGroup)
{
    struct Case
    {
        const char *what;
        std::vector<FileSpec> files;
        // Per group: its FileName and the indexes of its files in order.
        std::vector<std::pair<QString, std::vector<size_t>>> groups;
    };
    const Case cases[] = {
        {"names differing in case only",
         {{"Report.PDF", 10}, {"report.pdf", 10}},
         {{"report.pdf", {0, 1}}}},
        {"equal names, other sizes", {{"a.txt", 10}, {"a.txt", 11}}, {}},
        {"equal sizes, other names", {{"a.txt", 10}, {"b.txt", 10}}, {}},
        {"a name found once", {{"a.txt", 10}}, {}},
        {"third and later join the group of the second",
         {{"x.BIN", 7}, {"other", 7}, {"X.bin", 7}, {"x.bin", 7}, {"X.BIN", 7}},
         {{"X.bin", {0, 2, 3, 4}}}},
        {"empty files group too", {{"e", 0}, {"e", 0}}, {{"e", {0, 1}}}},
        {"sizes in no order",
         {{"a", 5}, {"b", 9}, {"A", 5}, {"B", 9}, {"c", 1}},
         {{"B", {1, 3}}, {"A", {0, 2}}}},
        {"sizes largest first, as the result lists them",
         {{"x", 9}, {"X", 9}, {"y", 5}, {"z", 5}, {"Y", 5}},
         {{"X", {0, 1}}, {"Y", {2, 4}}}},
        {"a name of other letters that upper-cases like an ASCII one",
         {{u"f\u0131le.txt"_s, 3}, {"FILE.txt", 3}, {u"stra\u00DFe"_s, 4}, {u"STRA\u00DFE"_s, 4}},
         {{u"STRA\u00DFE"_s, {2, 3}}, {"FILE.txt", {0, 1}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FlatTree t(c.files);
        TDuplicates d;
        ASSERT_TRUE(BuildDuplicateGroups(t.files, d));
        ASSERT_EQ(d.Groups.size(), c.groups.size());
        qsizetype members = 0;
        for (size_t g = 0; g < c.groups.size(); ++g) {
            const TDupGroup &group = *d.Groups[g];
            EXPECT_EQ(group.FileName, c.groups[g].first);
            ASSERT_EQ(group.Files.size(), c.groups[g].second.size());
            for (size_t i = 0; i < group.Files.size(); ++i)
                EXPECT_EQ(group.Files[i], t.files[c.groups[g].second[i]]);
            EXPECT_EQ(group.Size, group.Files.front()->Size);
            EXPECT_EQ(group.Color, DupColorFromKey(MakeDupKey(*group.Files.front())));
            for (const TFileLeaf *leaf : group.Files) {
                EXPECT_EQ(d.ColorByFileUpper.value(leaf), group.Color);
                EXPECT_EQ(d.GroupByFileUpper.value(leaf), &group);
            }
            members += qsizetype(group.Files.size());
        }
        EXPECT_EQ(d.ColorByFileUpper.size(), members);
        EXPECT_EQ(d.GroupByFileUpper.size(), members);
    }
}

TEST(Duplicates, LargestTotalsFirstAndTheCapDropsTheSmallest)
{
    // 2,001 groups: one of empty files (total 0), the others 2 x (i + 1) bytes,
    // and one of three 1,000,000-byte files that must lead.
    std::vector<FileSpec> specs{{"e", 0}, {"e", 0}};
    for (int i = 0; i < 1999; ++i) {
        specs.push_back({QStringLiteral("f%1").arg(i), i + 1});
        specs.push_back({QStringLiteral("F%1").arg(i), i + 1});
    }
    specs.push_back({"big", 1000000});
    specs.push_back({"BIG", 1000000});
    specs.push_back({"Big", 1000000});
    FlatTree t(specs);
    TDuplicates d;
    ASSERT_TRUE(BuildDuplicateGroups(t.files, d));
    ASSERT_EQ(d.Groups.size(), kMaxDupGroups);
    EXPECT_EQ(d.Groups.front()->Size, 1000000);
    for (size_t g = 1; g < d.Groups.size(); ++g) {
        const auto total = [&](size_t i) {
            return qint64(d.Groups[i]->Files.size()) * d.Groups[i]->Size;
        };
        EXPECT_GE(total(g - 1), total(g));
        EXPECT_NE(d.Groups[g]->FileName, "e");
    }
    // The members of the dropped group are in neither map.
    EXPECT_FALSE(d.ColorByFileUpper.contains(t.files[0]));
    EXPECT_FALSE(d.GroupByFileUpper.contains(t.files[1]));
    EXPECT_EQ(d.ColorByFileUpper.size(), 2 * 1999 + 3);
}

TEST(Duplicates, ProgressEvery800FilesAndAStopEndsAtOnce)
{
    std::vector<FileSpec> specs;
    for (int i = 0; i < 1700; ++i)
        specs.push_back({"same", 5});
    FlatTree t(specs);
    TDuplicates d;
    std::vector<qsizetype> points;
    ASSERT_TRUE(BuildDuplicateGroups(t.files, d, [&](qsizetype done, qsizetype total) {
        EXPECT_EQ(total, 1700);
        points.push_back(done);
        return true;
    }));
    EXPECT_EQ(points, (std::vector<qsizetype>{1, 801, 1601, 1700}));
    ASSERT_EQ(d.Groups.size(), 1u);
    EXPECT_EQ(d.Groups.front()->Files.size(), 1700u);

    // Stopped at the second point: no maps, and the caller is told.
    points.clear();
    EXPECT_FALSE(BuildDuplicateGroups(t.files, d, [&](qsizetype done, qsizetype) {
        points.push_back(done);
        return done < 801;
    }));
    EXPECT_EQ(points, (std::vector<qsizetype>{1, 801}));
    EXPECT_TRUE(d.ColorByFileUpper.isEmpty());

    // Null entries are skipped; an empty list makes nothing.
    std::vector<TFileLeaf *> withNull{t.files[0], nullptr, t.files[1]};
    ASSERT_TRUE(BuildDuplicateGroups(withNull, d));
    ASSERT_EQ(d.Groups.size(), 1u);
    EXPECT_EQ(d.Groups.front()->Files.size(), 2u);
    ASSERT_TRUE(BuildDuplicateGroups({}, d));
    EXPECT_TRUE(d.Groups.empty());
}
