// The background scan: one task on a worker thread that runs a result source
// (the disk scanner, or a reader of a saved scan; see scan/ResultSource.h), hands
// its progress to the window through four fields under `FProgLock`, and queues
// one completion call to the window.
//
// Everything the task touches lives in this object, which the window and the
// thread share: a window that closes, or stops waiting for a task blocked in the
// kernel, only detaches itself, and the task then ends on its own without
// touching the window; its result is dropped with it. Otherwise the outcome
// passes to the window with the queued completion; from then on the task no
// longer touches it.
#pragma once

#include "platform/ScanRoot.h"
#include "scan/ResultSource.h"
#include "scan/ScanModel.h"

#include <QObject>
#include <QString>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

// What a scan hands to the result pipeline: `Ok` when it ended without error and
// without cancel, else the error text `Err` (empty for a cancel) and the error
// itself (`Error`, for a message that words it); the tree and the folders it
// was read from.
struct TScanOutcome
{
    bool Ok = false;
    QString Err;
    std::exception_ptr Error;
    std::unique_ptr<TDirNode> Root;
    qs::platform::ScanRoots Roots;
};

class TScanTask : public std::enable_shared_from_this<TScanTask>, private IScanProgress
{
public:
    struct TProgress
    {
        QString Path;
        qint64 Files = 0;
        qint64 Dirs = 0;
        qint64 Bytes = 0;
    };

    TScanTask() = default;
    Q_DISABLE_COPY_MOVE(TScanTask)

    // Set before `Start`; the task reads nothing else of the window.
    std::shared_ptr<TScanContext> Context;
    std::unique_ptr<IResultSource> Source;
    // Runs on the worker thread before the source starts and after every progress
    // hand-over (tests hold the task there).
    std::function<void()> ProgressHook;

    // Starts the body on a worker thread. `completion` is queued to `receiver`'s
    // thread when the body ends, unless `Detach` was called before.
    void Start(QObject *receiver, std::function<void()> completion);
    // After this the task never queues its completion.
    void Detach();
    // Waits for the body to end; false when it still runs after `timeoutMs`.
    bool WaitFor(int timeoutMs);
    bool Finished();
    // Scan tasks of this process whose body has not ended yet.
    static int Running();

    // The four progress fields, under `FProgLock`.
    void UpdateProgress(const QString &path, qint64 files, qint64 dirs, qint64 bytes);
    TProgress Progress();

    // Read by the completion step, on the receiver's thread, after the hand-over.
    TScanOutcome Outcome;

private:
    void Body();
    void Progress(const QString &path, qint64 files, qint64 dirs, qint64 bytes) override;
    void ProgressNow(const QString &path, qint64 files, qint64 dirs, qint64 bytes) override;

    std::mutex FProgLock;
    TProgress FProg;
    // Tick of the last progress hand-over; the worker's own.
    quint32 FLastTick = 0;

    std::mutex FReceiverLock;
    QObject *FReceiver = nullptr;
    std::function<void()> FCompletion;

    std::mutex FDoneLock;
    std::condition_variable FDoneChanged;
    bool FDone = false;
};

// The error's type name as the error boxes show it, before ": " and the message.
QString ErrorTypeName(const std::exception &error);
