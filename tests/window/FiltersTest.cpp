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

// The sizes themselves are tested by the table of tests/scan/ScanFiltersTest.cpp;
// here the window reads them from its edit and unit list.
TEST_F(FrameFixture, LessThanSizes)
{
    Start();
    const LocaleScope scope(QLocale(QLocale::German, QLocale::Germany));
    const struct
    {
        const char *text;
        int unit;
        bool ok;
        qint64 bytes;
    } cases[] = {
        {"1,5", 1, true, 1536}, // the user's locale first
        {"1.5", 1, true, 1536}, // then a dot
        {"2", 2, true, 2097152},
        {"abc", 0, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        frame->edtLessThan->setText(c.text);
        frame->cbSizeUnits->setCurrentIndex(c.unit);
        qint64 bytes = 7;
        EXPECT_EQ(frame->ParseLessThan(bytes), c.ok);
        EXPECT_EQ(bytes, c.bytes);
    }
}
