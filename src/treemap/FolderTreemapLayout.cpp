/*
 * Lays out the folders of a scan as a squarified treemap and paints it. BuildFromRoot clears the
 * layout and passes TFolderLayoutOps to BuildSquarifiedTree. That builder asks CollectMembers for
 * the members of a cell and calls PlaceEntry for each cell it cuts. PlaceEntry appends an item and
 * records its index in FByNode, which ItemOf uses to find the selected folder's frame. Colours
 * come from the path of each top-level folder and are passed down unchanged.
 */
#include "treemap/FolderTreemapLayout.h"

#include "platform/TextKeys.h"
#include "treemap/ColorHash.h"
#include "treemap/RectCanvas.h"
#include "treemap/Squarify.h"

using namespace qs::treemap;

// What the folders treemap adds to the squarified build: subfolders only,
// weighted by TotalSize, padded from level 2 down, and the top-level colour
// handed down unchanged.
struct TFolderLayoutOps
{
    using TEntry = TFolderTreemapLayout::TEntry;
    TFolderTreemapLayout &L;
    TDirNode *Root;

    bool CollectMembers(const TEntry *parent, TRect rect, int level, std::vector<TEntry> &entries,
                        TRect &inner)
    {
        TDirNode *node = parent ? parent->Node : Root;
        if (!node || rect.IsEmpty() || node->Children.empty())
            return false;
        // The root's members fill the whole rect, while a nested folder's members sit inside its
        // cell shrunk by PaddingForLevel(level).
        inner = parent ? rect.Inset(TFolderTreemapLayout::PaddingForLevel(level)) : rect;
        if (inner.IsEmpty())
            return false;
        for (const auto &child : node->Children) {
            // Empty folders get no entry and therefore no cell.
            if (child->TotalSize <= 0)
                continue;
            // Only the root's members hash their own path. Deeper folders inherit their parent's
            // colour, so one top-level branch shares one hue.
            const TColor base =
                parent ? parent->BaseColor : TFolderTreemapLayout::FolderColor(*child);
            entries.push_back({0, child->TotalSize, child.get(), base});
        }
        return !entries.empty();
    }

    bool PlaceEntry(const TEntry &e, const TRect &cell, int depth, TRect &itemRect)
    {
        if (!e.Node || cell.IsEmpty())
            return false;
        itemRect = ItemInset(cell);
        L.FItems.push_back({itemRect, e.Node, depth, e.BaseColor});
        // FItems.size() - 1 is the index of the item just appended.
        L.FByNode[e.Node] = L.FItems.size() - 1;
        return true;
    }
};

void TFolderTreemapLayout::Clear()
{
    FItems.clear();
    FItems.shrink_to_fit();
    FByNode.clear();
    FSelectedNode = nullptr;
    FHoverNode = nullptr;
}

void TFolderTreemapLayout::BuildFromRoot(TDirNode *Root, const TRect &TargetRect)
{
    Clear();
    // A root without subfolders leaves the layout empty.
    if (!Root || TargetRect.IsEmpty() || Root->Children.empty())
        return;
    TFolderLayoutOps ops{*this, Root};
    BuildSquarifiedTree<TEntry>(ops, TargetRect, 1);
}

int TFolderTreemapLayout::PaddingForLevel(int Level)
{
    switch (Level) {
    case 2:
        return 12;
    case 3:
        return 8;
    case 4:
        return 6;
    case 5:
        return 4;
    default:
        // Levels from 6 down, and levels 1 or lower, get 2.
        return 2;
    }
}

TColor TFolderTreemapLayout::FolderColor(const TDirNode &Node)
{
    // The path is lower-cased first, so paths that differ only in letter case get the same colour.
    return ColorFromKey(qs::platform::LocaleLower(Node.FullPath()));
}

void TFolderTreemapLayout::Paint(QPainter &ACanvas) const
{
    TRectCanvas canvas(ACanvas);
    canvas.FillBackground();
    for (const TFolderMapItem &it : FItems) {
        if (it.Rect.IsEmpty())
            continue;
        TColor c = it.BaseColor;
        if (it.Depth >= 3)
            c = (c >> 1) & 0x7F7F7F; // every channel halved, once, whatever the depth
        canvas.FillItem(it.Rect, c);
        canvas.OutlineItem(it.Rect);
    }
    // The frame is drawn after all cells, so nothing covers it. ItemOf gives null when nothing is
    // selected or the folder got no cell.
    if (const TFolderMapItem *sel = ItemOf(FSelectedNode); sel && !sel->Rect.IsEmpty())
        canvas.SelectionFrame(sel->Rect);
}

TDirNode *TFolderTreemapLayout::HitTest(TPoint P) const
{
    const TFolderMapItem *it = HitTestReverse(FItems, P);
    return it ? it->Node : nullptr;
}

const TFolderMapItem *TFolderTreemapLayout::ItemOf(const TDirNode *node) const
{
    if (!node)
        return nullptr;
    auto it = FByNode.find(node);
    // The pointer into FItems stays valid only until the next Clear or build.
    return it == FByNode.end() ? nullptr : &FItems[it->second];
}

size_t TFolderTreemapLayout::MemoryBytes() const
{
    // unordered_map: one node (key, value, next pointer, cached hash) per item
    // plus the bucket array.
    return FItems.capacity() * sizeof(TFolderMapItem) +
           FByNode.size() * (sizeof(void *) * 2 + sizeof(size_t) * 2) +
           FByNode.bucket_count() * sizeof(void *);
}
