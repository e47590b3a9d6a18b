#include "OnlyFilesMode.h"

#include "CanvasBehaviours.h"
#include "ItemActions.h"
#include "SyncingScope.h"
#include "platform/Clock.h"
#include "platform/TextKeys.h"
#include "translation/translation.h"
#include "treemap/Treemap.h"
#include "widgets/BatchUpdate.h"
#include "widgets/ColorCellDelegate.h"
#include "widgets/ColumnFit.h"
#include "widgets/ExtStatRow.h"
#include "widgets/Formatting.h"
#include "widgets/HardLinks.h"
#include "widgets/ListColumns.h"
#include "widgets/ModePage.h"
#include "widgets/SortableItem.h"
#include "widgets/TreeNodes.h"

#include <QApplication>
#include <QHash>
#include <QItemSelectionModel>
#include <QLocale>
#include <QSet>
#include <QTreeWidget>
#include <algorithm>
#include <vector>

namespace {

// Rows added between two progress steps of the fill.
constexpr int kRowsPerStep = 250;

const ColumnSpec kFilesColumns[] = {
    {TranslateLater(u"Name"), 220},     {TranslateLater(u"Path"), 320},
    {TranslateLater(u"Size"), 95},      {TranslateLater(u"Percentage"), 90},
    {TranslateLater(u"Modified"), 145}, {TranslateLater(u"FullPath"), 0},
};
static_assert(std::size(kFilesColumns) == TOnlyFilesMode::colFullPath + 1);
const ColumnSpec kExtColumns[] = {
    {TranslateLater(u"Extension"), 120}, {TranslateLater(u"Color"), 70},
    {TranslateLater(u"Bytes"), 120},     {TranslateLater(u"Percentage"), 90},
    {TranslateLater(u"Files"), 80},
};

// The user's time separator: the first character after the hours of the
// locale's short time format.
QString TimeSeparator()
{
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
    bool Contains(TExtId id)
    {
        if (id >= FKnown.size())
            FKnown.resize(size_t(id) + 1, -1);
        if (FKnown[id] < 0)
            FKnown[id] = FKeys.contains(qs::platform::ExtensionKey(ExtText(id))) ? 1 : 0;
        return FKnown[id] == 1;
    }

private:
    const QSet<QString> &FKeys;
    std::vector<signed char> FKnown;
};

// The rows of a list's selection in row order.
std::vector<int> SelectedRows(const QTreeWidget *list)
{
    std::vector<int> rows;
    for (const QModelIndex &index : list->selectionModel()->selectedRows(0))
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

QTreeWidgetItem *FirstItemOf(const QTreeWidget *list, const QItemSelection &selection)
{
    for (const QItemSelectionRange &range : selection) {
        if (range.isValid())
            return list->topLevelItem(range.top());
    }
    return nullptr;
}

// A row of the largest-files list. Its cells are made from the file whenever
// they are read instead of being kept: a file thousands of levels deep has a
// path of megabytes, and formatting 5000 rows up front held the pipeline up.
// The type icon is looked up when the row is first drawn. `totalBytes` (what
// the percentage is of) and `icons` must outlive the row.
class TFileRow : public TSortableItem
{
public:
    TFileRow(TFileLeaf *leaf, const qint64 &totalBytes, TSystemIcons &icons)
        : TSortableItem(QStringList(TOnlyFilesMode::colFullPath + 1)), FLeaf(leaf),
          FTotalBytes(totalBytes), FIcons(icons)
    {
        SetFileNode(this, leaf);
    }
    QVariant data(int column, int role) const override
    {
        const TFileLeaf *leaf = FLeaf;
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            switch (column) {
            case TOnlyFilesMode::colName:
                return leaf->Name();
            case TOnlyFilesMode::colPath:
                return TOnlyFilesMode::FolderOfPath(leaf->FullPath());
            case TOnlyFilesMode::colSize:
                // A hard link shows what the file holds, though it may weigh 0.
                return FormatBytes(OwnSize(*leaf));
            case TOnlyFilesMode::colPercent:
                return FormatPercent(leaf->Size, FTotalBytes);
            case TOnlyFilesMode::colModified:
                return TOnlyFilesMode::FormatModified(leaf->GetModifiedDateTime());
            case TOnlyFilesMode::colFullPath:
                return leaf->FullPath();
            default:
                break;
            }
        } else if (role == kSortKeyRole) {
            switch (column) {
            case TOnlyFilesMode::colSize:
            case TOnlyFilesMode::colPercent:
                return leaf->Size;
            case TOnlyFilesMode::colModified:
                return qint64(leaf->ModifiedFT);
            case TOnlyFilesMode::colPath:
                // Made once: a sort compares each row many times.
                if (FFolderKey.isNull())
                    FFolderKey = TOnlyFilesMode::FolderOfPath(leaf->FullPath());
                return FFolderKey;
            default:
                break;
            }
        } else if (role == Qt::DecorationRole && column == TOnlyFilesMode::colName) {
            if (FIcon.isNull()) {
                FIcon = FIcons.GetSysIconIndex(leaf->Name(), false);
                if (leaf->IsHardLink())
                    FIcon = WithHardLinkMark(FIcon);
            }
            return FIcon;
        } else if (role == Qt::ToolTipRole && column == TOnlyFilesMode::colName) {
            const QString note = HardLinkNote(*leaf);
            if (!note.isEmpty())
                return note;
        }
        return QTreeWidgetItem::data(column, role);
    }

private:
    const TFileLeaf *FLeaf;
    const qint64 &FTotalBytes;
    TSystemIcons &FIcons;
    mutable QIcon FIcon;
    mutable QString FFolderKey;
};

} // namespace

// Every file of the result, laid out by size.
class TLargestFilesBehaviour final : public TSelectingBehaviour<TTreemapLayout, TTreemapItem>
{
public:
    TLargestFilesBehaviour(TTreemapCanvas &canvas, const TScanResult &result)
        : TSelectingBehaviour(canvas), FResult(result)
    {
    }
    bool HasData() const override { return !FResult.FAllFiles.empty(); }

protected:
    void Fill(TTreemapLayout &layout, const TRect &rect) const override
    {
        layout.BuildFromFiles(FResult.FAllFiles, rect);
    }

private:
    const TScanResult &FResult;
};

TOnlyFilesMode::TOnlyFilesMode(const TModeContext &context)
    : TModeBase(context), lvFiles(context.Page.MainView()), lvExt(context.Page.SideList()),
      PaintBox1(context.Page.Canvas()),
      FBehaviour(std::make_unique<TLargestFilesBehaviour>(*PaintBox1, FResult))
{
    TSystemIcons::InitSystemImageList();
    const int dpi = ScreenDpi(lvFiles);
    SetUpList(lvFiles);
    SetUpColumns(lvFiles, kFilesColumns, dpi);
    SetUpList(lvExt);
    SetUpColumns(lvExt, kExtColumns, dpi);
    EnableHeaderSorting(lvFiles, {colSize, colPercent, colModified});
    EnableHeaderSorting(lvExt, {colBytes, colExtPercent, colFiles});
    // A path is still recognisable with its middle left out.
    lvFiles->setTextElideMode(Qt::ElideMiddle);
    TColumnFit::Install(lvFiles, colPath, false);
    TColumnFit::Install(lvExt, colExt, true);
    // The "Color" column shows the colour each row keeps.
    InstallColorColumn(colColor);
    // While the canvas builds its layout a user's change of rows waits for it, and
    // is then applied as the rows are at that time.
    connect(lvFiles->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected, const QItemSelection &deselected) {
                if (!PaintBox1->IsBuilding() || FSyncing)
                    return FilesSelectionChanged(selected, deselected);
                PaintBox1->WhenBuilt([this] {
                    const std::vector<int> rows = SelectedRows(lvFiles);
                    if (!rows.empty())
                        lvFilesSelectItem(lvFiles->topLevelItem(rows.front()), true);
                });
            });
    connect(lvExt->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected, const QItemSelection &deselected) {
                if (!PaintBox1->IsBuilding() || FSyncing)
                    return ExtSelectionChanged(selected, deselected);
                PaintBox1->WhenBuilt([this] { lvExtSelectItem(nullptr, true); });
            });
    FBehaviour->OnClicked = [this](const TTreemapItem *item, Qt::KeyboardModifiers shift) {
        PaintBox1MouseDown(item, shift);
    };
    AttachCanvas(*FBehaviour);
}

TOnlyFilesMode::~TOnlyFilesMode()
{
    // The rows use the icons of this mode.
    Detach();
}

TTreemapLayout &TOnlyFilesMode::Layout() const
{
    return FBehaviour->GetLayout();
}

std::vector<TPipelineStage> TOnlyFilesMode::Stages()
{
    // The canvas's build, the longest of the pipeline, starts first and runs on
    // a worker while the lists are filled here.
    return {{TStage::LargestFilesUi, [this] {
                 Layout().ClearSelection();
                 PaintBox1->ClearHover();
                 PaintBox1->StartRebuild();
                 PopulateLargestFiles();
                 PopulateExtList();
             }}};
}

void TOnlyFilesMode::ClearData()
{
    Layout().Clear();
}

TSelectionInfo TOnlyFilesMode::SelectionInfo() const
{
    TSelectionInfo info;
    const std::vector<int> rows = SelectedRows(lvFiles);
    if (rows.empty())
        return info;
    const QTreeWidgetItem *first = lvFiles->topLevelItem(rows.front());
    if (!first || first->columnCount() <= colFullPath)
        return info;
    info.Path = first->text(colFullPath);
    info.SizeText = first->text(colSize);
    info.Count = int(rows.size());
    return info;
}

QStringList TOnlyFilesMode::SelectedPaths() const
{
    // The hidden full-path cell of each selected row, in list order.
    QStringList paths;
    for (int row : SelectedRows(lvFiles)) {
        const QTreeWidgetItem *item = lvFiles->topLevelItem(row);
        if (item->columnCount() > colFullPath && !item->text(colFullPath).isEmpty())
            paths.append(item->text(colFullPath));
    }
    return paths;
}

void TOnlyFilesMode::CanvasDoubleClick()
{
    if (const TTreemapItem *item = Layout().Primary())
        FActions.Reveal(item->FullPath());
}

void TOnlyFilesMode::Retranslate()
{
    RetitleColumns(lvFiles, kFilesColumns);
    RetitleColumns(lvExt, kExtColumns);
}

void TOnlyFilesMode::ItemsRemoved()
{
    Layout().ClearSelection();
    PaintBox1->Invalidate();
}

QString TOnlyFilesMode::FolderOfPath(const QString &fullPath)
{
    const qsizetype slash = fullPath.lastIndexOf(u'/');
    if (slash < 0)
        return QString();
    return slash == 0 ? QStringLiteral("/") : fullPath.left(slash);
}

QString TOnlyFilesMode::FormatModified(double dateTime)
{
    qs::platform::DateTimeFields f;
    if (dateTime <= 0 || !qs::platform::DecodeDateTime(dateTime, f))
        return QString();
    static const QString separator = TimeSeparator();
    return QString::asprintf("%04d-%02d-%02d %02d", f.year, f.month, f.day, f.hour) + separator +
           QString::asprintf("%02d", f.minute);
}

void TOnlyFilesMode::PopulateLargestFiles()
{
    QTreeWidget *list = lvFiles;
    const std::vector<TFileLeaf *> &files = FResult.FDisplayFiles;
    const int n = int(files.size());
    if (n == 0) {
        list->clear();
        return;
    }
    // The pipeline already shows the busy pointer; make sure it is the busy one.
    if (QApplication::overrideCursor())
        QApplication::changeOverrideCursor(Qt::BusyCursor);
    FStatus.SetProgress(0, n);
    FStatus.SetStatus(FormatText(Translate(u"Building file list... 0 / %d"), {QString::number(n)}));
    FStatus.ShowNow();

    const TBatchUpdate batch(list);
    // Only the list's own changes are marked as the window's: the messages that
    // run between chunks may carry the user's clicks in the other lists.
    {
        const TSyncingScope syncing(FSyncing);
        list->clear();
    }
    // Rows go in in chunks, one per progress step: the rows before a cancel stay.
    QList<QTreeWidgetItem *> chunk;
    try {
        for (int i = 0; i < n; ++i) {
            chunk.append(new TFileRow(files[size_t(i)], FResult.FDisplayTotalBytes, FIcons));
            if (i % kRowsPerStep == 0 || i == n - 1) {
                {
                    const TSyncingScope syncing(FSyncing);
                    list->addTopLevelItems(chunk);
                }
                chunk.clear();
                FStatus.SetProgress(i + 1, n);
                FStatus.SetStatus(FormatText(Translate(u"Building file list... %d / %d"),
                                             {QString::number(i + 1), QString::number(n)}));
                QCoreApplication::processEvents();
                if (FState.Cancelled())
                    break;
            }
        }
    } catch (...) {
        qDeleteAll(chunk);
        throw;
    }
    SortAsShown(list);
    FitColumns(list);
}

void TOnlyFilesMode::PopulateExtList()
{
    QTreeWidget *list = lvExt;
    const TBatchUpdate batch(list);
    list->clear();

    // Summed per interned extension first (one array step per file), then merged
    // by extension key: ".TXT" and ".txt" share a key. All of it runs on a
    // worker, the rows too (they belong to no list until they are added here): a
    // million files visited in size order, and tens of thousands of extensions,
    // would hold up the window's messages.
    static const TExtStatRow::TColumns kColumns{colExt,        colColor, colBytes,
                                                colExtPercent, colFiles, colFiles + 1};
    QList<QTreeWidgetItem *> rows;
    try {
        FRunOffThread(
            [&] {
                std::vector<TExtStatRow::TStat> byId;
                qint64 total = 0;
                for (const TFileLeaf *f : FResult.FAllFiles) {
                    const TExtId id = f->ExtId();
                    if (id >= byId.size())
                        byId.resize(size_t(id) + 1);
                    byId[id].Bytes = SaturatingAdd(byId[id].Bytes, f->Size);
                    byId[id].Files += 1;
                    total = SaturatingAdd(total, f->Size);
                }
                std::vector<TExtStatRow::TStat> entries;
                QHash<QString, size_t> byKey;
                for (size_t id = 0; id < byId.size(); ++id) {
                    if (byId[id].Files == 0)
                        continue;
                    const QString key = qs::platform::ExtensionKey(ExtText(TExtId(id)));
                    auto it = byKey.find(key);
                    if (it == byKey.end()) {
                        it = byKey.insert(key, entries.size());
                        entries.push_back({key, 0, 0});
                    }
                    TExtStatRow::TStat &entry = entries[it.value()];
                    entry.Bytes = SaturatingAdd(entry.Bytes, byId[id].Bytes);
                    entry.Files += byId[id].Files;
                }
                std::sort(entries.begin(), entries.end(),
                          [](const auto &a, const auto &b) { return a.Bytes > b.Bytes; });
                rows.reserve(qsizetype(entries.size()));
                for (const TExtStatRow::TStat &entry : entries)
                    rows.append(new TExtStatRow(kColumns, entry, total, FIcons));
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

void TOnlyFilesMode::SyncTreemapFromFileList()
{
    if (FSyncing)
        return;
    const TSyncingScope syncing(FSyncing);
    QStringList paths;
    for (int row : SelectedRows(lvFiles))
        paths.append(lvFiles->topLevelItem(row)->text(colFullPath));
    Layout().SetSelectedByPaths(paths);
    PaintBox1->Invalidate();
}

void TOnlyFilesMode::SyncFromExtSelection()
{
    if (FSyncing)
        return;
    QTreeWidget *files = lvFiles;
    QSet<QString> keys;
    for (int row : SelectedRows(lvExt))
        keys.insert(qs::platform::LocaleLower(lvExt->topLevelItem(row)->text(colExt)));
    if (keys.isEmpty()) {
        {
            const TSyncingScope syncing(FSyncing);
            files->clearSelection();
        }
        Layout().ClearSelection();
        PaintBox1->Invalidate();
        return;
    }
    TExtKeyFilter filter(keys);
    {
        // One selection change for all rows: rows whose file has no rectangle
        // stay deselected.
        const TSyncingScope syncing(FSyncing);
        QItemSelection selection;
        const int last = files->columnCount() - 1;
        QAbstractItemModel *model = files->model();
        for (int row = 0; row < files->topLevelItemCount(); ++row) {
            const TTreemapItem *item =
                Layout().GetItemByPath(files->topLevelItem(row)->text(colFullPath));
            if (item && filter.Contains(item->Leaf()->ExtId()))
                selection.select(model->index(row, 0), model->index(row, last));
        }
        files->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
    }
    QStringList paths;
    for (const TFileLeaf *f : FResult.FAllFiles) {
        if (filter.Contains(f->ExtId()))
            paths.append(f->FullPath());
    }
    Layout().SetSelectedByPaths(paths);
    PaintBox1->Invalidate();
}

void TOnlyFilesMode::lvFilesSelectItem(QTreeWidgetItem *item, bool selected)
{
    if (!selected || FState.ShuttingDown || FSyncing || !item)
        return;
    const int n = int(lvFiles->selectionModel()->selectedRows(0).size());
    if (n > 1) {
        SyncTreemapFromFileList();
        FStatus.SelectionChanged();
        return;
    }
    if (const TTreemapItem *found = Layout().GetItemByPath(item->text(colFullPath))) {
        const TSyncingScope syncing(FSyncing);
        Layout().SetSingleSelected(found);
        PaintBox1->Invalidate();
    }
    FStatus.SelectionChanged();
}

void TOnlyFilesMode::lvExtSelectItem(QTreeWidgetItem *, bool)
{
    if (FState.ShuttingDown)
        return;
    SyncFromExtSelection();
}

void TOnlyFilesMode::FilesSelectionChanged(const QItemSelection &selected,
                                           const QItemSelection &deselected)
{
    // One call for the whole change: the rule reads the list's selection as it
    // now is, so a range of new rows needs no call per row.
    if (QTreeWidgetItem *item = FirstItemOf(lvFiles, selected))
        lvFilesSelectItem(item, true);
    else if (QTreeWidgetItem *lost = FirstItemOf(lvFiles, deselected))
        lvFilesSelectItem(lost, false);
}

void TOnlyFilesMode::ExtSelectionChanged(const QItemSelection &selected,
                                         const QItemSelection &deselected)
{
    if (QTreeWidgetItem *item = FirstItemOf(lvExt, selected))
        lvExtSelectItem(item, true);
    else if (QTreeWidgetItem *lost = FirstItemOf(lvExt, deselected))
        lvExtSelectItem(lost, false);
}

void TOnlyFilesMode::PaintBox1MouseDown(const TTreemapItem *item, Qt::KeyboardModifiers shift)
{
    if (!item)
        return;
    const QString fullPath = item->FullPath();
    if (!FSyncing) {
        const TSyncingScope syncing(FSyncing);
        QTreeWidget *files = lvFiles;
        if (!(shift & Qt::ControlModifier))
            files->clearSelection();
        // The row of the clicked file itself, else a row of the same path (its
        // text is made per row, so only when the file has no row of its own).
        int found = -1;
        for (int row = 0; row < files->topLevelItemCount() && found < 0; ++row)
            if (NodeFile(files->topLevelItem(row)) == item->Leaf())
                found = row;
        for (int row = 0; row < files->topLevelItemCount() && found < 0; ++row)
            if (SameIgnoringAsciiCase(files->topLevelItem(row)->text(colFullPath), fullPath))
                found = row;
        if (found >= 0) {
            files->selectionModel()->setCurrentIndex(files->model()->index(found, 0),
                                                     QItemSelectionModel::Select |
                                                         QItemSelectionModel::Rows);
            files->scrollToItem(files->topLevelItem(found));
        }
    }
    // Not translated.
    FStatus.SetStatus(fullPath + QStringLiteral("  ") + FormatBytes(item->Size()));
}
