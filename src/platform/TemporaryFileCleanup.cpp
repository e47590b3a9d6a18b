#include "TemporaryFileCleanup.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace qs::platform {

namespace {

enum : int { kFree = 0, kFilling = 1, kListed = 2 };

struct TSlot
{
    std::atomic<int> State{kFree};
    int DirFd = -1;
    char Name[NAME_MAX + 1] = {};
};

// More than any program here writes at once (one export, one Save Scan As).
constexpr int kSlots = 16;
TSlot g_slots[kSlots];

const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void RemoveTemporaryFilesAndDie(int sig)
{
    const int saved = errno;
    for (TSlot &slot : g_slots) {
        if (slot.State.load(std::memory_order_acquire) == kListed)
            ::unlinkat(slot.DirFd, slot.Name, 0);
    }
    // The default action again, and the signal once more: it is blocked while
    // this handler runs and ends the program as soon as the handler returns, so
    // the parent sees the status it expects (killed by SIGINT, not exit 1).
    struct sigaction dfl
    {
    };
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    ::raise(sig);
    errno = saved;
}

void InstallHandlers()
{
    for (const int sig : kSignals) {
        struct sigaction old
        {
        };
        if (::sigaction(sig, nullptr, &old) != 0)
            continue;
        // Ignored (nohup, a background job) or handled by someone else: theirs.
        if ((old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL)
            continue;
        struct sigaction ours
        {
        };
        ours.sa_handler = RemoveTemporaryFilesAndDie;
        sigemptyset(&ours.sa_mask);
        for (const int other : kSignals)
            sigaddset(&ours.sa_mask, other);
        ::sigaction(sig, &ours, nullptr);
    }
}

void InstallHandlersOnce()
{
    static std::once_flag installed;
    std::call_once(installed, InstallHandlers);
}

} // namespace

TSignalsHeld::TSignalsHeld()
{
    InstallHandlersOnce();
    sigset_t held;
    sigemptyset(&held);
    for (const int sig : kSignals)
        sigaddset(&held, sig);
    ::pthread_sigmask(SIG_BLOCK, &held, &FOld);
}

TSignalsHeld::~TSignalsHeld()
{
    ::pthread_sigmask(SIG_SETMASK, &FOld, nullptr);
}

int RememberTemporaryFile(int dirFd, QByteArrayView name)
{
    InstallHandlersOnce();
    if (dirFd < 0 || name.isEmpty() || name.size() > NAME_MAX)
        return -1;
    for (int i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (!g_slots[i].State.compare_exchange_strong(expected, kFilling,
                                                      std::memory_order_acq_rel))
            continue;
        TSlot &slot = g_slots[i];
        slot.DirFd = dirFd;
        std::memcpy(slot.Name, name.data(), static_cast<size_t>(name.size()));
        slot.Name[name.size()] = 0;
        slot.State.store(kListed, std::memory_order_release);
        return i;
    }
    return -1;
}

void ForgetTemporaryFile(int slot)
{
    if (slot >= 0 && slot < kSlots)
        g_slots[slot].State.store(kFree, std::memory_order_release);
}

} // namespace qs::platform
