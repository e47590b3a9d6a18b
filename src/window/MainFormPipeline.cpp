// The result pipeline: turns the finished scan's tree into what the modes show,
// stage by stage on the user-interface thread, letting pending messages run
// between the stages so that the window repaints and Stop still works.
//
// The long steps use both cores: the shaping of the tree and the duplicate
// grouping run on the window's workers while messages run here, and each canvas
// builds its layout on a worker while the stages after it go on (the four layouts
// and the grouping need nothing of each other once the flat file list exists).
// The pipeline ends when every canvas has adopted its layout. Hidden pages are
// given their real size first, so that no layout is built for a size that the
// page's first showing replaces.
#include "MainForm.h"
#include "ScanTask.h"
#include "modes/Mode.h"
#include "modes/OffThreadJob.h"
#include "platform/Workers.h"
#include "scan/TreeShaping.h"
#include "translation/translation.h"
#include "widgets/Formatting.h"
#include "widgets/ModePage.h"
#include "widgets/TreemapCanvas.h"

#include <QApplication>
#include <QMessageBox>
#include <QProgressBar>
#include <QToolButton>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <thread>

namespace {

// The largest-files list shows at most this many files.
constexpr size_t kDisplayFilesCap = 5000;

const QString kLineBreak = QStringLiteral("\n");

} // namespace

std::vector<TPipelineStage> TfrmMain::PipelineStages(TScanOutcome &outcome)
{
    std::vector<TPipelineStage> stages{
        {TStage::FileList,
         [this, &outcome] {
             FlattenAllFilesFromRoot(std::move(outcome.Root));
             FResult.FScanRoots = std::move(outcome.Roots);
         }},
        {TStage::LargestFilesList, [this] { BuildDisplayFiles(); }},
    };
    for (const std::unique_ptr<IMode> &mode : FModes)
        for (TPipelineStage &stage : mode->Stages())
            stages.push_back(std::move(stage));
    std::stable_sort(
        stages.begin(), stages.end(),
        [](const TPipelineStage &a, const TPipelineStage &b) { return a.Stage < b.Stage; });
    return stages;
}

void TfrmMain::ShowStage(const char16_t *text)
{
    SetStatus(Translate(text));
    QCoreApplication::processEvents();
}

void TfrmMain::ResetProgressBar()
{
    pb->setRange(0, 1000);
    pb->setValue(0);
}

bool TfrmMain::ShowResult(std::unique_ptr<TDirNode> root, qs::platform::ScanRoots roots)
{
    if (!root || !btnScan->isEnabled())
        return false;
    ClearResults();
    SetBusy(true);
    // A context of its own, so that Stop cancels this pipeline.
    FState.FContext = std::make_shared<TScanContext>();
    SetBusyCursor();
    TScanOutcome outcome;
    outcome.Ok = true;
    outcome.Root = std::move(root);
    outcome.Roots = std::move(roots);
    FinishScan(std::move(outcome));
    return true;
}

void TfrmMain::FinishScan(TScanOutcome outcome)
{
    const bool success = outcome.Ok;
    pb->setValue(0);
    pb->setRange(0, 0);
    QString finalText;
    if (!success) {
        ResetProgressBar();
        // A saved scan that cannot be read is no failed scan: it has a box of
        // its own.
        if (!outcome.Err.isEmpty() && !FOrigin.SavedFile.isEmpty())
            ShowSavedScanFailure(outcome);
        else if (!outcome.Err.isEmpty())
            QMessageBox::critical(this, QCoreApplication::applicationName(),
                                  Translate(u"Scan failed: ") + kLineBreak + outcome.Err);
        SetStatus(Translate(u"Ready"));
        for (TModePage *page : FPages)
            page->Canvas()->Invalidate();
    } else {
        try {
            // Scan stays disabled meanwhile, so nothing clears a layout during a build.
            LayOutHiddenPages();
            FState.CheckCancelled();
            for (const TPipelineStage &stage : PipelineStages(outcome)) {
                if (const char16_t *text = StageText(stage.Stage))
                    ShowStage(text);
                FState.CheckCancelled();
                stage.Run();
                FState.CheckCancelled();
            }
            WaitForCanvases();
            ResetProgressBar();
            finalText = FormatText(Translate(u"Done. Total files: %d   Total size: %s"),
                                   {QString::number(qint64(FResult.FAllFiles.size())),
                                    FormatBytes(FResult.FAllTotalBytes)});
        } catch (const TSilentAbort &) {
            ClearResults();
            ResetProgressBar();
            finalText = Translate(u"Cancelled");
        } catch (const std::exception &error) {
            ResetProgressBar();
            QMessageBox::critical(this, QCoreApplication::applicationName(),
                                  Translate(u"Error while building results:") + kLineBreak +
                                      ErrorTypeName(error) + QStringLiteral(": ") +
                                      QString::fromUtf8(error.what()));
            finalText = Translate(u"Ready");
        }
    }
    RestoreCursor();
    SetBusy(false);
    if (success)
        SetStatus(finalText);
}

void TfrmMain::FlattenAllFilesFromRoot(std::unique_ptr<TDirNode> root)
{
    // Shaped on a worker while messages run: until it is the result below, the
    // tree is this step's own.
    TFileList files;
    TExtStats exts;
    if (root)
        RunOffThread([&, choice = FSizeChoice] {
            ApplySizeChoice(*root, choice);
            SortTreeBySize(*root);
            files = FilesBySize(*root);
            exts = root->ExtStats();
        });
    FResult.FRoot = std::move(root);
    FResult.FAllFiles = std::move(files.Files);
    FResult.FAllTotalBytes = files.TotalBytes;
    FResult.FRootExtStats = std::move(exts);
}

void TfrmMain::BuildDisplayFiles()
{
    const size_t count = std::min(kDisplayFilesCap, FResult.FAllFiles.size());
    FResult.FDisplayFiles.assign(FResult.FAllFiles.begin(), FResult.FAllFiles.begin() + count);
    qint64 total = 0;
    for (const TFileLeaf *leaf : FResult.FDisplayFiles)
        total = SaturatingAdd(total, leaf->Size);
    FResult.FDisplayTotalBytes = total;
}

void TfrmMain::RunOffThread(const std::function<void()> &work, const std::function<void()> &tick)
{
    StartOffThread(work)->Wait(tick);
}

std::shared_ptr<TOffThreadJob> TfrmMain::StartOffThread(std::function<void()> work)
{
    auto job = std::make_shared<TOffThreadJob>(std::move(work));
    // At a lower priority: the window's thread runs the messages meanwhile.
    qs::platform::StartOnWorker(FWorkers, [job] { job->Run(); });
    return job;
}

void TfrmMain::LayOutHiddenPages()
{
    const QWidget *shown = PageControl1->currentWidget();
    if (!shown)
        return;
    for (TModePage *page : FPages)
        if (page != shown)
            page->LayOutHidden(shown->size());
}

void TfrmMain::WaitForCanvases()
{
    const auto building = [this] {
        return std::any_of(FPages.begin(), FPages.end(),
                           [](const TModePage *page) { return page->Canvas()->IsBuilding(); });
    };
    while (building()) {
        QCoreApplication::processEvents();
        FState.CheckCancelled();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (TModePage *page : FPages)
        if (const std::exception_ptr error = page->Canvas()->TakeBuildError())
            std::rethrow_exception(error);
}
