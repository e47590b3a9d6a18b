#include "scan/FileMask.h"

#include <gtest/gtest.h>

namespace {

struct MatchCase
{
    const char *mask;
    const char *text;
    bool match;
};

class FileMaskMatch : public ::testing::TestWithParam<MatchCase>
{
};

TEST_P(FileMaskMatch, MatchesTheWholeText)
{
    const MatchCase &c = GetParam();
    const TFileMask mask(QString::fromUtf8(c.mask));
    EXPECT_EQ(mask.Matches(QString::fromUtf8(c.text)), c.match) << c.mask << " vs " << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Language, FileMaskMatch,
    ::testing::Values(MatchCase{"*.SYS", "PAGEFILE.SYS", true},
                      MatchCase{"*.SYS", "PAGEFILE.SYS.BAK", false}, MatchCase{"*", "", true},
                      MatchCase{"*", "ANYTHING", true}, MatchCase{"", "", true},
                      MatchCase{"", "A", false}, MatchCase{"A?C", "ABC", true},
                      MatchCase{"A?C", "AC", false},
                      MatchCase{"*?", "", true}, // "?" right after "*" is ignored
                      MatchCase{"A*?B", "AB", true},
                      MatchCase{"A*??B", "AB", false}, // only the first "?" after the star goes
                      MatchCase{"*SOMEFILENAME*", "/HOME/X/MY_SOMEFILENAME_DIR/A.TXT", true},
                      MatchCase{"*/CACHE/*", "/HOME/X/CACHE/A.TXT", true},
                      MatchCase{"*/CACHE/*", "/HOME/X/CACHED/A.TXT", false},
                      MatchCase{"[A-C]X", "BX", true}, MatchCase{"[A-C]X", "DX", false},
                      MatchCase{"[!A-C]X", "DX", true}, MatchCase{"[!A-C]X", "AX", false},
                      MatchCase{"[AB-]", "-", true}, // a trailing "-" is a member
                      MatchCase{"*[0-9]", "LOG7", true}, MatchCase{"A*B*C", "AXXBYYC", true},
                      MatchCase{"A*B*C", "AXXBYY", false}, MatchCase{"***.TXT", "X.TXT", true}),
    [](const auto &info) { return "Case" + std::to_string(info.index); });

TEST(FileMask, CharactersAbove255AreNeverInASet)
{
    const QString cyr = QString(QChar(0x0416)); // Cyrillic Zhe
    EXPECT_FALSE(TFileMask(QString::fromUtf8("[\xd0\x96]")).Matches(cyr));
    EXPECT_FALSE(TFileMask(QStringLiteral("[A-\uffff]")).Matches(cyr));
    EXPECT_TRUE(TFileMask(QStringLiteral("[!A]")).Matches(cyr));
    EXPECT_TRUE(TFileMask(QString::fromUtf8("\xd0\x96")).Matches(cyr)); // a literal still matches
}

struct BadMask
{
    const char *mask;
    int position;
};

class FileMaskMalformed : public ::testing::TestWithParam<BadMask>
{
};

TEST_P(FileMaskMalformed, RaisesWithMaskAndPosition)
{
    const BadMask &c = GetParam();
    try {
        TFileMask mask(QString::fromUtf8(c.mask));
        FAIL() << "no error for " << c.mask;
    } catch (const EMaskException &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'%1' is an invalid mask at (%2)")
                                   .arg(QString::fromUtf8(c.mask))
                                   .arg(c.position));
    }
}

INSTANTIATE_TEST_SUITE_P(Errors, FileMaskMalformed,
                         ::testing::Values(BadMask{"*.[ab", 3}, BadMask{"[-a]", 2},
                                           BadMask{"x[]", 3}, BadMask{"[!]", 3}),
                         [](const auto &info) { return "Case" + std::to_string(info.index); });

TEST(FileMask, AtMostThirtyStarRuns)
{
    QString ok, bad;
    for (int i = 0; i < 30; ++i)
        ok += QStringLiteral("**A");
    EXPECT_NO_THROW(TFileMask{ok});
    bad = ok + QStringLiteral("*");
    try {
        TFileMask mask(bad);
        FAIL();
    } catch (const EMaskException &e) {
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("at (91)"))) << e.what();
    }
}

} // namespace
