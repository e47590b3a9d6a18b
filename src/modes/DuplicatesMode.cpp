#include "DuplicatesMode.h"

#include "CanvasBehaviours.h"
#include "ItemActions.h"
#include "OffThreadJob.h"
#include "platform/Clock.h"
#include "translation/translation.h"
#include "treemap/Treemap.h"
#include "widgets/BatchUpdate.h"
#include "widgets/ColorCellDelegate.h"
#include "widgets/ColumnFit.h"
#include "widgets/Formatting.h"
#include "widgets/ListColumns.h"
#include "widgets/ModePage.h"
#include "widgets/SortableItem.h"
#include "widgets/TreeNodes.h"
#include "widgets/TreeSelection.h"

#include <QCoreApplication>
#include <QTreeWidget>
#include <atomic>
#include <cmath>

namespace {

const ColumnSpec kGroupColumns[] = {
    {TranslateLater(u"Group"), 220},
    {TranslateLater(u"Color"), 70},
    {TranslateLater(u"Size"), 110},
    {TranslateLater(u"Modified"), 140},
};
constexpr int kColorColumn = 1;
constexpr int kGroupSizeColumn = 2;
constexpr int kGroupModifiedColumn = 3;
// The tree's columns: the node's text, and the file size apart for sorting by it.
const ColumnSpec kTreeColumns[] = {
    {TranslateLater(u"Name"), 420},
    {TranslateLater(u"Size"), 95},
};
constexpr int kSizeColumn = 1;

// "yyyy-mm-dd hh:nn" of a date-time rounded to 1/10,000 of a day; empty for 0
// or less, or when it cannot be converted.
QString DateText(TDateTime value)
{
    if (!std::isfinite(value))
        return {};
    const double scaled = std::nearbyint(value * 10000.0); // halves to even
    if (!(scaled > 0) || scaled > 1e12)
        return {};
    qs::platform::DateTimeFields f;
    if (!qs::platform::DecodeDateTime(scaled / 10000.0, f))
        return {};
    return QString::asprintf("%04d-%02d-%02d %02d:%02d", f.year, f.month, f.day, f.hour, f.minute);
}

// The extension of the last name in `path` (dot included), lower case; "<none>"
// for a name without one.
QString IconKeyOf(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot < 0 || dot < path.lastIndexOf(u'/'))
        return QStringLiteral("<none>");
    return path.mid(dot).toLower();
}

// A member's node: its text is the file's full path, made whenever it is shown
// rather than kept, since a file thousands of levels deep has a path of megabytes.
class TFilePathNode : public TSortableItem
{
public:
    explicit TFilePathNode(QTreeWidgetItem *parent) : TSortableItem(parent) {}
    QVariant data(int column, int role) const override
    {
        if (column == 0 && role == Qt::DisplayRole)
            if (const TFileLeaf *leaf = NodeFile(this))
                return leaf->FullPath();
        return QTreeWidgetItem::data(column, role);
    }
};

// A file size in the tree's size column, and its sort key.
void SetSizeCell(QTreeWidgetItem *node, qint64 size)
{
    node->setText(kSizeColumn, FormatBytes(size));
    node->setData(kSizeColumn, kSortKeyRole, size);
    node->setTextAlignment(kSizeColumn, Qt::AlignRight | Qt::AlignVCenter);
}

} // namespace

// The folders that hold duplicate files, and those files in their group
// colours. Something to show once the mode has set a colour map with at least
// one group.
class TDuplicatesBehaviour final : public TSelectingBehaviour<TDupTreemapLayout, TDupItem>
{
public:
    TDuplicatesBehaviour(TTreemapCanvas &canvas, const TScanResult &result)
        : TSelectingBehaviour(canvas), FResult(result)
    {
    }
    void SetColorMap(const TDupColorMap *map) { FColorMap = map; }
    bool HasData() const override { return FResult.FRoot && FColorMap && !FColorMap->isEmpty(); }

protected:
    void Fill(TDupTreemapLayout &layout, const TRect &rect) const override
    {
        layout.BuildFromRootDuplicates(FResult.FRoot.get(), FColorMap, rect);
    }

private:
    const TScanResult &FResult;
    const TDupColorMap *FColorMap = nullptr;
};

// A grouping on a worker: its progress, its stop flag and the groups it found.
struct TDuplicatesMode::TGrouping
{
    std::shared_ptr<TOffThreadJob> Job;
    std::atomic<qsizetype> Done{0};
    std::atomic<bool> Stop{false};
    TDuplicates Found;
    bool Finished = false;

    void StopAndJoin()
    {
        Stop = true;
        Job->Join();
    }
};

TDuplicatesMode::TDuplicatesMode(const TModeContext &context)
    : TModeBase(context), tvDuplicateFiles(context.Page.MainView()),
      lvDuplicateGroupsColors(context.Page.SideList()), PaintBox4(context.Page.Canvas()),
      FBehaviour(std::make_unique<TDuplicatesBehaviour>(*PaintBox4, FResult))
{
    SetUpList(lvDuplicateGroupsColors);
    SetUpColumns(lvDuplicateGroupsColors, kGroupColumns, ScreenDpi(lvDuplicateGroupsColors));
    SetUpTree(tvDuplicateFiles, QAbstractItemView::ExtendedSelection);
    SetUpColumns(tvDuplicateFiles, kTreeColumns, ScreenDpi(tvDuplicateFiles));
    tvDuplicateFiles->setHeaderHidden(false);
    EnableHeaderSorting(tvDuplicateFiles, {kSizeColumn});
    EnableHeaderSorting(lvDuplicateGroupsColors, {kGroupSizeColumn, kGroupModifiedColumn});
    tvDuplicateFiles->setTextElideMode(Qt::ElideMiddle);
    TColumnFit::Install(tvDuplicateFiles, 0, false, TColumnFit::TRest::FlexColumn);
    TColumnFit::Install(lvDuplicateGroupsColors, 0, true);
    // While the canvas builds its layout a user's selection waits for it, and is
    // then applied as the tree and the list are at that time.
    connect(tvDuplicateFiles, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (FSyncing)
            return;
        PaintBox4->WhenBuilt([this] { tvDuplicateFilesChange(); });
    });
    // The "Color" column shows the colour each row keeps.
    InstallColorColumn(kColorColumn);
    connect(lvDuplicateGroupsColors->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected, const QItemSelection &) {
                if (!PaintBox4->IsBuilding() || FSyncing)
                    return lvDuplicateGroupsColorsSelectItem(selected);
                if (!selected.isEmpty())
                    PaintBox4->WhenBuilt([this] {
                        lvDuplicateGroupsColorsSelectItem(
                            lvDuplicateGroupsColors->selectionModel()->selection());
                    });
            });
    FBehaviour->OnClicked = [this](const TDupItem *item, Qt::KeyboardModifiers mods) {
        PaintBox4MouseDown(item, mods);
    };
    AttachCanvas(*FBehaviour);
}

TDuplicatesMode::~TDuplicatesMode()
{
    if (FGrouping)
        FGrouping->StopAndJoin();
    // The views point at the groups: empty them before the groups go.
    Detach();
}

TDupTreemapLayout &TDuplicatesMode::Layout() const
{
    return FBehaviour->GetLayout();
}

std::vector<TPipelineStage> TDuplicatesMode::Stages()
{
    // Where these run, and why: PipelineStages.h.
    return {{TStage::StartDuplicates, [this] { StartDuplicates(); }},
            {TStage::Duplicates, [this] { BuildDuplicates(); }}};
}

void TDuplicatesMode::ClearData()
{
    // The grouping reads the file list, a build reads the groups (the build was
    // abandoned before): both end before what they read goes.
    if (FGrouping) {
        FGrouping->StopAndJoin();
        FGrouping.reset();
    }
    Layout().Clear();
    FBehaviour->SetColorMap(nullptr);
    FDupes.Clear();
}

TSelectionInfo TDuplicatesMode::SelectionInfo() const
{
    TSelectionInfo info;
    QTreeWidgetItem *node = tvDuplicateFiles->currentItem();
    if (node && !node->isSelected()) {
        const QList<QTreeWidgetItem *> selected = tvDuplicateFiles->selectedItems();
        node = selected.isEmpty() ? nullptr : selected.front();
    }
    info.Count = 1;
    if (const TFileLeaf *leaf = NodeFile(node)) {
        info.Text = leaf->FullPath() + QStringLiteral("  ") + FormatBytes(leaf->Size);
    } else if (const TDupGroup *group = NodeDupGroup(node)) {
        info.Text = FormatText(Translate(u"%s  %s  (%d duplicates)"),
                               {group->FileName, FormatBytes(group->Size),
                                QString::number(qint64(group->Files.size()))});
    } else if (const TDupItem *primary = Layout().Primary()) {
        info.Text = primary->FullPath() + QStringLiteral("  ") + FormatBytes(primary->Size);
    } else {
        info.Count = 0;
    }
    return info;
}

namespace {

// A `TFileLeaf` gives its path, a `TDupGroup` every file's path in group order.
void AddDuplicatePaths(QStringList &paths, const QTreeWidgetItem *node)
{
    if (const TFileLeaf *file = NodeFile(node))
        paths.append(file->FullPath());
    else if (const TDupGroup *group = NodeDupGroup(node))
        for (const TFileLeaf *member : group->Files)
            paths.append(member->FullPath());
}

} // namespace

QStringList TDuplicatesMode::SelectedPaths() const
{
    // The tree's selected groups and files (else its current node), else the
    // list's selected groups, else the file the canvas selected.
    QStringList paths;
    QList<QTreeWidgetItem *> nodes = tvDuplicateFiles->selectedItems();
    if (nodes.isEmpty() && tvDuplicateFiles->currentItem())
        nodes.append(tvDuplicateFiles->currentItem());
    for (const QTreeWidgetItem *node : nodes)
        AddDuplicatePaths(paths, node);
    for (int i = 0, n = lvDuplicateGroupsColors->topLevelItemCount(); paths.isEmpty() && i < n; ++i)
        if (const QTreeWidgetItem *row = lvDuplicateGroupsColors->topLevelItem(i);
            row->isSelected())
            AddDuplicatePaths(paths, row);
    if (paths.isEmpty())
        if (const TDupItem *item = Layout().Primary(); item && item->FileLeaf())
            paths.append(item->FullPath());
    return paths;
}

void TDuplicatesMode::CanvasDoubleClick()
{
    if (const TDupItem *item = Layout().Primary())
        FActions.Reveal(item->FullPath());
}

void TDuplicatesMode::Retranslate()
{
    RetitleColumns(tvDuplicateFiles, kTreeColumns);
    RetitleColumns(lvDuplicateGroupsColors, kGroupColumns);
}

void TDuplicatesMode::StartDuplicates()
{
    // The views and the canvas point at the groups: empty them before the groups go.
    tvDuplicateFiles->clear();
    lvDuplicateGroupsColors->clear();
    PaintBox4->AbandonBuild();
    FBehaviour->SetColorMap(nullptr);
    FDupes.Clear();
    if (FGrouping)
        FGrouping->StopAndJoin();
    FGrouping.reset();
    const std::vector<TFileLeaf *> &files = FResult.FAllFiles;
    if (files.empty())
        return;
    // The grouping reads only the file list and fills groups of its own; the
    // progress it reports is shown, and Stop reaches it, while the pipeline
    // waits for it. The job holds the grouping until the work has ended.
    auto grouping = std::make_shared<TGrouping>();
    grouping->Job = FStartOffThread([&files, state = grouping] {
        state->Finished =
            BuildDuplicateGroups(files, state->Found, [&state](qsizetype d, qsizetype) {
                state->Done = d;
                return !state->Stop;
            });
    });
    FGrouping = std::move(grouping);
}

void TDuplicatesMode::BuildDuplicates()
{
    if (!FGrouping) {
        PopulateDuplicatesTree();
        PopulateDuplicateGroupsList();
        RebuildDuplicatesTreemap();
        return;
    }
    const qsizetype n = qsizetype(FResult.FAllFiles.size());
    const qsizetype maximum = std::max<qsizetype>(n, 1);
    qsizetype shown = -1;
    const auto showProgress = [&] {
        if (const qsizetype d = FGrouping->Done; d != shown) {
            shown = d;
            FStatus.SetProgress(d, maximum);
            FStatus.SetStatus(FormatText(Translate(u"Building duplicates... %d / %d"),
                                         {QString::number(d), QString::number(n)}));
        }
    };
    showProgress();
    FStatus.ShowNow();
    FGrouping->Job->Wait([&] {
        if (FState.Cancelled())
            FGrouping->Stop = true;
        showProgress();
    });
    const bool finished = FGrouping->Finished;
    TDuplicates found = std::move(FGrouping->Found);
    FGrouping.reset();
    FDupes = std::move(found);
    FBehaviour->SetColorMap(&FDupes.ColorByFileUpper);
    if (!finished) {
        // The pipeline notices the cancel and clears every result.
        FDupes.Clear();
        return;
    }
    FStatus.SetStatus(FormatText(Translate(u"Duplicates ready. Groups shown: %d"),
                                 {QString::number(qint64(FDupes.Groups.size()))}));
    QCoreApplication::processEvents();
    if (FState.Cancelled())
        return;
    PopulateDuplicatesTree();
    if (FState.Cancelled())
        return;
    PopulateDuplicateGroupsList();
    RebuildDuplicatesTreemap();
    QTreeWidget *tree = tvDuplicateFiles;
    tree->collapseAll();
    if (tree->topLevelItemCount() > 0) {
        tree->setCurrentItem(tree->topLevelItem(0));
        tree->scrollToTop();
    }
}

void TDuplicatesMode::PopulateDuplicatesTree()
{
    QTreeWidget *tree = tvDuplicateFiles;
    const TBatchUpdate batch(tree);
    tree->clear();
    if (FDupes.Groups.empty())
        return;
    QHash<QString, QIcon> iconCache;
    const auto cachedIcon = [&](const QString &name) {
        const QString key = IconKeyOf(name);
        auto it = iconCache.constFind(key);
        if (it == iconCache.constEnd())
            it = iconCache.insert(key, FIcons.ExtIcon(key == u"<none>" ? QString() : key));
        return it.value();
    };
    int fileNodes = 0;
    for (const auto &group : FDupes.Groups) {
        auto *groupNode = new TSortableItem({FormatText(
            u"%s  (%d)", {group->FileName, QString::number(qint64(group->Files.size()))})});
        SetDupGroupNode(groupNode, group.get());
        groupNode->setData(0, kSortKeyRole, group->FileName);
        SetSizeCell(groupNode, group->Size);
        groupNode->setIcon(0, cachedIcon(group->FileName));
        tree->addTopLevelItem(groupNode);
        const size_t shown = std::min(group->Files.size(), kMaxFileNodes);
        for (size_t i = 0; i < shown; ++i) {
            const TFileLeaf *leaf = group->Files[i];
            auto *fileNode = new TFilePathNode(groupNode);
            SetFileNode(fileNode, leaf);
            SetSizeCell(fileNode, leaf->Size);
            fileNode->setIcon(0, cachedIcon(leaf->Name()));
            if (++fileNodes % kFileNodesPerStep == 0) {
                QCoreApplication::processEvents();
                if (FState.Cancelled())
                    return;
            }
        }
        if (group->Files.size() > kMaxFileNodes) {
            auto *more = new TSortableItem(
                groupNode,
                {FormatText(Translate(u"... %d more files not shown"),
                            {QString::number(qint64(group->Files.size() - kMaxFileNodes))})});
            SetNodeData(more, nullptr, TNodeKind::More);
        }
        groupNode->setExpanded(true);
    }
    SortAsShown(tree);
    FitColumns(tree);
    tree->setCurrentItem(tree->topLevelItem(0));
}

void TDuplicatesMode::PopulateDuplicateGroupsList()
{
    QTreeWidget *list = lvDuplicateGroupsColors;
    const TBatchUpdate batch(list);
    list->clear();
    QList<QTreeWidgetItem *> rows;
    for (const auto &group : FDupes.Groups) {
        QString date;
        if (!group->Files.empty() && group->Files.front())
            date = DateText(group->Files.front()->GetModifiedDateTime());
        auto *row = new TSortableItem({group->FileName, QString(), FormatBytes(group->Size), date});
        SetDupGroupNode(row, group.get());
        row->setData(kGroupSizeColumn, kSortKeyRole, group->Size);
        row->setData(kGroupModifiedColumn, kSortKeyRole,
                     qint64(group->Files.empty() || !group->Files.front()
                                ? 0
                                : group->Files.front()->ModifiedFT));
        SetRowColor(row, kColorColumn, group->Color);
        rows.append(row);
    }
    list->addTopLevelItems(rows);
    SortAsShown(list);
    FitColumns(list);
}

void TDuplicatesMode::RebuildDuplicatesTreemap()
{
    // The canvas lays out only while the colour map holds a file and the root exists.
    FBehaviour->SetColorMap(&FDupes.ColorByFileUpper);
    PaintBox4->StartRebuild();
}

void TDuplicatesMode::SelectFiles(const std::vector<qs::treemap::TPathRef> &files)
{
    if (files.empty())
        Layout().ClearSelection();
    else
        Layout().SetSelectedByRefs(files);
    PaintBox4->Invalidate();
    FStatus.SelectionChanged();
}

void TDuplicatesMode::tvDuplicateFilesChange()
{
    if (FState.ShuttingDown || FSyncing)
        return;
    std::vector<qs::treemap::TPathRef> files;
    for (const QTreeWidgetItem *node : SelectedNodesRecentFirst(tvDuplicateFiles)) {
        if (const TFileLeaf *leaf = NodeFile(node)) {
            files.push_back({nullptr, leaf});
        } else if (const TDupGroup *group = NodeDupGroup(node)) {
            for (const TFileLeaf *leaf : group->Files)
                files.push_back({nullptr, leaf});
        }
    }
    SelectFiles(files);
}

void TDuplicatesMode::lvDuplicateGroupsColorsSelectItem(const QItemSelection &selected)
{
    // Only a row becoming selected counts; deselecting keeps the canvas selection.
    if (selected.isEmpty() || FState.ShuttingDown || FSyncing)
        return;
    QTreeWidget *list = lvDuplicateGroupsColors;
    std::vector<qs::treemap::TPathRef> files;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = list->topLevelItem(i);
        const TDupGroup *group = row->isSelected() ? NodeDupGroup(row) : nullptr;
        if (!group)
            continue;
        for (const TFileLeaf *leaf : group->Files)
            files.push_back({nullptr, leaf});
    }
    SelectFiles(files);
}

void TDuplicatesMode::PaintBox4MouseDown(const TDupItem *item, Qt::KeyboardModifiers modifiers)
{
    // The canvas has already changed its selection (the shared click rule).
    if (!item)
        return;
    const void *obj = item->FileLeaf() ? static_cast<const void *>(item->FileLeaf())
                                       : static_cast<const void *>(item->Dir());
    if (QTreeWidgetItem *node = FindNodeByData(tvDuplicateFiles, obj))
        SelectNodeAsClick(tvDuplicateFiles, node, modifiers);
    FStatus.SelectionChanged();
}
