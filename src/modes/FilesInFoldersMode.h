// The "Files in Folders" mode: the lazily filled folder/file tree
// `tvFoldersAndFiles`, the extension list `tvFileExtensions`, and the clicks on
// the files-in-folders canvas `PaintBox3`.
//
// The tree starts with the scan root alone; a folder node with content carries
// one "(loading)" placeholder until it is first expanded, when its subfolders
// and then its files (each largest first) replace it. Selecting nodes selects
// their rectangles; selecting extension rows selects every file rectangle of
// those extensions; a click on a rectangle opens the tree down to that file or
// folder and selects its node.
#pragma once

#include "ModeBase.h"
#include "widgets/SystemIcons.h"

#include <QObject>
#include <memory>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;
class TDirNode;
class TFileLeaf;
class TFilesInFoldersBehaviour;
class THierItem;
class THierTreemapLayout;
class TTreemapCanvas;

class TFilesInFoldersMode : public TModeBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFilesInFoldersMode)

public:
    explicit TFilesInFoldersMode(const TModeContext &context);
    ~TFilesInFoldersMode() override;

    std::vector<TPipelineStage> Stages() override;
    TSelectionInfo SelectionInfo() const override;
    QStringList SelectedPaths() const override;
    // `PaintBox3DblClick`: opens the selected folder, or shows the selected file
    // in its folder.
    void CanvasDoubleClick() override;
    void Retranslate() override;
    void ItemsRemoved() override;

    // The files-in-folders layout that `PaintBox3` shows.
    THierTreemapLayout &Layout() const;

    // Result pipeline stages.
    void BuildFoldersAndFilesTree();
    void PopulateFileExtensions();

    // Opens the tree down to `leaf` and selects its node as a click with
    // `modifiers` would.
    void RevealFileNode(const TFileLeaf *leaf, Qt::KeyboardModifiers modifiers = {});
    // The folders from the file's parent up to `dir`; false when `leaf` is not
    // below `dir`.
    static bool CollectFolderChain(const TDirNode *dir, const TFileLeaf *leaf,
                                   std::vector<const TDirNode *> &chain);
    // Expands the nodes of a chain as `CollectFolderChain` gives it (deepest folder
    // first), filling them on the way; the node of its deepest folder, or null.
    QTreeWidgetItem *ExpandFolderChain(const std::vector<const TDirNode *> &chain);

    // Handlers.
    void tvFoldersAndFilesChange();
    void tvFoldersAndFilesExpanding(QTreeWidgetItem *node);
    void tvFileExtensionsSelectItem();
    void PaintBox3MouseDown(const THierItem *item, Qt::KeyboardModifiers modifiers);

    QTreeWidget *const tvFoldersAndFiles;
    QTreeWidget *const tvFileExtensions;
    TTreemapCanvas *const PaintBox3;

private:
    void ClearData() override;
    QTreeWidgetItem *MakeDirNode(const TDirNode *dir);
    QTreeWidgetItem *MakeFileNode(const TFileLeaf *leaf);
    // Replaces a folder node's placeholder by its sub-folders and files.
    void FillFolderNode(QTreeWidgetItem *node);

    TSystemIcons FIcons;
    std::unique_ptr<TFilesInFoldersBehaviour> FBehaviour;
};
