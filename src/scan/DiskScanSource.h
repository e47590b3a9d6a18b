// The disk as a result source: `TDiskScanner` over one folder, or over every
// drive under a synthetic root named "(All Drives)". Each root is recorded as
// its scan begins (Delete and Trash act only inside the scanned folders).
#pragma once

#include "scan/ResultSource.h"

#include <QString>
#include <QStringList>
#include <functional>

class TDiskScanSource final : public IResultSource
{
public:
    using DriveLister = std::function<QStringList()>;

    // "All Drives": the drives `listDrives` gives when the scan starts.
    explicit TDiskScanSource(DriveLister listDrives);
    // One folder.
    explicit TDiskScanSource(QString scanPath);

    std::unique_ptr<TDirNode> Produce(TScanContext &context, IScanProgress &progress,
                                      qs::platform::ScanRoots &roots) override;

private:
    bool FAllDrives = false;
    QString FScanPath;
    DriveLister FListDrives;
};
