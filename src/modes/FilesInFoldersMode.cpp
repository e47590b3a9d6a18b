#include "FilesInFoldersMode.h"

#include "CanvasBehaviours.h"
#include "ItemActions.h"
#include "platform/TextKeys.h"
#include "translation/translation.h"
#include "treemap/Treemap.h"
#include "widgets/BatchUpdate.h"
#include "widgets/ColorCellDelegate.h"
#include "widgets/ColumnFit.h"
#include "widgets/ExpandAllGuard.h"
#include "widgets/ExtStatRow.h"
#include "widgets/Formatting.h"
#include "widgets/HardLinks.h"
#include "widgets/ListColumns.h"
#include "widgets/ModePage.h"
#include "widgets/SortableItem.h"
#include "widgets/TreeNodes.h"
#include "widgets/TreeSelection.h"

#include <QTreeWidget>
#include <algorithm>

namespace {

const ColumnSpec kExtensionColumns[] = {
    {TranslateLater(u"Extension"), 120},
    {TranslateLater(u"Color"), 70},
    {TranslateLater(u"Bytes"), 120},
    {TranslateLater(u"Files"), 70},
};
constexpr int kColorColumn = 1;
// The tree's columns: the node's text, and its size apart for sorting by it.
const ColumnSpec kTreeColumns[] = {
    {TranslateLater(u"Name"), 320},
    {TranslateLater(u"Size"), 95},
};
constexpr int kSizeColumn = 1;

// The text of a folder or file node (not translated).
QString NodeText(const QString &name, qint64 size)
{
    return FormatText(u"%s  [%s]", {name, FormatBytes(size)});
}

// A folder's or a file's node: its text, its size, and both as sort keys.
QTreeWidgetItem *MakeNode(const QString &name, qint64 size)
{
    auto *node = new TSortableItem({NodeText(name, size), FormatBytes(size)});
    node->setData(0, kSortKeyRole, name);
    node->setData(kSizeColumn, kSortKeyRole, size);
    node->setTextAlignment(kSizeColumn, Qt::AlignRight | Qt::AlignVCenter);
    return node;
}

bool HasContent(const TDirNode &dir)
{
    return !dir.Children.empty() || !dir.Leaves.empty();
}

} // namespace

// Every folder and file as nested rectangles.
class TFilesInFoldersBehaviour final : public TSelectingBehaviour<THierTreemapLayout, THierItem>
{
public:
    TFilesInFoldersBehaviour(TTreemapCanvas &canvas, const TScanResult &result)
        : TSelectingBehaviour(canvas), FResult(result)
    {
    }
    bool HasData() const override { return FResult.FRoot != nullptr; }

protected:
    void Fill(THierTreemapLayout &layout, const TRect &rect) const override
    {
        layout.BuildFromRootSquarified(FResult.FRoot.get(), rect);
    }

private:
    const TScanResult &FResult;
};

TFilesInFoldersMode::TFilesInFoldersMode(const TModeContext &context)
    : TModeBase(context), tvFoldersAndFiles(context.Page.MainView()),
      tvFileExtensions(context.Page.SideList()), PaintBox3(context.Page.Canvas()),
      FBehaviour(std::make_unique<TFilesInFoldersBehaviour>(*PaintBox3, FResult))
{
    SetUpTree(tvFoldersAndFiles, QAbstractItemView::ExtendedSelection);
    SetUpColumns(tvFoldersAndFiles, kTreeColumns, ScreenDpi(tvFoldersAndFiles));
    tvFoldersAndFiles->setHeaderHidden(false);
    TExpandAllGuard::Install(tvFoldersAndFiles);
    SetUpList(tvFileExtensions);
    SetUpColumns(tvFileExtensions, kExtensionColumns, ScreenDpi(tvFileExtensions));
    EnableHeaderSorting(tvFoldersAndFiles, {kSizeColumn});
    EnableHeaderSorting(tvFileExtensions, {2, 3});
    TColumnFit::Install(tvFoldersAndFiles, 0, false, TColumnFit::TRest::FlexColumn);
    TColumnFit::Install(tvFileExtensions, 0, true);
    connect(tvFoldersAndFiles, &QTreeWidget::itemExpanded, this,
            &TFilesInFoldersMode::tvFoldersAndFilesExpanding);
    // While the canvas builds its layout a user's selection waits for it, and is
    // then applied as the tree and the list are at that time.
    connect(tvFoldersAndFiles, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (FSyncing)
            return;
        PaintBox3->WhenBuilt([this] { tvFoldersAndFilesChange(); });
    });
    // The "Color" column shows the colour each row keeps.
    InstallColorColumn(kColorColumn);
    connect(tvFileExtensions, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (FSyncing)
            return;
        PaintBox3->WhenBuilt([this] { tvFileExtensionsSelectItem(); });
    });
    FBehaviour->OnClicked = [this](const THierItem *item, Qt::KeyboardModifiers modifiers) {
        PaintBox3MouseDown(item, modifiers);
    };
    AttachCanvas(*FBehaviour);
}

TFilesInFoldersMode::~TFilesInFoldersMode()
{
    Detach();
}

THierTreemapLayout &TFilesInFoldersMode::Layout() const
{
    return FBehaviour->GetLayout();
}

std::vector<TPipelineStage> TFilesInFoldersMode::Stages()
{
    return {
        {TStage::FoldersAndFilesTree, [this] { BuildFoldersAndFilesTree(); }},
        {TStage::FileExtensions,
         [this] {
             PopulateFileExtensions();
             PaintBox3->StartRebuild();
         }},
    };
}

void TFilesInFoldersMode::ClearData()
{
    Layout().Clear();
}

TSelectionInfo TFilesInFoldersMode::SelectionInfo() const
{
    TSelectionInfo info;
    const QList<QTreeWidgetItem *> nodes = SelectedNodesRecentFirst(tvFoldersAndFiles);
    info.Count = int(nodes.size());
    if (nodes.isEmpty())
        return info;
    if (const TFileLeaf *leaf = NodeFile(nodes.front())) {
        info.Path = leaf->FullPath();
        info.SizeText = FormatBytes(OwnSize(*leaf));
    } else if (const TDirNode *dir = NodeFolder(nodes.front())) {
        info.Path = dir->FullPath();
        info.SizeText = FormatBytes(dir->TotalSize);
    }
    return info;
}

QStringList TFilesInFoldersMode::SelectedPaths() const
{
    // The selected files and folders in the tree's order, else the current node.
    QList<QTreeWidgetItem *> nodes = tvFoldersAndFiles->selectedItems();
    if (nodes.isEmpty() && tvFoldersAndFiles->currentItem())
        nodes.append(tvFoldersAndFiles->currentItem());
    QStringList paths;
    for (const QTreeWidgetItem *node : nodes) {
        if (const TFileLeaf *file = NodeFile(node))
            paths.append(file->FullPath());
        else if (const TDirNode *folder = NodeFolder(node))
            paths.append(folder->FullPath());
    }
    return paths;
}

void TFilesInFoldersMode::CanvasDoubleClick()
{
    const THierItem *item = Layout().Primary();
    if (!item)
        return;
    if (item->FileLeaf())
        FActions.Reveal(item->FullPath());
    else
        FActions.Open(item->FullPath());
}

void TFilesInFoldersMode::Retranslate()
{
    RetitleColumns(tvFoldersAndFiles, kTreeColumns);
    RetitleColumns(tvFileExtensions, kExtensionColumns);
}

void TFilesInFoldersMode::ItemsRemoved()
{
    Layout().ClearSelection();
    PaintBox3->Invalidate();
}

QTreeWidgetItem *TFilesInFoldersMode::MakeDirNode(const TDirNode *dir)
{
    QTreeWidgetItem *node = MakeNode(dir->Name(), dir->TotalSize);
    SetFolderNode(node, dir);
    node->setIcon(0, FIcons.FolderIcon());
    if (HasContent(*dir)) {
        // Shows the expander until the first expansion fills the node.
        auto *placeholder = new TSortableItem(node, {QStringLiteral("(loading)")});
        SetNodeData(placeholder, nullptr, TNodeKind::Placeholder);
    }
    return node;
}

QTreeWidgetItem *TFilesInFoldersMode::MakeFileNode(const TFileLeaf *leaf)
{
    const QString name = leaf->Name();
    // A hard link shows what the file holds, though it may weigh 0.
    QTreeWidgetItem *node = MakeNode(name, OwnSize(*leaf));
    SetFileNode(node, leaf);
    if (leaf->IsHardLink()) {
        node->setIcon(0, WithHardLinkMark(FIcons.FileIcon(name)));
        node->setToolTip(0, HardLinkNote(*leaf));
    } else {
        node->setIcon(0, FIcons.FileIcon(name));
    }
    return node;
}

void TFilesInFoldersMode::BuildFoldersAndFilesTree()
{
    QTreeWidget *tree = tvFoldersAndFiles;
    const TBatchUpdate batch(tree);
    tree->clear();
    const TDirNode *root = FResult.FRoot.get();
    if (!root)
        return;
    QTreeWidgetItem *node = MakeDirNode(root);
    tree->addTopLevelItem(node);
    tree->setCurrentItem(node);
    FitColumns(tree);
}

void TFilesInFoldersMode::tvFoldersAndFilesExpanding(QTreeWidgetItem *node)
{
    FillFolderNode(node);
    FitColumns(tvFoldersAndFiles);
}

void TFilesInFoldersMode::FillFolderNode(QTreeWidgetItem *node)
{
    const TDirNode *dir = NodeFolder(node);
    if (!dir || node->childCount() == 0 || NodeKind(node->child(0)) != TNodeKind::Placeholder)
        return;
    const TBatchUpdate batch(tvFoldersAndFiles);
    // The placeholder becomes the first child instead of being removed: a removed
    // row costs the view a pass over everything it keeps track of.
    QTreeWidgetItem *placeholder = node->child(0);
    QList<QTreeWidgetItem *> children;
    for (const auto &child : dir->Children)
        children.append(MakeDirNode(child.get()));
    // The result's sub-folders and files are largest first.
    for (const TFileLeaf &leaf : dir->Leaves)
        children.append(MakeFileNode(&leaf));
    if (children.isEmpty()) {
        delete node->takeChild(0);
        return;
    }
    QTreeWidgetItem *first = children.takeFirst();
    for (int column = 0; column < first->columnCount(); ++column) {
        placeholder->setText(column, first->text(column));
        placeholder->setData(column, kSortKeyRole, first->data(column, kSortKeyRole));
        placeholder->setTextAlignment(column, Qt::Alignment(first->textAlignment(column)));
    }
    placeholder->setIcon(0, first->icon(0));
    SetNodeData(placeholder, NodeData(first), NodeKind(first));
    placeholder->addChildren(first->takeChildren());
    delete first;
    node->addChildren(children);
    SortChildrenAsShown(node);
}

void TFilesInFoldersMode::PopulateFileExtensions()
{
    QTreeWidget *list = tvFileExtensions;
    const TBatchUpdate batch(list);
    list->clear();
    const TExtStats &stats = FResult.FRootExtStats;
    if (stats.IsEmpty())
        return;
    // A disk can hold tens of thousands of extensions: the rows are made on a
    // worker (they belong to no list until they are added here).
    static const TExtStatRow::TColumns kColumns{0, kColorColumn, 2, -1, 3, 4};
    QList<QTreeWidgetItem *> rows;
    try {
        FRunOffThread(
            [&] {
                const std::vector<TExtStatPair> sorted = stats.ToSortedArrayByBytesDesc();
                rows.reserve(qsizetype(sorted.size()));
                for (const TExtStatPair &stat : sorted)
                    rows.append(
                        new TExtStatRow(kColumns, {stat.Ext, stat.Bytes, stat.Files}, 0, FIcons));
            },
            {});
    } catch (...) {
        qDeleteAll(rows);
        throw;
    }
    list->addTopLevelItems(rows);
    SortAsShown(list);
    FitColumns(list);
}

void TFilesInFoldersMode::tvFileExtensionsSelectItem()
{
    if (FState.ShuttingDown || FSyncing)
        return;
    QTreeWidget *list = tvFileExtensions;
    QStringList exts;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->isSelected())
            exts.append(qs::platform::LocaleLower(list->topLevelItem(i)->text(0)));
    }
    if (exts.isEmpty())
        Layout().ClearSelection();
    else
        Layout().SetSelectedByExts(exts);
    PaintBox3->Invalidate();
}

void TFilesInFoldersMode::tvFoldersAndFilesChange()
{
    if (FState.ShuttingDown || FSyncing)
        return;
    std::vector<qs::treemap::TPathRef> refs;
    for (const QTreeWidgetItem *node : SelectedNodesRecentFirst(tvFoldersAndFiles)) {
        if (const TDirNode *dir = NodeFolder(node))
            refs.push_back({dir, nullptr});
        else if (const TFileLeaf *leaf = NodeFile(node))
            refs.push_back({nullptr, leaf});
    }
    if (refs.empty())
        Layout().ClearSelection();
    else
        Layout().SetSelectedByRefs(refs);
    PaintBox3->Invalidate();
    FStatus.SelectionChanged();
}

bool TFilesInFoldersMode::CollectFolderChain(const TDirNode *dir, const TFileLeaf *leaf,
                                             std::vector<const TDirNode *> &chain)
{
    // The file's folders are its parent's ancestors; walking up finds the same
    // chain as a search from `dir` down, without visiting the whole tree.
    if (!dir || !leaf)
        return false;
    const TDirNode *parent = leaf->Parent();
    if (!parent || parent->Leaves.empty() || leaf < parent->Leaves.data() ||
        leaf >= parent->Leaves.data() + parent->Leaves.size())
        return false;
    std::vector<const TDirNode *> found;
    for (const TDirNode *node = parent; node; node = node->Parent()) {
        found.push_back(node);
        if (node == dir) {
            chain.insert(chain.end(), found.begin(), found.end());
            return true;
        }
    }
    return false;
}

QTreeWidgetItem *TFilesInFoldersMode::ExpandFolderChain(const std::vector<const TDirNode *> &chain)
{
    // Down from the root's node, each folder's node among its parent's children,
    // filled on the way and expanded at the end: a file thousands of levels deep
    // costs its depth, not the whole tree.
    const std::vector<const TDirNode *> topDown(chain.rbegin(), chain.rend());
    std::vector<QTreeWidgetItem *> nodes = NodesAlongChain(
        tvFoldersAndFiles, topDown, [this](QTreeWidgetItem *node) { FillFolderNode(node); });
    if (nodes.empty())
        return nullptr;
    FillFolderNode(nodes.back());
    ExpandPath(nodes);
    return nodes.back();
}

void TFilesInFoldersMode::RevealFileNode(const TFileLeaf *leaf, Qt::KeyboardModifiers modifiers)
{
    const TDirNode *root = FResult.FRoot.get();
    if (!leaf || !root)
        return;
    std::vector<const TDirNode *> chain;
    if (!CollectFolderChain(root, leaf, chain))
        return;
    if (QTreeWidgetItem *folder = ExpandFolderChain(chain))
        if (QTreeWidgetItem *node = ChildNodeByData(tvFoldersAndFiles, folder, leaf))
            SelectNodeAsClick(tvFoldersAndFiles, node, modifiers);
}

void TFilesInFoldersMode::PaintBox3MouseDown(const THierItem *item, Qt::KeyboardModifiers modifiers)
{
    // The canvas has already changed its selection (the shared click rule).
    if (!item)
        return;
    if (const TFileLeaf *leaf = item->FileLeaf()) {
        RevealFileNode(leaf, modifiers);
    } else if (QTreeWidgetItem *node = FindNodeByData(tvFoldersAndFiles, item->Dir())) {
        // A folder is selected in the tree only where its node exists already.
        if (!node->isExpanded())
            node->setExpanded(true);
        SelectNodeAsClick(tvFoldersAndFiles, node, modifiers);
    }
    FStatus.SetStatus(item->FullPath() + QStringLiteral("  ") + FormatBytes(item->Size()));
}
