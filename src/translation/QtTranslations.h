// Qt's own texts in the current language, and the locale that names it.
#pragma once

#include <QLocale>
#include <QString>

// The locale of a code of the table ("de", "pt", also "cn", "jp" and "kr");
// English for a code that names no language.
QLocale LocaleForLanguageCode(const QString &code);
// The locale of the current language; English while no language of the table is
// chosen. Qt's texts and the desktop's names of file types are shown in it.
QLocale CurrentLanguageLocale();
// Installs Qt's catalogue of the current language in place of the one installed
// before (none for English, or when the catalogue is missing). Needs the
// application object; LoadTranslations and SetCurrentLanguage call it.
void InstallQtTranslations();
