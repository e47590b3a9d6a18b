// Helpers for the file-action tests: a home folder of its own for every test,
// and raw-byte checks on the file system.
#pragma once

#include "TempTree.h"

#include <QByteArray>
#include <QList>
#include <algorithm>
#include <dirent.h>
#include <optional>
#include <sys/stat.h>

namespace qs::test {

// These tests create, trash and delete real files; TempTree stops the run when
// it cannot make its folder, so no path can fall back to "/".
using SafeTempTree = TempTree;

// Points HOME (and optionally XDG_DATA_HOME) at folders inside the tree for the
// life of the object; the previous values come back afterwards.
class ScopedHome
{
public:
    ScopedHome(const SafeTempTree &tree, const QByteArray &homeRel,
               const QByteArray &dataHomeRel = {})
        : FHome(Saved("HOME")), FDataHome(Saved("XDG_DATA_HOME"))
    {
        tree.Dir(homeRel);
        qputenv("HOME", tree.Bytes(homeRel));
        if (dataHomeRel.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", tree.Bytes(dataHomeRel));
    }
    ~ScopedHome()
    {
        Restore("HOME", FHome);
        Restore("XDG_DATA_HOME", FDataHome);
    }
    ScopedHome(const ScopedHome &) = delete;
    ScopedHome &operator=(const ScopedHome &) = delete;

private:
    static std::optional<QByteArray> Saved(const char *name)
    {
        if (!qEnvironmentVariableIsSet(name))
            return std::nullopt;
        return qgetenv(name);
    }
    static void Restore(const char *name, const std::optional<QByteArray> &value)
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    std::optional<QByteArray> FHome;
    std::optional<QByteArray> FDataHome;
};

inline bool Exists(const QByteArray &path)
{
    struct stat st
    {
    };
    return ::lstat(path.constData(), &st) == 0;
}

inline int Mode(const QByteArray &path)
{
    struct stat st
    {
    };
    return ::lstat(path.constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

inline QByteArray ReadAll(const QByteArray &path)
{
    QByteArray out;
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0)
        return out;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        out.append(buffer, n);
    ::close(fd);
    return out;
}

// Names in a folder (raw bytes, sorted), without "." and "..".
inline QList<QByteArray> Names(const QByteArray &folder)
{
    QList<QByteArray> out;
    if (DIR *d = ::opendir(folder.constData())) {
        while (const dirent *e = ::readdir(d)) {
            const QByteArray n(e->d_name);
            if (n != "." && n != "..")
                out.append(n);
        }
        ::closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace qs::test
