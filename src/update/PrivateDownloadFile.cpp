#include "PrivateDownloadFile.h"

#include "platform/FileNames.h"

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

namespace qs::update {

namespace {

constexpr char kFolderPrefix[] = "quiltspan-update-";
// mkdtemp replaces six X's.
constexpr int kFolderSuffixLength = 6;

QString SystemError(const QString &what, int error)
{
    return QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace

PrivateDownloadFile::~PrivateDownloadFile()
{
    Close();
    if (FFolderFd >= 0)
        ::close(FFolderFd);
}

bool PrivateDownloadFile::Create(const QString &parentFolder, const QString &fileName,
                                 QString *error)
{
    Close();
    QByteArray folderTemplate = platform::EncodeFileName(
        QString(parentFolder + u'/' + QLatin1String(kFolderPrefix) + QStringLiteral("XXXXXX")));
    // mkdtemp makes a folder with a fresh name and mode 0700, or fails: never an existing one.
    if (::mkdtemp(folderTemplate.data()) == nullptr) {
        *error = SystemError(QStringLiteral("Cannot create folder %1").arg(parentFolder), errno);
        return false;
    }
    FFolder = platform::DecodeFileName(folderTemplate.toStdString());

    const int dirFd =
        ::open(folderTemplate.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0) {
        *error = SystemError(QStringLiteral("Cannot open folder %1").arg(FFolder), errno);
        return false;
    }
    const QByteArray name = platform::EncodeFileName(fileName);
    FFd = ::openat(dirFd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                   0700);
    const int openError = errno;
    // The lock lasts as long as this object (or the process): RemoveLeftovers of
    // another instance skips the folder meanwhile.
    ::flock(dirFd, LOCK_EX | LOCK_NB);
    FFolderFd = dirFd;
    FPath = FFolder + u'/' + fileName;
    if (FFd < 0) {
        *error = SystemError(QStringLiteral("Cannot create file %1").arg(FPath), openError);
        return false;
    }
    return true;
}

bool PrivateDownloadFile::Write(QByteArrayView data, QString *error)
{
    const char *p = data.data();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(FFd, p, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            *error = SystemError(QStringLiteral("Cannot write file %1").arg(FPath), errno);
            return false;
        }
        p += written;
        left -= written;
    }
    return true;
}

void PrivateDownloadFile::Close()
{
    if (FFd >= 0) {
        ::close(FFd);
        FFd = -1;
    }
}

void PrivateDownloadFile::Remove()
{
    Close();
    if (!FPath.isEmpty())
        ::unlink(platform::EncodeFileName(FPath).constData());
    if (!FFolder.isEmpty())
        ::rmdir(platform::EncodeFileName(FFolder).constData());
    FPath.clear();
    FFolder.clear();
    if (FFolderFd >= 0) {
        ::close(FFolderFd);
        FFolderFd = -1;
    }
}

void PrivateDownloadFile::RemoveLeftovers(const QString &parentFolder)
{
    const QByteArray parentBytes = platform::EncodeFileName(parentFolder);
    const int parentFd = ::open(parentBytes.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0)
        return;
    const QStringList names = QDir(parentFolder)
                                  .entryList({QLatin1String(kFolderPrefix) + u'*'},
                                             QDir::Dirs | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (name.size() != qsizetype(sizeof kFolderPrefix - 1 + kFolderSuffixLength))
            continue;
        const QByteArray nameBytes = platform::EncodeFileName(name);
        const int folderFd = ::openat(parentFd, nameBytes.constData(),
                                      O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folderFd < 0)
            continue;
        struct stat st = {};
        const bool ours =
            ::fstat(folderFd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 07777) == 0700;
        // A download in progress holds the lock.
        if (!ours || ::flock(folderFd, LOCK_EX | LOCK_NB) != 0) {
            ::close(folderFd);
            continue;
        }
        // The folder holds the installer only; whatever else is in it (a folder) keeps
        // it, since rmdir then fails.
        if (DIR *listing = ::fdopendir(::fcntl(folderFd, F_DUPFD_CLOEXEC, 0))) {
            while (const dirent *entry = ::readdir(listing)) {
                const std::string_view entryName(entry->d_name);
                if (entryName != "." && entryName != "..")
                    ::unlinkat(folderFd, entry->d_name, 0);
            }
            ::closedir(listing);
        }
        ::close(folderFd);
        ::unlinkat(parentFd, nameBytes.constData(), AT_REMOVEDIR);
    }
    ::close(parentFd);
}

} // namespace qs::update
