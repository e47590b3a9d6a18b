// Listing folders on Linux: openat + getdents64 with a large buffer, then one
// fstatat per entry without following links.
//
// A folder is read whole before the caller recurses, so its descriptor can be
// closed early: a chain of folders thousands of levels deep must not hold one
// descriptor per level. Each entry is classified the way the scanner needs it:
// a folder to enter, a file to count, or something neither entered nor counted
// (a symbolic link, or a folder on another file system: a mount point).
#pragma once

#include "Clock.h"

#include <QString>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace qs::platform {

enum class TEntryKind : quint8 { File, Folder, Skipped };

struct TFolderEntry
{
    quint32 NameOffset = 0; // into TFolderListing::Names
    quint16 NameLength = 0;
    TEntryKind Kind = TEntryKind::File;
    qint64 Size = 0;       // apparent size (st_size)
    FILETIME Modified = 0; // last-write time
};

// The entries of one folder in listing order, "." and ".." left out.
struct TFolderListing
{
    std::string Names;
    std::vector<TFolderEntry> Entries;
    size_t FileCount = 0;
    size_t FolderCount = 0;
    size_t FileNameBytes = 0; // total length of the files' names

    std::string_view NameOf(const TFolderEntry &e) const
    {
        return std::string_view(Names).substr(e.NameOffset, e.NameLength);
    }
    void Clear();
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
    void Close();

    // Reads the whole listing (reusing the caller's buffers). False when the
    // folder cannot be read; entries gathered before a read error are kept.
    bool ReadListing(TFolderListing &out, std::vector<char> &buffer) const;

private:
    static TFolderHandle FromFd(int fd);
    int FFd = -1;
    dev_t FDev = 0;
    ino_t FIno = 0;
};

// Whether a path names an existing folder (following links).
bool FolderExists(const QString &path);

} // namespace qs::platform
