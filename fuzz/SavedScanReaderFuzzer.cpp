// A saved scan, plain or compressed: the reader must either build a tree or
// raise ESavedScanError, and nothing else. A tree it builds must write out and
// read back to the same file (what is written is what is read).
#include "savedscan/SavedScan.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace qs::savedscan;
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    TSavedScan scan;
    try {
        scan = ReadSavedScanFromMemory(input);
    } catch (const ESavedScanError &) {
        return 0;
    }
    if (!scan.Root)
        __builtin_trap();
    const std::string written = WriteSavedScanToMemory(*scan.Root, scan.Info);
    const TSavedScan again = ReadSavedScanFromMemory(written);
    if (!again.Root || again.Root->TotalSize != scan.Root->TotalSize ||
        again.Root->TotalFiles != scan.Root->TotalFiles ||
        again.Root->TotalDirs != scan.Root->TotalDirs ||
        WriteSavedScanToMemory(*again.Root, again.Info) != written)
        __builtin_trap();
    return 0;
}
