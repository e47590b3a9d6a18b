/*
 * Table-driven tests for the helpers that read the site's documents: the version's display form,
 * the version line, splitting a document into lines, and the published digest.
 */
#include "update/VersionDocuments.h"

#include <gtest/gtest.h>

using namespace qs::update;

TEST(VersionDocuments, DisplayFormPutsPointBeforeLastDigit)
{
    // "100" shows as "10.0", and a single digit gets nothing before the point, so "5" shows as
    // ".5".
    const struct
    {
        const char *text;
        const char *shown;
    } cases[] = {
        {"25", "2.5"},
        {"100", "10.0"},
        {"5", ".5"},
        {"24", "2.4"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DisplayVersion(QString::fromLatin1(c.text)), QString::fromLatin1(c.shown))
            << c.text;
}

TEST(VersionDocuments, VersionLineNeedsTwoIntegersAroundFirstSlash)
{
    // Signs are accepted, as in "+25/-1". A second slash, an empty side, spaces, hex, letters and
    // values too large for an int are all rejected.
    const struct
    {
        const char *line;
        bool ok;
        int a;
        int b;
    } cases[] = {
        {"25/24", true, 25, 24},
        {"100/9", true, 100, 9},
        {"+25/-1", true, 25, -1},
        {"25", false, 0, 0},
        {"", false, 0, 0},
        {"25/24/23", false, 0, 0},
        {"25/", false, 0, 0},
        {"/24", false, 0, 0},
        {"2a/24", false, 0, 0},
        {"25 /24", false, 0, 0},
        {"0x19/24", false, 0, 0},
        {"99999999999/24", false, 0, 0},
        {"<html><head></head>", false, 0, 0},
    };
    for (const auto &c : cases) {
        const auto parsed = ParseVersionLine(QString::fromLatin1(c.line));
        ASSERT_EQ(parsed.has_value(), c.ok) << c.line;
        if (parsed) {
            EXPECT_EQ(parsed->latest, c.a) << c.line;
            EXPECT_EQ(parsed->lowestAllowed, c.b) << c.line;
        }
    }
}

TEST(VersionDocuments, LinesSplitOnEveryBreakAndDropByteOrderMark)
{
    // The UTF-8 byte order mark is removed before splitting, and the rest is decoded as UTF-8.
    EXPECT_EQ(DocumentLines("\xEF\xBB\xBF"
                            "25/24\r\nnext"),
              (QStringList{"25/24", "next"}));
    // "\r", "\n" and "\r\n" each end one line, and a final break adds no empty line.
    EXPECT_EQ(DocumentLines("a\rb\nc\r\n"), (QStringList{"a", "b", "c"}));
    // Empty and space-only lines are kept here; dropping empty lines is left to the change-list
    // handling.
    EXPECT_EQ(DocumentLines("a\n\n  \nb"), (QStringList{"a", "", "  ", "b"}));
    EXPECT_EQ(DocumentLines("Gr\xC3\xBC\xC3\x9F"
                            "e"),
              (QStringList{QStringLiteral("Grüße")}));
    EXPECT_TRUE(DocumentLines("").isEmpty());
}

TEST(VersionDocuments, PublishedDigestIsSixtyFourHexDigits)
{
    const QByteArray hex = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
    const QByteArray raw = QByteArray::fromHex(hex);
    // The hex form parses to its 32 raw bytes. Case does not matter, and trailing whitespace, or a
    // space followed by a file name, is accepted.
    EXPECT_EQ(ParsePublishedDigest(hex), raw);
    EXPECT_EQ(ParsePublishedDigest(hex.toUpper() + "\n"), raw);
    EXPECT_EQ(ParsePublishedDigest(hex + "  quiltspan.exe\n"), raw);
    EXPECT_FALSE(ParsePublishedDigest(""));
    // 63 digits, a non-hex digit or an HTML page give nothing.
    EXPECT_FALSE(ParsePublishedDigest(hex.left(63)));
    EXPECT_FALSE(ParsePublishedDigest(hex.left(63) + "g"));
    EXPECT_FALSE(ParsePublishedDigest("<html><body>Not here</body></html>"));
}
