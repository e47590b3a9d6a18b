/*
 * Makes private folders under a shared parent and works in them by descriptor. MakePrivateFolder
 * creates the folder, CreateNewFileIn makes files in it only under new names and never through a
 * link, and a flock on the folder's descriptor marks it in use. RemoveUnlockedPrivateFolders
 * clears what earlier runs left: it opens each candidate relative to the parent, checks owner and
 * mode on that descriptor, takes the lock, unlinks the files and then removes the folder. Failures
 * give strerror text in `error`.
 */
#include "PrivateFolder.h"

#include "FileNames.h"

#include <QDir>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qs::platform {

namespace {

QString ErrnoText(int err)
{
    // strerror gives bytes in the locale's encoding, so they are decoded as local 8-bit text.
    return QString::fromLocal8Bit(std::strerror(err));
}

} // namespace

QString MakePrivateFolder(const QString &parent, const QString &prefix, QString &error)
{
    // With parent "/tmp" and prefix "qs-", the pattern is "/tmp/qs-XXXXXX"; mkdtemp overwrites the
    // X's in this buffer, so it holds the new path afterwards.
    QByteArray pattern = EncodeFileName(QString(parent + u'/' + prefix)) +
                         QByteArray(kPrivateFolderSuffixLength, 'X');
    // mkdtemp makes a folder with a fresh name and mode 0700, or fails: never an
    // existing one.
    if (::mkdtemp(pattern.data()) == nullptr) {
        error = ErrnoText(errno);
        return {};
    }
    return DecodeFileName(pattern.toStdString());
}

UniqueFd OpenFolderNoFollow(const QString &path, QString &error)
{
    UniqueFd fd(
        ::open(EncodeFileName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.Valid())
        error = ErrnoText(errno);
    return fd;
}

UniqueFd CreateNewFileIn(const UniqueFd &folder, const QString &name, int mode, QString &error)
{
    UniqueFd fd(::openat(folder.Get(), EncodeFileName(name).constData(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!fd.Valid())
        error = ErrnoText(errno);
    return fd;
}

bool TryLockFolder(const UniqueFd &folder)
{
    return ::flock(folder.Get(), LOCK_EX | LOCK_NB) == 0;
}

bool WriteAll(const UniqueFd &file, QByteArrayView data, QString &error)
{
    const char *p = data.data();
    qsizetype left = data.size();
    // A write may take only part of the data, so the loop goes on from where the last write
    // stopped; a write interrupted by a signal is retried.
    while (left > 0) {
        const ssize_t written = ::write(file.Get(), p, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            error = ErrnoText(errno);
            return false;
        }
        p += written;
        left -= written;
    }
    return true;
}

bool RemoveFile(const QString &path)
{
    return ::unlink(EncodeFileName(path).constData()) == 0;
}

bool RemoveEmptyFolder(const QString &path)
{
    return ::rmdir(EncodeFileName(path).constData()) == 0;
}

void RemoveUnlockedPrivateFolders(const QString &parent, const QString &prefix)
{
    const UniqueFd parentFd(
        ::open(EncodeFileName(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parentFd.Valid())
        return;
    const QStringList names =
        QDir(parent).entryList({prefix + u'*'}, QDir::Dirs | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        // Names that match the prefix but are not exactly prefix plus suffix in length are
        // skipped.
        if (name.size() != prefix.size() + kPrivateFolderSuffixLength)
            continue;
        const QByteArray nameBytes = EncodeFileName(name);
        const UniqueFd folder(::openat(parentFd.Get(), nameBytes.constData(),
                                       O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!folder.Valid())
            continue;
        struct stat st = {};
        // Owner and mode come from the open descriptor, so the folder checked is the one that gets
        // locked and emptied.
        const bool ours = ::fstat(folder.Get(), &st) == 0 && st.st_uid == ::geteuid() &&
                          (st.st_mode & 07777) == 0700;
        // A folder in use holds the lock.
        if (!ours || !TryLockFolder(folder))
            continue;
        // Only files are removed; whatever else is in it (a folder) keeps it,
        // since the folder's own removal then fails.
        if (DIR *listing = ::fdopendir(::fcntl(folder.Get(), F_DUPFD_CLOEXEC, 0))) {
            // The listing reads a duplicate descriptor, which closedir closes; `folder` keeps its
            // own descriptor and lock for the unlinks and until this pass of the loop ends.
            while (const dirent *entry = ::readdir(listing)) {
                const std::string_view entryName(entry->d_name);
                if (entryName != "." && entryName != "..")
                    ::unlinkat(folder.Get(), entry->d_name, 0);
            }
            ::closedir(listing);
        }
        ::unlinkat(parentFd.Get(), nameBytes.constData(), AT_REMOVEDIR);
    }
}

} // namespace qs::platform
