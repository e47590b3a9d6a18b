// The treemap canvas of a mode page: one widget class serves all four modes.
//
// The canvas paints from a 32-bit off-screen buffer that is drawn again from the
// layout only when it is dirty (after an invalidation, a rebuild or a size
// change), lays its treemap out again whenever it changes size (the window or
// its panel was resized, or the splitter dragged), shows a tooltip at once when
// the mouse moves onto another item (once per item: not again after Qt's time-out
// hid it, each line elided to half the screen's width, never under the pointer,
// hidden when the pointer leaves), and hands clicks to its behaviour. What differs
// per mode (the layout, whether there is something to show, what a click does)
// comes from the `ICanvasBehaviour` it is given; without one, or while the behaviour has
// nothing to show, it shows "Visualization not available".
//
// Layouts are built, then swapped in: a build fills a new layout object that
// nothing else can reach (on a worker thread of the canvas's build pool, once it
// has one), and the canvas's behaviour adopts it on the window's thread once it is
// complete. Until then the canvas shows its previous picture, ignores the mouse,
// and runs the input that its behaviour queues (`WhenBuilt`) after the adoption. A
// resize to the size the layout was built for builds nothing: a hidden page gets
// its real size before its first build, and showing it later costs no rebuild.
#pragma once

#include "treemap/Geometry.h"

#include <QImage>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QScreen;
class QThreadPool;

// One layout build: `Run` fills a new layout (on any thread; it reads only what
// stays unchanged while a result is shown), `Adopt` puts it in the place of the
// shown one (on the window's thread, after `Run`).
class ILayoutBuild
{
public:
    virtual ~ILayoutBuild() = default;
    virtual void Run() = 0;
    virtual void Adopt() = 0;
};

// What a canvas needs from its mode: its canvas behaviour. Items are compared by
// identity only.
class ICanvasBehaviour
{
public:
    virtual ~ICanvasBehaviour() = default;
    // True when the layout has data to show (a scan result the mode can draw).
    virtual bool HasData() const = 0;
    // A build of a new layout for `rect`; asked for only while `HasData`.
    virtual std::unique_ptr<ILayoutBuild> StartBuild(const TRect &rect) = 0;
    virtual void Paint(QPainter &painter) const = 0;
    // The item under `p`, or null.
    virtual const void *HitTest(TPoint p) const = 0;
    // The tooltip of an item: its full path and its size on a second line.
    virtual QString ToolTipText(const void *item) const = 0;
    // The hovered item changed (null: none).
    virtual void HoverChanged(const void *) {}
    // A mouse button went down over `item` (never null) with `modifiers` held.
    virtual void Click(const void *item, Qt::KeyboardModifiers modifiers) = 0;
    // A double click anywhere on the canvas.
    virtual void DoubleClick(TPoint) {}
};

class TTreemapCanvas : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TTreemapCanvas)

public:
    explicit TTreemapCanvas(QWidget *parent = nullptr);

    void SetBehaviour(ICanvasBehaviour *behaviour);
    ICanvasBehaviour *Behaviour() const { return FBehaviour; }
    // While `*flag` is set (the window is closing) the canvas neither paints nor
    // lays out.
    void SetShuttingDownFlag(const bool *flag) { FShuttingDown = flag; }

    // Marks the buffer dirty and asks for a repaint.
    void Invalidate();
    // Lays the treemap out again for the current size (when the behaviour has data),
    // forgets the hovered item and invalidates. Nothing while the canvas has no area.
    void Rebuild();
    // Forgets the hovered item (its layout was cleared or rebuilt).
    void ClearHover();

    // The pool that `StartRebuild` and resizes build on, without waiting: the
    // layout is adopted from the window's event loop once it is complete.
    // Meanwhile the canvas shows its old buffer, ignores the mouse and keeps a
    // rebuild asked for until the build has ended. Null (the default): they
    // build as `Rebuild` does, on the calling thread.
    void SetBuildPool(QThreadPool *pool) { FPool = pool; }
    // Lays the treemap out again for the current size like `Rebuild`, on the build
    // pool when there is one; returns at once.
    void StartRebuild();
    // Waits for a build running on the pool and drops it: its layout is never
    // adopted and the input queued for it is dropped. The modes call it before
    // they free what a build reads.
    void AbandonBuild();
    // The error of the last build on the pool, once (null when it succeeded).
    std::exception_ptr TakeBuildError();
    bool IsBuilding() const { return FBuilding; }
    // Runs `action` now, or, while a layout is being built, once the canvas has
    // adopted it (input meant for the layout never reaches a half-built one).
    // Queued actions run in order; a build that fails drops them.
    void WhenBuilt(std::function<void()> action);
    // Runs on the build's thread before each layout is filled (tests hold a
    // build there).
    void SetBuildHook(std::function<void()> hook) { FBuildHook = std::move(hook); }

    bool IsDirty() const { return FDirty; }
    const void *Hover() const { return FHover; }
    const QImage &Buffer() const { return FBuf; }

    // Draws the empty-state text centred in `rect`.
    static void DrawNoVisualization(QPainter &painter, const QRect &rect, const QPalette &palette);

    // The tooltip as it is shown for `text` on `screen`: each line elided in its
    // middle to half the screen's width, as escaped rich text (a name that looks
    // like markup shows as it is).
    static QString FittedToolTip(const QString &text, const QScreen *screen);

    ~TTreemapCanvas() override;

protected:
    bool event(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    struct TPoolBuild;

    bool Closing() const { return FShuttingDown && *FShuttingDown; }
    void Built();
    // Takes the finished build `number` unless it was abandoned meanwhile.
    Q_INVOKABLE void AdoptPoolBuild(quint64 number);

    ICanvasBehaviour *FBehaviour = nullptr;
    const bool *FShuttingDown = nullptr;
    QImage FBuf;
    bool FDirty = true;
    const void *FHover = nullptr;
    std::function<void()> FBuildHook;
    bool FBuilding = false;
    bool FRebuildPending = false;
    // The size of the shown or building layout; empty when there is none.
    QSize FLayoutSize;
    QThreadPool *FPool = nullptr;
    std::shared_ptr<TPoolBuild> FPoolBuild;
    quint64 FPoolBuilds = 0;
    std::exception_ptr FBuildError;
    std::vector<std::function<void()>> FWhenBuilt;
};
