// Control characters in names shown as readable escapes, the escapes muted.
#include "widgets/VisibleText.h"

#include <QImage>
#include <QTreeWidget>
#include <gtest/gtest.h>

TEST(VisibleText, ControlCharactersBecomeTheirEscapes)
{
    const struct
    {
        QString name;
        QString shown;
    } cases[] = {
        {QStringLiteral("plain name.txt"), QStringLiteral("plain name.txt")},
        {QStringLiteral("new\nline"), QStringLiteral("new\\nline")},
        {QStringLiteral("tab\there"), QStringLiteral("tab\\there")},
        {QStringLiteral("cr\r"), QStringLiteral("cr\\r")},
        {QStringLiteral("\x1b[31mred"), QStringLiteral("\\e[31mred")},
        {QString(QChar(0x01)) + QStringLiteral("x"), QStringLiteral("\\x01x")},
        {QString(QChar(0x7F)), QStringLiteral("\\x7F")},
        {QString(QChar(0x2028)), QStringLiteral("\\u2028")},
        {QStringLiteral("back\\slash"), QStringLiteral("back\\slash")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(VisibleText(c.name), c.shown) << c.shown.toStdString();
        EXPECT_EQ(NeedsEscapes(c.name), c.name != c.shown) << c.shown.toStdString();
    }
    // The escapes come apart from the text around them.
    const QList<TVisibleRun> runs = VisibleRuns(u"a\nb\tc");
    ASSERT_EQ(runs.size(), 5);
    EXPECT_EQ(runs[1].Text, QStringLiteral("\\n"));
    EXPECT_TRUE(runs[1].Escape);
    EXPECT_EQ(runs[2].Text, QStringLiteral("b"));
    EXPECT_FALSE(runs[2].Escape);
}

namespace {

// The ink of a list row: how far its pixels are from the background, summed.
qint64 Ink(const QString &name)
{
    QTreeWidget list;
    list.setItemDelegate(new TVisibleTextDelegate(&list));
    list.setHeaderHidden(true);
    list.resize(400, 100);
    auto *row = new QTreeWidgetItem(&list, {name});
    list.show();
    const QRect rect = list.visualItemRect(row);
    const QImage image = list.viewport()->grab(rect).toImage();
    const QColor base = list.palette().color(QPalette::Base);
    qint64 ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c(image.pixel(x, y));
            ink += qAbs(c.red() - base.red()) + qAbs(c.green() - base.green()) +
                   qAbs(c.blue() - base.blue());
        }
    return ink;
}

} // namespace

TEST(VisibleText, AListDrawsEscapesMutedAndABackslashOfTheNameAsText)
{
    // A tab in the name and the same letters typed out read alike; the escape's
    // two characters are drawn muted, the typed ones in the text's colour.
    const qint64 escaped = Ink(QStringLiteral("name\twith tab"));
    const qint64 typed = Ink(QStringLiteral("name\\twith tab"));
    const qint64 letters = Ink(QStringLiteral("namewith tab"));
    ASSERT_GT(typed, letters);
    // The escape's ink is about half the typed characters'.
    EXPECT_LT(escaped - letters, (typed - letters) * 3 / 4);
    EXPECT_GT(escaped - letters, (typed - letters) / 4);
}
