/*
 * Tests DeletePathsPermanently against one scanned tree, the fixture's folder. It must remove
 * exactly the items given, with their contents, and remove links as links without touching what
 * they point to. It must also handle names that are not UTF-8, go on past missing or repeated
 * paths while reporting failure, refuse empty, root, "." and ".." paths, and cope with trees
 * deeper than PATH_MAX allows as a path.
 */
#include "platform/PermanentDelete.h"
#include "FsHelpers.h"
#include "platform/FileNames.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using qs::platform::DecodeFileName;
using qs::platform::DeletePathsPermanently;
using namespace qs::test;

namespace {

class PermanentDeleteTest : public ::testing::Test
{
protected:
    // Turns a path relative to the tree into the decoded QString the function takes.
    QString P(const QByteArray &rel) const { return DecodeFileName(t.Bytes(rel).toStdString()); }
    // t must be declared before roots, which reads t.Path() while it is constructed.
    SafeTempTree t;
    // The whole fixture folder as the scanned tree.
    const qs::platform::ScanRoots roots{qs::platform::RecordScanRoot(t.Path())};
};

TEST_F(PermanentDeleteTest, RemovesExactlyTheSelectedItems)
{
    t.File("w/a.txt", 10);
    t.File("w/dir/sub/deeper/x", 1);
    t.File("w/dir/y", 1);
    t.File("w/dir-sibling/z", 1);
    t.File("w/keep.txt", 1);
    // "w/dir/" has a trailing slash, and dir-sibling shares its prefix; the sibling surviving
    // shows that no prefix match takes it.
    ASSERT_TRUE(DeletePathsPermanently({P("w/a.txt"), P("w/dir/")}, roots));
    EXPECT_EQ(Names(t.Bytes("w")), (QList<QByteArray>{"dir-sibling", "keep.txt"}));
    EXPECT_EQ(Names(t.Bytes("w/dir-sibling")), QList<QByteArray>{"z"});
}

TEST_F(PermanentDeleteTest, NeverFollowsASymbolicLinkOutOfTheFolder)
{
    t.File("outside/folder/precious", 5);
    t.File("outside/file", 5);
    t.File("w/dir/own", 1);
    t.Link(t.Bytes("outside/folder"), "w/dir/to-folder");
    t.Link(t.Bytes("outside/file"), "w/dir/to-file");
    // A relative link that climbs out of w to the outside folder.
    t.Link("../../outside", "w/dir/relative");
    t.Link(t.Bytes("outside/folder"), "w/top-link");

    // top-link is itself a selected item: the link goes, and its target folder stays.
    ASSERT_TRUE(DeletePathsPermanently({P("w/dir"), P("w/top-link")}, roots));
    EXPECT_TRUE(Names(t.Bytes("w")).isEmpty());
    EXPECT_EQ(Names(t.Bytes("outside")), (QList<QByteArray>{"file", "folder"}));
    EXPECT_EQ(Names(t.Bytes("outside/folder")), QList<QByteArray>{"precious"});
}

TEST_F(PermanentDeleteTest, NamesThatAreNotUtf8)
{
    const QByteArray odd("\xff\xfe-\xe9");
    t.File("w/" + odd, 1);
    t.File("w/dir-" + odd + "/inner-" + odd, 1);
    t.File("w/dir-" + odd + "/" + odd + "/x", 1);
    t.File("w/keep", 1);
    ASSERT_TRUE(DeletePathsPermanently({P("w/" + odd), P("w/dir-" + odd)}, roots));
    EXPECT_EQ(Names(t.Bytes("w")), QList<QByteArray>{"keep"});
}

TEST_F(PermanentDeleteTest, FailsForMissingAndRepeatedPathsButHandlesTheOthers)
{
    t.File("w/a", 1);
    t.File("w/d/b", 1);
    t.File("w/c", 1);
    // w/gone is missing, and the second w/d is already gone when its turn comes; both make the
    // result false, yet every item that exists is removed.
    EXPECT_FALSE(
        DeletePathsPermanently({P("w/a"), P("w/gone"), P("w/d"), P("w/d"), P("w/c")}, roots));
    EXPECT_TRUE(Names(t.Bytes("w")).isEmpty());
}

TEST_F(PermanentDeleteTest, EmptyListSucceedsAndOddPathsFail)
{
    t.File("w/a", 1);
    EXPECT_TRUE(DeletePathsPermanently({}, roots));
    // An empty path, the root, and paths ending in "." or ".." are each refused, and nothing in
    // the tree is removed.
    for (const QString &odd : {QString(), QStringLiteral("/"), P("w/."), P("w/..")})
        EXPECT_FALSE(DeletePathsPermanently({odd}, roots)) << odd.toStdString();
    EXPECT_EQ(Names(t.Bytes("w")), QList<QByteArray>{"a"});
}

TEST_F(PermanentDeleteTest, TreeThousandsOfLevelsDeep)
{
    // Built through descriptors: the full path is far longer than PATH_MAX.
    t.Dir("w/deep");
    // Each level is opened relative to the one above, so no call ever sees the full path, which is
    // 3000 levels of "level-name/" (about 33,000 characters).
    int fd = ::open(t.Bytes("w/deep").constData(), O_RDONLY | O_DIRECTORY);
    // The loop stops early if an open fails, and the assertion after it then reports that.
    for (int level = 0; level < 3000 && fd >= 0; ++level) {
        ::mkdirat(fd, "level-name", 0755);
        // A file every 100 levels, so the deletion meets files as well as folders on the way down.
        if (level % 100 == 0)
            ::close(::openat(fd, "file", O_CREAT | O_WRONLY, 0644));
        // The next level is opened before the current descriptor is closed, since it is opened
        // relative to that descriptor.
        const int next = ::openat(fd, "level-name", O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
    }
    ASSERT_GE(fd, 0);
    ::close(fd);
    t.File("w/keep", 1);
    ASSERT_TRUE(DeletePathsPermanently({P("w/deep")}, roots));
    EXPECT_EQ(Names(t.Bytes("w")), QList<QByteArray>{"keep"});
}

} // namespace
