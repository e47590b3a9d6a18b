/*
 * Fills and links the "Only Folders" mode: the folder tree `tvFolders`, the legend
 * `lvFilesOfSelectedFolder` and the folder canvas. `BuildFoldersTree` makes one tree node per
 * folder below the root. `PopulateFilesOfSelectedFolder` lists the root's top-level folders with
 * sizes, shares and colours. Choosing a folder in the tree, the legend or the canvas leads, where
 * a tree node exists, through `SelectAndExpand` to `tvFoldersChange`. That sets `FSelectedFolder`,
 * refills the legend and selects the folder on the map. `FInLegendSelect` marks a change that came
 * from the legend so that the legend is not cleared while its own selection signal is running.
 */
#include "OnlyFoldersView.h"

#include "BatchUpdate.h"
#include "CanvasModes.h"
#include "ColorCellDelegate.h"
#include "Formatting.h"
#include "MainForm.h"
#include "SyncingScope.h"
#include "TreeNodes.h"
#include "scan/TreeShaping.h"
#include "translation/translation.h"
#include "treemap/Treemap.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QProgressBar>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Nodes added between two progress steps of the tree's fill.
constexpr int kNodesPerStep = 200;

// For example, "Docs  [" + the formatted size + "]".
QString NodeText(const TDirNode &folder)
{
    // "%s  [%s]", not translated.
    return folder.Name + QStringLiteral("  [") + FormatBytes(folder.TotalSize) + u']';
}

} // namespace

TOnlyFoldersView::TOnlyFoldersView(TfrmMain &frame) : FFrame(frame), FState(frame.State())
{
    TSystemIcons::InitSystemImageList();
    QTreeWidget *legend = frame.lvFilesOfSelectedFolder;
    // The "Color" column shows the colour each row keeps.
    InstallRowColorDelegate(legend, colColor, [this] { return FState.ShuttingDown; });
    connect(frame.tvFolders, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { tvFoldersChange(current); });
    // Only newly selected rows count, and only the top row of the first valid range; selection
    // changes that only remove rows are ignored.
    connect(legend->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this, legend](const QItemSelection &selected) {
                for (const QItemSelectionRange &range : selected) {
                    if (range.isValid()) {
                        lvFilesOfSelectedFolderSelectItem(legend->topLevelItem(range.top()), true);
                        return;
                    }
                }
            });
    frame.FFoldersMode->OnClicked = [this](TDirNode *folder) { PaintBox2MouseDown(folder); };
    // Status rule 2 describes the topmost selected legend row's folder and the number of selected
    // rows; with no legend selection, it falls back to the tree's current folder with a count of
    // 1. The info stays empty when neither gives a folder.
    frame.SetSelectionStatusRule(2, [this] {
        TfrmMain::TSelectionInfo info;
        const QModelIndexList rows =
            FFrame.lvFilesOfSelectedFolder->selectionModel()->selectedRows(0);
        const TDirNode *folder = nullptr;
        int count = 0;
        if (!rows.isEmpty()) {
            int first = rows.front().row();
            for (const QModelIndex &index : rows)
                first = std::min(first, index.row());
            folder = NodeFolder(FFrame.lvFilesOfSelectedFolder->topLevelItem(first));
            count = int(rows.size());
        }
        if (!folder) {
            folder = NodeFolder(FFrame.tvFolders->currentItem());
            count = 1;
        }
        if (folder) {
            info.Path = folder->FullPath();
            info.SizeText = FormatBytes(folder->TotalSize);
            info.Count = count;
        }
        return info;
    });
}

TOnlyFoldersView::~TOnlyFoldersView()
{
    if (FFrame.FFoldersMode)
        FFrame.FFoldersMode->OnClicked = nullptr;
    FFrame.SetSelectionStatusRule(2, nullptr);
}

// Counts every folder below `root`, not the root itself: a root with two children, one of which
// has three sub-folders, gives 5. This matches the number of nodes `BuildFoldersTree` makes.
int TOnlyFoldersView::CountFolders(const TDirNode *root)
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

void TOnlyFoldersView::BuildFoldersTree()
{
    TDirNode *root = FState.FRoot.get();
    if (!root)
        return;
    QTreeWidget *tree = FFrame.tvFolders;
    const TSyncingScope syncing(FState.FSyncing);
    if (QApplication::overrideCursor())
        QApplication::changeOverrideCursor(Qt::BusyCursor);

    int done = 0;
    // The nodes are made apart from the tree and handed to it in one step at the
    // end (also after a cancel), so the view sees no change per node.
    QList<QTreeWidgetItem *> topLevel;
    bool handedOver = false;
    // Runs at most once: it replaces the tree's contents with the detached top-level nodes, whose
    // children come along with them. It is called on success, cancel and error, so nodes made so
    // far are never left without an owner.
    const auto handOver = [&] {
        if (handedOver)
            return;
        handedOver = true;
        const TBatchUpdate batch(tree);
        tree->clear();
        tree->addTopLevelItems(topLevel);
    };
    try {
        const int total = CountFolders(root);
        // The range is at least 0..1, because a 0..0 range would turn the bar into a busy
        // indicator.
        FFrame.pb->setRange(0, std::max(total, 1));
        FFrame.pb->setValue(0);
        FState.SetStatus(
            FormatText(Translate(u"Building folders tree... 0 / %d"), {QString::number(total)}));
        // Sorting first makes the tree list sub-folders largest first, the same order as the other
        // views.
        SortChildrenBySize(*root);
        {
            const TBatchUpdate batch(tree);
            tree->clear();
        }
        const QIcon folderIcon = FIcons.GetSysIconIndex(QString(), true);
        // Depth first, each node before its children, children in order; an
        // explicit stack keeps deep trees off the call stack.
        std::vector<std::pair<QTreeWidgetItem *, TDirNode *>> stack;
        // Children are pushed in reverse so the first child is popped first; a null parent marks a
        // top-level node.
        for (auto it = root->Children.rbegin(); it != root->Children.rend(); ++it)
            stack.emplace_back(nullptr, it->get());
        while (!stack.empty()) {
            const auto [parent, folder] = stack.back();
            stack.pop_back();
            // A child node attaches to its parent, which is itself still detached, so the view
            // sees no node until the hand-over.
            auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem;
            if (!parent)
                topLevel.append(node);
            node->setText(0, NodeText(*folder));
            node->setIcon(0, folderIcon);
            SetFolderNode(node, folder);
            ++done;
            if (done % kNodesPerStep == 0) {
                FFrame.pb->setValue(done);
                FState.SetStatus(FormatText(Translate(u"Building folders tree... %d / %d"),
                                            {QString::number(done), QString::number(total)}));
                QCoreApplication::processEvents();
                // A cancel raised here leaves the loop, and the `TSilentAbort` handler below hands
                // over the partial tree.
                FState.CheckCancelled();
            }
            for (auto it = folder->Children.rbegin(); it != folder->Children.rend(); ++it)
                stack.emplace_back(node, it->get());
        }
        handOver();
        // Making the first node current fires `currentItemChanged`, so `tvFoldersChange` fills the
        // legend and the map selection for it.
        if (tree->topLevelItemCount() > 0)
            tree->setCurrentItem(tree->topLevelItem(0));
        FFrame.pb->setValue(FFrame.pb->maximum());
        FState.SetStatus(
            FormatText(Translate(u"Folders tree built (%d folders)."), {QString::number(done)}));
    } catch (const TSilentAbort &) {
        handOver();
        FState.SetStatus(Translate(u"Cancelled."));
    } catch (...) {
        handOver();
        throw;
    }
}

// The argument is unused: the legend always lists the root's direct sub-folders, with percentages
// of their summed size, largest first. It is left empty when there is no root or the root has no
// sub-folders.
void TOnlyFoldersView::PopulateFilesOfSelectedFolder(TDirNode *)
{
    QTreeWidget *legend = FFrame.lvFilesOfSelectedFolder;
    const TBatchUpdate batch(legend);
    legend->clear();
    const TDirNode *root = FState.FRoot.get();
    if (!root || root->Children.empty())
        return;
    qint64 sum = 0;
    std::vector<const TDirNode *> folders;
    folders.reserve(root->Children.size());
    for (const auto &child : root->Children) {
        sum += child->TotalSize;
        folders.push_back(child.get());
    }
    std::sort(folders.begin(), folders.end(),
              [](const TDirNode *a, const TDirNode *b) { return a->TotalSize > b->TotalSize; });
    QList<QTreeWidgetItem *> rows;
    const QIcon folderIcon = FIcons.GetSysIconIndex(QString(), true);
    for (const TDirNode *folder : folders) {
        auto *row = new QTreeWidgetItem(QStringList{
            folder->Name, QString(), FormatBytes(folder->TotalSize),
            FormatPercent(folder->TotalSize, sum), QString::number(folder->TotalFiles)});
        row->setIcon(colFolder, folderIcon);
        SetFolderNode(row, folder);
        SetRowColor(row, colColor, TFolderTreemapLayout::FolderColor(*folder));
        rows.append(row);
    }
    legend->addTopLevelItems(rows);
}

void TOnlyFoldersView::tvFoldersChange(QTreeWidgetItem *node)
{
    TDirNode *folder = NodeFolder(node);
    if (FState.ShuttingDown || !folder)
        return;
    FState.FSelectedFolder = folder;
    // The deferred refill reads `FSelectedFolder` when it runs, so it shows the latest choice, and
    // it is dropped if this view is destroyed first.
    if (FInLegendSelect) {
        // The legend is reporting its own selection: refill it once that is over.
        QTimer::singleShot(0, this, [this] {
            if (!FState.ShuttingDown)
                PopulateFilesOfSelectedFolder(FState.FSelectedFolder);
        });
    } else {
        PopulateFilesOfSelectedFolder(FState.FSelectedFolder);
    }
    FFrame.FFolderMap->SetSelectedNode(FState.FSelectedFolder);
    FFrame.InvalidateFolderMap();
    FFrame.UpdateSelectionStatus();
}

void TOnlyFoldersView::SelectAndExpand(QTreeWidgetItem *node)
{
    QTreeWidget *tree = FFrame.tvFolders;
    // Making the node current triggers `tvFoldersChange`, which does the rest of the selection
    // work; `node` must not be null.
    tree->setCurrentItem(node);
    tree->scrollToItem(node);
    node->setExpanded(true);
}

void TOnlyFoldersView::PaintBox2MouseDown(TDirNode *folder)
{
    if (!folder || FState.ShuttingDown)
        return;
    // A folder with a tree node is selected through the tree. Otherwise the state and map are
    // updated directly, and the status line is left unchanged.
    if (QTreeWidgetItem *node = FindNodeByData(FFrame.tvFolders, folder)) {
        SelectAndExpand(node);
        return;
    }
    FState.FSelectedFolder = folder;
    PopulateFilesOfSelectedFolder(FState.FSelectedFolder);
    FFrame.FFolderMap->SetSelectedNode(FState.FSelectedFolder);
    FFrame.InvalidateFolderMap();
}

void TOnlyFoldersView::lvFilesOfSelectedFolderSelectItem(QTreeWidgetItem *item, bool selected)
{
    TDirNode *folder = NodeFolder(item);
    if (!selected || !folder || FState.ShuttingDown)
        return;
    // Set around the tree change so that `tvFoldersChange` defers refilling the legend, which
    // would otherwise clear the list that is still reporting this selection.
    FInLegendSelect = true;
    if (QTreeWidgetItem *node = FindNodeByData(FFrame.tvFolders, folder)) {
        SelectAndExpand(node);
    } else {
        FState.FSelectedFolder = folder;
        FFrame.FFolderMap->SetSelectedNode(folder);
        FFrame.InvalidateFolderMap();
    }
    FInLegendSelect = false;
}
