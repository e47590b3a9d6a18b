#include "ModalWatcher.h"
#include "PeakMemory.h"
#include "RecordingDesktop.h"
#include "TestHttpServer.h"
#include "update/PrivateDownloadFile.h"
#include "update/TfrmNewVersion.h"
#include "update/uNewVersionCheck.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace qs::update;

namespace {

const QString kInstallerPath = QStringLiteral("/download/quiltspan.exe");
const QString kDigestPath = QStringLiteral("/download/quiltspan.exe.sha256");
const QString kFailureHead =
    QStringLiteral("Failed to download update. Please download manually on website.\n\n");

QByteArray Installer(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

QByteArray DigestDocument(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() +
           "  quiltspan.exe\n";
}

class NewVersionDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        qs::platform::SetDesktopForTesting(&desktop);
        settings.siteBaseUrl = server.BaseUrl();
        settings.readTimeoutMs = 2000;
        settings.tempFolder = temp.path();
        NewVersionMessage = QStringLiteral("The new version 2.5 is available\r\n\r\nWhat's new:\r\n"
                                           "Faster\r\n");
        ExitAfterDialog = false;
        DownloadCancelled = false;
    }
    void TearDown() override { qs::platform::SetDesktopForTesting(nullptr); }

    // Shows the dialog as the program entry does, without blocking the test.
    std::unique_ptr<TfrmNewVersion> ShowDialog()
    {
        auto dialog = std::make_unique<TfrmNewVersion>(settings);
        dialog->open();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }

    QStringList FoldersInTemp() const
    {
        return QDir(temp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }

    // What the failure path opens: the site's home page, over HTTPS.
    QUrl HomePage() const
    {
        return QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(QUrl(server.BaseUrl()).port()));
    }

    TestHttpServer server;
    RecordingDesktop desktop;
    QTemporaryDir temp;
    UpdateSettings settings;
};

TEST_F(NewVersionDialog, OfferShowsMessageAndCaptions)
{
    for (const bool mandatory : {false, true}) {
        ExitAfterDialog = mandatory;
        auto dialog = ShowDialog();
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral(" Quiltspan"));
        EXPECT_EQ(dialog->btUpdateNow->text(), QStringLiteral("Update Now"));
        EXPECT_EQ(dialog->btCancel->text(),
                  mandatory ? QStringLiteral("Exit") : QStringLiteral("Skip"));
        EXPECT_EQ(dialog->Label1->text(),
                  QStringLiteral("The new version 2.5 is available\n\nWhat's new:\nFaster\n"));
        EXPECT_FALSE(dialog->ProgressBar1->isVisible());
    }
}

TEST_F(NewVersionDialog, SkipOrCloseGoesOnUnlessMandatory)
{
    const struct
    {
        bool mandatory;
        bool byButton;
        int tag;
    } cases[] = {
        {false, true, 1},
        {false, false, 1},
        {true, true, 0},
        {true, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "mandatory " << c.mandatory << " button " << c.byButton);
        ExitAfterDialog = c.mandatory;
        auto dialog = ShowDialog();
        if (c.byButton)
            QTest::mouseClick(dialog->btCancel, Qt::LeftButton);
        else
            dialog->close(); // the window's close button
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->Tag(), c.tag);
    }
    EXPECT_TRUE(server.RequestedPaths().isEmpty());
    EXPECT_TRUE(desktop.openedUrls.isEmpty());
}

TEST_F(NewVersionDialog, GoodDigestStartsInstallerFromPrivateFolder)
{
    const QByteArray installer = Installer(50000);
    server.Serve(kDigestPath, DigestDocument(installer));
    server.Serve(kInstallerPath, installer);
    // A link at the old fixed name in the shared folder must not be written through.
    QFile victim(temp.filePath(QStringLiteral("victim")));
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.write("keep me");
    victim.close();
    ASSERT_TRUE(
        QFile::link(victim.fileName(), temp.filePath(QStringLiteral("marvendo_update.exe"))));

    ModalWatcher watcher;
    auto dialog = ShowDialog();
    QTest::mouseClick(dialog->btUpdateNow, Qt::LeftButton);

    EXPECT_TRUE(watcher.messageTexts.isEmpty()) << watcher.messageTexts.join(u'|').toStdString();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->Tag(), 0);
    EXPECT_TRUE(desktop.openedUrls.isEmpty());
    ASSERT_EQ(desktop.startedPrograms.size(), 1);
    const QString started = desktop.startedPrograms.first().first;
    const QFileInfo info(started);
    EXPECT_EQ(info.fileName(), QStringLiteral("marvendo_update.exe"));
    EXPECT_EQ(QFileInfo(info.path()).dir().path(), temp.path());
    EXPECT_NE(QFileInfo(info.path()).fileName(), QString());

    struct stat folderStat = {};
    ASSERT_EQ(::lstat(QFile::encodeName(info.path()).constData(), &folderStat), 0);
    EXPECT_TRUE(S_ISDIR(folderStat.st_mode));
    EXPECT_EQ(folderStat.st_mode & 0777, 0700u);
    QFile saved(started);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), installer);
    ASSERT_TRUE(victim.open(QIODevice::ReadOnly));
    EXPECT_EQ(victim.readAll(), QByteArray("keep me"));
    EXPECT_EQ(dialog->ProgressBar1->value(), 100);
}

TEST_F(NewVersionDialog, MissingOrWrongDigestNeverStartsInstaller)
{
    const QByteArray installer = Installer(20000);
    const struct
    {
        const char *name;
        std::optional<QByteArray> digest;
        QString reason;
    } cases[] = {
        {"wrong", DigestDocument(installer + "x"),
         QStringLiteral("The downloaded installer does not match its published SHA-256 digest.")},
        {"garbled", QByteArray("<html>404</html>"),
         QStringLiteral("The published SHA-256 digest of the installer cannot be read.")},
        {"missing", std::nullopt, {}},
    };
    server.Serve(kInstallerPath, installer);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.digest)
            server.Serve(kDigestPath, *c.digest);
        else
            server.Serve(kDigestPath, TestHttpServer::Status(404, "gone"));
        desktop.openedUrls.clear();
        ModalWatcher watcher;
        auto dialog = ShowDialog();
        QTest::mouseClick(dialog->btUpdateNow, Qt::LeftButton);

        EXPECT_TRUE(desktop.startedPrograms.isEmpty());
        ASSERT_EQ(watcher.messageTexts.size(), 1);
        EXPECT_TRUE(watcher.messageTexts.first().startsWith(kFailureHead));
        if (!c.reason.isEmpty()) {
            EXPECT_EQ(watcher.messageTexts.first(), kFailureHead + c.reason);
        }
        EXPECT_EQ(desktop.openedUrls, QList<QUrl>{HomePage()});
        EXPECT_EQ(dialog->Tag(), 0);
        // An installer that does not match is not left behind.
        EXPECT_TRUE(FoldersInTemp().isEmpty()) << FoldersInTemp().join(u' ').toStdString();
    }
}

TEST_F(NewVersionDialog, AbortDuringSlowDownloadReportsAndEnds)
{
    const QByteArray installer = Installer(400000);
    server.Serve(kDigestPath, DigestDocument(installer));
    TestHttpServer::Answer slow;
    slow.body = installer;
    slow.delivery = TestHttpServer::Delivery::Slow;
    slow.pieceSize = 2000;
    slow.tickMs = 10;
    server.Serve(kInstallerPath, slow);

    auto dialog = ShowDialog();
    QString captionWhileDownloading;
    bool updateEnabledWhileDownloading = true;
    bool barShown = false;
    ModalWatcher watcher;
    watcher.onWindow = [&](QWidget *window) {
        if (window != dialog.get() || dialog->ProgressBar1->value() < 2 ||
            !captionWhileDownloading.isEmpty())
            return;
        captionWhileDownloading = dialog->btCancel->text();
        updateEnabledWhileDownloading = dialog->btUpdateNow->isEnabled();
        barShown = dialog->ProgressBar1->isVisible();
        QTest::mouseClick(dialog->btCancel, Qt::LeftButton);
    };
    QTest::mouseClick(dialog->btUpdateNow, Qt::LeftButton);

    EXPECT_EQ(captionWhileDownloading, QStringLiteral("Abort"));
    EXPECT_FALSE(updateEnabledWhileDownloading);
    EXPECT_TRUE(barShown);
    EXPECT_LT(dialog->ProgressBar1->value(), 100);
    EXPECT_EQ(watcher.messageTexts,
              QStringList{kFailureHead + "Download is cancelled. Please download manually."});
    EXPECT_EQ(desktop.openedUrls, QList<QUrl>{HomePage()});
    EXPECT_TRUE(desktop.startedPrograms.isEmpty());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->Tag(), 0);
}

// The close button while the download runs aborts it; the dialog never vanishes mid-way.
TEST_F(NewVersionDialog, ClosingStalledDownloadAborts)
{
    server.Serve(kDigestPath, DigestDocument("x"));
    TestHttpServer::Answer stall;
    stall.delivery = TestHttpServer::Delivery::Stall;
    server.Serve(kInstallerPath, stall);

    auto dialog = ShowDialog();
    ModalWatcher watcher;
    bool closed = false;
    bool visibleAfterClose = false;
    watcher.onWindow = [&](QWidget *window) {
        if (window == dialog.get() && !closed && server.RequestedPaths().contains(kInstallerPath)) {
            closed = true;
            dialog->close();
            visibleAfterClose = dialog->isVisible();
        }
    };
    QTest::mouseClick(dialog->btUpdateNow, Qt::LeftButton);

    EXPECT_TRUE(visibleAfterClose);
    EXPECT_EQ(watcher.messageTexts,
              QStringList{kFailureHead + "Download is cancelled. Please download manually."});
    EXPECT_TRUE(desktop.startedPrograms.isEmpty());
    EXPECT_EQ(dialog->Tag(), 0);
}

TEST_F(NewVersionDialog, ChunkedDownloadShowsNoProgressAndCompletes)
{
    const QByteArray installer = Installer(60000);
    server.Serve(kDigestPath, DigestDocument(installer));
    TestHttpServer::Answer chunked;
    chunked.body = installer;
    chunked.delivery = TestHttpServer::Delivery::Chunked;
    chunked.pieceSize = 4000;
    chunked.tickMs = 5;
    server.Serve(kInstallerPath, chunked);

    auto dialog = ShowDialog();
    int highestProgress = 0;
    ModalWatcher watcher;
    watcher.onWindow = [&](QWidget *window) {
        if (window == dialog.get())
            highestProgress = qMax(highestProgress, dialog->ProgressBar1->value());
    };
    QTest::mouseClick(dialog->btUpdateNow, Qt::LeftButton);

    EXPECT_TRUE(watcher.messageTexts.isEmpty()) << watcher.messageTexts.join(u'|').toStdString();
    EXPECT_EQ(highestProgress, 0);
    EXPECT_EQ(dialog->ProgressBar1->value(), 0);
    ASSERT_EQ(desktop.startedPrograms.size(), 1);
    QFile saved(desktop.startedPrograms.first().first);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), installer);
    EXPECT_EQ(dialog->Tag(), 0);
}

// The digest of `size` bytes of `fill`, made piece by piece.
QByteArray GeneratedDigestDocument(qint64 size, char fill)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QByteArray piece(1 << 20, fill);
    for (qint64 left = size; left > 0; left -= piece.size())
        hash.addData(QByteArrayView(piece).first(qMin<qint64>(left, piece.size())));
    return hash.result().toHex() + "  quiltspan.exe\n";
}

TEST_F(NewVersionDialog, HugeDigestIsRefusedBeforeTheInstaller)
{
    for (const auto delivery :
         {TestHttpServer::Delivery::Whole, TestHttpServer::Delivery::Chunked}) {
        SCOPED_TRACE(int(delivery));
        TestHttpServer::Answer huge;
        huge.body = DigestDocument("x"); // a good digest, then a gigabyte of padding
        huge.delivery = delivery;
        huge.generatedSize = 1000 * 1000 * 1000;
        huge.fill = ' ';
        server.Serve(kDigestPath, huge);
        server.Serve(kInstallerPath, QByteArray("x"));
        const qint64 sentBefore = server.BodyBytesSent();
        ModalWatcher watcher;
        auto dialog = ShowDialog();
        const qint64 added = qs::test::PeakMemoryAddedBy(
            [&] { QTest::mouseClick(dialog->btUpdateNow, Qt::LeftButton); });

        EXPECT_EQ(watcher.messageTexts.join(u"|").toStdString(),
                  (kFailureHead + "The answer is larger than 65536 bytes.").toStdString());
        EXPECT_FALSE(server.RequestedPaths().contains(kInstallerPath));
        EXPECT_TRUE(desktop.startedPrograms.isEmpty());
        EXPECT_LT(server.BodyBytesSent() - sentBefore, 16 << 20);
        EXPECT_LT(added, 64 << 20);
    }
}

TEST_F(NewVersionDialog, StalledDigestEndsAfterTheReadTimeout)
{
    settings.readTimeoutMs = 300;
    TestHttpServer::Answer stall;
    stall.delivery = TestHttpServer::Delivery::Stall;
    server.Serve(kDigestPath, stall);
    ModalWatcher watcher;
    auto dialog = ShowDialog();
    // A user who gives up after half a minute; the read time-out must come first.
    QTimer::singleShot(30000, dialog.get(), [&] { dialog->btCancel->click(); });
    QTest::mouseClick(dialog->btUpdateNow, Qt::LeftButton);

    EXPECT_EQ(watcher.messageTexts.join(u"|").toStdString(),
              (kFailureHead + "Read timed out.").toStdString());
    EXPECT_FALSE(server.RequestedPaths().contains(kInstallerPath));
}

TEST_F(NewVersionDialog, InstallerOverTheSizeCapIsRefusedAndRemoved)
{
    settings.maxInstallerBytes = 1 << 20;
    const qint64 size = (1 << 20) + 1;
    server.Serve(kDigestPath, GeneratedDigestDocument(size, 'i'));
    for (const auto delivery :
         {TestHttpServer::Delivery::Whole, TestHttpServer::Delivery::Chunked}) {
        SCOPED_TRACE(int(delivery));
        TestHttpServer::Answer big;
        big.delivery = delivery;
        big.generatedSize = size;
        big.fill = 'i';
        server.Serve(kInstallerPath, big);
        ModalWatcher watcher;
        auto dialog = ShowDialog();
        QTest::mouseClick(dialog->btUpdateNow, Qt::LeftButton);

        EXPECT_EQ(watcher.messageTexts.join(u"|").toStdString(),
                  (kFailureHead + "The answer is larger than 1048576 bytes.").toStdString());
        EXPECT_TRUE(desktop.startedPrograms.isEmpty());
        EXPECT_TRUE(FoldersInTemp().isEmpty()) << FoldersInTemp().join(u' ').toStdString();
    }
}

// Serves one answer of `size` bytes of `fill` from a thread of its own, as fast
// as the connection takes it, the way a real site on a fast line does: the
// client's reading, not this server, sets the pace.
class FastBodyServer
{
public:
    FastBodyServer(qint64 size, char fill)
    {
        FListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(FListener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
            ::listen(FListener, 1) != 0 ||
            ::getsockname(FListener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        FPort = ntohs(address.sin_port);
        FThread = std::thread([this, size, fill] { Run(size, fill); });
    }
    ~FastBodyServer()
    {
        ::shutdown(FListener, SHUT_RDWR);
        if (FThread.joinable())
            FThread.join();
        ::close(FListener);
    }
    QString Url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(FPort).arg(path);
    }

private:
    void Run(qint64 size, char fill)
    {
        const int client = ::accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        QByteArray request;
        char buffer[4096];
        while (!request.contains("\r\n\r\n")) {
            const ssize_t n = ::read(client, buffer, sizeof buffer);
            if (n <= 0)
                break;
            request.append(buffer, n);
        }
        QByteArray data =
            "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " + QByteArray::number(size) +
            "\r\n\r\n";
        const QByteArray piece(1 << 20, fill);
        for (qint64 left = size; !data.isEmpty();) {
            if (::send(client, data.constData(), size_t(data.size()), MSG_NOSIGNAL) != data.size())
                break;
            // The body follows the headers after a pause, as across a real line: Qt
            // starts a request before the client can limit its read-ahead, and a
            // loopback peer could fill the memory in that moment, which no client
            // code can prevent.
            if (left == size)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            data = piece.first(qMin<qint64>(left, piece.size()));
            left -= data.size();
        }
        ::close(client);
    }

    int FListener = -1;
    quint16 FPort = 0;
    std::thread FThread;
};

TEST_F(NewVersionDialog, LargeInstallerIsStreamedToItsFile)
{
    const qint64 size = 256 << 20;
    const FastBodyServer fast(size, 'i');
    server.Serve(kDigestPath, GeneratedDigestDocument(size, 'i'));
    TestHttpServer::Answer redirect;
    redirect.status = 302;
    redirect.location = fast.Url(kInstallerPath).toUtf8();
    server.Serve(kInstallerPath, redirect);
    ModalWatcher watcher;
    auto dialog = ShowDialog();
    const qint64 added = qs::test::PeakMemoryAddedBy(
        [&] { QTest::mouseClick(dialog->btUpdateNow, Qt::LeftButton); });

    EXPECT_TRUE(watcher.messageTexts.isEmpty()) << watcher.messageTexts.join(u'|').toStdString();
    ASSERT_EQ(desktop.startedPrograms.size(), 1);
    EXPECT_EQ(QFileInfo(desktop.startedPrograms.first().first).size(), size);
    std::printf("a %lld MiB installer after a redirect added %lld MiB to the peak memory\n",
                size >> 20, added >> 20);
#if !defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer freed memory stays in its quarantine: no bound there.
    // Each hop's read-ahead is limited before the hop starts, so a lagging
    // window's thread holds at most the read buffer (7-11 MiB added on a loaded
    // machine); a body held whole, or read ahead freely, adds most of it.
    EXPECT_LT(added, size / 8);
#endif
}

// The program entry's call: the verdict of the check and the modal dialog together.
TEST_F(NewVersionDialog, ProgramEntryVerdict)
{
    const struct
    {
        const char *version;
        const char *button;
        bool goesOn;
        bool dialog;
    } cases[] = {
        {"24/24", nullptr, true, false},
        {"25/24", "Skip", true, true},
        {"25/25", "Exit", false, true},
    };
    server.Serve(QStringLiteral("/download/version/quiltspan-changes.html"), QByteArray("New\n"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.version);
        server.Serve(QStringLiteral("/download/version/quiltspan-version.html"),
                     QByteArray(c.version));
        bool dialogSeen = false;
        ModalWatcher watcher;
        watcher.onWindow = [&](QWidget *window) {
            auto *dialog = qobject_cast<TfrmNewVersion *>(window);
            if (!dialog)
                return;
            dialogSeen = true;
            EXPECT_EQ(dialog->btCancel->text(), QString::fromLatin1(c.button));
            QTest::mouseClick(dialog->btCancel, Qt::LeftButton);
        };
        EXPECT_EQ(RunNewVersionCheck(settings), c.goesOn);
        EXPECT_EQ(dialogSeen, c.dialog);
    }
}

TEST_F(NewVersionDialog, ProgramEntryRemovesOnlyTheDownloadFoldersOfEarlierRuns)
{
    server.Serve(QStringLiteral("/download/version/quiltspan-version.html"), QByteArray("24/24"));
    QString error;
    QString leftover;
    {
        // An earlier run downloaded and started its installer, then ended.
        PrivateDownloadFile earlier;
        ASSERT_TRUE(earlier.Create(temp.path(), QStringLiteral("marvendo_update.exe"), &error));
        ASSERT_TRUE(earlier.Write("installer", &error));
        earlier.Close();
        leftover = QFileInfo(earlier.Folder()).fileName();
    }
    // Another instance is downloading right now.
    PrivateDownloadFile running;
    ASSERT_TRUE(running.Create(temp.path(), QStringLiteral("marvendo_update.exe"), &error));
    const QString runningName = QFileInfo(running.Folder()).fileName();
    // Lookalikes: a folder others may read, a link to someone's folder, another name.
    const QDir dir(temp.path());
    ASSERT_TRUE(dir.mkdir(QStringLiteral("quiltspan-update-open12")));
    ASSERT_TRUE(QFile::setPermissions(dir.filePath(QStringLiteral("quiltspan-update-open12")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadOther | QFile::ExeOther));
    ASSERT_TRUE(dir.mkdir(QStringLiteral("target")));
    QFile kept(dir.filePath(QStringLiteral("target/kept")));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    ASSERT_TRUE(QFile::setPermissions(dir.filePath(QStringLiteral("target")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("target")),
                            dir.filePath(QStringLiteral("quiltspan-update-link12"))));
    ASSERT_TRUE(dir.mkdir(QStringLiteral("quiltspan-update-longer-name")));
    ASSERT_TRUE(QFile::setPermissions(dir.filePath(QStringLiteral("quiltspan-update-longer-name")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(FoldersInTemp().contains(leftover));

    EXPECT_TRUE(RunNewVersionCheck(settings));
    QStringList expected{runningName, QStringLiteral("quiltspan-update-link12"),
                         QStringLiteral("quiltspan-update-longer-name"),
                         QStringLiteral("quiltspan-update-open12"), QStringLiteral("target")};
    QStringList left = FoldersInTemp();
    left.sort();
    expected.sort();
    EXPECT_EQ(left.join(u' ').toStdString(), expected.join(u' ').toStdString());
    EXPECT_TRUE(kept.exists());
    EXPECT_TRUE(QFileInfo::exists(running.Path()));
}

} // namespace
