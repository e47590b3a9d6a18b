// The "Only Folders" mode: every folder in `tvFolders`, largest first at every
// level; the top-level folders with their treemap colours in the legend
// `lvFilesOfSelectedFolder`; and `FSelectedFolder`, through which the tree, the
// legend and the folders canvas `PaintBox2` all select.
//
// Its pipeline stages: "Building folders tree..." fills the tree, then the
// largest top-level folder becomes `FSelectedFolder`, and "Populating folders
// UI..." lists the legend and lays the canvas out.
#pragma once

#include "ModeBase.h"
#include "widgets/SystemIcons.h"

#include <QIcon>
#include <QObject>
#include <QString>
#include <memory>

class QTreeWidget;
class QTreeWidgetItem;
class TDirNode;
class TFolderTreemapLayout;
class TFoldersBehaviour;
class TTreemapCanvas;

class TOnlyFoldersMode : public TModeBase
{
    Q_DISABLE_COPY_MOVE(TOnlyFoldersMode)

public:
    explicit TOnlyFoldersMode(const TModeContext &context);
    ~TOnlyFoldersMode() override;

    // Columns of the legend.
    enum { colFolder, colColor, colBytes, colPercent, colFiles };

    std::vector<TPipelineStage> Stages() override;
    TSelectionInfo SelectionInfo() const override;
    QStringList SelectedPaths() const override;
    // `PaintBox2DblClick`: opens the selected folder.
    void CanvasDoubleClick() override;
    void Retranslate() override;

    // The folders layout that `PaintBox2` shows.
    TFolderTreemapLayout &Layout() const;

    void BuildFoldersTree();
    // Lists the top-level folders; `folder` does not change what is listed.
    void PopulateFilesOfSelectedFolder(TDirNode *folder);

    void tvFoldersChange(QTreeWidgetItem *node);
    // Makes the children of the expanded node's children.
    void tvFoldersExpanding(QTreeWidgetItem *node);
    // The node of `folder`, with the nodes above it expanded; null when it has none.
    QTreeWidgetItem *RevealFolderNode(const TDirNode *folder);
    // A click on `PaintBox2` hit `folder`.
    void PaintBox2MouseDown(TDirNode *folder);
    void lvFilesOfSelectedFolderSelectItem(QTreeWidgetItem *item, bool selected);

    // The folders below `root` (the root not counted).
    static int CountFolders(const TDirNode *root);

    QTreeWidget *const tvFolders;
    QTreeWidget *const lvFilesOfSelectedFolder;
    TTreemapCanvas *const PaintBox2;

    // The folder selected in this mode; the canvas marks it.
    TDirNode *FSelectedFolder = nullptr;

private:
    void ClearData() override;
    QTreeWidgetItem *AddFolderNode(QTreeWidgetItem *parent, const TDirNode *folder);
    void FillChildren(QTreeWidgetItem *node);
    void SelectAndExpand(QTreeWidgetItem *node);
    void ShowSelectedFolder();

    TSystemIcons FIcons;
    QIcon FFolderIcon;
    std::unique_ptr<TFoldersBehaviour> FBehaviour;
    // Set while the legend reports a selection change of its own rows: the
    // legend's refill then waits until that report has returned.
    bool FInLegendSelect = false;
};
