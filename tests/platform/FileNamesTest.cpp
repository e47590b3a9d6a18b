/*
 * Checks that file-name bytes decode to a string and encode back to the same bytes. Valid UTF-8
 * decodes as itself, while each byte outside valid UTF-8 becomes its own escape character.
 * TerminalText then turns a decoded name into text that a terminal shows without acting on any
 * control.
 */
#include "platform/FileNames.h"

#include <gtest/gtest.h>

using namespace qs::platform;

namespace {

struct NameCase
{
    const char *what;
    QByteArray bytes;
    QString decoded;
};

class FileNameRoundTrip : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(FileNameRoundTrip, DecodesAsExpectedAndEncodesBackToTheSameBytes)
{
    const NameCase &c = GetParam();
    const QString decoded = DecodeFileName(std::string_view(c.bytes.constData(), c.bytes.size()));
    EXPECT_EQ(decoded, c.decoded) << c.what;
    EXPECT_EQ(EncodeFileName(decoded), c.bytes) << c.what;
}

// Each byte outside valid UTF-8 becomes one character, 0xDC00 plus the byte (0xE9 gives 0xDCE9).
// Overlong, surrogate-encoding and truncated sequences are escaped byte by byte, so encoding
// restores them exactly.
INSTANTIATE_TEST_SUITE_P(
    Names, FileNameRoundTrip,
    ::testing::Values(NameCase{"ascii", "report.txt", QStringLiteral("report.txt")},
                      NameCase{"two-byte utf-8", "caf\xc3\xa9", QString::fromUtf8("caf\xc3\xa9")},
                      NameCase{"four-byte utf-8", "\xf0\x9f\x98\x80.png",
                               QString::fromUtf8("\xf0\x9f\x98\x80.png")},
                      NameCase{"latin-1 byte", "caf\xe9", QStringLiteral("caf") + QChar(0xDCE9)},
                      NameCase{"lone continuation", "a\x80z",
                               QStringLiteral("a") + QChar(0xDC80) + QStringLiteral("z")},
                      NameCase{"overlong slash", "\xc0\xaf",
                               QString() + QChar(0xDCC0) + QChar(0xDCAF)},
                      NameCase{"encoded surrogate", "\xed\xa0\x80",
                               QString() + QChar(0xDCED) + QChar(0xDCA0) + QChar(0xDC80)},
                      NameCase{"truncated sequence", "x\xe2\x82",
                               QStringLiteral("x") + QChar(0xDCE2) + QChar(0xDC82)},
                      NameCase{"newline and spaces", "a b\nc", QStringLiteral("a b\nc")}),
    [](const auto &info) { return "Case" + std::to_string(info.index); });

TEST(FileNames, EscapedAndRealCharactersNeverCollide)
{
    // "é" as UTF-8 and the Latin-1 byte 0xE9 are different files.
    const QString utf8 = DecodeFileName("\xc3\xa9");
    const QString latin1 = DecodeFileName("\xe9");
    // The escaped byte and the real character decode to different strings and encode to different
    // bytes, so the two files keep separate names.
    EXPECT_NE(utf8, latin1);
    EXPECT_NE(EncodeFileName(utf8), EncodeFileName(latin1));
}

} // namespace

// What a terminal gets of a name: no byte of it can act as a control.
TEST(FileNames, TerminalTextShowsControlsAndStrayBytes)
{
    const struct
    {
        QByteArray name;  // raw bytes
        QByteArray shown; // UTF-8 written to the terminal
    } cases[] = {
        {"plain n\xc3\xa4me \xf0\x9f\x98\x80", "plain n\xc3\xa4me \xf0\x9f\x98\x80"},
        {"a\x1b]0;title\x07z", "a\xe2\x90\x9b]0;title\xe2\x90\x87z"},
        {"\r\n\t\x7f", "\xe2\x90\x8d\xe2\x90\x8a\xe2\x90\x89\xe2\x90\xa1"},
        {"csi \xc2\x9b"
         "2J",
         "csi \\xc2\\x9b2J"},
        {"raw \x9b\xff", "raw \\x9b\\xff"},
        {"line\xe2\x80\xa8sep", "line\xe2\x90\xa4sep"},
    };
    // Controls come out as visible characters, and some bytes, valid or not, come out as
    // backslash-x hex text; the failure message prints the name in hex because it may hold
    // controls.
    for (const auto &c : cases) {
        const QString decoded = DecodeFileName(std::string_view(c.name.constData(), c.name.size()));
        EXPECT_EQ(EncodeFileName(TerminalText(decoded)), c.shown) << c.name.toHex().constData();
    }
}
