#include "platform/Drives.h"
#include "TempTree.h"
#include "platform/FileNames.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qs::platform;
using namespace std::chrono_literals;

namespace {

QStringList MountPoints(const std::vector<MountEntry> &mounts)
{
    QStringList out;
    for (const MountEntry &m : mounts)
        out.append(m.MountPointPath());
    return out;
}

TEST(Drives, ChosenFromTheTableByTypeOneMountPerFileSystem)
{
    const std::vector<MountEntry> mounts = ParseMountInfo(
        "1 0 8:2 / / rw - ext4 /dev/sda2 rw\n"
        "2 1 0:22 / /proc rw - proc proc rw\n"
        "3 1 0:30 / /run rw - tmpfs tmpfs rw\n"
        "4 1 8:1 / /boot/efi rw - vfat /dev/sda1 rw\n"
        "5 1 8:2 /srv/data /data rw - ext4 /dev/sda2 rw\n" // a sub-folder bound elsewhere
        "6 1 8:2 / /mnt/again rw - ext4 /dev/sda2 rw\n"    // the same file system again
        "7 1 0:40 /@home /home rw - btrfs /dev/sdb1 rw\n"  // btrfs sub-volumes side by side
        "8 1 0:40 /@ /srv rw - btrfs /dev/sdb1 rw\n"
        "9 1 0:40 /@home/u /home-u rw - btrfs /dev/sdb1 rw\n" // ... and a folder of one
        "10 1 0:50 / /net rw - nfs4 server:/export rw\n"
        "11 1 0:51 / /remote rw - fuse.sshfs u@host: rw\n"
        "12 1 8:17 / /media/usb rw - fuseblk /dev/sdc1 rw\n"
        "13 1 8:33 / /media/old rw - ext4 /dev/sdd1 rw\n"
        "14 1 0:60 / /media/old rw - tmpfs tmpfs rw\n" // hides the disk below it
        "15 1 8:49 / /media/gone//deleted rw - ext4 /dev/sde1 rw\n"
        "16 1 8:65 / /media/my\\040disk rw - exfat /dev/sdf1 rw\n"
        "17 1 0:70 / /var/lib/docker/overlay rw - overlay overlay rw\n"
        "18 1 7:0 / /snap/core rw - squashfs /dev/loop0 ro\n"
        "19 1 11:0 / /media/cdrom ro - iso9660 /dev/sr0 ro\n");
    EXPECT_EQ(MountPoints(DriveMounts(mounts)),
              (QStringList{"/", "/boot/efi", "/home", "/media/my disk", "/media/usb", "/srv"}));
}

TEST(Drives, ThisMachinesDrivesAreFoldersWithUsedBytes)
{
    const QStringList drives = ListDrives();
    for (const QString &drive : drives) {
        SCOPED_TRACE(drive.toStdString());
        EXPECT_TRUE(drive.startsWith(u'/'));
        EXPECT_GE(GetDriveUsedBytes(drive), 0);
    }
    EXPECT_EQ(GetDriveUsedBytes(QStringLiteral("/no/such/folder")), 0);
    EXPECT_EQ(GetDriveUsedBytes(QString()), 0);
}

// A FUSE file system whose server never answers, not even the kernel's first
// request: every stat of it blocks until the server's descriptor is closed, as
// with a stale network mount.
class DeadMount : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting a FUSE file system needs root; run as root to check "
                            "mounts that never answer";
        FServer = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (FServer < 0)
            GTEST_SKIP() << "no /dev/fuse: " << std::strerror(errno);
        t.Dir("dead");
        t.Dir("alive");
        const QByteArray options =
            "fd=" + QByteArray::number(FServer) + ",rootmode=40000,user_id=0,group_id=0";
        ASSERT_EQ(::mount("qs-dead", dead.constData(), "fuse.qs-dead", MS_NOSUID | MS_NODEV,
                          options.constData()),
                  0)
            << std::strerror(errno);
        FMounted = true;
    }
    void TearDown() override
    {
        // Closing the server's end fails every blocked call, so no thread stays behind.
        if (FServer >= 0)
            ::close(FServer);
        if (FMounted)
            ::umount2(dead.constData(), MNT_DETACH);
    }

    // Runs `call` and fails the test if it has not returned after a minute
    // (the calls under test take a fraction of a second; a blocked one never returns).
    template <typename Call> auto Returns(Call call)
    {
        auto result = std::async(std::launch::async, call);
        EXPECT_EQ(result.wait_for(60s), std::future_status::ready) << "blocked on the dead mount";
        if (result.wait_for(0s) != std::future_status::ready) {
            ::close(std::exchange(FServer, -1)); // let it return, then report
        }
        return result.get();
    }

    qs::test::TempTree t;
    const QByteArray dead = t.Bytes("dead");
    const QByteArray alive = t.Bytes("alive");
    int FServer = -1;
    bool FMounted = false;
};

TEST_F(DeadMount, DrivesAreListedWithoutAskingIt)
{
    // Its type is not a disk's: left out before anything is asked.
    const QStringList drives = Returns([] { return ListDrives(); });
    EXPECT_FALSE(drives.contains(QString::fromUtf8(dead)));
}

TEST_F(DeadMount, AKeptMountThatNeverAnswersIsLeftOutAfterTheTimeLimit)
{
    // A table that calls it a disk, beside one that answers.
    const std::vector<MountEntry> mounts =
        ParseMountInfo("1 0 8:1 / " + alive + " rw - ext4 /dev/sda1 rw\n" + "2 0 8:2 / " + dead +
                       " rw - ext4 /dev/sdb1 rw\n");
    for (int attempt = 0; attempt < 2; ++attempt) { // the second joins the blocked probe
        SCOPED_TRACE(attempt);
        EXPECT_EQ(Returns([&] { return ListDrivesOf(mounts, 200ms); }),
                  QStringList{QString::fromUtf8(alive)});
        EXPECT_EQ(Returns([&] { return GetDriveUsedBytes(QString::fromUtf8(dead), 200ms); }), 0);
    }
    EXPECT_GT(Returns([&] { return GetDriveUsedBytes(QString::fromUtf8(alive), 10s); }), 0);
}

} // namespace
