// The building blocks of the modes' canvas behaviours: a behaviour that owns its
// layout, and the click rule that three of the four modes share.
//
// The shared click rule: a click on an item toggles it with Ctrl held and
// otherwise makes it the only selected one, then invalidates the canvas. After
// the layout's selection changed, `OnClicked` brings the mode's tree or list to
// the item (the mode sets it).
#pragma once

#include "widgets/TreemapCanvas.h"

#include <QString>
#include <functional>
#include <memory>

// The canvas text of an item: its full path, a line break, its formatted size.
QString CanvasToolTip(const QString &fullPath, qint64 size);

// A canvas behaviour that owns its layout and builds new ones apart from it. A
// mode's behaviour says in `Fill` how a layout is laid out for a rectangle; `Fill` may run on a
// worker thread and reads only what stays unchanged while a result is shown (the
// result, the mode's own finished data), never the shown layout.
template <typename Layout> class TLayoutBehaviour : public ICanvasBehaviour
{
public:
    explicit TLayoutBehaviour(TTreemapCanvas &canvas) : FCanvas(canvas) {}

    // The layout the canvas shows.
    Layout &GetLayout() const { return *FLayout; }
    // Runs on a double click anywhere on the canvas.
    std::function<void()> OnDoubleClicked;

    std::unique_ptr<ILayoutBuild> StartBuild(const TRect &rect) override
    {
        return std::make_unique<TBuild>(*this, rect);
    }
    void Paint(QPainter &painter) const override { FLayout->Paint(painter); }
    void DoubleClick(TPoint) override
    {
        if (OnDoubleClicked)
            OnDoubleClicked();
    }

protected:
    virtual void Fill(Layout &layout, const TRect &rect) const = 0;
    // The canvas shows a new layout: state kept outside it (a selected node) goes
    // into it.
    virtual void Adopted() {}

    std::unique_ptr<Layout> FLayout = std::make_unique<Layout>();
    TTreemapCanvas &FCanvas;
    TRect FShownRect; // what FLayout was built for

private:
    class TBuild final : public ILayoutBuild
    {
    public:
        TBuild(TLayoutBehaviour &mode, const TRect &rect) : FMode(mode), FRect(rect)
        {
            // A layout holds about as many items per pixel at any size: one for
            // a new size expects the shown one's count scaled to its area.
            if constexpr (requires(Layout & l) { l.SetExpectedItems(size_t()); }) {
                const double shownArea = double(mode.FShownRect.Width() * mode.FShownRect.Height());
                if (shownArea > 0) {
                    const double scale = double(rect.Width() * rect.Height()) / shownArea;
                    FFresh->SetExpectedItems(
                        size_t(double(mode.FLayout->Items().size()) * scale * 1.06));
                }
            }
        }
        void Run() override { FMode.Fill(*FFresh, FRect); }
        void Adopt() override
        {
            FMode.FLayout = std::move(FFresh);
            FMode.FShownRect = FRect;
            FMode.Adopted();
        }

    private:
        TLayoutBehaviour &FMode;
        const TRect FRect;
        std::unique_ptr<Layout> FFresh = std::make_unique<Layout>();
    };
};

// The shared click rule. Item: the layout's item class (hit-tested, selected).
template <typename Layout, typename Item>
class TSelectingBehaviour : public TLayoutBehaviour<Layout>
{
public:
    using TLayoutBehaviour<Layout>::TLayoutBehaviour;

    // Runs after a click changed the selection; the item is the clicked one.
    std::function<void(const Item *, Qt::KeyboardModifiers)> OnClicked;

    const void *HitTest(TPoint p) const override { return this->FLayout->HitTest(p); }
    QString ToolTipText(const void *item) const override
    {
        const auto *it = static_cast<const Item *>(item);
        return CanvasToolTip(it->FullPath(), SizeOf(*it));
    }
    void Click(const void *item, Qt::KeyboardModifiers modifiers) override
    {
        const auto *it = static_cast<const Item *>(item);
        if (modifiers & Qt::ControlModifier)
            this->FLayout->ToggleSelected(it);
        else
            this->FLayout->SetSingleSelected(it);
        this->FCanvas.Invalidate();
        if (OnClicked)
            OnClicked(it, modifiers);
    }

protected:
    template <typename T> static qint64 SizeOf(const T &it)
    {
        if constexpr (requires { it.Size(); })
            return it.Size();
        else
            return it.Size;
    }
};
