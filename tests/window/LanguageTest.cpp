// The language menu, the kept choice, the About box and the web-site links.
#include "FrameFixture.h"
#include "ModalWatcher.h"
#include "RecordingDesktop.h"
#include "TempTree.h"
#include "platform/Desktop.h"
#include "platform/ScanRoot.h"
#include "platform/Site.h"
#include "scan/DiskScanner.h"
#include "widgets/AccessKeys.h"
#include "window/PropertiesDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Returns the language menu's entries in menu order. When no translation table is loaded the list
// is empty, which the no-table test checks.
QList<QAction *> LanguageEntries(const TfrmMain &f)
{
    return f.mmLanguage->actions();
}

// Compares each caption after WithoutAccessKey, so an access-key marker on the entry does not stop
// a match. Returns the first entry with that name, or nullptr when none has it; most callers
// dereference the result directly.
QAction *LanguageEntry(const TfrmMain &f, const QString &name)
{
    for (QAction *entry : LanguageEntries(f)) {
        if (WithoutAccessKey(entry->text()) == name)
            return entry;
    }
    return nullptr;
}

// Every caption that the frame translates, with where it stands.
std::vector<std::pair<QString, QString>> Captions(const TfrmMain &f)
{
    std::vector<std::pair<QString, QString>> captions;
    // Held in a std::function so the lambda can call itself for submenus. A menu's own title is
    // recorded before its entries, and separators are skipped.
    std::function<void(const QMenu *)> menu = [&](const QMenu *m) {
        captions.emplace_back(m->objectName(), WithoutAccessKey(m->title()));
        // The language menu's title is recorded, but its entries are not, because they show
        // language names rather than translated captions.
        if (m == f.mmLanguage)
            return; // the language entries keep their own names
        for (const QAction *a : m->actions()) {
            if (a->menu())
                menu(a->menu());
            else if (!a->isSeparator())
                captions.emplace_back(a->objectName(), WithoutAccessKey(a->text()));
        }
    };
    // Starts the walk from the submenu of every menu-bar entry.
    for (const QAction *a : f.MainMenu1->actions())
        menu(a->menu());
    // Only tool buttons whose direct parent is Panel4 count, and each is recorded by its tooltip
    // rather than its text.
    for (const QToolButton *b : f.findChildren<QToolButton *>()) {
        if (b->parentWidget() == f.Panel4)
            captions.emplace_back(b->objectName(), b->toolTip());
    }
    for (int i = 0; i < f.PageControl1->count(); ++i)
        captions.emplace_back("tab", f.PageControl1->tabText(i));
    for (const QGroupBox *g : {f.gbSource, f.gbFilters})
        captions.emplace_back(g->objectName(), g->title());
    // Takes the texts of the check boxes and other buttons in pnlTop. Tool buttons are left out
    // here, so none is counted twice.
    for (const QAbstractButton *b : f.pnlTop->findChildren<QAbstractButton *>()) {
        if (!qobject_cast<const QToolButton *>(b))
            captions.emplace_back(b->objectName(), WithoutAccessKey(b->text()));
    }
    for (int i = 0; i < f.cbSizeUnits->count(); ++i)
        captions.emplace_back("cbSizeUnits", f.cbSizeUnits->itemText(i));
    // Column headers of the five lists. A header that is exactly "%" is skipped because it stays
    // the same in every language.
    for (const QTreeWidget *list :
         {OnlyFiles(f).lvFiles, OnlyFiles(f).lvExt, OnlyFolders(f).lvFilesOfSelectedFolder,
          FilesInFolders(f).tvFileExtensions, Duplicates(f).lvDuplicateGroupsColors}) {
        for (int i = 0; i < list->columnCount(); ++i) {
            if (list->headerItem()->text(i) != u"%")
                captions.emplace_back(list->objectName(), list->headerItem()->text(i));
        }
    }
    return captions;
}

void ExpectAllBracketed(const TfrmMain &f)
{
    const auto captions = Captions(f);
    // The count ties the walk to the frame's layout: 30 + 10 + 4 + 13 + 23 = 80. A caption added
    // to any walked place changes this number and its breakdown.
    EXPECT_EQ(captions.size(),
              80u); // 30 menu captions, 10 hints, 4 tabs, 13 captions and units, 23 columns
    for (const auto &[where, text] : captions) {
        // The bracket table wraps each translation in brackets, for example "[Run]" or "[MB]". The
        // failure message names the caption's object name, so a missed widget can be found.
        EXPECT_TRUE(text.startsWith(u'[') && text.endsWith(u']'))
            << where.toStdString() << ": " << text.toStdString();
    }
}

// Answers the message box that `open` shows and returns its text.
QString AnswerMessageBox(const std::function<void()> &open)
{
    // The watcher exists before `open` runs, so it is in place when the box appears inside open().
    ModalWatcher watcher;
    open();
    // Gives the first recorded text, or an empty string when no box was shown.
    return watcher.messageTexts.value(0);
}

using Language = FrameFixture;

TEST_F(Language, ChoosingALanguageRecaptionsTheFrameAndKeepsUnitAndStatus)
{
    WriteBracketTable();
    SaveLanguage("en");
    Start();
    ASSERT_EQ(LanguageEntries(*frame).size(), 2);
    EXPECT_TRUE(LanguageEntry(*frame, "English")->isChecked());
    EXPECT_FALSE(LanguageEntry(*frame, "Klammern")->isChecked());
    EXPECT_EQ(WithoutAccessKey(frame->File1->title()), "File");

    // The unit and the status are set before the switch. This shows that retranslating keeps the
    // chosen unit index (now shown as "[MB]") and leaves a status written at run time unchanged.
    frame->cbSizeUnits->setCurrentIndex(2);
    frame->SetStatus("Scanning: /home  (files: 3, dirs: 1)");
    LanguageEntry(*frame, "Klammern")->trigger();

    ExpectAllBracketed(*frame);
    EXPECT_EQ(frame->cbSizeUnits->currentIndex(), 2);
    EXPECT_EQ(frame->cbSizeUnits->currentText(), "[MB]");
    EXPECT_EQ(OnlyFolders().lvFilesOfSelectedFolder->headerItem()->text(3), "%");
    EXPECT_EQ(frame->lblStatus->text(), "Scanning: /home  (files: 3, dirs: 1)");
    // The entries keep their names; only the chosen one is checked.
    EXPECT_FALSE(LanguageEntry(*frame, "English")->isChecked());
    EXPECT_TRUE(LanguageEntry(*frame, "Klammern")->isChecked());
    // "xx" is the bracket table's code. It is saved at the moment the entry is triggered.
    EXPECT_EQ(ReadSavedLanguageCode().value_or(QString()), "xx");

    // Back to English: every caption as before.
    LanguageEntry(*frame, "English")->trigger();
    EXPECT_EQ(WithoutAccessKey(frame->File1->title()), "File");
    EXPECT_EQ(frame->btnCopyPath->toolTip(), "Copy path(s) to clipboard");
    EXPECT_EQ(OnlyFiles().lvFiles->headerItem()->text(0), "Name");
    EXPECT_EQ(ReadSavedLanguageCode().value_or(QString()), "en");
}

TEST_F(Language, TheChoiceIsKeptAfterARestart)
{
    WriteBracketTable();
    SaveLanguage("en");
    Start();
    LanguageEntry(*frame, "Klammern")->trigger();

    // The second Start builds a fresh frame from the saved code. Its first status is therefore the
    // translated "[Ready]".
    Start();
    EXPECT_EQ(CurrentLanguageIndex(), 1);
    EXPECT_TRUE(LanguageEntry(*frame, "Klammern")->isChecked());
    ExpectAllBracketed(*frame);
    EXPECT_EQ(frame->lblStatus->text(), "[Ready]");
}

TEST_F(Language, WithoutATableTheMenuIsEmptyAndEverythingIsEnglish)
{
    // A saved code of "de" with no table still gives English captions and an empty menu.
    SaveLanguage("de");
    Start(); // no transl.dt written
    EXPECT_TRUE(LanguageEntries(*frame).isEmpty());
    EXPECT_EQ(WithoutAccessKey(frame->Help1->title()), "Help");
    EXPECT_EQ(frame->btnRemove->toolTip(), "Delete permanently");

    // A table whose only content is "0\n" also yields no language entries.
    WriteTable("0\n");
    Start();
    EXPECT_TRUE(LanguageEntries(*frame).isEmpty());
    EXPECT_EQ(WithoutAccessKey(frame->chLessThan->text()), "Less than");
}

TEST_F(Language, AChoiceThatCannotBeSavedStillApplies)
{
    WriteBracketTable();
    SaveLanguage("en");
    Start();
    // The settings folder becomes a plain file: nothing can be written there.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, tablePath);
    LanguageEntry(*frame, "Klammern")->trigger();
    EXPECT_EQ(CurrentLanguageCode(), "xx");
    EXPECT_EQ(WithoutAccessKey(frame->Run1->title()), "[Run]");
}

TEST_F(Language, AboutBoxShowsTitleVersionAndWebsite)
{
    WriteBracketTable();
    SaveLanguage("xx");
    Start();
    // An empty host would make the expected website line meaningless, so the test stops here
    // instead.
    const QString host = QUrl(qs::platform::SiteBaseUrl()).host();
    ASSERT_FALSE(host.isEmpty());
    const QString text =
        AnswerMessageBox([&] { QTest::mouseClick(frame->btnAbout, Qt::LeftButton); });
    // The About text has six lines: product name, version, blank, website host, blank, notice. The
    // product name is not translated, and the other labels come out bracketed.
    EXPECT_EQ(text.split(u'\n'),
              (QStringList{"Quiltspan", "[Version:] 2.4", "", "[Website:] " + host, "",
                           "[Copyright © 2026 The Quiltspan developers. All rights reserved.]"}));
    // The Help menu's entry shows the same box.
    EXPECT_EQ(AnswerMessageBox([&] { frame->About1->trigger(); }), text);
}

TEST_F(Language, AboutBoxEndsWithTheLegalNoticeInEveryShippedLanguage)
{
    // Uses the table that ships with the program. column[1] of each column is used as that
    // language's code.
    QFile::copy(QStringLiteral(QS_SOURCE_DIR "/transl.dt"), tablePath);
    LoadTranslationsFrom(tablePath);
    const TTranslationTable table = TranslationTable();
    ASSERT_GE(table.size(), 2u);
    QSet<QString> notices;
    for (const QStringList &column : table) {
        SCOPED_TRACE(column[1].toStdString());
        SaveLanguage(column[1]);
        Start();
        const QStringList lines = AnswerMessageBox([&] {
                                      QTest::mouseClick(frame->btnAbout, Qt::LeftButton);
                                  }).split(u'\n');
        ASSERT_EQ(lines.size(), 6);
        // Only the fixed prefix is checked; the rest of the notice is translated.
        EXPECT_TRUE(lines[5].startsWith(u"Copyright © 2026 ")) << lines[5].toStdString();
        notices.insert(lines[5]);
    }
    // Each language has its own.
    EXPECT_EQ(notices.size(), qsizetype(table.size()));
}

TEST_F(Language, LinksOpenPagesOfTheWebsiteOverHttps)
{
    Start();
    // The recording desktop collects the URLs instead of opening them. It is detached again before
    // it goes out of scope.
    RecordingDesktop desktop;
    qs::platform::SetDesktopForTesting(&desktop);
    QTest::mouseClick(frame->btnWEbsite, Qt::LeftButton);
    frame->VisitWebsite1->trigger();
    frame->ContactUs1->trigger();
    frame->utorial1->trigger();
    qs::platform::SetDesktopForTesting(nullptr);

    const QString host = QUrl(qs::platform::SiteBaseUrl()).host();
    QStringList urls;
    for (const QUrl &url : desktop.openedUrls)
        urls.append(url.toString());
    // The button and the Visit Website entry both open the site root. Contact opens support.html,
    // and the tutorial goes through a redirect page.
    EXPECT_EQ(urls, (QStringList{"https://" + host + "/", "https://" + host + "/",
                                 "https://" + host + "/support.html",
                                 "https://" + host + "/redirect/tutorial-quiltspan.html"}));
}

// Opens a modal window with `open`, and returns what the user reads on it: its
// buttons' texts and its labels' texts; then closes it as Escape would.
QStringList TextsOfModalWindow(const std::function<void()> &open)
{
    QStringList texts;
    // The timer fires every 5 ms inside the nested event loop that the modal window runs while
    // open() blocks. It reads the active dialog and then rejects it, which ends that loop.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // Ticks before the window appears do nothing.
        if (!dialog)
            return;
        for (const QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
            // Only visible, non-empty texts count, so hidden or unused buttons do not enter the
            // list.
            if (button->isVisible() && !button->text().isEmpty())
                texts.append(button->text());
        }
        for (const QLabel *label : dialog->findChildren<QLabel *>()) {
            if (label->isVisible() && !label->text().isEmpty())
                texts.append(label->text());
        }
        // Rejecting the delete question means no file is removed. This is checked after the loop
        // through desktop.deleted.
        dialog->reject();
    });
    poll.start(5);
    open();
    return texts;
}

// Qt's own button texts, the folder picker's texts and the system's file-type names must all
// follow the chosen language.
TEST_F(Language, QtsOwnTextsAndTypeNamesFollowTheChosenLanguage)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(QS_SOURCE_DIR "/transl.dt"), tablePath));
    SaveLanguage("en");
    Start();
    RecordingDesktop desktop;
    desktop.fileManagerAnswers = false; // Show Properties shows our own sheet
    qs::platform::SetDesktopForTesting(&desktop);
    qs::test::TempTree tree;
    tree.File("note.txt", 100);
    TScanContext context;
    TDiskScanner scanner(&context);
    ASSERT_TRUE(
        frame->ShowResult(scanner.Scan(tree.Path()), {qs::platform::RecordScanRoot(tree.Path())}));
    QTabBar *tabs = frame->PageControl1->tabBar();
    // Clicks the tab whose index is the numeric value of TModeId::OnlyFiles.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(int(TModeId::OnlyFiles)).center());
    QCoreApplication::processEvents(); // the page's views get their sizes
    QTreeWidget *list = OnlyFiles().lvFiles;
    ASSERT_EQ(list->topLevelItemCount(), 1);
    const QRect row = list->visualItemRect(list->topLevelItem(0));
    // Selects the single scanned file, so the delete question and the properties sheet have a
    // target.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(row.left() + 5, row.center().y()));
    QTest::mouseClick(frame->rbCustomPath, Qt::LeftButton);

    // What the user reads on the delete question, the folder picker and the sheet.
    const auto look = [&] {
        const QStringList question =
            TextsOfModalWindow([&] { QTest::mouseClick(frame->btnRemove, Qt::LeftButton); });
        const QStringList picker =
            TextsOfModalWindow([&] { QTest::mouseClick(frame->btnBrowse, Qt::LeftButton); });
        QTest::mouseClick(frame->btnShowProperties, Qt::LeftButton);
        // The sheet is found among the frame's children and deleted after reading. This way the
        // next language's findChild sees only the new sheet.
        auto *sheet = frame->findChild<TPropertiesDialog *>();
        // An empty kind means no sheet was found.
        const QString kind = sheet ? sheet->Value(u"Kind")->text() : QString();
        delete sheet;
        return std::tuple{question, picker, kind};
    };
    const struct
    {
        const char *language;
        QStringList question; // buttons of the delete question
        QStringList picker;   // some texts of the folder picker
        QString kind;
    } cases[] = {
        {"Deutsch", {"&Ja", "&Nein"}, {"Abbrechen", "Verzeichnis:"}, "Einfaches Textdokument"},
        {"Français", {"&Oui", "&Non"}, {"Annuler"}, "document texte brut"},
        {"English", {"&Yes", "&No"}, {"Cancel", "Directory:"}, "plain text document"},
    };
    // Each case switches the language and then reopens all three windows. The French picker is
    // checked only for "Annuler".
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        QAction *entry = LanguageEntry(*frame, QString::fromUtf8(c.language));
        ASSERT_NE(entry, nullptr);
        entry->trigger();
        const auto [question, picker, kind] = look();
        for (const QString &text : c.question)
            EXPECT_TRUE(question.contains(text)) << question.join(u'|').toStdString();
        for (const QString &text : c.picker)
            EXPECT_TRUE(picker.contains(text)) << picker.join(u'|').toStdString();
        EXPECT_EQ(kind, c.kind);
    }
    // The delete question was rejected in every round, so nothing reached the desktop's delete.
    EXPECT_TRUE(desktop.deleted.isEmpty());
    qs::platform::SetDesktopForTesting(nullptr);
}

} // namespace
