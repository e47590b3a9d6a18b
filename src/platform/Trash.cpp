#include "Trash.h"

#include "FileActions.h"
#include "MountInfo.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace qs::platform {

namespace {

QByteArray Join(const QByteArray &folder, const QByteArray &name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

QByteArray HomeFolder()
{
    const QByteArray home = qgetenv("HOME");
    if (!home.isEmpty())
        return home;
    std::vector<char> buffer(16384);
    passwd pw{};
    passwd *found = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found)
        return QByteArray(found->pw_dir);
    return {};
}

bool IsRealFolder(const QByteArray &path, struct stat &st)
{
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes a folder with mode 0700 when it is missing; true when a folder (or a
// link to one) is there afterwards.
bool EnsureFolder(const QByteArray &path)
{
    if (::mkdir(path.constData(), 0700) == 0)
        return true;
    struct stat st
    {
    };
    return errno == EEXIST && ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes every missing folder along an absolute path with mode 0700, as the XDG
// base directories are made.
bool EnsureFolderChain(const QByteArray &path)
{
    if (!path.startsWith('/'))
        return false;
    for (qsizetype i = path.indexOf('/', 1); i > 0; i = path.indexOf('/', i + 1)) {
        const QByteArray prefix = path.left(i);
        struct stat st
        {
        };
        if (::stat(prefix.constData(), &st) != 0 && !EnsureFolder(prefix))
            return false;
    }
    return EnsureFolder(path);
}

// files/ and info/ of a trash folder, where neither may be a symbolic link.
bool EnsureTrashParts(const QByteArray &trash)
{
    for (const char *part : {"files", "info"}) {
        const QByteArray path = Join(trash, part);
        struct stat st
        {
        };
        if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
            return false;
        if (!IsRealFolder(path, st))
            return false;
    }
    return true;
}

// Identity of the mount that holds a path (symbolic links followed).
struct MountKey
{
    bool Ok = false;
    dev_t Dev = 0;
    quint64 MountId = 0;
    bool operator==(const MountKey &o) const
    {
        return Ok && o.Ok && Dev == o.Dev && MountId == o.MountId;
    }
};

MountKey MountOf(const QByteArray &path)
{
    MountKey key;
    struct statx stx
    {
    };
    if (::statx(AT_FDCWD, path.constData(), AT_NO_AUTOMOUNT, STATX_INO | STATX_MNT_ID, &stx) != 0)
        return key;
    key.Ok = true;
    key.Dev = makedev(stx.stx_dev_major, stx.stx_dev_minor);
    key.MountId = (stx.stx_mask & STATX_MNT_ID) ? stx.stx_mnt_id : 0;
    return key;
}

QByteArray CanonicalFolder(const QByteArray &path)
{
    char *real = ::realpath(path.constData(), nullptr);
    if (!real)
        return {};
    QByteArray out(real);
    ::free(real);
    return out;
}

// The mount point of the file system that holds the canonical folder.
QByteArray TopDirOf(const QByteArray &canonicalFolder)
{
    const MountKey own = MountOf(canonicalFolder);
    if (!own.Ok)
        return {};
    QByteArray cur = canonicalFolder;
    while (cur != "/") {
        const qsizetype slash = cur.lastIndexOf('/');
        const QByteArray up = slash <= 0 ? QByteArray("/") : cur.left(slash);
        if (!(MountOf(up) == own))
            break;
        cur = up;
    }
    return cur;
}

bool WriteAll(int fd, const QByteArray &data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Renames without ever replacing an existing entry.
int RenameNoReplace(int fromFd, const char *from, int toFd, const char *to)
{
    if (::renameat2(fromFd, from, toFd, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // File systems without RENAME_NOREPLACE: the name was checked free when the
    // record was made exclusively, so check once more and rename.
    struct stat st
    {
    };
    if (::fstatat(toFd, to, &st, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return ::renameat(fromFd, from, toFd, to) == 0 ? 0 : errno;
}

// Moves the item into the trash folder under a free name, after its record.
// Returns 0 or the errno of the failure; on failure nothing is left behind.
int MoveIntoTrash(const QByteArray &trash, const ItemInParent &item, const QByteArray &infoPath)
{
    const UniqueFd files(
        ::open(Join(trash, "files").constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const UniqueFd info(
        ::open(Join(trash, "info").constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!files.Valid() || !info.Valid())
        return errno ? errno : EIO;

    // Leave room for ".<number>.trashinfo" within the longest name allowed.
    constexpr qsizetype kMaxBase = NAME_MAX - 21;
    const QByteArray base = item.Name.left(kMaxBase);
    const QByteArray record = TrashInfoText(infoPath, std::time(nullptr));
    for (int n = 1; n < 100000; ++n) {
        const QByteArray name =
            n == 1 && base.size() == item.Name.size() ? base : base + '.' + QByteArray::number(n);
        const QByteArray infoName = name + ".trashinfo";
        // The record is made exclusively first: it reserves the name.
        const int fd = ::openat(info.Get(), infoName.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        const bool written = WriteAll(fd, record);
        const bool closed = ::close(fd) == 0;
        if (!written || !closed) {
            ::unlinkat(info.Get(), infoName.constData(), 0);
            return EIO;
        }
        const int rc = RenameNoReplace(item.Parent.Get(), item.Name.constData(), files.Get(),
                                       name.constData());
        if (rc == 0)
            return 0;
        ::unlinkat(info.Get(), infoName.constData(), 0);
        if (rc != EEXIST) // an orphan in files/ holds the name: try the next one
            return rc;
    }
    return EEXIST;
}

// The item's ParentPath is canonical (OpenItemInScanTree makes it so).
bool MoveToVolumeTrash(const ItemInParent &item, const QByteArray &topdir)
{
    const QByteArray &folder = item.ParentPath;
    if (folder.isEmpty() || topdir.isEmpty())
        return false;
    QByteArray relative;
    if (folder == topdir)
        relative = item.Name;
    else if (topdir == "/" && folder.startsWith('/'))
        relative = Join(folder.mid(1), item.Name);
    else if (folder.startsWith(topdir + '/'))
        relative = Join(folder.mid(topdir.size() + 1), item.Name);
    else
        return false;
    const QByteArray trash = VolumeTrashFolder(topdir);
    return !trash.isEmpty() && MoveIntoTrash(trash, item, relative) == 0;
}

// Whether the folder is a mount point or holds one anywhere below it, by the
// mount table as it is now. Renaming such a folder into the trash would carry
// the mounted file systems along, and emptying the trash would delete their
// files. (The item's ParentPath is canonical, as the table's paths are.)
bool IsOrHoldsAMount(const ItemInParent &item, const struct stat &st)
{
    if (!S_ISDIR(st.st_mode))
        return false;
    struct statx parent
    {
    }, own{};
    constexpr int kFlags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT;
    if (::statx(item.Parent.Get(), "", AT_EMPTY_PATH | kFlags, STATX_MNT_ID, &parent) != 0 ||
        ::statx(item.Parent.Get(), item.Name.constData(), kFlags, STATX_MNT_ID, &own) != 0 ||
        parent.stx_dev_major != own.stx_dev_major || parent.stx_dev_minor != own.stx_dev_minor ||
        ((parent.stx_mask & own.stx_mask & STATX_MNT_ID) && parent.stx_mnt_id != own.stx_mnt_id))
        return true;
    const QByteArray folder = Join(item.ParentPath, item.Name);
    const QByteArray below = folder + '/';
    const std::vector<MountEntry> mounts = ReadMountInfo();
    if (mounts.empty())
        return true; // the table could not be read (it always lists "/")
    for (const MountEntry &mount : mounts) {
        if (mount.MountPoint == folder || mount.MountPoint.startsWith(below))
            return true;
    }
    return false;
}

} // namespace

QByteArray HomeTrashFolder()
{
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    if (dataHome.startsWith('/'))
        return Join(dataHome, "Trash");
    const QByteArray home = HomeFolder();
    return home.isEmpty() ? QByteArray() : Join(home, ".local/share/Trash");
}

QByteArray VolumeTrashFolder(const QByteArray &topdir)
{
    const QByteArray uid = QByteArray::number(::getuid());
    struct stat st
    {
    };

    // An administrator's shared .Trash: only a real folder with the sticky bit.
    const QByteArray shared = Join(topdir, ".Trash");
    if (IsRealFolder(shared, st) && (st.st_mode & S_ISVTX)) {
        const QByteArray own = Join(shared, uid);
        ::mkdir(own.constData(), 0700);
        if (IsRealFolder(own, st) && st.st_uid == ::getuid() && EnsureTrashParts(own))
            return own;
    }
    const QByteArray own = Join(topdir, ".Trash-" + uid);
    ::mkdir(own.constData(), 0700);
    if (IsRealFolder(own, st) && st.st_uid == ::getuid() && EnsureTrashParts(own))
        return own;
    return {};
}

bool MoveItemToVolumeTrash(const QString &path, const ScanRoots &roots, const QByteArray &topdir)
{
    const ItemInParent item = OpenItemInScanTree(roots, path);
    struct stat st
    {
    };
    if (!item.Parent.Valid() ||
        ::fstatat(item.Parent.Get(), item.Name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        IsOrHoldsAMount(item, st))
        return false;
    return MoveToVolumeTrash(item, CanonicalFolder(topdir));
}

bool MoveItemToTrash(const QString &path, const ScanRoots &roots)
{
    const ItemInParent item = OpenItemInScanTree(roots, path);
    struct stat st
    {
    };
    if (!item.Parent.Valid() ||
        ::fstatat(item.Parent.Get(), item.Name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        IsOrHoldsAMount(item, st))
        return false;

    const QByteArray home = HomeTrashFolder();
    const bool homeReady = EnsureFolderChain(home) && EnsureTrashParts(home);
    struct stat homeSt
    {
    };
    if (homeReady && ::stat(Join(home, "files").constData(), &homeSt) == 0 &&
        homeSt.st_dev == st.st_dev) {
        const int rc = MoveIntoTrash(home, item, Join(item.ParentPath, item.Name));
        if (rc == 0)
            return true;
        if (rc != EXDEV) // same file system but another mount: the volume's trash
            return false;
    } else if (!homeReady) {
        // Without a home trash, an item on the home trash's file system has no
        // trash at all (a volume trash is only for other file systems).
        QByteArray existing = home;
        while (existing.size() > 1 && ::stat(existing.constData(), &homeSt) != 0) {
            const qsizetype slash = existing.lastIndexOf('/');
            existing = slash > 0 ? existing.left(slash) : QByteArray("/");
        }
        if (::stat(existing.constData(), &homeSt) != 0 || homeSt.st_dev == st.st_dev)
            return false;
    }
    return MoveToVolumeTrash(item, TopDirOf(item.ParentPath));
}

bool MovePathsToTrash(const QStringList &paths, const ScanRoots &roots)
{
    bool all = true;
    for (const QString &path : paths) {
        if (!MoveItemToTrash(path, roots))
            all = false;
    }
    return all;
}

QByteArray TrashInfoText(const QByteArray &pathBytes, qint64 deletionTime)
{
    const std::time_t t = static_cast<std::time_t>(deletionTime);
    std::tm local{};
    ::localtime_r(&t, &local);
    char date[32] = {};
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    return "[Trash Info]\nPath=" + PercentEncodePath(pathBytes) +
           "\nDeletionDate=" + QByteArray(date) + '\n';
}

} // namespace qs::platform
