// TDiskScanner walks one folder tree depth-first into a TDirNode tree, leaving
// out the files that the context's filters reject, keeping running counters and
// reporting progress through a throttled callback. It runs on the scan task's
// thread; one scanner may scan several roots one after the other.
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
    qint64 BytesScanned() const { return FBytes; }

    TScanProgressEvent OnProgress;

    // Progress calls come at most this often.
    static constexpr quint32 ProgressIntervalMs = 80;

private:
    struct Frame;
    void DoProgress(const QString &path);
    bool IsExcluded(std::string_view name, const Frame &frame, qint64 size, FILETIME lastWrite);
    bool MatchesPattern(std::string_view name, const Frame &frame);
    TExtId ExtIdOf(std::string_view name, TExtId &keyId);

    const TScanContext *FContext;
    qint64 FFiles = 0;
    qint64 FDirs = 0;
    qint64 FBytes = 0;
    quint32 FLastProgressTick = 0;

    struct Caches;
    std::unique_ptr<Caches> FCaches;
};

// The extension of a file name from its last dot on, dot included, lower-cased
// with the locale's mapping; empty when the name has no dot.
QString LowerFileExt(const QString &fileName);
