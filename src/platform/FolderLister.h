// Listing folders on Linux: openat + getdents64 with a large buffer, then one
// fstatat per entry without following links.
//
// A folder is read whole before the caller recurses, so its descriptor can be
// closed early: a chain of folders thousands of levels deep must not hold one
// descriptor per level. Each entry is classified the way the scanner needs it:
// a folder to enter, a file to count, or something neither entered nor counted
// (a symbolic link, or a folder on another file system: a mount point).
//
// Mount points below the scan root are known by name from the mount table
// before the walk (TMountPoints) and skipped without an fstatat, which would ask
// the mounted file system and can block for as long as a network server is
// gone. A folder that the kernel lists as one (d_type) is not stat'ed either:
// the walk opens it and reads its identity from the open descriptor.
#pragma once

#include "Clock.h"

#include <QString>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace qs::platform {

// What an entry is to the scan: a file to count, a folder to enter, or one of
// the entries that are neither entered nor counted: a symbolic link, a mount
// point (a folder on another file system), or an entry that could not be
// examined.
enum class TEntryKind : quint8 { File, Folder, Link, MountPoint, Unreadable };

struct TFolderEntry
{
    quint32 NameOffset = 0; // into TFolderListing::Names
    quint16 NameLength = 0;
    TEntryKind Kind = TEntryKind::File;
    quint8 TypeBits = 0;   // files: the file-type bits of st_mode (0170000), shifted down 12
    quint32 Links = 1;     // files: names of the inode (st_nlink, held at 2^32-1)
    qint64 Size = 0;       // apparent size (st_size); files and links
    qint64 DiskSize = 0;   // st_blocks x 512; files and links
    FILETIME Modified = 0; // last-write time
    quint64 Inode = 0;     // files

    quint32 Type() const { return quint32(TypeBits) << 12; }
};

// The entries of one folder in listing order, "." and ".." left out.
struct TFolderListing
{
    std::string Names;
    std::vector<TFolderEntry> Entries;
    std::vector<quint32> Folders; // indexes of the folder entries, in order
    size_t FileCount = 0;
    size_t FolderCount = 0;
    size_t FileNameBytes = 0; // total length of the files' names
    bool ReadFailed = false;  // the listing stopped early on an error

    std::string_view NameOf(const TFolderEntry &e) const
    {
        return std::string_view(Names).substr(e.NameOffset, e.NameLength);
    }
    void Clear();
};

// The mount points strictly below a folder, as a tree of names from that folder
// down: a walk carries the node of the folder it lists (null almost everywhere)
// and skips the names that are mount points.
class TMountPoints
{
public:
    struct Node
    {
        std::string Name;
        bool IsMountPoint = false;
        std::vector<Node> Children;
    };

    // From the mount table; `folder` is canonical (no links), raw bytes.
    static TMountPoints Below(const QByteArray &folder);
    // For tests and for callers that read the table themselves.
    static TMountPoints FromPaths(const QByteArray &folder, const std::vector<QByteArray> &mounts);

    // The node of the folder itself; null when no mount point lies below it.
    const Node *Root() const { return FRoot.Children.empty() ? nullptr : &FRoot; }
    // The node of a sub-folder; null when no mount point lies below it.
    static const Node *Child(const Node *folder, std::string_view name);
    // Whether `name` in the folder is a mount point.
    static bool IsMountPoint(const Node *folder, std::string_view name);

private:
    Node FRoot;
};

// An open folder: a descriptor plus the identity of the folder it names.
class TFolderHandle
{
public:
    TFolderHandle() = default;
    ~TFolderHandle() { Close(); }
    TFolderHandle(TFolderHandle &&other) noexcept;
    TFolderHandle &operator=(TFolderHandle &&other) noexcept;
    TFolderHandle(const TFolderHandle &) = delete;
    TFolderHandle &operator=(const TFolderHandle &) = delete;

    // Opens the folder a path names; a symbolic link here is followed (the
    // folder the user asked to scan may itself be a link).
    static TFolderHandle OpenPath(const QString &path);
    // Opens a sub-folder by its listed name, never through a link.
    TFolderHandle OpenChild(std::string_view name) const;
    // Opens ".." and checks that it is the expected folder; closed handle if not.
    TFolderHandle OpenParent(dev_t expectedDev, ino_t expectedIno) const;

    bool IsOpen() const { return FFd >= 0; }
    dev_t Device() const { return FDev; }
    ino_t Inode() const { return FIno; }
    // The folder's own sizes (st_size, st_blocks x 512), read when it was opened.
    qint64 Size() const { return FSize; }
    qint64 DiskSize() const { return FDiskSize; }
    void Close();

    // The sizes of an entry of this folder, without following a link: for a
    // sub-folder that cannot be opened. False when it cannot be examined.
    bool EntrySizes(std::string_view name, qint64 &size, qint64 &diskSize) const;

    // The folder's path as the kernel knows it (links resolved); empty when
    // it cannot be read.
    QByteArray CanonicalPath() const;

    // Reads the whole listing (reusing the caller's buffers). False when the
    // folder cannot be read; entries gathered before a read error are kept
    // (then true, with `ReadFailed` set).
    // Names that `mounts` marks as mount points are skipped without a stat.
    bool ReadListing(TFolderListing &out, std::vector<char> &buffer,
                     const TMountPoints::Node *mounts = nullptr) const;

private:
    static TFolderHandle FromFd(int fd);
    int FFd = -1;
    dev_t FDev = 0;
    ino_t FIno = 0;
    qint64 FSize = 0;
    qint64 FDiskSize = 0;
};

// Whether a path names an existing folder (following links).
bool FolderExists(const QString &path);

} // namespace qs::platform
