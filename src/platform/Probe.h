// Questions to the file system that may never be answered, asked on a thread of
// their own so that the asker can stop waiting.
//
// A mount whose server is gone (a stale NFS or sshfs, a hung FUSE) blocks every
// call on it for as long as the server stays away, and no signal short of
// SIGKILL frees the thread that made the call. So each question runs on a thread
// of its own, and the asker waits for the answer no longer than its time limit.
// The thread outlives an asker that stopped waiting and ends whenever the kernel
// lets the call return. While it stays blocked the same question (by key) is not
// asked again: later askers join it and get no more time than the first had, so
// a dead mount costs one thread and one wait until it answers or goes.
#pragma once

#include <QByteArray>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace qs::platform {

using ProbeClock = std::chrono::steady_clock;

template <typename T> struct TProbe
{
    ProbeClock::time_point Started = ProbeClock::now();
    std::mutex Lock;
    std::condition_variable Changed;
    bool Finished = false;
    T Value{};
};

// Starts `work` on a thread of its own, or joins the question of the same key
// that is still running. nullptr when no thread can be had (the question then
// counts as not answered).
template <typename T>
std::shared_ptr<TProbe<T>> StartProbe(const QByteArray &key, std::function<T()> work)
{
    // Probes still running, by key. Never destroyed: a probe may end while the
    // process exits.
    struct TRegistry
    {
        std::mutex Lock;
        std::map<QByteArray, std::shared_ptr<TProbe<T>>> Running;
    };
    static auto *registry = new TRegistry;

    const std::lock_guard guard(registry->Lock);
    if (const auto found = registry->Running.find(key); found != registry->Running.end())
        return found->second;
    auto probe = std::make_shared<TProbe<T>>();
    try {
        std::thread([key, probe, work = std::move(work)] {
            T value{};
            try {
                value = work();
            } catch (...) {
                // Out of memory in the question: counts as no answer at all (the
                // default value), never as the end of the program.
            }
            {
                const std::lock_guard done(probe->Lock);
                probe->Value = std::move(value);
                probe->Finished = true;
            }
            probe->Changed.notify_all();
            const std::lock_guard forget(registry->Lock);
            if (const auto it = registry->Running.find(key);
                it != registry->Running.end() && it->second == probe)
                registry->Running.erase(it);
        }).detach();
        registry->Running.emplace(key, probe);
    } catch (const std::system_error &) {
        return nullptr;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    return probe;
}

// Waits until `deadline`, or no longer than `limit` after the probe began: a
// probe still blocked from an earlier question has had its time already.
template <typename T>
std::optional<T> AwaitProbe(const std::shared_ptr<TProbe<T>> &probe,
                            ProbeClock::time_point deadline, std::chrono::milliseconds limit)
{
    if (!probe)
        return std::nullopt;
    deadline = std::min(deadline, probe->Started + limit);
    std::unique_lock lock(probe->Lock);
    if (!probe->Changed.wait_until(lock, deadline, [&] { return probe->Finished; }))
        return std::nullopt;
    return probe->Value;
}

} // namespace qs::platform
