#include "PermanentDelete.h"

#include "FileActions.h"

#include <QByteArray>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace qs::platform {

namespace {

// What the walk needs to know of an entry, read without following links.
struct EntryStat
{
    bool Ok = false;
    bool IsDir = false;
    dev_t Dev = 0;
    ino_t Ino = 0;
    quint64 MountId = 0; // 0 when the kernel does not report it
};

EntryStat StatEntry(int dirFd, const char *name, int flags)
{
    EntryStat s;
    struct statx stx
    {
    };
    if (::statx(dirFd, name, flags | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_INO | STATX_MNT_ID,
                &stx) != 0)
        return s;
    s.Ok = true;
    s.IsDir = S_ISDIR(stx.stx_mode);
    s.Dev = makedev(stx.stx_dev_major, stx.stx_dev_minor);
    s.Ino = stx.stx_ino;
    s.MountId = (stx.stx_mask & STATX_MNT_ID) ? stx.stx_mnt_id : 0;
    return s;
}

bool SameFile(const EntryStat &a, const EntryStat &b)
{
    return a.Ok && b.Ok && a.Dev == b.Dev && a.Ino == b.Ino;
}

// Same file system and same mount: a folder on another mount (a mount point,
// bind mounts included) is never entered, like a reparse point.
bool SameMount(const EntryStat &a, const EntryStat &b)
{
    return a.Dev == b.Dev && a.MountId == b.MountId;
}

// The names in a folder, read whole before anything in it is removed, so that
// removing entries cannot disturb the listing.
bool ReadNames(int dirFd, std::vector<QByteArray> &names)
{
    const int copy = ::dup(dirFd);
    if (copy < 0)
        return false;
    DIR *dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return false;
    }
    ::rewinddir(dir);
    errno = 0;
    while (const dirent *e = ::readdir(dir)) {
        const char *n = e->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        names.emplace_back(n);
    }
    const bool ok = errno == 0;
    ::closedir(dir);
    return ok;
}

UniqueFd OpenSubfolder(int dirFd, const char *name, const EntryStat &expected)
{
    UniqueFd fd(::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // The entry may have been swapped for another folder since it was examined.
    if (fd.Valid() && !SameFile(StatEntry(fd.Get(), "", AT_EMPTY_PATH), expected))
        fd.Reset();
    return fd;
}

// One folder on the walk: its name in its parent, its identity, and the names
// still to remove.
struct Frame
{
    QByteArray Name;
    EntryStat Stat;
    std::vector<QByteArray> Names;
    size_t Next = 0;
    bool Failed = false;
};

// Empties and removes the folder `name` in `parentFd`. Only the current folder's
// descriptor is held; the walk climbs back through "..", checked against the
// folder it came from, so a tree moved under the walk is left alone.
bool RemoveFolderTree(int parentFd, const QByteArray &name, const EntryStat &rootStat)
{
    UniqueFd cur = OpenSubfolder(parentFd, name.constData(), rootStat);
    if (!cur.Valid())
        return false;
    std::vector<Frame> stack;
    stack.push_back(Frame{name, rootStat, {}, 0, false});
    stack.back().Failed = !ReadNames(cur.Get(), stack.back().Names);

    while (true) {
        Frame &f = stack.back();
        if (f.Next < f.Names.size()) {
            const QByteArray entry = std::move(f.Names[f.Next++]);
            const EntryStat s = StatEntry(cur.Get(), entry.constData(), AT_SYMLINK_NOFOLLOW);
            if (!s.Ok) {
                if (errno != ENOENT) // gone already is what was wanted
                    f.Failed = true;
                continue;
            }
            if (!s.IsDir) {
                if (::unlinkat(cur.Get(), entry.constData(), 0) != 0 && errno != ENOENT)
                    f.Failed = true;
                continue;
            }
            if (!SameMount(s, rootStat)) {
                // A mount point: removing the empty folder fails while it is mounted.
                if (::unlinkat(cur.Get(), entry.constData(), AT_REMOVEDIR) != 0)
                    f.Failed = true;
                continue;
            }
            UniqueFd child = OpenSubfolder(cur.Get(), entry.constData(), s);
            if (!child.Valid()) {
                f.Failed = true;
                continue;
            }
            Frame next{entry, s, {}, 0, false};
            next.Failed = !ReadNames(child.Get(), next.Names);
            cur = std::move(child);
            stack.push_back(std::move(next));
            continue;
        }

        // Every entry handled: climb to the parent and remove this folder.
        const Frame done = std::move(stack.back());
        stack.pop_back();
        if (stack.empty()) {
            cur.Reset();
            if (done.Failed)
                return false;
            return ::unlinkat(parentFd, done.Name.constData(), AT_REMOVEDIR) == 0;
        }
        UniqueFd up(::openat(cur.Get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!up.Valid() || !SameFile(StatEntry(up.Get(), "", AT_EMPTY_PATH), stack.back().Stat))
            return false; // the tree was moved while we walked it: stop touching it
        cur = std::move(up);
        if (done.Failed || ::unlinkat(cur.Get(), done.Name.constData(), AT_REMOVEDIR) != 0)
            stack.back().Failed = true;
    }
}

} // namespace

bool DeleteItemPermanently(const QString &path, const ScanRoots &roots)
{
    const ItemInParent item = OpenItemInScanTree(roots, path);
    if (!item.Parent.Valid())
        return false;
    const EntryStat s = StatEntry(item.Parent.Get(), item.Name.constData(), AT_SYMLINK_NOFOLLOW);
    if (!s.Ok)
        return false;
    if (!s.IsDir)
        return ::unlinkat(item.Parent.Get(), item.Name.constData(), 0) == 0;
    // A mount point would be emptied and then refuse to go: leave it whole.
    if (!SameMount(s, StatEntry(item.Parent.Get(), "", AT_EMPTY_PATH)))
        return false;
    return RemoveFolderTree(item.Parent.Get(), item.Name, s);
}

bool DeletePathsPermanently(const QStringList &paths, const ScanRoots &roots)
{
    bool all = true;
    for (const QString &path : paths) {
        if (!DeleteItemPermanently(path, roots))
            all = false;
    }
    return all;
}

} // namespace qs::platform
