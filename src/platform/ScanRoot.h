// The folders a scan started from, and how an item of the scan result is reached
// again for Delete and Trash without ever leaving the scanned tree.
//
// When a root is scanned its canonical path and identity (device, inode, mount)
// are recorded. The root is the only path resolved with links followed, as the
// user may have typed a link; everything below it is opened from the root's
// descriptor one component at a time, never through a symbolic link and never
// onto another mount (openat2 with RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH |
// RESOLVE_NO_XDEV; openat with O_NOFOLLOW | O_DIRECTORY and a mount check on
// kernels without it). So a folder of the tree that its owner replaces with a
// link to a folder elsewhere, before or during the operation, is refused instead
// of followed, and a root that is no longer the folder that was scanned is
// refused as a whole.
#pragma once

#include "FileActions.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <sys/types.h>

namespace qs::platform {

struct ScanRoot
{
    QString Path;         // the root as the scan result shows it, no trailing '/'
    QByteArray Canonical; // its target when scanned: absolute, without links
    dev_t Device = 0;
    ino_t Inode = 0;
    quint64 MountId = 0; // 0 when the kernel does not report it

    bool IsValid() const { return !Canonical.isEmpty(); }
};

using ScanRoots = QList<ScanRoot>;

// Resolves the folder the user asked to scan and records what it is now. An
// invalid root (nothing is ever removed below it) when it is not a folder.
ScanRoot RecordScanRoot(const QString &path);

// The item of the scan result at `path`, reached below the root that holds it
// (the longest root path that is a prefix of it): the descriptor of its parent
// folder, its name, and the parent's canonical path. The root itself is reached
// through its canonical parent and checked by its identity. Fails (Parent
// invalid) when no valid root holds the path, when the root is no longer the
// scanned folder, or when a folder on the way is a link, not a folder any more,
// or on another mount.
ItemInParent OpenItemInScanTree(const ScanRoots &roots, const QString &path);

// Only for tests: walks component by component as on kernels without openat2.
void SetOpenat2DisabledForTesting(bool disabled);

} // namespace qs::platform
