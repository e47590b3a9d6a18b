// Several saved scans read as one result.
#include "savedscan/SavedScan.h"

#include "TempTree.h"
#include "TreeListing.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qs::savedscan;
using qs::test::TreeListing;

namespace {

// Writes the document's bytes unchanged over any earlier file, so a test can replace one of the
// three scans.
void Write(const QString &path, const std::string &doc)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(doc.data(), qint64(doc.size()));
}

// Three scan files in one temporary folder: a plain file, a gzip file written from an all-drives
// result, and a second plain file with the same top, /srv/a.
struct TThreeScans
{
    qs::test::TempTree Folder;
    QStringList Paths{Folder.Path() + "/a.json", Folder.Path() + "/b.json.gz",
                      Folder.Path() + "/c.json"};
    TThreeScans()
    {
        Write(Paths[0], R"([1,2,{"timestamp":100},[{"name":"/srv/a"},{"name":"f","asize":10},)"
                        R"([{"name":"d"},{"name":"g","asize":5}]]])");
        // A saved "(All Drives)" result: each of its drives becomes a top of its own.
        const auto drives = ReadSavedScanFromMemory(
            R"j([1,2,{},[{"name":"(All Drives)"},[{"name":"/"},{"name":"r","asize":1}],)j"
            R"j([{"name":"/home"},[{"name":"u"},{"name":"h","asize":2}]]]])j");
        // The gzip file's header carries timestamp 200; the plain files carry 100 and none.
        WriteSavedScan(*drives.Root, Paths[1], {{}, {}, 200});
        Write(Paths[2], R"([1,2,{},[{"name":"/srv/a"},{"name":"f","asize":1000}]])");
    }
};

} // namespace

TEST(ReadSavedScans, ShowsEachScanAsATopOfItsOwnWithTheTotalsAddedUp)
{
    const TThreeScans scans;
    qint64 lastDone = -1, lastFiles = 0, total = 0;
    const TSavedScanSet set =
        ReadSavedScans(scans.Paths, [&](qint64 done, qint64 all, qint64 files, qint64) {
            EXPECT_GE(done, lastDone);
            EXPECT_GE(files, lastFiles);
            lastDone = done;
            lastFiles = files;
            total = all;
            return true;
        });
    ASSERT_TRUE(set.Root);
    EXPECT_EQ(set.Root->Name(), AllDrivesRootName());
    // The sizes of every leaf in all three files: f and g, r and h, then the second f.
    EXPECT_EQ(set.Root->TotalSize, 10 + 5 + 1 + 2 + 1000);
    EXPECT_EQ(set.Root->TotalFiles, 5);
    // 2 for /srv/a and d, 3 for "/", "/home" and u, and 1 for the last /srv/a.
    EXPECT_EQ(set.Root->TotalDirs, 2 + 3 + 1); // the tops of all three, no count of its own
    QStringList tops;
    for (const auto &child : set.Root->Children)
        tops << child->FullPath();
    // Tops follow the order of the files; the all-drives file gives two tops, and the repeated
    // /srv/a stays a separate top.
    EXPECT_EQ(tops, (QStringList{"/srv/a", "/", "/home", "/srv/a"}));
    EXPECT_EQ(set.Root->Children[2]->Children[0]->Leaves[0].FullPath(),
              QStringLiteral("/home/u/h"));
    ASSERT_EQ(set.Infos.size(), 3u);
    EXPECT_EQ(set.Infos[0].Timestamp, 100);
    EXPECT_EQ(set.Infos[1].Timestamp, 200);
    EXPECT_EQ(set.Infos[2].Timestamp, 0);
    qint64 bytes = 0;
    for (const QString &path : scans.Paths)
        bytes += QFileInfo(path).size();
    // The total is the sum of the files' sizes on disk, so the gzip file counts by its compressed
    // bytes.
    EXPECT_EQ(total, bytes);
    EXPECT_EQ(lastDone, bytes);

    // The result saves and reads back as it is.
    const std::string saved = WriteSavedScanToMemory(*set.Root, {});
    EXPECT_EQ(TreeListing(*ReadSavedScanFromMemory(saved).Root), TreeListing(*set.Root));

    // One file is read as it stands.
    const TSavedScanSet one = ReadSavedScans({scans.Paths[0]});
    EXPECT_EQ(one.Root->FullPath(), QStringLiteral("/srv/a"));
    EXPECT_EQ(one.Infos.size(), 1u);
}

TEST(ReadSavedScans, AFailureNamesItsFileAndStopGivesNothing)
{
    TThreeScans scans;
    // A negative "asize" makes the third file fail to parse.
    Write(scans.Paths[2], R"([1,2,{},[{"name":"/x"},{"name":"f","asize":-1}]])");
    try {
        ReadSavedScans(scans.Paths);
        ADD_FAILURE() << "no error";
    } catch (const ESavedScanError &e) {
        // The message starts with the failing file's path, then names the field.
        EXPECT_TRUE(e.Message().startsWith(scans.Paths[2] + QStringLiteral(": \"asize\"")))
            << e.Text().toStdString();
        EXPECT_GT(e.Offset(), 0);
    }
    // A file that does not exist fails the whole set too.
    scans.Paths[2] = scans.Folder.Path() + QStringLiteral("/missing.json");
    EXPECT_THROW(ReadSavedScans(scans.Paths), ESavedScanError);

    scans.Paths.removeLast();
    // A callback that returns false stops reading, and the result has no root.
    EXPECT_FALSE(
        ReadSavedScans(scans.Paths, [](qint64, qint64, qint64, qint64) { return false; }).Root);
}
