#include "ScanTask.h"

#include "platform/Clock.h"
#include "savedscan/SavedScan.h"
#include "scan/FileMask.h"

#include <QMetaObject>
#include <atomic>
#include <chrono>
#include <cxxabi.h>
#include <new>
#include <thread>
#include <typeinfo>

namespace {

std::atomic<int> gRunning{0};

// The progress is passed on at most this often (the scanner throttles too).
constexpr quint32 kProgressIntervalMs = 90;

} // namespace

QString ErrorTypeName(const std::exception &error)
{
    if (dynamic_cast<const EMaskException *>(&error))
        return QString::fromLatin1(EMaskException::TypeName);
    if (dynamic_cast<const qs::savedscan::ESavedScanError *>(&error))
        return QStringLiteral("ESavedScanError");
    if (dynamic_cast<const std::bad_alloc *>(&error))
        return QStringLiteral("EOutOfMemory");
    const char *mangled = typeid(error).name();
    int status = 0;
    char *demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const QString name = QString::fromLatin1(status == 0 && demangled ? demangled : mangled);
    std::free(demangled);
    return name;
}

void TScanTask::Start(QObject *receiver, std::function<void()> completion)
{
    {
        const std::lock_guard guard(FReceiverLock);
        FReceiver = receiver;
        FCompletion = std::move(completion);
    }
    ++gRunning;
    std::thread([self = shared_from_this()] { self->Body(); }).detach();
}

void TScanTask::Detach()
{
    const std::lock_guard guard(FReceiverLock);
    FReceiver = nullptr;
    // The completion may hold the task: dropped, it frees it with the thread.
    FCompletion = nullptr;
}

bool TScanTask::WaitFor(int timeoutMs)
{
    std::unique_lock lock(FDoneLock);
    return FDoneChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [this] { return FDone; });
}

bool TScanTask::Finished()
{
    const std::lock_guard guard(FDoneLock);
    return FDone;
}

int TScanTask::Running()
{
    return gRunning.load();
}

void TScanTask::UpdateProgress(const QString &path, qint64 files, qint64 dirs, qint64 bytes)
{
    const std::lock_guard guard(FProgLock);
    FProg = {path, files, dirs, bytes};
}

TScanTask::TProgress TScanTask::Progress()
{
    const std::lock_guard guard(FProgLock);
    return FProg;
}

void TScanTask::Progress(const QString &path, qint64 files, qint64 dirs, qint64 bytes)
{
    const quint32 now = qs::platform::GetTickCount();
    if (quint32(now - FLastTick) < kProgressIntervalMs)
        return;
    FLastTick = now;
    ProgressNow(path, files, dirs, bytes);
}

void TScanTask::ProgressNow(const QString &path, qint64 files, qint64 dirs, qint64 bytes)
{
    UpdateProgress(path, files, dirs, bytes);
    if (ProgressHook)
        ProgressHook();
}

void TScanTask::Body()
{
    TScanOutcome outcome;
    FLastTick = qs::platform::GetTickCount();
    try {
        if (ProgressHook)
            ProgressHook();
        outcome.Root = Source->Produce(*Context, *this, outcome.Roots);
        outcome.Ok = !Context->IsCancelled();
    } catch (const std::exception &error) {
        outcome.Err = ErrorTypeName(error) + QStringLiteral(": ") + QString::fromUtf8(error.what());
        outcome.Error = std::current_exception();
        outcome.Ok = false;
    }
    Outcome = std::move(outcome);
    {
        // Queued while the lock keeps the receiver from going away; the window
        // detaches under the same lock before it is destroyed.
        // The completion moves into the queue: what it holds (the task itself)
        // goes when it has run, or with the receiver.
        const std::lock_guard guard(FReceiverLock);
        if (FReceiver)
            QMetaObject::invokeMethod(FReceiver, std::move(FCompletion), Qt::QueuedConnection);
        FCompletion = nullptr;
    }
    {
        const std::lock_guard guard(FDoneLock);
        FDone = true;
    }
    FDoneChanged.notify_all();
    --gRunning;
}
