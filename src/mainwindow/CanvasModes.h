// The four modes of the treemap canvas: which layout a canvas shows, when it has
// something to show, and the click rule.
//
// Largest files, files in folders and duplicates share one rule: a click on an
// item toggles it with Ctrl held and otherwise makes it the only selected one,
// then invalidates the canvas. The folders canvas selects one folder. After the
// layout's selection changed, `OnClicked` brings the mode's tree or list to the
// item (the mode views set it).
#pragma once

#include "ResultState.h"
#include "TreemapCanvas.h"
#include "treemap/Treemap.h"

#include <functional>

// The canvas text of an item: its full path, a line break, its formatted size.
QString CanvasToolTip(const QString &fullPath, qint64 size);

// Layout: the layout class; Item: its item class (hit-tested, selected).
template <typename Layout, typename Item> class TSelectingCanvasMode : public ICanvasMode
{
public:
    TSelectingCanvasMode(Layout &layout, TTreemapCanvas &canvas) : FLayout(layout), FCanvas(canvas)
    {
    }

    // Runs after a click changed the selection; the item is the clicked one.
    std::function<void(const Item *, Qt::KeyboardModifiers)> OnClicked;
    std::function<void(TPoint)> OnDoubleClicked;

    void Paint(QPainter &painter) const override { FLayout.Paint(painter); }
    const void *HitTest(TPoint p) const override { return FLayout.HitTest(p); }
    QString ToolTipText(const void *item) const override
    {
        const auto *it = static_cast<const Item *>(item);
        return CanvasToolTip(it->FullPath(), SizeOf(*it));
    }
    void Click(const void *item, Qt::KeyboardModifiers modifiers) override
    {
        const auto *it = static_cast<const Item *>(item);
        if (modifiers & Qt::ControlModifier)
            FLayout.ToggleSelected(it);
        else
            FLayout.SetSingleSelected(it);
        FCanvas.Invalidate();
        if (OnClicked)
            OnClicked(it, modifiers);
    }
    void DoubleClick(TPoint p) override
    {
        if (OnDoubleClicked)
            OnDoubleClicked(p);
    }

protected:
    static qint64 SizeOf(const TTreemapItem &it) { return it.Size(); }
    static qint64 SizeOf(const THierItem &it) { return it.Size(); }
    static qint64 SizeOf(const TDupItem &it) { return it.Size; }

    Layout &FLayout;
    TTreemapCanvas &FCanvas;
};

// "Only Files": every file of the result, laid out by size.
class TLargestFilesCanvasMode : public TSelectingCanvasMode<TTreemapLayout, TTreemapItem>
{
public:
    TLargestFilesCanvasMode(TTreemapLayout &layout, TTreemapCanvas &canvas,
                            const TResultState &state)
        : TSelectingCanvasMode(layout, canvas), FState(state)
    {
    }
    bool HasData() const override { return !FState.FAllFiles.empty(); }
    void Build(const TRect &rect) override { FLayout.BuildFromFiles(FState.FAllFiles, rect); }

private:
    const TResultState &FState;
};

// "Files in Folders": every folder and file as nested rectangles.
class TFilesInFoldersCanvasMode : public TSelectingCanvasMode<THierTreemapLayout, THierItem>
{
public:
    TFilesInFoldersCanvasMode(THierTreemapLayout &layout, TTreemapCanvas &canvas,
                              const TResultState &state)
        : TSelectingCanvasMode(layout, canvas), FState(state)
    {
    }
    bool HasData() const override { return FState.FRoot != nullptr; }
    void Build(const TRect &rect) override
    {
        FLayout.BuildFromRootSquarified(FState.FRoot.get(), rect);
    }

private:
    const TResultState &FState;
};

// "Duplicates": the folders that hold duplicate files, and those files in their
// group colours. Something to show once the duplicates view has set a colour map
// with at least one group.
class TDuplicatesCanvasMode : public TSelectingCanvasMode<TDupTreemapLayout, TDupItem>
{
public:
    TDuplicatesCanvasMode(TDupTreemapLayout &layout, TTreemapCanvas &canvas,
                          const TResultState &state)
        : TSelectingCanvasMode(layout, canvas), FState(state)
    {
    }
    void SetColorMap(const TDupColorMap *map) { FColorMap = map; }
    bool HasData() const override { return FState.FRoot && FColorMap && !FColorMap->isEmpty(); }
    void Build(const TRect &rect) override
    {
        FLayout.BuildFromRootDuplicates(FState.FRoot.get(), FColorMap, rect);
    }

private:
    const TResultState &FState;
    const TDupColorMap *FColorMap = nullptr;
};

// "Only Folders": folders only, coloured by top-level folder; the selected folder
// is `FSelectedFolder`.
class TFoldersCanvasMode : public ICanvasMode
{
public:
    TFoldersCanvasMode(TFolderTreemapLayout &layout, TTreemapCanvas &canvas, TResultState &state)
        : FLayout(layout), FCanvas(canvas), FState(state)
    {
    }

    // Runs on a click on a folder; without it the folder becomes `FSelectedFolder`.
    std::function<void(TDirNode *)> OnClicked;
    std::function<void(TPoint)> OnDoubleClicked;

    bool HasData() const override { return FState.FRoot != nullptr; }
    void Build(const TRect &rect) override
    {
        FLayout.BuildFromRoot(FState.FRoot.get(), rect);
        FLayout.SetSelectedNode(FState.FSelectedFolder);
    }
    void Paint(QPainter &painter) const override { FLayout.Paint(painter); }
    const void *HitTest(TPoint p) const override { return FLayout.HitTest(p); }
    QString ToolTipText(const void *item) const override
    {
        const auto *node = static_cast<const TDirNode *>(item);
        return CanvasToolTip(node->FullPath(), node->TotalSize);
    }
    void HoverChanged(const void *item) override
    {
        FLayout.SetHoverNode(static_cast<TDirNode *>(const_cast<void *>(item)));
    }
    void Click(const void *item, Qt::KeyboardModifiers) override
    {
        auto *node = static_cast<TDirNode *>(const_cast<void *>(item));
        if (OnClicked) {
            OnClicked(node);
            return;
        }
        FState.FSelectedFolder = node;
        FLayout.SetSelectedNode(node);
        FCanvas.Invalidate();
    }
    void DoubleClick(TPoint p) override
    {
        if (OnDoubleClicked)
            OnDoubleClicked(p);
    }

private:
    TFolderTreemapLayout &FLayout;
    TTreemapCanvas &FCanvas;
    TResultState &FState;
};
