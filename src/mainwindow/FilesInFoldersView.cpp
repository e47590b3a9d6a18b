/*
 * Builds and drives the Files in Folders page from the scan result in the window's state.
 * BuildFoldersAndFilesTree and PopulateFileExtensions fill the two lists, and the constructor
 * wires the tree, the extension list and the canvas mode's click callback to the handlers here.
 * Selections in the tree or the list are pushed into FHierMap, and the canvas is invalidated.
 * Canvas clicks go the other way: they expand nodes through tvFoldersAndFilesExpanding and then
 * select them. The handlers do nothing while the state is shutting down or FSyncing is set.
 */
#include "FilesInFoldersView.h"

#include "BatchUpdate.h"
#include "CanvasModes.h"
#include "ColorCellDelegate.h"
#include "Formatting.h"
#include "MainForm.h"
#include "TreeNodes.h"
#include "TreeSelection.h"
#include "platform/TextKeys.h"
#include "scan/TreeShaping.h"
#include "treemap/Treemap.h"

#include <QTreeWidget>
#include <algorithm>

namespace {

// The text of a folder or file node (not translated).
QString NodeText(const QString &name, qint64 size)
{
    return FormatText(u"%s  [%s]", {name, FormatBytes(size)});
}

bool HasContent(const TDirNode &dir)
{
    // A folder has content when it has subfolders or files. Only such folders get a placeholder
    // child, so an empty folder shows no expander.
    return !dir.Children.empty() || !dir.Leaves.empty();
}

} // namespace

TFilesInFoldersView::TFilesInFoldersView(TfrmMain &form) : FForm(form)
{
    QTreeWidget *tree = FForm.tvFoldersAndFiles;
    // Filling runs on itemExpanded, after Qt has expanded the item. The handler then swaps the
    // placeholder for the real children.
    connect(tree, &QTreeWidget::itemExpanded, this,
            &TFilesInFoldersView::tvFoldersAndFilesExpanding);
    connect(tree, &QTreeWidget::itemSelectionChanged, this,
            &TFilesInFoldersView::tvFoldersAndFilesChange);
    // The "Color" column shows the colour each row keeps.
    InstallRowColorDelegate(FForm.tvFileExtensions, 1,
                            [this] { return FForm.State().ShuttingDown; });
    connect(FForm.tvFileExtensions, &QTreeWidget::itemSelectionChanged, this,
            &TFilesInFoldersView::tvFileExtensionsSelectItem);
    // The lambda captures this, which is why the destructor resets OnClicked before the view goes
    // away.
    FForm.FFilesInFoldersMode->OnClicked = [this](const THierItem *item,
                                                  Qt::KeyboardModifiers modifiers) {
        PaintBox3MouseDown(item, modifiers);
    };
    // Page 0 is "Files in Folders". Count covers every selected node, but Path and SizeText come
    // only from the most recently selected one. A node that is neither a folder nor a file still
    // counts but leaves both texts empty.
    FForm.SetSelectionStatusRule(0, [this] {
        TfrmMain::TSelectionInfo info;
        const QList<QTreeWidgetItem *> nodes = SelectedNodesRecentFirst(FForm.tvFoldersAndFiles);
        info.Count = int(nodes.size());
        if (nodes.isEmpty())
            return info;
        if (const TFileLeaf *leaf = NodeFile(nodes.front())) {
            info.Path = leaf->FullPath();
            info.SizeText = FormatBytes(leaf->Size);
        } else if (const TDirNode *dir = NodeFolder(nodes.front())) {
            info.Path = dir->FullPath();
            info.SizeText = FormatBytes(dir->TotalSize);
        }
        return info;
    });
}

TFilesInFoldersView::~TFilesInFoldersView()
{
    if (FForm.FFilesInFoldersMode)
        FForm.FFilesInFoldersMode->OnClicked = nullptr;
}

QTreeWidgetItem *TFilesInFoldersView::AddDirNode(QTreeWidgetItem *parent, const TDirNode *dir)
{
    auto *node = new QTreeWidgetItem({NodeText(dir->Name, dir->TotalSize)});
    SetFolderNode(node, dir);
    node->setIcon(0, FIcons.FolderIcon());
    if (HasContent(*dir)) {
        // Shows the expander until the first expansion fills the node.
        auto *placeholder = new QTreeWidgetItem(node, {QStringLiteral("(loading)")});
        // The placeholder carries no tree data, only its kind. tvFoldersAndFilesExpanding tests
        // that kind on the first child.
        SetNodeData(placeholder, nullptr, TNodeKind::Placeholder);
    }
    // A null parent makes the node a top-level item; BuildFoldersAndFilesTree uses this for the
    // root.
    if (parent)
        parent->addChild(node);
    else
        FForm.tvFoldersAndFiles->addTopLevelItem(node);
    return node;
}

void TFilesInFoldersView::AddFileNode(QTreeWidgetItem *parent, const TFileLeaf *leaf)
{
    const QString name = leaf->Name();
    auto *node = new QTreeWidgetItem(parent, {NodeText(name, leaf->Size)});
    SetFileNode(node, leaf);
    node->setIcon(0, FIcons.FileIcon(name));
}

void TFilesInFoldersView::BuildFoldersAndFilesTree()
{
    QTreeWidget *tree = FForm.tvFoldersAndFiles;
    const TBatchUpdate batch(tree);
    tree->clear();
    TDirNode *root = FForm.State().FRoot.get();
    if (!root)
        return;
    // Files are not moved: other views hold their addresses; they are ordered
    // when their folder's node is filled.
    SortChildrenBySize(*root);
    QTreeWidgetItem *node = AddDirNode(nullptr, root);
    // Making the root current does not expand it, so its children are created only on the first
    // expansion.
    tree->setCurrentItem(node);
}

void TFilesInFoldersView::tvFoldersAndFilesExpanding(QTreeWidgetItem *node)
{
    const TDirNode *dir = NodeFolder(node);
    // Returns for a file node, a node with no children, or a folder already filled. Only an
    // unfilled folder has a placeholder as its first child, so each folder is filled once, and
    // collapsing and re-expanding adds nothing.
    if (!dir || node->childCount() == 0 || NodeKind(node->child(0)) != TNodeKind::Placeholder)
        return;
    const TBatchUpdate batch(FForm.tvFoldersAndFiles);
    // Walks backwards so that removing a child does not shift the indices still to be visited.
    // takeChild detaches the item and delete frees it.
    for (int i = node->childCount() - 1; i >= 0; --i) {
        if (NodeKind(node->child(i)) == TNodeKind::Placeholder)
            delete node->takeChild(i);
    }
    // Subfolders come first, in the order SortChildrenBySize left in Children. Each one gets its
    // own placeholder if it has content.
    for (const auto &child : dir->Children)
        AddDirNode(node, child.get());
    std::vector<const TFileLeaf *> files;
    files.reserve(dir->Leaves.size());
    for (const TFileLeaf &leaf : dir->Leaves)
        files.push_back(&leaf);
    // Only pointers are reordered. stable_sort keeps scan order among equal sizes: files of 5, 9
    // and 5 bytes come out 9, 5, 5, with the two 5-byte files in their original order.
    std::stable_sort(files.begin(), files.end(),
                     [](const TFileLeaf *a, const TFileLeaf *b) { return a->Size > b->Size; });
    for (const TFileLeaf *leaf : files)
        AddFileNode(node, leaf);
}

void TFilesInFoldersView::PopulateFileExtensions()
{
    QTreeWidget *list = FForm.tvFileExtensions;
    const TBatchUpdate batch(list);
    list->clear();
    const TDirNode *root = FForm.State().FRoot.get();
    // A missing root or empty ExtStats leaves the list cleared.
    if (!root || root->ExtStats.IsEmpty())
        return;
    QList<QTreeWidgetItem *> rows;
    for (const TExtStatPair &stat : root->ExtStats.ToSortedArrayByBytesDesc()) {
        // The four cells match the FileExtensions columns: extension, an empty colour cell drawn
        // by the delegate installed in the constructor, bytes and file count.
        auto *row = new TExtIconItem(
            {stat.Ext, QString(), FormatBytes(stat.Bytes), QString::number(stat.Files)}, 0,
            stat.Ext, FIcons);
        // The colour comes from TTreemapLayout::ColorForExt for that extension.
        SetRowColor(row, 1, TTreemapLayout::ColorForExt(stat.Ext));
        rows.append(row);
    }
    list->addTopLevelItems(rows);
}

void TFilesInFoldersView::tvFileExtensionsSelectItem()
{
    TResultState &state = FForm.State();
    // While FSyncing is set, a selection change is ignored, so changes made during a sync are not
    // pushed back into FHierMap.
    if (state.ShuttingDown || state.FSyncing || !FForm.FHierMap)
        return;
    QTreeWidget *list = FForm.tvFileExtensions;
    QStringList exts;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->isSelected())
            exts.append(qs::platform::LocaleLower(list->topLevelItem(i)->text(0)));
    }
    // When no row is selected, the map selection is cleared rather than keeping the previous one.
    if (exts.isEmpty())
        FForm.FHierMap->ClearSelection();
    else
        FForm.FHierMap->SetSelectedByExts(exts);
    FForm.InvalidateHierMap();
}

void TFilesInFoldersView::tvFoldersAndFilesChange()
{
    TResultState &state = FForm.State();
    if (state.ShuttingDown || state.FSyncing || !FForm.FHierMap)
        return;
    QStringList paths;
    // Paths follow selection recency, and folders and files are sent alike as full paths. Nodes
    // that are neither add nothing.
    for (const QTreeWidgetItem *node : SelectedNodesRecentFirst(FForm.tvFoldersAndFiles)) {
        if (const TDirNode *dir = NodeFolder(node))
            paths.append(dir->FullPath());
        else if (const TFileLeaf *leaf = NodeFile(node))
            paths.append(leaf->FullPath());
    }
    if (paths.isEmpty())
        FForm.FHierMap->ClearSelection();
    else
        FForm.FHierMap->SetSelectedByUpperPaths(paths);
    FForm.InvalidateHierMap();
    // Only this handler refreshes the status line; the extension handler leaves it alone.
    FForm.UpdateSelectionStatus();
}

bool TFilesInFoldersView::CollectFolderChain(const TDirNode *dir, const TFileLeaf *leaf,
                                             std::vector<const TDirNode *> &chain)
{
    // The file's folders are its parent's ancestors; walking up finds the same
    // chain as a search from `dir` down, without visiting the whole tree.
    if (!dir || !leaf)
        return false;
    const TDirNode *parent = leaf->Parent();
    // Rejects a leaf whose address is not an element of its parent's Leaves storage. The range
    // test relies on Leaves being contiguous.
    if (!parent || parent->Leaves.empty() || leaf < parent->Leaves.data() ||
        leaf >= parent->Leaves.data() + parent->Leaves.size())
        return false;
    std::vector<const TDirNode *> found;
    // found holds the parent first, then each ancestor. For /r/a/b/f.txt with dir = /r, the
    // appended chain is b, a, r: nearest folder first, dir last. Reaching a null parent without
    // meeting dir returns false and leaves chain untouched.
    for (const TDirNode *node = parent; node; node = node->Parent()) {
        found.push_back(node);
        if (node == dir) {
            // Appends rather than replaces, so entries already in chain stay in front.
            chain.insert(chain.end(), found.begin(), found.end());
            return true;
        }
    }
    return false;
}

void TFilesInFoldersView::ExpandFolderChain(const std::vector<const TDirNode *> &chain)
{
    // Reverse order opens dir first and the file's parent last. A folder's node exists only after
    // its parent has been filled, so each step depends on the one before.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        QTreeWidgetItem *node = FindNodeByData(FForm.tvFoldersAndFiles, *it);
        // setExpanded emits itemExpanded, whose handler fills the node before the loop continues,
        // so the next folder's node can be found. If one node is missing, the deeper ones are not
        // found either.
        if (node && !node->isExpanded())
            node->setExpanded(true); // fills it on its first expansion
    }
}

void TFilesInFoldersView::RevealFileNode(const TFileLeaf *leaf, Qt::KeyboardModifiers modifiers)
{
    const TDirNode *root = FForm.State().FRoot.get();
    if (!leaf || !root)
        return;
    std::vector<const TDirNode *> chain;
    // Passing the root accepts any leaf under the scan root.
    if (!CollectFolderChain(root, leaf, chain))
        return;
    ExpandFolderChain(chain);
    // The file node exists only if its folder's node was filled; otherwise nothing is selected.
    if (QTreeWidgetItem *node = FindNodeByData(FForm.tvFoldersAndFiles, leaf))
        SelectNodeAsClick(FForm.tvFoldersAndFiles, node, modifiers);
}

void TFilesInFoldersView::PaintBox3MouseDown(const THierItem *item, Qt::KeyboardModifiers modifiers)
{
    // The canvas has already changed its selection (the shared click rule).
    if (!item)
        return;
    if (const TFileLeaf *leaf = item->FileLeaf()) {
        RevealFileNode(leaf, modifiers);
    } else if (QTreeWidgetItem *node = FindNodeByData(FForm.tvFoldersAndFiles, item->Dir())) {
        if (!node->isExpanded())
            node->setExpanded(true);
        SelectNodeAsClick(FForm.tvFoldersAndFiles, node, modifiers);
    }
    // The status text is set even when no tree node was found.
    FForm.SetStatus(item->FullPath() + QStringLiteral("  ") + FormatBytes(item->Size()));
}
