// The duplicates treemap of the "Duplicates" mode.
//
// Only the duplicate files of the scan and the folders that hold them: a
// folder is sized by the bytes of duplicate files below it, a file by its own
// size, squarified without padding. A file is a duplicate exactly when it is in
// the colour map given to the build, and it is drawn in the colour stored
// there; folders are light grey. The selection is a set of path keys with a
// primary item.
#pragma once

#include "scan/ScanModel.h"
#include "treemap/DupGroup.h"
#include "treemap/Geometry.h"
#include "treemap/ItemSelection.h"
#include "treemap/PathKeys.h"

#include <QStringList>
#include <unordered_map>
#include <vector>

class QPainter;

enum class TDupKind : quint8 { dkDir, dkFile };

class TDupItem
{
public:
    TRect Rect;       // the cell after the item inset
    qint32 Depth = 0; // 0 for the members of the root
    TColor Color = 0; // 0xC0C0C0 for a folder, the group colour for a file
    TDupKind Kind = TDupKind::dkDir;
    qint64 Size = 0; // a folder's duplicate bytes, a file's Size

    TDirNode *Dir() const
    {
        return Kind == TDupKind::dkDir ? static_cast<TDirNode *>(FObj) : nullptr;
    }
    TFileLeaf *FileLeaf() const
    {
        return Kind == TDupKind::dkFile ? static_cast<TFileLeaf *>(FObj) : nullptr;
    }
    QString FullPath() const;
    QString UpperPath() const;
    qs::treemap::TPathRef Ref() const { return {Dir(), FileLeaf()}; }

private:
    void *FObj = nullptr;
    friend struct TDupLayoutOps;
};

class TDupTreemapLayout : public TItemSelection<TDupTreemapLayout, TDupItem>
{
public:
    struct TEntry
    {
        double Area = 0;
        qint64 Weight = 0;
        void *Obj = nullptr; // TDirNode or TFileLeaf
        bool IsDir = false;
        TColor Color = 0; // a file's group colour, looked up once
    };

    static constexpr TColor kFolderColor = 0xC0C0C0;

    TDupTreemapLayout() = default;
    Q_DISABLE_COPY_MOVE(TDupTreemapLayout)

    void Clear();
    // ColorByFileUpper is borrowed: it must stay alive during the build.
    void BuildFromRootDuplicates(TDirNode *Root, const TDupColorMap *ColorByFileUpper,
                                 const TRect &TargetRect);
    void Paint(QPainter &ACanvas) const;
    const TDupItem *HitTest(TPoint P) const;

    // The duplicate bytes of a folder as computed by the last build (0 if unknown).
    qint64 DupBytes(const TDirNode *Node) const;

    const std::vector<TDupItem> &Items() const { return FItems; }
    size_t MemoryBytes() const;

private:
    friend struct TDupLayoutOps;
    struct TDirDups
    {
        qint64 Bytes = 0;
        quint32 FirstFile = 0; // this folder's duplicate files in FDupFiles
        quint32 FileCount = 0;
    };
    struct TDupFile
    {
        TFileLeaf *Leaf;
        TColor Color;
    };

    friend class TItemSelection<TDupTreemapLayout, TDupItem>;
    void ComputeDupBytes(TDirNode *Root);
    QString KeyOf(size_t i) const { return FItems[i].UpperPath(); }

    std::vector<TDupItem> FItems;
    std::vector<qs::treemap::TKeyHash> FKeyHashes;
    qs::treemap::TPathIndex FByUpperPath;
    const TDupColorMap *FColorByFileUpper = nullptr;
    std::unordered_map<const TDirNode *, TDirDups> FDupBytesMemo;
    std::vector<TDupFile> FDupFiles;
    qs::treemap::TLeafPathHasher FHasher; // during a build
};
