/*
 * Tests the saved-scan reader by building documents in memory, generating them from a byte source,
 * or writing them to temporary files, then reading them with ReadSavedScanFromMemory or
 * ReadSavedScan. A successful read is checked through its TreeListing; a refused read is checked
 * through the thrown ESavedScanError's message, offset, kind and detail. Two parameterised suites
 * cover which entries become files or skipped entries and which inputs are refused. Other tests
 * cover names kept as raw bytes, top-folder paths, timestamps, gzip input, progress and
 * cancelling, and memory limits. GeneratedSource feeds long synthetic streams and samples resident
 * memory so peaks can be compared against a baseline.
 */
#include "savedscan/SavedScan.h"

#include "TreeListing.h"
#include "platform/FileNames.h"
#include "platform/ResourceUse.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <gtest/gtest.h>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

using namespace qs::savedscan;
using qs::test::TreeListing;

namespace {

// A saved scan whose top folder "/r" holds `entries` (each starting with ',').
std::string Doc(std::string_view entries)
{
    // The first number is the format version the reader checks, followed by an empty metadata
    // object; entries are spliced after the top folder's info object, and the two closing brackets
    // end the folder and the document. For example Doc(",{\"name\":\"a\"}") gives
    // [1,2,{},\n[{"name":"/r"},{"name":"a"}]].
    return std::string("[1,2,{},\n[{\"name\":\"/r\"}") + std::string(entries) + "]]";
}

// The files and the skipped entries.
QStringList Files(const TDirNode &root)
{
    // Drops the D lines for folders, so a case compares only what became of each entry.
    return TreeListing(root).filter(QRegularExpression(QStringLiteral("^[FS] ")));
}

// Returns the error the read threw; if the read succeeds, it records a failure and returns a
// placeholder with offset -2, so the caller's checks fail instead of the test stopping.
ESavedScanError ReadError(const std::string &data)
{
    try {
        ReadSavedScanFromMemory(data);
    } catch (const ESavedScanError &e) {
        return e;
    }
    // Only the first 200 bytes are printed, which keeps the message short for the long inputs.
    ADD_FAILURE() << "read without an error: " << data.substr(0, 200);
    return ESavedScanError(QString(), -2);
}

std::string Gzip(std::string_view data)
{
    z_stream z{};
    // A window-bits value of 16 + MAX_WBITS makes zlib write a gzip header and trailer instead of
    // a zlib wrapper; the level is 6 and the memory level is 8.
    deflateInit2(&z, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // The buffer is sized by deflateBound plus slack so the single Z_FINISH call below can finish
    // the stream in one pass.
    std::string out(deflateBound(&z, data.size()) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    // What deflate wrote is the buffer size minus the room it left in avail_out.
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

} // namespace

// Which entries become files, and with what, mirrors what the disk scanner keeps.
struct KeepCase
{
    const char *label;
    const char *entries;
    // Each expected line holds the path below the top as ./..., the size, the mtime and the
    // extension in lower case (a.TXT lists .txt), then tags such as other=, links=, type= or
    // counted-elsewhere.
    QStringList files; // "F <path> <size> <mtime> <ext>"
};

class ReadKeeps : public testing::TestWithParam<KeepCase>
{
};

TEST_P(ReadKeeps, AsTheScannerWould)
{
    const KeepCase &c = GetParam();
    // Each case is wrapped as the contents of the top folder "/r".
    const TSavedScan scan = ReadSavedScanFromMemory(Doc(c.entries));
    ASSERT_TRUE(scan.Root);
    EXPECT_EQ(Files(*scan.Root), c.files);
}

// Hard links with one ino on one device carry the size once: h2 comes first in the data, yet h1 is
// expected to keep the 7 bytes, and the other names list 0 and counted-elsewhere. A "dev" on
// folder a separates its h from b's h. Unknown keys are skipped whole, including nested strings
// with brackets and an integer wider than 64 bits. A date before 1601, as the label says, becomes
// 0, while -86400 is kept.
INSTANTIATE_TEST_SUITE_P(
    Entries, ReadKeeps,
    testing::Values(
        KeepCase{"PlainFile",
                 R"(,{"name":"a.TXT","asize":5,"dsize":4096,"mtime":1700000000})",
                 {"F ./a.TXT 5 1700000000 .txt other=4096"}},
        KeepCase{"NoSizeNoDate", R"(,{"name":"empty"})", {"F ./empty 0 0 "}},
        KeepCase{"HardLinksCountOnce",
                 R"(,{"name":"h2","asize":7,"ino":5,"hlnkc":true,"nlink":2})"
                 R"(,{"name":"h1","asize":7,"ino":5,"hlnkc":true,"nlink":3})",
                 {"F ./h1 7 0  links=3", "F ./h2 0 0  links=2 counted-elsewhere"}},
        KeepCase{"HardLinksOfOtherDevicesAreOtherFiles",
                 R"(,[{"name":"a","dev":7},{"name":"h","asize":7,"ino":5,"nlink":2}])"
                 R"(,[{"name":"b"},{"name":"h","asize":7,"ino":5,"nlink":2}])",
                 {"F ./a/h 7 0  links=2", "F ./b/h 7 0  links=2"}},
        KeepCase{"HardLinksMarkedOnlyAfterTheFirstName", // as gdu writes them
                 R"(,{"name":"h1","asize":7,"dsize":4096})"
                 R"(,{"name":"h2","asize":7,"dsize":4096,"ino":5,"hlnkc":true})"
                 R"(,{"name":"h3","asize":7,"dsize":4096,"ino":5,"hlnkc":true})",
                 {"F ./h1 7 0  other=4096", "F ./h2 0 0  other=4096 links=2 counted-elsewhere",
                  "F ./h3 0 0  other=4096 links=2 counted-elsewhere"}},
        KeepCase{"LinkByModeIsSkipped",
                 R"(,{"name":"link","asize":3,"mode":41471,"notreg":true})",
                 {"S ./link link 3 0"}},
        KeepCase{"PipeByModeIsKept",
                 R"(,{"name":"fifo","mode":4516,"notreg":true})",
                 {"F ./fifo 0 0  type=10000"}},
        KeepCase{"NotRegularWithoutModeIsSkipped",
                 R"(,{"name":"l","asize":3,"dsize":512,"notreg":true})",
                 {"S ./l special 3 512"}},
        KeepCase{"NotRegularWithATypelessModeIsSkipped",
                 R"(,{"name":"l","asize":3,"mode":2258,"notreg":true})",
                 {"S ./l special 3 0"}},
        KeepCase{
            "NotRegularFalseIsKept", R"(,{"name":"f","asize":3,"notreg":false})", {"F ./f 3 0 "}},
        KeepCase{"ExcludedEntriesAreSkipped",
                 R"(,{"name":"p","asize":1,"excluded":"pattern"})"
                 R"(,{"name":"proc","excluded":"kernfs"})"
                 R"(,[{"name":"mnt","excluded":"otherfs"},{"name":"x","asize":9}])"
                 R"(,{"name":"old","excluded":true},{"name":"fl","excluded":"frmlnk"})"
                 R"(,{"name":"kept","asize":2,"excluded":false})",
                 {"F ./kept 2 0 ", "S ./fl frmlnk 0 0", "S ./mnt otherfs 0 0",
                  "S ./old excluded 0 0", "S ./p excluded 0 0", "S ./proc kernfs 0 0"}},
        KeepCase{"UnreadableFileIsSkippedUnreadableFolderKept",
                 R"(,{"name":"bad","read_error":true})"
                 R"(,[{"name":"d","read_error":true},{"name":"in","asize":4}])",
                 {"F ./d/in 4 0 ", "S ./bad unreadable 0 0"}},
        KeepCase{"UnknownKeysAreSkipped",
                 R"(,{"future":{"a":[1,2.5e3,{"b":null}],"c":"\"]}"},"name":"u","asize":1,)"
                 R"("huge":123456789012345678901234567890})",
                 {"F ./u 1 0 "}},
        KeepCase{"DatesBefore1970AndBefore1601",
                 R"(,{"name":"old","mtime":-86400},{"name":"ancient","mtime":-11644473601})",
                 {"F ./ancient 0 0 ", "F ./old 0 -86400 "}}),
    [](const testing::TestParamInfo<KeepCase> &info) { return std::string(info.param.label); });

TEST(ReadSavedScan, NamesKeepTheirBytes)
{
    // Raw bytes that are not UTF-8, JSON escapes, a surrogate pair and the
    // surrogate-escape form of a byte.
    const std::string doc = Doc(",{\"name\":\"bad\xff\xfe\"},"
                                "{\"name\":\"ctl\\u0001\\ttab\\\"q\\\\\"},"
                                "{\"name\":\"\\u00e9t\xc3\xa9\"},"
                                "{\"name\":\"\\ud83d\\ude00\"},"
                                "{\"name\":\"esc\\udcff\"}");
    // The five names cover: raw bytes that are not UTF-8, JSON escapes, an escaped é next to a raw
    // one, a surrogate pair, and a lone low surrogate.
    const TSavedScan scan = ReadSavedScanFromMemory(doc);
    ASSERT_TRUE(scan.Root);
    std::vector<std::string> names;
    for (const TFileLeaf &leaf : scan.Root->Leaves)
        names.emplace_back(leaf.NameBytes());
    EXPECT_EQ(names,
              (std::vector<std::string>{"bad\xff\xfe", "ctl\x01\ttab\"q\\", "\xc3\xa9t\xc3\xa9",
                                        "\xf0\x9f\x98\x80", "esc\xff"}));
    // In the displayed path each byte that is not valid UTF-8 becomes a lone surrogate U+DC00 plus
    // the byte: 0xff shows as U+DCFF and 0xfe as U+DCFE.
    EXPECT_EQ(scan.Root->Leaves[0].FullPath(),
              QStringLiteral("/r/bad") + QChar(0xDCFF) + QChar(0xDCFE));
}

TEST(ReadSavedScan, TreeTotalsPathsAndMetadata)
{
    // The metadata also holds an unknown key "x" with a nested value, which must be skipped
    // without harming the keys around it.
    const std::string doc =
        R"([1,0,{"progname":"ncdu","progver":"1.18","timestamp":1797138465,"x":{"y":[1]}},)"
        R"([{"name":"/top//dir/","asize":4096},)"
        R"({"name":"a.c","asize":10},)"
        R"([{"name":"sub"},{"name":"b.C","asize":5},[{"name":"empty"}]],)"
        R"([{"name":"sub2"},{"name":"c","asize":1}]])"
        "]\n";
    const TSavedScan scan = ReadSavedScanFromMemory(doc);
    ASSERT_TRUE(scan.Root);
    EXPECT_EQ(scan.Info.ProgName, QStringLiteral("ncdu"));
    EXPECT_EQ(scan.Info.ProgVersion, QStringLiteral("1.18"));
    EXPECT_EQ(scan.Info.Timestamp, 1797138465);
    // Doubled and trailing slashes in the top name are removed: "/top//dir/" becomes /top/dir.
    EXPECT_EQ(scan.Root->FullPath(), QStringLiteral("/top/dir"));
    EXPECT_EQ(scan.Root->Name(), QStringLiteral("dir"));
    // The top's size 16 is 10 + 5 + 1 from the files, while its own asize 4096 is listed apart as
    // own=. dirs=4 counts the top and its three folders below it. exts=2 because a.c and b.C merge
    // into .c and the extensionless c counts as one more.
    EXPECT_EQ(TreeListing(*scan.Root),
              (QStringList{"D . size=16 files=3 dirs=4 exts=2 own=4096/0",
                           "D ./sub size=5 files=1 dirs=2 exts=1",
                           "D ./sub/empty size=0 files=0 dirs=1 exts=0",
                           "D ./sub2 size=1 files=1 dirs=1 exts=1", "F ./a.c 10 0 .c",
                           "F ./sub/b.C 5 0 .c", "F ./sub2/c 1 0 "}));
    // Children keep the document's order: index 0 of the top is sub, and index 0 of sub is empty.
    const TDirNode &empty = *scan.Root->Children[0]->Children[0];
    EXPECT_EQ(empty.FullPath(), QStringLiteral("/top/dir/sub/empty"));
    EXPECT_EQ(scan.Root->Children[1]->Leaves[0].FullPath(), QStringLiteral("/top/dir/sub2/c"));
}

TEST(ReadSavedScan, TimestampsInTheFormsWritersUse)
{
    // Numbers are floored to whole seconds (1797138465.75 gives 1797138465 and -1.5 gives -2).
    // Quoted numbers, even with spaces around them, are accepted. ISO dates honour their offset,
    // so 12:00 at +01:00 is 3600 seconds less: 1797163200 - 3600 = 1797159600. Text that does not
    // parse, values out of range (1e400, 2^64), null or an object become 0, and the read does not
    // fail.
    const struct
    {
        const char *value; // of "timestamp" in the metadata
        qint64 seconds;    // 0: unknown
    } cases[] = {
        {"1797138465", 1797138465},
        {"1797138465.75", 1797138465},
        {"1.797138465e9", 1797138465},
        {"-1.5", -2},
        {"\"1797138465\"", 1797138465},
        {"\" 1797138465.5 \"", 1797138465},
        {"\"2026-12-13T12:00:00Z\"", 1797163200},
        {"\"2026-12-13T12:00:00.250+01:00\"", 1797159600},
        {"\"yesterday\"", 0},
        {"\"\"", 0},
        {"1e400", 0},
        {"18446744073709551616", 0},
        {"null", 0},
        {"{\"when\":1}", 0},
        // Longer than any timestamp: consumed, unknown.
        {"1797138465.00000000000000000000000000000000000000000000000000000000000000000000000"
         "000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "000000000000000000000000000000000000000000001",
         0},
    };
    for (const auto &c : cases) {
        const std::string doc =
            std::string(R"([1,2,{"timestamp":)") + c.value + R"(,"progname":"x"},[{"name":"/r"}]])";
        const TSavedScan scan = ReadSavedScanFromMemory(doc);
        ASSERT_TRUE(scan.Root) << c.value;
        EXPECT_EQ(scan.Info.Timestamp, c.seconds) << c.value;
        // ProgName comes after the timestamp, so finding it shows the whole value, even the
        // over-long one, was consumed and parsing went on.
        EXPECT_EQ(scan.Info.ProgName, QStringLiteral("x")) << c.value; // read on after it
    }
}

TEST(ReadSavedScan, ARelativeTopFolderIsKeptAsGiven)
{
    // The expected paths show that a leading ./, doubled and trailing slashes and inner . parts
    // are dropped, that a relative top is never made absolute, and that "." alone stays ".".
    const struct
    {
        const char *name;
        const char *path; // of the top folder as read
        const char *folderName;
    } cases[] = {
        {"srv/data", "srv/data", "data"},
        {"./srv//data/", "srv/data", "data"},
        {".", ".", "."},
        {"./", ".", "."},
        {"/top/./dir", "/top/dir", "dir"},
    };
    for (const auto &c : cases) {
        const TSavedScan scan =
            ReadSavedScanFromMemory(std::string(R"([1,2,{},[{"name":")") + c.name +
                                    R"("},[{"name":"sub"},{"name":"f","asize":3}]]])");
        ASSERT_TRUE(scan.Root) << c.name;
        EXPECT_EQ(scan.Root->FullPath(), QString::fromUtf8(c.path)) << c.name;
        EXPECT_EQ(scan.Root->Name(), QString::fromUtf8(c.folderName)) << c.name;
        // The 3 comes from the one file in sub and shows totals are summed the same way under a
        // relative top.
        EXPECT_EQ(scan.Root->TotalSize, 3) << c.name;
        EXPECT_EQ(scan.Root->Children[0]->Leaves[0].FullPath(),
                  QString::fromUtf8(c.path) + QStringLiteral("/sub/f"))
            << c.name;
    }
}

TEST(ReadSavedScan, TheFileSystemRootAndAllDrives)
{
    const TSavedScan root = ReadSavedScanFromMemory(R"([1,2,{},[{"name":"/"},{"name":"x"}]])");
    ASSERT_TRUE(root.Root);
    EXPECT_EQ(root.Root->Name(), QStringLiteral("/"));
    // The child of "/" is joined without a doubled slash.
    EXPECT_EQ(root.Root->Leaves[0].FullPath(), QStringLiteral("/x"));

    // The "(All Drives)" name makes a synthetic top whose child folders are absolute roots of
    // their own.
    const TSavedScan drives = ReadSavedScanFromMemory(
        R"j([1,2,{},[{"name":"(All Drives)"},[{"name":"/"},{"name":"f","asize":1}],)j"
        R"j([{"name":"/home"},[{"name":"u"},{"name":"g","asize":2}]]]])j");
    ASSERT_TRUE(drives.Root);
    EXPECT_EQ(drives.Root->Name(), AllDrivesRootName());
    // The three are /, /home and u.
    EXPECT_EQ(drives.Root->TotalDirs, 3); // the synthetic top does not count itself
    ASSERT_EQ(drives.Root->Children.size(), 2u);
    // A drive root keeps its own absolute name, so its file's path is /f and does not sit under
    // the synthetic top's name.
    EXPECT_EQ(drives.Root->Children[0]->Leaves[0].FullPath(), QStringLiteral("/f"));
    EXPECT_EQ(drives.Root->Children[1]->Children[0]->Leaves[0].FullPath(),
              QStringLiteral("/home/u/g"));
}

// Bad input: every case gives an error with the place it was found and no tree.
struct BadCase
{
    const char *label;
    std::string data;
    const char *message; // a part of the message
    // The offset: where `at` first occurs in the data (plus `plus`), or the end
    // of the data when `at` is empty.
    std::string at;
    // Shifts the offset from where `at` is found; TooDeep uses a negative value to point back at
    // the opening of the folder one level past the limit.
    qint64 plus = 0;
};

class ReadRefuses : public testing::TestWithParam<BadCase>
{
};

TEST_P(ReadRefuses, WithTheProblemAndItsPlace)
{
    const BadCase &c = GetParam();
    const ESavedScanError e = ReadError(c.data);
    EXPECT_TRUE(e.Message().contains(QLatin1String(c.message)))
        << e.Message().toStdString() << " / expected: " << c.message;
    // Truncation cases leave `at` empty, so they expect the error at the end of the input.
    const qint64 expected = c.at.empty() ? static_cast<qint64>(c.data.size())
                                         : static_cast<qint64>(c.data.find(c.at)) + c.plus;
    EXPECT_EQ(e.Offset(), expected) << e.Text().toStdString();
}

// Builds `levels` nested folders, the first named "/d" and the rest "d", with file x in the
// innermost, then closes each folder and the document; Deep(kMaxFolderDepth + 1) is one level past
// the limit.
std::string Deep(int levels)
{
    std::string s = "[1,2,{},";
    for (int i = 0; i < levels; ++i)
        s += "[{\"name\":\"" + std::string(i == 0 ? "/d" : "d") + "\"},";
    s += "{\"name\":\"x\"}";
    for (int i = 0; i < levels; ++i)
        s += "]";
    return s + "]";
}

// A top holding file a and folder s with file b; the truncation cases cut it at known places.
const std::string kGood = Doc(R"(,{"name":"a","asize":1},[{"name":"s"},{"name":"b"}])");

// Cutting inside a string gives "ends early", while cutting between whole entries gives
// "truncated". A size of 2^63 is out of range, but 2^64 is reported as more than 64 bits. In
// TooDeep the expected offset is where x's entry starts minus the length of one folder header,
// which is the start of the deepest folder. In SkippedValueTooDeep the expected offset is 64 bytes
// into the 65 brackets, at the 65th one. A zero byte in a name is reported at the name's opening
// quote.
INSTANTIATE_TEST_SUITE_P(
    BadInput, ReadRefuses,
    testing::Values(
        BadCase{"Empty", "", "ends early", ""},
        BadCase{"NotJson", "hello world", "expected '[' at the start", "hello"},
        BadCase{"Binary", "\x89PNG\r\n\x1a\n", "found byte 0x89", "\x89"},
        BadCase{"JsonButNotASavedScan", R"({"name":"x"})", "expected '['", "{"},
        BadCase{"WrongMajorVersion", R"([2,0,{},[{"name":"/"}]])", "unsupported format version 2",
                "2"},
        BadCase{"VersionNotANumber", R"([ "1",0,{},[{"name":"/"}]])", "expected a number", "\"1\""},
        BadCase{"TruncatedInAName", kGood.substr(0, kGood.find("\"b\"") + 2), "ends early", ""},
        BadCase{"TruncatedBetweenEntries", kGood.substr(0, kGood.find("[{\"name\":\"s\"")),
                "truncated", ""},
        BadCase{"TruncatedBeforeTheLastBracket", kGood.substr(0, kGood.size() - 1), "truncated",
                ""},
        BadCase{"TooDeep", Deep(kMaxFolderDepth + 1), "nested deeper than 100000 levels",
                std::string(",{\"name\":\"x\"}"),
                -static_cast<qint64>(std::string("[{\"name\":\"d\"}").size())},
        BadCase{"SizeBeyondSigned64", Doc(R"(,{"name":"a","asize":9223372036854775808})"),
                "\"asize\" is out of range", "9223372036854775808"},
        BadCase{"SizeBeyond64Bits", Doc(R"(,{"name":"a","asize":18446744073709551616})"),
                "more than 64 bits", "18446744073709551616"},
        BadCase{"NegativeSize", Doc(R"(,{"name":"a","asize":-1})"), "\"asize\" is out of range",
                "-1"},
        BadCase{"FractionalSize", Doc(R"(,{"name":"a","asize":1.5})"), "whole number", "1.5"},
        BadCase{"LeadingZero", Doc(R"(,{"name":"a","asize":01})"), "leading zero", "01"},
        BadCase{"SizesOverflowTogether",
                Doc(R"(,{"name":"a","asize":9223372036854775807},)"
                    R"({"name":"b","asize":9223372036854775807})"),
                "add up to more than", "{\"name\":\"b\""},
        BadCase{"NoName", Doc(R"(,{"asize":1})"), "without a \"name\"", "{\"asize\""},
        BadCase{"EmptyName", Doc(R"(,{"name":""})"), "an empty name", "\"\"", 0},
        BadCase{"DotDotName", Doc(R"(,[{"name":".."}])"), "the name \"..\"", "\"..\""},
        BadCase{"SlashInName", Doc(R"(,{"name":"../x"})"), "'/'", "\"../x\""},
        BadCase{"ZeroByteInName", Doc(R"(,{"name":"a\u0000b"})"), "zero byte", "\"a\\u"},
        BadCase{"NameTooLong", Doc(",{\"name\":\"" + std::string(5000, 'n') + "\"}"),
                "longer than 4096 bytes", "\"nnn"},
        BadCase{"RelativeDrive", R"j([1,2,{},[{"name":"(All Drives)"},[{"name":"home/x"}]]])j",
                "must be an absolute path", "\"home"},
        BadCase{"DotDotInTop", R"([1,2,{},[{"name":"/a/../etc"}]])", "\"..\"", "\"/a"},
        BadCase{"DotDotInRelativeTop", R"([1,2,{},[{"name":"a/.."}]])", "\"..\"", "\"a/"},
        BadCase{"ZeroByteInTop", R"([1,2,{},[{"name":"/a\u0000"}]])", "zero byte", "\"/a"},
        BadCase{"EmptyTop", R"([1,2,{},[{"name":""}]])", "empty name", "\"\""},
        BadCase{"FileUnderAllDrives", R"j([1,2,{},[{"name":"(All Drives)"},{"name":"f"}]])j",
                "directly under", "{\"name\":\"f\""},
        BadCase{"TopIsAFile", R"([1,2,{},{"name":"/"}])", "'[' (the top folder)", "{\"name"},
        BadCase{"FolderWithoutInfo", Doc(R"(,["x"])"), "'{' (an entry)", "\"x\""},
        BadCase{"DataAfterTheEnd", kGood + " [1]", "data follows", "[1]"},
        BadCase{"ControlByteInString", Doc(",{\"name\":\"a\x01\"}"), "control byte 0x01", "\x01"},
        BadCase{"InvalidEscape", Doc(R"(,{"name":"a\x"})"), "invalid escape", "\\x"},
        BadCase{"LoneHighSurrogate", Doc(R"(,{"name":"\ud800x"})"), "unpaired surrogate",
                "\\ud800"},
        BadCase{"MetadataNotAnObject", R"([1,2,[],[{"name":"/"}]])", "'{' (the metadata)", "[]"},
        BadCase{"SkippedValueTooDeep",
                Doc(",{\"name\":\"a\",\"x\":" + std::string(65, '[') + std::string(65, ']') + "}"),
                "nested deeper than 64", std::string(65, '['), 64},
        BadCase{"WrongTypeForAFlag", Doc(R"(,{"name":"a","notreg":1})"), "true or false", "1}"},
        BadCase{"MissingComma", Doc(R"(,{"name":"a"}{"name":"b"})"), "expected ',' or ']'",
                "{\"name\":\"b\""}),
    [](const testing::TestParamInfo<BadCase> &info) { return std::string(info.param.label); });

// What kind of problem a refused file has, which the window words in the
// user's language.
TEST(ReadSavedScan, TheKindOfProblem)
{
    using Kind = ESavedScanError::TKind;
    const std::string good = Doc(R"(,{"name":"a","asize":1})");
    // Whitespace alone counts as empty, and a JSON array of strings is not a saved scan. Cutting
    // three bytes off the end, or a gzip stream at 20 bytes, is truncated. A bad name or metadata
    // that is not an object is damaged. Only the unsupported version carries a detail: the version
    // as text.
    const struct
    {
        const char *label;
        std::string data;
        Kind kind;
        QString detail;
    } cases[] = {
        {"empty", "", Kind::Empty, {}},
        {"white space", " \n", Kind::Empty, {}},
        {"an image", "\x89PNG\r\n", Kind::NotASavedScan, {}},
        {"other JSON", R"({"name":"x"})", Kind::NotASavedScan, {}},
        {"a text", "[\"a\", \"b\"]", Kind::NotASavedScan, {}},
        {"version 2", R"([2,0,{},[{"name":"/"}]])", Kind::UnsupportedVersion, "2"},
        {"truncated", good.substr(0, good.size() - 3), Kind::Truncated, {}},
        {"truncated gzip", Gzip(good).substr(0, 20), Kind::Truncated, {}},
        {"damaged", Doc(R"(,{"name":"a/b"})"), Kind::Damaged, {}},
        {"damaged in the header", R"([1,2,"x",[{"name":"/"}]])", Kind::Damaged, {}},
    };
    for (const auto &c : cases) {
        const ESavedScanError e = ReadError(c.data);
        EXPECT_EQ(e.Kind(), c.kind) << c.label << ": " << e.Text().toStdString();
        EXPECT_EQ(e.Detail(), c.detail) << c.label;
    }

    try {
        // An open failure gives CannotOpen, and its detail holds the system's error text.
        ReadSavedScan(QStringLiteral("/nonexistent/scan.json"));
        ADD_FAILURE() << "a missing file was read";
    } catch (const ESavedScanError &e) {
        EXPECT_EQ(e.Kind(), Kind::CannotOpen);
        EXPECT_TRUE(e.Detail().contains(QLatin1String("No such file"))) << e.Detail().toStdString();
    }
}

// An endless stream made by a generator: the first `prefix` bytes, then `fill`
// repeated up to `length` bytes in all. It records the largest resident memory
// of the process seen while it was read.
class GeneratedSource : public TByteSource
{
public:
    GeneratedSource(std::string prefix, std::string fill, qint64 length)
        : FPrefix(std::move(prefix)), FFill(std::move(fill)), FLength(length)
    {
    }
    // Fills up to `capacity` bytes and never goes past `length`. Bytes come from the prefix, then
    // from `fill` cycled from the end of the prefix, or from the seeded generator when `fill` is
    // empty.
    size_t Read(char *buffer, size_t capacity) override
    {
        size_t n = 0;
        while (n < capacity && FPos < FLength) {
            if (FPos < static_cast<qint64>(FPrefix.size())) {
                buffer[n++] = FPrefix[static_cast<size_t>(FPos++)];
            } else if (FFill.empty()) {
                buffer[n++] = static_cast<char>(FRandom());
                ++FPos;
            } else {
                // With a 3-byte prefix and fill "ab", positions 3, 4 and 5 give a, b and a.
                buffer[n++] = FFill[static_cast<size_t>((FPos++ - qint64(FPrefix.size())) %
                                                        qint64(FFill.size()))];
            }
        }
        // Samples when the position enters a new 16 MiB block; FLastSample starts at -1, so the
        // first call always takes a sample.
        if ((FPos >> 24) != FLastSample) { // every 16 MiB
            FLastSample = FPos >> 24;
            FPeakRss = std::max(FPeakRss, ResidentBytes());
        }
        return n;
    }
    qint64 Consumed() const override { return FPos; }
    qint64 Total() const override { return FLength; }
    qint64 PeakRss() const { return FPeakRss; }

    static qint64 VirtualBytes()
    {
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly))
            return 0;
        // The first field of /proc/self/statm is the process's total size in pages, taken here as
        // 4096 bytes each; the result is 0 when the file cannot be opened.
        return statm.readAll().split(' ').value(0).toLongLong() * 4096;
    }

    static qint64 ResidentBytes()
    {
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly))
            return 0;
        const QList<QByteArray> parts = statm.readAll().split(' ');
        // The second field is the resident size in pages; the result is 0 when that field is
        // missing.
        return parts.size() > 1 ? parts[1].toLongLong() * 4096 : 0;
    }

private:
    std::string FPrefix, FFill;
    qint64 FLength;
    qint64 FPos = 0;
    qint64 FLastSample = -1;
    qint64 FPeakRss = 0;
    // The fixed seed gives the same garbage on every run.
    std::minstd_rand FRandom{42};
};

TEST(ReadSavedScan, TenGigabytesOfGarbageAreRefusedAtOnce)
{
    // Nothing is read ahead of the parser: the error comes at the first bad byte.
    GeneratedSource garbage("\x01", std::string(), 10LL << 30);
    // The stream is 10 GiB and starts with a control byte, so the reader must fail without pulling
    // the stream in ahead of the parser.
    EXPECT_THROW(ReadSavedScan(garbage), ESavedScanError);
    // At most 1 MiB of the 10 GiB may be consumed.
    EXPECT_LE(garbage.Consumed(), 1 << 20);
}

TEST(ReadSavedScan, EndlessValuesAreReadInBoundedMemory)
{
    // Input that stays well-formed for long: each is read to its end and refused
    // there, and memory stays flat however long the value.
    const qint64 length = 128LL << 20;
    // Starting the metadata with an unknown key puts each endless fill inside a skipped value.
    const std::string top = "[1,2,{\"skip\":";
    struct Endless
    {
        const char *label;
        std::string prefix, fill;
    } cases[] = {
        {"String", top + "\"", "abcdefgh"},
        {"Spaces", top, " \n\t "},
        {"Digits", top + "1", "0123456789"},
        {"ExcludedFolder", "[1,2,{},[{\"name\":\"/\"},[{\"name\":\"x\",\"excluded\":\"pattern\"}",
         ",{\"name\":\"file\",\"asize\":12345}"},
        {"Name", "[1,2,{},[{\"name\":\"/", "abcdefgh"},
    };
    // One baseline is taken before all the cases, and each case's peak must stay under 32 MiB
    // above it.
    const qint64 before = GeneratedSource::ResidentBytes();
    for (const Endless &c : cases) {
        SCOPED_TRACE(c.label);
        GeneratedSource source(c.prefix, c.fill, length);
        try {
            ReadSavedScan(source);
            ADD_FAILURE() << "read without an error";
        } catch (const ESavedScanError &e) {
            // A positive offset shows the error was reported where the value ran out, not at the
            // start.
            EXPECT_GT(e.Offset(), 0);
        }
        EXPECT_LT(source.PeakRss() - before, 32LL << 20);
    }
}

// A small file can expand to tens of millions of entries. Under an address-space
// limit (in a child, whose limit ends with it) the reading stops with the
// "not enough memory" error, never with an uncaught std::bad_alloc, whether the
// entries crowd one folder (one array doubling past the limit) or spread over
// folders; the tree read so far is freed first.
TEST(ReadSavedScan, AScanLargerThanTheMemoryLeftIsRefusedNotAborted)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit leaves";
#endif
    constexpr qint64 kEntries = 50'000'000;
    const struct
    {
        const char *label;
        std::string fill;
    } cases[] = {
        {"OneFolder", ",{\"name\":\"file.txt\",\"asize\":1}"},
        {"Folders", ",[{\"name\":\"d\"},{\"name\":\"f\",\"asize\":1}]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // The limit is set in a forked child so it ends with the child and does not bind the test
        // process.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const rlim_t room = 384u << 20;
            // The soft limit is the child's current address space plus 384 MiB; the hard limit
            // stays unlimited.
            const rlimit limit{rlim_t(GeneratedSource::VirtualBytes()) + room, RLIM_INFINITY};
            if (setrlimit(RLIMIT_AS, &limit) != 0)
                _exit(2);
            GeneratedSource source("[1,2,{},[{\"name\":\"/\"}", c.fill,
                                   qint64(c.fill.size()) * kEntries);
            try {
                ReadSavedScan(source);
                _exit(5);
            } catch (const ESavedScanTooLarge &e) {
                const bool said = e.Message().startsWith(QStringLiteral("not enough memory"));
                // Exit 0 only when the error says "not enough memory" and between 100000 and 50
                // million entries were read; _exit ends the child without running the exit
                // handlers and destructors copied from the parent.
                _exit(said && e.Entries() > 100000 && e.Entries() < kEntries ? 0 : 6);
            } catch (const ESavedScanError &) {
                _exit(3);
            } catch (const std::bad_alloc &) {
                _exit(4);
            }
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The status is tested with WIFEXITED first so that a child killed by a signal also counts
        // as a failure.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "status " << status << " (2 no limit, 3 other error, 4 bad_alloc, 5 read all)";
    }
}

// The room kept for what is built from the tree: with a large share per entry
// the reading stops early, with the count of entries read.
TEST(ReadSavedScan, TheBudgetKeepsRoomForEveryEntry)
{
    const qint64 available = qs::platform::AvailableMemoryBytes();
    ASSERT_GT(available, 0);
    TMemoryBudget budget;
    // A share this large leaves room for about 100000 entries in the memory available.
    budget.BytesPerEntry = available / 100000;
    // Each fill is 23 bytes, so 23 million bytes, after the 21-byte prefix, hold just under a
    // million entries, with the last one cut short.
    GeneratedSource source("[1,2,{},[{\"name\":\"/\"}", ",{\"name\":\"f\",\"asize\":1}",
                           qint64(23) * 1'000'000);
    try {
        ReadSavedScan(source, {}, budget);
        ADD_FAILURE() << "read a million entries with room for a hundred thousand";
    } catch (const ESavedScanTooLarge &e) {
        EXPECT_GT(e.Entries(), 50000);
        // The upper bound allows up to 32768 entries past the count the budget has room for.
        EXPECT_LE(e.Entries(), 100000 + 32768);
        // A memory refusal is not tied to a place in the input, so its offset is -1.
        EXPECT_EQ(e.Offset(), -1);
    }
    // Without a share per entry the same million is read.
    GeneratedSource again("[1,2,{},[{\"name\":\"/\"}", ",{\"name\":\"f\",\"asize\":1}",
                          qint64(23) * 1'000'000);
    try {
        ReadSavedScan(again);
        ADD_FAILURE() << "read a document without its end";
    } catch (const ESavedScanTooLarge &) {
        ADD_FAILURE() << "refused for memory without a share per entry";
    } catch (const ESavedScanError &e) {
        // The offset equals the stream length because the input ends where the closing brackets
        // are missing.
        EXPECT_EQ(e.Offset(), qint64(23) * 1'000'000); // where the "]]" should be
    }
}

TEST(ReadSavedScan, ProgressCanCancel)
{
    std::string doc = "[1,2,{},[{\"name\":\"/\"}";
    // At least 2 MiB of files in one folder, enough for the progress callback to run several
    // times.
    while (doc.size() < (2 << 20))
        doc += ",{\"name\":\"f\",\"asize\":1}";
    doc += "]]";
    qint64 calls = 0, lastDone = -1, lastFiles = 0;
    auto result = [&](bool cancel) {
        // Checks on each call that the callback always reports one folder (the top), a file count
        // that never falls, a done count that always rises, and the file's size as the total;
        // returning false asks the reader to stop.
        return [&, cancel](qint64 done, qint64 total, qint64 files, qint64 folders) {
            EXPECT_EQ(folders, 1);
            EXPECT_GE(files, lastFiles);
            lastFiles = files;
            ++calls;
            EXPECT_GT(done, lastDone);
            EXPECT_EQ(total, static_cast<qint64>(doc.size()));
            lastDone = done;
            return !cancel;
        };
    };
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(doc.data(), static_cast<qint64>(doc.size()));
    file.close();
    // The read goes through a real file so that the total reported matches the file's size.
    const TSavedScan all = ReadSavedScan(file.fileName(), result(false));
    ASSERT_TRUE(all.Root);
    EXPECT_GT(calls, 2);
    // The last report is made at the very end of the input.
    EXPECT_EQ(lastDone, static_cast<qint64>(doc.size()));
    calls = 0;
    lastDone = -1;
    lastFiles = 0;
    // A cancelled read returns a scan with no tree instead of throwing, and stops after the first
    // report.
    EXPECT_FALSE(ReadSavedScan(file.fileName(), result(true)).Root);
    EXPECT_EQ(calls, 1);
}

TEST(ReadSavedScan, GzipIsRecognisedByItsMagicNumber)
{
    const std::string doc = kGood;
    const TSavedScan plain = ReadSavedScanFromMemory(doc);
    ASSERT_TRUE(plain.Root);
    const QStringList expected = TreeListing(*plain.Root);

    const std::string packed = Gzip(doc);
    const TSavedScan unpacked = ReadSavedScanFromMemory(packed);
    ASSERT_TRUE(unpacked.Root);
    EXPECT_EQ(TreeListing(*unpacked.Root), expected);

    // Two members back to back, as gzip allows (cat a.gz b.gz).
    const size_t half = doc.size() / 2;
    const TSavedScan joined =
        ReadSavedScanFromMemory(Gzip(doc.substr(0, half)) + Gzip(doc.substr(half)));
    ASSERT_TRUE(joined.Root);
    EXPECT_EQ(TreeListing(*joined.Root), expected);

    struct
    {
        const char *label;
        std::string data;
        const char *message;
    } bad[] = {
        {"Truncated", packed.substr(0, packed.size() - 12), "ends early"},
        {"Damaged", packed.substr(0, 10) + std::string(packed.size() - 10, '\x55'), "damaged"},
        {"TrailingGarbage", packed + "garbage", "data follows the end of the compressed"},
    };
    for (const auto &c : bad) {
        SCOPED_TRACE(c.label);
        const ESavedScanError e = ReadError(c.data);
        EXPECT_TRUE(e.Message().contains(QLatin1String(c.message))) << e.Text().toStdString();
        // Compressed input still reports a place for its error.
        EXPECT_GE(e.Offset(), 0);
    }
}
