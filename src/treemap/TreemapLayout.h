// The largest-files treemap of the "Only Files" mode, and `ColorForExt`, the
// program's one colour rule for extensions.
//
// Files are laid out largest first in full-width horizontal rows of a fixed
// number of files: each row as tall as its share of all bytes, each file as
// wide as its share of the row. Every file gets an item, also where its cell
// falls outside the target, so lookups and the selection work for files too
// small to be seen.
//
// An item holds its cell and a pointer to its file; the texts are read from the
// scan tree on demand, which keeps a million items at about 32 bytes each (item
// and key hash), and 8 more once a lookup by path has made the path index. The tree must outlive
// the layout's items: the owner clears the layout before freeing the tree.
#pragma once

#include "scan/ScanModel.h"
#include "treemap/Geometry.h"
#include "treemap/PathKeys.h"

#include <QStringList>
#include <span>
#include <vector>

class QPainter;

class TTreemapItem
{
public:
    // The file's cell exactly as computed (no inset); may be empty.
    TRect Rect;

    QString DisplayText() const { return FLeaf->Name(); }
    QString FullPath() const { return FLeaf->FullPath(); }
    const QString &Ext() const { return FLeaf->Ext(); }
    qint64 Size() const { return FLeaf->Size; }
    TFileLeaf *Leaf() const { return FLeaf; }

private:
    friend class TTreemapLayout;
    TFileLeaf *FLeaf = nullptr;
};

class TTreemapLayout
{
public:
    TTreemapLayout() = default;
    Q_DISABLE_COPY_MOVE(TTreemapLayout)

    void Clear();
    void BuildFromFiles(std::span<TFileLeaf *const> Files, const TRect &TargetRect);
    void Paint(QPainter &ACanvas) const;
    const TTreemapItem *HitTest(TPoint P) const;

    void ClearSelection();
    void SetSingleSelected(const TTreemapItem *Item);
    void ToggleSelected(const TTreemapItem *Item);
    void SetSelectedByPaths(const QStringList &PathsUpper);
    bool HasSelection() const { return !FSelectedPaths.IsEmpty(); }
    bool IsSelected(const TTreemapItem *Item) const;

    const TTreemapItem *GetItemByPath(const QString &AFullPath) const;
    const TTreemapItem *GetLargestItemByExt(const QString &AExt) const;
    const TTreemapItem *Primary() const { return FPrimary; }

    static TColor ColorForExt(const QString &AExt);

    const std::vector<TTreemapItem> &Items() const { return FItems; }
    // Heap bytes held by the items and indexes (not the selection).
    size_t MemoryBytes() const;

private:
    // Builds from files sorted by size, largest first; false, leaving a partial
    // layout, as soon as a file is missing or larger than the one before it.
    bool BuildFromSortedFiles(std::span<TFileLeaf *const> Files, const TRect &TargetRect);
    void BuildFromUnsortedFiles(std::span<TFileLeaf *const> Files, const TRect &TargetRect);
    bool IsSelectedIndex(size_t i) const;
    QString KeyOf(size_t i) const { return qs::treemap::PathKeyOf(*FItems[i].FLeaf); }
    const qs::treemap::TPathIndex &PathIndex() const;

    std::vector<TTreemapItem> FItems;
    std::vector<qs::treemap::TKeyHash> FKeyHashes; // hash of each item's path key
    const TTreemapItem *FPrimary = nullptr;
    qs::treemap::TPathSelection FSelectedPaths;
    mutable qs::treemap::TPathIndex FByPath;
    mutable bool FByPathBuilt = false;
    // Indexed by extension key id; -1 where no item has that key.
    std::vector<qint32> FByExtLargest;
    mutable qs::treemap::TExtKeyCache FExtKeys;
};
