// The result pipeline: turns the finished scan's tree into what the modes show,
// stage by stage on the user-interface thread, letting pending messages run
// between the stages so that the window repaints and Stop still works.
#include "Formatting.h"
#include "MainForm.h"
#include "Mode.h"
#include "ModePage.h"
#include "ScanTask.h"
#include "TreemapCanvas.h"
#include "scan/TreeShaping.h"
#include "translation/translation.h"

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
// Folders visited between two looks at pending messages while flattening.
constexpr int kFlattenFoldersPerStep = 20000;

const QString kLineBreak = QStringLiteral("\n");

// Runs `work` on a worker thread and lets pending messages run on this thread
// until it has ended, so that a long step does not freeze the window. `work`
// must not touch what the message handlers touch; its error is raised here.
void RunWhilePumping(const std::function<void()> &work)
{
    std::atomic<bool> done{false};
    std::exception_ptr error;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    });
    while (!done) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    worker.join();
    if (error)
        std::rethrow_exception(error);
}

// While it lives, the canvases lay their treemaps out on a worker thread.
class BackgroundCanvasBuilds
{
public:
    explicit BackgroundCanvasBuilds(std::vector<TTreemapCanvas *> canvases)
        : FCanvases(std::move(canvases))
    {
        for (TTreemapCanvas *canvas : FCanvases)
            canvas->SetBuildRunner(&RunWhilePumping);
    }
    ~BackgroundCanvasBuilds()
    {
        for (TTreemapCanvas *canvas : FCanvases)
            canvas->SetBuildRunner(nullptr);
    }
    Q_DISABLE_COPY_MOVE(BackgroundCanvasBuilds)

private:
    std::vector<TTreemapCanvas *> FCanvases;
};

} // namespace

std::vector<TPipelineStage> TfrmMain::PipelineStages()
{
    // The window's own stages shape the result; the modes' come after, each at
    // its rank.
    std::vector<TPipelineStage> stages{
        {10, TranslateLater(u"Building file list..."), [this] { FlattenAllFilesFromRoot(); }},
        {20, TranslateLater(u"Building Largest Files list..."), [this] { BuildDisplayFiles(); }},
    };
    for (const std::unique_ptr<IMode> &mode : FModes)
        for (TPipelineStage &stage : mode->Stages())
            stages.push_back(std::move(stage));
    std::stable_sort(
        stages.begin(), stages.end(),
        [](const TPipelineStage &a, const TPipelineStage &b) { return a.Rank < b.Rank; });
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
    FinishScan(std::move(root), std::move(roots), QString());
    return true;
}

void TfrmMain::FinishScan(std::unique_ptr<TDirNode> result, qs::platform::ScanRoots roots,
                          const QString &errorText)
{
    const bool success = result != nullptr;
    pb->setValue(0);
    pb->setRange(0, 0);
    QString finalText;
    if (!success) {
        ResetProgressBar();
        if (!errorText.isEmpty())
            QMessageBox::critical(this, QCoreApplication::applicationName(),
                                  Translate(u"Scan failed: ") + kLineBreak + errorText);
        SetStatus(Translate(u"Ready"));
        for (ModePage *page : FPages)
            page->Canvas()->Invalidate();
    } else {
        try {
            // Scan stays disabled meanwhile, so nothing clears a layout during a build.
            std::vector<TTreemapCanvas *> canvases;
            for (ModePage *page : FPages)
                canvases.push_back(page->Canvas());
            const BackgroundCanvasBuilds background(std::move(canvases));
            FResult.FRoot = std::move(result);
            FResult.FScanRoots = std::move(roots);
            FState.CheckCancelled();
            for (const TPipelineStage &stage : PipelineStages()) {
                if (stage.Text)
                    ShowStage(stage.Text);
                FState.CheckCancelled();
                stage.Run();
                FState.CheckCancelled();
            }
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

void TfrmMain::FlattenAllFilesFromRoot()
{
    FResult.FAllFiles.clear();
    FResult.FAllTotalBytes = 0;
    if (!FResult.FRoot)
        return;
    std::vector<TFileLeaf *> files;
    files.reserve(size_t(std::max<qint64>(0, FResult.FRoot->TotalFiles)));
    // Leaves of a folder first, then its sub-folders in order; an explicit stack
    // keeps deep trees off the call stack.
    // Every view shows sub-folders largest first.
    SortChildrenBySize(*FResult.FRoot);
    std::vector<TDirNode *> stack{FResult.FRoot.get()};
    int folders = 0;
    while (!stack.empty()) {
        TDirNode *node = stack.back();
        stack.pop_back();
        if (!node)
            continue;
        for (TFileLeaf &leaf : node->Leaves)
            files.push_back(&leaf);
        for (auto it = node->Children.rbegin(); it != node->Children.rend(); ++it)
            stack.push_back(it->get());
        if (++folders % kFlattenFoldersPerStep == 0) {
            QCoreApplication::processEvents();
            FState.CheckCancelled();
        }
    }
    QCoreApplication::processEvents();
    FState.CheckCancelled();
    // The list is this step's own until it is assigned below.
    RunWhilePumping([&files] {
        std::sort(files.begin(), files.end(),
                  [](const TFileLeaf *a, const TFileLeaf *b) { return a->Size > b->Size; });
    });
    qint64 total = 0;
    for (const TFileLeaf *leaf : files)
        total += leaf->Size;
    FResult.FAllFiles = std::move(files);
    FResult.FAllTotalBytes = total;
}

void TfrmMain::BuildDisplayFiles()
{
    const size_t count = std::min(kDisplayFilesCap, FResult.FAllFiles.size());
    FResult.FDisplayFiles.assign(FResult.FAllFiles.begin(), FResult.FAllFiles.begin() + count);
    qint64 total = 0;
    for (const TFileLeaf *leaf : FResult.FDisplayFiles)
        total += leaf->Size;
    FResult.FDisplayTotalBytes = total;
}
