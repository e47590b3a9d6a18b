// The window against the scanner alone, on one tree. Each run is a process of
// its own, so that each has its own peak memory: first the scanner alone (no
// window), then the window, driven as a user drives it: a scan of the tree to
// "Done.", a resize of the window, a switch through the four modes and a switch
// of the language and back. A 1 ms timer notes every gap between its ticks: the
// longest gap of a phase is the longest time the event loop was blocked in it.
//
//   qs_window_bench TREE [RUNS]        (RUNS defaults to 3; medians are printed)
//
// With QS_BENCH_IN_PROCESS set it runs the window once in its own process, for
// a profiler that does not follow forks (heaptrack, perf's per-thread views).
//
// Ends with the machine-readable lines ratio_done_vs_scan=R (scan-to-"Done."
// through the window over the scanner alone), window_rss_bytes_per_file=N (the
// window process's peak resident memory over the files of the tree) and
// longest_block_ms=N (the longest block of any phase). Runs on the offscreen
// platform unless QT_QPA_PLATFORM says otherwise.
#include "modes/CanvasBehaviours.h"
#include "scan/DiskScanner.h"
#include "translation/translation.h"
#include "treemap/DupTreemapLayout.h"
#include "treemap/FolderTreemapLayout.h"
#include "treemap/HierTreemapLayout.h"
#include "treemap/TreemapLayout.h"
#include "widgets/ModePage.h"
#include "widgets/TreemapCanvas.h"
#include "window/MainForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

enum Phase { phScan, phPipeline, phResize, phMode, phLanguage, phCount };
const char *const kPhaseNames[phCount] = {"scan", "pipeline", "resize", "mode switch",
                                          "language switch"};

// What a run hands back to the parent through a pipe.
struct Figures
{
    double scanAloneMs = 0;
    double scanMs = 0;     // through the window, to the first pipeline text
    double pipelineMs = 0; // from there to "Done."
    double phaseMs[phCount] = {};
    double blockMs[phCount] = {};
    double files = 0;
    double peakRssBytes = 0;
};

// Notes the longest gap between the ticks of a 1 ms timer, per phase.
class BlockProbe
{
public:
    BlockProbe()
    {
        FTimer.setInterval(1);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Tick(); });
        FClock.start();
        FLast = FClock.elapsed();
        FTimer.start();
    }
    void SetPhase(Phase phase)
    {
        Tick();
        FPhase = phase;
    }
    void Tick()
    {
        const qint64 now = FClock.elapsed();
        FWorst[FPhase] = std::max(FWorst[FPhase], double(now - FLast));
        FLast = now;
    }
    double Worst(Phase phase) const { return FWorst[phase]; }

private:
    QTimer FTimer;
    QElapsedTimer FClock;
    qint64 FLast = 0;
    Phase FPhase = phScan;
    double FWorst[phCount] = {};
};

// Lets the event loop run until `done` holds, checked whenever an event has run
// (the probe's 1 ms timer wakes the loop at least that often). The loop sleeps
// in between as a window's does: the overload of processEvents with a time
// limit never waits, and spinning on it took a core from the scan.
void RunUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

bool CanvasesSettled(const TfrmMain &window)
{
    for (const TModeSpec &spec : ModeTable()) {
        const TTreemapCanvas *canvas = window.Page(spec.Id).Canvas();
        if (canvas->IsBuilding())
            return false;
    }
    return true;
}

// Runs `action` from inside the event loop and waits until the canvases have
// settled and the loop has been idle for a moment; returns the milliseconds.
double Step(TfrmMain &window, const std::function<void()> &action)
{
    QElapsedTimer clock;
    clock.start();
    bool ran = false;
    QTimer::singleShot(0, [&] {
        action();
        ran = true;
    });
    RunUntil([&] { return ran && CanvasesSettled(window); });
    const double ms = double(clock.elapsed());
    // Paints and pending resizes of the step.
    QElapsedTimer quiet;
    quiet.start();
    RunUntil([&] { return quiet.elapsed() > 200 && CanvasesSettled(window); });
    return ms;
}

long CurrentRssMb()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE) / 1000000;
}

// CLOCK_MONOTONIC in seconds, the clock `perf record -k CLOCK_MONOTONIC` stamps with.
double MonoSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The process's processor time so far, in milliseconds.
double CpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// With QS_BENCH_DEBUG set, the memory now and the peak so far, after a phase.
void DebugRss(const char *when)
{
    if (!qEnvironmentVariableIsSet("QS_BENCH_DEBUG"))
        return;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::fprintf(stderr, "%s: rss %ld MB, peak so far %ld MB\n", when, CurrentRssMb(),
                 long(usage.ru_maxrss / 1000));
}

double ScanAlone(const QString &tree)
{
    QElapsedTimer clock;
    clock.start();
    TScanContext context;
    TDiskScanner scanner(&context);
    const std::unique_ptr<TDirNode> root = scanner.Scan(tree);
    return double(clock.elapsed());
}

Figures WindowRun(const QString &tree)
{
    Figures f;
    TfrmMain window;
    window.show();
    window.showNormal();
    window.resize(1600, 1000);
    QCoreApplication::processEvents();
    window.rbCustomPath->setChecked(true);
    window.chPattern->setChecked(false);
    window.cmbCustomPath->setEditText(tree);

    BlockProbe probe;
    QElapsedTimer clock;
    clock.start();
    bool scanning = true;
    double pipelineCpuMs = 0;
    QString lastText;
    window.SetStatusObserver([&](const QString &text) {
        if (qEnvironmentVariableIsSet("QS_BENCH_DEBUG") && text.left(12) != lastText.left(12)) {
            lastText = text;
            std::fprintf(stderr, "%6lld ms rss %4ld MB  %s\n", clock.elapsed(), CurrentRssMb(),
                         qPrintable(text.left(60)));
        }
        if (scanning && !text.startsWith(u"Scanning") && !text.startsWith(u"Ready")) {
            scanning = false;
            if (qEnvironmentVariableIsSet("QS_BENCH_DEBUG"))
                std::fprintf(stderr, "pipeline starts with \"%s\" at %.6f\n", qPrintable(text),
                             MonoSeconds());
            f.scanMs = double(clock.elapsed());
            pipelineCpuMs = CpuMs();
            probe.SetPhase(phPipeline);
        }
    });
    window.btnScan->click();
    RunUntil([&] { return window.btnScan->isEnabled(); });
    window.SetStatusObserver({});
    DebugRss("done");
    if (qEnvironmentVariableIsSet("QS_BENCH_DEBUG"))
        std::fprintf(stderr, "pipeline: %.0f ms wall, %.0f ms of processor time, ends at %.6f\n",
                     double(clock.elapsed()) - f.scanMs, CpuMs() - pipelineCpuMs, MonoSeconds());
    f.pipelineMs = double(clock.elapsed()) - f.scanMs;
    f.phaseMs[phScan] = f.scanMs;
    f.phaseMs[phPipeline] = f.pipelineMs;
    f.files = double(window.Result().FAllFiles.size());
    if (qEnvironmentVariableIsSet("QS_BENCH_DEBUG"))
        for (const TModeSpec &spec : ModeTable()) {
            const TTreemapCanvas *c = window.Page(spec.Id).Canvas();
            std::fprintf(stderr, "canvas %d: %dx%d visible %d\n", int(spec.Id), c->width(),
                         c->height(), int(c->isVisible()));
        }
    RunUntil([&] { return CanvasesSettled(window); });

    DebugRss("canvases settled");
    if (qEnvironmentVariableIsSet("QS_BENCH_DEBUG"))
        for (const TModeSpec &spec : ModeTable()) {
            ICanvasBehaviour *m = window.Page(spec.Id).Canvas()->Behaviour();
            size_t bytes = 0, items = 0;
            if (auto *a = dynamic_cast<TLayoutBehaviour<TTreemapLayout> *>(m))
                bytes = a->GetLayout().MemoryBytes(), items = a->GetLayout().Items().size();
            if (auto *a = dynamic_cast<TLayoutBehaviour<THierTreemapLayout> *>(m))
                bytes = a->GetLayout().MemoryBytes(), items = a->GetLayout().Items().size();
            if (auto *a = dynamic_cast<TLayoutBehaviour<TFolderTreemapLayout> *>(m))
                bytes = a->GetLayout().MemoryBytes(), items = a->GetLayout().Items().size();
            if (auto *a = dynamic_cast<TLayoutBehaviour<TDupTreemapLayout> *>(m))
                bytes = a->GetLayout().MemoryBytes(), items = a->GetLayout().Items().size();
            std::fprintf(stderr, "layout %d: %zu items, %.1f MB\n", int(spec.Id), items,
                         double(bytes) / 1e6);
        }
    probe.SetPhase(phResize);
    f.phaseMs[phResize] = Step(window, [&] { window.resize(1200, 800); });
    f.phaseMs[phResize] += Step(window, [&] { window.resize(1600, 1000); });

    DebugRss("after resize");
    probe.SetPhase(phMode);
    for (const TModeSpec &spec : ModeTable())
        f.phaseMs[phMode] += Step(window, [&] { window.ShowMode(spec.Id); });
    window.ShowMode(ModeTable().front().Id);

    DebugRss("after mode switch");
    probe.SetPhase(phLanguage);
    const QList<QAction *> languages = window.mmLanguage->actions();
    if (languages.size() > 1) {
        QAction *current = nullptr;
        for (QAction *a : languages)
            if (a->isChecked())
                current = a;
        QAction *other = languages.front() == current ? languages[1] : languages.front();
        f.phaseMs[phLanguage] = Step(window, [&] { window.LanguageItemClick(other); });
        if (current)
            f.phaseMs[phLanguage] += Step(window, [&] { window.LanguageItemClick(current); });
    }
    DebugRss("after language switch");
    probe.SetPhase(phScan);
    for (int p = 0; p < phCount; ++p)
        f.blockMs[p] = probe.Worst(Phase(p));
    return f;
}

// Runs `work` in a child process and returns what it wrote, with the child's
// peak resident memory.
Figures InChild(const std::function<Figures()> &work)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const Figures f = work();
        if (write(fds[1], &f, sizeof f) != ssize_t(sizeof f))
            _exit(1);
        _exit(0);
    }
    close(fds[1]);
    Figures f;
    const bool got = read(fds[0], &f, sizeof f) == ssize_t(sizeof f);
    close(fds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "a run failed\n");
        std::exit(1);
    }
    f.peakRssBytes = double(usage.ru_maxrss) * 1024.0;
    return f;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: qs_window_bench TREE [RUNS]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString tree = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;

    const auto windowRun = [&] {
        QApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Quiltspan"));
        // The table of the build tree (the bench lies two folders below it).
        LoadTranslationsFrom(QCoreApplication::applicationDirPath() +
                             QStringLiteral("/../../transl.dt"));
        return WindowRun(tree);
    };
    if (qEnvironmentVariableIsSet("QS_BENCH_IN_PROCESS")) {
        const Figures w = windowRun();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("window: scan %.0f ms, pipeline %.0f ms, peak %.0f MB\n", w.scanMs,
                    w.pipelineMs, double(usage.ru_maxrss) / 1000.0);
        return 0;
    }

    std::vector<Figures> alone, window;
    for (int i = 0; i < runs; ++i) {
        alone.push_back(InChild([&] {
            Figures f;
            f.scanAloneMs = ScanAlone(tree);
            return f;
        }));
        window.push_back(InChild(windowRun));
        const Figures &w = window.back();
        std::printf("run %d: scan alone %.0f ms (%.0f MB); window: scan %.0f ms, pipeline %.0f ms, "
                    "peak %.0f MB; longest blocks: scan %.0f, pipeline %.0f, resize %.0f, "
                    "modes %.0f, language %.0f ms\n",
                    i + 1, alone.back().scanAloneMs, alone.back().peakRssBytes / 1e6, w.scanMs,
                    w.pipelineMs, w.peakRssBytes / 1e6, w.blockMs[phScan], w.blockMs[phPipeline],
                    w.blockMs[phResize], w.blockMs[phMode], w.blockMs[phLanguage]);
        std::fflush(stdout);
    }
    const auto med = [](const std::vector<Figures> &v, auto field) {
        std::vector<double> values;
        for (const Figures &f : v)
            values.push_back(field(f));
        return Median(values);
    };
    const double scanAlone = med(alone, [](const Figures &f) { return f.scanAloneMs; });
    const double aloneRss = med(alone, [](const Figures &f) { return f.peakRssBytes; });
    const double scan = med(window, [](const Figures &f) { return f.scanMs; });
    const double pipeline = med(window, [](const Figures &f) { return f.pipelineMs; });
    const double done = med(window, [](const Figures &f) { return f.scanMs + f.pipelineMs; });
    const double rss = med(window, [](const Figures &f) { return f.peakRssBytes; });
    const double files = std::max(1.0, window.front().files);

    std::printf("\nmedians of %d runs, %.0f files          scanner alone     window\n", runs,
                files);
    std::printf("  scan                                  %8.0f ms  %8.0f ms\n", scanAlone, scan);
    std::printf("  result pipeline after the scan                     %8.0f ms\n", pipeline);
    std::printf("  scan to \"Done.\"                       %8.0f ms  %8.0f ms\n", scanAlone, done);
    std::printf("  peak RSS                              %8.0f MB  %8.0f MB\n", aloneRss / 1e6,
                rss / 1e6);
    std::printf("  peak RSS per file                     %8.0f B   %8.0f B\n", aloneRss / files,
                rss / files);
    double longest = 0;
    for (int p = 0; p < phCount; ++p) {
        const double block = med(window, [p](const Figures &f) { return f.blockMs[p]; });
        const double time = med(window, [p](const Figures &f) { return f.phaseMs[p]; });
        longest = std::max(longest, block);
        std::printf("  longest block, %-16s                   %8.0f ms  (phase %.0f ms)\n",
                    kPhaseNames[p], block, time);
    }
    std::printf("ratio_done_vs_scan=%.2f\nwindow_rss_bytes_per_file=%.0f\nlongest_block_ms=%.0f\n",
                done / std::max(1.0, scanAlone), rss / files, longest);
    return 0;
}
