// The files-in-folders treemap of the "Files in Folders" mode.
//
// The whole scan tree under the root: in every folder the subfolders and the
// files lying directly in it share the folder's rectangle by size, squarified,
// without padding. Files are filled with their extension colour; folders are
// only outlined, so a folder shows as the dark lines and gaps around its
// contents. The selection is a set of path keys with a primary item, and all
// files of chosen extensions can be selected through an index by extension key.
//
// Items hold a pointer to their folder or file and compute their texts on
// demand; the layout keeps a 64-bit hash of each item's path key beside the
// items (see PathKeys.h). The tree must outlive the items.
#pragma once

#include "scan/ScanModel.h"
#include "treemap/Geometry.h"
#include "treemap/ItemSelection.h"
#include "treemap/PathKeys.h"

#include <QStringList>
#include <span>
#include <utility>
#include <vector>

class QPainter;

enum class THierKind : quint8 { hkDir, hkFile };

class THierItem
{
public:
    TRect Rect;       // the cell after the item inset
    qint32 Depth = 0; // 0 for the members of the root
    THierKind Kind = THierKind::hkDir;

    TDirNode *Dir() const
    {
        return Kind == THierKind::hkDir ? static_cast<TDirNode *>(FObj) : nullptr;
    }
    TFileLeaf *FileLeaf() const
    {
        return Kind == THierKind::hkFile ? static_cast<TFileLeaf *>(FObj) : nullptr;
    }
    QString FullPath() const;
    // The path key of FullPath.
    QString UpperPath() const;
    // For a file the extension key of its Ext ("(none)" without one); empty for a folder.
    QString ExtLower() const;
    // A folder's TotalSize or a file's Size.
    qint64 Size() const;
    qs::treemap::TPathRef Ref() const { return {Dir(), FileLeaf()}; }

private:
    void *FObj = nullptr;
    friend struct THierLayoutOps;
};

class THierTreemapLayout : public TItemSelection<THierTreemapLayout, THierItem>
{
public:
    struct TEntry
    {
        double Area = 0;
        qint64 Weight = 0;
        void *Obj = nullptr; // TDirNode or TFileLeaf
        bool IsDir = false;
    };

    THierTreemapLayout() = default;
    Q_DISABLE_COPY_MOVE(THierTreemapLayout)

    void Clear();
    void BuildFromRootSquarified(TDirNode *Root, const TRect &TargetRect);
    void Paint(QPainter &ACanvas) const;
    const THierItem *HitTest(TPoint P) const;

    // Selects every file of the extensions (any case; "" or "(none)" for none).
    void SetSelectedByExts(const QStringList &ExtsLower);
    // The file items of an extension (any case; "" or "(none)" for none), in
    // creation order.
    std::vector<const THierItem *> ItemsOfExt(const QString &AExt) const;

    const std::vector<THierItem> &Items() const { return FItems; }
    size_t MemoryBytes() const;

private:
    friend struct THierLayoutOps;
    friend class TItemSelection<THierTreemapLayout, THierItem>;
    QString KeyOf(size_t i) const { return FItems[i].UpperPath(); }
    void IndexByExt(std::vector<std::pair<TExtId, quint32>> &fileKeys);
    // The file items of an extension (any case), in creation order.
    std::span<const quint32> ExtList(const QString &AExt) const;

    std::vector<THierItem> FItems;
    std::vector<qs::treemap::TKeyHash> FKeyHashes;
    qs::treemap::TPathIndex FByUpperPath;
    // The file items by extension key id: those of key k are
    // FExtItems[FExtStart[k] .. FExtStart[k + 1]).
    std::vector<quint32> FExtStart;
    std::vector<quint32> FExtItems;
    mutable qs::treemap::TExtKeyCache FExtKeys;
};
