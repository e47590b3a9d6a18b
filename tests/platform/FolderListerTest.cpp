#include "platform/FolderLister.h"

#include "TempTree.h"

#include <gtest/gtest.h>

using qs::platform::TEntryKind;
using qs::platform::TFolderHandle;
using qs::platform::TFolderListing;
using qs::platform::TMountPoints;
using qs::test::TempTree;

namespace {

TEntryKind KindOf(const TFolderListing &listing, std::string_view name)
{
    for (const auto &e : listing.Entries)
        if (listing.NameOf(e) == name)
            return e.Kind;
    ADD_FAILURE() << "not listed: " << name;
    return TEntryKind::Skipped;
}

} // namespace

// The mount table's paths become a tree of names below the folder; only
// mounts strictly below it count.
TEST(MountPoints, TreeOfNamesBelowTheFolder)
{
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

    EXPECT_EQ(TMountPoints::FromPaths("/home/u", {"/home/u", "/home/uv/w"}).Root(), nullptr);
    const TMountPoints fromRoot = TMountPoints::FromPaths("/", {"/", "/proc", "/sys/fs/cgroup"});
    EXPECT_TRUE(TMountPoints::IsMountPoint(fromRoot.Root(), "proc"));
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
    const TMountPoints m =
        TMountPoints::FromPaths(canonical, {canonical + "/mnt", canonical + "/file-mount"});
    TFolderListing listing;
    std::vector<char> buffer;
    ASSERT_TRUE(h.ReadListing(listing, buffer, m.Root()));
    EXPECT_EQ(KindOf(listing, "mnt"), TEntryKind::Skipped);
    EXPECT_EQ(KindOf(listing, "file-mount"), TEntryKind::Skipped);
    EXPECT_EQ(KindOf(listing, "plain"), TEntryKind::Folder);
    EXPECT_EQ(KindOf(listing, "kept.txt"), TEntryKind::File);
    EXPECT_EQ(listing.FolderCount, 1u);
    EXPECT_EQ(listing.FileCount, 1u);
    ASSERT_EQ(listing.Folders.size(), 1u);
    EXPECT_EQ(listing.NameOf(listing.Entries[listing.Folders[0]]), "plain");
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
    EXPECT_EQ(h.CanonicalPath(), real.CanonicalPath() + "/real/sub");
    EXPECT_TRUE(TFolderHandle().CanonicalPath().isEmpty());
}
