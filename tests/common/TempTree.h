// Test fixtures on the real file system: a temporary folder that removes itself,
// and helpers to put folders, sparse files, links and odd names into it.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace qs::test {

class TempTree
{
public:
    TempTree() : FDir(Template())
    {
        // A fixture that failed to make its folder would turn every relative
        // path into one under "/": stop the test run instead.
        if (!FDir.isValid() || FDir.path().isEmpty() || !FDir.path().startsWith(u'/'))
            qFatal("TempTree: cannot create a temporary folder: %s",
                   qPrintable(FDir.errorString()));
        FDir.setAutoRemove(false);
    }
    ~TempTree()
    {
        // rm copes with trees deeper than PATH_MAX, unlike QDir::removeRecursively.
        const std::string cmd = "rm -rf '" + FDir.path().toStdString() + "'";
        [[maybe_unused]] int rc = std::system(cmd.c_str());
    }
    TempTree(const TempTree &) = delete;
    TempTree &operator=(const TempTree &) = delete;

    QString Path() const { return FDir.path(); }
    QByteArray Bytes(const QByteArray &rel = {}) const
    {
        QByteArray p = FDir.path().toUtf8();
        if (!rel.isEmpty())
            p += '/' + rel;
        return p;
    }

    // Makes folders along a relative path (raw bytes, '/'-separated).
    void Dir(const QByteArray &rel) const
    {
        QByteArray p = FDir.path().toUtf8();
        for (const QByteArray &part : rel.split('/')) {
            p += '/' + part;
            ::mkdir(p.constData(), 0755);
        }
    }
    // A sparse file of the given apparent size; parent folders are made.
    void File(const QByteArray &rel, qint64 size = 0, qint64 mtimeSeconds = -1) const
    {
        const qsizetype slash = rel.lastIndexOf('/');
        if (slash > 0)
            Dir(rel.left(slash));
        const QByteArray p = Bytes(rel);
        const int fd = ::open(p.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        if (fd >= 0) {
            [[maybe_unused]] int rc = ::ftruncate(fd, size);
            ::close(fd);
        }
        if (mtimeSeconds >= 0) {
            timespec times[2] = {{mtimeSeconds, 0}, {mtimeSeconds, 0}};
            ::utimensat(AT_FDCWD, p.constData(), times, 0);
        }
    }
    // A file of `size` bytes written out, so that it takes blocks on its drive
    // (File makes sparse ones, which take none).
    void Written(const QByteArray &rel, qint64 size, qint64 mtimeSeconds = -1) const
    {
        File(rel);
        const int fd = ::open(Bytes(rel).constData(), O_WRONLY | O_TRUNC);
        if (fd >= 0) {
            const std::string data(size_t(size), 'x');
            [[maybe_unused]] ssize_t n = ::write(fd, data.data(), data.size());
            ::close(fd);
        }
        if (mtimeSeconds >= 0) {
            timespec times[2] = {{mtimeSeconds, 0}, {mtimeSeconds, 0}};
            ::utimensat(AT_FDCWD, Bytes(rel).constData(), times, 0);
        }
    }
    // The bytes the files below the folder take on their drive (st_blocks x
    // 512), a file with several names once.
    qint64 Allocated() const
    {
        const std::string cmd =
            "find '" + FDir.path().toStdString() + "' -type f -printf '%i %b\\n' | sort -u";
        qint64 total = 0;
        if (FILE *out = ::popen(cmd.c_str(), "r")) {
            unsigned long long inode = 0;
            long long blocks = 0;
            while (std::fscanf(out, "%llu %lld", &inode, &blocks) == 2)
                total += blocks * 512;
            ::pclose(out);
        }
        return total;
    }
    // A file whose bytes are all written, so that it takes blocks on disk.
    void FilledFile(const QByteArray &rel, qint64 size) const
    {
        const qsizetype slash = rel.lastIndexOf('/');
        if (slash > 0)
            Dir(rel.left(slash));
        const int fd = ::open(Bytes(rel).constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        const std::string block(4096, 'q');
        for (qint64 left = size; fd >= 0 && left > 0; left -= qint64(block.size()))
            if (::write(fd, block.data(), size_t(std::min<qint64>(left, qint64(block.size())))) < 0)
                break;
        if (fd >= 0)
            ::close(fd);
    }
    void Link(const QByteArray &target, const QByteArray &rel) const
    {
        [[maybe_unused]] int rc = ::symlink(target.constData(), Bytes(rel).constData());
    }

private:
    // The folder pattern under QS_TEST_TMP (made first when missing) or the
    // system's temporary folder.
    static QString Template()
    {
        const QString base = qEnvironmentVariableIsSet("QS_TEST_TMP")
                                 ? qEnvironmentVariable("QS_TEST_TMP")
                                 : QDir::tempPath();
        QDir().mkpath(base);
        return QDir(base).filePath(QStringLiteral("qs-XXXXXX"));
    }

    QTemporaryDir FDir;
};

} // namespace qs::test
