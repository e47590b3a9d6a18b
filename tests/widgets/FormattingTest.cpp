// Size and share texts in a locale with a decimal dot and one with a comma.
#include "widgets/Formatting.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

class LocaleScope
{
public:
    explicit LocaleScope(const QLocale &locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(FSaved); }

private:
    // This is built before the constructor body calls setDefault, so it holds the default locale
    // that was in force before the scope. The destructor puts that locale back.
    QLocale FSaved;
};

struct BytesCase
{
    qint64 bytes;
    // The expected text where the decimal point is a dot; comma holds the same value for a comma
    // locale.
    const char *dot;
    const char *comma;
};

} // namespace

TEST(Formatting, FormatBytesByLocale)
{
    // 1048575 is one byte below 1 MB, so it stays in KB, and 1023.999 rounds up to "1024.0 KB". KB
    // and MB show one decimal, GB and TB show two, and −5 stays in plain bytes.
    const BytesCase cases[] = {
        {0, "0 B", "0 B"},
        {1023, "1023 B", "1023 B"},
        {1024, "1.0 KB", "1,0 KB"},
        {1536, "1.5 KB", "1,5 KB"},
        {1048575, "1024.0 KB", "1024,0 KB"},
        {1048576, "1.0 MB", "1,0 MB"},
        {1073741824, "1.00 GB", "1,00 GB"},
        {1099511627776, "1.00 TB", "1,00 TB"},
        {5 * 1099511627776LL / 2, "2.50 TB", "2,50 TB"},
        {-5, "-5 B", "-5 B"},
    };
    // Each pair is a locale and whether the comma column is the one expected in it.
    for (const auto &[locale, comma] :
         {std::pair{QLocale(QLocale::English, QLocale::UnitedStates), false},
          std::pair{QLocale(QLocale::German, QLocale::Germany), true}}) {
        const LocaleScope scope(locale);
        for (const BytesCase &c : cases)
            EXPECT_EQ(FormatBytes(c.bytes), comma ? c.comma : c.dot) << c.bytes;
    }
}

TEST(Formatting, FormatPercentByLocale)
{
    struct Case
    {
        qint64 part, whole;
        const char *dot, *comma;
    };
    // 1/3 gives 33.33%, and 3/2 is not capped at 100%. A zero or negative whole gives the fixed
    // "0.00%" in both locales.
    const Case cases[] = {
        {1, 3, "33.33%", "33,33%"},
        {5, 0, "0.00%", "0.00%"}, // the literal, always with a dot
        {3, 2, "150.00%", "150,00%"},
        {1, -4, "0.00%", "0.00%"},
        {123456, 123456, "100.00%", "100,00%"},
    };
    {
        const LocaleScope scope(QLocale(QLocale::English, QLocale::UnitedStates));
        for (const Case &c : cases)
            EXPECT_EQ(FormatPercent(c.part, c.whole), c.dot);
    }
    {
        const LocaleScope scope(QLocale(QLocale::German, QLocale::Germany));
        for (const Case &c : cases)
            EXPECT_EQ(FormatPercent(c.part, c.whole), c.comma);
    }
}

TEST(Formatting, FormatTextFillsPlaceholdersInOrder)
{
    // Each placeholder takes the next argument, as text, in order.
    EXPECT_EQ(FormatText(u"Scanning: %s  (files: %d, dirs: %d)", {"/x", "1", "2"}),
              "Scanning: /x  (files: 1, dirs: 2)");
    // %.2f takes its argument's text unchanged, and "%%" becomes a single "%".
    EXPECT_EQ(FormatText(u"%.2f%% of %s", {"1.50", "a"}), "1.50% of a");
    // A placeholder left without an argument stays as written.
    EXPECT_EQ(FormatText(u"%s and %s", {"only"}), "only and %s");
}
