/*
 * Tests the pure helpers behind the file actions: clipboard text and URI lists built from paths,
 * file URLs that keep a name's raw bytes, the parent folder of a path, and whether an absolute
 * path names an existing item. Each case turns raw bytes into a QString with DecodeFileName and
 * checks that the bytes survive the round trip through the URL.
 */
#include "platform/FileActions.h"
#include "FsHelpers.h"
#include "platform/FileNames.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace qs::platform;
using namespace qs::test;

namespace {

TEST(FileActions, ClipboardTextHasALineBreakBetweenPathsOnly)
{
    // An empty list gives empty text, and a repeated path is kept as often as it is given.
    const struct
    {
        QStringList Paths;
        QString Text;
    } cases[] = {
        {{}, {}},
        {{"/a"}, "/a"},
        {{"/a", "/b b", "/a"}, "/a\n/b b\n/a"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(JoinPathsForClipboard(c.Paths), c.Text);
}

TEST(FileActions, FileUrlKeepsTheNameBytes)
{
    const struct
    {
        QByteArray Bytes;
        QByteArray Encoded;
    } cases[] = {
        {"/", "file:///"},
        {"/home/u/a b#c?.txt", "file:///home/u/a%20b%23c%3F.txt"},
        {"/tmp/caf\xc3\xa9", "file:///tmp/caf%C3%A9"},
        {"/tmp/caf\xe9\xff", "file:///tmp/caf%E9%FF"},
    };
    for (const auto &c : cases) {
        const QUrl url = LocalFileUrl(DecodeFileName(c.Bytes.toStdString()));
        EXPECT_TRUE(url.isValid());
        EXPECT_EQ(url.toEncoded(), c.Encoded);
        // Undoing the percent encoding of the fully encoded path must give back the original bytes
        // exactly.
        EXPECT_EQ(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()),
                  c.Bytes);
    }
}

TEST(FileActions, ClipboardUriListHasOneFileUrlALineThatKeepsTheNameBytes)
{
    // The newline inside a name becomes %0A, so each URL still fills exactly one line; the '%'
    // itself becomes %25.
    const QList<QByteArray> paths = {"/a b", "/tmp/bad-\xe9\xff-utf8.bin", "/x\ny%z",
                                     "/tmp/caf\xc3\xa9"};
    QStringList names;
    for (const QByteArray &path : paths)
        names.append(DecodeFileName(path.toStdString()));
    const QByteArray list = UriListForClipboard(names);
    EXPECT_EQ(list, "file:///a%20b\r\n"
                    "file:///tmp/bad-%E9%FF-utf8.bin\r\n"
                    "file:///x%0Ay%25z\r\n"
                    "file:///tmp/caf%C3%A9\r\n");
    // Splitting on '\n' leaves one empty piece after the last CR LF; with it dropped, there is one
    // line per path.
    QList<QByteArray> lines = list.split('\n');
    ASSERT_EQ(lines.takeLast(), "");
    ASSERT_EQ(lines.size(), paths.size());
    for (qsizetype i = 0; i < paths.size(); ++i) {
        ASSERT_TRUE(lines[i].endsWith('\r'));
        lines[i].chop(1);
        EXPECT_EQ(QByteArray::fromPercentEncoding(lines[i].mid(7)), paths[i]);
    }
    // An empty list gives an empty array, not a lone CR LF.
    EXPECT_EQ(UriListForClipboard({}), "");
}

TEST(FileActions, ParentFolder)
{
    const struct
    {
        QString Path, Parent;
    } cases[] = {{"/a/b", "/a"}, {"/a/b/", "/a"}, {"/a", "/"}, {"/", "/"}, {"a", "."}};
    for (const auto &c : cases)
        EXPECT_EQ(ParentFolder(c.Path), c.Parent) << c.Path.toStdString();
}

TEST(FileActions, ItemExistsFollowsLinks)
{
    SafeTempTree t;
    const QByteArray odd("\xe9");
    t.File("f" + odd, 1);
    t.Dir("d");
    // Absolute link targets, so they resolve the same from any working folder.
    t.Link(t.Bytes("f" + odd), "to-file");
    t.Link(t.Bytes("missing"), "dangling");
    auto path = [&](const QByteArray &rel) { return DecodeFileName(t.Bytes(rel).toStdString()); };
    EXPECT_TRUE(ItemExists(path("f" + odd)));
    EXPECT_TRUE(ItemExists(path("d")));
    EXPECT_TRUE(ItemExists(path("to-file")));
    EXPECT_FALSE(ItemExists(path("dangling")));
    EXPECT_FALSE(ItemExists(path("missing")));
    EXPECT_FALSE(ItemExists(QString()));
    // A relative path is no item, even where it would name one from the
    // working folder.
    const QString before = QDir::currentPath();
    // With the tree as the working folder, "d" and "./d" would name the real folder if relative
    // paths were resolved; the folder is restored afterwards.
    ASSERT_TRUE(QDir::setCurrent(t.Path()));
    EXPECT_FALSE(ItemExists(QStringLiteral("d")));
    EXPECT_FALSE(ItemExists(QStringLiteral("./d")));
    QDir::setCurrent(before);
}

} // namespace
