#include "RegularFile.h"

#include "FileActions.h"
#include "FileNames.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qs::platform {

std::optional<QByteArray> ReadRegularFile(const QString &path, qint64 maxBytes)
{
    const QByteArray bytes = EncodeFileName(path);
    if (bytes.isEmpty() || bytes.contains('\0') || maxBytes < 0)
        return std::nullopt;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const UniqueFd fd(::open(bytes.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.Valid())
        return std::nullopt;
    struct stat st
    {
    };
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxBytes)
        return std::nullopt;
    // One byte more than allowed is asked for, so a file that grew since the
    // check is refused rather than cut.
    QByteArray data(qsizetype(st.st_size) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    while (true) {
        if (filled == data.size()) {
            if (filled > maxBytes)
                return std::nullopt;
            data.resize(qMin<qint64>(maxBytes + 1, filled * 2 + 4096));
        }
        const ssize_t n = ::read(fd.Get(), data.data() + filled, size_t(data.size() - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        filled += n;
    }
    if (filled > maxBytes)
        return std::nullopt;
    data.truncate(filled);
    return data;
}

} // namespace qs::platform
