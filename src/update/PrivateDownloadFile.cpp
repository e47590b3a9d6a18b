#include "PrivateDownloadFile.h"

#include "platform/FileNames.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace qs::update {

namespace {

QString SystemError(const QString &what, int error)
{
    return QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace

PrivateDownloadFile::~PrivateDownloadFile()
{
    Close();
}

bool PrivateDownloadFile::Create(const QString &parentFolder, const QString &fileName,
                                 QString *error)
{
    Close();
    QByteArray folderTemplate = platform::EncodeFileName(
        QString(parentFolder + QStringLiteral("/quiltspan-update-XXXXXX")));
    // mkdtemp makes a folder with a fresh name and mode 0700, or fails: never an existing one.
    if (::mkdtemp(folderTemplate.data()) == nullptr) {
        *error = SystemError(QStringLiteral("Cannot create folder %1").arg(parentFolder), errno);
        return false;
    }
    m_folder = platform::DecodeFileName(folderTemplate.toStdString());

    const int dirFd =
        ::open(folderTemplate.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0) {
        *error = SystemError(QStringLiteral("Cannot open folder %1").arg(m_folder), errno);
        return false;
    }
    const QByteArray name = platform::EncodeFileName(fileName);
    m_fd = ::openat(dirFd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0700);
    const int openError = errno;
    ::close(dirFd);
    m_path = m_folder + u'/' + fileName;
    if (m_fd < 0) {
        *error = SystemError(QStringLiteral("Cannot create file %1").arg(m_path), openError);
        return false;
    }
    return true;
}

bool PrivateDownloadFile::Write(QByteArrayView data, QString *error)
{
    const char *p = data.data();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(m_fd, p, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            *error = SystemError(QStringLiteral("Cannot write file %1").arg(m_path), errno);
            return false;
        }
        p += written;
        left -= written;
    }
    return true;
}

void PrivateDownloadFile::Close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void PrivateDownloadFile::Remove()
{
    Close();
    if (!m_path.isEmpty())
        ::unlink(platform::EncodeFileName(m_path).constData());
    if (!m_folder.isEmpty())
        ::rmdir(platform::EncodeFileName(m_folder).constData());
    m_path.clear();
    m_folder.clear();
}

} // namespace qs::update
