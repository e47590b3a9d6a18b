/*
 * Drives the duplicates mode. The constructor wires the group tree, the colour list and the canvas
 * to each other, and installs the status rule for page 3. BuildDuplicates clears the widgets and
 * the groups, then runs the grouping with a progress callback that pumps events and checks for
 * cancellation. It then fills the tree, the list and the canvas in that order. The tree nodes, the
 * list rows and the canvas colour map all hold raw pointers into FDupes, so the widgets are
 * emptied before FDupes, and the destructor detaches the map. Selections in the tree or the list
 * become file paths that SelectPaths hands to the canvas layout, and a canvas click finds its way
 * back to the matching tree node.
 */
#include "DuplicatesView.h"

#include "BatchUpdate.h"
#include "CanvasModes.h"
#include "ColorCellDelegate.h"
#include "Formatting.h"
#include "MainForm.h"
#include "TreeNodes.h"
#include "TreeSelection.h"
#include "platform/Clock.h"
#include "translation/translation.h"
#include "treemap/Treemap.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTreeWidget>
#include <cmath>

namespace {

// "yyyy-mm-dd hh:nn" of a date-time rounded to 1/10,000 of a day; empty for 0
// or less, or when it cannot be converted.
QString DateText(TDateTime value)
{
    // NaN and infinity are rejected before any arithmetic.
    if (!std::isfinite(value))
        return {};
    // A step of 1/10,000 of a day is 8.64 seconds, so a time a few seconds before a minute
    // boundary prints as the next minute. For example, a fraction of .99996 scales to 9999.6 and
    // rounds up to the next whole day.
    const double scaled = std::nearbyint(value * 10000.0); // halves to even
    // The negated test also rejects NaN. Zero, negative values and anything above 1e12 scaled
    // units (1e8 days) give empty text.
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
    // A dot before the last slash belongs to a folder name, so "/a.b/c" has no extension.
    if (dot < 0 || dot < path.lastIndexOf(u'/'))
        return QStringLiteral("<none>");
    // For example, "/x/Photo.JPG" gives ".jpg".
    return path.mid(dot).toLower();
}

} // namespace

TDuplicatesView::TDuplicatesView(TfrmMain &form) : FForm(form)
{
    connect(FForm.tvDuplicateFiles, &QTreeWidget::itemSelectionChanged, this,
            &TDuplicatesView::tvDuplicateFilesChange);
    // The "Color" column shows the colour each row keeps.
    InstallRowColorDelegate(FForm.lvDuplicateGroupsColors, 1,
                            [this] { return FForm.State().ShuttingDown; });
    // Only the newly selected range is passed on, and the handler ignores an empty one.
    connect(FForm.lvDuplicateGroupsColors->selectionModel(), &QItemSelectionModel::selectionChanged,
            this, [this](const QItemSelection &selected, const QItemSelection &) {
                lvDuplicateGroupsColorsSelectItem(selected);
            });
    FForm.FDuplicatesMode->OnClicked = [this](const TDupItem *item, Qt::KeyboardModifiers mods) {
        PaintBox4MouseDown(item, mods);
    };
    // The rule always returns ready-made text with Count 1, or Count 0 when nothing applies.
    // UpdateSelectionStatus therefore shows either that text or "Ready".
    FForm.SetSelectionStatusRule(3, [this] {
        TfrmMain::TSelectionInfo info;
        QTreeWidget *tree = FForm.tvDuplicateFiles;
        QTreeWidgetItem *node = tree->currentItem();
        // After a Ctrl-click the current node may be deselected. The first selected node then
        // stands in, or none if nothing is selected.
        if (node && !node->isSelected()) {
            const QList<QTreeWidgetItem *> selected = tree->selectedItems();
            node = selected.isEmpty() ? nullptr : selected.front();
        }
        info.Count = 1;
        if (const TFileLeaf *leaf = NodeFile(node)) {
            info.Text = leaf->FullPath() + QStringLiteral("  ") + FormatBytes(leaf->Size);
        } else if (const TDupGroup *group = NodeDupGroup(node)) {
            info.Text = FormatText(Translate(u"%s  %s  (%d duplicates)"),
                                   {group->FileName, FormatBytes(group->Size),
                                    QString::number(qint64(group->Files.size()))});
        } else if (const TDupItem *primary = FForm.FDupeMap ? FForm.FDupeMap->Primary() : nullptr) {
            // With no group or file node, the canvas layout's primary item is described instead.
            info.Text = primary->FullPath() + QStringLiteral("  ") + FormatBytes(primary->Size);
        } else {
            info.Count = 0;
        }
        return info;
    });
}

TDuplicatesView::~TDuplicatesView()
{
    // The click callback captures this and the colour map points into FDupes, so both are dropped
    // from the mode before FDupes is destroyed.
    if (FForm.FDuplicatesMode) {
        FForm.FDuplicatesMode->OnClicked = nullptr;
        FForm.FDuplicatesMode->SetColorMap(nullptr);
    }
}

void TDuplicatesView::Clear()
{
    FDupes.Clear();
}

bool TDuplicatesView::Cancelled() const
{
    const TResultState &state = FForm.State();
    // FContext may be absent. In that case only shutdown counts as a cancel.
    return state.ShuttingDown || (state.FContext && state.FContext->IsCancelled());
}

void TDuplicatesView::BuildDuplicates()
{
    // The views point at the groups: empty them before the groups go.
    FForm.tvDuplicateFiles->clear();
    FForm.lvDuplicateGroupsColors->clear();
    FDupes.Clear();
    // The map is set even before the groups are built. With an empty map the canvas mode's HasData
    // is false and nothing is laid out.
    FForm.FDuplicatesMode->SetColorMap(&FDupes.ColorByFileUpper);
    const std::vector<TFileLeaf *> &files = FForm.State().FAllFiles;
    // With no files, the three views are still refilled, which leaves them empty.
    if (files.empty()) {
        PopulateDuplicatesTree();
        PopulateDuplicateGroupsList();
        RebuildDuplicatesTreemap();
        return;
    }
    const qsizetype n = qsizetype(files.size());
    QProgressBar *pb = FForm.pb;
    // The maximum is kept between 1 and INT_MAX, because the bar takes an int and the count is a
    // qsizetype.
    pb->setRange(0, int(std::min<qsizetype>(std::max<qsizetype>(n, 1), INT_MAX)));
    pb->setValue(0);
    FForm.SetStatus(FormatText(Translate(u"Building duplicates... 0 / %d"), {QString::number(n)}));
    // The bar and the label are painted at once, because no events run until the first progress
    // call.
    pb->repaint();
    FForm.lblStatus->repaint();
    const bool finished = BuildDuplicateGroups(files, FDupes, [&](qsizetype done, qsizetype total) {
        pb->setValue(int(std::min<qsizetype>(done, INT_MAX)));
        FForm.SetStatus(FormatText(Translate(u"Building duplicates... %d / %d"),
                                   {QString::number(done), QString::number(total)}));
        // Pumping events keeps the window responsive and lets a cancel or shutdown be seen.
        // Returning false stops the grouping at the next progress point.
        QCoreApplication::processEvents();
        return !Cancelled();
    });
    if (!finished) {
        // The pipeline notices the cancel and clears every result.
        FDupes.Clear();
        return;
    }
    FForm.SetStatus(FormatText(Translate(u"Duplicates ready. Groups shown: %d"),
                               {QString::number(qint64(FDupes.Groups.size()))}));
    QCoreApplication::processEvents();
    // A cancel noticed here, or after the tree is filled, returns before the remaining views are
    // filled.
    if (Cancelled())
        return;
    PopulateDuplicatesTree();
    if (Cancelled())
        return;
    PopulateDuplicateGroupsList();
    RebuildDuplicatesTreemap();
    QTreeWidget *tree = FForm.tvDuplicateFiles;
    // PopulateDuplicatesTree expands every group, but the finished tree starts collapsed with the
    // first group current.
    tree->collapseAll();
    if (tree->topLevelItemCount() > 0) {
        tree->setCurrentItem(tree->topLevelItem(0));
        tree->scrollToTop();
    }
}

void TDuplicatesView::PopulateDuplicatesTree()
{
    QTreeWidget *tree = FForm.tvDuplicateFiles;
    // The batch object lives until the method returns, so it covers the early returns as well.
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
        auto *groupNode = new QTreeWidgetItem({FormatText(
            u"%s  (%d)", {group->FileName, QString::number(qint64(group->Files.size()))})});
        SetDupGroupNode(groupNode, group.get());
        groupNode->setIcon(0, cachedIcon(group->FileName));
        tree->addTopLevelItem(groupNode);
        // For example, a group of 1,200 files shows 500 file nodes and a "... 700 more files not
        // shown" node.
        const size_t shown = std::min(group->Files.size(), kMaxFileNodes);
        for (size_t i = 0; i < shown; ++i) {
            const TFileLeaf *leaf = group->Files[i];
            const QString path = leaf->FullPath();
            auto *fileNode = new QTreeWidgetItem(groupNode, {path});
            SetFileNode(fileNode, leaf);
            fileNode->setIcon(0, cachedIcon(path));
            // The count runs across groups, so events are pumped every 150 file nodes in total. A
            // cancel leaves the tree partly filled and without a current item.
            if (++fileNodes % kFileNodesPerStep == 0) {
                QCoreApplication::processEvents();
                if (Cancelled())
                    return;
            }
        }
        if (group->Files.size() > kMaxFileNodes) {
            auto *more = new QTreeWidgetItem(
                groupNode,
                {FormatText(Translate(u"... %d more files not shown"),
                            {QString::number(qint64(group->Files.size() - kMaxFileNodes))})});
            // The "more" node carries a null object and its own kind, so it stands for no file or
            // group.
            SetNodeData(more, nullptr, TNodeKind::More);
        }
        groupNode->setExpanded(true);
    }
    // Groups are known to be non-empty here, so a first top-level item exists.
    tree->setCurrentItem(tree->topLevelItem(0));
}

void TDuplicatesView::PopulateDuplicateGroupsList()
{
    QTreeWidget *list = FForm.lvDuplicateGroupsColors;
    const TBatchUpdate batch(list);
    list->clear();
    QList<QTreeWidgetItem *> rows;
    for (const auto &group : FDupes.Groups) {
        QString date;
        if (!group->Files.empty() && group->Files.front())
            date = DateText(group->Files.front()->GetModifiedDateTime());
        auto *row =
            new QTreeWidgetItem({group->FileName, QString(), FormatBytes(group->Size), date});
        SetDupGroupNode(row, group.get());
        SetRowColor(row, 1, group->Color);
        rows.append(row);
    }
    list->addTopLevelItems(rows);
}

void TDuplicatesView::RebuildDuplicatesTreemap()
{
    // The canvas lays out only while the colour map holds a file and the root exists.
    FForm.FDuplicatesMode->SetColorMap(&FDupes.ColorByFileUpper);
    FForm.RebuildDuplicatesTreemap();
}

void TDuplicatesView::SelectPaths(const QStringList &paths)
{
    if (paths.isEmpty())
        FForm.FDupeMap->ClearSelection();
    else
        FForm.FDupeMap->SetSelectedByUpperPaths(paths);
    FForm.InvalidateDupeMap();
    FForm.UpdateSelectionStatus();
}

void TDuplicatesView::tvDuplicateFilesChange()
{
    const TResultState &state = FForm.State();
    // The handler does nothing while shutting down, while FSyncing is set, or when there is no
    // duplicates layout.
    if (state.ShuttingDown || state.FSyncing || !FForm.FDupeMap)
        return;
    QStringList paths;
    // A file node adds its own path, and a group node adds the path of every file in it.
    for (const QTreeWidgetItem *node : SelectedNodesRecentFirst(FForm.tvDuplicateFiles)) {
        if (const TFileLeaf *leaf = NodeFile(node)) {
            paths.append(leaf->FullPath());
        } else if (const TDupGroup *group = NodeDupGroup(node)) {
            for (const TFileLeaf *leaf : group->Files)
                paths.append(leaf->FullPath());
        }
    }
    SelectPaths(paths);
}

void TDuplicatesView::lvDuplicateGroupsColorsSelectItem(const QItemSelection &selected)
{
    // Only a row becoming selected counts; deselecting keeps the canvas selection.
    const TResultState &state = FForm.State();
    if (selected.isEmpty() || state.ShuttingDown || state.FSyncing || !FForm.FDupeMap)
        return;
    QTreeWidget *list = FForm.lvDuplicateGroupsColors;
    QStringList paths;
    // The whole list is scanned, not only `selected`. Every selected row's files go to the canvas,
    // in list order.
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = list->topLevelItem(i);
        const TDupGroup *group = row->isSelected() ? NodeDupGroup(row) : nullptr;
        if (!group)
            continue;
        for (const TFileLeaf *leaf : group->Files)
            paths.append(leaf->FullPath());
    }
    SelectPaths(paths);
}

void TDuplicatesView::PaintBox4MouseDown(const TDupItem *item, Qt::KeyboardModifiers modifiers)
{
    // The canvas has already changed its selection (the shared click rule).
    if (!item)
        return;
    // A rectangle without a file leaf stands for its folder, and that folder's pointer is looked
    // up in the tree instead.
    const void *obj = item->FileLeaf() ? static_cast<const void *>(item->FileLeaf())
                                       : static_cast<const void *>(item->Dir());
    // The modifiers are passed on, so the tree selection follows the same click rule as the
    // canvas.
    if (QTreeWidgetItem *node = FindNodeByData(FForm.tvDuplicateFiles, obj))
        SelectNodeAsClick(FForm.tvDuplicateFiles, node, modifiers);
    FForm.UpdateSelectionStatus();
}
