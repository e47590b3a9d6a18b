/*
 * Chooses drives from the mount table alone, then asks only the chosen mounts, each through a
 * probe of its own, whether the mount point is a folder and how many bytes the file system uses.
 * DriveMounts filters and de-duplicates the table. ListDrivesOf starts every folder probe before
 * awaiting any, so all share one deadline.
 */
#include "Drives.h"

#include "FileNames.h"
#include "Probe.h"

#include <QSet>
#include <algorithm>
#include <optional>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace qs::platform {

namespace {

using Clock = ProbeClock;

bool IsDiskFileSystem(const QByteArray &type)
{
    static const QSet<QByteArray> kDiskTypes = {
        "ext2",     "ext3",  "ext4",    "xfs",  "btrfs",    "f2fs",    "vfat",
        "fat",      "msdos", "exfat",   "ntfs", "ntfs3",    "fuseblk", "jfs",
        "reiserfs", "hfs",   "hfsplus", "zfs",  "bcachefs",
    };
    return kDiskTypes.contains(type);
}

// True when the folder `inner` of a file system lies in or below `outer`.
bool IsWithin(const QByteArray &inner, const QByteArray &outer)
{
    // The '/' test after the prefix keeps "/a" from counting "/ab" as within it; with outer "/"
    // every folder is within.
    if (outer == "/" || inner == outer)
        return true;
    return inner.startsWith(outer) && inner.at(outer.size()) == '/';
}

using Probe = TProbe<qint64>;

std::optional<qint64> Await(const std::shared_ptr<Probe> &probe, Clock::time_point deadline,
                            std::chrono::milliseconds limit)
{
    return AwaitProbe(probe, deadline, limit);
}

std::shared_ptr<Probe> ProbeIsFolder(const QByteArray &path)
{
    return StartProbe<qint64>("folder:" + path, [path] {
        struct stat st
        {
        };
        return qint64(::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode));
    });
}

std::shared_ptr<Probe> ProbeUsedBytes(const QByteArray &path)
{
    return StartProbe<qint64>("used:" + path, [path]() -> qint64 {
        struct statvfs info
        {
        };
        if (::statvfs(path.constData(), &info) != 0)
            return 0;
        // f_frsize is the unit of f_blocks and f_bfree; f_bsize is used only when it reads 0.
        // Example: 1000 blocks, 250 free, fragment 4096 give 750 x 4096 = 3072000 bytes.
        const quint64 fragment = info.f_frsize ? info.f_frsize : info.f_bsize;
        const quint64 total = quint64(info.f_blocks) * fragment;
        const quint64 free = quint64(info.f_bfree) * fragment;
        // No used blocks counts as 0, and the result is capped at INT64_MAX so it fits the signed
        // return.
        if (total <= free)
            return 0;
        return qint64(std::min<quint64>(total - free, quint64(INT64_MAX)));
    });
}

} // namespace

std::vector<MountEntry> DriveMounts(const std::vector<MountEntry> &mounts)
{
    std::vector<MountEntry> candidates;
    for (size_t i = 0; i < mounts.size(); ++i) {
        const MountEntry &m = mounts[i];
        // Non-disk types and mount points ending in "//deleted" are never candidates.
        if (!IsDiskFileSystem(m.FsType) || m.MountPoint.endsWith("//deleted"))
            continue;
        // A later line mounted on the same point covers this one, so only the last mount on each
        // point stays a candidate.
        const bool hidden =
            std::any_of(mounts.begin() + qsizetype(i) + 1, mounts.end(),
                        [&](const MountEntry &later) { return later.MountPoint == m.MountPoint; });
        if (!hidden)
            candidates.push_back(m);
    }
    // Whole file systems first, then the shortest mount point: those are kept
    // when the same folder of a device is mounted more than once.
    std::sort(candidates.begin(), candidates.end(), [](const MountEntry &a, const MountEntry &b) {
        if (a.Root.size() != b.Root.size())
            return a.Root.size() < b.Root.size();
        if (a.MountPoint.size() != b.MountPoint.size())
            return a.MountPoint.size() < b.MountPoint.size();
        return a.MountPoint < b.MountPoint;
    });
    std::vector<MountEntry> kept;
    for (const MountEntry &m : candidates) {
        // Candidates come sorted by root length, so a whole file system (root "/") is kept before
        // bind mounts of its sub-folders. Example: /dev/sda1 with root "/" on /data, then root
        // "/x" on /mnt/x: the second is reachable and dropped.
        const bool reachable = std::any_of(kept.begin(), kept.end(), [&](const MountEntry &k) {
            return k.Device == m.Device && IsWithin(m.Root, k.Root);
        });
        if (!reachable)
            kept.push_back(m);
    }
    std::sort(kept.begin(), kept.end(), [](const MountEntry &a, const MountEntry &b) {
        return a.MountPointPath() < b.MountPointPath();
    });
    return kept;
}

QStringList ListDrives()
{
    return ListDrivesOf(ReadMountInfo(), kDriveAnswerLimit);
}

QStringList ListDrivesOf(const std::vector<MountEntry> &mounts, std::chrono::milliseconds limit)
{
    const std::vector<MountEntry> drives = DriveMounts(mounts);
    // Every mount is asked at once; all answers are awaited until one deadline.
    std::vector<std::shared_ptr<Probe>> probes;
    probes.reserve(drives.size());
    for (const MountEntry &m : drives)
        probes.push_back(ProbeIsFolder(m.MountPoint));
    const Clock::time_point deadline = Clock::now() + limit;
    QStringList roots;
    for (size_t i = 0; i < drives.size(); ++i)
        if (Await(probes[i], deadline, limit).value_or(0) != 0)
            roots.append(drives[i].MountPointPath());
    return roots;
}

qint64 GetDriveUsedBytes(const QString &root, std::chrono::milliseconds limit)
{
    const QByteArray path = EncodeFileName(root);
    // A name that encodes to nothing or holds a NUL byte cannot pass as a C string, so 0 is
    // returned without starting a probe.
    if (path.isEmpty() || path.contains('\0'))
        return 0;
    return Await(ProbeUsedBytes(path), Clock::now() + limit, limit).value_or(0);
}

} // namespace qs::platform
