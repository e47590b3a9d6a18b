// Saved scans against the real ncdu and gdu: what they export opens as
// Quiltspan's own scan of the same folder, and what Quiltspan exports they read.
#include "savedscan/SavedScan.h"

#include "TempTree.h"
#include "TreeListing.h"
#include "scan/DiskScanner.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>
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

RunResult RunTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProgram(program);
    p.setArguments(args);
    p.start();
    RunResult r;
    if (!p.waitForStarted(10000) || !p.waitForFinished(120000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

class Interop : public testing::Test
{
protected:
    void SetUp() override
    {
        // Odd names, links to a file and to a folder (never counted), a hard link
        // (counted at each name), a named pipe (a file of size 0), nesting and an
        // empty folder.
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

        TScanContext context;
        TDiskScanner scanner(&context);
        scanner.ResetCounters();
        scanned = scanner.Scan(t.Path());
        ASSERT_TRUE(scanned);
        expected = TreeListing(*scanned);
        exports = std::make_unique<TempTree>();
    }

    static QString Tool(const char *name)
    {
        return QStandardPaths::findExecutable(QLatin1String(name));
    }

    QString Out(const char *name) const { return exports->Path() + u'/' + QLatin1String(name); }

    TempTree t;
    std::unique_ptr<TempTree> exports;
    std::unique_ptr<TDirNode> scanned;
    QStringList expected;
};

} // namespace

TEST_F(Interop, NcduExportOpensAsOurScan)
{
    const QString ncdu = Tool("ncdu");
    if (ncdu.isEmpty())
        GTEST_SKIP() << "ncdu is not installed (scripts/setup-deps.sh installs it)";
    for (const bool extended : {true, false}) {
        SCOPED_TRACE(extended ? "ncdu -e -o" : "ncdu -o");
        const QString file = Out(extended ? "ncdu-e.json" : "ncdu.json");
        QStringList args{QStringLiteral("-o"), file, t.Path()};
        if (extended)
            args.prepend(QStringLiteral("-e"));
        ASSERT_EQ(RunTool(ncdu, args).exitCode, 0);
        const TSavedScan read = ReadSavedScan(file);
        ASSERT_TRUE(read.Root);
        EXPECT_EQ(read.Info.ProgName, QStringLiteral("ncdu"));
        EXPECT_EQ(read.Root->FullPath(), scanned->FullPath());
        if (extended) {
            EXPECT_EQ(TreeListing(*read.Root), expected);
        } else {
            // Without "mode" a pipe cannot be told from a link, so it is left
            // out with the links; and there are no dates.
            QStringList withoutPipe = TreeListing(*scanned, qs::test::TListingTimes::None);
            withoutPipe.removeIf([](const QString &l) { return l.startsWith("F ./fifo "); });
            withoutPipe.replaceInStrings(QRegularExpression(QStringLiteral("^D \\. .*")),
                                         QStringLiteral("D . size=%1 files=%2 dirs=%3 exts=%4")
                                             .arg(scanned->TotalSize)
                                             .arg(scanned->TotalFiles - 1)
                                             .arg(scanned->TotalDirs)
                                             .arg(scanned->ExtStats().Count()));
            const QStringList got = TreeListing(*read.Root, qs::test::TListingTimes::None);
            EXPECT_EQ(got, withoutPipe);
        }
    }
}

TEST_F(Interop, GduExportOpensAsOurScan)
{
    const QString gdu = Tool("gdu");
    if (gdu.isEmpty())
        GTEST_SKIP() << "gdu is not installed (scripts/setup-deps.sh installs it)";
    const QString file = Out("gdu.json");
    ASSERT_EQ(RunTool(gdu, {QStringLiteral("-n"), QStringLiteral("-p"), QStringLiteral("-o"), file,
                            t.Path()})
                  .exitCode,
              0);
    const TSavedScan read = ReadSavedScan(file);
    ASSERT_TRUE(read.Root);
    EXPECT_EQ(read.Info.ProgName, QStringLiteral("gdu"));
    EXPECT_EQ(read.Root->FullPath(), scanned->FullPath());
    // gdu writes a name that is not UTF-8 with U+FFFD in place of the bad bytes
    // (its own loss; ncdu keeps the bytes).
    QStringList gduNames = expected;
    gduNames.replaceInStrings(QStringLiteral("bad\\xff\\xfename"),
                              QStringLiteral("bad\\xef\\xbf\\xbd\\xef\\xbf\\xbdname"));
    gduNames.sort();
    EXPECT_EQ(TreeListing(*read.Root), gduNames);
}

TEST_F(Interop, NcduAndGduReadOurExport)
{
    const QString ncdu = Tool("ncdu");
    const QString gdu = Tool("gdu");
    if (ncdu.isEmpty() || gdu.isEmpty())
        GTEST_SKIP() << "ncdu or gdu is not installed (scripts/setup-deps.sh installs them)";
    for (const char *name : {"ours.json", "ours.json.gz"}) {
        SCOPED_TRACE(name);
        const QString file = Out(name);
        WriteSavedScan(*scanned, file, {});

        // ncdu reads the file and writes it out again: the same entries come back.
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
        const RunResult again = RunTool(ncdu, {QStringLiteral("-e"), QStringLiteral("-f"), plain,
                                               QStringLiteral("-o"), QStringLiteral("-")});
        ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
        const TSavedScan back = ReadSavedScanFromMemory(
            std::string_view(again.out.constData(), static_cast<size_t>(again.out.size())));
        ASSERT_TRUE(back.Root);
        EXPECT_EQ(TreeListing(*back.Root), expected);

        // gdu reads it and lists the top folder's entries.
        const RunResult listed =
            RunTool(gdu, {QStringLiteral("-n"), QStringLiteral("-p"), QStringLiteral("-a"),
                          QStringLiteral("--no-prefix"), QStringLiteral("-f"), plain});
        ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
        for (const char *entry : {"a.TXT", "/sub", "/d1", "hard", "/emptydir"})
            EXPECT_TRUE(listed.out.contains(entry)) << entry << "\n" << listed.out.toStdString();
        EXPECT_FALSE(listed.out.contains("link")) << listed.out.toStdString();
    }
}

TEST_F(Interop, AnExportRoundTripsThroughUsUnchanged)
{
    const QString ncdu = Tool("ncdu");
    if (ncdu.isEmpty())
        GTEST_SKIP() << "ncdu is not installed (scripts/setup-deps.sh installs it)";
    const QString file = Out("ncdu-e.json");
    ASSERT_EQ(RunTool(ncdu, {QStringLiteral("-e"), QStringLiteral("-o"), file, t.Path()}).exitCode,
              0);
    const TSavedScan first = ReadSavedScan(file);
    ASSERT_TRUE(first.Root);
    const std::string once = WriteSavedScanToMemory(*first.Root, first.Info);
    const TSavedScan second = ReadSavedScanFromMemory(once);
    ASSERT_TRUE(second.Root);
    EXPECT_EQ(TreeListing(*second.Root), TreeListing(*first.Root));
    EXPECT_EQ(second.Info.Timestamp, first.Info.Timestamp);
    EXPECT_EQ(WriteSavedScanToMemory(*second.Root, second.Info), once);
}
