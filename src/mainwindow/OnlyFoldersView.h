// The "Only Folders" mode: every folder in `tvFolders`, largest first at every
// level; the top-level folders with their treemap colours in the legend
// `lvFilesOfSelectedFolder`; and `FSelectedFolder`, through which the tree, the
// legend and the folders canvas `PaintBox2` all select.
//
// The window creates one and calls `BuildFoldersTree` in its "Building folders
// tree..." stage and `PopulateFilesOfSelectedFolder` in "Populating folders UI...".
#pragma once

#include "SystemIcons.h"

#include <QObject>
#include <QString>

class QTreeWidgetItem;
class TDirNode;
class TfrmMain;
struct TResultState;

class TOnlyFoldersView : public QObject
{
    Q_DISABLE_COPY_MOVE(TOnlyFoldersView)

public:
    explicit TOnlyFoldersView(TfrmMain &frame);
    ~TOnlyFoldersView() override;

    // Columns of the legend.
    enum { colFolder, colColor, colBytes, colPercent, colFiles };

    void BuildFoldersTree();
    // Lists the top-level folders; `folder` does not change what is listed.
    void PopulateFilesOfSelectedFolder(TDirNode *folder);

    void tvFoldersChange(QTreeWidgetItem *node);
    // A click on `PaintBox2` hit `folder`.
    void PaintBox2MouseDown(TDirNode *folder);
    void lvFilesOfSelectedFolderSelectItem(QTreeWidgetItem *item, bool selected);

    // The folders below `root` (the root not counted).
    static int CountFolders(const TDirNode *root);

private:
    void SelectAndExpand(QTreeWidgetItem *node);

    TfrmMain &FFrame;
    TResultState &FState;
    TSystemIcons FIcons;
    // Set while the legend reports a selection change of its own rows: the
    // legend's refill then waits until that report has returned.
    bool FInLegendSelect = false;
};
