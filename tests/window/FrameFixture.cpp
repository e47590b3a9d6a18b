/*
 * Writes and loads the translation table that a test's window reads, and stores the chosen
 * language in the user settings that SetUp points at the temporary folder. Start drops any earlier
 * window before it loads the table at tablePath and makes a new window, so a table or language
 * saved before Start is what that window sees.
 */
#include "FrameFixture.h"

#include <QFile>
#include <QTest>

void FrameFixture::WriteTable(const QByteArray &bytes)
{
    QFile file(tablePath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void FrameFixture::WriteBracketTable()
{
    QFile shipped(QStringLiteral(QS_SOURCE_DIR "/transl.dt"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const auto table = ParseTranslationTable(SplitTranslationLines(shipped.readAll()));
    ASSERT_TRUE(table.has_value());
    QStringList lines{"2", "English", "Klammern", "en", "xx"};
    const QStringList &english = (*table)[0];
    // Entries 0 and 1 of a column hold the language's name and code, so the texts begin at 2. Each
    // row then gives the English text and its bracketed form, for example "Scan" followed by
    // "[Scan]".
    for (qsizetype p = 2; p < english.size(); ++p)
        lines << english[p] << u'[' + english[p] + u']';
    WriteTable(lines.join(u'\n').toUtf8() + '\n');
}

void FrameFixture::SaveLanguage(const QString &code)
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Quiltspan");
    settings.setValue("CurrentLanguage", code);
}

void FrameFixture::Start()
{
    frame.reset();
    LoadTranslationsFrom(tablePath);
    frame = std::make_unique<TfrmMain>();
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
}
