// Builds and paints each treemap layout for a generated scan tree into a
// 1920x1080 image and prints build and paint times and the memory each layout
// adds per item:
//   qs_treemap_bench [FILES [FOLDERS [RUNS [ONLY]]]]
// (default 1,000,000 files in 100,000 folders, 3 runs; ONLY picks one layout:
// largest, folders, hier or dups).
// The paint of the largest-files layout is also timed through plain QPainter
// calls (a clipped painter), the path the layouts take on other devices.
#include "MemTree.h"
#include "platform/TextKeys.h"
#include "treemap/ColorHash.h"
#include "treemap/Treemap.h"

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <unistd.h>

namespace {

double Ms(QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// The second statm field is resident pages; scaling by the page size in KiB turns it into KiB.
long RssKiB()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Depth-first with an explicit stack, so deep trees cannot overflow the call stack; the order is
// neither sorted nor by size.
void CollectFiles(TDirNode &root, std::vector<TFileLeaf *> &out)
{
    std::vector<TDirNode *> stack{&root};
    while (!stack.empty()) {
        TDirNode *d = stack.back();
        stack.pop_back();
        for (TFileLeaf &leaf : d->Leaves)
            out.push_back(&leaf);
        for (auto &c : d->Children)
            stack.push_back(c.get());
    }
}

// The duplicate groups as the Duplicates mode finds them: same name regardless
// of case and same size; the 2,000 largest groups; member file -> group colour.
TDupColorMap DuplicateColours(const std::vector<TFileLeaf *> &files)
{
    // Each key joins the case-folded name and the size with a bar, so a file lands in a group only
    // with files of equal name and size.
    QHash<QString, std::vector<TFileLeaf *>> byKey;
    for (TFileLeaf *f : files)
        byKey[qs::platform::PathKey(f->Name()) + "|" + QString::number(f->Size)].push_back(f);
    struct Group
    {
        qint64 Total;
        TColor Color;
        // Points into the hash's values, which stay in place because byKey is not changed after
        // the groups are taken.
        const std::vector<TFileLeaf *> *Files;
    };
    std::vector<Group> groups;
    // Keys with a single file are not duplicates and form no group.
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it)
        if (it.value().size() >= 2)
            groups.push_back({qint64(it.value().size()) * it.value().front()->Size,
                              qs::treemap::ColorFromKey(it.key()), &it.value()});
    std::sort(groups.begin(), groups.end(),
              [](const Group &a, const Group &b) { return a.Total > b.Total; });
    // After the sort by descending total this keeps the 2,000 largest groups; files of dropped
    // groups get no colour.
    if (groups.size() > 2000)
        groups.resize(2000);
    TDupColorMap map;
    for (const Group &g : groups)
        for (TFileLeaf *f : *g.Files)
            map.insert(f, g.Color);
    return map;
}

// Both start huge so the first run's time always replaces them under the minimum.
struct Figures
{
    double Build = 1e300;
    double Paint = 1e300;
};

// Reports the best build and paint times over the runs, but the memory change of the last run
// only.
template <class Layout, class BuildFn>
Figures Measure(const char *name, Layout &layout, BuildFn &&build, int runs, QImage &img)
{
    Figures best;
    long rssDelta = 0;
    for (int r = 0; r < runs; ++r) {
        // Clearing and then trimming the heap hands freed pages back, so the resident reading
        // taken before the build reflects this run alone.
        layout.Clear();
        malloc_trim(0);
        const long before = RssKiB();
        QElapsedTimer t;
        t.start();
        build();
        best.Build = std::min(best.Build, Ms(t));
        // The change in resident memory includes whatever the allocator keeps, so it is printed
        // beside the layout's own MemoryBytes count.
        rssDelta = RssKiB() - before;
        QPainter p(&img);
        t.restart();
        layout.Paint(p);
        best.Paint = std::min(best.Paint, Ms(t));
    }
    // An empty layout prints zero per item rather than dividing by zero.
    const size_t n = layout.Items().size();
    std::printf("%-16s items %9zu  build %8.1f ms  paint %7.1f ms  together %8.1f ms  "
                "layout %6.1f B/item (rss %+.1f B/item)\n",
                name, n, best.Build, best.Paint, best.Build + best.Paint,
                n ? double(layout.MemoryBytes()) / double(n) : 0.0,
                n ? double(rssDelta) * 1024.0 / double(n) : 0.0);
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    const long files = argc > 1 ? std::atol(argv[1]) : 1000000;
    const long folders = argc > 2 ? std::atol(argv[2]) : 100000;
    // A run count below one is raised to one, so every figure comes from at least one build and
    // paint.
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    const QString only = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
    // An empty ONLY selects every layout.
    const auto wanted = [&](const char *name) { return only.isEmpty() || only == name; };
    const TRect target{0, 0, 1920, 1080};

    QElapsedTimer t;
    t.start();
    // A fixed seed gives the same tree on each invocation.
    std::unique_ptr<TDirNode> root = MakeMemTree(files, folders, 20261213);
    std::printf("tree: %ld files in %ld folders, %.1f GB, generated in %.0f ms\n", files, folders,
                double(root->TotalSize) / 1e9, Ms(t));
    std::vector<TFileLeaf *> all;
    all.reserve(size_t(files));
    CollectFiles(*root, all);
    t.restart();
    // The map is built only when the duplicates layout will use it; otherwise it stays empty and
    // its count prints as zero.
    const TDupColorMap dupColours = wanted("dups") ? DuplicateColours(all) : TDupColorMap();
    std::printf("duplicates: %lld files in the colour map (%.0f ms)\n",
                static_cast<long long>(dupColours.size()), Ms(t));

    QImage img(1920, 1080, QImage::Format_RGB32);

    std::printf("\nlayout into 1920x1080, best of %d runs\n", runs);
    if (wanted("largest")) {
        TTreemapLayout largest;
        Measure(
            "largest files", largest, [&] { largest.BuildFromFiles(all, target); }, runs, img);
        img.save("/tmp/qs-treemap-largest.png");
        // Paints again with the first item selected to time the selection's cost apart from the
        // plain paint.
        largest.SetSingleSelected(&largest.Items()[0]);
        QPainter p(&img);
        t.restart();
        largest.Paint(p);
        std::printf("%-16s paint with a selection: %.1f ms\n", "largest files", Ms(t));
        // With a clip set, painting goes through QPainter calls instead of the direct image path.
        p.setClipRect(QRect(0, 0, 1920, 1080)); // forces QPainter calls
        t.restart();
        largest.Paint(p);
        std::printf("%-16s paint through QPainter calls: %.1f ms\n", "largest files", Ms(t));
        p.end();

        // The result pipeline hands the files over sorted largest first, which
        // scatters the leaves in memory.
        std::vector<TFileLeaf *> sorted = all;
        // Same files, only reordered, so the difference from the first measurement shows the cost
        // of scattered memory access.
        std::sort(sorted.begin(), sorted.end(),
                  [](const TFileLeaf *a, const TFileLeaf *b) { return a->Size > b->Size; });
        Measure(
            "largest (sorted)", largest, [&] { largest.BuildFromFiles(sorted, target); }, runs,
            img);
    }
    if (wanted("folders")) {
        TFolderTreemapLayout folderMap;
        Measure(
            "folders", folderMap, [&] { folderMap.BuildFromRoot(root.get(), target); }, runs, img);
        img.save("/tmp/qs-treemap-folders.png");
    }
    if (wanted("hier")) {
        THierTreemapLayout hier;
        Measure(
            "files in folders", hier, [&] { hier.BuildFromRootSquarified(root.get(), target); },
            runs, img);
        img.save("/tmp/qs-treemap-hier.png");
        t.restart();
        // Times selecting every .txt file, then a paint that shows the selection.
        hier.SetSelectedByExts({".txt"});
        const double select = Ms(t);
        QPainter p(&img);
        t.restart();
        hier.Paint(p);
        std::printf("%-16s select all .txt: %.1f ms, paint with it: %.1f ms\n", "files in folders",
                    select, Ms(t));
    }
    if (wanted("dups")) {
        TDupTreemapLayout dups;
        Measure(
            "duplicates", dups,
            [&] { dups.BuildFromRootDuplicates(root.get(), &dupColours, target); }, runs, img);
        img.save("/tmp/qs-treemap-dups.png");
    }
    // The tree is freed as main returns and its time is not measured.
    return 0;
}
