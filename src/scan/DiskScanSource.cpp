#include "DiskScanSource.h"

#include "scan/DiskScanner.h"

TDiskScanSource::TDiskScanSource(DriveLister listDrives)
    : FAllDrives(true), FListDrives(std::move(listDrives))
{
}

TDiskScanSource::TDiskScanSource(QString scanPath) : FScanPath(std::move(scanPath)) {}

std::unique_ptr<TDirNode> TDiskScanSource::Produce(TScanContext &context, IScanProgress &progress,
                                                   qs::platform::ScanRoots &roots)
{
    TDiskScanner scanner(&context);
    // The counters of the drives already done.
    qint64 filesOff = 0;
    qint64 dirsOff = 0;
    qint64 bytesOff = 0;
    // The scanner calls this from its workers, one call at a time. Its bytes are
    // those on disk, each inode once, as the drives' used bytes count them.
    scanner.OnProgress = [&](const QString &path, qint64 files, qint64 dirs) {
        progress.Progress(path, files + filesOff, dirs + dirsOff,
                          scanner.AllocatedBytesScanned() + bytesOff);
    };
    if (!FAllDrives) {
        scanner.ResetCounters();
        roots.append(qs::platform::RecordScanRoot(FScanPath));
        return scanner.Scan(FScanPath);
    }
    std::unique_ptr<TDirNode> root = TDirNode::MakeFolder(QString());
    root->SetName(QStringLiteral("(All Drives)"));
    root->TotalDirs = 0;
    const QStringList drives = FListDrives ? FListDrives() : QStringList();
    for (const QString &drive : drives) {
        if (context.IsCancelled())
            break;
        scanner.ResetCounters();
        roots.append(qs::platform::RecordScanRoot(drive));
        std::unique_ptr<TDirNode> node = scanner.Scan(drive);
        if (node && !context.IsCancelled())
            root->AddChild(std::move(node));
        filesOff += scanner.FilesScanned();
        dirsOff += scanner.DirsScanned();
        bytesOff += scanner.AllocatedBytesScanned();
        progress.ProgressNow(drive, filesOff, dirsOff, bytesOff);
    }
    return root;
}
