// A file for a download that no other user can replace or redirect: a new folder
// of its own (mode 0700, made by mkdtemp) under the user's temporary folder, and the
// file created inside it exclusively, never through a symbolic link. A fixed name in
// the shared temporary folder could be a link planted by someone else.
//
// The folder stays after the download: the installer started from it may still run
// when the program ends. The next start removes it (RemoveLeftovers); while the
// object lives it holds a lock on its folder, so that a second instance starting
// meanwhile leaves a download in progress alone.
#pragma once

#include "platform/FileActions.h"

#include <QByteArrayView>
#include <QString>

namespace qs::update {

class PrivateDownloadFile
{
public:
    PrivateDownloadFile() = default;
    ~PrivateDownloadFile();
    Q_DISABLE_COPY_MOVE(PrivateDownloadFile)

    // Makes "<parentFolder>/quiltspan-update-XXXXXX/<fileName>", open for writing.
    // On failure returns false and sets `error` to the system's text.
    bool Create(const QString &parentFolder, const QString &fileName, QString *error);
    // Writes all of `data`; on failure returns false and sets `error`.
    bool Write(QByteArrayView data, QString *error);
    void Close();
    // Closes and deletes the file and its folder.
    void Remove();

    const QString &Path() const { return FPath; }
    const QString &Folder() const { return FFolder; }

    // Removes the download folders that earlier runs left in `parentFolder`: folders
    // named as Create names them, owned by this user with mode 0700 (no symbolic
    // link, nobody else's folder), and the files in them. A folder still locked by
    // a running download is left alone.
    static void RemoveLeftovers(const QString &parentFolder);

private:
    platform::UniqueFd FFolderFd; // holds the folder's lock
    platform::UniqueFd FFile;     // closed before the folder lets go of its lock
    QString FFolder;
    QString FPath;
};

} // namespace qs::update
