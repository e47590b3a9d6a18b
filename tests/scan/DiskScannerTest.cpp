#include "scan/DiskScanner.h"
#include "scan/TreeShaping.h"

#include "TempTree.h"
#include "UnreadableFolders.h"
#include "platform/FileNames.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using qs::test::TempTree;

namespace {

// Checks the model's invariants on every node and returns the number of nodes.
qint64 CheckInvariants(const TDirNode &node)
{
    qint64 size = 0, files = 0, dirs = 1, nodes = 1;
    std::map<QString, TExtStat> exts;
    for (const TFileLeaf &leaf : node.Leaves) {
        size += leaf.Size;
        ++files;
        EXPECT_EQ(leaf.Parent(), &node);
        auto &e = exts[leaf.Ext().isEmpty() ? QStringLiteral("(none)") : leaf.Ext()];
        e.Bytes += leaf.Size;
        e.Files += 1;
    }
    for (const auto &child : node.Children) {
        nodes += CheckInvariants(*child);
        EXPECT_EQ(child->Parent(), &node);
        size += child->TotalSize;
        files += child->TotalFiles;
        dirs += child->TotalDirs;
        const TExtStats childStats = child->ExtStats();
        for (const auto &e : childStats.Entries()) {
            auto &agg = exts[ExtText(e.Key)];
            agg.Bytes += e.Stat.Bytes;
            agg.Files += e.Stat.Files;
        }
    }
    EXPECT_EQ(node.TotalSize, size) << node.FullPath().toStdString();
    EXPECT_EQ(node.TotalFiles, files) << node.FullPath().toStdString();
    EXPECT_EQ(node.TotalDirs, dirs) << node.FullPath().toStdString();
    const TExtStats stats = node.ExtStats();
    EXPECT_EQ(stats.Count(), exts.size()) << node.FullPath().toStdString();
    for (const auto &[key, stat] : exts) {
        TExtStat got;
        EXPECT_TRUE(stats.Find(key, got)) << key.toStdString();
        EXPECT_EQ(got.Bytes, stat.Bytes);
        EXPECT_EQ(got.Files, stat.Files);
    }
    return nodes;
}

// Runs find(1) through popen rather than QProcess: Qt starts children with a
// vfork-like clone whose child would write ThreadSanitizer's shadow state of
// this process, and later reports in the scanner's threads would be false.
QString RunFind(const QString &dir, const QStringList &args)
{
    QByteArray command = "find";
    for (const QString &arg : QStringList{dir} + args)
        command += " '" + arg.toUtf8().replace('\'', "'\\''") + '\'';
    QByteArray out;
    if (FILE *pipe = ::popen(command.constData(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, qsizetype(n));
        ::pclose(pipe);
    }
    return QString::fromUtf8(out);
}

std::unique_ptr<TDirNode> ScanPath(const QString &path, const TScanContext *ctx = nullptr)
{
    static TScanContext none;
    TDiskScanner scanner(ctx ? ctx : &none);
    return scanner.Scan(path);
}

const TDirNode *ChildNamed(const TDirNode &node, const QString &name)
{
    for (const auto &c : node.Children)
        if (c->Name() == name)
            return c.get();
    return nullptr;
}

const TFileLeaf *LeafNamed(const TDirNode &node, const QString &name)
{
    for (const auto &l : node.Leaves)
        if (l.Name() == name)
            return &l;
    return nullptr;
}

int OpenDescriptors()
{
    int n = 0;
    if (DIR *d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++n;
        closedir(d);
    }
    return n;
}

// A fixture with the odd entries a real disk holds.
void MakeOddTree(const TempTree &t)
{
    t.File("a.txt", 100);
    t.File(".hidden", 7);
    t.File("noext", 0);
    t.File("trailing.", 3);
    t.File("with space and\nnewline.log", 11);
    t.File("sub/deeper/b.TXT", 2000);
    t.File("sub/deeper/c.tar.gz", 123456789);
    t.File("sub/empty-file", 0);
    t.Dir("emptydir");
    t.File(QByteArray(255, 'n'), 5);
    t.File("bad-\xe9-name.bin", 9);
    t.File("dir-\xe9\xff/in.dat", 4);
    t.Link("sub", "link-to-sub");
    t.Link("a.txt", "link-to-file");
    t.Link("loop", "loop"); // a link to itself
    t.Link("..", "sub/up"); // a loop back to the parent
    ::mkfifo(t.Bytes("sub/pipe").constData(), 0644);
}

} // namespace

TEST(DiskScanner, TotalsMatchFindOnAnOddTree)
{
    TempTree t;
    MakeOddTree(t);
    TScanContext ctx;
    TDiskScanner scanner(&ctx);
    auto root = scanner.Scan(t.Path());
    ASSERT_TRUE(root);
    CheckInvariants(*root);

    // Files are everything that is neither a folder nor a link (the FIFO too).
    const QStringList sizes =
        RunFind(t.Path(), {"!", "-type", "d", "!", "-type", "l", "-printf", "%s\\n"})
            .split(u'\n', Qt::SkipEmptyParts);
    qint64 bytes = 0;
    for (const QString &s : sizes)
        bytes += s.toLongLong();
    const qint64 dirs = RunFind(t.Path(), {"-type", "d", "-printf", "x\\n"}).count(u'\n');
    EXPECT_EQ(root->TotalFiles, sizes.size());
    EXPECT_EQ(root->TotalSize, bytes);
    EXPECT_EQ(root->TotalDirs, dirs);
    EXPECT_EQ(scanner.FilesScanned(), sizes.size());
    EXPECT_EQ(scanner.DirsScanned(), dirs);
    EXPECT_EQ(scanner.BytesScanned(), bytes);

    // Links are neither entered nor counted.
    EXPECT_EQ(ChildNamed(*root, QStringLiteral("link-to-sub")), nullptr);
    EXPECT_EQ(LeafNamed(*root, QStringLiteral("link-to-file")), nullptr);
    EXPECT_EQ(LeafNamed(*root, QStringLiteral("loop")), nullptr);
}

namespace {

// What the files below a folder add up to, worked out from lstat: each inode
// once (apparent and on disk), every name, and what a walk meets on disk
// (folders and links included, a file of several names a share at each).
struct TStatSums
{
    qint64 Apparent = 0, Disk = 0, EveryName = 0, Met = 0, Files = 0;
};

void SumByStat(const QByteArray &dir, TStatSums &sums, std::set<std::pair<dev_t, ino_t>> &seen)
{
    DIR *d = ::opendir(dir.constData());
    if (!d)
        return; // the folder that cannot be read
    while (const dirent *e = ::readdir(d)) {
        const QByteArray name(e->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray path = dir + '/' + name;
        struct stat st
        {
        };
        if (::lstat(path.constData(), &st) != 0)
            continue;
        const qint64 disk = qint64(st.st_blocks) * 512;
        if (S_ISDIR(st.st_mode)) {
            sums.Met += disk;
            SumByStat(path, sums, seen);
        } else if (S_ISLNK(st.st_mode)) {
            sums.Met += disk;
        } else {
            ++sums.Files;
            sums.EveryName += st.st_size;
            sums.Met += disk / qint64(st.st_nlink);
            if (seen.insert({st.st_dev, st.st_ino}).second) {
                sums.Apparent += st.st_size;
                sums.Disk += disk;
            }
        }
    }
    ::closedir(d);
}

} // namespace

// The totals count what the files take as du does: each inode once, however
// many names it has here, in both size choices, and every name when asked; a
// folder that cannot be read is marked, its own entry still met. The first
// name of an inode in path order carries its bytes; the others are listed
// with their sizes and weigh nothing.
TEST(DiskScanner, TotalsCountEachInodeOnceInBothSizes)
{
    TempTree t, outside;
    t.FilledFile("a/x.bin", 10000);
    t.Dir("b");
    ASSERT_EQ(::link(t.Bytes("a/x.bin").constData(), t.Bytes("b/y.bin").constData()), 0);
    ASSERT_EQ(::link(t.Bytes("a/x.bin").constData(), t.Bytes("a/w.bin").constData()), 0);
    outside.FilledFile("twin", 3000);
    ASSERT_EQ(::link(outside.Bytes("twin").constData(), t.Bytes("b/solo").constData()), 0);
    t.File("sparse.img", qint64(1) << 30);
    t.FilledFile("part.img", 20000);
    ASSERT_EQ(::truncate(t.Bytes("part.img").constData(), qint64(1) << 24), 0);
    t.File("empty", 0);
    t.Link("a/x.bin", "link");
    t.FilledFile("locked/inside", 4096);
    ASSERT_EQ(::chmod(t.Bytes("locked").constData(), 0), 0);

    for (const int threads : {1, 2}) {
        SCOPED_TRACE(threads);
        const qs::test::TNoAccessOverride unreadable;
        TStatSums want;
        std::set<std::pair<dev_t, ino_t>> seen;
        struct stat top
        {
        };
        ASSERT_EQ(::lstat(t.Bytes().constData(), &top), 0);
        want.Met = qint64(top.st_blocks) * 512;
        SumByStat(t.Bytes(), want, seen);

        TScanContext ctx;
        TDiskScanner scanner(&ctx);
        scanner.SetThreadCount(threads);
        auto root = scanner.Scan(t.Path());
        ASSERT_TRUE(root);
        CheckInvariants(*root);
        EXPECT_EQ(root->TotalSize, want.Apparent);
        EXPECT_EQ(root->TotalFiles, want.Files);
        EXPECT_EQ(scanner.AllocatedBytesScanned(), want.Met);
        EXPECT_EQ(CountUnreadableFolders(*root), 1);
        const TDirNode *locked = ChildNamed(*root, QStringLiteral("locked"));
        ASSERT_NE(locked, nullptr);
        EXPECT_TRUE(locked->ReadFailed());
        EXPECT_GT(locked->OwnDiskSize(), 0);

        // a/w.bin comes first in path order; b/solo's twin lies outside.
        const TDirNode *a = ChildNamed(*root, QStringLiteral("a"));
        const TDirNode *b = ChildNamed(*root, QStringLiteral("b"));
        ASSERT_TRUE(a && b);
        const TFileLeaf *w = LeafNamed(*a, QStringLiteral("w.bin"));
        const TFileLeaf *x = LeafNamed(*a, QStringLiteral("x.bin"));
        const TFileLeaf *y = LeafNamed(*b, QStringLiteral("y.bin"));
        const TFileLeaf *solo = LeafNamed(*b, QStringLiteral("solo"));
        ASSERT_TRUE(w && x && y && solo);
        EXPECT_EQ(w->Size, 10000);
        EXPECT_FALSE(w->CountedAtAnotherName());
        for (const TFileLeaf *other : {x, y}) {
            EXPECT_TRUE(other->IsHardLink());
            EXPECT_TRUE(other->CountedAtAnotherName());
            EXPECT_EQ(other->Size, 0);
            EXPECT_EQ(other->SizeOf(TSizeKind::Apparent), 10000);
        }
        EXPECT_EQ(solo->Size, 3000);
        EXPECT_EQ(solo->Details().Links, 2u);
        EXPECT_EQ(b->TotalSize, 3000);

        ApplySizeChoice(*root, {TSizeKind::OnDisk, false});
        EXPECT_EQ(root->TotalSize, want.Disk);
        CheckInvariants(*root);
        ApplySizeChoice(*root, {TSizeKind::Apparent, true});
        EXPECT_EQ(root->TotalSize, want.EveryName);
        ApplySizeChoice(*root, {});
        EXPECT_EQ(root->TotalSize, want.Apparent);
    }
    ::chmod(t.Bytes("locked").constData(), 0755);
}

// What the tree leaves out is kept aside, for saved scans: links, files the
// filters exclude, entries that cannot be examined.
TEST(DiskScanner, EntriesLeftOutAreKeptAside)
{
    TempTree t;
    t.File("keep.txt", 100);
    t.File("drop.sys", 100);
    t.File("tiny", 1);
    t.Link("keep.txt", "link");
    t.File("noexec/f", 1);
    ASSERT_EQ(::chmod(t.Bytes("noexec").constData(), 0444), 0); // listed, not examined
    TScanContext ctx;
    ctx.ExcludePattern = true;
    ctx.PatternMasks = {QStringLiteral("*.sys")};
    ctx.ExcludeLessThan = true;
    ctx.LessThanBytes = 10;
    std::unique_ptr<TDirNode> root;
    {
        const qs::test::TNoAccessOverride unreadable;
        root = ScanPath(t.Path(), &ctx);
    }
    ::chmod(t.Bytes("noexec").constData(), 0755);
    ASSERT_TRUE(root);
    std::map<std::string, TSkippedKind> kinds;
    for (const TSkippedEntry &e : root->SkippedEntries())
        kinds[e.Name] = e.Kind;
    EXPECT_EQ(kinds, (std::map<std::string, TSkippedKind>{{"drop.sys", TSkippedKind::Excluded},
                                                          {"link", TSkippedKind::Link},
                                                          {"tiny", TSkippedKind::Excluded}}));
    const TDirNode *noexec = ChildNamed(*root, QStringLiteral("noexec"));
    ASSERT_NE(noexec, nullptr);
    EXPECT_TRUE(noexec->ReadFailed());
    ASSERT_EQ(noexec->SkippedEntries().size(), 1u);
    EXPECT_EQ(noexec->SkippedEntries()[0].Kind, TSkippedKind::Unreadable);
    EXPECT_EQ(root->TotalFiles, 1);
}

TEST(DiskScanner, NamesAndExtensionsComeBackExactly)
{
    TempTree t;
    MakeOddTree(t);
    auto root = ScanPath(t.Path());
    ASSERT_TRUE(root);

    struct Case
    {
        QByteArray bytes;
        QString ext;
    } cases[] = {
        {"a.txt", ".txt"},
        {".hidden", ".hidden"},
        {"noext", ""},
        {"trailing.", "."},
        {"with space and\nnewline.log", ".log"},
        {QByteArray(255, 'n'), ""},
        {"bad-\xe9-name.bin", ".bin"},
    };
    for (const Case &c : cases) {
        const QString name =
            qs::platform::DecodeFileName(std::string_view(c.bytes.constData(), c.bytes.size()));
        const TFileLeaf *leaf = LeafNamed(*root, name);
        ASSERT_NE(leaf, nullptr) << c.bytes.toStdString();
        EXPECT_EQ(leaf->NameBytes(), std::string_view(c.bytes.constData(), c.bytes.size()));
        EXPECT_EQ(leaf->Ext(), c.ext);
        // The full path leads back to the very same file.
        const QByteArray full = qs::platform::EncodeFileName(leaf->FullPath());
        EXPECT_EQ(full, t.Bytes(c.bytes));
        struct stat st
        {
        };
        EXPECT_EQ(::lstat(full.constData(), &st), 0);
        EXPECT_EQ(st.st_size, leaf->Size);
    }
    const TDirNode *deeper =
        ChildNamed(*ChildNamed(*root, QStringLiteral("sub")), QStringLiteral("deeper"));
    ASSERT_NE(deeper, nullptr);
    EXPECT_EQ(deeper->FullPath(), t.Path() + QStringLiteral("/sub/deeper"));
    EXPECT_EQ(LeafNamed(*deeper, QStringLiteral("b.TXT"))->Ext(), QStringLiteral(".txt"));
    EXPECT_EQ(LeafNamed(*deeper, QStringLiteral("c.tar.gz"))->Ext(), QStringLiteral(".gz"));
    // A folder's name that is not UTF-8 leads back to the folder too.
    const TDirNode *bad = ChildNamed(*root, qs::platform::DecodeFileName("dir-\xe9\xff"));
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(qs::platform::EncodeFileName(bad->FullPath()), t.Bytes("dir-\xe9\xff"));
    EXPECT_EQ(qs::platform::EncodeFileName(bad->Leaves[0].FullPath()),
              t.Bytes("dir-\xe9\xff/in.dat"));
    TExtStat gz;
    EXPECT_TRUE(root->ExtStats().Find(QStringLiteral(".gz"), gz));
    EXPECT_EQ(gz.Bytes, 123456789);
}

TEST(DiskScanner, RootPathForms)
{
    TempTree t;
    t.File("x/f.dat", 4);
    auto plain = ScanPath(t.Path() + QStringLiteral("/x"));
    auto slashed = ScanPath(t.Path() + QStringLiteral("/x/"));
    ASSERT_TRUE(plain && slashed);
    EXPECT_EQ(plain->FullPath(), slashed->FullPath());
    EXPECT_EQ(plain->Name(), QStringLiteral("x"));

    // The folder asked for may itself be a link: it is followed.
    t.Link("x", "via-link");
    auto linked = ScanPath(t.Path() + QStringLiteral("/via-link"));
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->TotalFiles, 1);
    EXPECT_EQ(linked->Leaves[0].FullPath(), t.Path() + QStringLiteral("/via-link/f.dat"));

    // The file-system root keeps "/" as both name and path (cancelled at its
    // first progress call, before any entry is taken).
    TScanContext ctx;
    TDiskScanner rootScanner(&ctx);
    rootScanner.OnProgress = [&](const QString &, qint64, qint64) { ctx.Cancel(); };
    std::this_thread::sleep_for(std::chrono::milliseconds(85));
    auto fsRoot = rootScanner.Scan(QStringLiteral("/"));
    ASSERT_TRUE(fsRoot);
    EXPECT_EQ(fsRoot->FullPath(), QStringLiteral("/"));
    EXPECT_EQ(fsRoot->Name(), QStringLiteral("/"));
    EXPECT_EQ(fsRoot->TotalDirs, 1);
}

TEST(DiskScanner, UnlistableRootIsAnEmptyNode)
{
    TempTree t;
    t.File("plain-file", 10);
    for (const QString &path :
         {t.Path() + QStringLiteral("/missing"), t.Path() + QStringLiteral("/plain-file")}) {
        TScanContext ctx;
        TDiskScanner scanner(&ctx);
        auto node = scanner.Scan(path);
        ASSERT_TRUE(node);
        EXPECT_EQ(node->TotalDirs, 1);
        EXPECT_EQ(node->TotalFiles, 0);
        EXPECT_TRUE(node->Children.empty());
        EXPECT_EQ(scanner.DirsScanned(), 1);
    }
}

TEST(DiskScanner, FolderVanishingDuringTheScanBecomesEmpty)
{
    TempTree t;
    t.File("keep/k.txt", 1);
    t.File("gone/g1.txt", 1);
    t.File("gone/sub/g2.txt", 1);
    const QString victim = t.Path() + QStringLiteral("/gone");
    TScanContext ctx;
    TDiskScanner scanner(&ctx);
    scanner.SetThreadCount(1);
    // Each call sleeps past the throttle so the next folder is reported too; the
    // call for "gone" comes after the parent's listing and before "gone" is opened.
    scanner.OnProgress = [&](const QString &path, qint64, qint64) {
        if (path == victim)
            QDir(victim).removeRecursively();
        std::this_thread::sleep_for(std::chrono::milliseconds(90));
    };
    std::this_thread::sleep_for(std::chrono::milliseconds(90));
    auto root = scanner.Scan(t.Path());
    ASSERT_TRUE(root);
    CheckInvariants(*root);
    const TDirNode *gone = ChildNamed(*root, QStringLiteral("gone"));
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(gone->TotalDirs, 1);
    EXPECT_TRUE(gone->Leaves.empty());
    EXPECT_EQ(root->TotalFiles, 1);
}

TEST(DiskScanner, FiltersInOrder)
{
    TempTree t;
    const qint64 cutoff = 1600000000; // 2020-09-13
    t.File("empty.dat", 0, cutoff + 10);
    t.File("one.dat", 1, cutoff + 10);
    t.File("Pagefile.SYS", 50, cutoff + 10);
    t.File("old.dat", 10, cutoff - 10);
    t.File("exact.dat", 10, cutoff);
    t.File("MySomeFileNameDir/inner.dat", 20, cutoff + 10);
    t.File("plain/x.SomeFileName.y", 30, cutoff + 10);
    t.File("plain/kept.dat", 40, cutoff + 10);

    struct Case
    {
        const char *what;
        std::function<void(TScanContext &)> setup;
        qint64 files, bytesInTree;
    } cases[] = {
        {"no filter", [](TScanContext &) {}, 8, 161},
        {"size 0 is off",
         [](TScanContext &c) {
             c.ExcludeLessThan = true;
             c.LessThanBytes = 0;
         },
         8, 161},
        {"size 1 drops empty files",
         [](TScanContext &c) {
             c.ExcludeLessThan = true;
             c.LessThanBytes = 1;
         },
         7, 161},
        {"masks",
         [](TScanContext &c) {
             c.ExcludePattern = true;
             c.PatternMasks = {QStringLiteral("*.sys"), QStringLiteral("*somefilename*")};
         },
         5, 61},
        {"pattern off ignores masks",
         [](TScanContext &c) { c.PatternMasks = {QStringLiteral("*")}; }, 8, 161},
        {"date keeps the exact cut-off",
         [&](TScanContext &c) {
             c.ExcludeModifiedBefore = true;
             c.ModifiedBefore = FileTimeToLocalDateTime(qs::platform::FileTimeFromUnix(cutoff, 0));
         },
         7, 151},
    };
    for (const Case &c : cases) {
        TScanContext ctx;
        c.setup(ctx);
        TDiskScanner scanner(&ctx);
        auto root = scanner.Scan(t.Path());
        ASSERT_TRUE(root) << c.what;
        CheckInvariants(*root);
        EXPECT_EQ(root->TotalFiles, c.files) << c.what;
        EXPECT_EQ(root->TotalSize, c.bytesInTree) << c.what;
        EXPECT_EQ(scanner.FilesScanned(), c.files) << c.what;
        EXPECT_EQ(scanner.BytesScanned(), 161) << c.what << ": excluded files still count as met";
        EXPECT_EQ(root->TotalDirs, 3) << c.what << ": folders are never filtered";
    }
}

TEST(DiskScanner, MalformedMaskFailsTheScanOnlyWhenAFileIsTested)
{
    TempTree t;
    t.Dir("only/folders");
    TScanContext ctx;
    ctx.ExcludePattern = true;
    ctx.PatternMasks = {QStringLiteral("*.txt"), QStringLiteral("[abc")};
    EXPECT_NO_THROW(ScanPath(t.Path(), &ctx)); // no file, no test, no error

    t.File("only/folders/f.bin", 1);
    try {
        ScanPath(t.Path(), &ctx);
        FAIL() << "expected an error";
    } catch (const EMaskException &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'[ABC' is an invalid mask at (1)"));
    }
}

TEST(DiskScanner, CancelBeforeAndDuringTheScan)
{
    TempTree t;
    for (int d = 0; d < 5; ++d)
        for (int f = 0; f < 20; ++f)
            t.File(QByteArray("d") + QByteArray::number(d) + "/f" + QByteArray::number(f), f);

    TScanContext cancelled;
    cancelled.Cancel();
    TDiskScanner early(&cancelled);
    EXPECT_EQ(early.Scan(t.Path()), nullptr);
    EXPECT_EQ(early.Scan(t.Path()), nullptr); // and again after a cancel

    // Cancel from another thread at the first progress call after the first
    // few files: not one more entry is taken.
    TScanContext ctx;
    TDiskScanner scanner(&ctx);
    scanner.SetThreadCount(1);
    qint64 filesAtCancel = -1;
    scanner.OnProgress = [&](const QString &, qint64 files, qint64) {
        if (filesAtCancel < 0 && files >= 7) {
            filesAtCancel = files;
            std::thread([&] { ctx.Cancel(); }).join();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(85));
    };
    std::this_thread::sleep_for(std::chrono::milliseconds(85));
    auto root = scanner.Scan(t.Path());
    ASSERT_TRUE(root);
    ASSERT_GE(filesAtCancel, 7);
    EXPECT_EQ(scanner.FilesScanned(), filesAtCancel);
    EXPECT_EQ(root->TotalFiles, filesAtCancel);
    CheckInvariants(*root);
}

TEST(DiskScanner, ProgressIsThrottledAndNeverRightAfterReset)
{
    TempTree t;
    for (int d = 0; d < 30; ++d)
        t.File(QByteArray("d") + QByteArray::number(d) + "/f", 1);
    TScanContext ctx;
    TDiskScanner scanner(&ctx);
    std::vector<quint32> ticks;
    scanner.OnProgress = [&](const QString &path, qint64, qint64) {
        ticks.push_back(qs::platform::GetTickCount());
        EXPECT_TRUE(path.startsWith(t.Path()));
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    };
    const quint32 reset = qs::platform::GetTickCount();
    scanner.ResetCounters();
    auto root = scanner.Scan(t.Path());
    ASSERT_TRUE(root);
    quint32 last = reset;
    for (quint32 tick : ticks) {
        EXPECT_GE(quint32(tick - last), 80u);
        last = tick;
    }
}

TEST(DiskScanner, BytesScannedGrowWithTheFilesWhileTheScanRuns)
{
    // The window's progress bar shows the bytes so far against the drives' used
    // bytes: they must grow during the walk, not only when the drive is done.
    TempTree t;
    for (int d = 0; d < 6; ++d)
        t.File(QByteArray("d") + QByteArray::number(d) + "/f", 1000);
    TScanContext ctx;
    TDiskScanner scanner(&ctx);
    scanner.SetThreadCount(1);
    std::vector<std::pair<qint64, qint64>> seen; // files, bytes at each call
    scanner.OnProgress = [&](const QString &, qint64 files, qint64) {
        seen.emplace_back(files, scanner.BytesScanned());
        std::this_thread::sleep_for(std::chrono::milliseconds(90));
    };
    std::this_thread::sleep_for(std::chrono::milliseconds(90));
    ASSERT_TRUE(scanner.Scan(t.Path()));
    EXPECT_EQ(scanner.BytesScanned(), 6000);
    bool midway = false;
    for (const auto &[files, bytes] : seen) {
        EXPECT_EQ(bytes, files * 1000); // counted together with the files
        midway = midway || (bytes > 0 && bytes < 6000);
    }
    EXPECT_TRUE(midway) << seen.size() << " progress calls";
}

TEST(DiskScanner, TenThousandLevelsDeepWithBoundedDescriptors)
{
    TempTree t;
    const int depth = 10000;
    {
        int fd = ::open(t.Path().toUtf8().constData(), O_RDONLY | O_DIRECTORY);
        for (int i = 0; i < depth; ++i) {
            ASSERT_EQ(::mkdirat(fd, "d", 0755), 0);
            const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
            if (i % 1000 == 0) {
                const int file = ::openat(fd, "f.txt", O_CREAT | O_WRONLY, 0644);
                ::close(file);
            }
            ::close(fd);
            fd = next;
        }
        ::close(fd);
    }
    TScanContext ctx;
    TDiskScanner scanner(&ctx);
    int maxFds = 0;
    scanner.OnProgress = [&](const QString &, qint64, qint64) {
        maxFds = std::max(maxFds, OpenDescriptors());
    };
    std::this_thread::sleep_for(std::chrono::milliseconds(85));
    const int before = OpenDescriptors();
    auto root = scanner.Scan(t.Path());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->TotalDirs, depth + 1);
    EXPECT_EQ(root->TotalFiles, depth / 1000);
    EXPECT_LT(maxFds - before, 100);
    EXPECT_EQ(OpenDescriptors(), before);
    // The deepest file's path leads back to it, through more than PATH_MAX bytes.
    const TDirNode *n = root.get();
    while (!n->Children.empty())
        n = n->Children[0].get();
    EXPECT_GT(n->FullPath().size(), 4096 * 4);
}

namespace {

// Makes a chain of `levels` folders named `name` below `dir`, with one file at
// the bottom and `extensions` more of as many distinct extensions, through
// descriptors (the paths grow far beyond PATH_MAX).
void MakeChain(const QString &dir, int levels, const QByteArray &name, int extensions = 0)
{
    int fd = ::open(dir.toUtf8().constData(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < levels && fd >= 0; ++i) {
        ASSERT_EQ(::mkdirat(fd, name.constData(), 0755), 0) << i;
        const int next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
    }
    ::close(::openat(fd, "bottom.txt", O_CREAT | O_WRONLY, 0644));
    for (int i = 0; i < extensions; ++i)
        ::close(
            ::openat(fd, ("f.e" + QByteArray::number(i)).constData(), O_CREAT | O_WRONLY, 0644));
    ::close(fd);
}

// Removes such a chain bottom-up through ".." (rm -rf takes quadratic time on
// it).
void RemoveChain(const QString &dir, const QByteArray &name)
{
    int fd = ::open(dir.toUtf8().constData(), O_RDONLY | O_DIRECTORY);
    int depth = 0;
    for (int next; (next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY)) >= 0; ++depth) {
        ::close(fd);
        fd = next;
    }
    ::unlinkat(fd, "bottom.txt", 0);
    for (; depth > 0; --depth) {
        const int up = ::openat(fd, "..", O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = up;
        ::unlinkat(fd, name.constData(), AT_REMOVEDIR);
    }
    ::close(fd);
}

qint64 StatusKb(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stoll(line.substr(prefix.size()));
    return -1;
}

// The peak resident memory that `work` adds to the process: the kernel's
// high-water mark is reset to the current size first.
qint64 PeakGrowthBytes(const std::function<void()> &work)
{
    std::ofstream("/proc/self/clear_refs") << "5";
    const qint64 before = StatusKb("VmRSS");
    work();
    return (StatusKb("VmHWM") - before) * 1024;
}

constexpr bool kSanitized =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    true;
#else
    false;
#endif

} // namespace

// Memory stays linear in depth: the walk keeps names, not paths, and the
// pattern test resumes a state per folder instead of upper-casing the path.
TEST(DiskScanner, DeepChainsScanInMemoryLinearInDepth)
{
    struct Case
    {
        int levels;
        int nameLength;
    } cases[] = {{100000, 1}, {4000, 255}};
    for (const Case &c : cases) {
        TempTree t;
        const QByteArray name(c.nameLength, 'd');
        MakeChain(t.Path(), c.levels, name);
        TScanContext ctx;
        ctx.ExcludePattern = true; // the window's default pattern
        ctx.PatternMasks = {QStringLiteral("*.sys"), QStringLiteral("*somefilename*")};
        TDiskScanner scanner(&ctx);
        std::unique_ptr<TDirNode> root;
        const qint64 peak = PeakGrowthBytes([&] { root = scanner.Scan(t.Path()); });
        ASSERT_TRUE(root);
        EXPECT_EQ(root->TotalDirs, c.levels + 1) << c.levels;
        EXPECT_EQ(root->TotalFiles, 1) << c.levels;
        const TDirNode *n = root.get();
        while (!n->Children.empty())
            n = n->Children[0].get();
        ASSERT_EQ(n->Leaves.size(), 1u);
        EXPECT_EQ(n->Name(), QString::fromLatin1(name));
        EXPECT_EQ(n->Leaves[0].FullPath().size(),
                  t.Path().size() + qsizetype(c.levels) * (c.nameLength + 1) + 11);
        if (!kSanitized) { // sanitizers keep freed memory in quarantine
            EXPECT_LT(peak, 100 * 1024 * 1024) << c.levels << " levels of " << c.nameLength;
        }
        root.reset();
        RemoveChain(t.Path(), name);
    }
}

// A folder keeps no table of the extensions below it: 1,000 levels above 5,000
// distinct extensions cost the chain and the files, not 1,000 tables of 5,000
// counters (120 MB).
TEST(DiskScanner, ExtensionsDeepDownCostNoTablePerLevel)
{
    TempTree t;
    MakeChain(t.Path(), 1000, "d", 5000);
    TScanContext ctx;
    TDiskScanner scanner(&ctx);
    std::unique_ptr<TDirNode> root;
    const qint64 peak = PeakGrowthBytes([&] { root = scanner.Scan(t.Path()); });
    ASSERT_TRUE(root);
    EXPECT_EQ(root->TotalFiles, 5001);
    EXPECT_EQ(root->ExtStats().Count(), 5001u);
    TExtStat last;
    EXPECT_TRUE(root->Children[0]->ExtStats().Find(QStringLiteral(".e4999"), last));
    EXPECT_EQ(last.Files, 1);
    if (!kSanitized) {
        EXPECT_LT(peak, 40 * 1024 * 1024);
    }
}

// A mount below the root is skipped by its path from the mount table, before
// anything asks it; one mounted after the table was read is left out too.
TEST(DiskScanner, MountPointsBelowTheRootAreNeitherEnteredNorCounted)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root; run as root to check mount points";
    TempTree t;
    t.File("keep/k.txt", 1);
    t.Dir("keep/mnt");
    t.Dir("late/mnt");
    ASSERT_EQ(::mount("qs-test", t.Bytes("keep/mnt").constData(), "tmpfs", 0, "size=1m"), 0)
        << std::strerror(errno);
    t.File("keep/mnt/hidden.txt", 5);
    const QString late = t.Path() + QStringLiteral("/late");
    bool lateMounted = false;
    TScanContext ctx;
    TDiskScanner scanner(&ctx);
    scanner.SetThreadCount(1);
    // The call for "late" comes before it is listed: mount there now.
    scanner.OnProgress = [&](const QString &path, qint64, qint64) {
        if (path == late && !lateMounted) {
            lateMounted =
                ::mount("qs-test", t.Bytes("late/mnt").constData(), "tmpfs", 0, "size=1m") == 0;
            t.File("late/mnt/hidden.txt", 7);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(85));
    };
    std::this_thread::sleep_for(std::chrono::milliseconds(85));
    auto root = scanner.Scan(t.Path());
    ::umount2(t.Bytes("keep/mnt").constData(), MNT_DETACH);
    if (lateMounted)
        ::umount2(t.Bytes("late/mnt").constData(), MNT_DETACH);
    ASSERT_TRUE(root);
    ASSERT_TRUE(lateMounted);
    CheckInvariants(*root);
    EXPECT_EQ(ChildNamed(*ChildNamed(*root, QStringLiteral("keep")), QStringLiteral("mnt")),
              nullptr);
    EXPECT_EQ(ChildNamed(*ChildNamed(*root, QStringLiteral("late")), QStringLiteral("mnt")),
              nullptr);
    EXPECT_EQ(root->TotalFiles, 1);
    EXPECT_EQ(root->TotalDirs, 3);
    EXPECT_EQ(scanner.DirsScanned(), 3);
    EXPECT_EQ(scanner.BytesScanned(), 1);
}

// Two sparse files of 2^63-1 bytes (tmpfs takes that size, ext4 does not): the
// totals stop at 2^63-1 instead of wrapping around to a few bytes.
TEST(DiskScanner, HugeSparseFilesSaturateTheTotals)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    QTemporaryDir dir(QStringLiteral("/dev/shm/qs-XXXXXX"));
    if (!dir.isValid())
        GTEST_SKIP() << "no /dev/shm to make huge sparse files in";
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    for (const char *name : {"/a.img", "/sub/b.img"}) {
        const int fd = ::open((dir.path().toUtf8() + name).constData(), O_CREAT | O_WRONLY, 0644);
        const bool sized = fd >= 0 && ::ftruncate(fd, kMax) == 0;
        ::close(fd);
        if (!sized)
            GTEST_SKIP() << "/dev/shm does not take a file of 2^63-1 bytes";
    }
    for (int threads : {1, 2}) {
        TScanContext ctx;
        TDiskScanner scanner(&ctx);
        scanner.SetThreadCount(threads);
        auto root = scanner.Scan(dir.path());
        ASSERT_TRUE(root);
        EXPECT_EQ(root->TotalSize, kMax);
        EXPECT_EQ(root->TotalFiles, 2);
        EXPECT_EQ(scanner.BytesScanned(), kMax);
        TExtStat img;
        ASSERT_TRUE(root->ExtStats().Find(QStringLiteral(".img"), img));
        EXPECT_EQ(img.Bytes, kMax);
        EXPECT_EQ(img.Files, 2);
        EXPECT_EQ(FilesBySize(*root).TotalBytes, kMax);
    }
}

TEST(DiskScanner, HundredThousandEntriesInOneFolder)
{
    TempTree t;
    t.Dir("big");
    const int dirfd = ::open(t.Bytes("big").constData(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < 100000; ++i) {
        char name[32];
        snprintf(name, sizeof name, "file%06d.e%d", i, i % 50);
        ::close(::openat(dirfd, name, O_CREAT | O_WRONLY, 0644));
    }
    ::close(dirfd);
    TScanContext ctx;
    auto root = ScanPath(t.Path(), &ctx);
    ASSERT_TRUE(root);
    ASSERT_EQ(root->Children.size(), 1u);
    EXPECT_EQ(root->Children[0]->Leaves.size(), 100000u);
    EXPECT_EQ(root->ExtStats().Count(), 50u);
    CheckInvariants(*root);
}

namespace {

// Flattens a tree into lines: folders and files in order, with totals.
void Describe(const TDirNode &node, QStringList &out)
{
    out << QStringLiteral("D %1 %2 %3 %4")
               .arg(node.FullPath())
               .arg(node.TotalSize)
               .arg(node.TotalFiles)
               .arg(node.TotalDirs);
    const TExtStats stats = node.ExtStats();
    for (const auto &e : stats.Entries())
        out << QStringLiteral("E %1 %2 %3").arg(ExtText(e.Key)).arg(e.Stat.Bytes).arg(e.Stat.Files);
    for (const TFileLeaf &leaf : node.Leaves)
        out << QStringLiteral("F %1 %2 %3 %4")
                   .arg(leaf.FullPath())
                   .arg(leaf.Size)
                   .arg(leaf.SizeOf(TSizeKind::OnDisk))
                   .arg(leaf.CountedAtAnotherName());
    for (const TSkippedEntry &e : node.SkippedEntries())
        out << QStringLiteral("S %1 %2").arg(QString::fromStdString(e.Name)).arg(int(e.Kind));
    out << QStringLiteral("O %1 %2 %3")
               .arg(node.OwnSize())
               .arg(node.OwnDiskSize())
               .arg(node.ReadFailed());
    for (const auto &child : node.Children)
        Describe(*child, out);
}

} // namespace

// Most files under one top-level folder, as on a real disk: a binary tree seven
// levels deep, and a chain deeper than a walker keeps descriptors for, with a
// side folder at every level for other walkers to take.
void MakeLopsidedTree(const TempTree &t)
{
    std::function<void(const QByteArray &, int)> grow = [&](const QByteArray &dir, int depth) {
        for (int f = 0; f < 3; ++f)
            t.File(dir + "/f" + QByteArray::number(f) + (f == 2 ? ".Sys" : ".dat"), depth * 10 + f);
        if (depth < 7) {
            grow(dir + "/l", depth + 1);
            grow(dir + "/r", depth + 1);
        }
    };
    grow("big", 0);
    QByteArray chain = "big/chain";
    for (int i = 0; i < 40; ++i) {
        chain += "/c" + QByteArray::number(i);
        t.File(chain + "/side/s.txt", i);
        t.File(chain + "/x.log", 1);
    }
    for (int i = 0; i < 3; ++i)
        t.File("small" + QByteArray::number(i) + "/f.txt", i);
}

TEST(DiskScanner, ThreadsChangeNothingInTheResult)
{
    TempTree t;
    MakeOddTree(t);
    MakeLopsidedTree(t);
    // Names of one inode far apart, met by whichever walker: the first in path
    // order carries the bytes all the same.
    for (const char *name : {"big/l/l/l/h", "small2/h", "big/chain/c0/c1/c2/h", "big/r/h"})
        ASSERT_EQ(::link(t.Bytes("small1/f.txt").constData(), t.Bytes(name).constData()), 0);
    // The pattern test resumes a state saved per folder, also in folders that
    // another walker took: "*/c3/*" holds for everything below big/chain/.../c3.
    const QStringList masks{QStringLiteral("*.sys"), QStringLiteral("*/c3/*")};
    qint64 unfiltered = 0;
    for (const bool pattern : {false, true}) {
        auto scan = [&](int threads, QStringList &lines, qint64 counters[3]) {
            TScanContext ctx;
            ctx.ExcludePattern = pattern;
            ctx.PatternMasks = masks;
            TDiskScanner scanner(&ctx);
            scanner.SetThreadCount(threads);
            auto root = scanner.Scan(t.Path());
            ASSERT_TRUE(root);
            CheckInvariants(*root);
            Describe(*root, lines);
            counters[0] = scanner.FilesScanned();
            counters[1] = scanner.DirsScanned();
            counters[2] = scanner.BytesScanned();
        };
        QStringList expected;
        qint64 one[3] = {};
        scan(1, expected, one);
        if (!pattern)
            unfiltered = one[0];
        else
            EXPECT_EQ(unfiltered - one[0], 255 + 37 * 2) << "the .Sys files and those below c3";
        for (int threads : {2, 3, 4}) {
            for (int round = 0; round < 3; ++round) { // who takes what differs per run
                QStringList got;
                qint64 many[3] = {};
                scan(threads, got, many);
                EXPECT_EQ(got, expected) << threads << " threads, pattern " << pattern;
                EXPECT_EQ(many[0], one[0]);
                EXPECT_EQ(many[1], one[1]);
                EXPECT_EQ(many[2], one[2]);
            }
        }
    }
}

TEST(DiskScanner, MaskErrorFromAWorkerThreadFailsTheWholeScan)
{
    TempTree t;
    for (int a = 0; a < 40; ++a)
        t.File(QByteArray("d") + QByteArray::number(a) + "/sub/f.txt", 1);
    TScanContext ctx;
    ctx.ExcludePattern = true;
    ctx.PatternMasks = {QStringLiteral("x[")};
    TDiskScanner scanner(&ctx);
    scanner.SetThreadCount(4);
    EXPECT_THROW(scanner.Scan(t.Path()), EMaskException);
}
