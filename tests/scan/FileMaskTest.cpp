#include "scan/FileMask.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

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

namespace {

// A mask as tokens, for the reference matcher below and as text for the parser.
struct RefToken
{
    char kind; // 'c' a character, '?' any one, '*' any run, 's' a set, '!' an inverted set
    char16_t ch = 0, lo = 0, hi = 0;
};

QString MaskText(const std::vector<RefToken> &tokens)
{
    QString s;
    for (const RefToken &t : tokens) {
        switch (t.kind) {
        case 'c':
            s += QChar(t.ch);
            break;
        case '?':
        case '*':
            s += QChar(t.kind);
            break;
        default:
            s += t.kind == '!' ? QStringLiteral("[!") : QStringLiteral("[");
            s += QChar(t.lo);
            s += u'-';
            s += QChar(t.hi);
            s += u']';
        }
    }
    return s;
}

// The mask language written the obvious way: recursion over the text with a
// memo. A "?" right after a "*" is dropped; a set never holds a character
// above 255.
bool ReferenceMatch(std::vector<RefToken> tokens, QStringView text)
{
    std::vector<RefToken> kept;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == '*' && !kept.empty() && kept.back().kind == '*')
            continue;
        if (tokens[i].kind == '?' && i > 0 && tokens[i - 1].kind == '*')
            continue;
        kept.push_back(tokens[i]);
    }
    const size_t m = kept.size();
    const size_t n = size_t(text.size());
    std::vector<int> memo((m + 1) * (n + 1), -1);
    std::function<bool(size_t, size_t)> at = [&](size_t p, size_t t) -> bool {
        int &slot = memo[p * (n + 1) + t];
        if (slot >= 0)
            return slot;
        bool r;
        if (p == m) {
            r = t == n;
        } else if (kept[p].kind == '*') {
            r = at(p + 1, t) || (t < n && at(p, t + 1));
        } else if (t == n) {
            r = false;
        } else {
            const char16_t c = text[qsizetype(t)].unicode();
            const RefToken &k = kept[p];
            bool one = k.kind == '?' || (k.kind == 'c' && k.ch == c);
            if (k.kind == 's' || k.kind == '!')
                one = (c <= 255 && c >= k.lo && c <= k.hi) != (k.kind == '!');
            r = one && at(p + 1, t + 1);
        }
        slot = r;
        return r;
    };
    return at(0, 0);
}

} // namespace

// Random masks and texts over a small alphabet (with a Latin-1 letter and one
// above 255), checked against the reference: whole texts, texts resumed from a
// saved state, and two masks compiled into one automaton. Masks up to 90 tokens
// long take several machine words of state.
TEST(MaskMatcher, AgreesWithTheReferenceOnRandomMasks)
{
    std::mt19937 rng(12345);
    const char16_t alphabet[] = {u'A', u'B', u'/', 0x00C9, 0x0416};
    auto letter = [&] { return alphabet[rng() % 5]; };
    auto randomMask = [&] {
        std::vector<RefToken> tokens;
        const int length = rng() % 4 == 0 ? 40 + int(rng() % 50) : int(rng() % 8);
        int stars = 0;
        for (int i = 0; i < length; ++i) {
            const unsigned k = rng() % 10;
            if (k < 2 && stars < TFileMask::MaxStarRuns) {
                tokens.push_back({'*'});
                ++stars;
            } else if (k < 3) {
                tokens.push_back({'?'});
            } else if (k < 4) {
                tokens.push_back(
                    {rng() % 2 ? 's' : '!', 0, u'A', rng() % 2 ? u'B' : char16_t(0xFF)});
            } else {
                tokens.push_back({'c', letter()});
            }
        }
        return tokens;
    };
    auto randomText = [&] {
        QString text;
        const int length = int(rng() % 12);
        for (int i = 0; i < length; ++i)
            text += QChar(letter());
        return text;
    };
    for (int round = 0; round < 3000; ++round) {
        const std::vector<RefToken> a = randomMask(), b = randomMask();
        const QString text = rng() % 4 == 0 ? QString(MaskText(a)).remove(u'*') : randomText();
        const bool wantA = ReferenceMatch(a, text), wantB = ReferenceMatch(b, text);
        const TFileMask maskA(MaskText(a)), maskB(MaskText(b));
        ASSERT_EQ(maskA.Matches(text), wantA)
            << MaskText(a).toStdString() << " vs " << text.toStdString();

        const TMaskMatcher both({maskA, maskB});
        std::vector<TMaskMatcher::Word> state(size_t(both.Words()));
        both.Start(state.data());
        const qsizetype cut = text.isEmpty() ? 0 : qsizetype(rng() % size_t(text.size()));
        both.FeedUpper(state.data(), QStringView(text).left(cut));
        const std::vector<TMaskMatcher::Word> saved = state;
        both.FeedUpper(state.data(), QStringView(text).mid(cut));
        ASSERT_EQ(both.Accepts(state.data()), wantA || wantB)
            << MaskText(a).toStdString() << " ; " << MaskText(b).toStdString() << " vs "
            << text.toStdString();
        // The saved state is left as it was and can be resumed again.
        std::vector<TMaskMatcher::Word> again = saved;
        both.FeedUpper(again.data(), QStringView(text).mid(cut));
        ASSERT_EQ(again, state);
    }
}

// File names come as the kernel's bytes: decoded losslessly, upper-cased per
// UTF-16 unit, so "?" takes one unit and a set can hold a Latin-1 letter.
TEST(MaskMatcher, FileNameBytesAreDecodedAndUpperCased)
{
    struct Case
    {
        const char *mask; // upper-cased, as the scanner passes it
        QByteArray name;
        bool match;
    } cases[] = {
        {"*.SYS", "pagefile.sys", true},
        {"?.SYS", "\xc3\xa9.sys", true},            // é is one unit
        {"[\xc3\x89]*", "\xc3\xa9t\xc3\xa9", true}, // é upper-cases to É, a Latin-1 set member
        {"?.SYS", "\xff.sys", true},                // an invalid byte is one escaped unit
        {"[!A].SYS", "\xff.sys", true},             // ... above 255, so never in a set
        {"[A-\xc3\xbf].SYS", "\xff.sys", false},
        {"\xd0\x96*", "\xd0\xb6ук", true}, // Cyrillic: ж upper-cases to Ж
        {"*SOMEFILENAME*", "mySomeFileName.txt", true},
        {"*SOMEFILENAME*", "someotherfile", false},
    };
    for (const Case &c : cases) {
        const TMaskMatcher matcher({TFileMask(QString::fromUtf8(c.mask))});
        std::vector<TMaskMatcher::Word> state(size_t(matcher.Words()));
        matcher.Start(state.data());
        QString scratch;
        matcher.FeedUpperName(state.data(), std::string_view(c.name.constData(), c.name.size()),
                              scratch);
        EXPECT_EQ(matcher.Accepts(state.data()), c.match)
            << c.mask << " vs " << c.name.toStdString();
    }
}

// Masks that make a backtracking matcher retry every split still give the right
// answer on long texts (their speed is measured by bench/mask_bench.cpp).
TEST(MaskMatcher, ManyStarsOnLongTexts)
{
    const TFileMask mask(QStringLiteral("*A*A*A*A*A*A*A*A*B"));
    const QString as(20000, u'A');
    EXPECT_FALSE(mask.Matches(as));
    EXPECT_TRUE(mask.Matches(as + u'B'));
    EXPECT_FALSE(mask.Matches(QStringLiteral("AAAAAAAB")));
    EXPECT_TRUE(mask.Matches(QStringLiteral("AAAAAAAAB")));
}
