#include "StreamFiles.h"

#include "FileNames.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

TWriteFile::~TWriteFile()
{
    if (FFd >= 0 && FFd != STDOUT_FILENO)
        ::close(FFd);
    if (!FTemporary.isEmpty())
        ::unlink(FTemporary.constData());
}

bool TWriteFile::Open(const QString &path, QString &error)
{
    if (path == QStringLiteral("-")) {
        FFd = STDOUT_FILENO;
        return true;
    }
    FTarget = EncodeFileName(path);
    struct stat st
    {
    };
    if (::stat(FTarget.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) {
            error = ErrnoText(EISDIR);
            return false;
        }
        // A device or a pipe (/dev/null, a FIFO): written to directly, never
        // replaced.
        FFd = ::open(FTarget.constData(), O_WRONLY | O_CLOEXEC);
        if (FFd < 0) {
            error = ErrnoText(errno);
            return false;
        }
        FDirect = true;
        return true;
    }
    // A new file in the target's folder, so the final rename stays on one file
    // system and replaces the target in one step.
    QByteArray pattern = FTarget + ".XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        error = ErrnoText(errno);
        return false;
    }
    // mkstemp makes the file readable by its owner only; give it the usual
    // permissions of a new file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    FFd = fd;
    FTemporary = pattern;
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
    if (FDirect) {
        const int fd = FFd;
        FFd = -1;
        if (::close(fd) != 0) {
            error = ErrnoText(errno);
            return false;
        }
        return true;
    }
    if (FFd < 0 || FTemporary.isEmpty()) {
        error = ErrnoText(EBADF);
        return false;
    }
    const int fd = FFd;
    FFd = -1;
    if (::fsync(fd) != 0 && errno != EINVAL) {
        error = ErrnoText(errno);
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0) {
        error = ErrnoText(errno);
        return false;
    }
    if (::rename(FTemporary.constData(), FTarget.constData()) != 0) {
        error = ErrnoText(errno);
        return false;
    }
    FTemporary.clear();
    return true;
}

} // namespace qs::platform
