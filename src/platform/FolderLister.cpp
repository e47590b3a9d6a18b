/*
 * Lists folders through open directory descriptors: raw getdents64 records are read, and each
 * entry is classified with at most one fstatat. TMountPoints holds the mount points below a
 * scanned folder as a tree of name components that the walk descends beside its folders.
 * TFolderHandle keeps a folder's device and inode with its descriptor. Children open with openat
 * and O_NOFOLLOW, and a parent is checked against the expected identity. ReadListing fills a
 * TFolderListing whose entries point into one shared name buffer.
 */
#include "FolderLister.h"

#include "FileNames.h"
#include "MountInfo.h"

#include <QList>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qs::platform {

namespace {

struct LinuxDirent64
{
    // Layout of the records getdents64 writes; d_name is NUL-terminated and d_reclen is the
    // distance to the next record.
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

FILETIME ModifiedOf(const struct stat &st)
{
    return FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

qint64 DiskSizeOf(const struct stat &st)
{
    // st_blocks counts 512-byte units whatever the file system's block size, so 8 blocks give 4096
    // bytes.
    return qint64(st.st_blocks) * 512;
}

// A name as a C string: in `local` when it fits, else in `heap`.
const char *CName(std::string_view name, char (&local)[256], std::string &heap)
{
    // The local buffer holds up to 255 bytes plus the NUL; longer names go to heap, which must
    // outlive the returned pointer.
    if (name.size() < sizeof local) {
        std::memcpy(local, name.data(), name.size());
        local[name.size()] = '\0';
        return local;
    }
    heap.assign(name);
    return heap.c_str();
}

} // namespace

TMountPoints TMountPoints::FromPaths(const QByteArray &folder,
                                     const std::vector<QByteArray> &mounts)
{
    TMountPoints result;
    QByteArray prefix = folder;
    // The added '/' makes "/a" match "/a/b" but not "/ab"; only mounts strictly below the folder
    // are taken.
    if (!prefix.endsWith('/'))
        prefix += '/';
    for (const QByteArray &mount : mounts) {
        if (!mount.startsWith(prefix) || mount.size() <= prefix.size())
            continue;
        Node *node = &result.FRoot;
        for (const QByteArray &part : mount.sliced(prefix.size()).split('/')) {
            if (part.isEmpty())
                continue;
            const std::string_view name(part.constData(), size_t(part.size()));
            auto it = std::find_if(node->Children.begin(), node->Children.end(),
                                   [&](const Node &n) { return n.Name == name; });
            if (it == node->Children.end()) {
                // Children are found by linear search and created on first use, so mounts "x/y"
                // and "x/z" share the node "x".
                node->Children.push_back(Node{std::string(name), false, {}});
                it = node->Children.end() - 1;
            }
            node = &*it;
        }
        if (node != &result.FRoot)
            node->IsMountPoint = true;
    }
    return result;
}

TMountPoints TMountPoints::Below(const QByteArray &folder)
{
    if (folder.isEmpty())
        return {};
    return FromPaths(folder, MountPointsBelow(ReadMountInfo(), folder));
}

const TMountPoints::Node *TMountPoints::Child(const Node *folder, std::string_view name)
{
    if (!folder)
        return nullptr;
    for (const Node &n : folder->Children)
        if (n.Name == name)
            return n.Children.empty() ? nullptr : &n;
    return nullptr;
}

bool TMountPoints::IsMountPoint(const Node *folder, std::string_view name)
{
    if (!folder)
        return false;
    for (const Node &n : folder->Children)
        if (n.Name == name)
            return n.IsMountPoint;
    return false;
}

void TFolderListing::Clear()
{
    Names.clear();
    Entries.clear();
    Folders.clear();
    FileCount = FolderCount = FileNameBytes = 0;
    ReadFailed = false;
}

TFolderHandle::TFolderHandle(TFolderHandle &&other) noexcept
    : FFd(other.FFd), FDev(other.FDev), FIno(other.FIno), FSize(other.FSize),
      FDiskSize(other.FDiskSize)
{
    other.FFd = -1;
}

TFolderHandle &TFolderHandle::operator=(TFolderHandle &&other) noexcept
{
    if (this != &other) {
        Close();
        FFd = other.FFd;
        FDev = other.FDev;
        FIno = other.FIno;
        FSize = other.FSize;
        FDiskSize = other.FDiskSize;
        other.FFd = -1;
    }
    return *this;
}

void TFolderHandle::Close()
{
    if (FFd >= 0) {
        ::close(FFd);
        FFd = -1;
    }
}

TFolderHandle TFolderHandle::FromFd(int fd)
{
    TFolderHandle h;
    if (fd < 0)
        return h;
    struct stat st
    {
    };
    // The descriptor is owned from here: after a failed fstat or for a non-folder it is closed and
    // an empty handle returned.
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) {
        ::close(fd);
        return h;
    }
    h.FFd = fd;
    h.FDev = st.st_dev;
    h.FIno = st.st_ino;
    h.FSize = st.st_size;
    h.FDiskSize = DiskSizeOf(st);
    return h;
}

TFolderHandle TFolderHandle::OpenPath(const QString &path)
{
    const QByteArray bytes = EncodeFileName(path);
    return FromFd(::open(bytes.constData(), kDirFlags));
}

TFolderHandle TFolderHandle::OpenChild(std::string_view name) const
{
    if (FFd < 0)
        return {};
    char local[256];
    std::string heap;
    // O_NOFOLLOW makes openat fail on a symbolic link, so a link named like a child folder is
    // never entered.
    return FromFd(::openat(FFd, CName(name, local, heap), kDirFlags | O_NOFOLLOW));
}

bool TFolderHandle::EntrySizes(std::string_view name, qint64 &size, qint64 &diskSize) const
{
    char local[256];
    std::string heap;
    struct stat st
    {
    };
    if (FFd < 0 || ::fstatat(FFd, CName(name, local, heap), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    size = st.st_size;
    diskSize = DiskSizeOf(st);
    return true;
}

TFolderHandle TFolderHandle::OpenParent(dev_t expectedDev, ino_t expectedIno) const
{
    if (FFd < 0)
        return {};
    // ".." is resolved from the descriptor itself, not from the path the walk took down.
    TFolderHandle h = FromFd(::openat(FFd, "..", kDirFlags));
    // A folder renamed away during the scan has another parent now; never list
    // the wrong folder's remaining entries under this one.
    if (h.IsOpen() && (h.FDev != expectedDev || h.FIno != expectedIno))
        h.Close();
    return h;
}

QByteArray TFolderHandle::CanonicalPath() const
{
    if (FFd < 0)
        return {};
    char link[64];
    // The kernel shows the descriptor's current path as this link's target; a target that does not
    // start with '/' yields an empty result.
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", FFd);
    QByteArray target(4096, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::readlink(link, target.data(), size_t(target.size()));
        if (n < 0)
            return {};
        // readlink neither NUL-terminates nor reports truncation, so a result filling the buffer
        // may be cut; the buffer doubles and the read repeats.
        if (n < target.size()) {
            target.truncate(n);
            return target.startsWith('/') ? target : QByteArray();
        }
        target.resize(target.size() * 2);
    }
}

bool TFolderHandle::ReadListing(TFolderListing &out, std::vector<char> &buffer,
                                const TMountPoints::Node *mounts) const
{
    out.Clear();
    if (FFd < 0)
        return false;
    // A buffer under 64 KiB is grown to 256 KiB; a larger caller buffer is reused as is.
    if (buffer.size() < 64 * 1024)
        buffer.resize(256 * 1024);
    // Rewind: the same descriptor may be listed only once, but be safe.
    ::lseek(FFd, 0, SEEK_SET);
    for (;;) {
        const long n = ::syscall(SYS_getdents64, FFd, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            out.ReadFailed = true;
            // A read error after some records keeps them and sets ReadFailed; with nothing read,
            // false is returned.
            return !out.Entries.empty();
        }
        if (n == 0)
            break;
        for (long pos = 0; pos < n;) {
            const auto *d = reinterpret_cast<const LinuxDirent64 *>(buffer.data() + pos);
            pos += d->d_reclen;
            const char *name = d->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            TFolderEntry e;
            const size_t len = std::strlen(name);
            // Mount points from the table take precedence over d_type and are recorded without a
            // stat.
            if (mounts && TMountPoints::IsMountPoint(mounts, {name, len})) {
                e.Kind = TEntryKind::MountPoint;
            } else if (d->d_type == DT_DIR) {
                // The walk opens it and checks its device on the descriptor.
                e.Kind = TEntryKind::Folder;
            } else {
                // Anything not reported as a folder, including DT_UNKNOWN, is stat'ed without
                // following links.
                struct stat st
                {
                };
                if (::fstatat(FFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                    if (errno == ENOENT)
                        continue; // vanished since the listing was read
                    e.Kind = TEntryKind::Unreadable;
                } else if (S_ISLNK(st.st_mode)) {
                    e.Kind = TEntryKind::Link;
                    e.Size = st.st_size;
                    e.DiskSize = DiskSizeOf(st);
                } else if (S_ISDIR(st.st_mode)) {
                    // A folder on another device than this one is a mount point the table did not
                    // list.
                    e.Kind = st.st_dev == FDev ? TEntryKind::Folder : TEntryKind::MountPoint;
                } else {
                    e.Kind = TEntryKind::File;
                    // The S_IFMT bits shifted down to four bits: a FIFO (S_IFIFO, octal 0010000)
                    // gives 1.
                    e.TypeBits = quint8((st.st_mode & S_IFMT) >> 12);
                    e.Size = st.st_size;
                    e.DiskSize = DiskSizeOf(st);
                    e.Modified = ModifiedOf(st);
                    e.Inode = st.st_ino;
                    e.Links = quint32(std::min<nlink_t>(st.st_nlink, 0xFFFFFFFF));
                }
            }
            // Names are appended back to back without terminators; each entry finds its name by
            // offset and length into Names.
            e.NameOffset = static_cast<quint32>(out.Names.size());
            e.NameLength = static_cast<quint16>(len);
            out.Names.append(name, len);
            if (e.Kind == TEntryKind::File) {
                ++out.FileCount;
                out.FileNameBytes += len;
            } else if (e.Kind == TEntryKind::Folder) {
                ++out.FolderCount;
                // Folders records each folder's index in Entries, which is its position just
                // before push_back.
                out.Folders.push_back(static_cast<quint32>(out.Entries.size()));
            }
            out.Entries.push_back(e);
        }
    }
    return true;
}

bool FolderExists(const QString &path)
{
    struct stat st
    {
    };
    const QByteArray bytes = EncodeFileName(path);
    return ::stat(bytes.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace qs::platform
