/*
 * Builds and serves the files-in-folders treemap. THierLayoutOps gives the squarified build the
 * members of each folder and records each placed cell as an item, together with its key hash and,
 * for a file, its extension key. After the build, the file items are grouped by extension key with
 * a counting sort, spare capacity is given back, and the path index is filled, so that FItems,
 * FKeyHashes and FByUpperPath share one index per item. Paint, HitTest and the extension selection
 * only read these lists, and Clear empties them all together with the selection.
 */
#include "treemap/HierTreemapLayout.h"

#include "platform/TextKeys.h"
#include "treemap/ColorHash.h"
#include "treemap/RectCanvas.h"
#include "treemap/Squarify.h"

using namespace qs::treemap;
using qs::platform::PathKey;

QString THierItem::FullPath() const
{
    return FolderOrFilePath(Dir(), FileLeaf());
}

QString THierItem::UpperPath() const
{
    return PathKey(FullPath());
}

QString THierItem::ExtLower() const
{
    if (const TFileLeaf *f = FileLeaf())
        return ExtText(ExtKeyId(f->Ext()));
    return {};
}

qint64 THierItem::Size() const
{
    if (const TDirNode *d = Dir())
        return d->TotalSize;
    if (const TFileLeaf *f = FileLeaf())
        return f->Size;
    return 0;
}

// What the files-in-folders treemap adds to the squarified build: subfolders
// then files, weighted by bytes, no padding; items indexed by path key and
// file items by extension key.
struct THierLayoutOps
{
    using TEntry = THierTreemapLayout::TEntry;
    THierTreemapLayout &L;
    TDirNode *Root;
    TLeafPathHasher Hasher;
    // (extension key, item) of each file item, in creation order.
    std::vector<std::pair<TExtId, quint32>> FileKeys;

    // A null parent stands for the root. A missing folder, an empty rectangle or a folder of zero
    // bytes gives no members. Subfolders come before files, and members of size 0 are left out, so
    // a true result means at least one positive weight; inner equals rect because this treemap has
    // no padding.
    bool CollectMembers(const TEntry *parent, TRect rect, int, std::vector<TEntry> &entries,
                        TRect &inner)
    {
        auto *node = parent ? static_cast<TDirNode *>(parent->Obj) : Root;
        if (!node || rect.IsEmpty() || node->TotalSize <= 0)
            return false;
        for (const auto &child : node->Children)
            if (child->TotalSize > 0)
                entries.push_back({0, child->TotalSize, child.get(), true});
        for (TFileLeaf &leaf : node->Leaves)
            if (leaf.Size > 0)
                entries.push_back({0, leaf.Size, &leaf, false});
        inner = rect;
        return !entries.empty();
    }

    // An empty cell makes no item. The key hash is pushed in the same step as the item so both
    // lists keep one index per item. The result is true only for a folder item.
    bool PlaceEntry(const TEntry &e, const TRect &cell, int depth, TRect &itemRect)
    {
        if (cell.IsEmpty())
            return false;
        itemRect = ItemInset(cell);
        THierItem it;
        it.Rect = itemRect;
        it.Depth = depth;
        it.Kind = e.IsDir ? THierKind::hkDir : THierKind::hkFile;
        it.FObj = e.Obj;
        // Taken before the push, so it is the new item's index.
        const quint32 index = quint32(L.FItems.size());
        L.FItems.push_back(it);
        if (e.IsDir) {
            L.FKeyHashes.push_back(
                KeyHash(Hasher.FolderHash(*static_cast<const TDirNode *>(e.Obj))));
        } else {
            const auto *leaf = static_cast<const TFileLeaf *>(e.Obj);
            L.FKeyHashes.push_back(KeyHash(Hasher.Hash(*leaf)));
            FileKeys.emplace_back(L.FExtKeys.KeyOf(leaf->ExtId()), index);
        }
        return e.IsDir;
    }
};

// The selection is cleared as well, since FPrimary points into FItems and the path index refers to
// item indexes.
void THierTreemapLayout::Clear()
{
    FItems.clear();
    FItems.shrink_to_fit();
    FKeyHashes.clear();
    FKeyHashes.shrink_to_fit();
    FByUpperPath.Clear();
    FExtStart = {};
    FExtItems = {};
    FSelected.Clear();
    FPrimary = nullptr;
}

void THierTreemapLayout::BuildFromRootSquarified(TDirNode *Root, const TRect &TargetRect)
{
    Clear();
    if (!Root || TargetRect.IsEmpty())
        return;
    // Done after Clear, which released the old lists, so the reserve is not made beside them.
    ReserveExpectedItems();
    THierLayoutOps ops{*this, Root, {}, {}};
    BuildSquarifiedTree<TEntry>(ops, TargetRect, 0);
    // Consumes FileKeys before FitItems; item indexes stay valid when FitItems moves the items.
    IndexByExt(ops.FileKeys);
    FitItems();
    // The path index is filled in creation order once the item count is known;
    // a later item with the same key replaces an earlier one.
    FByUpperPath.Reset(FItems.size());
    // Called only when two hashes are equal, so most items never make their key string.
    const auto keyOf = [this](size_t i) { return KeyOf(i); };
    for (size_t i = 0; i < FItems.size(); ++i)
        FByUpperPath.Insert(quint32(i), FKeyHashes, keyOf);
}

void THierTreemapLayout::Paint(QPainter &ACanvas) const
{
    TRectCanvas canvas(ACanvas);
    canvas.FillBackground();
    // Items are drawn in creation order, so a later item paints over an earlier one that it
    // overlaps.
    for (const THierItem &it : FItems) {
        if (it.Rect.IsEmpty())
            continue;
        // A folder is not filled: it shows only as its outline and the gaps
        // between its members.
        if (const TFileLeaf *f = it.FileLeaf())
            canvas.FillItem(it.Rect, FExtKeys.ColorOfKey(FExtKeys.KeyOf(f->ExtId())));
        canvas.OutlineItem(it.Rect);
    }
    // Frames in a second pass, on top of every fill and outline.
    if (FSelected.IsEmpty())
        return;
    // IsSelectedIndex tests the hash first, so unselected items make no key.
    for (size_t i = 0; i < FItems.size(); ++i)
        if (!FItems[i].Rect.IsEmpty() && IsSelectedIndex(i))
            canvas.SelectionFrame(FItems[i].Rect);
}

const THierItem *THierTreemapLayout::HitTest(TPoint P) const
{
    return HitTestReverse(FItems, P);
}

// Example: fileKeys (2,a),(0,b),(2,c) gives maxKey 2 and four starts; the counts [0,1,0,2] become
// the sums [0,1,1,3]; next is [0,1,1], so FExtItems is b,a,c and key 2 spans [1,3), that is a then
// c.
void THierTreemapLayout::IndexByExt(std::vector<std::pair<TExtId, quint32>> &fileKeys)
{
    // A counting sort by key: the file items of key k are
    // FExtItems[FExtStart[k] .. FExtStart[k + 1]), in creation order.
    TExtId maxKey = 0;
    for (const auto &[key, item] : fileKeys)
        maxKey = std::max(maxKey, key);
    // With no file items, FExtStart stays empty from Clear and every ExtList is empty.
    if (fileKeys.empty())
        return;
    FExtStart.assign(size_t(maxKey) + 2, 0);
    for (const auto &[key, item] : fileKeys)
        ++FExtStart[size_t(key) + 1];
    for (size_t k = 1; k < FExtStart.size(); ++k)
        FExtStart[k] += FExtStart[k - 1];
    FExtItems.resize(fileKeys.size());
    std::vector<quint32> next(FExtStart.begin(), FExtStart.end() - 1);
    for (const auto &[key, item] : fileKeys)
        FExtItems[next[key]++] = item;
    // The pairs are no longer needed and their memory is freed.
    fileKeys = {};
}

std::span<const quint32> THierTreemapLayout::ExtList(const QString &AExt) const
{
    const TExtId key = ExtKeyId(AExt);
    // A key above the largest indexed key gives an empty span; this test also keeps key + 1 inside
    // FExtStart.
    if (size_t(key) + 1 >= FExtStart.size())
        return {};
    return std::span<const quint32>(FExtItems).subspan(FExtStart[key],
                                                       FExtStart[key + 1] - FExtStart[key]);
}

// The primary is the first file item of the first listed extension that has any; an extension
// repeated in the list adds nothing new, because AddRef skips present entries.
void THierTreemapLayout::SetSelectedByExts(const QStringList &ExtsLower)
{
    ClearSelection();
    for (const QString &ext : ExtsLower) {
        for (quint32 i : ExtList(ext)) {
            FSelected.AddRef(FItems[i].Ref(), FKeyHashes[i]);
            if (!FPrimary)
                FPrimary = &FItems[i];
        }
    }
}

std::vector<const THierItem *> THierTreemapLayout::ItemsOfExt(const QString &AExt) const
{
    std::vector<const THierItem *> out;
    for (quint32 i : ExtList(AExt))
        out.push_back(&FItems[i]);
    return out;
}

// Counts capacities, which is the memory actually held, not the sizes.
size_t THierTreemapLayout::MemoryBytes() const
{
    size_t bytes = FItems.capacity() * sizeof(THierItem) +
                   FKeyHashes.capacity() * sizeof(TKeyHash) + FByUpperPath.MemoryBytes();
    return bytes + FExtStart.capacity() * sizeof(quint32) + FExtItems.capacity() * sizeof(quint32);
}
