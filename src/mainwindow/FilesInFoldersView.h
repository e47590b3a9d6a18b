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

#include "SystemIcons.h"

#include <QObject>
#include <vector>

class TfrmMain;
class TDirNode;
class TFileLeaf;
class THierItem;
class QTreeWidgetItem;

class TFilesInFoldersView : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFilesInFoldersView)

public:
    explicit TFilesInFoldersView(TfrmMain &form);
    ~TFilesInFoldersView() override;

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
    void ExpandFolderChain(const std::vector<const TDirNode *> &chain);

    // Handlers.
    void tvFoldersAndFilesChange();
    void tvFoldersAndFilesExpanding(QTreeWidgetItem *node);
    void tvFileExtensionsSelectItem();
    void PaintBox3MouseDown(const THierItem *item, Qt::KeyboardModifiers modifiers);

private:
    QTreeWidgetItem *AddDirNode(QTreeWidgetItem *parent, const TDirNode *dir);
    void AddFileNode(QTreeWidgetItem *parent, const TFileLeaf *leaf);

    TfrmMain &FForm;
    TSystemIcons FIcons;
};
