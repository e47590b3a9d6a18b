// Saved-scan benchmark tool, driven by bench/savedscan_bench.sh:
//   qs_savedscan_bench gen OUT [FILES [FOLDERS]]  writes a generated tree (default
//                                                1,000,000 files in 100,000 folders)
//   qs_savedscan_bench read FILE                  reads it: time, files, memory
//   qs_savedscan_bench write FILE OUT             reads FILE, then times writing OUT
// Memory: tree_mb is what the finished tree holds (resident memory after the
// read less before it), extra_peak_mb how far the read's peak went above that
// (the reader's own buffers and stack).
#include "../treemap/MemTree.h"
#include "savedscan/SavedScan.h"

#include <QFile>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace qs::savedscan;

namespace {

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Resident and peak resident memory of this process in MB, from /proc.
void Memory(double &rss, double &peak)
{
    rss = peak = 0;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            rss = line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
        else if (line.startsWith("VmHWM:"))
            peak = line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
}

} // namespace

int main(int argc, char **argv)
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    try {
        if (mode == QStringLiteral("gen") && argc >= 3) {
            const long files = argc > 3 ? std::atol(argv[3]) : 1000000;
            const long folders = argc > 4 ? std::atol(argv[4]) : 100000;
            const auto root = MakeMemTree(files, folders, 1);
            // Dates spread over three years, as a real export carries them.
            std::vector<TDirNode *> pending{root.get()};
            quint64 n = 0;
            while (!pending.empty()) {
                TDirNode *node = pending.back();
                pending.pop_back();
                for (TFileLeaf &leaf : node->Leaves)
                    leaf.ModifiedFT = qs::platform::FileTimeFromUnix(
                        1600000000 + qint64(n++ * 7919 % 94608000), 0);
                for (const auto &child : node->Children)
                    pending.push_back(child.get());
            }
            WriteSavedScan(*root, QString::fromLocal8Bit(argv[2]), TSavedScanInfo{{}, {}, 1});
            std::printf("files=%lld folders=%lld\n", static_cast<long long>(root->TotalFiles),
                        static_cast<long long>(root->TotalDirs));
            return 0;
        }
        if (mode == QStringLiteral("read") && argc == 3) {
            double rss0, peak0, rss1, peak1;
            Memory(rss0, peak0);
            const double t0 = Now();
            const TSavedScan scan = ReadSavedScan(QString::fromLocal8Bit(argv[2]));
            const double t1 = Now();
            Memory(rss1, peak1);
            std::printf("read_s=%.3f files=%lld tree_mb=%.1f extra_peak_mb=%.1f\n", t1 - t0,
                        static_cast<long long>(scan.Root->TotalFiles), rss1 - rss0, peak1 - rss1);
            return 0;
        }
        if (mode == QStringLiteral("write") && argc == 4) {
            const TSavedScan scan = ReadSavedScan(QString::fromLocal8Bit(argv[2]));
            const QString out = QString::fromLocal8Bit(argv[3]);
            const double t0 = Now();
            WriteSavedScan(*scan.Root, out, scan.Info);
            const double t1 = Now();
            std::printf("write_s=%.3f bytes=%lld\n", t1 - t0,
                        static_cast<long long>(QFile(out).size()));
            return 0;
        }
    } catch (const ESavedScanError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: qs_savedscan_bench gen OUT [FILES [FOLDERS]] | read FILE | "
                         "write FILE OUT\n");
    return 2;
}
