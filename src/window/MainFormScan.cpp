// The scan control of the main window: the Scan and Stop commands with their
// checks, the scan task and its progress, the busy pointer, clearing the result,
// and what happens to a running scan when the window closes.
#include "MainForm.h"
#include "ScanTask.h"
#include "modes/Mode.h"
#include "platform/Clock.h"
#include "platform/Drives.h"
#include "platform/FolderLister.h"
#include "scan/DiskScanSource.h"
#include "scan/ScanFilters.h"
#include "translation/translation.h"
#include "widgets/Formatting.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <cmath>

namespace {

constexpr int kUITimerIntervalMs = 120;
constexpr int kCloseWaitMs = 2000;
// How long Stop waits for a scan to end before it abandons it.
constexpr int kAbandonAfterMs = 2000;
constexpr int kProgressMaximum = 1000;

// Leading and trailing blanks and control characters removed.
QString TrimBlanksAndControls(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= u' ')
        ++begin;
    while (end > begin && text[end - 1].unicode() <= u' ')
        --end;
    return text.mid(begin, end - begin);
}

qint64 RoundHalfEvenToInt64(double value)
{
    if (!(value == value))
        return 0;
    return qint64(std::nearbyint(value));
}

// The local date and time of the picker as a TDateTime.
TDateTime ToTDateTime(const QDateTime &value)
{
    const QDate d = value.date();
    const QTime t = value.time();
    TDateTime out = 0;
    qs::platform::EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(),
                                 t.msec(), out);
    return out;
}

// "m:ss, N files/s" of a scan that has run `ms` milliseconds and met `files`
// files ("h:mm:ss" after an hour).
QString ScanRateText(qint64 ms, qint64 files)
{
    const qint64 seconds = ms / 1000;
    const QString elapsed =
        seconds >= 3600
            ? QStringLiteral("%1:%2:%3")
                  .arg(seconds / 3600)
                  .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                  .arg(seconds % 60, 2, 10, QLatin1Char('0'))
            : QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    const qint64 rate = ms > 0 ? files * 1000 / ms : 0;
    return FormatText(Translate(u"%s, %d files/s"), {elapsed, QString::number(rate)});
}

} // namespace

void TfrmMain::CreateScanTimers()
{
    FUITimer = new QTimer(this);
    FUITimer->setInterval(kUITimerIntervalMs);
    connect(FUITimer, &QTimer::timeout, this, &TfrmMain::UITimerTick);
    FAbandonTimer = new QTimer(this);
    FAbandonTimer->setSingleShot(true);
    FAbandonTimer->setInterval(kAbandonAfterMs);
    connect(FAbandonTimer, &QTimer::timeout, this, &TfrmMain::AbandonTask);
}

void TfrmMain::SetDriveLister(DriveLister lister, UsedBytesReader usedBytes)
{
    FDriveLister = std::move(lister);
    FUsedBytes = std::move(usedBytes);
}

void TfrmMain::SetScanProgressHook(std::function<void()> hook)
{
    FScanProgressHook = std::move(hook);
}

bool TfrmMain::ScanRunning() const
{
    return FTask && !FTask->Finished();
}

void TfrmMain::btnScanClick()
{
    if (!btnScan->isEnabled())
        return;
    const bool allDrives = rbAllDrives->isChecked();
    QString scanPath;
    QStringList drives;
    if (!allDrives) {
        scanPath = TrimBlanksAndControls(cmbCustomPath->currentText());
        if (scanPath.isEmpty())
            return;
        if (!qs::platform::FolderExists(scanPath)) {
            QMessageBox::critical(this, QCoreApplication::applicationName(),
                                  Translate(u"Folder does not exist."));
            return;
        }
    } else {
        drives = FDriveLister();
        if (drives.isEmpty()) {
            QMessageBox::critical(this, QCoreApplication::applicationName(),
                                  Translate(u"No drives found."));
            return;
        }
    }
    if (chLessThan->isChecked()) {
        qint64 bytes = 0;
        if (!ParseLessThan(bytes) || bytes < 0) {
            QMessageBox::critical(this, QCoreApplication::applicationName(),
                                  Translate(u"Invalid \"Less than\" value."));
            return;
        }
    }

    if (!allDrives)
        AddRecentFolder(scanPath);
    PrepareScan();
    for (const QString &drive : drives)
        FExpectedBytesTotal +=
            FUsedBytes ? FUsedBytes(drive) : qs::platform::GetDriveUsedBytes(drive);
    StartTask(allDrives ? std::make_unique<TDiskScanSource>(FDriveLister)
                        : std::make_unique<TDiskScanSource>(scanPath));
}

bool TfrmMain::ScanFrom(std::unique_ptr<IResultSource> source)
{
    if (!source || !btnScan->isEnabled())
        return false;
    PrepareScan();
    StartTask(std::move(source));
    return true;
}

void TfrmMain::PrepareScan()
{
    ClearResults();
    FOrigin.ScannedAt = QDateTime::currentSecsSinceEpoch();
    SetBusy(true);
    FState.FContext = std::make_shared<TScanContext>();
    ApplyFiltersToContext();
    SetBusyCursor();
    FExpectedBytesTotal = 0;
}

void TfrmMain::StartTask(std::unique_ptr<IResultSource> source)
{
    auto task = std::make_shared<TScanTask>();
    task->Context = FState.FContext;
    task->Source = std::move(source);
    task->ProgressHook = FScanProgressHook;
    task->UpdateProgress(QString(), 0, 0, 0);
    FTask = task;
    FScanClock.start();
    lblScanRate->clear();
    lblScanRate->show();
    FUITimer->start();
    SetStatus(Translate(u"Scanning..."));
    if (FExpectedBytesTotal <= 0) {
        pb->setRange(0, 0);
    } else {
        pb->setRange(0, kProgressMaximum);
        pb->setValue(0);
    }
    // The completion runs on this thread; it is dropped when the window is gone.
    task->Start(this, [this, task] { ScanCompleted(task); });
}

void TfrmMain::ScanCompleted(const std::shared_ptr<TScanTask> &task)
{
    TScanOutcome outcome = std::move(task->Outcome);
    if (task != FTask || FState.ShuttingDown)
        return; // an abandoned task's result is dropped with it
    FUITimer->stop();
    FAbandonTimer->stop();
    if (!outcome.Ok) {
        // A cancelled or failed scan leaves no result.
        outcome.Root.reset();
        if (FState.FContext && FState.FContext->IsCancelled() && outcome.Err.isEmpty())
            outcome.Err = Translate(u"Cancelled by user");
    }
    FinishScan(std::move(outcome));
}

void TfrmMain::AbandonTask()
{
    // Stop was pressed and the task has not ended since: it is blocked in the
    // kernel (a mount that does not answer). It is left to end on its own; the
    // window forgets it and reports the cancel as if it had ended.
    if (!FTask || FTask->Finished())
        return;
    FTask->Detach();
    FTask.reset();
    FUITimer->stop();
    TScanOutcome outcome;
    outcome.Err = Translate(u"Cancelled by user");
    FinishScan(std::move(outcome));
}

void TfrmMain::UITimerTick()
{
    if (FState.ShuttingDown || !FTask || (FState.FContext && FState.FContext->IsCancelled()))
        return;
    const TScanTask::TProgress progress = FTask->Progress();
    if (!btnStop->isEnabled())
        return;
    if (FExpectedBytesTotal < 1) {
        pb->setRange(0, 0);
    } else {
        pb->setRange(0, kProgressMaximum);
        int position = 0;
        if (progress.Bytes > 0) {
            const double share =
                std::min(double(progress.Bytes) / double(FExpectedBytesTotal), 1.0);
            position = int(std::clamp<qint64>(RoundHalfEvenToInt64(share * kProgressMaximum), 0,
                                              pb->maximum()));
        }
        pb->setValue(position);
    }
    lblScanRate->setText(ScanRateText(FScanClock.elapsed(), progress.Files));
    if (!progress.Path.isEmpty()) {
        SetStatus(FormatText(
            Translate(u"Scanning: %s  (files: %d, dirs: %d)"),
            {progress.Path, QString::number(progress.Files), QString::number(progress.Dirs)}));
    } else {
        SetStatus(FormatText(Translate(u"Scanning... (files: %d, dirs: %d)"),
                             {QString::number(progress.Files), QString::number(progress.Dirs)}));
    }
}

void TfrmMain::btnStopClick()
{
    if (FState.FContext)
        FState.FContext->Cancel();
    SetStatus(Translate(u"Cancelling..."));
    // A scan ends soon after the cancel; one that does not is abandoned.
    if (ScanRunning() && !FAbandonTimer->isActive())
        FAbandonTimer->start();
}

bool TfrmMain::ParseLessThan(qint64 &bytes) const
{
    return ::ParseLessThan(edtLessThan->text(), cbSizeUnits->currentIndex(), bytes);
}

void TfrmMain::ApplyFiltersToContext()
{
    TScanContext *context = FState.FContext.get();
    if (!context)
        return;
    context->ExcludeModifiedBefore = chModifiedBefore->isChecked();
    context->ModifiedBefore = ToTDateTime(dtpDate->dateTime());
    context->ExcludeLessThan = chLessThan->isChecked();
    context->LessThanBytes = 0;
    if (context->ExcludeLessThan) {
        qint64 bytes = 0;
        context->LessThanBytes = ParseLessThan(bytes) ? bytes : 0;
    }
    context->ExcludePattern = chPattern->isChecked();
    context->Pattern = edtPattern->text().trimmed();
    context->PatternMasks.clear();
    if (context->ExcludePattern)
        context->PatternMasks = SplitPatternMasks(context->Pattern);
}

void TfrmMain::ClearResults()
{
    // The views and layouts first, then the tree they point into.
    for (const std::unique_ptr<IMode> &mode : FModes)
        mode->Clear();
    FResult.FAllFiles.clear();
    FResult.FDisplayFiles.clear();
    FResult.FAllTotalBytes = 0;
    FResult.FDisplayTotalBytes = 0;
    FResult.FRootExtStats = {};
    FResult.FRoot.reset();
    FResult.FScanRoots.clear();
    FOrigin = {};
    UpdateResultOrigin();
}

void TfrmMain::SetBusyCursor()
{
    if (!FBusyCursor) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        FBusyCursor = true;
    }
}

void TfrmMain::RestoreCursor()
{
    if (FBusyCursor) {
        QApplication::restoreOverrideCursor();
        FBusyCursor = false;
    }
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    FormCloseQuery();
    QMainWindow::closeEvent(event);
}

void TfrmMain::FormCloseQuery()
{
    SaveChoices();
    // Closing is never refused, also during a scan.
    FState.ShuttingDown = true;
    if (FState.FContext)
        FState.FContext->Cancel();
}

void TfrmMain::FormDestroy()
{
    if (!FState.ShuttingDown)
        SaveChoices(); // not closed first (a test's window)
    FState.ShuttingDown = true;
    if (FUITimer)
        FUITimer->stop();
    if (FAbandonTimer)
        FAbandonTimer->stop();
    if (FState.FContext)
        FState.FContext->Cancel();
    if (FTask) {
        // A task still running after the wait is left behind: it holds its own
        // context and progress fields, and once detached it queues nothing.
        FTask->WaitFor(kCloseWaitMs);
        FTask->Detach();
    }
    // A save reads the tree until it ends (well under a second a million files).
    if (FSaveThread.joinable())
        FSaveThread.join();
    RestoreCursor();
    // The views point into the tree: empty them, and let the modes go, before
    // the tree goes.
    for (std::unique_ptr<IMode> &mode : FModes) {
        if (mode)
            mode->Clear();
    }
    for (std::unique_ptr<IMode> &mode : FModes)
        mode.reset();
    FResult.FAllFiles.clear();
    FResult.FDisplayFiles.clear();
    FResult.FRoot.reset();
    FResult.FScanRoots.clear();
}
