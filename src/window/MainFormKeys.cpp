// Keys and the context menu of the window. The file commands act on the
// active mode's selection from its canvas, its main view and its side list
// alike: each of those widgets carries the commands, so their keys work while
// it has the focus (and only then: Delete in the Path box deletes a letter),
// and a right-click or the menu key shows them in a context menu. The scan
// commands and the saved-scan commands have keys anywhere in the window.
#include "MainForm.h"

#include "widgets/AccessKeys.h"
#include "widgets/ModePage.h"
#include "widgets/TreemapCanvas.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

void SetKeys(QAction *action, const QList<QKeySequence> &keys, Qt::ShortcutContext context)
{
    action->setShortcuts(keys);
    action->setShortcutContext(context);
}

} // namespace

QList<QAction *> TfrmMain::ItemCommands() const
{
    return {Open1,   CopyPath1,           OpeninExplorer1,  ShowProperties1,
            nullptr, RemovetoRecycleBin1, RemoveCompletely1};
}

void TfrmMain::SetUpKeys()
{
    // The item commands: keys while a view of a page has the focus.
    SetKeys(Open1, {Qt::Key_Return, Qt::Key_Enter}, Qt::WidgetShortcut);
    SetKeys(CopyPath1, {QKeySequence::Copy}, Qt::WidgetShortcut);
    SetKeys(ShowProperties1, {Qt::ALT | Qt::Key_Return, Qt::ALT | Qt::Key_Enter},
            Qt::WidgetShortcut);
    SetKeys(RemovetoRecycleBin1, {Qt::Key_Delete}, Qt::WidgetShortcut);
    SetKeys(RemoveCompletely1, {Qt::SHIFT | Qt::Key_Delete}, Qt::WidgetShortcut);
    // The window's commands: keys anywhere in it.
    SetKeys(Scan1, {Qt::Key_F5}, Qt::WindowShortcut);
    SetKeys(Stop1, {Qt::Key_Escape}, Qt::WindowShortcut);
    SetKeys(OpenSavedScan1, {QKeySequence::Open}, Qt::WindowShortcut);
    SetKeys(SaveScanAs1, {QKeySequence::Save}, Qt::WindowShortcut);
    SetKeys(Exit1, {QKeySequence::Quit}, Qt::WindowShortcut);
    // The menu bar is not always in the window (a global menu): its commands
    // belong to the window too, so that their keys work either way.
    addActions({Scan1, Stop1, OpenSavedScan1, SaveScanAs1, Exit1});

    FContextMenu = new QMenu(this);
    FContextMenu->setObjectName(QStringLiteral("ContextMenu"));
    for (QAction *action : ItemCommands()) {
        if (action)
            FContextMenu->addAction(action);
        else
            FContextMenu->addSeparator();
    }
    for (TModePage *page : FPages) {
        // The canvas takes the focus when clicked, so that the keys reach it.
        page->Canvas()->setFocusPolicy(Qt::StrongFocus);
        for (QWidget *view :
             {static_cast<QWidget *>(page->Canvas()), static_cast<QWidget *>(page->MainView()),
              static_cast<QWidget *>(page->SideList())}) {
            for (QAction *action : ItemCommands())
                if (action)
                    view->addAction(action);
            view->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(view, &QWidget::customContextMenuRequested, this, [this, view](QPoint at) {
                // A scroll area reports the point in its viewport.
                const auto *area = qobject_cast<QAbstractScrollArea *>(view);
                ShowContextMenu((area ? area->viewport() : view)->mapToGlobal(at));
            });
        }
    }
}

void TfrmMain::ShowContextMenu(const QPoint &globalPos)
{
    // The pressed button has selected the item under the pointer by now.
    if (GetSelectedPaths().isEmpty())
        return;
    FContextMenu->popup(globalPos);
}

void TfrmMain::AssignWindowAccessKeys()
{
    for (QMenu *menu : {File1, Run1, View1, Help1})
        AssignAccessKeys(menu);
    // Alt and a letter reach the menu bar's menus and the buttons alike.
    QSet<QChar> taken;
    AssignAccessKeys(
        MainMenu1->actions(),
        {rbAllDrives, rbCustomPath, btnBrowse, chModifiedBefore, chLessThan, chPattern}, taken);
}
