/*
 * Checks how a folder handle lists its entries. A mount table is turned into a tree of names below
 * the folder, and entries it marks are reported as mount points without a stat. Each entry also
 * carries sizes, link counts, inode identity and type. The tests build real files in a temporary
 * tree, open it with OpenPath and read a listing through a reused buffer. Entries are looked up by
 * name, and lstat supplies the expected disk sizes.
 */
#include "platform/FolderLister.h"

#include "TempTree.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using qs::platform::TEntryKind;
using qs::platform::TFolderEntry;
using qs::platform::TFolderHandle;
using qs::platform::TFolderListing;
using qs::platform::TMountPoints;
using qs::test::TempTree;

namespace {

// A linear search by name; a missing entry records a failure and returns null, so callers can stop
// with ASSERT instead of dereferencing it.
const TFolderEntry *EntryNamed(const TFolderListing &listing, std::string_view name)
{
    for (const auto &e : listing.Entries)
        if (listing.NameOf(e) == name)
            return &e;
    ADD_FAILURE() << "not listed: " << name;
    return nullptr;
}

TEntryKind KindOf(const TFolderListing &listing, std::string_view name)
{
    const TFolderEntry *e = EntryNamed(listing, name);
    // A missing entry yields Unreadable, so the caller's expected kind does not match.
    return e ? e->Kind : TEntryKind::Unreadable;
}

qint64 DiskSizeOf(const QByteArray &path)
{
    struct stat st
    {
    };
    // st_blocks counts 512-byte units, and lstat measures a link itself, not its target; -1 on
    // failure matches no real size.
    return ::lstat(path.constData(), &st) == 0 ? qint64(st.st_blocks) * 512 : -1;
}

} // namespace

// The mount table's paths become a tree of names below the folder; only
// mounts strictly below it count.
TEST(MountPoints, TreeOfNamesBelowTheFolder)
{
    // "/", "/home" and "/home/u" are not strictly below the folder, and "/home/u2/x" only shares
    // its prefix. The rest give children a (a path node, not a mount) and c (a mount with nothing
    // under it).
    const TMountPoints m =
        TMountPoints::FromPaths("/home/u", {"/", "/home", "/home/u", "/home/u2/x", "/home/u/a/b",
                                            "/home/u/c", "/home/u/a/b/d"});
    const auto *root = m.Root();
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(TMountPoints::IsMountPoint(root, "a"));
    EXPECT_TRUE(TMountPoints::IsMountPoint(root, "c"));
    EXPECT_FALSE(TMountPoints::IsMountPoint(root, "u2"));
    EXPECT_EQ(TMountPoints::Child(root, "c"), nullptr); // nothing below c
    const auto *a = TMountPoints::Child(root, "a");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(TMountPoints::IsMountPoint(a, "b"));
    EXPECT_TRUE(TMountPoints::IsMountPoint(TMountPoints::Child(a, "b"), "d"));
    EXPECT_EQ(TMountPoints::Child(root, "zzz"), nullptr);

    // With no mount strictly below the folder there is no tree, and Root is null.
    EXPECT_EQ(TMountPoints::FromPaths("/home/u", {"/home/u", "/home/uv/w"}).Root(), nullptr);
    const TMountPoints fromRoot = TMountPoints::FromPaths("/", {"/", "/proc", "/sys/fs/cgroup"});
    EXPECT_TRUE(TMountPoints::IsMountPoint(fromRoot.Root(), "proc"));
    // Only the last name of a path is marked, so /sys/fs/cgroup leaves sys and fs as plain path
    // nodes.
    EXPECT_FALSE(TMountPoints::IsMountPoint(TMountPoints::Child(fromRoot.Root(), "sys"), "fs"));
}

// A name that the mount table marks is skipped by name, whatever a stat would
// have said of it (here a plain folder and a plain file of the same device).
TEST(MountPoints, MarkedNamesAreSkippedWithoutAStat)
{
    TempTree t;
    t.File("mnt/inside.txt", 1);
    t.File("file-mount", 2);
    t.File("plain/x", 3);
    t.File("kept.txt", 4);
    const TFolderHandle h = TFolderHandle::OpenPath(t.Path());
    ASSERT_TRUE(h.IsOpen());
    const QByteArray canonical = h.CanonicalPath();
    // The mount paths are built from the handle's own canonical path, so they lie strictly below
    // it.
    const TMountPoints m =
        TMountPoints::FromPaths(canonical, {canonical + "/mnt", canonical + "/file-mount"});
    TFolderListing listing;
    std::vector<char> buffer;
    ASSERT_TRUE(h.ReadListing(listing, buffer, m.Root()));
    EXPECT_EQ(KindOf(listing, "mnt"), TEntryKind::MountPoint);
    EXPECT_EQ(KindOf(listing, "file-mount"), TEntryKind::MountPoint);
    EXPECT_EQ(KindOf(listing, "plain"), TEntryKind::Folder);
    EXPECT_EQ(KindOf(listing, "kept.txt"), TEntryKind::File);
    // Marked names count as neither folder nor file, and Folders holds indexes into Entries for
    // the one plain folder.
    EXPECT_EQ(listing.FolderCount, 1u);
    EXPECT_EQ(listing.FileCount, 1u);
    ASSERT_EQ(listing.Folders.size(), 1u);
    EXPECT_EQ(listing.NameOf(listing.Entries[listing.Folders[0]]), "plain");
}

// Each entry carries what the totals need: both sizes, the names of its inode
// and its identity, its type; a link its own sizes; the folder its own.
TEST(FolderHandle, EntriesCarryBothSizesLinksAndTypes)
{
    TempTree t;
    // A file of 1 MiB whose disk size is asserted to be smaller, unlike data below, whose 10000
    // bytes are written out.
    t.File("sparse", 1 << 20);
    {
        QFile f(t.Path() + QStringLiteral("/data"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(10000, 'x'));
    }
    // A hard link: both names report two links and the same inode.
    ASSERT_EQ(::link(t.Bytes("data").constData(), t.Bytes("data2").constData()), 0);
    // A symbolic link's size is the length of its target text, 23 characters; its disk size is its
    // own blocks.
    t.Link("a-target-of-23-bytes...", "link");
    ASSERT_EQ(::mkfifo(t.Bytes("fifo").constData(), 0644), 0);
    t.Dir("sub");

    const TFolderHandle h = TFolderHandle::OpenPath(t.Path());
    ASSERT_TRUE(h.IsOpen());
    EXPECT_GT(h.Size(), 0);
    EXPECT_EQ(h.DiskSize(), DiskSizeOf(t.Bytes()));
    TFolderListing listing;
    std::vector<char> buffer;
    ASSERT_TRUE(h.ReadListing(listing, buffer));
    EXPECT_FALSE(listing.ReadFailed);

    const TFolderEntry *sparse = EntryNamed(listing, "sparse");
    const TFolderEntry *data = EntryNamed(listing, "data");
    const TFolderEntry *data2 = EntryNamed(listing, "data2");
    const TFolderEntry *link = EntryNamed(listing, "link");
    const TFolderEntry *fifo = EntryNamed(listing, "fifo");
    ASSERT_TRUE(sparse && data && data2 && link && fifo);
    EXPECT_EQ(sparse->Size, 1 << 20);
    EXPECT_EQ(sparse->DiskSize, DiskSizeOf(t.Bytes("sparse")));
    EXPECT_LT(sparse->DiskSize, 1 << 20);
    EXPECT_EQ(sparse->Links, 1u);
    EXPECT_EQ(sparse->Type(), quint32(S_IFREG));
    EXPECT_EQ(data->Size, 10000);
    EXPECT_EQ(data->DiskSize, DiskSizeOf(t.Bytes("data")));
    EXPECT_GE(data->DiskSize, 10000);
    EXPECT_EQ(data->Links, 2u);
    EXPECT_EQ(data2->Links, 2u);
    EXPECT_EQ(data->Inode, data2->Inode);
    EXPECT_NE(data->Inode, sparse->Inode);
    EXPECT_EQ(link->Kind, TEntryKind::Link);
    EXPECT_EQ(link->Size, 23);
    EXPECT_EQ(link->DiskSize, DiskSizeOf(t.Bytes("link")));
    // A fifo is listed with the File kind; only its type bits tell it apart.
    EXPECT_EQ(fifo->Kind, TEntryKind::File);
    EXPECT_EQ(fifo->Type(), quint32(S_IFIFO));
    EXPECT_EQ(KindOf(listing, "sub"), TEntryKind::Folder);

    qint64 size = -1, diskSize = -1;
    // EntrySizes looks up one named entry; its size matches opening that folder directly, and an
    // absent name returns false.
    ASSERT_TRUE(h.EntrySizes("sub", size, diskSize));
    EXPECT_EQ(size, TFolderHandle::OpenPath(t.Path() + QStringLiteral("/sub")).Size());
    EXPECT_EQ(diskSize, DiskSizeOf(t.Bytes("sub")));
    EXPECT_FALSE(h.EntrySizes("missing", size, diskSize));
}

// The canonical path of a folder opened through a link is its target's.
TEST(FolderHandle, CanonicalPathResolvesLinks)
{
    TempTree t;
    t.Dir("real/sub");
    t.Link("real/sub", "via");
    const TFolderHandle h = TFolderHandle::OpenPath(t.Path() + QStringLiteral("/via"));
    ASSERT_TRUE(h.IsOpen());
    const TFolderHandle real = TFolderHandle::OpenPath(t.Path());
    // Opening through the link yields the target's path under the real root's canonical path; a
    // default handle gives an empty one.
    EXPECT_EQ(h.CanonicalPath(), real.CanonicalPath() + "/real/sub");
    EXPECT_TRUE(TFolderHandle().CanonicalPath().isEmpty());
}
