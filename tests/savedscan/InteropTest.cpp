// Saved scans against the real ncdu and gdu: what they export opens as
// Quiltspan's own scan of the same folder with the totals they show, and what
// Quiltspan exports they read with the totals of their own scans.
#include "savedscan/SavedScan.h"

#include "TempTree.h"
#include "TreeListing.h"
#include "UnreadableFolders.h"
#include "scan/DiskScanner.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qs::savedscan;
using qs::test::TempTree;
using qs::test::TreeListing;

namespace {

struct RunResult
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a program so that it cannot read what the scans here cannot read.
RunResult RunTool(const QString &program, const QStringList &args)
{
    const QStringList command = qs::test::WithoutAccessOverride(program, args);
    QProcess p;
    p.setProgram(command.first());
    p.setArguments(command.mid(1));
    p.start();
    RunResult r;
    if (!p.waitForStarted(10000) || !p.waitForFinished(120000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::string_view View(const QByteArray &bytes)
{
    return std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// What an export adds up to, worked out here from its text (ncdu and gdu write
// one entry a line): its entries, and the sizes of every entry with a
// hard-linked inode once, as ncdu and gdu count them; or, `likeQuiltspan`,
// without folders and symbolic links, which Quiltspan never counts.
struct TExportSums
{
    qint64 Entries = 0;
    qint64 Apparent = 0;
    qint64 Disk = 0;
};

TExportSums SumExport(const QByteArray &json, bool likeQuiltspan)
{
    static const QRegularExpression field(QStringLiteral("\"(asize|dsize|ino|mode)\":(\\d+)"));
    TExportSums sums;
    QSet<qint64> inodes;
    for (const QByteArray &line : json.split('\n')) {
        const qsizetype at = line.indexOf("{\"name\":");
        if (at < 0)
            continue;
        ++sums.Entries;
        const bool folder = at > 0 && line[at - 1] == '[';
        qint64 asize = 0, dsize = 0, ino = -1, mode = 0;
        auto it = field.globalMatch(QString::fromLatin1(line.mid(at)));
        while (it.hasNext()) {
            const auto m = it.next();
            const qint64 value = m.captured(2).toLongLong();
            const QString key = m.captured(1);
            (key == u"asize"   ? asize
             : key == u"dsize" ? dsize
             : key == u"ino"   ? ino
                               : mode) = value;
        }
        const bool link = line.contains("\"notreg\":true") && (mode & 0170000) == 0120000;
        if (line.contains("\"hlnkc\":true") && ino >= 0 && !folder) {
            if (inodes.contains(ino))
                continue;
            inodes.insert(ino);
        }
        if (likeQuiltspan && (folder || link))
            continue;
        sums.Apparent += asize;
        sums.Disk += dsize;
    }
    return sums;
}

// The totals of a tree in both size choices; the tree shows apparent sizes again after.
std::pair<qint64, qint64> Totals(TDirNode &root)
{
    ApplySizeChoice(root, {TSizeKind::OnDisk, false});
    const qint64 disk = root.TotalSize;
    ApplySizeChoice(root, {});
    return {root.TotalSize, disk};
}

class Interop : public testing::Test
{
protected:
    void SetUp() override
    {
        // Odd names, links to a file and to a folder (never counted), a named
        // pipe (a file of size 0), nesting and an empty folder; files whose
        // bytes are on disk and sparse ones; three names of one inode in two
        // folders, one of two names of another (the other is outside), and one
        // name each of two more; a folder that cannot be read; a mount point
        // when the tests run as root.
        t.File("a.TXT", 5, 1700000000);
        t.File("sub/b.bin", 11, 1600000000);
        ASSERT_EQ(::link(t.Bytes("sub/b.bin").constData(), t.Bytes("hard").constData()), 0);
        t.Link("a.TXT", "link");
        t.Link("sub", "dirlink");
        t.File("bad\xff\xfename", 1);
        t.File("ctl\x01\ttab\"q\\", 2);
        t.File("spa ce/\xc3\xbcn\xc3\xaf.txt", 3000);
        t.File("d1/d2/d3/deep.tar.gz", 123456789);
        t.Dir("emptydir");
        ASSERT_EQ(::mkfifo(t.Bytes("fifo").constData(), 0644), 0);
        t.FilledFile("data/x.bin", 10000);
        ASSERT_EQ(::link(t.Bytes("data/x.bin").constData(), t.Bytes("data/y.bin").constData()), 0);
        t.Dir("other");
        ASSERT_EQ(::link(t.Bytes("data/x.bin").constData(), t.Bytes("other/z.bin").constData()), 0);
        outside.FilledFile("solo", 5000);
        ASSERT_EQ(::link(outside.Bytes("solo").constData(), t.Bytes("other/solo.bin").constData()),
                  0);
        t.FilledFile("data/part.img", 8192);
        ASSERT_EQ(::truncate(t.Bytes("data/part.img").constData(), 1 << 20), 0);
        t.FilledFile("locked/secret", 4096);
        ASSERT_EQ(::chmod(t.Bytes("locked").constData(), 0), 0);
        if (::geteuid() == 0) {
            t.Dir("mnt");
            mounted = ::mount("qs-test", t.Bytes("mnt").constData(), "tmpfs", 0, "size=1m") == 0;
            t.FilledFile("mnt/hidden", 100);
        }

        TScanContext context;
        TDiskScanner scanner(&context);
        scanner.ResetCounters();
        {
            const qs::test::TNoAccessOverride unreadable;
            scanned = scanner.Scan(t.Path());
        }
        ASSERT_TRUE(scanned);
        ASSERT_EQ(CountUnreadableFolders(*scanned), 1);
        expected = TreeListing(*scanned);
        exports = std::make_unique<TempTree>();
    }

    void TearDown() override
    {
        if (mounted)
            ::umount2(t.Bytes("mnt").constData(), MNT_DETACH);
        ::chmod(t.Bytes("locked").constData(), 0755);
    }

    static QString Tool(const char *name)
    {
        return QStandardPaths::findExecutable(QLatin1String(name));
    }

    QString Out(const char *name) const { return exports->Path() + u'/' + QLatin1String(name); }

    // ncdu's export of the fixture, made as ncdu -x -e -o or ncdu -x -o.
    QString NcduExport(bool extended)
    {
        const QString file = Out(extended ? "ncdu-e.json" : "ncdu.json");
        QStringList args{QStringLiteral("-x"), QStringLiteral("-o"), file, t.Path()};
        if (extended)
            args.prepend(QStringLiteral("-e"));
        const RunResult r = RunTool(Tool("ncdu"), args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return file;
    }

    TempTree t, outside;
    bool mounted = false;
    std::unique_ptr<TempTree> exports;
    std::unique_ptr<TDirNode> scanned;
    QStringList expected;
};

} // namespace

TEST_F(Interop, NcduExportOpensAsOurScan)
{
    if (Tool("ncdu").isEmpty())
        GTEST_SKIP() << "ncdu is not installed (scripts/setup-deps.sh installs it)";
    for (const bool extended : {true, false}) {
        SCOPED_TRACE(extended ? "ncdu -e -o" : "ncdu -o");
        const TSavedScan read = ReadSavedScan(NcduExport(extended));
        ASSERT_TRUE(read.Root);
        EXPECT_EQ(read.Info.ProgName, QStringLiteral("ncdu"));
        EXPECT_EQ(read.Root->FullPath(), scanned->FullPath());
        if (extended) {
            EXPECT_EQ(TreeListing(*read.Root), expected);
        } else {
            // Without "mode" a pipe cannot be told from a link: both are kept
            // aside as entries of unknown kind. And there are no dates.
            QStringList plain = TreeListing(*scanned, qs::test::TListingTimes::None);
            plain.removeIf([](const QString &l) { return l.startsWith("F ./fifo "); });
            plain << QStringLiteral("S ./fifo special 0 0");
            plain.replaceInStrings(QRegularExpression(QStringLiteral("^(S \\S+) link ")),
                                   QStringLiteral("\\1 special "));
            plain.replaceInStrings(QRegularExpression(QStringLiteral("^(D \\. .*)files=\\d+")),
                                   QStringLiteral("\\1files=%1").arg(scanned->TotalFiles - 1));
            plain.sort();
            EXPECT_EQ(TreeListing(*read.Root, qs::test::TListingTimes::None), plain);
        }
    }
}

// The totals of an ncdu export are those ncdu shows less folders and links, in
// both size choices: each inode once, sizes on disk as ncdu read them.
TEST_F(Interop, NcduExportReadsIntoTheTotalsNcduShows)
{
    if (Tool("ncdu").isEmpty())
        GTEST_SKIP() << "ncdu is not installed (scripts/setup-deps.sh installs it)";
    const QString file = NcduExport(true);
    const TExportSums ncdu = SumExport(ReadFile(file), true);
    TSavedScan read = ReadSavedScan(file);
    ASSERT_TRUE(read.Root);
    const auto [apparent, disk] = Totals(*read.Root);
    EXPECT_EQ(apparent, ncdu.Apparent);
    EXPECT_EQ(disk, ncdu.Disk);
    EXPECT_EQ(Totals(*scanned), std::make_pair(apparent, disk)) << "our own scan";
    EXPECT_EQ(CountUnreadableFolders(*read.Root), 1);
    // The three names of one inode count it once; the name whose twin is
    // outside counts its inode.
    EXPECT_EQ(apparent, 5 + 11 + 1 + 2 + 3000 + 123456789 + 10000 + 5000 + (1 << 20));
    EXPECT_GT(disk, 10000 + 5000 + 8192 - 1);
}

TEST_F(Interop, GduExportOpensAsOurScan)
{
    const QString gdu = Tool("gdu");
    if (gdu.isEmpty())
        GTEST_SKIP() << "gdu is not installed (scripts/setup-deps.sh installs it)";
    const QString file = Out("gdu.json");
    ASSERT_EQ(RunTool(gdu, {QStringLiteral("-x"), QStringLiteral("-n"), QStringLiteral("-p"),
                            QStringLiteral("-o"), file, t.Path()})
                  .exitCode,
              0);
    TSavedScan read = ReadSavedScan(file);
    ASSERT_TRUE(read.Root);
    EXPECT_EQ(read.Info.ProgName, QStringLiteral("gdu"));
    EXPECT_EQ(read.Root->FullPath(), scanned->FullPath());
    // gdu marks the names of a hard-linked inode after the first one it met,
    // whichever that was, and keeps no folder sizes, file types, read errors
    // or excluded entries; it writes a name that is not UTF-8 with U+FFFD in
    // place of the bad bytes (its own losses; ncdu keeps them all). With every
    // name counted, the rest is our scan.
    EXPECT_EQ(read.Root->TotalSize, scanned->TotalSize) << "each inode once";
    ApplySizeChoice(*read.Root, {TSizeKind::Apparent, true});
    ApplySizeChoice(*scanned, {TSizeKind::Apparent, true});
    const auto gduView = [](QStringList lines) {
        lines.removeIf([](const QString &l) { return l.startsWith("S "); });
        for (const char *lost :
             {" own=\\S+", " unread", " type=\\d+", " counted-elsewhere", " links=\\d+"})
            lines.replaceInStrings(QRegularExpression(QLatin1String(lost)), QString());
        lines.replaceInStrings(QStringLiteral("bad\\xff\\xfename"),
                               QStringLiteral("bad\\xef\\xbf\\xbd\\xef\\xbf\\xbdname"));
        lines.sort();
        return lines;
    };
    EXPECT_EQ(gduView(TreeListing(*read.Root)), gduView(TreeListing(*scanned)));
}

// ncdu and gdu read our export and count what they count of their own scans.
TEST_F(Interop, NcduAndGduReadOurExportWithTheirOwnTotals)
{
    const QString ncdu = Tool("ncdu");
    const QString gdu = Tool("gdu");
    if (ncdu.isEmpty() || gdu.isEmpty())
        GTEST_SKIP() << "ncdu or gdu is not installed (scripts/setup-deps.sh installs them)";
    const TExportSums ncduOwn = SumExport(ReadFile(NcduExport(true)), false);
    for (const char *name : {"ours.json", "ours.json.gz"}) {
        SCOPED_TRACE(name);
        const QString file = Out(name);
        WriteSavedScan(*scanned, file, {});

        // Neither ncdu 1.x nor gdu 5 reads gzip itself: a compressed file goes
        // through gzip -dc first, which also shows it is ordinary gzip.
        QString plain = file;
        if (QByteArray(name).endsWith(".gz")) {
            const RunResult unpacked =
                RunTool(QStringLiteral("gzip"), {QStringLiteral("-dc"), file});
            ASSERT_EQ(unpacked.exitCode, 0);
            plain = Out("ours-unpacked.json");
            QFile f(plain);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(unpacked.out);
        }

        // ncdu reads the file and writes it out again: the same entries and
        // the totals of its own scan come back.
        const RunResult again = RunTool(ncdu, {QStringLiteral("-e"), QStringLiteral("-f"), plain,
                                               QStringLiteral("-o"), QStringLiteral("-")});
        ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
        const TExportSums ncduOurs = SumExport(again.out, false);
        EXPECT_EQ(ncduOurs.Entries, ncduOwn.Entries);
        EXPECT_EQ(ncduOurs.Apparent, ncduOwn.Apparent);
        EXPECT_EQ(ncduOurs.Disk, ncduOwn.Disk);
        const TSavedScan back = ReadSavedScanFromMemory(View(again.out));
        ASSERT_TRUE(back.Root);
        EXPECT_EQ(TreeListing(*back.Root), expected);

        // gdu's totals of the file, on disk and apparent, are those of its scan.
        for (const bool apparent : {false, true}) {
            QStringList args{QStringLiteral("-n"), QStringLiteral("-p"), QStringLiteral("-s"),
                             QStringLiteral("--no-prefix")};
            if (apparent)
                args << QStringLiteral("-a");
            const RunResult fromFile =
                RunTool(gdu, args + QStringList{QStringLiteral("-f"), plain});
            const RunResult fromScan =
                RunTool(gdu, args + QStringList{QStringLiteral("-x"), t.Path()});
            ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err.toStdString();
            const auto total = [](const QByteArray &out) {
                return out.trimmed().split(' ').value(0).toLongLong();
            };
            EXPECT_GT(total(fromScan.out), 0);
            EXPECT_EQ(total(fromFile.out), total(fromScan.out)) << apparent;
        }

        // gdu lists the top folder's entries, the hard link and the links marked.
        const RunResult listed =
            RunTool(gdu, {QStringLiteral("-n"), QStringLiteral("-p"), QStringLiteral("-a"),
                          QStringLiteral("--no-prefix"), QStringLiteral("-f"), plain});
        ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
        for (const char *entry : {"a.TXT", "/sub", "/d1", "hard", "/emptydir", "/data"})
            EXPECT_TRUE(listed.out.contains(entry)) << entry << "\n" << listed.out.toStdString();
        EXPECT_TRUE(listed.out.contains("@         5 link")) << listed.out.toStdString();
    }
}

// An ncdu export read and saved again keeps its entries and both of ncdu's
// totals, and reads back as it was read.
TEST_F(Interop, AnExportRoundTripsThroughUsUnchanged)
{
    if (Tool("ncdu").isEmpty())
        GTEST_SKIP() << "ncdu is not installed (scripts/setup-deps.sh installs it)";
    const QString file = NcduExport(true);
    const TSavedScan first = ReadSavedScan(file);
    ASSERT_TRUE(first.Root);
    const std::string once = WriteSavedScanToMemory(*first.Root, first.Info);
    const TExportSums before = SumExport(ReadFile(file), false);
    const TExportSums after = SumExport(QByteArray::fromStdString(once), false);
    EXPECT_EQ(after.Entries, before.Entries);
    EXPECT_EQ(after.Apparent, before.Apparent);
    EXPECT_EQ(after.Disk, before.Disk);
    const TSavedScan second = ReadSavedScanFromMemory(once);
    ASSERT_TRUE(second.Root);
    EXPECT_EQ(TreeListing(*second.Root), TreeListing(*first.Root));
    EXPECT_EQ(second.Info.Timestamp, first.Info.Timestamp);
    EXPECT_EQ(WriteSavedScanToMemory(*second.Root, second.Info), once);
}
