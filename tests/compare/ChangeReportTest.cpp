/*
 * Checks the change report in text and JSON against the shared old and new fixtures. Each test
 * compares two trees, describes both sides with a label and a scan time, and hands these to
 * ChangeReport with a row limit and a format; the last test checks ReportSize alone. The tests pin
 * exact layout and totals, the writing of names that are not UTF-8 or that hold control bytes, and
 * what an empty list or a one-row limit prints.
 */
#include "compare/ChangeReport.h"

#include "ChangeFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <ctime>
#include <gtest/gtest.h>

using namespace qs::compare;

namespace {

// Members are built in declaration order, so Old and New exist before Compare reads them;
// declaring Changes first would compare unbuilt trees.
struct TFixture
{
    std::unique_ptr<TDirNode> Old = qs::test::OldFixture();
    std::unique_ptr<TDirNode> New = qs::test::NewFixture();
    TComparison Changes = Compare(*Old, *New);

    QByteArray Report(TReportFormat format, size_t top = 20) const
    {
        // The old side gets scan time 0, which the text shows as "unknown" and the JSON as null;
        // the new side gets 1700000000 seconds.
        return ChangeReport(Changes, DescribeSide(QStringLiteral("old.json"), *Old, 0),
                            DescribeSide(QStringLiteral("new.json"), *New, 1700000000), top,
                            format);
    }
};

} // namespace

TEST(ChangeReport, TextListsEveryChangeOfTheFixtureInAlignedColumns)
{
    // Fixing the time zone makes the new side's scan time print the same on every machine.
    qputenv("TZ", "UTC");
    tzset();
    const TFixture f;
    // Names that are not UTF-8 show their bytes as \xHH; valid UTF-8 stays as it is.
    const QByteArray expected =
        "Changes from old.json to new.json\n"
        "\n"
        "        Scanned             Size  Files  Folders  Folder\n"
        "Old     unknown           7.0 KB     14        7  /data\n"
        "New     2023-11-14 22:13  6.4 KB     13        7  /data\n"
        "Change                    -650 B     -1        0\n"
        "\n"
        "Files: 5 added (+855 B), 6 removed (-1.0 KB), 3 grown (+540 B), 1 shrunk (-1000 B)\n"
        "Folders: 3 added, 3 removed\n"
        "\n"
        "Folders that grew most:\n"
        "  Change  Old size  New size  Change %  Files  Kind   Folder\n"
        "  +100 B       0 B     100 B       new     +2  added  /data/added\n"
        "   +60 B       0 B      60 B       new     +1  added  /data/added/deep\n"
        "   +10 B      14 B      24 B   +71.43%      0  grown  /data/mixed\n"
        "   +10 B       9 B      19 B  +111.11%      0  grown  /data/mixed/bad\\xff dir\n"
        "\n"
        "Folders that shrank most:\n"
        "  Change  Old size  New size  Change %  Files  Kind     Folder\n"
        "   -30 B      30 B       0 B  -100.00%     -2  removed  /data/removed\n"
        "   -20 B      20 B       0 B  -100.00%     -1  removed  /data/removed/sub\n"
        "\n"
        "Files that grew most:\n"
        "  Change  Old size  New size  Kind   File\n"
        "  +700 B       0 B     700 B  added  /data/newname.doc\n"
        "  +500 B    1000 B    1.5 KB  grown  /data/grow.log\n"
        "   +60 B       0 B      60 B  added  /data/added/deep/n2\n"
        "   +50 B       0 B      50 B  added  /data/café.txt\n"
        "   +40 B       0 B      40 B  added  /data/added/n1\n"
        "   +30 B      50 B      80 B  grown  /data/caf\\xe9.txt\n"
        "   +10 B       9 B      19 B  grown  /data/mixed/bad\\xff dir/z\n"
        "    +5 B       0 B       5 B  added  /data/notes.txt\n"
        "\n"
        "Files that shrank most:\n"
        "   Change  Old size  New size  Kind     File\n"
        "  -1000 B    4.9 KB    3.9 KB  shrunk   /data/shrink.bin\n"
        "   -700 B     700 B       0 B  removed  /data/oldname.doc\n"
        "   -300 B     300 B       0 B  removed  /data/gone.tmp\n"
        "    -20 B      20 B       0 B  removed  /data/removed/sub/y\n"
        "    -10 B      10 B       0 B  removed  /data/\\xff\\xfe\n"
        "    -10 B      10 B       0 B  removed  /data/removed/x\n"
        "     -5 B       5 B       0 B  removed  /data/Notes.txt\n";
    // Totals trace to the fixture: 7212 bytes is 7.0 KB, 6562 is 6.4 KB, and -650 = 855 added +
    // 540 grown - 1045 removed - 1000 shrunk; /data/mixed went from 14 to 24 bytes, +10/14 =
    // +71.43%.
    EXPECT_EQ(f.Report(TReportFormat::Text).toStdString(), expected.toStdString());

    // --top cuts every list, and a list with nothing in it says so.
    const QString one = QString::fromUtf8(f.Report(TReportFormat::Text, 1));
    // With a limit of one, each list keeps only its largest row, and a blank line still ends it.
    EXPECT_TRUE(one.contains(
        QStringLiteral("Files that grew most:\n  Change  Old size  New size  Kind   File\n  +700 B "
                       "      0 B     700 B  added  /data/newname.doc\n\n")));
    // Comparing the old fixture with a fresh copy of itself gives no changes, so every list
    // heading ends in "none".
    const auto same = qs::test::OldFixture();
    const QString none = QString::fromUtf8(
        ChangeReport(Compare(*same, *f.Old), DescribeSide(QStringLiteral("a"), *same, 0),
                     DescribeSide(QStringLiteral("b"), *f.Old, 0), 20, TReportFormat::Text));
    EXPECT_TRUE(none.endsWith(
        QStringLiteral("Folders that grew most: none\n\nFolders that shrank most: none\n\nFiles "
                       "that grew most: none\n\nFiles that shrank most: none\n")));
}

TEST(ChangeReport, JsonCarriesExactNumbersAndRecoverableNames)
{
    const TFixture f;
    const QByteArray json = f.Report(TReportFormat::Json);
    // A byte that is not UTF-8 is the surrogate escape of that byte.
    EXPECT_TRUE(json.contains(R"("path": "/data/\udcff\udcfe")"));
    EXPECT_TRUE(json.contains(R"("path": "/data/caf\udce9.txt")"));
    EXPECT_TRUE(json.contains("\"path\": \"/data/caf\xc3\xa9.txt\""));

    QJsonParseError error;
    const QJsonObject doc = QJsonDocument::fromJson(json, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    // JSON carries the exact counts that the text rounds: 7212 rather than 7.0 KB, 1045 removed
    // bytes rather than 1.0 KB.
    EXPECT_EQ(doc["old"]["size"].toInteger(), 7212);
    EXPECT_TRUE(doc["old"]["scanned"].isNull());
    EXPECT_EQ(doc["new"]["scanned"].toInteger(), 1700000000);
    EXPECT_EQ(doc["change"]["size"].toInteger(), -650);
    EXPECT_EQ(doc["files_changed"]["removed"]["count"].toInteger(), 6);
    EXPECT_EQ(doc["files_changed"]["removed"]["bytes"].toInteger(), 1045);
    EXPECT_EQ(doc["folders_changed"]["added"].toInteger(), 3);

    // Collects one key from every row of a named array as strings, so numbers compare as text.
    auto column = [&doc](const char *list, const char *key) {
        QStringList values;
        for (const QJsonValue &row : doc[QLatin1String(list)].toArray())
            values << row[QLatin1String(key)].toVariant().toString();
        return values;
    };
    EXPECT_EQ(column("folders_grown", "path"),
              (QStringList{"/data/added", "/data/added/deep", "/data/mixed",
                           QStringLiteral("/data/mixed/bad") + QChar(0xDCFF) + " dir"}));
    // Added folders have no old size, so no percentage, which reads as an empty string here; 9 to
    // 19 bytes is +10/9 = +111.11%.
    EXPECT_EQ(column("folders_grown", "percent"), (QStringList{"", "", "71.43", "111.11"}));
    EXPECT_EQ(column("folders_shrunk", "new_files"), (QStringList{"0", "0"}));
    EXPECT_EQ(column("files_grown", "change"),
              (QStringList{"700", "500", "60", "50", "40", "30", "10", "5"}));
    EXPECT_EQ(
        column("files_shrunk", "kind"),
        (QStringList{"shrunk", "removed", "removed", "removed", "removed", "removed", "removed"}));
}

TEST(ChangeReport, NamesCannotBreakALineOrDriveATerminal)
{
    const auto a = qs::test::BuildTree(QStringLiteral("/t"), {});
    const auto b = qs::test::BuildTree(
        QStringLiteral("/t"), {{"line\nbreak", 2}, {"back\\slash", 1}, {"\x1b]0;x\x07", 3}});
    const TComparison c = Compare(*a, *b);
    const TReportSide sa = DescribeSide(QStringLiteral("a"), *a, 0);
    const TReportSide sb = DescribeSide(QStringLiteral("b"), *b, 0);
    // In text, a control byte becomes \xHH and a backslash is doubled, so each name stays on its
    // one line.
    const QByteArray text = ChangeReport(c, sa, sb, 20, TReportFormat::Text);
    EXPECT_TRUE(text.contains("/t/line\\x0abreak\n"));
    EXPECT_TRUE(text.contains("/t/back\\\\slash\n"));
    EXPECT_TRUE(text.contains("/t/\\x1b]0;x\\x07\n"));
    // Every byte of the text report must be a newline or at least 0x20, so no raw control byte
    // from a name gets through.
    for (const char c : text)
        EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);
    const QByteArray json = ChangeReport(c, sa, sb, 20, TReportFormat::Json);
    EXPECT_TRUE(json.contains(R"("/t/line\u000abreak")"));
    EXPECT_TRUE(json.contains(R"("/t/back\\slash")"));
    EXPECT_TRUE(json.contains(R"("/t/\u001b]0;x\u0007")"));
}

TEST(ChangeReport, SizesAsTheWindowWritesThem)
{
    const struct
    {
        qint64 bytes;
        bool sign;
        const char *text;
    } cases[] = {{0, true, "0 B"},
                 {1023, false, "1023 B"},
                 {1024, true, "+1.0 KB"},
                 {-1536, true, "-1.5 KB"},
                 {1048575, false, "1024.0 KB"},
                 {1073741824, false, "1.00 GB"},
                 {-1099511627776, false, "-1.00 TB"},
                 {std::numeric_limits<qint64>::min(), true, "-8388608.00 TB"}};
    // Below 1024 bytes the unit is B; KB takes one decimal, so 1048575 rounds to 1024.0 KB, and GB
    // and TB take two. The sign flag adds '+' to positives only, 0 stays "0 B", and the qint64
    // minimum, -2^63 bytes or -2^23 TB, prints without overflow.
    for (const auto &c : cases)
        EXPECT_EQ(ReportSize(c.bytes, c.sign).toStdString(), c.text) << c.bytes;
}
