// The six file commands of the toolbar and the File menu, the double-clicks on
// the treemap canvases, and the gathering of the active mode's selection. The
// commands hand paths to the desktop and never change the scan result: removed
// items stay in every view until the next scan.
#include "FileActions.h"

#include "CanvasModes.h"
#include "Formatting.h"
#include "MainForm.h"
#include "ModePage.h"
#include "OnlyFilesView.h"
#include "PropertiesDialog.h"
#include "TreeNodes.h"
#include "platform/Desktop.h"
#include "platform/FileActions.h"
#include "translation/translation.h"
#include "treemap/DupGroup.h"
#include "treemap/Treemap.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QSet>
#include <QTabWidget>
#include <QTreeWidget>

using qs::platform::Desktop;
using qs::platform::ItemExists;

namespace {

void AddPath(QStringList &paths, const QString &path)
{
    // Empty paths are dropped, so an item without a path adds nothing to the command's list.
    if (!path.isEmpty())
        paths.append(path);
}

// The selected rows of a flat list, in list order.
QList<QTreeWidgetItem *> SelectedRows(const QTreeWidget *list)
{
    QList<QTreeWidgetItem *> rows;
    for (int i = 0, n = list->topLevelItemCount(); i < n; ++i)
        if (QTreeWidgetItem *row = list->topLevelItem(i); row->isSelected())
            rows.append(row);
    return rows;
}

// The selected nodes of a tree in the order the tree keeps them, or its current
// node when none is selected.
QList<QTreeWidgetItem *> SelectedOrCurrentNodes(const QTreeWidget *tree)
{
    QList<QTreeWidgetItem *> nodes = tree->selectedItems();
    // When nothing is selected, the focused node stands in, so a command still acts on what the
    // user last moved to.
    if (nodes.isEmpty() && tree->currentItem())
        nodes.append(tree->currentItem());
    return nodes;
}

// A `TFileLeaf` gives its path, a `TDupGroup` every file's path in group order.
void AddDuplicatePaths(QStringList &paths, const QTreeWidgetItem *node)
{
    if (const TFileLeaf *file = NodeFile(node))
        AddPath(paths, file->FullPath());
    else if (const TDupGroup *group = NodeDupGroup(node))
        for (const TFileLeaf *member : group->Files)
            AddPath(paths, member->FullPath());
}

// True when `inner` lies below the folder path `outer`.
bool IsBelow(const QString &inner, const QString &outer)
{
    // Equal paths are not below each other. "/a/bc" starts with "/a/b", but the next character is
    // 'c', so it is not below.
    if (!inner.startsWith(outer) || inner.size() == outer.size())
        return false;
    // An outer path ending in '/', such as "/", needs no separator check: "/x" counts as below
    // "/".
    return outer.endsWith(u'/') || inner.at(outer.size()) == u'/';
}

// The folder of the result tree whose path is `path`, or null.
const TDirNode *FindFolder(const TDirNode *node, const QString &path)
{
    // Each pass descends one level, into the child that is the path or contains it, so only one
    // branch is walked. A path outside the tree ends in null.
    while (node) {
        const QString own = node->FullPath();
        if (own == path)
            return node;
        const TDirNode *next = nullptr;
        for (const auto &child : node->Children) {
            const QString childPath = child->FullPath();
            if (childPath == path || IsBelow(path, childPath)) {
                next = child.get();
                break;
            }
        }
        node = next;
    }
    return nullptr;
}

} // namespace

QStringList PathsToRemove(const QStringList &Paths)
{
    QStringList kept;
    QSet<QString> seen;
    // The first pass drops empty strings and repeats and keeps the order in which paths are first
    // seen.
    for (const QString &path : Paths) {
        if (path.isEmpty() || seen.contains(path))
            continue;
        seen.insert(path);
        kept.append(path);
    }
    // An item inside a listed folder goes with the folder.
    QStringList result;
    for (const QString &path : kept) {
        // Every path is checked against every other, so the cost grows with the square of the
        // count. For example, ["/a", "/a/b", "/c"] gives ["/a", "/c"].
        const bool below = std::any_of(kept.cbegin(), kept.cend(),
                                       [&](const QString &outer) { return IsBelow(path, outer); });
        if (!below)
            result.append(path);
    }
    return result;
}

bool DeletePaths(const QStringList &Paths, bool ToRecycleBin, const qs::platform::ScanRoots &Roots)
{
    const QStringList paths = PathsToRemove(Paths);
    if (paths.isEmpty())
        return false;
    // A path that is not absolute (the "(All Drives)" root) would be taken
    // relative to the current folder: nothing of the list is touched.
    for (const QString &path : paths)
        if (!path.startsWith(u'/'))
            return false;
    // The result is the desktop call's result. False, whether from filtering or from the call
    // itself, makes the callers show an error.
    return ToRecycleBin ? Desktop().MoveToTrash(paths, Roots)
                        : Desktop().DeletePermanently(paths, Roots);
}

bool OpenFolderAndSelect(const QString &Path)
{
    // An empty path returns false without calling the desktop.
    return !Path.isEmpty() && Desktop().OpenFolderAndSelect(Path);
}

QStringList TfrmMain::GetSelectedPaths() const
{
    QStringList paths;
    const QWidget *page = PageControl1->currentWidget();
    if (page == TabSheet1) {
        // The largest-files page reads the full-path column text of its selected rows, and skips
        // rows that lack that column.
        for (const QTreeWidgetItem *row : SelectedRows(lvFiles))
            if (row->columnCount() > TOnlyFilesView::colFullPath)
                AddPath(paths, row->text(TOnlyFilesView::colFullPath));
    } else if (page == TabSheet2) {
        QList<QTreeWidgetItem *> rows = SelectedRows(lvFilesOfSelectedFolder);
        // The folder's list takes precedence over the folder tree. Only rows that carry a folder
        // add a path.
        if (rows.isEmpty())
            rows = tvFolders->selectedItems();
        for (const QTreeWidgetItem *row : rows)
            if (const TDirNode *folder = NodeFolder(row))
                AddPath(paths, folder->FullPath());
    } else if (page == TabSheet3) {
        // A file node gives its file path and a folder node its folder path; other nodes add
        // nothing.
        for (const QTreeWidgetItem *node : SelectedOrCurrentNodes(tvFoldersAndFiles)) {
            if (const TFileLeaf *file = NodeFile(node))
                AddPath(paths, file->FullPath());
            else if (const TDirNode *folder = NodeFolder(node))
                AddPath(paths, folder->FullPath());
        }
    } else if (page == TabSheetDuplicates) {
        // Tree nodes are tried first, then selected group rows of the colour list, then the
        // canvas's primary file. Each source is used only if the earlier ones gave no path.
        for (const QTreeWidgetItem *node : SelectedOrCurrentNodes(tvDuplicateFiles))
            AddDuplicatePaths(paths, node);
        if (paths.isEmpty())
            for (const QTreeWidgetItem *row : SelectedRows(lvDuplicateGroupsColors))
                if (NodeDupGroup(row))
                    AddDuplicatePaths(paths, row);
        // A primary item that is a folder adds nothing.
        if (paths.isEmpty() && FDupeMap)
            if (const TDupItem *item = FDupeMap->Primary(); item && item->FileLeaf())
                AddPath(paths, item->FullPath());
    }
    return paths;
}

void TfrmMain::btnOpenClick()
{
    // Paths that no longer exist on disk are skipped without a message.
    for (const QString &path : GetSelectedPaths())
        if (ItemExists(path))
            Desktop().OpenItem(path);
}

void TfrmMain::SpeedButton1Click()
{
    const QStringList paths = GetSelectedPaths();
    // All paths go to the clipboard in one joined text, not one copy per item.
    if (!paths.isEmpty())
        Desktop().CopyToClipboard(qs::platform::JoinPathsForClipboard(paths));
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
        // True from ShowProperties means the desktop showed the sheet. Only on false is the
        // built-in dialog opened.
        if (!ItemExists(path) || Desktop().ShowProperties(path))
            continue;
        // No file manager answered: our own sheet, one window per item.
        const qs::platform::ItemProperties item = qs::platform::GatherItemProperties(path);
        if (!item.Exists)
            continue;
        // The dialog gets the scanned total of the folder, or -1 for a file or for a folder that
        // is not in the result tree.
        const TDirNode *folder = item.IsFolder ? FindFolder(FState.FRoot.get(), path) : nullptr;
        // Each dialog has the window as its parent and is shown without blocking, so several can
        // be open at once.
        auto *dialog = new TPropertiesDialog(item, folder ? folder->TotalSize : -1, this);
        dialog->show();
    }
}

void TfrmMain::btnRemoveToRecycleBinClick()
{
    const QStringList paths = GetSelectedPaths();
    if (paths.isEmpty())
        return;
    const QString question =
        FormatText(Translate(u"Move %d item(s) to Recycle Bin?"), {QString::number(paths.size())});
    if (QMessageBox::question(this, QCoreApplication::applicationName(), question,
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    // False covers a list that filters down to nothing, a relative path, or a failure of the
    // desktop call.
    if (DeletePaths(paths, true, FState.FScanRoots))
        AfterItemsRemoved();
    else
        QMessageBox::critical(this, QCoreApplication::applicationName(),
                              Translate(u"Failed to remove to Recycle Bin."), QMessageBox::Ok);
}

void TfrmMain::btnRemoveClick()
{
    const QStringList paths = GetSelectedPaths();
    if (paths.isEmpty())
        return;
    const QString question =
        FormatText(Translate(u"Permanently delete %d item(s)? (This cannot be undone)"),
                   {QString::number(paths.size())});
    if (QMessageBox::warning(this, QCoreApplication::applicationName(), question,
                             QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    if (DeletePaths(paths, false, FState.FScanRoots))
        AfterItemsRemoved();
    else
        QMessageBox::critical(this, QCoreApplication::applicationName(),
                              Translate(u"Failed to delete."), QMessageBox::Ok);
}

void TfrmMain::AfterItemsRemoved()
{
    // Only the largest-files and files-in-folders selections are cleared and repainted. The
    // removed items stay in every view.
    FTreemap->ClearSelection();
    FHierMap->ClearSelection();
    InvalidateTreemap();
    InvalidateHierMap();
}

void TfrmMain::PaintBox1DblClick()
{
    // A file double-click opens the containing folder with the file selected, rather than opening
    // the file.
    if (const TTreemapItem *item = FTreemap->Primary())
        OpenFolderAndSelect(item->FullPath());
}

void TfrmMain::PaintBox2DblClick()
{
    // This opens the shared selected folder, not the item under the pointer.
    if (const TDirNode *folder = FState.FSelectedFolder)
        Desktop().OpenItem(folder->FullPath());
}

void TfrmMain::PaintBox3DblClick()
{
    const THierItem *item = FHierMap->Primary();
    if (!item)
        return;
    // Files are shown in their folder, and folders are opened themselves.
    if (item->FileLeaf())
        OpenFolderAndSelect(item->FullPath());
    else
        Desktop().OpenItem(item->FullPath());
}

void TfrmMain::PaintBox4DblClick()
{
    if (!FDupeMap)
        return;
    if (const TDupItem *item = FDupeMap->Primary())
        OpenFolderAndSelect(item->FullPath());
}

void TfrmMain::BindCanvasDoubleClicks()
{
    // The click point is ignored. Each handler acts on the layout's primary item or on the
    // selected folder.
    FLargestFilesMode->OnDoubleClicked = [this](TPoint) { PaintBox1DblClick(); };
    FFoldersMode->OnDoubleClicked = [this](TPoint) { PaintBox2DblClick(); };
    FFilesInFoldersMode->OnDoubleClicked = [this](TPoint) { PaintBox3DblClick(); };
    FDuplicatesMode->OnDoubleClicked = [this](TPoint) { PaintBox4DblClick(); };
}
