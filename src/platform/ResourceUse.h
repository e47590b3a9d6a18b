// How the program's threads and large allocations share the machine with the
// window's thread and with other programs.
#pragma once

#include <QByteArrayView>
#include <QtGlobal>

namespace qs::platform {

// Lowers the calling thread's scheduling priority (a higher nice value), once
// per thread. Background work (layouts, groupings, shaping a result) then
// yields the processor to the window's thread, whose messages would otherwise
// wait behind it on a machine with few cores.
void LowerCurrentThreadPriority();

// Makes every later allocation of a large block (1 MiB and up) a mapping of its
// own that goes back to the system when it is freed. By default the C library
// raises that limit after large blocks are freed, and blocks below it stay in
// the process's heap once freed: a result's per-file arrays (tens of MB each,
// built and dropped on every result and resize) then held the peak memory up.
void ReturnLargeBlocksWhenFreed();

// The memory this process can still take, in bytes: the least of the system's
// available memory (MemAvailable of /proc/meminfo, what can be had without
// swapping), the room left under an address-space limit (RLIMIT_AS less the
// address space in use) and the room left under the memory limits of the
// process's control group and its parents. -1 when none of them can be read.
// Read afresh on every call (a few file reads), so that callers that grow a
// result can watch it shrink.
qint64 AvailableMemoryBytes();

// MemAvailable of a /proc/meminfo text in bytes, -1 when it has none.
qint64 MemAvailableOf(QByteArrayView meminfo);

} // namespace qs::platform
