// A FUSE file system whose server never answers, not even the kernel's first
// request: every stat of it blocks until the server's descriptor is closed, as
// with a stale network mount. Mounting needs root; `Skip` says why it is not
// there otherwise.
#pragma once

#include <QByteArray>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qs::test {

class DeadMount
{
public:
    // Mounts it on the existing empty folder `at`.
    explicit DeadMount(const QByteArray &at) : FAt(at)
    {
        if (::geteuid() != 0) {
            FSkip = "mounting a FUSE file system needs root; run as root to check mounts that "
                    "never answer";
            return;
        }
        FServer = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (FServer < 0) {
            FSkip = std::string("no /dev/fuse: ") + std::strerror(errno);
            return;
        }
        const QByteArray options =
            "fd=" + QByteArray::number(FServer) + ",rootmode=40000,user_id=0,group_id=0";
        if (::mount("qs-dead", FAt.constData(), "fuse.qs-dead", MS_NOSUID | MS_NODEV,
                    options.constData()) != 0) {
            FSkip = std::string("cannot mount FUSE: ") + std::strerror(errno);
            Release();
            return;
        }
        FMounted = true;
    }
    ~DeadMount()
    {
        Release();
        if (FMounted)
            ::umount2(FAt.constData(), MNT_DETACH);
    }
    DeadMount(const DeadMount &) = delete;
    DeadMount &operator=(const DeadMount &) = delete;

    // Empty when mounted, else why not.
    const std::string &Skip() const { return FSkip; }
    // Closes the server's end: every blocked call fails from then on.
    void Release()
    {
        if (FServer >= 0)
            ::close(FServer);
        FServer = -1;
    }

private:
    QByteArray FAt;
    std::string FSkip;
    int FServer = -1;
    bool FMounted = false;
};

} // namespace qs::test
