// The state that the scan control, the result pipeline, the canvases and the
// mode views share: the result tree, the flat file lists, the re-entrancy flag
// `FSyncing`, the closing flag `ShuttingDown` and the status setter.
//
// The window owns one and hands the views a reference; a view reads the result
// from here and never reaches into another view's widgets. Everything here is
// used on the user-interface thread only.
#pragma once

#include "platform/ScanRoot.h"
#include "scan/ScanModel.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

// Raised by `CheckCancelled` when the user stopped the scan or the window is
// closing: the result pipeline catches it, clears the results and says "Cancelled".
struct TSilentAbort
{
};

struct TResultState
{
    TResultState() = default;
    Q_DISABLE_COPY_MOVE(TResultState)

    // Raises `TSilentAbort` when the scan was cancelled or the window is closing.
    void CheckCancelled() const
    {
        if (ShuttingDown || (FContext && FContext->IsCancelled()))
            throw TSilentAbort{};
    }

    // The result tree; null while scanning and after a failed scan.
    std::unique_ptr<TDirNode> FRoot;
    // The folders FRoot was scanned from, recorded as each was scanned: Delete
    // and Trash act only inside them.
    qs::platform::ScanRoots FScanRoots;
    // Every file of FRoot, largest first, and the first 5000 of them; plain
    // pointers into the tree, emptied before the tree is freed.
    std::vector<TFileLeaf *> FAllFiles;
    std::vector<TFileLeaf *> FDisplayFiles;
    qint64 FAllTotalBytes = 0;
    qint64 FDisplayTotalBytes = 0;
    // The folder selected in "Only Folders".
    TDirNode *FSelectedFolder = nullptr;
    // The scan's options and cancellation flag; shared with the scan task.
    std::shared_ptr<TScanContext> FContext;
    // True while the window itself changes a list's or tree's selection.
    bool FSyncing = false;
    // Set once the window begins to close, never reset.
    bool ShuttingDown = false;
    // Writes the status line.
    std::function<void(const QString &)> SetStatus;
};
