#include "ResourceUse.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

namespace qs::platform {

namespace {

// Nice value of background threads: a weight of about a tenth of the window's
// thread, so it keeps a core to itself when it needs one.
constexpr int kBackgroundNice = 10;
constexpr int kLargeBlockBytes = 1024 * 1024;

} // namespace

void LowerCurrentThreadPriority()
{
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    // On Linux the nice value is per thread when set for the thread's id.
    const int current = getpriority(PRIO_PROCESS, 0);
    if (current < kBackgroundNice)
        setpriority(PRIO_PROCESS, id_t(gettid()), kBackgroundNice);
}

void ReturnLargeBlocksWhenFreed()
{
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
}

} // namespace qs::platform
