#include "Drives.h"

#include <QDir>
#include <QSet>
#include <QStorageInfo>
#include <algorithm>

namespace {

bool IsDiskFileSystem(const QByteArray &type)
{
    static const QSet<QByteArray> kDiskTypes = {
        "ext2", "ext3", "ext4", "xfs", "btrfs", "f2fs", "vfat", "fat", "msdos", "exfat",
        "ntfs", "ntfs3", "fuseblk", "jfs", "reiserfs", "hfs", "hfsplus", "zfs", "bcachefs",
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
