/*
 * Checks parsing of this process's mount table: octal escapes in paths, the fields on each side of
 * the separator, skipping of lines that do not fit, reading the live table, and choosing mount
 * points strictly below a folder. ParseMountInfo yields MountEntry values whose fields the tests
 * compare directly.
 */
#include "platform/MountInfo.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace qs::platform;

TEST(MountInfo, DecodesOctalEscapesAndKeepsOtherBackslashes)
{
    const struct
    {
        const char *field;
        QByteArray bytes;
    } cases[] = {
        {"/plain", "/plain"},
        {"/with\\040space", "/with space"},
        {"/tab\\011newline\\012back\\134slash", "/tab\tnewline\nback\\slash"},
        {"/raw\\303\\251", "/raw\xc3\xa9"},
        {"/short\\04", "/short\\04"}, // too short to be an escape
        {"/not\\089", "/not\\089"},   // 8 is not octal
        {"/end\\", "/end\\"},         // a lone backslash at the end
        {"/over\\777", "/over\\777"}, // beyond a byte
        {"\\134\\134", "\\\\"},       // escaped backslashes do not start another escape
    };
    // Only a backslash followed by three octal digits that fit a byte is decoded. Anything
    // shorter, non-octal or above 0377 is kept as written. A decoded backslash starts no new
    // escape, so \134\134 gives two backslashes.
    for (const auto &c : cases)
        EXPECT_EQ(DecodeMountInfoEscapes(c.field), c.bytes) << c.field;
}

TEST(MountInfo, ParsesEveryFieldAroundTheOptionalOnes)
{
    // The optional fields before " - " number zero, one or two here, so the fields after it must
    // be found whatever their count.
    const QByteArray text =
        "28 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw,discard\n"
        "61 28 8:17 /sub/dir /media/my\\040disk rw - fuseblk /dev/sdb1 rw,user_id=0\n"
        "70 28 0:52 / /mnt/empty\\134source rw master:4 propagate_from:2 - tmpfs  rw\n"
        "80 28 0:60 / /srv/nfs rw - nfs4 server:/export rw,vers=4.2\n";
    const std::vector<MountEntry> mounts = ParseMountInfo(text);
    ASSERT_EQ(mounts.size(), 4u);

    EXPECT_EQ(mounts[0].MountId, 28u);
    EXPECT_EQ(mounts[0].ParentId, 1u);
    // The major:minor field is combined with makedev, so it compares directly with a stat's
    // st_dev.
    EXPECT_EQ(mounts[0].Device, makedev(254, 0));
    EXPECT_EQ(mounts[0].Root, "/");
    EXPECT_EQ(mounts[0].MountPoint, "/");
    EXPECT_EQ(mounts[0].FsType, "ext4");
    EXPECT_EQ(mounts[0].Source, "/dev/vda");

    EXPECT_EQ(mounts[1].Root, "/sub/dir");
    EXPECT_EQ(mounts[1].MountPoint, "/media/my disk");
    EXPECT_EQ(mounts[1].MountPointPath(), QStringLiteral("/media/my disk"));
    EXPECT_EQ(mounts[1].Device, makedev(8, 17));
    EXPECT_EQ(mounts[1].FsType, "fuseblk");

    // Two optional fields, and an empty source (two spaces in a row).
    EXPECT_EQ(mounts[2].MountPoint, "/mnt/empty\\source");
    EXPECT_EQ(mounts[2].FsType, "tmpfs");
    EXPECT_EQ(mounts[2].Source, "");

    EXPECT_EQ(mounts[3].FsType, "nfs4");
    EXPECT_EQ(mounts[3].Source, "server:/export");
}

TEST(MountInfo, SkipsMalformedLines)
{
    // Each bad line is dropped on its own: no separator, a non-numeric id, a device without a
    // colon, a relative mount point, too few fields after the separator. The last line still
    // counts without a final line break.
    const QByteArray text = "\n"
                            "garbage\n"
                            "1 2 3:4 / /no-separator rw shared:1 ext4 /dev/x rw\n"
                            "x 2 3:4 / /bad-id rw - ext4 /dev/x rw\n"
                            "1 2 34 / /bad-device rw - ext4 /dev/x rw\n"
                            "1 2 3:4 / relative rw - ext4 /dev/x rw\n"
                            "1 2 3:4 / /cut-short rw - ext4\n"
                            "5 1 3:4 / /good rw - ext4 /dev/x rw"; // no final line break
    const std::vector<MountEntry> mounts = ParseMountInfo(text);
    ASSERT_EQ(mounts.size(), 1u);
    EXPECT_EQ(mounts[0].MountPoint, "/good");
}

TEST(MountInfo, ReadsThisProcessesTableWithTheRootMount)
{
    const std::vector<MountEntry> mounts = ReadMountInfo();
    ASSERT_FALSE(mounts.empty());
    struct stat st
    {
    };
    ASSERT_EQ(::stat("/proc", &st), 0);
    bool foundProc = false;
    for (const MountEntry &m : mounts)
        foundProc =
            foundProc || (m.MountPoint == "/proc" && m.FsType == "proc" && m.Device == st.st_dev);
    EXPECT_TRUE(foundProc);
}

TEST(MountInfo, MountPointsBelowAFolderLeaveOutTheFolderAndItsNamesakes)
{
    const std::vector<MountEntry> mounts = ParseMountInfo("1 0 1:1 / / rw - ext4 a rw\n"
                                                          "2 1 1:2 / /home rw - ext4 b rw\n"
                                                          "3 2 1:3 / /home/u/nfs rw - nfs c rw\n"
                                                          "4 1 1:4 / /homework rw - ext4 d rw\n"
                                                          "5 2 1:5 / /home/u rw - ext4 e rw\n");
    using List = std::vector<QByteArray>;
    // Results keep table order and leave out the folder itself and /homework, which only shares
    // its prefix. A trailing slash changes nothing, and a folder with nothing below it gives an
    // empty list.
    EXPECT_EQ(MountPointsBelow(mounts, "/home"), (List{"/home/u/nfs", "/home/u"}));
    EXPECT_EQ(MountPointsBelow(mounts, "/home/"), (List{"/home/u/nfs", "/home/u"}));
    EXPECT_EQ(MountPointsBelow(mounts, "/home/u"), (List{"/home/u/nfs"}));
    EXPECT_EQ(MountPointsBelow(mounts, "/"),
              (List{"/home", "/home/u/nfs", "/homework", "/home/u"}));
    EXPECT_TRUE(MountPointsBelow(mounts, "/home/u/nfs").empty());
}
