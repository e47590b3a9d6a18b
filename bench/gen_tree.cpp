// Writes a deterministic synthetic tree that looks like a real disk, made of
// sparse files so that it takes almost no disk space:
//   qs_gen_tree [--lopsided] FOLDER [FILES [FOLDERS [SEED]]]
// (default 1,000,000 files in 100,000 folders)
// Folders form a random recursive tree (average depth about 12); files fall
// into folders with a heavy-tailed weight; sizes are log-normal; extensions
// follow a skewed mix, some names have no dot or start with one; some files
// share name and size (duplicates); a few symbolic links point back up.
// --lopsided shapes the tree like a real home folder, where one top-level
// folder ("Downloads", a source checkout) dominates: 90% of the folders and of
// the files lie under the first of a dozen top-level folders, and no folder is
// more than 20 levels deep.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kTopFolders = 12;
constexpr double kDominantShare = 0.9;
constexpr int kMaxDepth = 20;

} // namespace

int main(int argc, char **argv)
{
    const bool lopsided = argc > 1 && std::strcmp(argv[1], "--lopsided") == 0;
    if (lopsided) {
        --argc;
        ++argv;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: qs_gen_tree [--lopsided] FOLDER [FILES [FOLDERS [SEED]]]\n");
        return 2;
    }
    const std::string root = argv[1];
    const long files = argc > 2 ? std::atol(argv[2]) : 1000000;
    const long folders = argc > 3 ? std::atol(argv[3]) : 100000;
    std::mt19937_64 rng(argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 20261213);

    if (mkdir(root.c_str(), 0755) != 0 && errno != EEXIST) {
        std::perror("mkdir");
        return 1;
    }
    std::vector<std::string> paths{root};
    paths.reserve(static_cast<size_t>(folders));
    // Lopsided trees only: each folder's depth and whether it lies under the
    // dominant top-level folder (the first one made).
    std::vector<int> depth{0};
    std::vector<char> dominant{0};
    std::vector<size_t> inDominant, elsewhere{0};
    const char *stems[] = {"src",   "doc",          "cache",  "img",    "Photos",
                           "build", "node_modules", "lib",    "data",   ".config",
                           "tmp",   "Music",        "backup", "x86_64", "assets"};
    std::uniform_real_distribution<double> coin(0.0, 1.0);
    auto pickParent = [&](long i) -> size_t {
        if (!lopsided)
            return std::uniform_int_distribution<size_t>(0, paths.size() - 1)(rng);
        if (i <= kTopFolders)
            return 0;
        for (;;) {
            const auto &pool = coin(rng) < kDominantShare ? inDominant : elsewhere;
            const size_t p = pool[std::uniform_int_distribution<size_t>(0, pool.size() - 1)(rng)];
            if (depth[p] < kMaxDepth)
                return p;
        }
    };
    for (long i = 1; i < folders; ++i) {
        const size_t parent = pickParent(i);
        std::string p = paths[parent] + "/" + stems[rng() % 15] + "_" + std::to_string(i);
        if (mkdir(p.c_str(), 0755) != 0 && errno != EEXIST) {
            std::perror(p.c_str());
            return 1;
        }
        if (i % 1000 == 0) // a link back to the parent: must be neither entered nor counted
            [[maybe_unused]]
            int rc = symlink("..", (p + "/up-link").c_str());
        if (lopsided) {
            const bool dom = i == 1 || dominant[parent];
            depth.push_back(depth[parent] + 1);
            dominant.push_back(dom);
            (dom ? inDominant : elsewhere).push_back(paths.size());
        }
        paths.push_back(std::move(p));
    }

    // Heavy-tailed folder weights: a few folders hold many files. A lopsided
    // tree scales the weights so that the dominant folder's share of the files
    // matches its share of the folders.
    std::vector<double> weights(paths.size());
    std::uniform_real_distribution<double> unit(1e-9, 1.0);
    for (double &w : weights)
        w = std::pow(unit(rng), -1.0 / 1.2);
    if (lopsided) {
        double dom = 0, rest = 0;
        for (size_t i = 0; i < paths.size(); ++i)
            (dominant[i] ? dom : rest) += weights[i];
        for (size_t i = 0; i < paths.size(); ++i)
            weights[i] *= dominant[i] ? kDominantShare / dom : (1 - kDominantShare) / rest;
    }
    std::discrete_distribution<size_t> pickFolder(weights.begin(), weights.end());

    const char *exts[] = {".txt",  ".jpg", ".png", ".js",  ".h",   ".cpp", ".py",
                          ".log",  ".gz",  ".mp3", ".pdf", ".so",  ".o",   ".json",
                          ".html", ".DLL", ".MP4", ".xml", ".zip", ".ttf"};
    const double extWeights[] = {10, 12, 8, 15, 10, 8, 6, 4, 3, 3, 3, 2, 5, 5, 4, 1, 1, 3, 1, 1};
    std::discrete_distribution<int> pickExt(std::begin(extWeights), std::end(extWeights));
    std::lognormal_distribution<double> sizeDist(8.5, 2.8);
    const char *dupNames[] = {"README.md", "index.js",  "LICENSE",      "__init__.py",
                              "Makefile",  "thumbs.db", "package.json", "icon.png"};

    for (long i = 0; i < files; ++i) {
        const std::string &dir = paths[pickFolder(rng)];
        std::string name;
        long long size;
        const unsigned kind = rng() % 100;
        if (kind < 4) { // duplicates: same name (in varying case) and size
            const int d = int(rng() % 8);
            name = dupNames[d];
            if (rng() % 3 == 0)
                for (char &c : name)
                    c = char(std::toupper(static_cast<unsigned char>(c)));
            size = 1000 + d * 777;
            // A folder can hold a name once: add the file under a sub-name if taken.
            if (access((dir + "/" + name).c_str(), F_OK) == 0)
                name = "copy" + std::to_string(i) + "_" + name;
        } else {
            if (kind < 12)
                name = "file" + std::to_string(i); // no extension
            else if (kind < 14)
                name = ".hidden" + std::to_string(i);
            else
                name = "f" + std::to_string(i) + exts[pickExt(rng)];
            size = static_cast<long long>(std::min(sizeDist(rng), 64.0 * (1ull << 30)));
            if (kind == 20)
                size = 0;
        }
        const std::string p = dir + "/" + name;
        const int fd = open(p.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        if (fd < 0) {
            std::perror(p.c_str());
            return 1;
        }
        if (size > 0 && ftruncate(fd, size) != 0) {
            std::perror("ftruncate");
            return 1;
        }
        close(fd);
    }
    std::printf("%ld files in %ld folders under %s\n", files, folders, root.c_str());
    return 0;
}
