#include "Drives.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStorageInfo>
#include <algorithm>
#include <sys/statvfs.h>

namespace qs::platform {

namespace {

bool IsDiskFileSystem(const QByteArray &type)
{
    static const QSet<QByteArray> kDiskTypes = {
        "ext2",     "ext3",  "ext4",    "xfs",  "btrfs",    "f2fs",    "vfat",
        "fat",      "msdos", "exfat",   "ntfs", "ntfs3",    "fuseblk", "jfs",
        "reiserfs", "hfs",   "hfsplus", "zfs",  "bcachefs",
    };
    return kDiskTypes.contains(type);
}

} // namespace

QStringList ListDrives()
{
    QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    std::sort(volumes.begin(), volumes.end(), [](const QStorageInfo &a, const QStorageInfo &b) {
        return a.rootPath() < b.rootPath();
    });
    QStringList roots;
    QSet<QByteArray> devices;
    for (const QStorageInfo &volume : volumes) {
        if (!volume.isValid() || !volume.isReady() || !IsDiskFileSystem(volume.fileSystemType()))
            continue;
        // The same device mounted again (a bind mount, say) would count its files
        // twice; the mount with the shortest root path is kept.
        if (devices.contains(volume.device()))
            continue;
        if (!QDir(volume.rootPath()).exists())
            continue;
        devices.insert(volume.device());
        roots.append(volume.rootPath());
    }
    return roots;
}

qint64 GetDriveUsedBytes(const QString &root)
{
    struct statvfs info
    {
    };
    if (::statvfs(QFile::encodeName(root).constData(), &info) != 0)
        return 0;
    const quint64 fragment = info.f_frsize ? info.f_frsize : info.f_bsize;
    const quint64 total = quint64(info.f_blocks) * fragment;
    const quint64 free = quint64(info.f_bfree) * fragment;
    if (total <= free)
        return 0;
    return qint64(std::min<quint64>(total - free, quint64(INT64_MAX)));
}

} // namespace qs::platform
