#include "ResourceUse.h"

#include <QByteArray>
#include <QList>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

namespace qs::platform {

namespace {

// Nice value of background threads: a weight of about a tenth of the window's
// thread, so it keeps a core to itself when it needs one.
constexpr int kBackgroundNice = 10;
constexpr int kLargeBlockBytes = 1024 * 1024;

// A small file of /proc or /sys, whole; empty when it cannot be read.
QByteArray ReadSmallFile(const char *path)
{
    QByteArray out;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return out;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || out.size() > (1 << 20))
            break;
        out.append(buffer, n);
    }
    ::close(fd);
    return out;
}

qint64 Least(qint64 a, qint64 b)
{
    if (a < 0)
        return b;
    if (b < 0)
        return a;
    return std::min(a, b);
}

// Room under RLIMIT_AS: the limit less the address space mapped now.
qint64 AddressSpaceLeft()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return -1;
    const QList<QByteArray> fields = ReadSmallFile("/proc/self/statm").split(' ');
    bool ok = false;
    const qint64 pages = fields.isEmpty() ? 0 : fields.first().toLongLong(&ok);
    if (!ok)
        return -1;
    const qint64 used = pages * ::sysconf(_SC_PAGESIZE);
    const qint64 cap = qint64(std::min<rlim_t>(limit.rlim_cur, rlim_t(INT64_MAX)));
    return std::max<qint64>(0, cap - used);
}

// Room under the memory.max of the process's cgroup (v2) and of its parents.
qint64 ControlGroupLeft()
{
    const QByteArray self = ReadSmallFile("/proc/self/cgroup");
    const qsizetype at = self.indexOf("0::/");
    if (at < 0 || (at > 0 && self.at(at - 1) != '\n'))
        return -1;
    QByteArray group = self.mid(at + 3);
    group.truncate(group.indexOf('\n') < 0 ? group.size() : group.indexOf('\n'));
    qint64 left = -1;
    for (;;) {
        const QByteArray folder = "/sys/fs/cgroup" + (group == "/" ? QByteArray() : group);
        const QByteArray max = ReadSmallFile((folder + "/memory.max").constData()).trimmed();
        bool okMax = false, okCurrent = false;
        const qint64 cap = max.toLongLong(&okMax);
        const qint64 current = ReadSmallFile((folder + "/memory.current").constData())
                                   .trimmed()
                                   .toLongLong(&okCurrent);
        if (okMax && okCurrent)
            left = Least(left, std::max<qint64>(0, cap - current));
        if (group == "/" || group.isEmpty())
            break;
        const qsizetype slash = group.lastIndexOf('/');
        group = slash <= 0 ? QByteArray("/") : group.left(slash);
    }
    return left;
}

} // namespace

qint64 MemAvailableOf(QByteArrayView meminfo)
{
    for (const QByteArray &line :
         QByteArray::fromRawData(meminfo.data(), meminfo.size()).split('\n')) {
        if (!line.startsWith("MemAvailable:"))
            continue;
        QByteArray value = QByteArray(line.mid(13)).trimmed();
        qint64 scale = 1;
        if (value.endsWith(" kB")) {
            value.chop(3);
            scale = 1024;
        }
        bool ok = false;
        const qint64 amount = value.trimmed().toLongLong(&ok);
        return ok && amount >= 0 ? amount * scale : -1;
    }
    return -1;
}

qint64 AvailableMemoryBytes()
{
    qint64 left = MemAvailableOf(ReadSmallFile("/proc/meminfo"));
    left = Least(left, AddressSpaceLeft());
    left = Least(left, ControlGroupLeft());
    return left;
}

void LowerCurrentThreadPriority()
{
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    // On Linux the nice value is per thread when set for the thread's id.
    const int current = getpriority(PRIO_PROCESS, 0);
    if (current < kBackgroundNice)
        setpriority(PRIO_PROCESS, id_t(gettid()), kBackgroundNice);
}

void ReturnLargeBlocksWhenFreed()
{
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
}

} // namespace qs::platform
