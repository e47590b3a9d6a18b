// Work of the result pipeline that runs on a worker of the window while the
// window's thread goes on: with other stages (`TOffThreadStarter`), or with its
// messages until the work has ended (`TOffThreadRunner`, ModeContext.h).
#pragma once

#include <QtGlobal>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

class TOffThreadJob
{
public:
    explicit TOffThreadJob(std::function<void()> work) : FWork(std::move(work)) {}
    Q_DISABLE_COPY_MOVE(TOffThreadJob)

    // Runs the work on the calling thread (a worker) and marks the job done.
    void Run();
    bool Done() const { return FDone.load(); }
    // Lets pending messages run on the window's thread until the work has ended,
    // calling `tick` every few milliseconds; then raises the work's error.
    void Wait(const std::function<void()> &tick = {});
    // Waits without running messages and drops the error: for a mode that
    // frees what the work reads.
    void Join();

private:
    std::function<void()> FWork;
    std::atomic<bool> FDone{false};
    std::exception_ptr FError;
    std::mutex FLock;
    std::condition_variable FChanged;
};
