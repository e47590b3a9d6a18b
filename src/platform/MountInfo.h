// The mount table as the kernel lists it in /proc/self/mountinfo.
//
// Reading this file touches no mounted file system, so a mount whose server is
// gone (a stale sshfs or NFS, a hung FUSE) cannot block it, unlike statfs or
// QStorageInfo. Callers filter the list (by file-system type, by path) before
// they stat anything that is kept.
//
// One line per mount:
//   36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 - ext3 /dev/root rw
//   id parent major:minor root mount-point options [optional...] - type source super-options
// The kernel writes space, tab, newline and backslash in paths as octal escapes
// (\040, \011, \012, \134); they are decoded here, so paths are the raw bytes.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <sys/types.h>
#include <vector>

namespace qs::platform {

struct MountEntry
{
    quint64 MountId = 0;
    quint64 ParentId = 0;
    dev_t Device = 0;      // st_dev of every file on this mount
    QByteArray Root;       // the folder of the file system mounted here ("/" for all of it)
    QByteArray MountPoint; // raw bytes, escapes decoded, relative to the process's root
    QByteArray FsType;     // "ext4", "fuse.sshfs", ...
    QByteArray Source;     // "/dev/sda1", "server:/export", ...

    // The mount point as a path (file-name bytes decoded losslessly).
    QString MountPointPath() const;
};

// Decodes the kernel's octal escapes (a backslash and three octal digits); any
// other backslash stays as it is.
QByteArray DecodeMountInfoEscapes(QByteArrayView field);

// Parses the text of a mountinfo file; malformed lines are skipped.
std::vector<MountEntry> ParseMountInfo(QByteArrayView text);

// The mounts of this process's namespace in mount order (a later mount on the
// same point hides an earlier one). Empty when the file cannot be read.
std::vector<MountEntry> ReadMountInfo();

// The mount points strictly below `folder` (an absolute path without links, as
// realpath gives it, raw bytes), in mount order. A scanner skips them without
// asking their file systems anything.
std::vector<QByteArray> MountPointsBelow(const std::vector<MountEntry> &mounts,
                                         QByteArrayView folder);

} // namespace qs::platform
