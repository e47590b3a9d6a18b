/*
 * Runs one disk scan on a detached thread and hands the result back to the window. Start stores
 * the receiver and completion under a lock, counts the task as running and launches Body. Body
 * clears the old result, scans either one path or each listed drive under a made-up root, and
 * writes throttled progress that Progress reads under its own lock. It then queues the completion
 * to the receiver unless Detach has cleared it, and marks the task done, which wakes WaitFor.
 * ErrorTypeName turns a caught exception into the type name used in error messages.
 */
#include "ScanTask.h"

#include "platform/Clock.h"
#include "scan/DiskScanner.h"

#include <QMetaObject>
#include <atomic>
#include <chrono>
#include <cxxabi.h>
#include <new>
#include <thread>
#include <typeinfo>

namespace {

// Count of bodies started and not yet ended, over all tasks. Start raises it before the thread
// exists, so Running counts a task whose thread has not begun yet.
std::atomic<int> gRunning{0};

// The progress is passed on at most this often (the scanner throttles too).
constexpr quint32 kProgressIntervalMs = 90;

} // namespace

// Fixed names for the mask error and for out-of-memory. Any other error gets its demangled dynamic
// type name, or the raw mangled name when demangling fails (status not 0).
QString ErrorTypeName(const std::exception &error)
{
    if (dynamic_cast<const EMaskException *>(&error))
        return QString::fromLatin1(EMaskException::TypeName);
    if (dynamic_cast<const std::bad_alloc *>(&error))
        return QStringLiteral("EOutOfMemory");
    const char *mangled = typeid(error).name();
    int status = 0;
    // With a null buffer the demangler allocates its result with malloc, hence the free below;
    // freeing null after a failure does nothing.
    char *demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const QString name = QString::fromLatin1(status == 0 && demangled ? demangled : mangled);
    std::free(demangled);
    return name;
}

void TScanTask::Start(QObject *receiver, std::function<void()> completion)
{
    {
        // Set under the same lock that Body reads them under, so a Detach from the window and the
        // completion post cannot interleave.
        const std::lock_guard guard(FReceiverLock);
        FReceiver = receiver;
        FCompletion = std::move(completion);
    }
    ++gRunning;
    // The thread owns a shared reference to the task, so the task lives until Body returns even if
    // every other owner lets go; the task must already be held by a shared_ptr.
    std::thread([self = shared_from_this()] { self->Body(); }).detach();
}

void TScanTask::Detach()
{
    // After this Body posts nothing. A body that is already posting holds the lock, so Detach
    // returns only once that post is queued.
    const std::lock_guard guard(FReceiverLock);
    FReceiver = nullptr;
}

bool TScanTask::WaitFor(int timeoutMs)
{
    std::unique_lock lock(FDoneLock);
    // The predicate covers a done flag set before the wait began and spurious wakeups; false means
    // timeoutMs passed first.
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
    // All four values are written together under the lock, so Progress never returns a path from
    // one update with counts from another.
    FProg = {path, files, dirs, bytes};
}

TScanTask::TProgress TScanTask::Progress()
{
    const std::lock_guard guard(FProgLock);
    return FProg;
}

void TScanTask::Body()
{
    // Cleared first so that a task run again does not keep the previous tree, error or roots.
    Ok = false;
    Err.clear();
    Root.reset();
    Roots.clear();
    // Totals of the drives already finished, since ResetCounters zeroes the scanner per drive:
    // after a first drive of 1000 files, 200 files on the second are reported as 1200.
    qint64 filesOff = 0;
    qint64 dirsOff = 0;
    qint64 bytesOff = 0;
    try {
        if (ProgressHook)
            ProgressHook();
        TDiskScanner scanner(Context.get());
        // The scanner calls this from its workers, one call at a time.
        quint32 lastTick = qs::platform::GetTickCount();
        scanner.OnProgress = [&](const QString &path, qint64 files, qint64 dirs) {
            const quint32 now = qs::platform::GetTickCount();
            // Unsigned subtraction stays right when the tick count wraps: with lastTick 0xFFFFFFF0
            // and now 5 the gap is 21.
            if (quint32(now - lastTick) < kProgressIntervalMs)
                return;
            lastTick = now;
            UpdateProgress(path, files + filesOff, dirs + dirsOff,
                           scanner.BytesScanned() + bytesOff);
            if (ProgressHook)
                ProgressHook();
        };
        if (AllDrives) {
            // All Drives: each drive's tree becomes a child of this root. A drive finished after
            // cancellation is dropped, and no further drive is started.
            Root = TDirNode::MakeFolder(QString());
            Root->Name = QStringLiteral("(All Drives)");
            Root->TotalDirs = 0;
            const QStringList drives = ListDrives ? ListDrives() : QStringList();
            for (const QString &drive : drives) {
                if (Context->IsCancelled())
                    break;
                scanner.ResetCounters();
                Roots.append(qs::platform::RecordScanRoot(drive));
                std::unique_ptr<TDirNode> node = scanner.Scan(drive);
                if (node && !Context->IsCancelled())
                    Root->AddChild(std::move(node));
                filesOff += scanner.FilesScanned();
                dirsOff += scanner.DirsScanned();
                bytesOff += scanner.BytesScanned();
                // The per-drive report is not throttled, so the totals are exact once each drive
                // ends.
                UpdateProgress(drive, filesOff, dirsOff, bytesOff);
                if (ProgressHook)
                    ProgressHook();
            }
        } else {
            scanner.ResetCounters();
            Roots.append(qs::platform::RecordScanRoot(ScanPath));
            Root = scanner.Scan(ScanPath);
        }
        // A cancelled scan is not ok even when it produced a tree and raised no error.
        Ok = !Context->IsCancelled();
    } catch (const std::exception &error) {
        Err = ErrorTypeName(error) + QStringLiteral(": ") + QString::fromUtf8(error.what());
        Ok = false;
    }
    {
        // Queued while the lock keeps the receiver from going away; the window
        // detaches under the same lock before it is destroyed.
        const std::lock_guard guard(FReceiverLock);
        if (FReceiver)
            QMetaObject::invokeMethod(FReceiver, FCompletion, Qt::QueuedConnection);
    }
    {
        const std::lock_guard guard(FDoneLock);
        // Done is set before the waiters are woken, and the running count drops last of all.
        FDone = true;
    }
    FDoneChanged.notify_all();
    --gRunning;
}
