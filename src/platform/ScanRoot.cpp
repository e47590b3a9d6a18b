#include "ScanRoot.h"

#include "FileNames.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace qs::platform {

namespace {

std::atomic<bool> gNoOpenat2{false};

constexpr int kPathFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

struct Identity
{
    bool Ok = false;
    bool IsDir = false;
    dev_t Device = 0;
    ino_t Inode = 0;
    quint64 MountId = 0;
};

Identity IdentityOf(int dirFd, const char *name, int flags)
{
    Identity id;
    struct statx stx
    {
    };
    if (::statx(dirFd, name, flags | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_INO | STATX_MNT_ID,
                &stx) != 0)
        return id;
    id.Ok = true;
    id.IsDir = S_ISDIR(stx.stx_mode);
    id.Device = makedev(stx.stx_dev_major, stx.stx_dev_minor);
    id.Inode = stx.stx_ino;
    id.MountId = (stx.stx_mask & STATX_MNT_ID) ? stx.stx_mnt_id : 0;
    return id;
}

bool SameMount(const Identity &a, quint64 mountId, dev_t device)
{
    return a.Ok && a.Device == device && (a.MountId == 0 || mountId == 0 || a.MountId == mountId);
}

bool IsRoot(const Identity &id, const ScanRoot &root)
{
    return id.Ok && id.IsDir && id.Inode == root.Inode && SameMount(id, root.MountId, root.Device);
}

QByteArray StripTrailingSlashes(QByteArray bytes)
{
    while (bytes.size() > 1 && bytes.endsWith('/'))
        bytes.chop(1);
    return bytes;
}

QString StripTrailingSlashes(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

QByteArray JoinPath(const QByteArray &folder, const QByteArray &name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// The path of an open descriptor as the kernel names it; empty when /proc is
// missing or the folder was removed.
QByteArray PathOfFd(int fd)
{
    std::vector<char> buffer(PATH_MAX + 1);
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(link.constData(), buffer.data(), buffer.size());
    if (n <= 0 || size_t(n) >= buffer.size() || buffer[0] != '/')
        return {};
    const QByteArray path(buffer.data(), n);
    return path.endsWith(" (deleted)") ? QByteArray() : path;
}

long Openat2(int dirFd, const char *path, quint64 resolve)
{
    open_how how{};
    how.flags = kPathFlags;
    how.resolve = resolve;
    return ::syscall(SYS_openat2, dirFd, path, &how, sizeof how);
}

// Opens the folders `parts` one below the other from `from`, never through a
// link and never onto another mount than the root's.
UniqueFd OpenBeneath(int from, const std::vector<QByteArray> &parts, const ScanRoot &root)
{
    UniqueFd fd(::dup(from));
    size_t i = 0;
    while (fd.Valid() && i < parts.size()) {
        if (!gNoOpenat2.load(std::memory_order_relaxed)) {
            // As many components as fit in one call.
            QByteArray chunk = parts[i];
            size_t next = i + 1;
            while (next < parts.size() && chunk.size() + 1 + parts[next].size() < PATH_MAX)
                chunk += '/' + parts[next++];
            const long rc = Openat2(fd.Get(), chunk.constData(),
                                    RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH | RESOLVE_NO_XDEV |
                                        RESOLVE_NO_MAGICLINKS);
            if (rc >= 0) {
                fd = UniqueFd(int(rc));
                i = next;
                continue;
            }
            // Kernels before 5.6, or a sandbox that filters the call: the
            // component walk below is as strict.
            if (errno != ENOSYS && errno != EPERM && errno != E2BIG)
                return {};
            gNoOpenat2 = true;
        }
        UniqueFd child(::openat(fd.Get(), parts[i].constData(), kPathFlags | O_NOFOLLOW));
        const Identity id = child.Valid() ? IdentityOf(child.Get(), "", AT_EMPTY_PATH) : Identity{};
        if (!id.IsDir || !SameMount(id, root.MountId, root.Device))
            return {};
        fd = std::move(child);
        ++i;
    }
    return fd;
}

// The valid root with the longest path that holds `path`, and the components
// below it (empty for the root itself).
const ScanRoot *HoldingRoot(const ScanRoots &roots, const QString &path,
                            std::vector<QByteArray> &parts)
{
    const ScanRoot *best = nullptr;
    for (const ScanRoot &root : roots) {
        if (!root.IsValid() || (best && best->Path.size() >= root.Path.size()))
            continue;
        const bool holds =
            path == root.Path || (path.startsWith(root.Path) &&
                                  (root.Path.endsWith(u'/') || path.at(root.Path.size()) == u'/'));
        if (holds)
            best = &root;
    }
    if (!best)
        return nullptr;
    const QByteArray rest = EncodeFileName(QStringView(path).mid(best->Path.size()));
    for (const QByteArray &part : rest.split('/')) {
        if (part.isEmpty())
            continue;
        if (part == "." || part == ".." || part.contains('\0'))
            return nullptr;
        parts.push_back(part);
    }
    return best;
}

} // namespace

ScanRoot RecordScanRoot(const QString &path)
{
    ScanRoot root;
    root.Path = StripTrailingSlashes(path);
    const QByteArray bytes = EncodeFileName(path);
    if (bytes.isEmpty() || bytes.contains('\0'))
        return root;
    // The folder is opened once; its path and identity both come from that
    // descriptor, so a link swapped in between cannot make them disagree.
    const UniqueFd fd(::open(bytes.constData(), kPathFlags));
    if (!fd.Valid())
        return root;
    const Identity id = IdentityOf(fd.Get(), "", AT_EMPTY_PATH);
    if (!id.IsDir)
        return root;
    QByteArray canonical = PathOfFd(fd.Get());
    if (canonical.isEmpty()) {
        // Without /proc: resolve the path and check that it is the same folder.
        if (char *real = ::realpath(bytes.constData(), nullptr)) {
            canonical = real;
            ::free(real);
        }
        const Identity again = IdentityOf(AT_FDCWD, canonical.constData(), 0);
        if (canonical.isEmpty() || !again.Ok || again.Device != id.Device ||
            again.Inode != id.Inode)
            return root;
    }
    root.Canonical = canonical;
    root.Device = id.Device;
    root.Inode = id.Inode;
    root.MountId = id.MountId;
    return root;
}

ItemInParent OpenItemInScanTree(const ScanRoots &roots, const QString &path)
{
    ItemInParent item;
    std::vector<QByteArray> parts;
    const ScanRoot *root = HoldingRoot(roots, StripTrailingSlashes(path), parts);
    if (!root)
        return item;

    if (parts.empty()) {
        // The root itself: its canonical parent, where its name must still be
        // the scanned folder on the same mount as the parent (not a mount point).
        const QByteArray canonical = StripTrailingSlashes(root->Canonical);
        const qsizetype slash = canonical.lastIndexOf('/');
        if (canonical == "/" || slash < 0)
            return item;
        item.ParentPath = slash == 0 ? QByteArray("/") : canonical.left(slash);
        item.Name = canonical.mid(slash + 1);
        UniqueFd parent(::open(item.ParentPath.constData(), kPathFlags));
        if (!parent.Valid())
            return item;
        const Identity own = IdentityOf(parent.Get(), item.Name.constData(), AT_SYMLINK_NOFOLLOW);
        const Identity up = IdentityOf(parent.Get(), "", AT_EMPTY_PATH);
        if (!IsRoot(own, *root) || !SameMount(up, root->MountId, root->Device))
            return item;
        item.Parent = std::move(parent);
        return item;
    }

    const UniqueFd rootFd(::open(root->Canonical.constData(), kPathFlags));
    if (!rootFd.Valid() || !IsRoot(IdentityOf(rootFd.Get(), "", AT_EMPTY_PATH), *root))
        return item;
    item.Name = parts.back();
    parts.pop_back();
    UniqueFd parent = OpenBeneath(rootFd.Get(), parts, *root);
    if (!parent.Valid())
        return item;
    // A folder that is a mount point belongs to another file system: refused,
    // never emptied or moved.
    const Identity own = IdentityOf(parent.Get(), item.Name.constData(), AT_SYMLINK_NOFOLLOW);
    if (own.Ok && own.IsDir && !SameMount(own, root->MountId, root->Device))
        return item;
    item.ParentPath = root->Canonical;
    for (const QByteArray &part : parts)
        item.ParentPath = JoinPath(item.ParentPath, part);
    item.Parent = std::move(parent);
    return item;
}

void SetOpenat2DisabledForTesting(bool disabled)
{
    gNoOpenat2 = disabled;
}

} // namespace qs::platform
