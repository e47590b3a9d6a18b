#include "treemap/DupTreemapLayout.h"

#include "platform/TextKeys.h"
#include "treemap/RectCanvas.h"
#include "treemap/Squarify.h"

#include <algorithm>
#include <functional>

using namespace qs::treemap;
using qs::platform::PathKey;

QString TDupItem::FullPath() const
{
    return FolderOrFilePath(Dir(), FileLeaf());
}

QString TDupItem::UpperPath() const
{
    return PathKey(FullPath());
}

// What the duplicates treemap adds to the squarified build: subfolders holding
// duplicates, weighted by their duplicate bytes, then the folder's duplicate
// files (also those of 0 bytes, which get an area of 0 and so no cell).
struct TDupLayoutOps
{
    using TEntry = TDupTreemapLayout::TEntry;
    TDupTreemapLayout &L;
    TDirNode *Root;

    bool CollectMembers(const TEntry *parent, TRect rect, int, std::vector<TEntry> &entries,
                        TRect &inner)
    {
        auto *node = parent ? static_cast<TDirNode *>(parent->Obj) : Root;
        if (!node || rect.IsEmpty())
            return false;
        for (const auto &child : node->Children) {
            const qint64 bytes = L.DupBytes(child.get());
            if (bytes > 0)
                entries.push_back({0, bytes, child.get(), true, TDupTreemapLayout::kFolderColor});
        }
        auto memo = L.FDupBytesMemo.find(node);
        if (memo != L.FDupBytesMemo.end()) {
            const auto &d = memo->second;
            for (quint32 i = d.FirstFile; i < d.FirstFile + d.FileCount; ++i) {
                const auto &f = L.FDupFiles[i];
                entries.push_back({0, f.Leaf->Size, f.Leaf, false, f.Color});
            }
        }
        inner = rect;
        return !entries.empty();
    }

    bool PlaceEntry(const TEntry &e, const TRect &cell, int depth, TRect &itemRect)
    {
        if (cell.IsEmpty())
            return false;
        itemRect = ItemInset(cell);
        TDupItem it;
        it.Rect = itemRect;
        it.Depth = depth;
        it.Kind = e.IsDir ? TDupKind::dkDir : TDupKind::dkFile;
        it.FObj = e.Obj;
        it.Size = e.Weight;
        it.Color = e.Color;
        L.FItems.push_back(it);
        L.FKeyHashes.push_back(
            KeyHash(e.IsDir ? L.FHasher.FolderHash(*static_cast<const TDirNode *>(e.Obj))
                            : L.FHasher.Hash(*static_cast<const TFileLeaf *>(e.Obj))));
        return e.IsDir;
    }
};

void TDupTreemapLayout::Clear()
{
    FItems.clear();
    FItems.shrink_to_fit();
    FKeyHashes.clear();
    FKeyHashes.shrink_to_fit();
    FByUpperPath.Clear();
    FSelected.Clear();
    FDupBytesMemo.clear();
    FDupFiles.clear();
    FDupFiles.shrink_to_fit();
    FHasher.Clear();
    FPrimary = nullptr;
    FColorByFileUpper = nullptr;
}

// The duplicate bytes of every folder under Root, each computed once. Only the
// duplicate files are visited, not every file of the tree: sorted by address
// they come grouped by folder, each folder's in its own order (a folder's files
// lie side by side in its list). The folders are listed breadth first without
// recursion and summed in reverse, so every folder is finished before its
// parent. Only folders that hold duplicates are remembered (most hold none),
// each with its duplicate files and their colours, for the build.
void TDupTreemapLayout::ComputeDupBytes(TDirNode *Root)
{
    if (!FColorByFileUpper || FColorByFileUpper->isEmpty())
        return;
    FDupFiles.reserve(size_t(FColorByFileUpper->size()));
    for (auto it = FColorByFileUpper->cbegin(); it != FColorByFileUpper->cend(); ++it)
        FDupFiles.push_back({const_cast<TFileLeaf *>(it.key()), it.value()});
    std::sort(FDupFiles.begin(), FDupFiles.end(),
              [](const TDupFile &a, const TDupFile &b) { return std::less<>()(a.Leaf, b.Leaf); });
    std::unordered_map<const TDirNode *, TDirDups> own;
    for (size_t k = 0; k < FDupFiles.size();) {
        const TDirNode *folder = FDupFiles[k].Leaf->Parent();
        TDirDups d;
        d.FirstFile = quint32(k);
        for (; k < FDupFiles.size() && FDupFiles[k].Leaf->Parent() == folder; ++k)
            d.Bytes = SaturatingAdd(d.Bytes, FDupFiles[k].Leaf->Size);
        d.FileCount = quint32(k) - d.FirstFile;
        own.emplace(folder, d);
    }

    // Breadth first, so a folder's subfolders are consecutive: those of
    // order[i] start at firstChild[i].
    std::vector<TDirNode *> order{Root};
    std::vector<quint32> firstChild;
    for (size_t i = 0; i < order.size(); ++i) {
        firstChild.push_back(quint32(order.size()));
        for (const auto &child : order[i]->Children)
            order.push_back(child.get());
    }
    std::vector<TDirDups> dups(order.size());
    size_t holding = 0;
    for (size_t i = order.size(); i-- > 0;) {
        TDirDups &d = dups[i];
        if (auto it = own.find(order[i]); it != own.end())
            d = it->second;
        for (size_t c = 0; c < order[i]->Children.size(); ++c)
            d.Bytes = SaturatingAdd(d.Bytes, dups[firstChild[i] + c].Bytes);
        holding += d.Bytes > 0 || d.FileCount > 0;
    }
    FDupBytesMemo.reserve(holding);
    for (size_t i = 0; i < order.size(); ++i)
        if (dups[i].Bytes > 0 || dups[i].FileCount > 0)
            FDupBytesMemo.emplace(order[i], dups[i]);
}

qint64 TDupTreemapLayout::DupBytes(const TDirNode *Node) const
{
    if (!Node)
        return 0;
    auto it = FDupBytesMemo.find(Node);
    return it == FDupBytesMemo.end() ? 0 : it->second.Bytes;
}

void TDupTreemapLayout::BuildFromRootDuplicates(TDirNode *Root,
                                                const TDupColorMap *ColorByFileUpper,
                                                const TRect &TargetRect)
{
    Clear();
    if (!Root || TargetRect.IsEmpty())
        return;
    FColorByFileUpper = ColorByFileUpper;
    ComputeDupBytes(Root);
    if (DupBytes(Root) <= 0) {
        FHasher.Clear();
        return;
    }
    ReserveExpectedItems();
    TDupLayoutOps ops{*this, Root};
    BuildSquarifiedTree<TEntry>(ops, TargetRect, 0);
    FHasher.Clear();
    FitItems();
    FByUpperPath.Reset(FItems.size());
    const auto keyOf = [this](size_t i) { return KeyOf(i); };
    for (size_t i = 0; i < FItems.size(); ++i)
        FByUpperPath.Insert(quint32(i), FKeyHashes, keyOf);
}

void TDupTreemapLayout::Paint(QPainter &ACanvas) const
{
    TRectCanvas canvas(ACanvas);
    canvas.FillBackground();
    for (const TDupItem &it : FItems) {
        if (it.Rect.IsEmpty())
            continue;
        canvas.FillItem(it.Rect, it.Kind == TDupKind::dkDir ? kFolderColor : it.Color);
        canvas.OutlineItem(it.Rect);
    }
    if (FSelected.IsEmpty())
        return;
    for (size_t i = 0; i < FItems.size(); ++i)
        if (!FItems[i].Rect.IsEmpty() && IsSelectedIndex(i))
            canvas.SelectionFrame(FItems[i].Rect);
}

const TDupItem *TDupTreemapLayout::HitTest(TPoint P) const
{
    return HitTestReverse(FItems, P);
}

size_t TDupTreemapLayout::MemoryBytes() const
{
    return FItems.capacity() * sizeof(TDupItem) + FKeyHashes.capacity() * sizeof(TKeyHash) +
           FByUpperPath.MemoryBytes() + FDupFiles.capacity() * sizeof(TDupFile) +
           FDupBytesMemo.size() * (sizeof(void *) * 2 + sizeof(TDirDups) + sizeof(size_t)) +
           FDupBytesMemo.bucket_count() * sizeof(void *);
}
