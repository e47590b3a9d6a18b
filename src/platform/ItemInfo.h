// What a property sheet shows about one file or folder, gathered from the file
// system without following the item's own symbolic link: the main window's own
// properties dialog shows it when no file manager offers a property sheet.
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace qs::platform {

struct ItemProperties
{
    bool Exists = false;
    QString Name;     // the item's own name
    QString Location; // the folder that holds it
    QString MimeType; // "inode/directory", "text/plain", ...
    QString Kind;     // the type's description in the language asked for
    bool IsFolder = false;
    bool IsLink = false;
    QString LinkTarget;  // what a symbolic link points at
    qint64 Size = -1;    // apparent size in bytes; -1 for folders (the scan knows their totals)
    QDateTime Modified;  // last-write time, local
    QString Owner;       // user name, or the number when the user is unknown
    QString Group;       // group name, or the number
    QString Permissions; // "drwxr-xr-x" form
    uint Mode = 0;       // permission bits, 07777
};

// `language`: the language of the type's description (Kind).
ItemProperties GatherItemProperties(const QString &path, const QLocale &language = QLocale());

// The "drwxr-xr-x" form of a st_mode (type letter, then set-id and sticky bits
// folded into the execute positions as ls shows them).
QString PermissionText(uint mode);

} // namespace qs::platform
