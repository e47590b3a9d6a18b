// The file actions of the main window, the parts that need no window: removing
// a list of paths as one silent operation, showing an item selected in its
// folder in the file manager, and the two actions a mode's canvas double-click
// uses. All reach the desktop through `qs::platform::Desktop()`, so tests
// replace it with a recorder.
//
// The window's side (`GetSelectedPaths`, the six command handlers and
// `AfterItemsRemoved`) are `TfrmMain` members, implemented in MainFormActions.cpp.
#pragma once

#include "platform/ScanRoot.h"

#include <QString>
#include <QStringList>

class TDirNode;

// `DeletePaths`: moves the paths to the trash (`ToRecycleBin`) or deletes them
// for good, asking nothing and showing nothing. True only when every path was
// handled; an empty list, or one that holds a path that is not absolute (the
// synthetic "(All Drives)" root), gives false, the latter without touching
// anything. A path given twice, or lying inside a folder of the list, goes with
// its first mention or its folder and is not counted as a failure. Only items
// inside the scanned trees `Roots` are touched: one reached through a link, or
// a mount point, fails.
bool DeletePaths(const QStringList &Paths, bool ToRecycleBin, const qs::platform::ScanRoots &Roots);

// The list that `DeletePaths` hands to the desktop: empty paths, repeated paths
// and paths inside another listed path left out, the order kept.
QStringList PathsToRemove(const QStringList &Paths);

// `OpenFolderAndSelect`: the file manager shows the item's folder with the item
// selected (or, without a file manager, opens the parent folder). False for an
// empty path or when nothing could be shown.
bool OpenFolderAndSelect(const QString &Path);

// The folder of the tree below `root` whose path is `path`, or null.
const TDirNode *FindFolder(const TDirNode *root, const QString &path);

// What a mode's canvas double-click does with an item: open it (a file with its
// application, a folder in the file manager), or show it selected in its folder.
class TItemActions
{
public:
    void Open(const QString &path) const;
    void Reveal(const QString &path) const;
};
