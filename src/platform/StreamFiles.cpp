#include "StreamFiles.h"

#include "FileNames.h"
#include "TemporaryFileCleanup.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace qs::platform {

namespace {

QString ErrnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

} // namespace

// --- TReadFile ---------------------------------------------------------------

TReadFile::~TReadFile()
{
    if (FOwned && FFd >= 0)
        ::close(FFd);
}

bool TReadFile::Open(const QString &path, QString &error)
{
    if (path == QStringLiteral("-")) {
        FFd = STDIN_FILENO;
        FOwned = false;
        return true;
    }
    const QByteArray bytes = EncodeFileName(path);
    const int fd = ::open(bytes.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = ErrnoText(errno);
        return false;
    }
    struct stat st
    {
    };
    if (::fstat(fd, &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            ::close(fd);
            error = ErrnoText(EISDIR);
            return false;
        }
        if (S_ISREG(st.st_mode))
            FSize = st.st_size;
    }
    FFd = fd;
    FOwned = true;
    return true;
}

qint64 TReadFile::Read(char *buffer, size_t capacity)
{
    for (;;) {
        const ssize_t n = ::read(FFd, buffer, capacity);
        if (n >= 0)
            return n;
        if (errno == EINTR)
            continue;
        FError = ErrnoText(errno);
        return -1;
    }
}

// --- TWriteFile --------------------------------------------------------------

namespace {

// Why a target that exists cannot be replaced; empty for a regular file.
QString RefusalOf(mode_t mode)
{
    if (S_ISREG(mode) || S_ISLNK(mode))
        return {};
    if (S_ISDIR(mode))
        return ErrnoText(EISDIR);
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("it is a device, not a regular file");
    if (S_ISFIFO(mode))
        return QStringLiteral("it is a pipe (FIFO), not a regular file");
    if (S_ISSOCK(mode))
        return QStringLiteral("it is a socket, not a regular file");
    return QStringLiteral("it is not a regular file");
}

// Six random letters and digits.
QByteArray RandomSuffix()
{
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[6] = {};
    if (::getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
        // Without the kernel's randomness the names are only less unpredictable;
        // O_EXCL still keeps them from meeting an existing file.
        quint64 seed = static_cast<quint64>(::getpid()) * 0x9E3779B97F4A7C15ULL ^
                       static_cast<quint64>(std::time(nullptr)) ^
                       reinterpret_cast<quintptr>(&random);
        for (unsigned char &b : random) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            b = static_cast<unsigned char>(seed >> 56);
        }
    }
    QByteArray out(6, '0');
    for (int i = 0; i < 6; ++i)
        out[i] = kChars[random[i] % (sizeof kChars - 1)];
    return out;
}

} // namespace

TWriteFile::~TWriteFile()
{
    Discard();
}

void TWriteFile::Discard()
{
    if (FFd >= 0 && FFd != STDOUT_FILENO)
        ::close(FFd);
    FFd = -1;
    if (!FTemporary.isEmpty())
        ::unlinkat(FFolder.Get(), FTemporary.constData(), 0);
    FTemporary.clear();
    ForgetTemporaryFile(std::exchange(FCleanupSlot, -1));
}

bool TWriteFile::Open(const QString &path, QString &error)
{
    if (path == QStringLiteral("-")) {
        FFd = STDOUT_FILENO;
        return true;
    }
    if (path.endsWith(u'/')) {
        error = ErrnoText(EISDIR);
        return false;
    }
    ItemInParent item = OpenItemParent(path);
    if (item.Name.isEmpty() || item.Name == "." || item.Name == "..") {
        error = ErrnoText(path.isEmpty() ? ENOENT : EISDIR);
        return false;
    }
    if (!item.Parent.Valid()) {
        error = ErrnoText(errno ? errno : ENOENT);
        return false;
    }
    FFolder = std::move(item.Parent);
    FName = item.Name;

    // The target's own entry, never followed: a link there is replaced, and
    // nothing that is not a regular file is written to or replaced.
    struct stat st
    {
    };
    const bool exists = ::fstatat(FFolder.Get(), FName.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT) {
        error = ErrnoText(errno);
        return false;
    }
    if (exists) {
        error = RefusalOf(st.st_mode);
        if (!error.isEmpty())
            return false;
    }

    // A new file in the target's folder, so the final rename stays on one file
    // system and replaces the target in one step. Made exclusively and readable
    // by its owner only until its permissions are set.
    const QByteArray base = FName.left(NAME_MAX - 7) + '.';
    const TSignalsHeld held; // until the file is remembered for removal
    int fd = -1;
    QByteArray name;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        name = base + RandomSuffix();
        fd = ::openat(FFolder.Get(), name.constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) {
            error = ErrnoText(errno);
            return false;
        }
    }
    if (fd < 0) {
        error = ErrnoText(EEXIST);
        return false;
    }
    FFd = fd;
    FTemporary = name;
    FCleanupSlot = RememberTemporaryFile(FFolder.Get(), FTemporary);

    mode_t mode;
    if (exists && S_ISREG(st.st_mode)) {
        // Replacing a file keeps who owns it and who may read it (a private
        // 0600 file stays private). Only root, or the owner keeping the group,
        // can hand the file on; otherwise it is ours, with the old permissions.
        mode = st.st_mode & 0777;
        if ((st.st_uid != ::geteuid() || st.st_gid != ::getegid()) &&
            ::fchown(fd, st.st_uid, st.st_gid) != 0 &&
            ::fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) {
            // Neither: the new file stays ours.
        }
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0) {
        error = ErrnoText(errno);
        Discard();
        return false;
    }
    return true;
}

bool TWriteFile::Write(const char *data, size_t size, QString &error)
{
    while (size > 0) {
        const ssize_t n = ::write(FFd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = ErrnoText(errno);
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool TWriteFile::Commit(QString &error)
{
    if (FFd == STDOUT_FILENO)
        return true;
    if (FFd < 0 || FTemporary.isEmpty()) {
        error = ErrnoText(EBADF);
        return false;
    }
    const int fd = std::exchange(FFd, -1);
    if (::fsync(fd) != 0 && errno != EINVAL) {
        error = ErrnoText(errno);
        ::close(fd);
        Discard();
        return false;
    }
    if (::close(fd) != 0) {
        error = ErrnoText(errno);
        Discard();
        return false;
    }
    // rename replaces the entry itself, whatever it is now: it never writes
    // through a link or into a device that took the name meanwhile.
    if (::renameat(FFolder.Get(), FTemporary.constData(), FFolder.Get(), FName.constData()) != 0) {
        error = ErrnoText(errno);
        Discard();
        return false;
    }
    FTemporary.clear();
    ForgetTemporaryFile(std::exchange(FCleanupSlot, -1));
    // The new name on disk too, so a crash right after saving finds the file.
    ::fsync(FFolder.Get());
    return true;
}

} // namespace qs::platform
