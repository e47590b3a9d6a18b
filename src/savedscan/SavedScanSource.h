// A saved scan as a result source: the window reads it on its scan task's
// thread, with progress (the files and folders read so far) and Stop, and shows
// the tree as it shows a scan's. No scan roots are recorded: the tree may
// describe another machine, so nothing of it is trashed or deleted.
#pragma once

#include "SavedScan.h"
#include "scan/ResultSource.h"

#include <memory>

namespace qs::savedscan {

class TSavedScanSource final : public IResultSource
{
public:
    // `info` receives what the file says about itself (when it was scanned);
    // it is complete once Produce has returned.
    // `budget`: the memory the tree may take, with room kept for what is built
    // from it (see TMemoryBudget).
    TSavedScanSource(QString path, std::shared_ptr<TSavedScanInfo> info, TMemoryBudget budget = {});

    // Throws ESavedScanError for a file that cannot be read or is damaged, and
    // ESavedScanTooLarge for one that the memory left cannot hold.
    std::unique_ptr<TDirNode> Produce(TScanContext &context, IScanProgress &progress,
                                      qs::platform::ScanRoots &roots) override;

private:
    QString FPath;
    std::shared_ptr<TSavedScanInfo> FInfo;
    TMemoryBudget FBudget;
};

} // namespace qs::savedscan
