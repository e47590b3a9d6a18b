// The shipped "transl.dt": its languages, that every translated text of the
// sources has a row, and that translations keep the placeholders of their English.
#include "SourceTexts.h"
#include "TestSupport.h"
#include "translation/translation.h"

#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Reads the table from the source tree; a file that cannot be opened or parsed gives an empty
// table, which the size checks of the tests below then reject.
TTranslationTable ShippedTable()
{
    QFile file(QStringLiteral(QS_SOURCE_DIR "/transl.dt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ParseTranslationTable(SplitTranslationLines(file.readAll()))
        .value_or(TTranslationTable{});
}

TEST(SourceTexts, FindsLiteralCallsAndSkipsCommentsAndVariables)
{
    const QString code = QStringLiteral(
        "// Translate(u\"In a comment\")\n"
        "s = Translate(u\"Ready\");\n"
        "/* Translate(\"Block\") */ t = Translate ( QStringLiteral(\"Scan\") );\n"
        "u = Translate(u\"Invalid \\\"Less than\\\" value.\");\n"
        "v = Translate(u\"Permanently delete %d item(s)? \"\n    u\"(This cannot be undone)\");\n"
        "w = Translate(text); x = TranslateLater(u\"Building file list...\");\n"
        "y = Translate(u\"a\" + suffix); z = \"https://x\"; Translate(u\"%s  %s\");\n");
    QStringList found;
    for (const SourceText &t : TranslatedTextsIn(code, "x.cpp"))
        found.append(t.text);
    EXPECT_EQ(found, (QStringList{"Ready", "Scan", "Invalid \"Less than\" value.",
                                  "Permanently delete %d item(s)? (This cannot be undone)",
                                  "Building file list...", "%s  %s"}));
}

TEST(SourceTexts, PlaceholdersInOrder)
{
    // Placeholders come back in the order they occur, repeats included.
    EXPECT_EQ(Placeholders("Scanning: %s  (files: %d, dirs: %d)"), (QStringList{"%s", "%d", "%d"}));
    EXPECT_EQ(Placeholders("%.1f KB"), QStringList{"%.1f"});
    EXPECT_EQ(Placeholders("%.2f%%"), QStringList{"%.2f"});
    // A "%" with a blank and a letter after it would be read as a placeholder too.
    EXPECT_EQ(Placeholders("100%"), QStringList{});
    EXPECT_EQ(Placeholders("100% sure"), QStringList{"% s"});
}

TEST(ShippedTable, HoldsTheLanguagesWithNamesAndCodes)
{
    const TTranslationTable table = ShippedTable();
    // English plus the five codes checked below make at least six columns.
    ASSERT_GE(table.size(), 6u);
    QStringList codes;
    // Each column is one language: entry 0 is its name, entry 1 its code, and its texts follow.
    for (const QStringList &column : table) {
        EXPECT_FALSE(column[0].isEmpty());
        codes.append(column[1]);
    }
    EXPECT_EQ(table[0][0], "English");
    EXPECT_EQ(codes[0], "en");
    for (const char *code : {"de", "fr", "es", "pl", "pt"})
        EXPECT_TRUE(codes.contains(QString::fromLatin1(code))) << code;
    // Turning the codes into a set shrinks the count only if some code repeats.
    EXPECT_EQ(QSet<QString>(codes.begin(), codes.end()).size(), codes.size());
}

TEST(ShippedTable, EnglishTextsAreUniqueAndTranslationsKeepPlaceholders)
{
    const TTranslationTable table = ShippedTable();
    ASSERT_FALSE(table.empty());
    QSet<QString> seen;
    // Entries from 2 on are texts; English is column 0, so its entries are the lookup keys.
    for (qsizetype p = 2; p < table[0].size(); ++p) {
        const QString &english = table[0][p];
        // An empty English entry would turn Translate("") into some other text.
        EXPECT_FALSE(english.isEmpty()) << "row " << p;
        EXPECT_FALSE(seen.contains(english)) << "second row for: " << english.toStdString();
        seen.insert(english);
        const QStringList wanted = Placeholders(english);
        // Column 0 is English itself, so the other languages start at 1.
        for (size_t k = 1; k < table.size(); ++k) {
            const QString &translated = table[k][p];
            EXPECT_FALSE(translated.isEmpty())
                << table[k][1].toStdString() << " lacks: " << english.toStdString();
            if (!translated.isEmpty()) {
                EXPECT_EQ(Placeholders(translated), wanted)
                    << table[k][1].toStdString() << ": " << translated.toStdString();
            }
        }
    }
}

TEST(ShippedTable, EveryTranslatedTextOfTheSourcesHasARow)
{
    const TTranslationTable table = ShippedTable();
    ASSERT_FALSE(table.empty());
    // Walks every .h and .cpp file under src; an empty result would mean the scan itself found
    // nothing.
    const QList<SourceText> texts = TranslatedTextsBelow(QStringLiteral(QS_SOURCE_DIR "/src"));
    EXPECT_FALSE(texts.isEmpty());
    for (const SourceText &t : texts) {
        // Translate(u"") has no row: it gives an empty text in every language.
        EXPECT_FALSE(t.text.isEmpty()) << t.where.toStdString() << ": an empty text";
        // Index 0 or 1 would be a language's name or code, not a text row, so a match must lie at
        // 2 or beyond.
        EXPECT_TRUE(table[0].indexOf(t.text) >= 2)
            << t.where.toStdString() << ": no row for \"" << t.text.toStdString() << "\"";
    }
}

} // namespace
