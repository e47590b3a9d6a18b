// The desktop trash, after the freedesktop trash specification, so that the
// desktop's own trash can list and restore what Quiltspan put there.
//
// An item on the home trash's file system goes to the home trash
// ($XDG_DATA_HOME/Trash, by default ~/.local/share/Trash); an item on another
// file system goes to that volume's trash ($topdir/.Trash/$uid when the
// administrator made $topdir/.Trash with the sticky bit, else $topdir/.Trash-$uid).
// Each item gets a .trashinfo record (Path= percent-encoded, DeletionDate= local
// time) made exclusively before the item is renamed into files/. Nothing is ever
// copied across file systems: an item no trash can take is left where it is and
// reported as a failure. Trash folders are made with mode 0700.
//
// Only items of a scanned tree are trashed, reached from their scan root (see
// ScanRoot.h); their records name the folder they were really in.
#pragma once

#include "ScanRoot.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qs::platform {

// Moves one item (file, symbolic link or folder) to the trash. False when it
// does not exist, lies outside `roots` or cannot be reached inside them
// (OpenItemInScanTree), is a folder that is or holds a mount point (by the mount
// table read now), or no trash could take it; the item is then untouched.
bool MoveItemToTrash(const QString &path, const ScanRoots &roots);

// Moves every path of the list to the trash in order; every path is attempted
// even after a failure. True only when every path was trashed; an empty list
// does nothing and succeeds.
bool MovePathsToTrash(const QStringList &paths, const ScanRoots &roots);

// The home trash folder: $XDG_DATA_HOME/Trash when XDG_DATA_HOME is an absolute
// path, else $HOME/.local/share/Trash (raw bytes).
QByteArray HomeTrashFolder();

// The trash folder of the volume mounted at `topdir`, made when missing:
// $topdir/.Trash/$uid when $topdir/.Trash is a real folder (not a link) with the
// sticky bit, else $topdir/.Trash-$uid owned by the user. Empty when neither can
// be used. Its files/ and info/ folders exist on success.
QByteArray VolumeTrashFolder(const QByteArray &topdir);

// Moves an item into the trash of the volume mounted at `topdir`, which must
// hold it; the record's Path= is relative to `topdir`. Used for items on another
// file system than the home trash.
bool MoveItemToVolumeTrash(const QString &path, const ScanRoots &roots, const QByteArray &topdir);

// The text of a .trashinfo record for the encoded path, deleted at the given
// local time (seconds since the epoch).
QByteArray TrashInfoText(const QByteArray &pathBytes, qint64 deletionTime);

} // namespace qs::platform
