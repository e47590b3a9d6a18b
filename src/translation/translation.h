// The translation table and the current language.
//
// Every user-visible text that the program translates is written in English and
// passed through Translate, which returns it in the language the user chose. The
// table is read once at start-up from "transl.dt" (LoadTranslations; where it is
// looked for is TranslationFileCandidates); the language menu changes the current language while
// the program runs and saves its code in the per-user setting "CurrentLanguage".
//
// One way to write a translated text, so that a test can find every text in the
// sources and check that the table holds it: Translate(u"Text") with the literal
// in place. A text handed on and translated where it is shown (a stage text of
// the result pipeline, for example) is written TranslateLater(u"Text").
//
// Everything here runs on the user-interface thread.
#pragma once

#include <QByteArray>
#include <QLocale>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <vector>

// Column k holds the entries of language k: entry 0 its display name, entry 1 its
// code, entries 2 and up the texts. Column 0 is English. All columns are equally long.
using TTranslationTable = std::vector<QStringList>;

// A table file longer than this (or one that is not a regular file) is not read:
// the program then runs untranslated.
inline constexpr qint64 MaxTranslationFileBytes = 16 * 1024 * 1024;

// Reads the saved language and the first "transl.dt" that FindTranslationFile finds
// for the executable's folder.
void LoadTranslations();
// The same with the table file given; start-up and tests share it.
void LoadTranslationsFrom(const QString &filePath);

// Where "transl.dt" is looked for, in this order: in `programDir` (the build
// tree puts it beside the binary), in ../share/quiltspan/ relative to it (an
// installed copy: bin/quiltspan and share/quiltspan/transl.dt under one prefix),
// then in quiltspan/ under each XDG data folder ($XDG_DATA_HOME, then each of
// $XDG_DATA_DIRS), which finds a copy installed under another prefix.
QStringList TranslationFileCandidates(const QString &programDir);
// The first candidate that is a file (not a folder or a device); the first
// candidate when none is, which then loads as a missing table.
QString FindTranslationFile(const QString &programDir);

// The text in the current language, or the text itself.
QString Translate(QStringView text);

// Marks a literal that is translated later, where it is shown.
constexpr const char16_t *TranslateLater(const char16_t *text)
{
    return text;
}

// The code of the system's user-interface language ("en" for languages the table
// has no code for).
QString DefaultLanguageCode();
QString LanguageCodeFor(QLocale::Language language);

int CurrentLanguageIndex();
QString CurrentLanguageCode();
// Makes language `index` of the table current (its index and its code).
void SetCurrentLanguage(int index);

const TTranslationTable &TranslationTable();
// Display name and code of language `index` of the table.
QString LanguageName(int index);
QString LanguageCode(int index);

// The file's lines: a leading byte-order mark skipped, CR LF, LF and CR all end a
// line, and a break at the very end makes no extra line.
QStringList SplitTranslationLines(const QByteArray &bytes);
// The table of the file's lines, or nothing when line 0 is not a number or the
// lines do not reach the language codes.
std::optional<TTranslationTable> ParseTranslationTable(const QStringList &lines);

// The per-user settings: the key "\Software\<application title>", on Linux the
// file <application title>.conf in the XDG configuration folder.
QSettings UserSettings();

// The per-user setting "CurrentLanguage" under the application title; nothing when
// it is missing or not a string.
std::optional<QString> ReadSavedLanguageCode();
// Writes it; failures are silent (the choice still applies to the running program).
void SaveLanguageCode(const QString &code);
