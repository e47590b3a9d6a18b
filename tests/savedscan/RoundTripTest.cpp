/*
 * Checks that a scan tree is written in the saved-scan JSON layout and comes back unchanged when
 * read. Trees are either built by hand with TDirNode calls or scanned from a temporary folder by
 * TDiskScanner. They are written with WriteSavedScan or WriteSavedScanToMemory and read with
 * ReadSavedScan or ReadSavedScanFromMemory. The results are compared through TreeListing, whose
 * sorted lines show any difference in one assertion. Some tests also pin the exact bytes written,
 * gzip output chosen by a .gz suffix, and that TFileSink replaces its target only when Finish is
 * called.
 */
#include "savedscan/ByteStreams.h"
#include "savedscan/SavedScan.h"

#include "TempTree.h"
#include "TreeListing.h"
#include "platform/FileNames.h"
#include "scan/DiskScanner.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qs::savedscan;
using qs::platform::DecodeFileName;
using qs::platform::FileTimeFromUnix;
using qs::test::TempTree;
using qs::test::TreeListing;

namespace {

// Returns the file's bytes, or an empty string when it cannot be opened, so a missing output shows
// up as a failed comparison.
std::string ReadAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// A fixture with the names that trip up writers: bytes that are not UTF-8,
// control characters, quotes and backslashes, non-ASCII, spaces; nested and
// empty folders, an empty file, old and new dates.
void MakeOddTree(const TempTree &t)
{
    // The third argument sets the modification time in Unix seconds; files without one keep the
    // time of creation.
    t.File("a.TXT", 5, 1700000000);
    t.File("bad\xff\xfename", 1, 1600000000);
    t.File("ctl\x01\ttab\"q\\", 2);
    t.File("spa ce/\xc3\xbcn\xc3\xaf.txt", 3000, 1000000000);
    t.File("d1/d2/d3/deep.tar.gz", 123456789);
    t.File("d1/empty", 0);
    t.Dir("emptydir");
    // What the tree keeps besides: sizes on disk, hard links, links and a pipe.
    t.FilledFile("d1/filled", 5000);
    // A second name for d1/filled gives the tree an inode with two links, so the round trip covers
    // the hard-link details the tree keeps.
    ASSERT_EQ(::link(t.Bytes("d1/filled").constData(), t.Bytes("hard").constData()), 0);
    t.Link("d1", "link");
    ::mkfifo(t.Bytes("fifo").constData(), 0600);
}

// Scans with a default-constructed context, so no filter leaves any file out of the tree.
std::unique_ptr<TDirNode> Scan(const QString &path)
{
    TScanContext context;
    TDiskScanner scanner(&context);
    scanner.ResetCounters();
    return scanner.Scan(path);
}

} // namespace

// Pins the exact bytes: the header prefix, the timestamp as the header's last field, then the
// tree, where a folder opens a nested array whose first element is its own entry.
TEST(WriteSavedScan, WritesTheLayoutNcduWrites)
{
    auto root = TDirNode::MakeFolder(QStringLiteral("/data/top"));
    auto sub = TDirNode::MakeChildFolder(QStringLiteral("sub"));
    sub->AddLeaf(QStringLiteral("b"), 0, 0);
    // DecodeFileName keeps the byte that is not UTF-8, so the writer can put it out raw while
    // escaping the quote, backslash, tab and control byte.
    root->AddLeaf(DecodeFileName("a\"q\\\t\x01\xff.Log"), 5,
                  FileTimeFromUnix(1700000000, 999999999));
    // A time of -5 seconds writes no "mtime" at all, as the expected line for "old" shows.
    root->AddLeaf(QStringLiteral("old"), 1, FileTimeFromUnix(-5, 0));
    root->AddChild(std::move(sub));

    // Passing a timestamp of 1797000000 in TSavedScanInfo puts that value in the header.
    const std::string out = WriteSavedScanToMemory(*root, TSavedScanInfo{{}, {}, 1797000000});
    const std::string header = "[1,2,{\"progname\":\"quiltspan\",\"progver\":\"";
    ASSERT_EQ(out.substr(0, header.size()), header);
    // The body starts after the first "},\n", which closes the header object; the +3 skips those
    // three characters.
    const std::string body = out.substr(out.find("},\n") + 3);
    // 23 characters cover the quoted key (11), the colon (1), ten digits and the closing brace.
    EXPECT_EQ(out.substr(out.find("\"timestamp\""), 23), "\"timestamp\":1797000000}");
    // Names as bytes with only what JSON needs escaped; no size for an empty
    // file; whole seconds; no date before 1970 (ncdu refuses negative times).
    EXPECT_EQ(body,
              "[{\"name\":\"/data/top\"},\n"
              "{\"name\":\"a\\\"q\\\\\\t\\u0001\xff.Log\",\"asize\":5,\"mtime\":1700000000},\n"
              "{\"name\":\"old\",\"asize\":1},\n"
              "[{\"name\":\"sub\"},\n"
              "{\"name\":\"b\"}]]]\n");
}

// Both sizes, hard links, a folder's own sizes, device and read error, a pipe
// and the entries the tree leaves out, each in the form ncdu writes it.
TEST(WriteSavedScan, WritesWhatTheTreeKeepsBesidesNamesAndSizes)
{
    auto root = TDirNode::MakeFolder(QStringLiteral("/t"));
    // A folder's own sizes become its "asize" and "dsize"; the sub folder below has a disk size of
    // 0 and so writes no "dsize".
    root->SetOwnSizes(4096, 4096);
    // The top's device is written as "dev"; a leaf on the same device writes none, one on another
    // device writes its own.
    root->SetDevice(2049);
    auto sub = TDirNode::MakeChildFolder(QStringLiteral("sub"));
    sub->SetOwnSizes(6, 0);
    sub->SetReadFailed();
    TFileDetails linked;
    linked.Size = 10000;
    linked.DiskSize = 12288;
    linked.Links = 2;
    linked.Device = 2049;
    linked.Inode = 77;
    root->AddLeaf(QStringLiteral("a"), linked);
    linked.Device = 2050; // another device than the top's
    root->AddLeaf(QStringLiteral("b"), linked);
    TFileDetails pipe;
    // The octal 0010000 is written as "mode":4096 in decimal, together with "notreg".
    pipe.Type = 0010000;
    root->AddLeaf(QStringLiteral("p"), pipe);
    TFileDetails sparse;
    // With only Size set, the sparse file writes "asize" and no "dsize".
    sparse.Size = 1 << 20;
    root->AddLeaf(QStringLiteral("s"), sparse);
    // A link keeps its size and is written with "notreg" and a mode, while the special entry below
    // carries a disk size and no mode.
    root->AddSkippedEntry(TSkippedKind::Link, "l", 3, 0);
    root->AddSkippedEntry(TSkippedKind::Special, "q", 1, 512);
    // Each remaining kind maps to one "excluded" string, and Unreadable to "read_error".
    root->AddSkippedEntry(TSkippedKind::Excluded, "x.sys");
    root->AddSkippedEntry(TSkippedKind::OtherFileSystem, "mnt");
    root->AddSkippedEntry(TSkippedKind::KernelFileSystem, "proc");
    root->AddSkippedEntry(TSkippedKind::FirmLink, "fl");
    root->AddSkippedEntry(TSkippedKind::Unreadable, "u");
    // The child folder is written after every leaf and skipped entry, as the last nested array.
    root->AddChild(std::move(sub));

    const std::string out = WriteSavedScanToMemory(*root, {});
    EXPECT_EQ(out.substr(out.find("},\n") + 3),
              "[{\"name\":\"/t\",\"asize\":4096,\"dsize\":4096,\"dev\":2049},\n"
              "{\"name\":\"a\",\"asize\":10000,\"dsize\":12288,\"ino\":77,\"hlnkc\":true,"
              "\"nlink\":2},\n"
              "{\"name\":\"b\",\"asize\":10000,\"dsize\":12288,\"dev\":2050,\"ino\":77,"
              "\"hlnkc\":true,\"nlink\":2},\n"
              "{\"name\":\"p\",\"notreg\":true,\"mode\":4096},\n"
              "{\"name\":\"s\",\"asize\":1048576},\n"
              "{\"name\":\"l\",\"asize\":3,\"notreg\":true,\"mode\":40960},\n"
              "{\"name\":\"q\",\"asize\":1,\"dsize\":512,\"notreg\":true},\n"
              "{\"name\":\"x.sys\",\"excluded\":\"pattern\"},\n"
              "{\"name\":\"mnt\",\"excluded\":\"otherfs\"},\n"
              "{\"name\":\"proc\",\"excluded\":\"kernfs\"},\n"
              "{\"name\":\"fl\",\"excluded\":\"frmlnk\"},\n"
              "{\"name\":\"u\",\"read_error\":true},\n"
              "[{\"name\":\"sub\",\"asize\":6,\"read_error\":true}]]]\n");

    // Read back, the two names of inode 77 are two files: they lie on two devices.
    const TSavedScan read = ReadSavedScanFromMemory(out);
    ASSERT_TRUE(read.Root);
    EXPECT_EQ(TreeListing(*read.Root), TreeListing(*root));
    EXPECT_EQ(read.Root->Device(), 2049u);
    // Both names of inode 77 count because they lie on different devices: 2 × 10000 + 1048576.
    // Neither the folders' own sizes nor the pipe or skipped entries add to TotalSize.
    EXPECT_EQ(read.Root->TotalSize, 2 * 10000 + (1 << 20));
}

TEST(SavedScanRoundTrip, AScanComesBackAsItWasScanned)
{
    TempTree t;
    MakeOddTree(t);
    const std::unique_ptr<TDirNode> scanned = Scan(t.Path());
    ASSERT_TRUE(scanned);
    const QStringList expected = TreeListing(*scanned);
    const TSavedScanInfo info{{}, {}, 1797000000};

    // Each name is written into its own temporary folder, so the two outputs never meet.
    for (const char *name : {"scan.json", "scan.json.gz"}) {
        SCOPED_TRACE(name);
        TempTree out;
        const QString path = out.Path() + u'/' + QLatin1String(name);
        WriteSavedScan(*scanned, path, info);
        const std::string written = ReadAll(path);
        // The first two bytes are the gzip magic exactly when the name ends in .gz, so the suffix
        // alone chooses compression.
        EXPECT_EQ(written.substr(0, 2) == "\x1f\x8b", QByteArray(name).endsWith(".gz"));

        const TSavedScan read = ReadSavedScan(path);
        ASSERT_TRUE(read.Root);
        // The top keeps the absolute path it was scanned under.
        EXPECT_EQ(read.Root->FullPath(), scanned->FullPath());
        EXPECT_EQ(TreeListing(*read.Root), expected);
        EXPECT_EQ(read.Info.ProgName, QStringLiteral("quiltspan"));
        EXPECT_EQ(read.Info.Timestamp, info.Timestamp);

        // Written again, it is the same file byte for byte.
        EXPECT_EQ(WriteSavedScanToMemory(*read.Root, read.Info),
                  WriteSavedScanToMemory(*scanned, info));
    }
}

TEST(SavedScanRoundTrip, HardLinksMarkedAsGduMarksThemKeepTheirWeights)
{
    // gdu marks the names after the first, without "nlink"; a lone marked name
    // has its bytes carried by a name the file does not hold.
    const std::string gdu = R"([1,2,{},[{"name":"/t"},{"name":"h1","asize":7},)"
                            R"({"name":"h2","asize":7,"ino":5,"hlnkc":true},)"
                            R"([{"name":"sub"},{"name":"h3","asize":7,"ino":5,"hlnkc":true},)"
                            R"({"name":"lone","asize":11,"ino":9,"hlnkc":true}]]])";
    // The document uses the layout the comment above describes, not the one this program writes.
    const TSavedScan read = ReadSavedScanFromMemory(gdu);
    ASSERT_TRUE(read.Root);
    // 7 is h1's bytes alone: h2 and h3 name the same file and weigh nothing, and lone's 11 bytes
    // are not counted.
    EXPECT_EQ(read.Root->TotalSize, 7);
    const std::string written = WriteSavedScanToMemory(*read.Root, read.Info);
    const TSavedScan again = ReadSavedScanFromMemory(written);
    ASSERT_TRUE(again.Root);
    EXPECT_EQ(TreeListing(*again.Root), TreeListing(*read.Root));
    EXPECT_EQ(again.Root->TotalSize, 7);
    // A second write gives the same bytes as the first, so the hard-link marks settle after one
    // trip.
    EXPECT_EQ(WriteSavedScanToMemory(*again.Root, again.Info), written);
}

TEST(SavedScanRoundTrip, AllDrivesKeepsItsShape)
{
    auto root = TDirNode::MakeFolder(QString());
    root->SetName(AllDrivesRootName());
    // The all-drives root counts no folder of its own: its TotalDirs comes only from the drive
    // tops below it.
    root->TotalDirs = 0;
    auto system = TDirNode::MakeFolder(QStringLiteral("/"));
    system->AddLeaf(QStringLiteral("vmlinuz"), 100);
    auto home = TDirNode::MakeFolder(QStringLiteral("/home"));
    auto user = TDirNode::MakeChildFolder(QStringLiteral("user"));
    user->AddLeaf(QStringLiteral("notes.md"), 7);
    home->AddChild(std::move(user));
    root->AddChild(std::move(system));
    root->AddChild(std::move(home));

    const TSavedScan read = ReadSavedScanFromMemory(WriteSavedScanToMemory(*root, {}));
    ASSERT_TRUE(read.Root);
    EXPECT_EQ(TreeListing(*read.Root), TreeListing(*root));
    // 3 folders: "/", "/home" and "user"; the root adds none.
    EXPECT_EQ(read.Root->TotalDirs, 3);
    // A leaf's full path starts from its drive top's absolute name, not from the all-drives root's
    // name.
    EXPECT_EQ(read.Root->Children[1]->Children[0]->Leaves[0].FullPath(),
              QStringLiteral("/home/user/notes.md"));
}

TEST(WriteSavedScan, AFailedWriteLeavesTheOldFileAlone)
{
    TempTree t;
    const QString target = t.Path() + QStringLiteral("/scan.json");
    // The target exists before the sink is made, so the test shows what an abandoned write does to
    // an existing file.
    t.File("scan.json", 0);
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    {
        // Abandoned half-way (an error, a cancel): the target keeps its content
        // and no temporary file is left behind.
        TFileSink sink(target, false);
        // The sink is destroyed without Finish, which must leave "old" in place and remove the
        // partial output.
        sink.Write("[1,2,", 5);
    }
    EXPECT_EQ(ReadAll(target), "old");
    // QDir::Hidden also lists dot-files, so a leftover hidden temporary file would show up here.
    EXPECT_EQ(QDir(t.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{"scan.json"});

    TFileSink sink(target, false);
    sink.Write("new", 3);
    // Only Finish puts the new content in place of the old.
    sink.Finish();
    EXPECT_EQ(ReadAll(target), "new");
    EXPECT_EQ(QDir(t.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{"scan.json"});

    auto root = TDirNode::MakeFolder(QStringLiteral("/x"));
    try {
        // The parent folder does not exist, so opening the output fails before anything is
        // written.
        WriteSavedScan(*root, t.Path() + QStringLiteral("/missing/scan.json"), {});
        ADD_FAILURE() << "wrote into a folder that does not exist";
    } catch (const ESavedScanError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("cannot write")))
            << e.Text().toStdString();
        // A write error carries Offset -1, while the parse error in the set tests carries a
        // positive offset.
        EXPECT_EQ(e.Offset(), -1);
    }
}

TEST(WriteSavedScan, ADeviceIsRefusedNeverWrittenToNorReplaced)
{
    auto root = TDirNode::MakeFolder(QStringLiteral("/x"));
    root->AddLeaf(QStringLiteral("f"), 1);
    try {
        // Refused because /dev/null is a device; the error message says so.
        WriteSavedScan(*root, QStringLiteral("/dev/null"), {});
        ADD_FAILURE() << "wrote to a device";
    } catch (const ESavedScanError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("device, not a regular file")))
            << e.Text().toStdString();
    }
    struct stat st
    {
    };
    // /dev/null is still a character device afterwards, so it was not replaced by a regular file.
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(WriteSavedScan, TheTopFolderIsNamedByAPlainAbsolutePath)
{
    // "." segments, "x/.." and doubled or trailing slashes are resolved, so the path read back is
    // /data/top.
    const auto untidy = TDirNode::MakeFolder(QStringLiteral("/data/./x/../top//"));
    const TSavedScan read = ReadSavedScanFromMemory(WriteSavedScanToMemory(*untidy, {}));
    ASSERT_TRUE(read.Root);
    EXPECT_EQ(read.Root->FullPath(), QStringLiteral("/data/top"));
}

TEST(WriteSavedScan, ARelativeTopFolderReadFromAFileIsSavedAsItWasRead)
{
    // A relative path and "." are kept as read, not turned into absolute paths.
    for (const char *top : {"srv/data", "."}) {
        const std::string file =
            std::string(R"([1,2,{},[{"name":")") + top + R"("},{"name":"a","asize":3}]])";
        const TSavedScan read = ReadSavedScanFromMemory(file);
        const std::string saved = WriteSavedScanToMemory(*read.Root, read.Info);
        const TSavedScan again = ReadSavedScanFromMemory(saved);
        ASSERT_TRUE(again.Root) << top;
        EXPECT_EQ(again.Root->FullPath(), QString::fromUtf8(top)) << top;
        // The leaf's 3 bytes survive, so the relative top still holds its contents.
        EXPECT_EQ(again.Root->TotalSize, 3u) << top;
        EXPECT_EQ(WriteSavedScanToMemory(*again.Root, again.Info), saved) << top;
    }
}
