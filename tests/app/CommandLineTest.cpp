/*
 * Tests the command-line parser. A table of accepted command lines checks the action, the path or
 * export folder, the export file and the arguments passed on to Qt. Further tests cover the export
 * filters, the wording of the error messages, the parsing of sizes and dates, and the report of
 * two saved scans. Each case parses into a new TCommandLine, so no case depends on another.
 */
#include "app/CommandLine.h"
#include "platform/FileNames.h"

#include <gtest/gtest.h>

using namespace qs::app;
using Action = TCommandLine::TAction;

namespace {

// One accepted command line and what it should parse into; fields left out default to an empty
// path, an empty export file and no Qt arguments.
struct GoodCase
{
    const char *label;
    std::vector<std::string> args;
    Action action;
    // Compared after DecodeFileName, so a path holding a byte that is not UTF-8, as in
    // "RawBytesKept", has to come back as the same path.
    const char *path = ""; // Path, or ExportFolder for --export
    const char *exportFile = "";
    // The options that the parser keeps for Qt, in the order they were given, with their values.
    std::vector<std::string> qt = {};
};

class ParsesGood : public testing::TestWithParam<GoodCase>
{
};

} // namespace

TEST_P(ParsesGood, IntoWhatWasAsked)
{
    const GoodCase &c = GetParam();
    TCommandLine cmd;
    QString error;
    ASSERT_TRUE(ParseCommandLine(c.args, cmd, error)) << error.toStdString();
    EXPECT_EQ(cmd.Action, c.action);
    // For Export the folder is held in ExportFolder and Path is not checked; for every other
    // action only Path is checked.
    EXPECT_EQ(c.action == Action::Export ? cmd.ExportFolder : cmd.Path,
              qs::platform::DecodeFileName(c.path));
    EXPECT_EQ(cmd.ExportFile, QString::fromUtf8(c.exportFile));
    EXPECT_EQ(cmd.QtArguments, c.qt);
}

// Each case's label becomes its test name, so the labels have to be unique and use only characters
// allowed in a test name.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, ParsesGood,
    testing::Values(
        GoodCase{"Nothing", {}, Action::Window},
        GoodCase{"Folder", {"/home/u"}, Action::Window, "/home/u"},
        GoodCase{"QtOptionsGoToTheWindow",
                 {"-platform", "offscreen", "/srv", "-reverse"},
                 Action::Window,
                 "/srv",
                 "",
                 {"-platform", "offscreen", "-reverse"}},
        GoodCase{"DashDashEndsOptions", {"--", "--export"}, Action::Window, "--export"},
        GoodCase{
            "Export", {"--export", "out.json.gz", "/data"}, Action::Export, "/data", "out.json.gz"},
        GoodCase{
            "ExportFolderFirstValueInline", {"/data", "--export=-"}, Action::Export, "/data", "-"},
        GoodCase{"HelpWinsOverTheRest", {"--export", "x", "--help"}, Action::Help, "", "x"},
        GoodCase{"Version", {"--version"}, Action::Version},
        GoodCase{"ShortHelp", {"/srv", "-h"}, Action::Help},
        GoodCase{"ShortVersion", {"-V"}, Action::Version},
        GoodCase{"ShortVersionLowerCase",
                 {"-v", "-platform", "xcb"},
                 Action::Version,
                 "",
                 "",
                 {"-platform", "xcb"}},
        GoodCase{"DashIsTheStandardInput", {"-"}, Action::Window, "-"},
        GoodCase{"QtFlagsAndValues",
                 {"-nograb", "-style", "-v", "-"},
                 Action::Window,
                 "-",
                 "",
                 {"-nograb", "-style", "-v"}},
        GoodCase{"RawBytesKept", {"/tmp/bad\xff"}, Action::Window, "/tmp/bad\xff"}),
    [](const testing::TestParamInfo<GoodCase> &info) { return std::string(info.param.label); });

// The parser normalises the filter values: the pattern loses its outer spaces, and "4K" counts as
// 1024-byte units, giving 4096.
TEST(CommandLine, FiltersOfTheExport)
{
    TCommandLine cmd;
    QString error;
    ASSERT_TRUE(
        ParseCommandLine({"--export", "o.json", "--exclude-pattern", " *.sys;*tmp* ",
                          "--smaller-than=4K", "--modified-before", "2020-02-29 13:45", "/d"},
                         cmd, error))
        << error.toStdString();
    EXPECT_EQ(cmd.ExcludePattern, QStringLiteral("*.sys;*tmp*"));
    EXPECT_EQ(cmd.SmallerThan, 4096);
    qs::platform::TDateTime expected = 0;
    // The expected time is encoded from the same fields, 2020-02-29 13:45:00.000, so the date and
    // the time of day must both reach ModifiedBefore.
    qs::platform::EncodeDateTime(2020, 2, 29, 13, 45, 0, 0, expected);
    EXPECT_EQ(cmd.ModifiedBefore, expected);
}

// Each command line must be refused, and the error must contain the quoted fragment; only the
// fragment is checked, so the text around it is free.
TEST(CommandLine, WrongCommandLinesSayWhatIsWrong)
{
    const struct
    {
        std::vector<std::string> args;
        const char *message;
    } cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"-x"}, "unknown option -x"},
        {{"/srv", "-hv"}, "unknown option -hv"},
        {{"-platformtheme"}, "-platformtheme needs a value"},
        {{"--export"}, "--export needs a value"},
        {{"--export", "o.json"}, "needs the folder to scan"},
        {{"--export", "o.json", "/a", "/b"}, "scans one folder, not 2"},
        {{"--export", "o.json", "-platform", "x", "/a"}, "unknown option -platform"},
        {{"--export", "a", "--export", "b", "/d"}, "--export is given more than once"},
        {{"--smaller-than", "1", "/d"}, "go with --export"},
        {{"--export", "o", "--smaller-than", "ten", "/d"}, "\"ten\" is not a size"},
        {{"--export", "o", "--modified-before", "2020-13-01", "/d"}, "is not a date"},
        {{"/a", "/b"}, "one folder or saved scan at a time"},
        {{"--report", "a", "b"}, "--report goes with --compare OLD NEW"},
        {{"--compare", "a", "--report"}, "--report needs the newer saved scan"},
        {{"--compare", "a", "b", "c", "--report"}, "compares two saved scans, not 3"},
        {{"--compare", "a", "b"}, "--compare needs --report"},
        {{"--compare", "a", "b", "--report=xml"}, "not \"xml\""},
        {{"--compare", "a", "b", "--report", "--top", "-1"}, "--top: \"-1\" is not a number"},
        {{"--compare", "a", "b", "--top", "5"}, "--top goes with --report"},
        {{"--compare", "a", "--export", "o", "/d"}, "not with --export"},
        {{"--compare", "a", "b", "--report", "-platform", "x"}, "unknown option -platform"},
    };
    // A new TCommandLine and a new error string for each case, so nothing from an earlier case
    // carries over.
    for (const auto &c : cases) {
        TCommandLine cmd;
        QString error;
        EXPECT_FALSE(ParseCommandLine(c.args, cmd, error)) << c.message;
        EXPECT_TRUE(error.contains(QLatin1String(c.message)))
            << error.toStdString() << " / expected: " << c.message;
    }
}

TEST(CommandLine, SizesAndDates)
{
    const struct
    {
        const char *text;
        // The sizes are counted in units of 1024: "512k" is 524288 and "3M" is 3145728; the
        // largest qint64 is accepted as written, while "9007199254740992G" is refused because 2^53
        // times 2^30 is past the qint64 range.
        qint64 bytes; // -1: refused
    } sizes[] = {{"0", 0},
                 {"100", 100},
                 {"512k", 512 * 1024},
                 {"3M", 3 << 20},
                 {"2G", 2LL << 30},
                 {" 7 ", 7},
                 {"1.5M", -1},
                 {"-1", -1},
                 {"10T", -1},
                 {"9223372036854775807", 9223372036854775807LL},
                 {"9007199254740992G", -1}};
    // The success flag must be true exactly when the table expects a size; the bytes are compared
    // only on success.
    for (const auto &s : sizes) {
        qint64 bytes = -1;
        const bool ok = ParseSize(QString::fromLatin1(s.text), bytes);
        EXPECT_EQ(ok, s.bytes >= 0) << s.text;
        if (ok) {
            EXPECT_EQ(bytes, s.bytes) << s.text;
        }
    }
    // Accepted: a leap day in a leap year, and a time of day after either a space or a T.
    for (const char *good : {"2024-01-31", "2024-02-29 23:59", "1999-12-31T00:00"}) {
        qs::platform::TDateTime date = 0;
        EXPECT_TRUE(ParseDate(QString::fromLatin1(good), date)) << good;
        EXPECT_GT(date, 0) << good;
    }
    // Refused: February 29 in a year that is not a leap year, a month of one digit, hour 24, a
    // word, and the empty string.
    for (const char *bad : {"2023-02-29", "2024-1-31", "2024-01-31 24:00", "yesterday", ""}) {
        qs::platform::TDateTime date = 0;
        EXPECT_FALSE(ParseDate(QString::fromLatin1(bad), date)) << bad;
    }
}

// The options may come in any order, with their values after "=" or as the next argument; without
// --report=json the report is text, and without --top it lists 20.
TEST(CommandLine, ReportOfTwoSavedScans)
{
    const struct
    {
        std::vector<std::string> args;
        bool json;
        qint64 top;
    } cases[] = {
        {{"--compare", "old.json.gz", "new\xff.json", "--report"}, false, 20},
        {{"new\xff.json", "--report=json", "--compare=old.json.gz", "--top", "5"}, true, 5},
        {{"--report=text", "--top=0", "--compare", "old.json.gz", "new\xff.json"}, false, 0},
    };
    for (const auto &c : cases) {
        TCommandLine cmd;
        QString error;
        ASSERT_TRUE(ParseCommandLine(c.args, cmd, error)) << error.toStdString();
        EXPECT_EQ(cmd.Action, Action::Report);
        EXPECT_EQ(cmd.CompareOld, QStringLiteral("old.json.gz"));
        // The newer file name holds a byte that is not UTF-8, so it is compared after the same
        // decoding the parser applies.
        EXPECT_EQ(cmd.CompareNew, qs::platform::DecodeFileName("new\xff.json"));
        EXPECT_EQ(cmd.ReportJson, c.json);
        EXPECT_EQ(cmd.ReportTop, c.top);
    }
}
