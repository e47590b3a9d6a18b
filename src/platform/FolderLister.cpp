#include "FolderLister.h"

#include "FileNames.h"

#include <cerrno>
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

} // namespace

void TFolderListing::Clear()
{
    Names.clear();
    Entries.clear();
    FileCount = FolderCount = FileNameBytes = 0;
}

TFolderHandle::TFolderHandle(TFolderHandle &&other) noexcept
    : FFd(other.FFd), FDev(other.FDev), FIno(other.FIno)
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
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) {
        ::close(fd);
        return h;
    }
    h.FFd = fd;
    h.FDev = st.st_dev;
    h.FIno = st.st_ino;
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
    const char *cname = nullptr;
    if (name.size() < sizeof local) {
        std::memcpy(local, name.data(), name.size());
        local[name.size()] = '\0';
        cname = local;
    } else {
        heap.assign(name);
        cname = heap.c_str();
    }
    return FromFd(::openat(FFd, cname, kDirFlags | O_NOFOLLOW));
}

TFolderHandle TFolderHandle::OpenParent(dev_t expectedDev, ino_t expectedIno) const
{
    if (FFd < 0)
        return {};
    TFolderHandle h = FromFd(::openat(FFd, "..", kDirFlags));
    // A folder renamed away during the scan has another parent now; never list
    // the wrong folder's remaining entries under this one.
    if (h.IsOpen() && (h.FDev != expectedDev || h.FIno != expectedIno))
        h.Close();
    return h;
}

bool TFolderHandle::ReadListing(TFolderListing &out, std::vector<char> &buffer) const
{
    out.Clear();
    if (FFd < 0)
        return false;
    if (buffer.size() < 64 * 1024)
        buffer.resize(256 * 1024);
    // Rewind: the same descriptor may be listed only once, but be safe.
    ::lseek(FFd, 0, SEEK_SET);
    for (;;) {
        const long n = ::syscall(SYS_getdents64, FFd, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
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
            if (d->d_type == DT_LNK) {
                e.Kind = TEntryKind::Skipped;
            } else {
                struct stat st
                {
                };
                if (::fstatat(FFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                    continue; // vanished since the listing was read
                if (S_ISLNK(st.st_mode)) {
                    e.Kind = TEntryKind::Skipped;
                } else if (S_ISDIR(st.st_mode)) {
                    e.Kind = st.st_dev == FDev ? TEntryKind::Folder : TEntryKind::Skipped;
                } else {
                    e.Kind = TEntryKind::File;
                    e.Size = st.st_size;
                    e.Modified = ModifiedOf(st);
                }
            }
            e.NameOffset = static_cast<quint32>(out.Names.size());
            e.NameLength = static_cast<quint16>(len);
            out.Names.append(name, len);
            if (e.Kind == TEntryKind::File) {
                ++out.FileCount;
                out.FileNameBytes += len;
            } else if (e.Kind == TEntryKind::Folder) {
                ++out.FolderCount;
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
