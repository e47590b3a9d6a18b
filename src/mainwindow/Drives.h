// The drives that "All Drives" scans: mounted local file systems backed by a
// block device (fixed or removable disks), one mount per file system, ordered by
// root path. Network, optical, RAM and pseudo file systems are left out.
#pragma once

#include <QStringList>

QStringList ListDrives();
