#include "ModalWatcher.h"
#include "RecordingDesktop.h"
#include "TestHttpServer.h"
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
#include <gtest/gtest.h>

#include <sys/stat.h>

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

} // namespace
