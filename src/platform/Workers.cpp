#include "Workers.h"

#include "ResourceUse.h"

#include <QThreadPool>

#include <atomic>

namespace qs::platform {

namespace {

// Every start adds to it with release order and every worker reads it with
// acquire order before it touches the work. Read-modify-writes keep one release
// sequence, so a read orders the worker after every start before it.
std::atomic<unsigned> gStarts{0};

} // namespace

void StartOnWorker(QThreadPool &pool, std::function<void()> work)
{
    // The task owns the work in a block of its own, made before the release
    // below; the pool moves the task without touching that block.
    std::function<void()> task = [work = std::move(work)] {
        gStarts.load(std::memory_order_acquire);
        LowerCurrentThreadPriority();
        work();
    };
    gStarts.fetch_add(1, std::memory_order_release);
    pool.start(std::move(task));
}

} // namespace qs::platform
