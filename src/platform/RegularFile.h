// Reading a small data file whole, safely whatever sits at its path.
//
// Only a regular file (links followed) of bounded size is read. A FIFO would
// block the reader until some writer appears, a device such as /dev/zero never
// ends, and a huge file would fill the memory: each of them gives nothing
// instead. The file is opened without blocking and checked on the open
// descriptor, so it cannot be swapped between the check and the read.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace qs::platform {

// The bytes of the regular file at `path`, or nothing when it is missing, not a
// regular file, longer than `maxBytes`, or cannot be read.
std::optional<QByteArray> ReadRegularFile(const QString &path, qint64 maxBytes);

} // namespace qs::platform
