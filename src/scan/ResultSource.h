// Where a result tree comes from: the disk scanner, or a reader of a saved scan.
// The window's scan task runs one source on a worker thread, shows its progress
// and Stop, and shows the tree it makes like a scan's; a source knows nothing
// of the window.
//
// To add a source: implement `IResultSource::Produce`, then hand an instance to
// `TfrmMain::ScanFrom` (reading with progress and Stop, as a scan). A tree that
// is already finished goes to `TfrmMain::ShowResult` instead.
#pragma once

#include "platform/ScanRoot.h"
#include "scan/ScanModel.h"

#include <QString>
#include <memory>

// What a source reports while it works; called on the source's thread, one call
// at a time.
class IScanProgress
{
public:
    virtual ~IScanProgress() = default;
    // The folder last read and the counters so far; handed on to the window at
    // most every 90 ms (calls in between are dropped).
    virtual void Progress(const QString &path, qint64 files, qint64 dirs, qint64 bytes) = 0;
    // The same, handed on at once (a drive is done).
    virtual void ProgressNow(const QString &path, qint64 files, qint64 dirs, qint64 bytes) = 0;
};

class IResultSource
{
public:
    virtual ~IResultSource() = default;
    // Makes the result tree, on the scan task's thread. `context` carries the
    // user's filters and the cancellation flag, which Stop sets: poll it and
    // return soon after (what is returned then is dropped). `roots` receives the
    // folder(s) the tree was read from (qs::platform::RecordScanRoot): Delete and
    // Trash act only inside them. A failure is an exception: the window shows
    // its type and message after "Scan failed: ". A source that never returns
    // (a mount that does not answer) is abandoned by Stop and by closing, and
    // its result is dropped whenever it comes.
    virtual std::unique_ptr<TDirNode> Produce(TScanContext &context, IScanProgress &progress,
                                              qs::platform::ScanRoots &roots) = 0;
};
