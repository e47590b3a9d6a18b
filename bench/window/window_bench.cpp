// How long the window's event loop is blocked while it scans a large tree and
// while the result pipeline runs: a 1 ms timer notes every gap between its ticks;
// the longest gap of each phase is printed. The phase is read from the status
// line ("Scanning..." texts, then the stage texts).
//
//   qs_window_bench TREE [RUNS]
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include "mainwindow/MainForm.h"
#include "mainwindow/ModePage.h"
#include "mainwindow/TreemapCanvas.h"
#include "scan/DiskScanner.h"
#include "scan/TreeShaping.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <functional>

namespace {

struct Gap
{
    qint64 ms = 0;
    QString during;
};

struct Run
{
    Gap scan;
    Gap pipeline;
    qint64 scanMs = 0;
    qint64 pipelineMs = 0;
    QString status;
};

Run ScanOnce(TfrmMain &window, const QString &tree)
{
    Run run;
    window.rbCustomPath->setChecked(true);
    window.chPattern->setChecked(false);
    window.cmbCustomPath->setEditText(tree);

    QElapsedTimer clock;
    qint64 lastTick = 0;
    QString lastStatus;
    bool scanning = true;
    qint64 pipelineStart = -1;
    QTimer probe;
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        const qint64 gap = now - lastTick;
        Gap &phase = scanning ? run.scan : run.pipeline;
        if (gap > phase.ms)
            phase = {gap, lastStatus};
        lastTick = now;
        lastStatus = window.lblStatus->text();
        if (scanning && !lastStatus.startsWith(u"Scanning") && !lastStatus.startsWith(u"Ready")) {
            scanning = false;
            pipelineStart = now;
        }
    });
    clock.start();
    probe.start();
    window.btnScan->click();
    lastStatus = window.lblStatus->text();
    while (!window.btnScan->isEnabled())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    probe.stop();
    run.scanMs = pipelineStart < 0 ? clock.elapsed() : pipelineStart;
    run.pipelineMs = pipelineStart < 0 ? 0 : clock.elapsed() - pipelineStart;
    run.status = window.lblStatus->text();
    return run;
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
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quiltspan"));
    const QString tree = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;

    TfrmMain window;
    window.show();
    QCoreApplication::processEvents();
    qint64 worstScan = 0;
    qint64 worstPipeline = 0;
    for (int i = 0; i < runs; ++i) {
        const Run run = ScanOnce(window, tree);
        std::printf("run %d: scan %lld ms (longest block %lld ms, during \"%s\"), "
                    "pipeline %lld ms (longest block %lld ms, after \"%s\")\n  status: %s\n",
                    i + 1, run.scanMs, run.scan.ms, qPrintable(run.scan.during), run.pipelineMs,
                    run.pipeline.ms, qPrintable(run.pipeline.during), qPrintable(run.status));
        std::fflush(stdout);
        worstScan = std::max(worstScan, run.scan.ms);
        worstPipeline = std::max(worstPipeline, run.pipeline.ms);
    }
    // The steps of the last result one by one, each with the paint it causes.
    const auto timed = [](const char *name, const std::function<void()> &step) {
        QElapsedTimer clock;
        clock.start();
        step();
        std::printf("  step %-34s %6lld ms\n", name, clock.elapsed());
    };
    std::printf("steps on the last result:\n");
    {
        // The shaping of a result, on a tree of its own.
        TScanContext context;
        TDiskScanner scanner(&context);
        std::unique_ptr<TDirNode> root = scanner.Scan(tree);
        if (root) {
            timed("SortTreeBySize", [&] { SortTreeBySize(*root); });
            timed("FilesBySize", [&] { FilesBySize(*root); });
        }
    }
    timed("BuildDisplayFiles", [&] { window.BuildDisplayFiles(); });
    for (const TModeSpec &spec : ModeTable()) {
        TTreemapCanvas *canvas = window.Page(spec.Id).Canvas();
        const QByteArray name = QString::fromUtf16(spec.Title).toUtf8();
        timed(("rebuild " + name).constData(), [&] { canvas->Rebuild(); });
        timed(("paint " + name).constData(), [&] { canvas->grab(); });
    }
    std::printf("longest_block_scan_ms=%lld\nlongest_block_pipeline_ms=%lld\n", worstScan,
                worstPipeline);
    return 0;
}
