// Scans one folder with the program's scanner and prints a summary: files,
// folders, bytes, wall time and peak memory. Used by the scan benchmark and as
// a quick command-line check of the scanner. A second argument turns on the
// pattern filter with those masks. With --ext-stats first, it also times the
// count of the root's extension counters that the window makes after a scan.
#include "scan/DiskScanner.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool extStats = argc > 1 && std::strcmp(argv[1], "--ext-stats") == 0;
    if (extStats) {
        --argc;
        ++argv;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: qs_scan_tree [--ext-stats] FOLDER [PATTERN]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    TScanContext ctx;
    if (argc > 2) { // the window's pattern filter, e.g. "*.sys;*somefilename*"
        ctx.ExcludePattern = true;
        ctx.Pattern = QString::fromLocal8Bit(argv[2]);
        for (const QString &mask : ctx.Pattern.split(u';', Qt::SkipEmptyParts))
            ctx.PatternMasks << mask.trimmed();
    }
    TDiskScanner scanner(&ctx);
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<TDirNode> root;
    try {
        root = scanner.Scan(path);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "Scan failed: %s\n", e.what());
        return 1;
    }
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("folder=%s\nfiles=%lld\nfolders=%lld\nbytes=%lld\nseconds=%.3f\nmax_rss_kb=%ld\n",
                qPrintable(root->FullPath()), static_cast<long long>(root->TotalFiles),
                static_cast<long long>(root->TotalDirs), static_cast<long long>(root->TotalSize),
                secs, ru.ru_maxrss);
    if (extStats) {
        const auto counting = std::chrono::steady_clock::now();
        const TExtStats stats = root->ExtStats();
        std::printf(
            "extensions=%zu\next_stats_seconds=%.4f\n", stats.Count(),
            std::chrono::duration<double>(std::chrono::steady_clock::now() - counting).count());
    }
    // The process ends here and the system takes the memory back whole; freeing
    // a million nodes one by one first would only add to the measured time.
    [[maybe_unused]] TDirNode *kept = root.release();
    return 0;
}
