// The scan filters as typed: "Less than" sizes in each unit and locale, and the
// split of a pattern into masks.
#include "scan/ScanFilters.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cstdint>

namespace {

class LocaleScope
{
public:
    explicit LocaleScope(const QLocale &locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(FSaved); }

private:
    QLocale FSaved;
};

} // namespace

TEST(ScanFilters, LessThanInEachUnitAndLocale)
{
    struct Case
    {
        QLocale::Language language;
        const char *text;
        int unit;
        bool ok;
        qint64 bytes;
    };
    const QLocale::Language en = QLocale::English, de = QLocale::German;
    const Case cases[] = {
        {en, "2", 2, true, 2097152},
        {en, "1.5", 1, true, 1536},
        {en, " 0.4 ", 0, true, 0}, // rounds to nothing: the size test is off
        {en, "2.5", 0, true, 2},   // halves to even
        {en, "3.5", 0, true, 4},
        {en, "1", 3, true, 1073741824},
        {en, "1", 4, true, 1099511627776},
        {en, "1e10", 4, true, INT64_MAX}, // beyond 2^63: held at the largest
        {en, "7", 5, true, 7},            // an unknown unit counts bytes
        {en, "7", -1, true, 7},
        {en, "abc", 0, false, 0},
        {en, "", 0, false, 0},
        {en, "   ", 0, false, 0},
        {en, "-1", 0, false, 0},
        {en, "1 KB", 0, false, 0},
        // The user's locale first, then a dot.
        {de, "1,5", 1, true, 1536},
        {de, "1.5", 1, true, 1536},
        {de, "-0,5", 1, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << QLocale::languageToCode(c.language).toStdString()
                                        << " \"" << c.text << "\" unit " << c.unit);
        const LocaleScope scope(
            QLocale(c.language, c.language == de ? QLocale::Germany : QLocale::UnitedStates));
        qint64 bytes = 7;
        EXPECT_EQ(ParseLessThan(QString::fromUtf8(c.text), c.unit, bytes), c.ok);
        EXPECT_EQ(bytes, c.bytes);
    }
}

TEST(ScanFilters, PatternSplitsIntoTrimmedMasksInOrder)
{
    const struct
    {
        const char *pattern;
        QStringList masks;
    } cases[] = {
        {"*.sys;*somefilename*", {"*.sys", "*somefilename*"}},
        {" b* ; a* ", {"b*", "a*"}},
        {";; *.tmp ;\t;", {"*.tmp"}},
        {"one", {"one"}},
        {"", {}},
        {" ; ", {}},
        {"a b;[;]", {"a b", "[", "]"}}, // ";" always splits, even inside a set
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(SplitPatternMasks(QString::fromUtf8(c.pattern)), c.masks);
    }
}
