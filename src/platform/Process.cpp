#include "Process.h"

#include "FileNames.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace qs::platform {

QString ExecutableFolder()
{
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0)
        return {};
    const std::string_view path(buffer.data(), static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return {};
    return DecodeFileName(slash == 0 ? path.substr(0, 1) : path.substr(0, slash));
}

QString CanonicalPath(const QString &path, QString &error)
{
    const QByteArray bytes = EncodeFileName(path);
    char *resolved = ::realpath(bytes.constData(), nullptr);
    if (!resolved) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return {};
    }
    const QString out = DecodeFileName(resolved);
    std::free(resolved);
    return out;
}

bool IsTerminal(int fd)
{
    return ::isatty(fd) == 1;
}

int TerminalColumns(int fd)
{
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

void *LoadModuleFunction(const QString &path, const char *name, QString &error)
{
    const QByteArray bytes = EncodeFileName(path);
    void *module = ::dlopen(bytes.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        error = QString::fromLocal8Bit(::dlerror());
        return nullptr;
    }
    void *function = ::dlsym(module, name);
    if (!function)
        error = QString::fromLocal8Bit(::dlerror());
    return function;
}

} // namespace qs::platform
