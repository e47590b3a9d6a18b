/*
 * Fills and links the "Only Files" mode's two lists: the largest files in `lvFiles` and one row
 * per extension in `lvExt`, both built from the pipeline's file vectors in `FState`. Selection
 * flows three ways: rows picked in `lvFiles` select rectangles in the treemap, extensions picked
 * in `lvExt` select both matching rows and matching rectangles, and a click on the canvas selects
 * the matching row. Each programmatic selection change runs inside a `TSyncingScope` on
 * `FState.FSyncing`, and every handler that pushes a selection elsewhere returns early while that
 * flag is set, so no change echoes back. The constructor wires the signals and callbacks; the
 * destructor unhooks the callbacks.
 */
#include "OnlyFilesView.h"

#include "BatchUpdate.h"
#include "CanvasModes.h"
#include "ColorCellDelegate.h"
#include "Formatting.h"
#include "MainForm.h"
#include "SyncingScope.h"
#include "TreeNodes.h"
#include "platform/Clock.h"
#include "platform/TextKeys.h"
#include "translation/translation.h"
#include "treemap/Treemap.h"

#include <QApplication>
#include <QHash>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QSet>
#include <QTreeWidget>
#include <algorithm>
#include <vector>

namespace {

// Rows added between two progress steps of the fill.
constexpr int kRowsPerStep = 250;

// The user's time separator: the first character after the hours of the
// locale's short time format.
QString TimeSeparator()
{
    // Scans to the first hour letter, skips the whole run of hour letters, then takes the next
    // character if it is a plain separator. For "HH:mm" this gives ":", for "h.mm AP" it gives
    // ".". A missing hour field, a letter or a quote right after the hours falls back to ":".
    const QString format = QLocale().timeFormat(QLocale::ShortFormat);
    qsizetype i = 0;
    while (i < format.size() && format[i] != u'h' && format[i] != u'H')
        ++i;
    while (i < format.size() && (format[i] == u'h' || format[i] == u'H'))
        ++i;
    if (i < format.size() && !format[i].isLetter() && format[i] != u'\'')
        return QString(format[i]);
    return QStringLiteral(":");
}

// Equal when the texts differ at most in the case of ASCII letters.
bool SameIgnoringAsciiCase(QStringView a, QStringView b)
{
    // Texts of different lengths are never equal. Only 'A' to 'Z' are folded (by adding 32), so
    // "C.TXT" equals "c.txt", but other letters must match exactly.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

// Whether a file's extension key is among the chosen keys, decided once per
// interned extension.
class TExtKeyFilter
{
public:
    explicit TExtKeyFilter(const QSet<QString> &keys) : FKeys(keys) {}
    // Caches one verdict per extension id: -1 not yet looked up, 0 no, 1 yes. The vector grows on
    // demand to cover the id, so each extension's key is computed and looked up at most once per
    // filter.
    bool Contains(TExtId id)
    {
        if (id >= FKnown.size())
            FKnown.resize(size_t(id) + 1, -1);
        if (FKnown[id] < 0)
            FKnown[id] = FKeys.contains(qs::platform::ExtensionKey(ExtText(id))) ? 1 : 0;
        return FKnown[id] == 1;
    }

private:
    // Only a reference is held: the key set must outlive the filter.
    const QSet<QString> &FKeys;
    std::vector<signed char> FKnown;
};

// The rows of a list's selection in row order.
std::vector<int> SelectedRows(const QTreeWidget *list)
{
    // `selectedRows(0)` lists each row once; sorting puts the topmost row first, which the status
    // rule relies on.
    std::vector<int> rows;
    for (const QModelIndex &index : list->selectionModel()->selectedRows(0))
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

QTreeWidgetItem *FirstItemOf(const QTreeWidget *list, const QItemSelection &selection)
{
    // Returns the top row of the first valid range in the selection's own order, which need not be
    // the topmost row overall; null when no range is valid.
    for (const QItemSelectionRange &range : selection) {
        if (range.isValid())
            return list->topLevelItem(range.top());
    }
    return nullptr;
}

} // namespace

TOnlyFilesView::TOnlyFilesView(TfrmMain &frame) : FFrame(frame), FState(frame.State())
{
    TSystemIcons::InitSystemImageList();
    // The "Color" column shows the colour each row keeps.
    InstallRowColorDelegate(frame.lvExt, colColor, [this] { return FState.ShuttingDown; });
    // Both lists report whole selection changes, which are narrowed to one item by
    // `FilesSelectionChanged` and `ExtSelectionChanged`.
    connect(frame.lvFiles->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TOnlyFilesView::FilesSelectionChanged);
    connect(frame.lvExt->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TOnlyFilesView::ExtSelectionChanged);
    frame.FLargestFilesMode->OnClicked = [this](const TTreemapItem *item,
                                                Qt::KeyboardModifiers shift) {
        PaintBox1MouseDown(item, shift);
    };
    // Status rule 1 describes the topmost selected file row; it gives an empty info when nothing
    // is selected or the row lacks the full-path column.
    frame.SetSelectionStatusRule(1, [this] {
        TfrmMain::TSelectionInfo info;
        const std::vector<int> rows = SelectedRows(FFrame.lvFiles);
        if (rows.empty())
            return info;
        const QTreeWidgetItem *first = FFrame.lvFiles->topLevelItem(rows.front());
        if (!first || first->columnCount() <= colFullPath)
            return info;
        info.Path = first->text(colFullPath);
        info.SizeText = first->text(colSize);
        info.Count = int(rows.size());
        return info;
    });
}

TOnlyFilesView::~TOnlyFilesView()
{
    // Unhooks the canvas callback and the status rule so neither can call into this object after
    // it is gone.
    if (FFrame.FLargestFilesMode)
        FFrame.FLargestFilesMode->OnClicked = nullptr;
    FFrame.SetSelectionStatusRule(1, nullptr);
}

QString TOnlyFilesView::FolderOfPath(const QString &fullPath)
{
    // "/a/b.txt" gives "/a", "/b.txt" gives "/", and "b.txt" (no slash) gives an empty folder.
    const qsizetype slash = fullPath.lastIndexOf(u'/');
    if (slash < 0)
        return QString();
    return slash == 0 ? QStringLiteral("/") : fullPath.left(slash);
}

QString TOnlyFilesView::FormatModified(double dateTime)
{
    qs::platform::DateTimeFields f;
    // Zero, negative or undecodable times give an empty cell.
    if (dateTime <= 0 || !qs::platform::DecodeDateTime(dateTime, f))
        return QString();
    // The separator is read from the locale once, on the first call, and kept for the rest of the
    // run.
    static const QString separator = TimeSeparator();
    return QString::asprintf("%04d-%02d-%02d %02d", f.year, f.month, f.day, f.hour) + separator +
           QString::asprintf("%02d", f.minute);
}

// Fills `lvFiles` from `FDisplayFiles`, the capped list made by the pipeline, with percentages
// against `FDisplayTotalBytes`. So the percentages are shares of the listed files, not of all
// files.
void TOnlyFilesView::PopulateLargestFiles()
{
    QTreeWidget *list = FFrame.lvFiles;
    const std::vector<TFileLeaf *> &files = FState.FDisplayFiles;
    const int n = int(files.size());
    // An empty list only clears the view; no progress or status is shown.
    if (n == 0) {
        list->clear();
        return;
    }
    // Held for the whole fill, so that selection changes caused by clearing and adding rows are
    // not pushed to the treemap.
    const TSyncingScope syncing(FState.FSyncing);
    // The pipeline already shows the busy pointer; make sure it is the busy one.
    if (QApplication::overrideCursor())
        QApplication::changeOverrideCursor(Qt::BusyCursor);
    FFrame.pb->setRange(0, n);
    FFrame.pb->setValue(0);
    FState.SetStatus(FormatText(Translate(u"Building file list... 0 / %d"), {QString::number(n)}));
    // Repainted at once so the starting progress and status are visible before the first rows are
    // made.
    FFrame.pb->repaint();
    FFrame.lblStatus->repaint();

    const TBatchUpdate batch(list);
    list->clear();
    // Rows go in in chunks, one per progress step: the rows before a cancel stay.
    QList<QTreeWidgetItem *> chunk;
    try {
        for (int i = 0; i < n; ++i) {
            TFileLeaf *leaf = files[size_t(i)];
            const QString fullPath = leaf->FullPath();
            auto *row = new QTreeWidgetItem(
                QStringList{leaf->Name(), FolderOfPath(fullPath), FormatBytes(leaf->Size),
                            FormatPercent(leaf->Size, FState.FDisplayTotalBytes),
                            FormatModified(leaf->GetModifiedDateTime()), fullPath});
            row->setIcon(colName, FIcons.GetSysIconIndex(fullPath, false));
            SetFileNode(row, leaf);
            chunk.append(row);
            // The first flush holds only row 0; after that, each flush adds the rows since the
            // previous one. For n = 600, rows go in at i = 0, 250, 500 and 599. A cancel is
            // noticed only right after a flush, so the chunk is always empty when the loop stops.
            if (i % kRowsPerStep == 0 || i == n - 1) {
                list->addTopLevelItems(chunk);
                chunk.clear();
                FFrame.pb->setValue(i + 1);
                FState.SetStatus(FormatText(Translate(u"Building file list... %d / %d"),
                                            {QString::number(i + 1), QString::number(n)}));
                QCoreApplication::processEvents();
                // A shutdown or a cancelled context ends the fill early but returns normally,
                // keeping the rows already added.
                if (FState.ShuttingDown || (FState.FContext && FState.FContext->IsCancelled()))
                    break;
            }
        }
    } catch (...) {
        // Rows made but not yet handed to the list have no owner, so they are deleted before the
        // error is passed on.
        qDeleteAll(chunk);
        throw;
    }
}

// Summarises all scanned files (`FAllFiles`, not the capped list) by extension key: size, file
// count, share of the total and the key's colour. Rows are sorted largest first.
void TOnlyFilesView::PopulateExtList()
{
    QTreeWidget *list = FFrame.lvExt;
    const TBatchUpdate batch(list);
    list->clear();

    struct TExtAgg
    {
        qint64 Bytes = 0;
        qint64 Files = 0;
        TColor Color = 0;
    };
    // Summed per interned extension first (one array step per file), then merged
    // by extension key: ".TXT" and ".txt" share a key.
    std::vector<TExtAgg> byId;
    qint64 total = 0;
    for (const TFileLeaf *f : FState.FAllFiles) {
        const TExtId id = f->ExtId();
        // Extension ids index the array directly; it grows to fit the largest id seen, and ids
        // with no files stay zero and are skipped below.
        if (id >= byId.size())
            byId.resize(size_t(id) + 1);
        byId[id].Bytes += f->Size;
        byId[id].Files += 1;
        total += f->Size;
    }
    QHash<QString, TExtAgg> byKey;
    for (size_t id = 0; id < byId.size(); ++id) {
        if (byId[id].Files == 0)
            continue;
        const QString key = qs::platform::ExtensionKey(ExtText(TExtId(id)));
        auto it = byKey.find(key);
        if (it == byKey.end())
            it = byKey.insert(key, TExtAgg{0, 0, TTreemapLayout::ColorForExt(key)});
        it->Bytes += byId[id].Bytes;
        it->Files += byId[id].Files;
    }
    std::vector<std::pair<QString, TExtAgg>> entries;
    entries.reserve(size_t(byKey.size()));
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it)
        entries.emplace_back(it.key(), it.value());
    // `QHash` order is unspecified and `std::sort` is not stable, so the order of extensions with
    // equal byte totals can vary.
    std::sort(entries.begin(), entries.end(),
              [](const auto &a, const auto &b) { return a.second.Bytes > b.second.Bytes; });

    QList<QTreeWidgetItem *> rows;
    rows.reserve(qsizetype(entries.size()));
    for (const auto &[key, agg] : entries) {
        auto *row = new TExtIconItem(QStringList{key, QString(), FormatBytes(agg.Bytes),
                                                 FormatPercent(agg.Bytes, total),
                                                 QString::number(agg.Files)},
                                     colExt, key, FIcons);
        SetRowColor(row, colColor, agg.Color);
        rows.append(row);
    }
    list->addTopLevelItems(rows);
}

// Makes the treemap's selection exactly the paths of the selected file rows; an empty list
// selection clears it. It does nothing while another sync is running.
void TOnlyFilesView::SyncTreemapFromFileList()
{
    if (FState.FSyncing)
        return;
    const TSyncingScope syncing(FState.FSyncing);
    QStringList paths;
    for (int row : SelectedRows(FFrame.lvFiles))
        paths.append(FFrame.lvFiles->topLevelItem(row)->text(colFullPath));
    FFrame.FTreemap->SetSelectedByPaths(paths);
    FFrame.InvalidateTreemap();
}

void TOnlyFilesView::SyncFromExtSelection()
{
    if (FState.FSyncing)
        return;
    QTreeWidget *files = FFrame.lvFiles;
    QSet<QString> keys;
    // Keys are compared in locale lower case, matching `TExtKeyFilter`'s lookups through
    // `ExtensionKey`.
    for (int row : SelectedRows(FFrame.lvExt))
        keys.insert(qs::platform::LocaleLower(FFrame.lvExt->topLevelItem(row)->text(colExt)));
    // With no extension chosen, both the file list and the treemap lose their selection.
    if (keys.isEmpty()) {
        {
            const TSyncingScope syncing(FState.FSyncing);
            files->clearSelection();
        }
        FFrame.FTreemap->ClearSelection();
        FFrame.InvalidateTreemap();
        return;
    }
    TExtKeyFilter filter(keys);
    {
        // One selection change for all rows: rows whose file has no rectangle
        // stay deselected.
        const TSyncingScope syncing(FState.FSyncing);
        QItemSelection selection;
        // Each matching row is selected across all its columns, and `ClearAndSelect` replaces the
        // old selection in one signal instead of one per row.
        const int last = files->columnCount() - 1;
        QAbstractItemModel *model = files->model();
        for (int row = 0; row < files->topLevelItemCount(); ++row) {
            const TTreemapItem *item =
                FFrame.FTreemap->GetItemByPath(files->topLevelItem(row)->text(colFullPath));
            if (item && filter.Contains(item->Leaf()->ExtId()))
                selection.select(model->index(row, 0), model->index(row, last));
        }
        files->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
    }
    // The treemap gets every file of the chosen extensions from `FAllFiles`, so it can select
    // files beyond the capped list. The filter's cache from the row loop is reused here.
    QStringList paths;
    for (const TFileLeaf *f : FState.FAllFiles) {
        if (filter.Contains(f->ExtId()))
            paths.append(f->FullPath());
    }
    FFrame.FTreemap->SetSelectedByPaths(paths);
    FFrame.InvalidateTreemap();
}

void TOnlyFilesView::lvFilesSelectItem(QTreeWidgetItem *item, bool selected)
{
    // Only a change that added rows has an effect; a change that only removed rows, or one made
    // during a sync, leaves the treemap as it is.
    if (!selected || FState.ShuttingDown || FState.FSyncing || !item)
        return;
    const int n = int(FFrame.lvFiles->selectionModel()->selectedRows(0).size());
    // With several rows selected, the whole selection is mirrored. With one, only that file's
    // rectangle is selected, and nothing changes when the path has no rectangle.
    if (n > 1) {
        SyncTreemapFromFileList();
        FFrame.UpdateSelectionStatus();
        return;
    }
    if (const TTreemapItem *found = FFrame.FTreemap->GetItemByPath(item->text(colFullPath))) {
        const TSyncingScope syncing(FState.FSyncing);
        FFrame.FTreemap->SetSingleSelected(found);
        FFrame.InvalidateTreemap();
    }
    FFrame.UpdateSelectionStatus();
}

// Both arguments are unused: the treemap and file list follow the whole current extension
// selection.
void TOnlyFilesView::lvExtSelectItem(QTreeWidgetItem *, bool)
{
    if (FState.ShuttingDown)
        return;
    SyncFromExtSelection();
}

void TOnlyFilesView::FilesSelectionChanged(const QItemSelection &selected,
                                           const QItemSelection &deselected)
{
    // One call for the whole change: the rule reads the list's selection as it
    // now is, so a range of new rows needs no call per row.
    if (QTreeWidgetItem *item = FirstItemOf(FFrame.lvFiles, selected))
        lvFilesSelectItem(item, true);
    else if (QTreeWidgetItem *lost = FirstItemOf(FFrame.lvFiles, deselected))
        lvFilesSelectItem(lost, false);
}

void TOnlyFilesView::ExtSelectionChanged(const QItemSelection &selected,
                                         const QItemSelection &deselected)
{
    if (QTreeWidgetItem *item = FirstItemOf(FFrame.lvExt, selected))
        lvExtSelectItem(item, true);
    else if (QTreeWidgetItem *lost = FirstItemOf(FFrame.lvExt, deselected))
        lvExtSelectItem(lost, false);
}

// Without Ctrl the list's selection is replaced; with Ctrl the clicked file is added. Only the
// first row whose path matches (ignoring ASCII case) is selected and scrolled to, found by a
// linear scan. The status line is set even when a sync skipped the list.
void TOnlyFilesView::PaintBox1MouseDown(const TTreemapItem *item, Qt::KeyboardModifiers shift)
{
    if (!item)
        return;
    const QString fullPath = item->FullPath();
    if (!FState.FSyncing) {
        const TSyncingScope syncing(FState.FSyncing);
        QTreeWidget *files = FFrame.lvFiles;
        if (!(shift & Qt::ControlModifier))
            files->clearSelection();
        for (int row = 0; row < files->topLevelItemCount(); ++row) {
            QTreeWidgetItem *candidate = files->topLevelItem(row);
            if (SameIgnoringAsciiCase(candidate->text(colFullPath), fullPath)) {
                files->selectionModel()->setCurrentIndex(files->model()->index(row, 0),
                                                         QItemSelectionModel::Select |
                                                             QItemSelectionModel::Rows);
                files->scrollToItem(candidate);
                break;
            }
        }
    }
    // Not translated.
    FState.SetStatus(fullPath + QStringLiteral("  ") + FormatBytes(item->Size()));
}
