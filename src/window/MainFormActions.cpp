// The six file commands of the toolbar and the File menu on the active mode's
// selection. The commands hand paths to the desktop and never change the scan
// result: removed items stay in every view until the next scan.
#include "MainForm.h"
#include "PropertiesDialog.h"
#include "modes/ItemActions.h"
#include "modes/Mode.h"
#include "platform/Desktop.h"
#include "platform/FileActions.h"
#include "translation/QtTranslations.h"
#include "translation/translation.h"
#include "widgets/Formatting.h"

#include <QCoreApplication>
#include <QMessageBox>

using qs::platform::Desktop;
using qs::platform::ItemExists;

QStringList TfrmMain::GetSelectedPaths() const
{
    QStringList paths = Mode(ActiveMode()).SelectedPaths();
    // An item without a path (the synthetic "(All Drives)" root) is no item to act on.
    paths.removeAll(QString());
    return paths;
}

void TfrmMain::btnOpenClick()
{
    for (const QString &path : GetSelectedPaths())
        if (ItemExists(path))
            Desktop().OpenItem(path);
}

void TfrmMain::SpeedButton1Click()
{
    const QStringList paths = GetSelectedPaths();
    if (!paths.isEmpty())
        Desktop().CopyPathsToClipboard(paths);
}

void TfrmMain::btnOpenExplorerClick()
{
    for (const QString &path : GetSelectedPaths())
        if (ItemExists(path))
            OpenFolderAndSelect(path);
}

void TfrmMain::btnShowPropertiesClick()
{
    for (const QString &path : GetSelectedPaths()) {
        if (!ItemExists(path) || Desktop().ShowProperties(path))
            continue;
        // No file manager answered: our own sheet, one window per item.
        const qs::platform::ItemProperties item =
            qs::platform::GatherItemProperties(path, CurrentLanguageLocale());
        if (!item.Exists)
            continue;
        const TDirNode *folder = item.IsFolder ? FindFolder(FResult.FRoot.get(), path) : nullptr;
        auto *dialog = new TPropertiesDialog(item, folder ? folder->TotalSize : -1, this);
        dialog->show();
    }
}

void TfrmMain::btnRemoveToRecycleBinClick()
{
    RemoveSelected(true);
}

void TfrmMain::btnRemoveClick()
{
    RemoveSelected(false);
}

void TfrmMain::RemoveSelected(bool toRecycleBin)
{
    if (RefuseRemovalFromSavedScan())
        return;
    const QStringList paths = GetSelectedPaths();
    if (paths.isEmpty())
        return;
    const QString count = QString::number(paths.size());
    const QMessageBox::StandardButtons yesNo = QMessageBox::Yes | QMessageBox::No;
    const QString title = QCoreApplication::applicationName();
    // Moving to the trash asks a question; deleting for good warns.
    const QMessageBox::StandardButton answer =
        toRecycleBin
            ? QMessageBox::question(
                  this, title, FormatText(Translate(u"Move %d item(s) to Recycle Bin?"), {count}),
                  yesNo)
            : QMessageBox::warning(
                  this, title,
                  FormatText(Translate(u"Permanently delete %d item(s)? (This cannot be undone)"),
                             {count}),
                  yesNo);
    if (answer != QMessageBox::Yes)
        return;
    if (DeletePaths(paths, toRecycleBin, FResult.FScanRoots))
        AfterItemsRemoved();
    else
        QMessageBox::critical(this, title,
                              toRecycleBin ? Translate(u"Failed to remove to Recycle Bin.")
                                           : Translate(u"Failed to delete."),
                              QMessageBox::Ok);
}

void TfrmMain::AfterItemsRemoved()
{
    for (const std::unique_ptr<IMode> &mode : FModes)
        mode->ItemsRemoved();
}
