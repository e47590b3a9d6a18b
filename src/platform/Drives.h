// The drives that "All Drives" scans and their used bytes.
//
// A drive is a mounted local file system backed by a block device (a fixed or
// removable disk), one mount per file system, whose root exists as a folder;
// network, optical, RAM and pseudo file systems are left out. Mount points are
// never entered by the scanner, so scanning "/" and "/home" as two drives counts
// every file once.
#pragma once

#include <QString>
#include <QStringList>

namespace qs::platform {

// Root paths of the drives, ordered by root path.
QStringList ListDrives();

// Used bytes of the file system that holds `root`: (blocks - free blocks) x
// fragment size; 0 when it cannot be read.
qint64 GetDriveUsedBytes(const QString &root);

} // namespace qs::platform
