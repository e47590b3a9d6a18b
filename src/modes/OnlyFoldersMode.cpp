#include "OnlyFoldersMode.h"

#include "CanvasBehaviours.h"
#include "ItemActions.h"
#include "SyncingScope.h"
#include "translation/translation.h"
#include "treemap/Treemap.h"
#include "widgets/BatchUpdate.h"
#include "widgets/ColorCellDelegate.h"
#include "widgets/ColumnFit.h"
#include "widgets/ExpandAllGuard.h"
#include "widgets/Formatting.h"
#include "widgets/ListColumns.h"
#include "widgets/ModePage.h"
#include "widgets/SortableItem.h"
#include "widgets/TreeNodes.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Folders counted between two progress steps of the tree's stage.
constexpr int kNodesPerStep = 200;
// Set on a node once its children have been made.
constexpr int kFilledRole = Qt::UserRole + 3;

const ColumnSpec kLegendColumns[] = {
    {TranslateLater(u"Folder"), 220}, {TranslateLater(u"Color"), 70},
    {TranslateLater(u"Bytes"), 110},  {u"%", 80, false},
    {TranslateLater(u"Files"), 70},
};
// The tree's columns: the node's text, and its size apart for sorting by it.
const ColumnSpec kTreeColumns[] = {
    {TranslateLater(u"Folder"), 320},
    {TranslateLater(u"Size"), 95},
};
constexpr int kSizeColumn = 1;

QString NodeText(const TDirNode &folder)
{
    // "%s  [%s]", not translated.
    return folder.Name() + QStringLiteral("  [") + FormatBytes(folder.TotalSize) + u']';
}

} // namespace

// Folders only, coloured by top-level folder; the selected folder is the mode's
// `FSelectedFolder`. A click selects one folder (the mode decides how); the
// hovered folder is outlined.
class TFoldersBehaviour final : public TLayoutBehaviour<TFolderTreemapLayout>
{
public:
    TFoldersBehaviour(TTreemapCanvas &canvas, const TScanResult &result,
                      TDirNode *const &selectedFolder)
        : TLayoutBehaviour(canvas), FResult(result), FSelectedFolder(selectedFolder)
    {
    }

    std::function<void(TDirNode *)> OnClicked;

    bool HasData() const override { return FResult.FRoot != nullptr; }
    const void *HitTest(TPoint p) const override { return FLayout->HitTest(p); }
    QString ToolTipText(const void *item) const override
    {
        const auto *node = static_cast<const TDirNode *>(item);
        return CanvasToolTip(node->FullPath(), node->TotalSize);
    }
    void HoverChanged(const void *item) override
    {
        FLayout->SetHoverNode(static_cast<TDirNode *>(const_cast<void *>(item)));
    }
    void Click(const void *item, Qt::KeyboardModifiers) override
    {
        if (OnClicked)
            OnClicked(static_cast<TDirNode *>(const_cast<void *>(item)));
    }

protected:
    void Fill(TFolderTreemapLayout &layout, const TRect &rect) const override
    {
        layout.BuildFromRoot(FResult.FRoot.get(), rect);
    }
    void Adopted() override { FLayout->SetSelectedNode(FSelectedFolder); }

private:
    const TScanResult &FResult;
    TDirNode *const &FSelectedFolder;
};

TOnlyFoldersMode::TOnlyFoldersMode(const TModeContext &context)
    : TModeBase(context), tvFolders(context.Page.MainView()),
      lvFilesOfSelectedFolder(context.Page.SideList()), PaintBox2(context.Page.Canvas()),
      FBehaviour(std::make_unique<TFoldersBehaviour>(*PaintBox2, FResult, FSelectedFolder))
{
    TSystemIcons::InitSystemImageList();
    QTreeWidget *legend = lvFilesOfSelectedFolder;
    SetUpList(legend);
    SetUpColumns(legend, kLegendColumns, ScreenDpi(legend));
    SetUpTree(tvFolders, QAbstractItemView::SingleSelection);
    SetUpColumns(tvFolders, kTreeColumns, ScreenDpi(tvFolders));
    tvFolders->setHeaderHidden(false);
    TExpandAllGuard::Install(tvFolders);
    EnableHeaderSorting(tvFolders, {kSizeColumn});
    EnableHeaderSorting(legend, {colBytes, colPercent, colFiles});
    TColumnFit::Install(tvFolders, 0, false, TColumnFit::TRest::FlexColumn);
    TColumnFit::Install(legend, colFolder, true);
    // The "Color" column shows the colour each row keeps.
    InstallColorColumn(colColor);
    // While the canvas builds its layout a user's choice waits for it, and is then
    // applied as the tree and the legend are at that time.
    connect(tvFolders, &QTreeWidget::itemExpanded, this, &TOnlyFoldersMode::tvFoldersExpanding);
    connect(tvFolders, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) {
        if (!PaintBox2->IsBuilding())
            return tvFoldersChange(current);
        PaintBox2->WhenBuilt([this] { tvFoldersChange(tvFolders->currentItem()); });
    });
    connect(legend->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this, legend](const QItemSelection &selected) {
                if (PaintBox2->IsBuilding()) {
                    if (!selected.isEmpty())
                        PaintBox2->WhenBuilt([this, legend] {
                            const QModelIndexList rows = legend->selectionModel()->selectedRows();
                            if (!rows.isEmpty())
                                lvFilesOfSelectedFolderSelectItem(
                                    legend->topLevelItem(rows.front().row()), true);
                        });
                    return;
                }
                for (const QItemSelectionRange &range : selected) {
                    if (range.isValid()) {
                        lvFilesOfSelectedFolderSelectItem(legend->topLevelItem(range.top()), true);
                        return;
                    }
                }
            });
    FBehaviour->OnClicked = [this](TDirNode *folder) { PaintBox2MouseDown(folder); };
    AttachCanvas(*FBehaviour);
}

TOnlyFoldersMode::~TOnlyFoldersMode()
{
    Detach();
}

TFolderTreemapLayout &TOnlyFoldersMode::Layout() const
{
    return FBehaviour->GetLayout();
}

std::vector<TPipelineStage> TOnlyFoldersMode::Stages()
{
    return {
        {TStage::FoldersTree, [this] { BuildFoldersTree(); }},
        // The largest sub-folder, or for "All Drives" the fullest drive: the
        // result's sub-folders are largest first.
        {TStage::SelectedFolder,
         [this] {
             const TDirNode *root = FResult.FRoot.get();
             FSelectedFolder =
                 root && !root->Children.empty() ? root->Children.front().get() : nullptr;
         }},
        {TStage::FoldersUi,
         [this] {
             PopulateFilesOfSelectedFolder(FSelectedFolder);
             PaintBox2->StartRebuild();
         }},
    };
}

void TOnlyFoldersMode::ClearData()
{
    FSelectedFolder = nullptr;
    Layout().Clear();
}

TSelectionInfo TOnlyFoldersMode::SelectionInfo() const
{
    TSelectionInfo info;
    const QModelIndexList rows = lvFilesOfSelectedFolder->selectionModel()->selectedRows(0);
    const TDirNode *folder = nullptr;
    int count = 0;
    if (!rows.isEmpty()) {
        int first = rows.front().row();
        for (const QModelIndex &index : rows)
            first = std::min(first, index.row());
        folder = NodeFolder(lvFilesOfSelectedFolder->topLevelItem(first));
        count = int(rows.size());
    }
    if (!folder) {
        folder = NodeFolder(tvFolders->currentItem());
        count = 1;
    }
    if (folder) {
        info.Path = folder->FullPath();
        info.SizeText = FormatBytes(folder->TotalSize);
        info.Count = count;
    }
    return info;
}

QStringList TOnlyFoldersMode::SelectedPaths() const
{
    // The selected legend rows, else the tree's selected node.
    QList<QTreeWidgetItem *> rows;
    for (int i = 0, n = lvFilesOfSelectedFolder->topLevelItemCount(); i < n; ++i)
        if (QTreeWidgetItem *row = lvFilesOfSelectedFolder->topLevelItem(i); row->isSelected())
            rows.append(row);
    if (rows.isEmpty())
        rows = tvFolders->selectedItems();
    QStringList paths;
    for (const QTreeWidgetItem *row : rows)
        if (const TDirNode *folder = NodeFolder(row))
            paths.append(folder->FullPath());
    return paths;
}

void TOnlyFoldersMode::CanvasDoubleClick()
{
    if (const TDirNode *folder = FSelectedFolder)
        FActions.Open(folder->FullPath());
}

void TOnlyFoldersMode::Retranslate()
{
    RetitleColumns(tvFolders, kTreeColumns);
    RetitleColumns(lvFilesOfSelectedFolder, kLegendColumns);
}

void TOnlyFoldersMode::ShowSelectedFolder()
{
    Layout().SetSelectedNode(FSelectedFolder);
    PaintBox2->Invalidate();
}

int TOnlyFoldersMode::CountFolders(const TDirNode *root)
{
    if (!root)
        return 0;
    int count = 0;
    std::vector<const TDirNode *> stack{root};
    while (!stack.empty()) {
        const TDirNode *node = stack.back();
        stack.pop_back();
        for (const auto &child : node->Children) {
            ++count;
            stack.push_back(child.get());
        }
    }
    return count;
}

QTreeWidgetItem *TOnlyFoldersMode::AddFolderNode(QTreeWidgetItem *parent, const TDirNode *folder)
{
    auto *node = new TSortableItem({NodeText(*folder), FormatBytes(folder->TotalSize)});
    node->setData(0, kSortKeyRole, folder->Name());
    node->setData(kSizeColumn, kSortKeyRole, folder->TotalSize);
    node->setTextAlignment(kSizeColumn, Qt::AlignRight | Qt::AlignVCenter);
    node->setIcon(0, FFolderIcon);
    SetFolderNode(node, folder);
    if (parent)
        parent->addChild(node);
    return node;
}

void TOnlyFoldersMode::FillChildren(QTreeWidgetItem *node)
{
    const TDirNode *folder = NodeFolder(node);
    if (!folder || node->data(0, kFilledRole).toBool())
        return;
    node->setData(0, kFilledRole, true);
    QList<QTreeWidgetItem *> children;
    children.reserve(qsizetype(folder->Children.size()));
    for (const auto &child : folder->Children)
        children.append(AddFolderNode(nullptr, child.get()));
    node->addChildren(children);
    SortChildrenAsShown(node);
}

void TOnlyFoldersMode::tvFoldersExpanding(QTreeWidgetItem *node)
{
    // The children of a node exist before it can be expanded; theirs are made
    // now, so that every node that can be seen shows whether it has children.
    const TBatchUpdate batch(tvFolders);
    for (int i = 0; i < node->childCount(); ++i)
        FillChildren(node->child(i));
    FitColumns(tvFolders);
}

void TOnlyFoldersMode::BuildFoldersTree()
{
    const TDirNode *root = FResult.FRoot.get();
    if (!root)
        return;
    QTreeWidget *tree = tvFolders;
    // Only the tree's own changes are marked as the window's: the messages that
    // run meanwhile may carry the user's clicks in the other lists.
    if (QApplication::overrideCursor())
        QApplication::changeOverrideCursor(Qt::BusyCursor);

    int done = 0;
    // The tree is filled as it is expanded: the stage makes the nodes of the
    // top-level folders and of their sub-folders (so each shows whether it has
    // more), and counts every folder the tree holds. The nodes are made apart
    // from the tree and handed to it in one step at the end (also after a cancel).
    QList<QTreeWidgetItem *> topLevel;
    bool handedOver = false;
    const auto handOver = [&] {
        if (handedOver)
            return;
        handedOver = true;
        const TSyncingScope syncing(FSyncing);
        const TBatchUpdate batch(tree);
        tree->clear();
        tree->addTopLevelItems(topLevel);
        SortAsShown(tree);
        FitColumns(tree);
    };
    try {
        {
            const TSyncingScope syncing(FSyncing);
            const TBatchUpdate batch(tree);
            tree->clear();
        }
        // Counted on a worker (messages run meanwhile, so the nodes of the last
        // result are gone first): a disk's hundred thousand folders would hold
        // up the window.
        int total = 0;
        FRunOffThread([&] { total = CountFolders(root); }, {});
        FStatus.SetProgress(0, std::max(total, 1));
        FStatus.SetStatus(
            FormatText(Translate(u"Building folders tree... 0 / %d"), {QString::number(total)}));
        FFolderIcon = FIcons.GetSysIconIndex(QString(), true);
        for (const auto &child : root->Children) {
            QTreeWidgetItem *node = AddFolderNode(nullptr, child.get());
            FillChildren(node);
            topLevel.append(node);
        }
        // The count, in steps that let messages run; an explicit stack keeps deep
        // trees off the call stack.
        std::vector<const TDirNode *> stack{root};
        while (!stack.empty()) {
            const TDirNode *folder = stack.back();
            stack.pop_back();
            for (const auto &child : folder->Children) {
                stack.push_back(child.get());
                ++done;
                if (done % kNodesPerStep == 0) {
                    FStatus.SetProgress(done, std::max(total, 1));
                    FStatus.SetStatus(FormatText(Translate(u"Building folders tree... %d / %d"),
                                                 {QString::number(done), QString::number(total)}));
                    QCoreApplication::processEvents();
                    FState.CheckCancelled();
                }
            }
        }
        handOver();
        if (tree->topLevelItemCount() > 0) {
            const TSyncingScope syncing(FSyncing);
            tree->setCurrentItem(tree->topLevelItem(0));
        }
        FStatus.SetProgress(std::max(total, 1), std::max(total, 1));
        FStatus.SetStatus(
            FormatText(Translate(u"Folders tree built (%d folders)."), {QString::number(done)}));
    } catch (const TSilentAbort &) {
        handOver();
        FStatus.SetStatus(Translate(u"Cancelled."));
    } catch (...) {
        handOver();
        throw;
    }
}

QTreeWidgetItem *TOnlyFoldersMode::RevealFolderNode(const TDirNode *folder)
{
    const TDirNode *root = FResult.FRoot.get();
    if (!root || !folder || folder == root)
        return nullptr;
    std::vector<const TDirNode *> chain = FolderChainFrom(root, folder);
    if (chain.empty())
        return nullptr;
    chain.erase(chain.begin()); // the root has no node: its sub-folders are the top
    // Each node on the way gets its children's children, as its expansion gives
    // them; the nodes above the folder open at the end, the deepest first.
    std::vector<QTreeWidgetItem *> nodes =
        NodesAlongChain(tvFolders, chain, [this](QTreeWidgetItem *node) {
            for (int i = 0; i < node->childCount(); ++i)
                FillChildren(node->child(i));
        });
    if (nodes.empty())
        return nullptr;
    nodes.pop_back();
    ExpandPath(nodes);
    return ChildNodeByData(tvFolders, nodes.empty() ? nullptr : nodes.back(), folder);
}

void TOnlyFoldersMode::PopulateFilesOfSelectedFolder(TDirNode *)
{
    QTreeWidget *legend = lvFilesOfSelectedFolder;
    const TBatchUpdate batch(legend);
    legend->clear();
    const TDirNode *root = FResult.FRoot.get();
    if (!root || root->Children.empty())
        return;
    qint64 sum = 0;
    for (const auto &child : root->Children)
        sum = SaturatingAdd(sum, child->TotalSize);
    // The result's sub-folders are largest first.
    QList<QTreeWidgetItem *> rows;
    const QIcon folderIcon = FIcons.GetSysIconIndex(QString(), true);
    for (const auto &child : root->Children) {
        const TDirNode *folder = child.get();
        auto *row = new TSortableItem(QStringList{
            folder->Name(), QString(), FormatBytes(folder->TotalSize),
            FormatPercent(folder->TotalSize, sum), QString::number(folder->TotalFiles)});
        row->setData(colBytes, kSortKeyRole, folder->TotalSize);
        row->setData(colPercent, kSortKeyRole, folder->TotalSize);
        row->setData(colFiles, kSortKeyRole, folder->TotalFiles);
        row->setIcon(colFolder, folderIcon);
        SetFolderNode(row, folder);
        SetRowColor(row, colColor, TFolderTreemapLayout::FolderColor(*folder));
        rows.append(row);
    }
    legend->addTopLevelItems(rows);
    SortAsShown(legend);
    FitColumns(legend);
}

void TOnlyFoldersMode::tvFoldersChange(QTreeWidgetItem *node)
{
    TDirNode *folder = NodeFolder(node);
    if (FState.ShuttingDown || !folder)
        return;
    FSelectedFolder = folder;
    if (FInLegendSelect) {
        // The legend is reporting its own selection: refill it once that is over.
        QTimer::singleShot(0, this, [this] {
            if (!FState.ShuttingDown)
                PopulateFilesOfSelectedFolder(FSelectedFolder);
        });
    } else {
        PopulateFilesOfSelectedFolder(FSelectedFolder);
    }
    ShowSelectedFolder();
    FStatus.SelectionChanged();
}

void TOnlyFoldersMode::SelectAndExpand(QTreeWidgetItem *node)
{
    QTreeWidget *tree = tvFolders;
    tree->setCurrentItem(node);
    tree->scrollToItem(node);
    node->setExpanded(true);
}

void TOnlyFoldersMode::PaintBox2MouseDown(TDirNode *folder)
{
    if (!folder || FState.ShuttingDown)
        return;
    if (QTreeWidgetItem *node = RevealFolderNode(folder)) {
        SelectAndExpand(node);
        return;
    }
    FSelectedFolder = folder;
    PopulateFilesOfSelectedFolder(FSelectedFolder);
    ShowSelectedFolder();
}

void TOnlyFoldersMode::lvFilesOfSelectedFolderSelectItem(QTreeWidgetItem *item, bool selected)
{
    TDirNode *folder = NodeFolder(item);
    if (!selected || !folder || FState.ShuttingDown)
        return;
    FInLegendSelect = true;
    if (QTreeWidgetItem *node = RevealFolderNode(folder)) {
        SelectAndExpand(node);
    } else {
        FSelectedFolder = folder;
        ShowSelectedFolder();
    }
    FInLegendSelect = false;
}
