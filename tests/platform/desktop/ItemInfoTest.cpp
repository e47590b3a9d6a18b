/*
 * Tests PermissionText, which turns a mode into ls-style text, and GatherItemProperties, which
 * describes a file, a folder, a link and a missing path. A link is described as itself, not
 * through its target. The file has a name that is not UTF-8, and its size, modification time and
 * mode are set beforehand.
 */
#include "platform/ItemInfo.h"
#include "FsHelpers.h"
#include "platform/FileNames.h"

#include <gtest/gtest.h>
#include <unistd.h>

using namespace qs::platform;
using namespace qs::test;

namespace {

TEST(ItemInfo, PermissionText)
{
    // Special bits: 't' and 's' when the matching execute bit is set, 'T' and 'S' when it is not.
    // For example, 02644 gives "r-S" for the group.
    const struct
    {
        uint Mode;
        const char *Text;
    } cases[] = {
        {S_IFREG | 0640, "-rw-r-----"},  {S_IFDIR | 0755, "drwxr-xr-x"},
        {S_IFDIR | 01777, "drwxrwxrwt"}, {S_IFDIR | 01770, "drwxrwx--T"},
        {S_IFREG | 04755, "-rwsr-xr-x"}, {S_IFREG | 02644, "-rw-r-Sr--"},
        {S_IFLNK | 0777, "lrwxrwxrwx"},  {S_IFIFO | 0600, "prw-------"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PermissionText(c.Mode), QString::fromLatin1(c.Text)) << c.Text;
}

TEST(ItemInfo, GathersFilesFoldersAndLinksWithoutFollowingThem)
{
    SafeTempTree t;
    const QByteArray odd("notes-\xe9.txt");
    t.File("w/" + odd, 1234, 1'600'000'000);
    ::chmod(t.Bytes("w/" + odd).constData(), 0640);
    t.Dir("w/folder");
    t.Link("folder", "w/link");
    auto path = [&](const QByteArray &rel) { return DecodeFileName(t.Bytes(rel).toStdString()); };

    const ItemProperties file = GatherItemProperties(path("w/" + odd));
    ASSERT_TRUE(file.Exists);
    // Encoding the name back must give the raw bytes, 0xE9 included.
    EXPECT_EQ(EncodeFileName(file.Name), odd);
    EXPECT_EQ(file.Location, path("w"));
    EXPECT_EQ(file.MimeType, "text/plain");
    EXPECT_FALSE(file.Kind.isEmpty());
    EXPECT_EQ(file.Size, 1234);
    EXPECT_EQ(file.Modified.toSecsSinceEpoch(), 1'600'000'000);
    EXPECT_EQ(file.Permissions, "-rw-r-----");
    EXPECT_EQ(file.Mode, 0640u);
    EXPECT_FALSE(file.Owner.isEmpty());
    EXPECT_FALSE(file.Group.isEmpty());

    const ItemProperties folder = GatherItemProperties(path("w/folder"));
    EXPECT_TRUE(folder.IsFolder);
    EXPECT_EQ(folder.MimeType, "inode/directory");
    // A folder reports no size, -1, rather than 0.
    EXPECT_EQ(folder.Size, -1);

    const ItemProperties link = GatherItemProperties(path("w/link"));
    EXPECT_TRUE(link.IsLink);
    EXPECT_FALSE(link.IsFolder);
    // LinkTarget is the text stored in the link, and IsFolder stays false although the target is a
    // folder, so the link was not followed.
    EXPECT_EQ(link.LinkTarget, "folder");
    EXPECT_EQ(link.MimeType, "inode/symlink");

    const ItemProperties gone = GatherItemProperties(path("w/gone"));
    EXPECT_FALSE(gone.Exists);
    // A missing path still gets its name from the last component.
    EXPECT_EQ(gone.Name, "gone");
}

} // namespace
