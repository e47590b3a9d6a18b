// The keys and the context menu of the pages' views as the user meets them: the
// item commands from the keyboard on every canvas and main view, the context
// menu from a right-click and from the menu key, the window's own keys, and
// access keys that differ within each menu and group in every language.
#include "ActionsFixture.h"
#include "widgets/AccessKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <atomic>

namespace {

class Keys : public ActionsFixture
{
protected:
    void SetUp() override
    {
        ActionsFixture::SetUp();
        // The views filled again, as a scan leaves them.
        TScanContext context;
        TDiskScanner scanner(&context);
        std::unique_ptr<TDirNode> scanned = scanner.Scan(tree.Path());
        ASSERT_TRUE(
            frame->ShowResult(std::move(scanned), {qs::platform::RecordScanRoot(tree.Path())}));
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }

    // Clicks the first row of a view with `button`, as the user picks an item.
    void ClickFirstRow(QTreeWidget *view, Qt::MouseButton button = Qt::LeftButton)
    {
        QTreeWidgetItem *row = view->topLevelItem(0);
        ASSERT_NE(row, nullptr) << view->objectName().toStdString();
        QTest::mouseClick(view->viewport(), button, {}, view->visualItemRect(row).center());
    }
    // What the user chose from: the last message box's text, emptied. The
    // window is active again afterwards with the focus on `view`, as a window
    // manager leaves it (the test platform does not).
    QString TakeBox(QWidget *view)
    {
        const bool shown = QTest::qWaitFor([&] { return !boxes.messageTexts.isEmpty(); }, 2000);
        const QString text = shown ? boxes.messageTexts.last() : QString();
        boxes.messageTexts.clear();
        Activate();
        view->setFocus();
        return text;
    }
    void Activate()
    {
        frame->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }
    // A right-click on the first row: the press picks it, and the context menu
    // event follows, as the platform sends it.
    void RightClickFirstRow(QTreeWidget *view)
    {
        const QPoint at = view->visualItemRect(view->topLevelItem(0)).center();
        QTest::mousePress(view->viewport(), Qt::RightButton, {}, at);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &event);
        QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, at);
    }
    void ForgetDesktop()
    {
        for (QStringList *list :
             {&desktop.opened, &desktop.revealed, &desktop.properties, &desktop.clipboard})
            list->clear();
    }
    QMenu *ContextMenu() const { return frame->findChild<QMenu *>(QStringLiteral("ContextMenu")); }
};

} // namespace

TEST_F(Keys, TheItemKeysActOnTheSelectionOfEveryCanvasAndMainView)
{
    for (const TModeSpec &spec : ModeTable()) {
        TModePage *page = Page(spec.Id);
        ShowPage(page);
        for (QWidget *view :
             {static_cast<QWidget *>(page->MainView()), static_cast<QWidget *>(page->Canvas())}) {
            SCOPED_TRACE(view->objectName().toStdString());
            Activate();
            if (view == page->Canvas())
                QTest::mouseClick(view, Qt::LeftButton, {}, view->rect().center());
            else
                ClickFirstRow(page->MainView());
            ASSERT_EQ(QApplication::focusWidget(), view);
            const QStringList selected = frame->GetSelectedPaths();
            ASSERT_FALSE(selected.isEmpty());
            ForgetDesktop();
            QTest::keyClick(view, Qt::Key_Return);
            EXPECT_EQ(desktop.opened, selected);
            QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
            EXPECT_EQ(desktop.clipboard.size(), 1);
            QTest::keyClick(view, Qt::Key_Return, Qt::AltModifier);
            EXPECT_EQ(desktop.properties, selected);
            // Both removals ask first; the watcher answers No.
            const QString count = QString::number(selected.size());
            QTest::keyClick(view, Qt::Key_Delete);
            EXPECT_EQ(TakeBox(view), "Move " + count + " item(s) to Recycle Bin?");
            QTest::keyClick(view, Qt::Key_Delete, Qt::ShiftModifier);
            EXPECT_EQ(TakeBox(view),
                      "Permanently delete " + count + " item(s)? (This cannot be undone)");
            EXPECT_TRUE(desktop.trashed.isEmpty() && desktop.deleted.isEmpty());
        }
    }
}

TEST_F(Keys, KeysInTheSourceBoxesStayThere)
{
    QTest::mouseClick(frame->rbCustomPath, Qt::LeftButton);
    QLineEdit *edit = frame->cmbCustomPath->lineEdit();
    edit->setFocus();
    edit->setText(QStringLiteral("/abc"));
    edit->setCursorPosition(0);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), "abc");
    QTest::qWait(50);
    EXPECT_TRUE(boxes.messageTexts.isEmpty());
}

TEST_F(Keys, ARightClickOrTheMenuKeyShowsTheItemCommands)
{
    for (const TModeSpec &spec : ModeTable()) {
        TModePage *page = Page(spec.Id);
        ShowPage(page);
        SCOPED_TRACE(page->objectName().toStdString());
        QTreeWidget *view = page->MainView();
        view->clearSelection();
        // A right-click picks the row under the pointer and shows the menu.
        RightClickFirstRow(view);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ContextMenu()->isVisible(); }, 2000));
        QStringList entries;
        for (const QAction *action : ContextMenu()->actions())
            entries.append(action->isSeparator() ? QStringLiteral("-")
                                                 : WithoutAccessKey(action->text()) + " " +
                                                       action->shortcut().toString());
        EXPECT_EQ(entries,
                  (QStringList{"Open / View Return", "Copy Path Ctrl+C", "View in Explorer ",
                               "Show Properties... Alt+Return", "-", "Remove to Recycle Bin Del",
                               "Remove Completely Shift+Del"}));
        const QStringList selected = frame->GetSelectedPaths();
        EXPECT_FALSE(selected.isEmpty());
        // An entry chosen with the mouse acts on that row.
        QAction *reveal = frame->OpeninExplorer1;
        ForgetDesktop();
        QTest::mouseClick(ContextMenu(), Qt::LeftButton, {},
                          ContextMenu()->actionGeometry(reveal).center());
        EXPECT_EQ(desktop.revealed, selected);
        EXPECT_FALSE(ContextMenu()->isVisible());

        // The menu key shows it too: the platform turns the key into the
        // context menu event of the widget with the focus.
        view->setFocus();
        QContextMenuEvent key(QContextMenuEvent::Keyboard, view->rect().center(),
                              view->mapToGlobal(view->rect().center()));
        QApplication::sendEvent(view, &key);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ContextMenu()->isVisible(); }, 2000));
        ContextMenu()->hide();
    }
}

TEST_F(Keys, TheWindowsKeysScanStopAndOpenASavedScan)
{
    QStringList asked;
    frame->SetFilePicker([&](QWidget *, const QString &title, const QString &, bool save) {
        asked.append(title + (save ? " save" : " open"));
        return QString();
    });
    QTest::mouseClick(frame->rbCustomPath, Qt::LeftButton);
    frame->cmbCustomPath->setEditText(tree.Path());
    QWidget *view = Page(TModeId::OnlyFiles)->MainView();
    ShowPage(Page(TModeId::OnlyFiles));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(asked.size(), 2);
    // F5 scans again (held on its way); Esc while it runs stops it.
    std::atomic<bool> release{false};
    frame->SetScanProgressHook([&release] {
        while (!release)
            QThread::msleep(5);
    });
    QTest::keyClick(view, Qt::Key_F5);
    EXPECT_TRUE(frame->ScanRunning());
    QTest::keyClick(frame->PageControl1, Qt::Key_Escape);
    release = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->btnScan->isEnabled(); }, 10000));
    EXPECT_TRUE(boxes.messageTexts.contains("Scan failed: \nCancelled by user"))
        << boxes.messageTexts.join(" | ").toStdString();
    EXPECT_EQ(frame->Result().FRoot, nullptr);
}

TEST_F(Keys, AccessKeysDifferWithinEveryMenuAndGroupInEveryLanguage)
{
    const auto keysOf = [](const QList<QString> &texts) {
        QStringList keys;
        for (const QString &text : texts)
            keys.append(AccessKeyOf(text));
        return keys;
    };
    const auto check = [&](const QString &group, const QStringList &texts) {
        const QStringList keys = keysOf(texts);
        for (qsizetype i = 0; i < keys.size(); ++i) {
            EXPECT_FALSE(keys[i].isEmpty() || keys[i] == QString(QChar()))
                << texts[i].toStdString();
            EXPECT_EQ(keys.count(keys[i]), 1)
                << group.toStdString() << ": " << texts[i].toStdString();
        }
    };
    ASSERT_TRUE(QFile::copy(QStringLiteral(QS_SOURCE_DIR "/transl.dt"), tablePath));
    Start();
    ASSERT_EQ(frame->mmLanguage->actions().size(), 8);
    for (QAction *language : frame->mmLanguage->actions()) {
        language->trigger();
        SCOPED_TRACE(language->text().toStdString());
        QStringList bar;
        for (const QAction *menu : frame->MainMenu1->actions())
            bar.append(menu->text());
        for (const QAbstractButton *button : std::initializer_list<const QAbstractButton *>{
                 frame->rbAllDrives, frame->rbCustomPath, frame->btnBrowse, frame->chModifiedBefore,
                 frame->chLessThan, frame->chPattern})
            bar.append(button->text());
        check("menu bar", bar);
        for (const QMenu *menu :
             {frame->File1, frame->Run1, frame->View1, frame->Help1, frame->Mode1, ContextMenu()}) {
            QStringList texts;
            for (const QAction *action : menu->actions())
                if (!action->isSeparator())
                    texts.append(action->text());
            check(menu->objectName(), texts);
        }
    }
}
