// The result pipeline: turns the finished scan's tree into what the four modes
// show, stage by stage on the user-interface thread, letting pending messages run
// between the stages so that the window repaints and Stop still works.
#include "CanvasModes.h"
#include "DuplicatesView.h"
#include "FilesInFoldersView.h"
#include "Formatting.h"
#include "MainForm.h"
#include "OnlyFilesView.h"
#include "OnlyFoldersView.h"
#include "ScanTask.h"
#include "TreemapCanvas.h"
#include "translation/translation.h"

#include <QApplication>
#include <QMessageBox>
#include <QProgressBar>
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
    explicit BackgroundCanvasBuilds(std::initializer_list<TTreemapCanvas *> canvases)
        : FCanvases(canvases)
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

std::vector<TfrmMain::TPipelineStage> TfrmMain::PipelineStages()
{
    // In order; a mode view adds its stage as one line at its place.
    return {
        {TranslateLater(u"Building file list..."), [this] { FlattenAllFilesFromRoot(); }},
        {TranslateLater(u"Building Largest Files list..."), [this] { BuildDisplayFiles(); }},
        {TranslateLater(u"Populating Largest Files UI..."),
         [this] {
             FOnlyFilesView->PopulateLargestFiles();
             FOnlyFilesView->PopulateExtList();
             FTreemap->ClearSelection();
             PaintBox1->ClearHover();
             RebuildLargestFilesTreemap();
         }},
        {TranslateLater(u"Building folders tree..."),
         [this] { FOnlyFoldersView->BuildFoldersTree(); }},
        {TranslateLater(u"Building duplicates..."), [this] { FDuplicatesView->BuildDuplicates(); }},
        // The largest sub-folder, or for "All Drives" the fullest drive, once the
        // folders tree has sorted the children.
        {nullptr,
         [this] {
             FState.FSelectedFolder = FState.FRoot && !FState.FRoot->Children.empty()
                                          ? FState.FRoot->Children.front().get()
                                          : nullptr;
         }},
        {TranslateLater(u"Populating folders UI..."),
         [this] {
             FOnlyFoldersView->PopulateFilesOfSelectedFolder(FState.FSelectedFolder);
             RebuildFoldersTreemap();
         }},
        {TranslateLater(u"Building folders/files tree..."),
         [this] { FFilesInFoldersView->BuildFoldersAndFilesTree(); }},
        {TranslateLater(u"Populating extensions..."),
         [this] {
             FFilesInFoldersView->PopulateFileExtensions();
             RebuildFilesInFoldersTreemap();
         }},
    };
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

void TfrmMain::FinishScan(bool success, const QString &errorText)
{
    pb->setValue(0);
    pb->setRange(0, 0);
    QString finalText;
    if (!success) {
        ResetProgressBar();
        if (!errorText.isEmpty())
            QMessageBox::critical(this, QCoreApplication::applicationName(),
                                  Translate(u"Scan failed: ") + kLineBreak + errorText);
        SetStatus(Translate(u"Ready"));
        InvalidateTreemap();
        InvalidateHierMap();
    } else {
        try {
            // Scan stays disabled meanwhile, so nothing clears a layout during a build.
            const BackgroundCanvasBuilds background{PaintBox1, PaintBox2, PaintBox3, PaintBox4};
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
                                   {QString::number(qint64(FState.FAllFiles.size())),
                                    FormatBytes(FState.FAllTotalBytes)});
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
    FState.FAllFiles.clear();
    FState.FAllTotalBytes = 0;
    if (!FState.FRoot)
        return;
    std::vector<TFileLeaf *> files;
    files.reserve(size_t(std::max<qint64>(0, FState.FRoot->TotalFiles)));
    // Leaves of a folder first, then its sub-folders in order; an explicit stack
    // keeps deep trees off the call stack.
    std::vector<TDirNode *> stack{FState.FRoot.get()};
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
    FState.FAllFiles = std::move(files);
    FState.FAllTotalBytes = total;
}

void TfrmMain::BuildDisplayFiles()
{
    const size_t count = std::min(kDisplayFilesCap, FState.FAllFiles.size());
    FState.FDisplayFiles.assign(FState.FAllFiles.begin(), FState.FAllFiles.begin() + count);
    qint64 total = 0;
    for (const TFileLeaf *leaf : FState.FDisplayFiles)
        total += leaf->Size;
    FState.FDisplayTotalBytes = total;
}
