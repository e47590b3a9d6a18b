/*
 * Adapts ReadSavedScan to the result-source interface: the file is read with progress forwarded
 * and cancellation polled, and the roots list is left untouched.
 */
#include "SavedScanSource.h"

namespace qs::savedscan {

TSavedScanSource::TSavedScanSource(QString path, std::shared_ptr<TSavedScanInfo> info,
                                   TMemoryBudget budget)
    : FPath(std::move(path)), FInfo(std::move(info)), FBudget(budget)
{
}

std::unique_ptr<TDirNode> TSavedScanSource::Produce(TScanContext &context, IScanProgress &progress,
                                                    qs::platform::ScanRoots &)
{
    TSavedScan scan = ReadSavedScan(
        FPath,
        [this, &context, &progress](qint64 done, qint64, qint64 files, qint64 folders) {
            progress.Progress(FPath, files, folders, done);
            return !context.IsCancelled();
        },
        FBudget);
    if (FInfo)
        *FInfo = scan.Info;
    return std::move(scan.Root);
}

} // namespace qs::savedscan
