// The folders treemap of the "Only Folders" mode.
//
// The folder hierarchy under the root as nested rectangles, each folder sized
// by its TotalSize; files take no room of their own. Every top-level folder
// gets a colour hashed from its path, and every folder below it is drawn in
// that colour, half as bright from depth 3 down. Each level below the top is
// padded inside its parent so the parent's colour shows as a frame.
#pragma once

#include "scan/ScanModel.h"
#include "treemap/Geometry.h"

#include <unordered_map>
#include <vector>

class QPainter;

class TFolderMapItem
{
public:
    TRect Rect; // after the item inset
    TDirNode *Node = nullptr;
    int Depth = 0; // 1 for the root's subfolders
    TColor BaseColor = 0;
};

class TFolderTreemapLayout
{
public:
    struct TEntry
    {
        double Area = 0;
        qint64 Weight = 0;
        TDirNode *Node = nullptr;
        TColor BaseColor = 0;
    };

    TFolderTreemapLayout() = default;
    Q_DISABLE_COPY_MOVE(TFolderTreemapLayout)

    void Clear();
    void BuildFromRoot(TDirNode *Root, const TRect &TargetRect);
    void Paint(QPainter &ACanvas) const;
    TDirNode *HitTest(TPoint P) const;

    TDirNode *SelectedNode() const { return FSelectedNode; }
    void SetSelectedNode(TDirNode *node) { FSelectedNode = node; }
    TDirNode *HoverNode() const { return FHoverNode; }
    void SetHoverNode(TDirNode *node) { FHoverNode = node; }

    const std::vector<TFolderMapItem> &Items() const { return FItems; }
    const TFolderMapItem *ItemOf(const TDirNode *node) const;
    size_t MemoryBytes() const;

    static int PaddingForLevel(int Level);
    static TColor FolderColor(const TDirNode &Node);

private:
    friend struct TFolderLayoutOps;

    std::vector<TFolderMapItem> FItems;
    std::unordered_map<const TDirNode *, size_t> FByNode;
    TDirNode *FSelectedNode = nullptr;
    TDirNode *FHoverNode = nullptr;
};
