// What a mode of the main window gets instead of the window: its page, the
// result it shows and the window's run state (both read-only), a sink for the
// status line and progress bar, and the file actions its double-clicks use.
//
// The window owns all of it and outlives every mode. Everything here is used on
// the user-interface thread only.
#pragma once

#include "platform/ScanRoot.h"
#include "scan/ScanModel.h"

#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <vector>

class TModePage;
class TItemActions;

// Raised by `CheckCancelled` when the user stopped the scan or the window is
// closing: the result pipeline catches it, clears the results and says "Cancelled".
struct TSilentAbort
{
};

// The result the window shows. The window fills it once per result, after the
// tree has been shaped (sub-folders and files largest first), and empties it in
// `ClearResults`; the modes only read it, and never change the tree.
struct TScanResult
{
    TScanResult() = default;
    Q_DISABLE_COPY_MOVE(TScanResult)

    // The result tree; null while scanning and after a failed scan.
    std::unique_ptr<TDirNode> FRoot;
    // The folders FRoot was read from, recorded as each was scanned: Delete and
    // Trash act only inside them.
    qs::platform::ScanRoots FScanRoots;
    // Every file of FRoot, largest first, and the first 5000 of them; plain
    // pointers into the tree, emptied before the tree is freed.
    std::vector<TFileLeaf *> FAllFiles;
    std::vector<TFileLeaf *> FDisplayFiles;
    qint64 FAllTotalBytes = 0;
    qint64 FDisplayTotalBytes = 0;
    // FRoot's extension counters, counted with the file list off the window's
    // thread (a million files take tens of milliseconds).
    TExtStats FRootExtStats;
};

// The window's run state as the modes see it.
struct TRunState
{
    TRunState() = default;
    Q_DISABLE_COPY_MOVE(TRunState)

    // True when the scan or its result pipeline was cancelled, or the window is closing.
    bool Cancelled() const { return ShuttingDown || (FContext && FContext->IsCancelled()); }
    // Raises `TSilentAbort` when `Cancelled`.
    void CheckCancelled() const
    {
        if (Cancelled())
            throw TSilentAbort{};
    }

    // The scan's options and cancellation flag; shared with the scan task.
    std::shared_ptr<TScanContext> FContext;
    // Set once the window begins to close, never reset.
    bool ShuttingDown = false;
};

// The status line and the progress bar of the window.
class IStatusSink
{
public:
    virtual ~IStatusSink() = default;
    virtual void SetStatus(const QString &text) = 0;
    // The progress bar shows `value` of `maximum` (normal style).
    virtual void SetProgress(qint64 value, qint64 maximum) = 0;
    // Paints the status line and the progress bar at once, before a long step.
    virtual void ShowNow() = 0;
    // A mode's selection changed: the status line describes the active mode's.
    virtual void SelectionChanged() = 0;
};

// Runs `work` on a worker thread of the window and lets pending messages run on
// the window's thread until it has ended, calling `tick` there every few
// milliseconds (progress, a look at Stop). `work` touches nothing the message
// handlers touch; its error is raised in the caller.
using TOffThreadRunner =
    std::function<void(const std::function<void()> &work, const std::function<void()> &tick)>;
// Starts `work` on a worker thread of the window and returns at once; the
// caller waits for the job later (TOffThreadJob::Wait), and a mode that frees
// what the work reads joins it first.
class TOffThreadJob;
using TOffThreadStarter = std::function<std::shared_ptr<TOffThreadJob>(std::function<void()> work)>;

struct TModeContext
{
    TModePage &Page;
    const TScanResult &Result;
    const TRunState &State;
    IStatusSink &Status;
    const TItemActions &Actions;
    const TOffThreadRunner &RunOffThread;
    const TOffThreadStarter &StartOffThread;
};
