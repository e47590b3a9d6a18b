// Delete and Trash act only inside the tree that was scanned: a folder below the
// scan root that its owner swaps for a link to a folder elsewhere, once or in a
// race loop, never lets them reach that folder; a folder that is a mount point
// is refused instead of emptied.
#include "FsHelpers.h"
#include "platform/FileActions.h"
#include "platform/FileNames.h"
#include "platform/MountInfo.h"
#include "platform/PermanentDelete.h"
#include "platform/ScanRoot.h"
#include "platform/Trash.h"

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qs::platform;
using namespace qs::test;

namespace {

constexpr uid_t kOtherUser = 65534; // "nobody"

QString P(const QByteArray &bytes)
{
    return DecodeFileName(bytes.toStdString());
}

struct RemoveCase
{
    const char *Label;
    std::function<bool(const QStringList &, const ScanRoots &)> Remove;
};

void PrintTo(const RemoveCase &c, std::ostream *os)
{
    *os << c.Label;
}

const RemoveCase kDelete{"Delete", [](const QStringList &paths, const ScanRoots &roots) {
                             return DeletePathsPermanently(paths, roots);
                         }};
const RemoveCase kTrash{"Trash", [](const QStringList &paths, const ScanRoots &roots) {
                            return MovePathsToTrash(paths, roots);
                        }};

// A process of another user (when we are root) that swaps two entries of its
// own folder with renameat2(RENAME_EXCHANGE) as fast as it can, until killed.
class SwapLoop
{
public:
    SwapLoop(int folderFd, const char *a, const char *b)
    {
        FPid = ::fork();
        if (FPid != 0)
            return;
        if (::geteuid() == 0 && (::setresgid(kOtherUser, kOtherUser, kOtherUser) != 0 ||
                                 ::setresuid(kOtherUser, kOtherUser, kOtherUser) != 0))
            ::_exit(2);
        while (true)
            ::renameat2(folderFd, a, folderFd, b, RENAME_EXCHANGE);
    }
    ~SwapLoop()
    {
        if (FPid > 0) {
            ::kill(FPid, SIGKILL);
            ::waitpid(FPid, nullptr, 0);
        }
    }
    SwapLoop(const SwapLoop &) = delete;
    SwapLoop &operator=(const SwapLoop &) = delete;
    bool Started() const { return FPid > 0; }

private:
    pid_t FPid = -1;
};

// scan/                 the scan root (ours)
//   user/               owned by another user, who controls what is in it
//     dir/f             the item the scan listed
//     lnk -> victim     the other user's link, ready to take dir's place
// victim/f              ours, outside the scanned tree
class ScanTreeBounds : public ::testing::TestWithParam<RemoveCase>
{
protected:
    void SetUp() override
    {
        ::chmod(t.Bytes().constData(), 0755); // the other user must reach its folder
        t.File("scan/user/dir/f", 1);
        t.File("victim/f", 2);
        t.Link(t.Bytes("victim"), "scan/user/lnk");
        if (::geteuid() == 0) {
            for (const char *rel : {"scan/user", "scan/user/dir", "scan/user/dir/f"})
                ASSERT_EQ(::lchown(t.Bytes(rel).constData(), kOtherUser, kOtherUser), 0);
            ASSERT_EQ(::lchown(t.Bytes("scan/user/lnk").constData(), kOtherUser, kOtherUser), 0);
        }
        roots = {RecordScanRoot(P(t.Bytes("scan")))};
        ASSERT_TRUE(roots[0].IsValid());
    }

    SafeTempTree t;
    ScopedHome home{t, "home"};
    ScanRoots roots;
    const QByteArray victim = t.Bytes("victim/f");
    const QString item = P(t.Bytes("scan/user/dir/f"));
};

TEST_P(ScanTreeBounds, FolderSwappedForALinkAfterTheScanIsRefused)
{
    // The other user moves the scanned folder away and puts the link in its place.
    ASSERT_EQ(::renameat2(AT_FDCWD, t.Bytes("scan/user/dir").constData(), AT_FDCWD,
                          t.Bytes("scan/user/lnk").constData(), RENAME_EXCHANGE),
              0);
    EXPECT_FALSE(GetParam().Remove({item}, roots));
    EXPECT_TRUE(Exists(victim));
    EXPECT_TRUE(Exists(t.Bytes("scan/user/lnk/f"))); // the real folder, now under the other name
}

TEST_P(ScanTreeBounds, RaceLoopOfSwapsNeverReachesTheVictim)
{
    const UniqueFd user(::open(t.Bytes("scan/user").constData(), O_RDONLY | O_DIRECTORY));
    const UniqueFd real(::open(t.Bytes("scan/user/dir").constData(), O_RDONLY | O_DIRECTORY));
    ASSERT_TRUE(user.Valid() && real.Valid());
    constexpr int kRuns = 300;
    int lost = 0;
    int removed = 0;
    {
        const SwapLoop attacker(user.Get(), "dir", "lnk");
        ASSERT_TRUE(attacker.Started());
        for (int run = 0; run < kRuns; ++run) {
            // The scanned item is put back wherever the real folder is now.
            ::close(::openat(real.Get(), "f", O_CREAT | O_WRONLY, 0644));
            GetParam().Remove({item}, roots);
            if (!Exists(victim)) {
                ++lost;
                t.File("victim/f", 2);
            } else if (::faccessat(real.Get(), "f", F_OK, AT_SYMLINK_NOFOLLOW) != 0) {
                ++removed;
            }
        }
    }
    std::printf("victim lost in %d of %d runs; the scanned item removed in %d\n", lost, kRuns,
                removed);
    EXPECT_EQ(lost, 0);
    // Not vacuous: with the attacker gone and the real folder back in its place,
    // the scanned item goes. (How often the loop itself met the real folder
    // depends on the scheduler, so it is only printed.)
    struct stat atDir
    {
    };
    ASSERT_EQ(::fstatat(user.Get(), "dir", &atDir, AT_SYMLINK_NOFOLLOW), 0);
    if (S_ISLNK(atDir.st_mode)) {
        ASSERT_EQ(::renameat2(user.Get(), "dir", user.Get(), "lnk", RENAME_EXCHANGE), 0);
    }
    ::close(::openat(real.Get(), "f", O_CREAT | O_WRONLY, 0644));
    EXPECT_TRUE(GetParam().Remove({item}, roots));
    EXPECT_NE(::faccessat(real.Get(), "f", F_OK, AT_SYMLINK_NOFOLLOW), 0);
    EXPECT_TRUE(Exists(victim));
}

// How the items of a scan result are reached, with openat2 and with the
// component walk of kernels without it.
class ReachInScanTree : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        SetOpenat2DisabledForTesting(GetParam());
        t.File("root/a/b/file", 1);
        t.File("root2/file", 1);
        t.File("outside/file", 1);
        t.Link("../outside", "root/lnkdir");
        t.Link("b", "root/a/b-link");
        t.Link(t.Bytes("root"), "root-link");
        canonical = QByteArray(::realpath(t.Bytes().constData(), buffer));
    }
    void TearDown() override { SetOpenat2DisabledForTesting(false); }

    SafeTempTree t;
    char buffer[PATH_MAX] = {};
    QByteArray canonical; // the fixture folder without links
};

TEST_P(ReachInScanTree, ItemsBelowTheRootOnlyAndNeverThroughALink)
{
    const struct
    {
        const char *root, *item;
        const char *parent; // expected canonical parent, relative; null: refused
        const char *name;
    } cases[] = {
        {"root", "root/a/b/file", "root/a/b", "file"},
        {"root", "root/a/b//", "root/a", "b"},
        {"root", "root", "", "root"},                            // the root itself, from its parent
        {"root-link", "root-link/a/b/file", "root/a/b", "file"}, // the root may be a link
        {"root-link", "root-link", "", "root"},                  // ... then its target is the item
        {"root", "root/lnkdir/file", nullptr, nullptr},          // a link on the way
        {"root", "root/a/b-link/file", nullptr, nullptr},
        {"root", "outside/file", nullptr, nullptr}, // not below the root
        {"root", "root2/file", nullptr, nullptr},   // a namesake is not below it
        {"root", "root/a/../a/b/file", nullptr, nullptr},
        {"root", "root/./a/b", nullptr, nullptr},
        {"root", "root/missing/file", nullptr, nullptr},
        {"root", "root/a/b/file/x", nullptr, nullptr}, // a file on the way
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.root) + " " + c.item);
        const ScanRoots roots{RecordScanRoot(P(t.Bytes(c.root)))};
        ASSERT_TRUE(roots[0].IsValid());
        const ItemInParent item = OpenItemInScanTree(roots, P(t.Bytes(c.item)));
        EXPECT_EQ(item.Parent.Valid(), c.parent != nullptr);
        if (!c.parent || !item.Parent.Valid())
            continue;
        const QByteArray parent = *c.parent ? canonical + '/' + c.parent : canonical;
        EXPECT_EQ(item.ParentPath, parent);
        EXPECT_EQ(item.Name, c.name);
        struct stat expected
        {
        }, got{};
        ASSERT_EQ(::stat(parent.constData(), &expected), 0);
        ASSERT_EQ(::fstat(item.Parent.Get(), &got), 0);
        EXPECT_EQ(got.st_ino, expected.st_ino);
    }
    EXPECT_FALSE(OpenItemInScanTree({}, P(t.Bytes("root/a"))).Parent.Valid());
    EXPECT_FALSE(RecordScanRoot(P(t.Bytes("root/a/b/file"))).IsValid()); // not a folder
    EXPECT_FALSE(RecordScanRoot(P(t.Bytes("missing"))).IsValid());
}

TEST_P(ReachInScanTree, RootThatIsNoLongerTheScannedFolderIsRefused)
{
    const ScanRoots roots{RecordScanRoot(P(t.Bytes("root")))};
    ASSERT_EQ(::rename(t.Bytes("root").constData(), t.Bytes("old-root").constData()), 0);
    t.File("root/a/b/file", 1); // the same names in a new folder
    EXPECT_FALSE(OpenItemInScanTree(roots, P(t.Bytes("root/a/b/file"))).Parent.Valid());
    EXPECT_FALSE(OpenItemInScanTree(roots, P(t.Bytes("root"))).Parent.Valid());
}

TEST_P(ReachInScanTree, ItemFarDeeperThanPathMax)
{
    // Built through descriptors: the full path is far longer than PATH_MAX.
    int fd = ::open(t.Bytes("root").constData(), O_RDONLY | O_DIRECTORY);
    for (int level = 0; level < 3000 && fd >= 0; ++level) {
        ::mkdirat(fd, "level-name", 0755);
        const int next = ::openat(fd, "level-name", O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
    }
    ASSERT_GE(fd, 0);
    ::close(::openat(fd, "file", O_CREAT | O_WRONLY, 0644));
    EXPECT_EQ(::symlinkat("../../outside", fd, "deep-link"), 0);
    ::close(fd);
    QByteArray chain = t.Bytes("root");
    for (int level = 0; level < 3000; ++level)
        chain += "/level-name";
    const ScanRoots roots{RecordScanRoot(P(t.Bytes("root")))};
    const ItemInParent item = OpenItemInScanTree(roots, P(chain + "/file"));
    ASSERT_TRUE(item.Parent.Valid());
    EXPECT_EQ(item.Name, "file");
    EXPECT_EQ(::faccessat(item.Parent.Get(), "file", F_OK, AT_SYMLINK_NOFOLLOW), 0);
    EXPECT_FALSE(OpenItemInScanTree(roots, P(chain + "/deep-link/file")).Parent.Valid());
}

INSTANTIATE_TEST_SUITE_P(Walks, ReachInScanTree, ::testing::Values(false, true),
                         [](const auto &info) {
                             return std::string(info.param ? "ComponentWalk" : "Openat2");
                         });

// A tmpfs mounted on a folder of the scanned tree, with a file in it.
class MountPointRefused : public ::testing::TestWithParam<RemoveCase>
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting a tmpfs needs root; run as root to check mount points";
        t.Dir("scan/mnt");
        ASSERT_EQ(::mount("qs-test", t.Bytes("scan/mnt").constData(), "tmpfs", 0, "size=1m"), 0)
            << std::strerror(errno);
        FMounted = true;
        t.File("scan/mnt/data", 3);
        t.File("scan/mnt/sub/more", 4);
    }
    void TearDown() override
    {
        if (FMounted)
            ::umount2(t.Bytes("scan/mnt").constData(), MNT_DETACH);
    }

    SafeTempTree t;
    ScopedHome home{t, "home"};
    bool FMounted = false;
};

TEST_P(MountPointRefused, FolderThatIsAMountPointIsNeverEmptied)
{
    // Selected below the scan root, and as a scan root of its own.
    for (const QByteArray &root : {t.Bytes("scan"), t.Bytes("scan/mnt")}) {
        SCOPED_TRACE(root.constData());
        const ScanRoots roots{RecordScanRoot(P(root))};
        EXPECT_FALSE(GetParam().Remove({P(t.Bytes("scan/mnt"))}, roots));
        EXPECT_EQ(Names(t.Bytes("scan/mnt")), (QList<QByteArray>{"data", "sub"}));
    }
    // Nor is anything inside it reached from the outer root, with either walk.
    const ScanRoots outer{RecordScanRoot(P(t.Bytes("scan")))};
    for (const bool componentWalk : {false, true}) {
        SetOpenat2DisabledForTesting(componentWalk);
        EXPECT_FALSE(GetParam().Remove({P(t.Bytes("scan/mnt/sub/more"))}, outer));
        SetOpenat2DisabledForTesting(false);
        EXPECT_TRUE(Exists(t.Bytes("scan/mnt/sub/more")));
    }
    // Items inside the mounted file system stay removable from its own root.
    const ScanRoots inner{RecordScanRoot(P(t.Bytes("scan/mnt")))};
    EXPECT_TRUE(GetParam().Remove({P(t.Bytes("scan/mnt/data"))}, inner));
}

// A tmpfs mounted two levels below a folder of the scanned tree, with six
// files in it.
class MountBeneath : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting a tmpfs needs root; run as root to check mount points";
        t.File("scan/top/keep.txt", 1);
        t.Dir("scan/top/a/mnt");
        ASSERT_EQ(::mount("qs-test", mnt.constData(), "tmpfs", 0, "size=1m"), 0)
            << std::strerror(errno);
        FMounted = true;
        for (const char *name : {"1", "2", "3", "sub/4", "sub/5", "sub/6"})
            t.File(QByteArray("scan/top/a/mnt/") + name, 5);
        roots = {RecordScanRoot(P(t.Bytes("scan")))};
        ASSERT_TRUE(roots.first().IsValid());
    }
    void TearDown() override
    {
        if (FMounted)
            ::umount2(mnt.constData(), MNT_DETACH);
    }
    bool StillMountedHere() const
    {
        for (const MountEntry &m : ReadMountInfo())
            if (m.MountPoint == mnt)
                return true;
        return false;
    }

    SafeTempTree t;
    ScopedHome home{t, "home"};
    const QByteArray mnt = t.Bytes("scan/top/a/mnt");
    ScanRoots roots;
    bool FMounted = false;
};

// Moving the folder would carry the mount into the trash, where emptying the
// trash deletes the mounted files: it is refused as a whole, as is the mount
// point itself, and nothing moves.
TEST_F(MountBeneath, TrashRefusesAFolderThatHoldsAMountAndMovesNothing)
{
    EXPECT_FALSE(MovePathsToTrash({P(t.Bytes("scan/top"))}, roots));
    EXPECT_FALSE(MovePathsToTrash({P(t.Bytes("scan/top/a"))}, roots));
    EXPECT_TRUE(Exists(t.Bytes("scan/top/keep.txt")));
    EXPECT_EQ(Names(mnt + "/sub"), (QList<QByteArray>{"4", "5", "6"}));
    EXPECT_EQ(Names(mnt).size(), 4);
    EXPECT_TRUE(StillMountedHere());
    EXPECT_TRUE(Names(t.Bytes("home/.local/share/Trash/files")).isEmpty());
    // Beside the mount, files still go to the trash.
    EXPECT_TRUE(MovePathsToTrash({P(t.Bytes("scan/top/keep.txt"))}, roots));
}

// Delete keeps what it did: it removes what lies beside the mount and leaves the
// mounted file system, and the folders that lead to it, untouched.
TEST_F(MountBeneath, DeleteLeavesTheMountedFilesAlone)
{
    EXPECT_FALSE(DeletePathsPermanently({P(t.Bytes("scan/top"))}, roots));
    EXPECT_FALSE(Exists(t.Bytes("scan/top/keep.txt")));
    EXPECT_EQ(Names(mnt + "/sub"), (QList<QByteArray>{"4", "5", "6"}));
    EXPECT_TRUE(StillMountedHere());
}

INSTANTIATE_TEST_SUITE_P(Removals, ScanTreeBounds, ::testing::Values(kDelete, kTrash),
                         [](const auto &info) { return std::string(info.param.Label); });
INSTANTIATE_TEST_SUITE_P(Removals, MountPointRefused, ::testing::Values(kDelete, kTrash),
                         [](const auto &info) { return std::string(info.param.Label); });

} // namespace
