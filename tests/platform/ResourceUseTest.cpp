// Background threads yield to the window's thread: lowering a thread's priority
// touches that thread alone, and large blocks go back to the system when freed.
#include "platform/ResourceUse.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

TEST(ResourceUse, LoweringAThreadLeavesTheOthersAlone)
{
    const int before = getpriority(PRIO_PROCESS, 0);
    int worker = before;
    int again = before;
    std::thread([&] {
        qs::platform::LowerCurrentThreadPriority();
        worker = getpriority(PRIO_PROCESS, 0);
        qs::platform::LowerCurrentThreadPriority(); // once per thread: no further step
        again = getpriority(PRIO_PROCESS, 0);
    }).join();
    EXPECT_GT(worker, before);
    EXPECT_EQ(again, worker);
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), before);
}

TEST(ResourceUse, FreedLargeBlocksLeaveTheProcess)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' allocators keep freed memory in quarantine";
#endif
    qs::platform::ReturnLargeBlocksWhenFreed();
    const auto residentKb = [] {
        long pages = 0, resident = 0;
        if (FILE *f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
                resident = 0;
            std::fclose(f);
        }
        return resident * (sysconf(_SC_PAGESIZE) / 1024);
    };
    // Arrays of a few to tens of MB, built and dropped as a result's are: once
    // freed, none of them stays in the process (by default a freed 24 MB block
    // lets the next blocks below 24 MB stay in the heap when freed).
    const long start = residentKb();
    for (const size_t mb : {24u, 8u, 16u, 4u, 12u}) {
        std::vector<char> block(mb << 20, char(mb));
        EXPECT_GE(residentKb() - start, long(mb) * 1024 - 1024) << mb;
    }
    EXPECT_LT(residentKb() - start, 2 * 1024);
}
