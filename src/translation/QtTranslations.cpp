// Qt's own texts (the buttons of message boxes, the file dialog, the context menus
// of edits) come from Qt's catalogues, not from transl.dt: on Debian the package
// qt6-translations-l10n puts "qt_de.qm" and its kin in Qt's translations folder.
// The catalogue of the current language is installed whenever the language is set,
// so those texts switch with the language menu too.
#include "QtTranslations.h"

#include "translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace {

std::unique_ptr<QTranslator> &InstalledTranslator()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

} // namespace

QLocale LocaleForLanguageCode(const QString &code)
{
    // The table's codes for Chinese, Japanese and Korean are not the ISO ones.
    const QString lower = code.toLower();
    if (lower == u"cn")
        return QLocale(QLocale::Chinese, QLocale::China);
    if (lower == u"jp")
        return QLocale(QLocale::Japanese);
    if (lower == u"kr")
        return QLocale(QLocale::Korean);
    const QLocale locale(lower);
    return locale.language() == QLocale::C ? QLocale(QLocale::English) : locale;
}

QLocale CurrentLanguageLocale()
{
    return CurrentLanguageIndex() > 0 ? LocaleForLanguageCode(CurrentLanguageCode())
                                      : QLocale(QLocale::English);
}

void InstallQtTranslations()
{
    std::unique_ptr<QTranslator> &installed = InstalledTranslator();
    if (!QCoreApplication::instance())
        return;
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    // English is Qt's own language: nothing to load.
    if (CurrentLanguageIndex() <= 0)
        return;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(CurrentLanguageLocale(), QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
}
