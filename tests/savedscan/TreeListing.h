// A scan tree as sorted text lines, one per folder and file, so two trees are
// compared in one assertion whose failure shows the difference.
#pragma once

#include "scan/ScanModel.h"

#include <QStringList>
#include <ostream>

namespace qs::test {

enum class TListingTimes { Seconds, None };

// Lines "D <path> size=<total> files=<n> dirs=<n> exts=<n>", then " own=<size>/<disk>"
// when the folder's own sizes are known and " unread" when it could not be
// read; "F <path> <size> <mtime> <ext>", then " other=<size>" for the size not
// shown when it is not 0, " links=<n>" (and " counted-elsewhere") for a hard
// link, " type=<octal>" for a file that is not regular; "S <path> <kind>
// <size> <disk>" for a skipped entry. Paths relative to the top (the top is
// "."), names with their bytes shown as escapes where they are not printable
// ASCII; mtime in whole seconds.
QStringList TreeListing(const TDirNode &root, TListingTimes times = TListingTimes::Seconds);

} // namespace qs::test

// Readable failure messages for Qt strings.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
