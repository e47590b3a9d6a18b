/*
 * `Run` does the work on a worker, keeps any exception it throws, and then marks the job done and
 * wakes waiters. `Wait` polls while pumping messages, and `Join` blocks on the condition variable.
 */
#include "OffThreadJob.h"

#include <QCoreApplication>
#include <chrono>
#include <thread>

void TOffThreadJob::Run()
{
    try {
        FWork();
    } catch (...) {
        FError = std::current_exception();
    }
    FWork = nullptr; // what the work holds goes on the worker
    {
        // Setting the flag under the lock keeps `Join` from missing the wake-up between its check
        // and its wait.
        const std::lock_guard guard(FLock);
        FDone = true;
    }
    FChanged.notify_all();
}

void TOffThreadJob::Wait(const std::function<void()> &tick)
{
    while (!FDone) {
        QCoreApplication::processEvents();
        if (tick)
            tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (FError)
        std::rethrow_exception(std::exchange(FError, nullptr));
}

void TOffThreadJob::Join()
{
    std::unique_lock lock(FLock);
    FChanged.wait(lock, [this] { return FDone.load(); });
}
