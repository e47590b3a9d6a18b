// Files read and written as byte streams, named by the program's surrogate-escaped
// paths so that any file the kernel can name is reached.
//
// TReadFile reads a file from its start; "-" is the standard input.
// TWriteFile writes into a new temporary file beside the target and renames it
// over the target only when Commit() succeeds, so a failed or abandoned write
// never leaves a half-written file under the target's name nor spoils an older
// one; "-" is the standard output, and a device or pipe is written to directly.
#pragma once

#include <QString>
#include <QtGlobal>
#include <cstddef>

namespace qs::platform {

class TReadFile
{
public:
    TReadFile() = default;
    ~TReadFile();
    TReadFile(const TReadFile &) = delete;
    TReadFile &operator=(const TReadFile &) = delete;

    // False with a reason in `error` when the path cannot be opened or is a folder.
    bool Open(const QString &path, QString &error);
    // Up to `capacity` bytes; 0 at the end; -1 on a read error (see LastError).
    qint64 Read(char *buffer, size_t capacity);
    // The file's size when it is a regular file, else -1.
    qint64 Size() const { return FSize; }
    QString LastError() const { return FError; }

private:
    int FFd = -1;
    bool FOwned = false;
    qint64 FSize = -1;
    QString FError;
};

class TWriteFile
{
public:
    TWriteFile() = default;
    // Removes the temporary file unless Commit() succeeded.
    ~TWriteFile();
    TWriteFile(const TWriteFile &) = delete;
    TWriteFile &operator=(const TWriteFile &) = delete;

    bool Open(const QString &path, QString &error);
    // Writes everything or returns false with a reason in `error`.
    bool Write(const char *data, size_t size, QString &error);
    // Flushes to disk and puts the file in place under its name.
    bool Commit(QString &error);

private:
    int FFd = -1;
    bool FDirect = false;
    QByteArray FTarget;
    QByteArray FTemporary;
};

} // namespace qs::platform
