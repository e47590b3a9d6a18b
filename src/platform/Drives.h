// The drives that "All Drives" scans and their used bytes.
//
// A drive is a mounted local file system backed by a block device (a fixed or
// removable disk), one mount per file system, whose root exists as a folder;
// network, optical, RAM and pseudo file systems are left out. Mount points are
// never entered by the scanner, so scanning "/" and "/home" as two drives counts
// every file once.
//
// A mount whose server is gone (a stale NFS or sshfs, a hung FUSE) blocks every
// stat of it for as long as the server stays away. So the drives are chosen from
// /proc/self/mountinfo alone, by file-system type, before anything is stat'ed;
// only the mounts kept are asked anything, each on a thread of its own, and the
// caller waits for them no longer than a time limit. A mount that has not
// answered in time is left out (used bytes: 0). While its probe stays blocked it
// is not asked again, and later callers do not wait for it: a dead mount costs
// one thread and one wait until it answers or goes.
#pragma once

#include "MountInfo.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <vector>

namespace qs::platform {

// How long a mount may take to answer before it counts as not answering.
inline constexpr std::chrono::milliseconds kDriveAnswerLimit{2000};

// The mounts that may be drives, chosen from the table alone: disk file-system
// types; not hidden by a later mount on the same point; one mount per file
// system, so a mount whose folder is already reachable through another kept
// mount of the same device (a bind mount of a sub-folder, a repeated mount) is
// left out, while btrfs sub-volumes mounted side by side are all kept. Ordered
// by mount point.
std::vector<MountEntry> DriveMounts(const std::vector<MountEntry> &mounts);

// Root paths of the drives, ordered by root path: DriveMounts of this process's
// mount table whose mount point answers as a folder within kDriveAnswerLimit.
QStringList ListDrives();
// The same for a given table and time limit.
QStringList ListDrivesOf(const std::vector<MountEntry> &mounts, std::chrono::milliseconds limit);

// Used bytes of the file system that holds `root`: (blocks - free blocks) x
// fragment size; 0 when it cannot be read or does not answer within `limit`.
qint64 GetDriveUsedBytes(const QString &root, std::chrono::milliseconds limit = kDriveAnswerLimit);

} // namespace qs::platform
