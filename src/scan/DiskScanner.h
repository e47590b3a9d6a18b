// TDiskScanner walks one folder tree depth-first into a TDirNode tree, leaving
// out the files that the context's filters reject, keeping running counters and
// reporting progress through a throttled callback. It runs on the scan task's
// thread; one scanner may scan several roots one after the other.
//
// Most of a scan is spent in the kernel listing folders and reading their
// entries, so a few threads walk at once. A folder is the unit of work: each
// thread walks depth-first, and a thread that runs out of work takes a
// sub-folder that another thread has listed but not reached yet, at any depth,
// so a tree whose files lie mostly under one folder keeps every thread busy.
// The tree comes out the same as a single-threaded walk: sub-folders and files
// in listing order, the same totals and counters. OnProgress may then be called
// from any of the threads (never two at once).
//
// The walk keeps names, not paths: a folder's path is derived from its node
// when progress is reported, and the pattern test resumes a matcher state saved
// per folder, so memory stays linear in the depth of the tree.
#pragma once

#include "FileMask.h"
#include "ScanModel.h"

#include <functional>
#include <memory>
#include <optional>

// Called on the scanning thread with the folder being listed and the counters.
using TScanProgressEvent = std::function<void(const QString &Path, qint64 Files, qint64 Dirs)>;

class TDiskScanner
{
public:
    explicit TDiskScanner(const TScanContext *AContext);
    ~TDiskScanner();
    TDiskScanner(const TDiskScanner &) = delete;
    TDiskScanner &operator=(const TDiskScanner &) = delete;

    void ResetCounters();
    // Scans a folder. nullptr only when the context was already cancelled; a
    // malformed mask throws EMaskException and nothing of the tree is returned.
    std::unique_ptr<TDirNode> Scan(const QString &ARootPath);

    qint64 FilesScanned() const { return FFiles; }
    qint64 DirsScanned() const { return FDirs; }
    // Also while a scan runs: the bytes of the files met so far, excluded ones
    // included (apparent sizes, every name).
    qint64 BytesScanned() const;
    // Also while a scan runs: the bytes on disk of the files, links and folders
    // met so far, each inode once (a file of several names counts a share at
    // each), which progress shows against the drives' used bytes.
    qint64 AllocatedBytesScanned() const;

    TScanProgressEvent OnProgress;

    // Threads that walk: 0 picks one per core (at most 4), 1 walks everything
    // on the calling thread.
    void SetThreadCount(int count) { FThreadCount = count; }

    // Progress calls come at most this often.
    static constexpr quint32 ProgressIntervalMs = 80;

private:
    class Walker;
    friend class Walker;
    void DoProgress(Walker &walker, const TDirNode *folder);

    const TScanContext *FContext;
    qint64 FFiles = 0;
    qint64 FDirs = 0;
    qint64 FBytes = 0;
    qint64 FAllocated = 0;
    int FThreadCount = 0;

    struct Shared;
    std::unique_ptr<Shared> FShared;
};

// The extension of a file name from its last dot on, dot included, lower-cased
// with the locale's mapping; empty when the name has no dot.
QString LowerFileExt(const QString &fileName);
