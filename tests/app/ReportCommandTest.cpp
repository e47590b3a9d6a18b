// quiltspan --compare OLD NEW --report run as a user runs it: the real
// executable, no display, two saved scans of the comparison fixture.
#include "ChangeFixture.h"
#include "ProgramRun.h"
#include "TempTree.h"
#include "compare/ChangeReport.h"
#include "savedscan/SavedScan.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using qs::test::RunProgram;
using qs::test::RunResult;
using qs::test::TempTree;

namespace {

struct TSavedPair
{
    TempTree Folder;
    QString Old = Folder.Path() + QStringLiteral("/old.json.gz");
    QString New = Folder.Path() + QStringLiteral("/new.json");
    std::unique_ptr<TDirNode> OldTree = qs::test::OldFixture();
    std::unique_ptr<TDirNode> NewTree = qs::test::NewFixture();

    TSavedPair()
    {
        qs::savedscan::WriteSavedScan(*OldTree, Old, {{}, {}, 1690000000});
        qs::savedscan::WriteSavedScan(*NewTree, New, {{}, {}, 1700000000});
    }
};

} // namespace

TEST(ReportCommand, ReportsTheChangesBetweenTwoSavedScansWithoutAnyGuiLibrary)
{
    const TSavedPair pair;
    QProcessEnvironment env;
    env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    const RunResult text = RunProgram(
        {QStringLiteral("--compare"), pair.Old, pair.New, QStringLiteral("--report")}, env);
    // The child gets TZ=UTC so its report times match the in-process report below; LD_DEBUG=files
    // makes the dynamic loader list every library it loads on stderr.
    ASSERT_EQ(text.status, 0) << text.err.toStdString();
    // Without this check, a loader that ignored LD_DEBUG would leave stderr empty and the absence
    // checks below would pass without proving anything.
    EXPECT_TRUE(text.err.contains("libQt6Core")) << "LD_DEBUG gave no list";
    for (const char *gui : {"libQt6Gui", "libQt6Widgets", "quiltspan-window"})
        EXPECT_FALSE(text.err.contains(gui)) << gui;

    // The same report made here from the trees before they were saved: what
    // the files carry (names that are not UTF-8 included) changes nothing.
    qputenv("TZ", "UTC");
    // tzset makes this process apply the TZ just set, so both reports format the scan times in
    // UTC.
    tzset();
    using namespace qs::compare;
    // The timestamps must equal those written in TSavedPair, because the child reads them back
    // from the files.
    const QByteArray expected = ChangeReport(
        Compare(*pair.OldTree, *pair.NewTree), DescribeSide(pair.Old, *pair.OldTree, 1690000000),
        DescribeSide(pair.New, *pair.NewTree, 1700000000), 20, TReportFormat::Text);
    EXPECT_EQ(text.out.toStdString(), expected.toStdString());
    EXPECT_TRUE(text.out.contains("Old     2023-07-22 04:26  7.0 KB     14        7  /data\n"))
        << text.out.toStdString();

    // Options in a different order and the --report=json spelling; --top 2 is why each list
    // checked below holds exactly two entries.
    const RunResult json =
        RunProgram({QStringLiteral("--report=json"), QStringLiteral("--top"), QStringLiteral("2"),
                    QStringLiteral("--compare"), pair.Old, pair.New});
    ASSERT_EQ(json.status, 0) << json.err.toStdString();
    const QJsonObject doc = QJsonDocument::fromJson(json.out).object();
    EXPECT_EQ(doc["new"]["size"].toInteger(), 6562);
    EXPECT_EQ(doc["files_changed"]["added"]["count"].toInteger(), 5);
    for (const char *list : {"folders_grown", "folders_shrunk", "files_grown", "files_shrunk"})
        EXPECT_EQ(doc[QLatin1String(list)].toArray().size(), 2) << list;
}

TEST(ReportCommand, FailuresExitNonZeroWithAClearMessage)
{
    const TSavedPair pair;
    QFile damaged(pair.Folder.Path() + QStringLiteral("/damaged.json"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // Well-formed JSON with a negative size, so the failure is in reading the scan rather than in
    // parsing, and the message must name a byte offset.
    damaged.write("[1,2,{},[{\"name\":\"/x\"},{\"name\":\"f\",\"asize\":-1}]]");
    damaged.close();
    // Each case must exit with status 1, put a "quiltspan: " line on stderr that contains its
    // message, and write nothing to stdout.
    const struct
    {
        QStringList args;
        const char *message;
    } cases[] = {
        {{"--compare", pair.Old, pair.Folder.Path() + "/missing.json", "--report"}, "cannot read"},
        {{"--compare", pair.Folder.Path(), pair.New, "--report"},
         "is a folder; --report compares two saved scans"},
        {{"--compare", pair.Old, damaged.fileName(), "--report"}, "(at byte "},
    };
    for (const auto &c : cases) {
        const RunResult r = RunProgram(c.args);
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_TRUE(r.err.startsWith("quiltspan: ")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString() << " / " << c.message;
        EXPECT_TRUE(r.out.isEmpty());
    }
}
