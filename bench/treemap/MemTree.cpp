/*
 * Builds a scan tree in memory from a seeded generator, so equal seed, file count and folder count
 * give the same tree. Folder paths come first, each under a uniformly drawn earlier folder, with
 * its parent's index recorded beside it. Each folder then gets a heavy-tailed weight, and every
 * file is placed into a folder drawn by those weights. All nodes exist as separate folders until
 * the last loop links them to their parents.
 */
#include "MemTree.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

std::unique_ptr<TDirNode> MakeMemTree(long files, long folders, unsigned long long seed)
{
    std::mt19937_64 rng(seed);
    // Zero or negative counts still leave the root; a non-positive file count just adds no files.
    folders = std::max(1L, folders);
    const char *stems[] = {"src",   "doc",          "cache",  "img",    "Photos",
                           "build", "node_modules", "lib",    "data",   ".config",
                           "tmp",   "Music",        "backup", "x86_64", "assets"};
    std::vector<QString> paths{QStringLiteral("/bench")};
    std::vector<size_t> parent{0};
    paths.reserve(size_t(folders));
    for (long i = 1; i < folders; ++i) {
        // The parent is drawn only from folders already made, so every parent index is below its
        // child's; the final linking loop depends on this.
        const size_t p = std::uniform_int_distribution<size_t>(0, paths.size() - 1)(rng);
        paths.push_back(paths[p] + "/" + stems[rng() % 15] + "_" + QString::number(i));
        parent.push_back(p);
    }

    std::vector<double> weights(paths.size());
    std::uniform_real_distribution<double> unit(1e-9, 1.0);
    // A Pareto-style tail: u = 1 gives weight 1, while u = 1e-9, the floor that keeps it finite,
    // gives about 3.2e7.
    for (double &w : weights)
        w = std::pow(unit(rng), -1.0 / 1.2);
    std::discrete_distribution<size_t> pickFolder(weights.begin(), weights.end());

    const char *exts[] = {".txt",  ".jpg", ".png", ".js",  ".h",   ".cpp", ".py",
                          ".log",  ".gz",  ".mp3", ".pdf", ".so",  ".o",   ".json",
                          ".html", ".DLL", ".MP4", ".xml", ".zip", ".ttf"};
    const double extWeights[] = {10, 12, 8, 15, 10, 8, 6, 4, 3, 3, 3, 2, 5, 5, 4, 1, 1, 3, 1, 1};
    std::discrete_distribution<int> pickExt(std::begin(extWeights), std::end(extWeights));
    std::lognormal_distribution<double> sizeDist(8.5, 2.8);
    const char *dupNames[] = {"README.md", "index.js",  "LICENSE",      "__init__.py",
                              "Makefile",  "thumbs.db", "package.json", "icon.png"};

    std::vector<std::unique_ptr<TDirNode>> nodes;
    nodes.reserve(paths.size());
    for (const QString &p : paths)
        nodes.push_back(TDirNode::MakeFolder(p));
    // One bit per duplicate name and case per folder: 8 names times 2 cases fit the 16 bits.
    std::vector<quint16> usedDupNames(paths.size(), 0);

    for (long i = 0; i < files; ++i) {
        const size_t dir = pickFolder(rng);
        QString name;
        qint64 size;
        // Of 100 kinds, 0–3 are duplicates, 4–11 have no extension, 12–13 start with a dot, and
        // the rest take a weighted extension.
        const unsigned kind = unsigned(rng() % 100);
        if (kind < 4) {
            const int d = int(rng() % 8);
            const bool upper = rng() % 3 == 0;
            name = QString::fromLatin1(dupNames[d]);
            if (upper)
                name = name.toUpper();
            size = 1000 + d * 777;
            // For example d = 3 in upper case sets bit 7; a second draw of that pair in the same
            // folder gets a "copy<i>_" prefix, unique because i is.
            const quint16 bit = quint16(1u << (d * 2 + (upper ? 1 : 0)));
            if (usedDupNames[dir] & bit)
                name = "copy" + QString::number(i) + "_" + name;
            usedDupNames[dir] |= bit;
        } else {
            if (kind < 12)
                name = "file" + QString::number(i);
            else if (kind < 14)
                name = ".hidden" + QString::number(i);
            else
                name = "f" + QString::number(i) + exts[pickExt(rng)];
            // Sizes are capped at 64 GiB.
            size = qint64(std::min(sizeDist(rng), 64.0 * double(1ull << 30)));
            if (kind == 20)
                size = 0;
        }
        // Files go into the unlinked nodes, so each folder's files are in place before it is
        // attached.
        nodes[dir]->AddLeaf(name, size);
    }

    // Bottom-up: a folder's index is above its parent's, so walking down the
    // indexes attaches every folder after all of its own subfolders.
    for (size_t i = nodes.size(); i-- > 1;)
        nodes[parent[i]]->AddChild(std::move(nodes[i]));
    return std::move(nodes[0]);
}
