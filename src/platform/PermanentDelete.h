// Permanent deletion of files and whole folders, as one silent operation over a
// list of paths. A folder is emptied without ever following a symbolic link out
// of it and without entering another mounted file system inside it; the walk
// keeps two descriptors open whatever the depth, so trees thousands of levels
// deep are removed as well.
//
// Only items of a scanned tree are removed, reached from their scan root (see
// ScanRoot.h); a folder that is a mount point is refused, never emptied.
#pragma once

#include "ScanRoot.h"

#include <QString>
#include <QStringList>

namespace qs::platform {

// Removes one file, symbolic link (never its target) or folder with everything
// below it. False when the item does not exist, lies outside `roots` or cannot
// be reached inside them (OpenItemInScanTree), or anything in it was left.
bool DeleteItemPermanently(const QString &path, const ScanRoots &roots);

// Removes every path of the list in order; every path is attempted even after a
// failure. True only when every path was removed; an empty list does nothing and
// succeeds. Empty strings count as failures.
bool DeletePathsPermanently(const QStringList &paths, const ScanRoots &roots);

} // namespace qs::platform
