// Saved scans in the window: File > Open Saved Scan runs a saved scan as the
// scan task's result source (the window busy, Stop cancels, the progress bar
// follows the file) and shows it as a scan; File > Save Scan As writes the shown
// result on a worker thread. A result opened from a file may describe another
// machine: the title says where it came from and when it was scanned, Trash and
// Delete are refused, and Open, Reveal and Properties act only on paths that
// exist here (as they always check). A file that cannot be read is named in a
// box of its own with the reason in words; "-" is the standard input.
#include "MainForm.h"
#include "ScanTask.h"
#include "savedscan/SavedScan.h"
#include "savedscan/SavedScanSource.h"
#include "translation/translation.h"
#include "widgets/Formatting.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QMetaObject>
#include <QProgressBar>
#include <QToolButton>

namespace {

const QString kLineBreak = QStringLiteral("\n");

bool IsStandardInput(const QString &path)
{
    return path == QStringLiteral("-");
}

// How a saved scan is named to the user: its path (or only its file name), or
// the standard input.
QString SavedScanName(const QString &path, bool fileNameOnly)
{
    if (IsStandardInput(path))
        return Translate(u"(standard input)");
    return fileNameOnly ? QFileInfo(path).fileName() : path;
}

// Why a saved scan could not be read, in the user's language; the reader's
// English detail is kept where the kind alone would not say enough.
QString ReasonInWords(const qs::savedscan::ESavedScanError &e)
{
    using Kind = qs::savedscan::ESavedScanError::TKind;
    const QString at = QString::number(e.Offset());
    switch (e.Kind()) {
    case Kind::CannotOpen:
        return FormatText(Translate(u"the file cannot be opened (%s)"), {e.Detail()});
    case Kind::CannotRead:
        return FormatText(Translate(u"the file cannot be read (%s)"), {e.Detail()});
    case Kind::Truncated:
        return FormatText(Translate(u"the data ends early at byte %s (is the file truncated?)"),
                          {at});
    case Kind::Empty:
        return Translate(u"it is empty");
    case Kind::NotASavedScan:
        return Translate(u"it is not a saved scan");
    case Kind::UnsupportedVersion:
        return FormatText(
            Translate(u"it is written in format version %s, which this program cannot read"),
            {e.Detail()});
    case Kind::Damaged:
        break;
    }
    if (e.Offset() < 0)
        return e.Message();
    return FormatText(Translate(u"the data is damaged at byte %s: %s"), {at, e.Message()});
}

} // namespace

void TfrmMain::SetFilePicker(FilePicker picker)
{
    FFilePicker = std::move(picker);
}

void TfrmMain::OpenSavedScan1Click()
{
    if (!btnScan->isEnabled())
        return;
    const QString path = FFilePicker(this, Translate(u"Open Saved Scan"), QString(), false);
    if (!path.isEmpty())
        OpenSavedScan(path);
}

void TfrmMain::SaveScanAs1Click()
{
    if (!FResult.FRoot || !btnScan->isEnabled())
        return;
    const QString start = QDir::home().filePath(QStringLiteral("scan.json.gz"));
    const QString path = FFilePicker(this, Translate(u"Save Scan As"), start, true);
    if (!path.isEmpty())
        SaveScanAs(path);
}

bool TfrmMain::OpenSavedScan(const QString &path)
{
    auto info = std::make_shared<qs::savedscan::TSavedScanInfo>();
    if (!ScanFrom(std::make_unique<qs::savedscan::TSavedScanSource>(path, info)))
        return false;
    // Cleared with the result; a failed or cancelled read leaves no result, so
    // the origin shows nowhere then.
    FOrigin = {path, 0, info};
    // The progress bar follows the bytes of the file read so far; a pipe's
    // length is not known.
    FExpectedBytesTotal = IsStandardInput(path) ? 0 : QFileInfo(path).size();
    return true;
}

bool TfrmMain::SaveScanAs(const QString &path)
{
    if (!FResult.FRoot || !btnScan->isEnabled() || Saving())
        return false;
    // The tree is read by the worker while the window goes on: what could
    // change or free it (a scan, opening a saved scan, Trash, Delete) waits.
    btnScan->setEnabled(false);
    Scan1->setEnabled(false);
    OpenSavedScan1->setEnabled(false);
    SetBusyCursor();
    pb->setRange(0, 0);
    SetStatus(FormatText(Translate(u"Saving %s..."), {path}));
    const TDirNode *root = FResult.FRoot.get();
    const qs::savedscan::TSavedScanInfo info{{}, {}, ScannedAt()};
    FSaveThread = std::thread([this, root, path, info] {
        QString error;
        try {
            qs::savedscan::WriteSavedScan(*root, path, info);
        } catch (const qs::savedscan::ESavedScanError &e) {
            error = e.Text();
        } catch (const std::exception &e) {
            error = QString::fromLocal8Bit(e.what());
        }
        // Dropped by Qt if the window is gone; it joins this thread first.
        QMetaObject::invokeMethod(
            this, [this, path, error] { SaveFinished(path, error); }, Qt::QueuedConnection);
    });
    UpdateResultOrigin(); // Save, Trash and Delete wait for the worker
    return true;
}

void TfrmMain::SaveFinished(const QString &path, const QString &error)
{
    if (FSaveThread.joinable())
        FSaveThread.join();
    if (FState.ShuttingDown)
        return;
    RestoreCursor();
    ResetProgressBar();
    btnScan->setEnabled(true);
    Scan1->setEnabled(true);
    OpenSavedScan1->setEnabled(true);
    UpdateResultOrigin();
    if (error.isEmpty()) {
        SetStatus(FormatText(Translate(u"Saved to %s"), {path}));
        return;
    }
    SetStatus(Translate(u"Ready"));
    QMessageBox::critical(this, QCoreApplication::applicationName(),
                          FormatText(Translate(u"Cannot save the scan to %s:"), {path}) +
                              kLineBreak + error);
}

void TfrmMain::UpdateResultOrigin()
{
    SaveScanAs1->setEnabled(btnScan->isEnabled() && FResult.FRoot != nullptr && !Saving());
    // A size change rewrites the tree's sizes: not while a save reads them.
    Sizes1->setEnabled(btnScan->isEnabled() && !Saving());
    const bool removable = !ResultFromSavedScan() && !Saving();
    RemovetoRecycleBin1->setEnabled(removable);
    RemoveCompletely1->setEnabled(removable);
    btnRemoveToRecycleBin->setEnabled(removable);
    btnRemove->setEnabled(removable);

    QString title = QCoreApplication::applicationName() + u' ' + QStringLiteral(QS_VERSION);
    if (ResultFromSavedScan() && FResult.FRoot) {
        const QString name = SavedScanName(FOrigin.SavedFile, true);
        title += QStringLiteral(" - ");
        if (ScannedAt() > 0) {
            const QString when = QDateTime::fromSecsSinceEpoch(ScannedAt())
                                     .toString(QStringLiteral("yyyy-MM-dd hh:mm"));
            title += FormatText(Translate(u"saved scan %s, scanned %s"), {name, when});
        } else {
            title += FormatText(Translate(u"saved scan %s"), {name});
        }
    }
    setWindowTitle(title);
}

void TfrmMain::ShowSavedScanFailure(const TScanOutcome &outcome)
{
    QString reason = outcome.Err;
    if (outcome.Error) {
        try {
            std::rethrow_exception(outcome.Error);
        } catch (const qs::savedscan::ESavedScanError &e) {
            reason = ReasonInWords(e);
        } catch (...) {
            // Any other failure (out of memory) keeps its type and message.
        }
    }
    QMessageBox::critical(this,
                          QCoreApplication::applicationName() + QStringLiteral(" - ") +
                              SavedScanName(FOrigin.SavedFile, true),
                          FormatText(Translate(u"Cannot open the saved scan %s: %s"),
                                     {SavedScanName(FOrigin.SavedFile, false), reason}));
}

qint64 TfrmMain::ScannedAt() const
{
    // A saved scan's own time is known once it has been read.
    return FOrigin.SavedInfo ? FOrigin.SavedInfo->Timestamp : FOrigin.ScannedAt;
}

bool TfrmMain::RefuseRemovalFromSavedScan()
{
    if (Saving())
        return true; // the commands are disabled meanwhile; a queued one waits
    if (!ResultFromSavedScan())
        return false;
    QMessageBox::critical(this, QCoreApplication::applicationName(),
                          Translate(u"This result was opened from a saved scan and may describe "
                                    u"another machine: nothing in it is moved to the Recycle Bin "
                                    u"or deleted."));
    return true;
}
