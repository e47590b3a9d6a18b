/*
 * Tests the desktop layer on a private D-Bus session. A fake file manager registered on that bus
 * records each call, so the tests can check that revealing an item and showing its properties
 * reach it with the name's raw bytes percent-encoded. When no file manager answers, or one answers
 * with an error, revealing falls back to opening the parent folder, while showing properties
 * fails. Two more tests check the harmless defaults an IDesktop subclass inherits, and the real
 * Desktop's clipboard, trash and permanent delete, with HOME pointed into a temporary tree.
 */
#include "platform/Desktop.h"
#include "FsHelpers.h"
#include "PrivateBus.h"
#include "platform/FileActions.h"
#include "platform/FileManager.h"
#include "platform/FileNames.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <gtest/gtest.h>

using namespace qs::platform;
using namespace qs::test;

namespace {

// The same limit, in milliseconds, goes to every file-manager call in these tests.
constexpr int kTimeoutMs = 3000;

// gtest builds a new fixture for each test, so each test has its own daemon and a registration
// from one test never reaches another.
class FileManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!bus.Running())
            GTEST_SKIP() << "dbus-daemon is not available";
        // The connection is named so that PrivateBus can disconnect it when the bus is destroyed.
        client = bus.Connect(QStringLiteral("client"));
        ASSERT_TRUE(client.isConnected());
    }

    // Reveals the path and returns the URLs the fallback opened.
    QList<QUrl> Reveal(const QString &path, bool *result = nullptr)
    {
        QList<QUrl> opened;
        // The fallback records each URL and reports success: the comma operator appends, then
        // yields true. An empty list therefore means the file manager handled the request itself.
        const bool ok = RevealInFileManager(
            client, path, [&](const QUrl &url) { return opened.append(url), true; }, kTimeoutMs);
        if (result)
            *result = ok;
        return opened;
    }

    PrivateBus bus;
    // Starts as an unconnected connection with an empty name; SetUp replaces it.
    QDBusConnection client{QString()};
    // A name that is not valid UTF-8 must reach the file manager as its bytes.
    QString path = DecodeFileName("/data/caf\xe9 1.txt");
    // The byte 0xE9 and the space in the decoded name must come out as %E9 and %20, not as the
    // UTF-8 form of a replacement character.
    QString uri = QStringLiteral("file:///data/caf%E9%201.txt");
};

TEST_F(FileManagerTest, ShowsItemsAndPropertiesThroughTheFileManager)
{
    FakeFileManager fake;
    // The fake gets a connection of its own, so the client's calls really cross the bus.
    ASSERT_TRUE(fake.Register(bus.Connect(QStringLiteral("fake"))));

    bool ok = false;
    EXPECT_TRUE(Reveal(path, &ok).isEmpty()); // no fallback needed
    EXPECT_TRUE(ok);
    EXPECT_TRUE(FileManager(client, kTimeoutMs).ShowItemProperties({path}));

    const QList<FakeFileManager::Call> calls = fake.Calls();
    // Exactly two calls: the reveal and the properties request, in that order, each carrying the
    // one URI.
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].Member, "ShowItems");
    EXPECT_EQ(calls[0].Uris, QStringList{uri});
    EXPECT_EQ(calls[1].Member, "ShowItemProperties");
    EXPECT_EQ(calls[1].Uris, QStringList{uri});
}

TEST_F(FileManagerTest, WithoutAnAnsweringFileManagerTheParentFolderOpens)
{
    // Once with nobody on the bus, once with a file manager that answers errors.
    for (const bool withFailingFake : {false, true}) {
        SCOPED_TRACE(withFailingFake ? "failing file manager" : "no file manager");
        // The fake is built in both rounds but registered only in the second; its destructor stops
        // its thread at the end of each round.
        FakeFileManager fake(/*answerWithError=*/true);
        if (withFailingFake) {
            ASSERT_TRUE(fake.Register(bus.Connect(QStringLiteral("failing"))));
        }

        bool ok = false;
        // The fallback opens the parent folder /data, and Reveal still counts this as success.
        EXPECT_EQ(Reveal(path, &ok), QList<QUrl>{QUrl(QStringLiteral("file:///data"))});
        EXPECT_TRUE(ok);
        // Showing properties has no fallback, so it fails when the file manager does.
        EXPECT_FALSE(FileManager(client, kTimeoutMs).ShowItemProperties({path}));
    }
    // An empty path opens nothing through the fallback.
    EXPECT_TRUE(Reveal(QString()).isEmpty());
}

// A recorder that overrides only what the older tests override.
class MinimalDesktop final : public IDesktop
{
public:
    // Records each URL and reports success, so the defaults that go through OpenUrl can be
    // checked.
    bool OpenUrl(const QUrl &url) override { return urls.append(url), true; }
    bool StartProgram(const QString &, const QStringList &) override { return false; }
    QList<QUrl> urls;
};

// OpenItem's default opens the item's local file URL. The other new members default to false, and
// the file must still exist afterwards.
TEST(Desktop, NewMembersHaveHarmlessDefaults)
{
    SafeTempTree t;
    t.File("kept", 1);
    const QString kept = DecodeFileName(t.Bytes("kept").toStdString());
    MinimalDesktop d;
    EXPECT_TRUE(d.OpenItem(kept));
    EXPECT_EQ(d.urls, QList<QUrl>{LocalFileUrl(kept)});
    EXPECT_FALSE(d.OpenFolderAndSelect(kept));
    EXPECT_FALSE(d.ShowProperties(kept));
    const ScanRoots roots{RecordScanRoot(t.Path())};
    EXPECT_FALSE(d.MoveToTrash({kept}, roots));
    EXPECT_FALSE(d.DeletePermanently({kept}, roots));
    EXPECT_TRUE(Exists(t.Bytes("kept")));
}

TEST(Desktop, RealDesktopCopiesTrashesAndDeletes)
{
    // Desktop() returns the same object on every call.
    ASSERT_EQ(&Desktop(), &Desktop()); // no recorder installed
    // The text is the paths as shown; the URL list carries a name that is not
    // UTF-8 byte for byte.
    const QString odd = DecodeFileName("/tmp/bad-\xe9-utf8.bin");
    Desktop().CopyPathsToClipboard({"/a", odd, "/c d"});
    // The text has a line break between paths only, while the URI list ends every line, the last
    // one too, with CR LF.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "/a\n" + odd + "\n/c d");
    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->data("text/uri-list"),
              "file:///a\r\nfile:///tmp/bad-%E9-utf8.bin\r\nfile:///c%20d\r\n");

    SafeTempTree t;
    // With XDG_DATA_HOME unset, the trash lands under home/.local/share/Trash inside the tree,
    // never in the real home.
    ScopedHome home(t, "home");
    t.File("w/to-trash", 1);
    t.File("w/to-delete", 1);
    t.File("w/keep", 1);
    auto path = [&](const QByteArray &rel) { return DecodeFileName(t.Bytes(rel).toStdString()); };
    // The folder w is the scanned tree that holds every item acted on.
    const ScanRoots roots{RecordScanRoot(path("w"))};
    EXPECT_TRUE(Desktop().MoveToTrash({path("w/to-trash")}, roots));
    EXPECT_TRUE(Desktop().DeletePermanently({path("w/to-delete")}, roots));
    EXPECT_EQ(Names(t.Bytes("w")), QList<QByteArray>{"keep"});
    EXPECT_TRUE(Exists(t.Bytes("home/.local/share/Trash/files/to-trash")));
}

} // namespace
