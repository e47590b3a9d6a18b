// The "Less than" filter's sizes as the user types them.
#include "FrameFixture.h"

#include <QComboBox>
#include <QLineEdit>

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

TEST_F(FrameFixture, LessThanSizes)
{
    Start();
    struct Case
    {
        const char *text;
        int unit;
        bool ok;
        qint64 bytes;
    };
    const Case cases[] = {
        {"2", 2, true, 2097152},       {"1.5", 1, true, 1536},
        {" 0.4 ", 0, true, 0},         {"2.5", 0, true, 2},          // halves to even
        {"1", 4, true, 1099511627776}, {"1e10", 4, true, INT64_MAX}, // beyond 2^63
        {"abc", 0, false, 0},          {"", 0, false, 0},
        {"-1", 0, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        frame->edtLessThan->setText(c.text);
        frame->cbSizeUnits->setCurrentIndex(c.unit);
        qint64 bytes = 7;
        const bool ok = frame->ParseLessThan(bytes);
        EXPECT_EQ(ok, c.ok);
        if (ok) {
            EXPECT_EQ(bytes, c.bytes);
        }
    }
    // The user's locale first, then a dot.
    const LocaleScope scope(QLocale(QLocale::German, QLocale::Germany));
    qint64 bytes = 0;
    frame->cbSizeUnits->setCurrentIndex(1);
    for (const char *text : {"1,5", "1.5"}) {
        frame->edtLessThan->setText(text);
        EXPECT_TRUE(frame->ParseLessThan(bytes));
        EXPECT_EQ(bytes, 1536) << text;
    }
}
