// Folders of the user's own for files that no other user may replace or
// redirect: a new folder with a fresh name and mode 0700 under a shared folder
// (the temporary folder), files created in it exclusively and never through a
// symbolic link, and a lock that tells other processes the folder is in use.
//
// Errors are the system's text for the failed call; callers say what failed.
#pragma once

#include "FileActions.h"

#include <QByteArrayView>
#include <QString>

namespace qs::platform {

// The characters that MakePrivateFolder appends to the prefix.
inline constexpr int kPrivateFolderSuffixLength = 6;

// Makes "<parent>/<prefix>" followed by kPrivateFolderSuffixLength random
// characters, mode 0700, and returns its path; never an existing folder. Empty,
// with the reason in `error`, when it cannot be made.
QString MakePrivateFolder(const QString &parent, const QString &prefix, QString &error);

// Opens a folder for use by descriptor; a symbolic link at its own name is not
// followed. Invalid, with the reason in `error`, when that fails.
UniqueFd OpenFolderNoFollow(const QString &path, QString &error);

// Creates the file `name` in the open folder and opens it for writing: a new
// file only (an existing name, a symbolic link included, fails) with the given
// permission bits. Invalid, with the reason in `error`, when that fails.
UniqueFd CreateNewFileIn(const UniqueFd &folder, const QString &name, int mode, QString &error);

// Locks the open folder without waiting; false when another descriptor holds
// its lock. The lock lasts while the descriptor is open (or the process lives).
bool TryLockFolder(const UniqueFd &folder);

// Writes all of `data`, going on after interruptions; false with the reason in
// `error` when a write fails.
bool WriteAll(const UniqueFd &file, QByteArrayView data, QString &error);

// Removes a file, or an empty folder, by path; false when it could not be removed.
bool RemoveFile(const QString &path);
bool RemoveEmptyFolder(const QString &path);

// Removes the private folders that earlier runs left in `parent`: folders named
// "<prefix>" and kPrivateFolderSuffixLength more characters, owned by this user
// with mode 0700 (no symbolic link, nobody else's folder), that no process holds
// locked, with the files in them. A folder that holds a folder stays.
void RemoveUnlockedPrivateFolders(const QString &parent, const QString &prefix);

} // namespace qs::platform
