// Files read and written as byte streams, named by the program's surrogate-escaped
// paths so that any file the kernel can name is reached.
//
// TReadFile reads a file from its start; "-" is the standard input.
// TWriteFile is the program's one way of saving a file: it writes into a new
// temporary file beside the target and renames it over the target only when
// Commit() succeeds, so a failed, abandoned or interrupted write (SIGINT,
// SIGTERM) never leaves a half-written file under the target's name, never
// leaves the temporary file behind and never spoils an older one. The target's
// own name is never followed: a symbolic link there is replaced by the new file,
// not written through, and a target that is not a regular file (a device, a
// FIFO, a socket, a folder) is refused. "-" is the standard output.
#pragma once

#include "FileActions.h"

#include <QByteArray>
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

    // Makes the temporary file. The new file gets the permissions and owner of
    // the regular file it replaces, or those of a new file (the umask) when
    // there is none. False with a reason in `error` when the target cannot be
    // written or is not a regular file.
    bool Open(const QString &path, QString &error);
    // Writes everything or returns false with a reason in `error`.
    bool Write(const char *data, size_t size, QString &error);
    // Flushes to disk and puts the file in place under its name.
    bool Commit(QString &error);

private:
    void Discard();

    int FFd = -1;
    UniqueFd FFolder;      // the target's folder; every later call is relative to it
    QByteArray FName;      // the target's name in it
    QByteArray FTemporary; // the temporary file's name in it, while it exists
    int FCleanupSlot = -1;
};

} // namespace qs::platform
