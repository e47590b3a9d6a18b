// How the program's threads and large allocations share the machine with the
// window's thread and with other programs.
#pragma once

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

} // namespace qs::platform
