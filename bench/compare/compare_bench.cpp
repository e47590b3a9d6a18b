// Comparison benchmark tool, driven by bench/compare_bench.sh:
//   qs_compare_bench gen OLD NEW [FILES [FOLDERS]]  writes two saved scans of a
//       generated tree (default 1,000,000 files in 100,000 folders); NEW differs
//       from OLD in 5% of the files: a quarter each grown, shrunk, removed, and
//       renamed (a removal and an addition), plus one folder in 200 added
//   qs_compare_bench read OLD NEW      reads both: the floor of a comparison
//   qs_compare_bench run OLD NEW       reads both, then compares them and makes
//       the text report, and prints the time of each step and the memory
// Memory: tree_mb is what the two trees hold, compare_mb what the comparison
// holds once made, extra_peak_mb how far the peak of comparing went above the
// trees and the comparison.
#include "../treemap/MemTree.h"
#include "compare/ChangeReport.h"
#include "savedscan/SavedScan.h"

#include <QFile>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace qs::savedscan;

namespace {

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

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

quint64 Mix(quint64 x)
{
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    return x;
}

// A copy of `from` with one file in twenty changed.
std::unique_ptr<TDirNode> Changed(const TDirNode &from, quint64 &fileNo, quint64 &folderNo)
{
    auto to = from.Parent() ? TDirNode::MakeChildFolder(from.Name())
                            : TDirNode::MakeFolder(from.FullPath());
    for (const TFileLeaf &leaf : from.Leaves) {
        const quint64 r = Mix(++fileNo) % 80;
        const std::string name(leaf.NameBytes());
        switch (r) {
        case 0: // grown
            to->AddLeafBytes(name, leaf.Size * 2 + 4096, leaf.ModifiedFT, leaf.ExtId());
            break;
        case 1: // shrunk
            to->AddLeafBytes(name, leaf.Size / 2, leaf.ModifiedFT, leaf.ExtId());
            break;
        case 2: // removed
            break;
        case 3: // renamed
            to->AddLeafBytes(name + "~", leaf.Size, leaf.ModifiedFT, leaf.ExtId());
            break;
        default:
            to->AddLeafBytes(name, leaf.Size, leaf.ModifiedFT, leaf.ExtId());
        }
    }
    for (const auto &child : from.Children)
        to->AddChild(Changed(*child, fileNo, folderNo));
    if (Mix(++folderNo) % 200 == 0) {
        auto added = TDirNode::MakeChildFolder(QStringLiteral("new_%1").arg(folderNo));
        for (int i = 0; i < 10; ++i)
            added->AddLeaf(QStringLiteral("n%1.bin").arg(i), qint64(Mix(folderNo + i) % 100000));
        to->AddChild(std::move(added));
    }
    return to;
}

} // namespace

int main(int argc, char **argv)
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    try {
        if (mode == QStringLiteral("gen") && argc >= 4) {
            const long files = argc > 4 ? std::atol(argv[4]) : 1000000;
            const long folders = argc > 5 ? std::atol(argv[5]) : 100000;
            const auto old = MakeMemTree(files, folders, 1);
            quint64 fileNo = 0, folderNo = 0;
            const auto changed = Changed(*old, fileNo, folderNo);
            WriteSavedScan(*old, QString::fromLocal8Bit(argv[2]), TSavedScanInfo{{}, {}, 1});
            WriteSavedScan(*changed, QString::fromLocal8Bit(argv[3]), TSavedScanInfo{{}, {}, 2});
            std::printf("old_files=%lld new_files=%lld\n", static_cast<long long>(old->TotalFiles),
                        static_cast<long long>(changed->TotalFiles));
            return 0;
        }
        if ((mode == QStringLiteral("read") || mode == QStringLiteral("run")) && argc == 4) {
            double rss0, peak0, rss1, peak1, rss2, peak2;
            Memory(rss0, peak0);
            const double t0 = Now();
            const TSavedScan oldScan = ReadSavedScan(QString::fromLocal8Bit(argv[2]));
            const double t1 = Now();
            const TSavedScan newScan = ReadSavedScan(QString::fromLocal8Bit(argv[3]));
            const double t2 = Now();
            Memory(rss1, peak1);
            std::printf("read_old_s=%.3f read_new_s=%.3f tree_mb=%.1f", t1 - t0, t2 - t1,
                        rss1 - rss0);
            if (mode == QStringLiteral("run")) {
                using namespace qs::compare;
                const TComparison c = Compare(*oldScan.Root, *newScan.Root);
                const double t3 = Now();
                const QByteArray report = ChangeReport(
                    c, DescribeSide(QStringLiteral("old"), *oldScan.Root, 1),
                    DescribeSide(QStringLiteral("new"), *newScan.Root, 2), 20, TReportFormat::Text);
                const double t4 = Now();
                Memory(rss2, peak2);
                std::printf(" compare_s=%.3f report_s=%.3f changed_files=%zu folders=%zu "
                            "compare_mb=%.1f extra_peak_mb=%.1f report_bytes=%lld",
                            t3 - t2, t4 - t3, c.Files().size(), c.Folders().size(), rss2 - rss1,
                            std::max(0.0, peak2 - std::max(peak1, rss2)),
                            static_cast<long long>(report.size()));
            }
            std::printf("\n");
            return 0;
        }
    } catch (const ESavedScanError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: qs_compare_bench gen OLD NEW [FILES [FOLDERS]] | read OLD NEW | "
                         "run OLD NEW\n");
    return 2;
}
