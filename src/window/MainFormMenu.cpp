// The menu bar, the commands it shares with the toolbar, the language menu, the
// About box and the links to the vendor's web site.
#include "MainForm.h"

#include "platform/Desktop.h"
#include "platform/Site.h"
#include "translation/translation.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QToolButton>
#include <QUrl>

namespace {

// Adds an entry with empty text and sets its object name from the Latin-1 literal passed in; the
// visible label is not set here.
QAction *AddEntry(QMenu *menu, const char *name)
{
    QAction *action = menu->addAction(QString());
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// Adds a menu to the bar the same way: empty title, object name taken from the Latin-1 literal.
QMenu *AddMenu(QMenuBar *bar, const char *name)
{
    QMenu *menu = bar->addMenu(QString());
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

// An address on the vendor's web site, always over HTTPS.
QUrl SiteUrl(const QString &path)
{
    // Keeps the host of the site's base address but forces the scheme to https and replaces the
    // base's path with the one given; for example, "/support.html" yields the base host with that
    // path.
    QUrl url(qs::platform::SiteBaseUrl());
    url.setScheme(QStringLiteral("https"));
    url.setPath(path);
    return url;
}

// The separator used to join the About box lines, so each empty string in the list becomes a blank
// line.
const QString kLineBreak = QStringLiteral("\n");

} // namespace

// Must run before BindCommands and SetUpKeys, which use the menus and actions created here; every
// title and label starts empty.
void TfrmMain::CreateMenu()
{
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    setMenuBar(MainMenu1);

    File1 = AddMenu(MainMenu1, "File1");
    OpenSavedScan1 = AddEntry(File1, "OpenSavedScan1");
    SaveScanAs1 = AddEntry(File1, "SaveScanAs1");
    SaveScanAs1->setEnabled(false);
    File1->addSeparator();
    Open1 = AddEntry(File1, "Open1");
    CopyPath1 = AddEntry(File1, "CopyPath1");
    OpeninExplorer1 = AddEntry(File1, "OpeninExplorer1");
    ShowProperties1 = AddEntry(File1, "ShowProperties1");
    File1->addSeparator();
    RemovetoRecycleBin1 = AddEntry(File1, "RemovetoRecycleBin1");
    RemoveCompletely1 = AddEntry(File1, "RemoveCompletely1");
    File1->addSeparator();
    Exit1 = AddEntry(File1, "Exit1");

    Run1 = AddMenu(MainMenu1, "Run1");
    Scan1 = AddEntry(Run1, "Scan1");
    Stop1 = AddEntry(Run1, "Stop1");
    Stop1->setEnabled(false);

    View1 = AddMenu(MainMenu1, "View1");
    Mode1 = View1->addMenu(QString());
    Mode1->setObjectName(QStringLiteral("Mode1"));
    // One checkable entry per mode table row, with only the first row's entry checked; each entry
    // is stored at its mode Id, so every Id must be a valid index into FModeEntries.
    for (const TModeSpec &spec : ModeTable()) {
        QAction *entry = AddEntry(Mode1, spec.EntryName);
        entry->setCheckable(true);
        entry->setChecked(spec.Id == ModeTable().front().Id);
        FModeEntries[size_t(spec.Id)] = entry;
    }
    View1->addSeparator();
    ShowToolbar1 = AddEntry(View1, "ShowToolbar1");
    ShowToolbar1->setCheckable(true);
    ShowToolbar1->setChecked(true);
    CreateSizesMenu();
    View1->addSeparator();
    // Created empty here and filled by BuildLanguageMenu.
    mmLanguage = View1->addMenu(QString());
    mmLanguage->setObjectName(QStringLiteral("mmLanguage"));

    Help1 = AddMenu(MainMenu1, "Help1");
    utorial1 = AddEntry(Help1, "utorial1");
    Help1->addSeparator();
    ContactUs1 = AddEntry(Help1, "ContactUs1");
    VisitWebsite1 = AddEntry(Help1, "VisitWebsite1");
    Help1->addSeparator();
    About1 = AddEntry(Help1, "About1");
}

// Wires each command so its menu entry and its toolbar button, where one exists, call the same
// handler.
void TfrmMain::BindCommands()
{
    // A command runs the same handler from its menu entry and its toolbar button.
    const auto bind = [this](QAction *entry, QToolButton *button, void (TfrmMain::*handler)()) {
        connect(entry, &QAction::triggered, this, handler);
        // A null button leaves the command reachable from the menu only.
        if (button)
            connect(button, &QToolButton::clicked, this, handler);
    };
    bind(Scan1, btnScan, &TfrmMain::btnScanClick);
    bind(Stop1, btnStop, &TfrmMain::btnStopClick);
    bind(OpenSavedScan1, nullptr, &TfrmMain::OpenSavedScan1Click);
    bind(SaveScanAs1, nullptr, &TfrmMain::SaveScanAs1Click);
    bind(Open1, btnOpen, &TfrmMain::btnOpenClick);
    bind(CopyPath1, btnCopyPath, &TfrmMain::SpeedButton1Click);
    bind(OpeninExplorer1, btnOpenExplorer, &TfrmMain::btnOpenExplorerClick);
    bind(ShowProperties1, btnShowProperties, &TfrmMain::btnShowPropertiesClick);
    bind(RemovetoRecycleBin1, btnRemoveToRecycleBin, &TfrmMain::btnRemoveToRecycleBinClick);
    bind(RemoveCompletely1, btnRemove, &TfrmMain::btnRemoveClick);
    bind(Exit1, nullptr, &TfrmMain::Exit1Click);
    // The lambda captures the Id by value, so each mode entry switches to its own mode.
    for (const TModeSpec &spec : ModeTable())
        connect(FModeEntries[size_t(spec.Id)], &QAction::triggered, this,
                [this, id = spec.Id] { ModeEntryClick(id); });
    bind(ShowToolbar1, nullptr, &TfrmMain::ShowToolbar1Click);
    bind(utorial1, nullptr, &TfrmMain::utorial1Click);
    bind(ContactUs1, nullptr, &TfrmMain::ContactUs1Click);
    bind(VisitWebsite1, btnWEbsite, &TfrmMain::btnWEbsiteClick);
    bind(About1, btnAbout, &TfrmMain::btnAboutClick);
}

// Adds one checkable entry per row of the translation table, keeps the row index in the entry's
// data for LanguageItemClick, and checks the entry of the current language.
void TfrmMain::BuildLanguageMenu()
{
    const int languages = static_cast<int>(TranslationTable().size());
    for (int index = 0; index < languages; ++index) {
        QAction *item = mmLanguage->addAction(LanguageName(index));
        item->setObjectName(QStringLiteral("Language_%1").arg(LanguageCode(index)));
        item->setData(index);
        item->setCheckable(true);
        item->setChecked(index == CurrentLanguageIndex());
        connect(item, &QAction::triggered, this, [this, item] { LanguageItemClick(item); });
    }
}

// The entries are in no action group, so the check marks are made exclusive by hand: clear all,
// then check the chosen one.
void TfrmMain::LanguageItemClick(QAction *item)
{
    for (QAction *entry : mmLanguage->actions())
        entry->setChecked(false);
    item->setChecked(true);
    // The language is set before it is saved, because SaveCurrentLanguage reads the code of the
    // current language.
    SetCurrentLanguage(item->data().toInt());
    SaveCurrentLanguage();
    ApplyTranslations();
}

void TfrmMain::SaveCurrentLanguage()
{
    // Stores the language code, not the menu index.
    SaveLanguageCode(CurrentLanguageCode());
}

QString TfrmMain::AboutText() const
{
    // The Website line shows only the host of the base address, not the full address.
    const QStringList lines = {
        QCoreApplication::applicationName(),
        Translate(u"Version:") + u' ' + QStringLiteral(QS_VERSION),
        QString(),
        Translate(u"Website:") + u' ' + QUrl(qs::platform::SiteBaseUrl()).host(),
        QString(),
        // The legal notice.
        Translate(u"Copyright © 2026 The Quiltspan developers. All rights reserved."),
    };
    return lines.join(kLineBreak);
}

void TfrmMain::btnAboutClick()
{
    QMessageBox::information(this, QCoreApplication::applicationName(), AboutText(),
                             QMessageBox::Ok);
}

void TfrmMain::btnWEbsiteClick()
{
    // The three site links all go through SiteUrl, so they always open over https whatever scheme
    // the base address has.
    qs::platform::Desktop().OpenUrl(SiteUrl(QStringLiteral("/")));
}

void TfrmMain::ContactUs1Click()
{
    qs::platform::Desktop().OpenUrl(SiteUrl(QStringLiteral("/support.html")));
}

void TfrmMain::utorial1Click()
{
    qs::platform::Desktop().OpenUrl(SiteUrl(QStringLiteral("/redirect/tutorial-quiltspan.html")));
}
