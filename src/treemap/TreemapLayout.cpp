#include "treemap/TreemapLayout.h"

#include "platform/TextKeys.h"
#include "treemap/ColorHash.h"
#include "treemap/RectCanvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

using namespace qs::treemap;
using qs::platform::PathKey;

void TTreemapLayout::Clear()
{
    FPrimary = nullptr;
    FItems.clear();
    FItems.shrink_to_fit();
    FKeyHashes.clear();
    FKeyHashes.shrink_to_fit();
    FSelectedPaths.Clear();
    FByPath.Clear();
    FByPathBuilt = false;
    FByExtLargest.clear();
}

namespace {

// A list sorted by size scatters its files' leaves over memory: for the file at
// `i`, the leaf, the folder and the name of files further on are fetched ahead
// of use, each stage one step before it is needed, so the misses overlap
// instead of queueing.
void FetchAhead(std::span<TFileLeaf *const> files, size_t i)
{
    constexpr size_t kAhead = 8;
    const size_t n = files.size();
    if (i + 3 * kAhead < n)
        __builtin_prefetch(files[i + 3 * kAhead]);
    if (i + 2 * kAhead < n && files[i + 2 * kAhead])
        __builtin_prefetch(files[i + 2 * kAhead]->Parent());
    if (i + kAhead < n && files[i + kAhead])
        files[i + kAhead]->PrefetchName();
}

// Files in a row: the square root of the count, at least 8 and at most 48.
qint64 FilesPerRow(size_t n)
{
    return std::max<qint64>(8, std::min<qint64>(48, RoundHalfEven(std::sqrt(double(n)))));
}

} // namespace

void TTreemapLayout::BuildFromFiles(std::span<TFileLeaf *const> Files, const TRect &TargetRect)
{
    Clear();
    if (TargetRect.IsEmpty() || Files.empty())
        return;
    // The window's file list is already sorted by size, largest first: then the
    // items are made in one pass in that order, with no sorted copy beside them.
    if (BuildFromSortedFiles(Files, TargetRect))
        return;
    Clear();
    BuildFromUnsortedFiles(Files, TargetRect);
}

bool TTreemapLayout::BuildFromSortedFiles(std::span<TFileLeaf *const> Files,
                                          const TRect &TargetRect)
{
    const size_t n = Files.size();
    const size_t perRow = size_t(FilesPerRow(n));
    const qint64 w = TargetRect.Width();
    FItems.reserve(n);
    FKeyHashes.reserve(n);
    // The cells' left and right edges are placed in this pass; their top and
    // bottom, which need the total of all sizes, in a pass over the rows after.
    struct TRow
    {
        size_t End; // one past the row's last item
        qint64 Sum;
    };
    std::vector<TRow> rows;
    rows.reserve(n / perRow + 1);
    TLeafPathHasher hasher;
    qint64 total = 0;
    qint64 previous = std::numeric_limits<qint64>::max();
    std::array<qint64, 48> sizes;
    for (size_t rowBegin = 0; rowBegin < n; rowBegin += perRow) {
        const size_t rowEnd = std::min(n, rowBegin + perRow);
        qint64 rowSum = 0;
        for (size_t i = rowBegin; i < rowEnd; ++i) {
            const TFileLeaf *f = Files[i];
            if (!f || f->Size > previous)
                return false;
            previous = f->Size;
            sizes[i - rowBegin] = f->Size;
            rowSum = SaturatingAdd(rowSum, f->Size);
        }
        total = SaturatingAdd(total, rowSum);
        if (rowSum <= 0)
            continue;
        qint64 x = TargetRect.Left;
        for (size_t i = rowBegin; i < rowEnd; ++i) {
            FetchAhead(Files, i);
            TFileLeaf *f = Files[i];
            const qint64 size = sizes[i - rowBegin];
            const qint64 cellW =
                std::max<qint64>(1, RoundHalfEven(double(size) / double(rowSum) * double(w)));
            TTreemapItem item;
            item.Rect = {TRect::ClampInt(x), 0,
                         TRect::ClampInt(std::min<qint64>(TargetRect.Right, x + cellW)), 0};
            item.FLeaf = f;
            FItems.push_back(item);
            FKeyHashes.push_back(KeyHash(hasher.Hash(*f)));
            // In this order the first item of an extension is its largest.
            const TExtId key = FExtKeys.KeyOf(f->ExtId());
            if (key >= FByExtLargest.size())
                FByExtLargest.resize(size_t(key) + 1, -1);
            if (FByExtLargest[key] < 0)
                FByExtLargest[key] = qint32(FItems.size() - 1);
            x += cellW;
        }
        rows.push_back({FItems.size(), rowSum});
    }
    if (total <= 0) {
        Clear();
        return true;
    }
    const qint64 h = TargetRect.Height();
    qint64 y = TargetRect.Top;
    size_t item = 0;
    for (const TRow &row : rows) {
        const qint64 rowH =
            std::max<qint64>(1, RoundHalfEven(double(row.Sum) / double(total) * double(h)));
        const qint32 top = TRect::ClampInt(y);
        const qint32 bottom = TRect::ClampInt(std::min<qint64>(TargetRect.Bottom, y + rowH));
        for (; item < row.End; ++item) {
            FItems[item].Rect.Top = top;
            FItems[item].Rect.Bottom = bottom;
        }
        y += rowH;
    }
    return true;
}

void TTreemapLayout::BuildFromUnsortedFiles(std::span<TFileLeaf *const> Files,
                                            const TRect &TargetRect)
{
    // Everything an item needs from its file is read in one pass in the given
    // order: its size and extension key with its place in the list (16 bytes),
    // and its key hash by that place. The passes below never touch the
    // scattered leaves, and a copy of the leaf pointer and hash per file is
    // saved. The sort compares sizes only, as a sort of the files would.
    struct TBySize
    {
        qint64 Size;
        quint32 Index; // into Files and `hashes`
        TExtId ExtKey;
    };
    static_assert(sizeof(TBySize) == 16);
    std::vector<TBySize> bySize;
    bySize.reserve(Files.size());
    std::vector<TKeyHash> hashes(Files.size());
    qint64 total = 0;
    TLeafPathHasher hasher;
    // Lists met here are mostly in size order too, their leaves scattered.
    const size_t count = Files.size();
    for (size_t i = 0; i < count; ++i) {
        FetchAhead(Files, i);
        const TFileLeaf *f = Files[i];
        if (!f)
            continue;
        total = SaturatingAdd(total, f->Size);
        bySize.push_back({f->Size, quint32(i), FExtKeys.KeyOf(f->ExtId())});
        hashes[i] = KeyHash(hasher.Hash(*f));
    }
    if (bySize.empty() || total <= 0)
        return;
    std::sort(bySize.begin(), bySize.end(),
              [](const TBySize &a, const TBySize &b) { return a.Size > b.Size; });

    const size_t n = bySize.size();
    const qint64 perRow = FilesPerRow(n);
    const qint64 h = TargetRect.Height();
    const qint64 w = TargetRect.Width();

    FItems.reserve(n);
    FKeyHashes.reserve(n);
    std::vector<qint64> largestSize; // by extension key, beside FByExtLargest
    qint64 y = TargetRect.Top;
    for (size_t rowBegin = 0; rowBegin < n; rowBegin += size_t(perRow)) {
        const size_t rowEnd = std::min(n, rowBegin + size_t(perRow));
        qint64 rowSum = 0;
        for (size_t i = rowBegin; i < rowEnd; ++i)
            rowSum = SaturatingAdd(rowSum, bySize[i].Size);
        if (rowSum <= 0)
            continue;
        const qint64 rowH =
            std::max<qint64>(1, RoundHalfEven(double(rowSum) / double(total) * double(h)));
        const qint32 top = TRect::ClampInt(y);
        const qint32 bottom = TRect::ClampInt(std::min<qint64>(TargetRect.Bottom, y + rowH));
        qint64 x = TargetRect.Left;
        for (size_t i = rowBegin; i < rowEnd; ++i) {
            const TBySize &file = bySize[i];
            const qint64 cellW =
                std::max<qint64>(1, RoundHalfEven(double(file.Size) / double(rowSum) * double(w)));
            TTreemapItem item;
            item.Rect = {TRect::ClampInt(x), top,
                         TRect::ClampInt(std::min<qint64>(TargetRect.Right, x + cellW)), bottom};
            item.FLeaf = Files[file.Index];
            FItems.push_back(item);
            FKeyHashes.push_back(hashes[file.Index]);
            // Indexing by extension: the first item of the greatest size.
            const TExtId key = file.ExtKey;
            if (key >= FByExtLargest.size()) {
                FByExtLargest.resize(size_t(key) + 1, -1);
                largestSize.resize(size_t(key) + 1, 0);
            }
            if (FByExtLargest[key] < 0 || largestSize[key] < file.Size) {
                FByExtLargest[key] = qint32(FItems.size() - 1);
                largestSize[key] = file.Size;
            }
            x += cellW;
        }
        y += rowH;
    }
    bySize = {};
    hashes = {};

    // The index by path key is made on the first lookup (PathIndex).
}

const qs::treemap::TPathIndex &TTreemapLayout::PathIndex() const
{
    // Built in creation order: a later item with the same key replaces an
    // earlier one. Most layouts are replaced (a resize, a new result) before
    // anything is looked up by path, and the index takes 4 to 8 bytes an item.
    if (!FByPathBuilt) {
        FByPathBuilt = true;
        FByPath.Reset(FItems.size());
        const auto keyOf = [this](size_t i) { return KeyOf(i); };
        for (size_t i = 0; i < FItems.size(); ++i)
            FByPath.Insert(quint32(i), FKeyHashes, keyOf);
    }
    return FByPath;
}

void TTreemapLayout::Paint(QPainter &ACanvas) const
{
    TRectCanvas canvas(ACanvas);
    canvas.FillBackground();
    const bool anySelected = !FSelectedPaths.IsEmpty();
    for (size_t i = 0; i < FItems.size(); ++i) {
        const TTreemapItem &it = FItems[i];
        if (it.Rect.IsEmpty())
            continue;
        canvas.FillItem(it.Rect, FExtKeys.ColorOfKey(FExtKeys.KeyOf(it.FLeaf->ExtId())));
        canvas.OutlineItem(it.Rect);
        // Frames are drawn item by item, so later items cover the outer pixel
        // of a frame that reaches into them.
        if (anySelected && IsSelectedIndex(i))
            canvas.SelectionFrame(it.Rect);
    }
}

const TTreemapItem *TTreemapLayout::HitTest(TPoint P) const
{
    for (const TTreemapItem &it : FItems)
        if (it.Rect.Contains(P))
            return &it;
    return nullptr;
}

void TTreemapLayout::ClearSelection()
{
    FSelectedPaths.Clear();
    FPrimary = nullptr;
}

void TTreemapLayout::SetSingleSelected(const TTreemapItem *Item)
{
    ClearSelection();
    if (!Item)
        return;
    FSelectedPaths.Add(PathKeyOf(*Item->FLeaf));
    FPrimary = Item;
}

void TTreemapLayout::ToggleSelected(const TTreemapItem *Item)
{
    if (!Item)
        return;
    const QString key = PathKeyOf(*Item->FLeaf);
    if (FSelectedPaths.Contains(key)) {
        FSelectedPaths.Remove(key);
        if (FPrimary && SameTextAscii(FPrimary->FullPath(), Item->FullPath()))
            FPrimary = nullptr;
    } else {
        FSelectedPaths.Add(key);
        FPrimary = Item;
    }
}

void TTreemapLayout::SetSelectedByPaths(const QStringList &PathsUpper)
{
    ClearSelection();
    for (const QString &p : PathsUpper)
        if (!p.isEmpty())
            FSelectedPaths.Add(PathKey(p));
    for (const QString &p : PathsUpper) {
        if (p.isEmpty())
            continue;
        if (const TTreemapItem *it = GetItemByPath(p)) {
            FPrimary = it;
            break;
        }
    }
}

bool TTreemapLayout::IsSelectedIndex(size_t i) const
{
    return FSelectedPaths.MayContain(FKeyHashes[i]) && FSelectedPaths.Contains(KeyOf(i));
}

bool TTreemapLayout::IsSelected(const TTreemapItem *Item) const
{
    if (!Item || FItems.empty() || Item < FItems.data() || Item >= FItems.data() + FItems.size())
        return false;
    return IsSelectedIndex(size_t(Item - FItems.data()));
}

const TTreemapItem *TTreemapLayout::GetItemByPath(const QString &AFullPath) const
{
    const QString key = PathKey(AFullPath);
    const qint64 i = PathIndex().Find(key, KeyHash(PathHashOfKey(key)), FKeyHashes,
                                      [this](size_t j) { return KeyOf(j); });
    return i < 0 ? nullptr : &FItems[size_t(i)];
}

const TTreemapItem *TTreemapLayout::GetLargestItemByExt(const QString &AExt) const
{
    if (FByExtLargest.empty())
        return nullptr;
    const TExtId key = ExtKeyId(AExt);
    if (key >= FByExtLargest.size() || FByExtLargest[key] < 0)
        return nullptr;
    return &FItems[size_t(FByExtLargest[key])];
}

TColor TTreemapLayout::ColorForExt(const QString &AExt)
{
    return ColorFromKey(qs::platform::ExtensionKey(AExt));
}

size_t TTreemapLayout::MemoryBytes() const
{
    return FItems.capacity() * sizeof(TTreemapItem) + FKeyHashes.capacity() * sizeof(TKeyHash) +
           FByPath.MemoryBytes() + FByExtLargest.capacity() * sizeof(qint32);
}
