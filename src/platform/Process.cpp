#include "Process.h"

#include "FileNames.h"

#include <QSysInfo>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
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

namespace {

static_assert(sizeof(void *) == 8, "the module checks read 64-bit ELF files");

// The ELF header of a file, read through its descriptor; false when it is not
// an ELF file of this machine's class and byte order.
bool ReadElfHeader(int fd, Elf64_Ehdr &header)
{
    if (::pread(fd, &header, sizeof header, 0) != static_cast<ssize_t>(sizeof header))
        return false;
    return std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
           header.e_ident[EI_CLASS] == ELFCLASS64 &&
           header.e_ident[EI_DATA] ==
               (QSysInfo::ByteOrder == QSysInfo::LittleEndian ? ELFDATA2LSB : ELFDATA2MSB);
}

// The machine this program was built for, from its own executable's header.
int OwnMachine()
{
    const int fd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    Elf64_Ehdr header{};
    const bool ok = fd >= 0 && ReadElfHeader(fd, header);
    if (fd >= 0)
        ::close(fd);
    return ok ? header.e_machine : -1;
}

bool Within(quint64 offset, quint64 size, quint64 fileSize)
{
    return offset <= fileSize && size <= fileSize - offset;
}

// What can be checked before the loader maps the module: a file cut short (an
// interrupted copy or install) is mapped beyond its end, and the first touch of
// such a page ends the program with SIGBUS, so every part its headers name must
// lie inside the file.
bool CheckModuleFile(const QByteArray &path, QString &error)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat st
    {
    };
    Elf64_Ehdr header{};
    bool ok = false;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = QStringLiteral("it is not a regular file");
    } else if (!ReadElfHeader(fd, header) || header.e_type != ET_DYN ||
               (OwnMachine() >= 0 && header.e_machine != OwnMachine())) {
        error = QStringLiteral("it is not a shared module for this machine");
    } else {
        const auto fileSize = static_cast<quint64>(st.st_size);
        ok = header.e_phentsize == sizeof(Elf64_Phdr) &&
             Within(header.e_phoff, quint64(header.e_phnum) * sizeof(Elf64_Phdr), fileSize) &&
             (header.e_shoff == 0 ||
              Within(header.e_shoff, quint64(header.e_shnum) * header.e_shentsize, fileSize));
        for (int i = 0; ok && i < header.e_phnum; ++i) {
            Elf64_Phdr segment{};
            ok =
                ::pread(fd, &segment, sizeof segment,
                        static_cast<off_t>(header.e_phoff + i * sizeof segment)) ==
                    static_cast<ssize_t>(sizeof segment) &&
                (segment.p_type != PT_LOAD || Within(segment.p_offset, segment.p_filesz, fileSize));
        }
        if (!ok)
            error = QStringLiteral("it is damaged (shorter than its own headers say, %1 bytes)")
                        .arg(fileSize);
    }
    ::close(fd);
    return ok;
}

// Set while the loader runs: a module damaged in a way the checks above cannot
// see ends the program with this line instead of a bare SIGBUS or SIGSEGV.
char g_loadFailure[1024];
size_t g_loadFailureSize = 0;

extern "C" void OnLoadCrash(int)
{
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, g_loadFailure, g_loadFailureSize);
    ::_exit(1);
}

} // namespace

void *LoadModuleFunction(const QString &path, const char *name, QString &error,
                         const QByteArray &crashMessage)
{
    const QByteArray bytes = EncodeFileName(path);
    if (!CheckModuleFile(bytes, error))
        return nullptr;
    g_loadFailureSize = std::min(crashMessage.size(), qsizetype(sizeof g_loadFailure));
    std::memcpy(g_loadFailure, crashMessage.constData(), g_loadFailureSize);
    struct sigaction guard
    {
    }, oldBus{}, oldSegv{};
    guard.sa_handler = OnLoadCrash;
    sigemptyset(&guard.sa_mask);
    if (!crashMessage.isEmpty()) {
        ::sigaction(SIGBUS, &guard, &oldBus);
        ::sigaction(SIGSEGV, &guard, &oldSegv);
    }
    void *module = ::dlopen(bytes.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!crashMessage.isEmpty()) {
        ::sigaction(SIGBUS, &oldBus, nullptr);
        ::sigaction(SIGSEGV, &oldSegv, nullptr);
    }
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
