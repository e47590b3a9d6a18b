/*
 * Drives CheckForNewVersion against a TestHttpServer that serves the version and change-list
 * documents at fixed paths. Each test checks the return value, the NewVersionMessage and
 * ExitAfterDialog globals the check sets, and what the server saw. The cases cover how the first
 * line of the version document is read, how the change list is shown, redirects, HTTP errors,
 * sites that never answer within the read time-out, and bodies far too large to read. Each check
 * gets fresh settings pointing at the fixture's own server.
 */
#include "PeakMemory.h"
#include "TestHttpServer.h"
#include "update/uNewVersionCheck.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace qs::update;

namespace {

const QString kVersionPath = QStringLiteral("/download/version/quiltspan-version.html");
const QString kChangesPath = QStringLiteral("/download/version/quiltspan-changes.html");
const QString kMandatoryHead = QStringLiteral(
    "This version of the software is out of date. You must download the current version %1 "
    "to continue using the software.");

class VersionCheck : public ::testing::Test
{
protected:
    // Points the check at this fixture's server; the time-out cases pass 300 ms instead of the
    // default.
    UpdateSettings Settings(int readTimeoutMs = 2000) const
    {
        UpdateSettings settings;
        settings.siteBaseUrl = server.BaseUrl();
        settings.readTimeoutMs = readTimeoutMs;
        return settings;
    }

    TestHttpServer server;
};

TEST_F(VersionCheck, FirstLineDecidesWhetherAndHowTheDialogShows)
{
    // The expectations assume the running version is 24. A first number above it gives the dialog,
    // and a second number above it makes the dialog mandatory even when the first is lower, as
    // "5/25" shows. Only the first line counts, and a first line that is not two integers around a
    // slash, such as HTML or a blank line, gives no dialog.
    const struct
    {
        QByteArray document;
        bool dialog;
        bool mandatory;
        QString head;
    } cases[] = {
        {"24/24", false, false, {}},
        {"23/20\r\n", false, false, {}},
        {"25/24", true, false, QStringLiteral("The new version 2.5 is available")},
        {"25/24\r\n99/99\r\n", true, false, QStringLiteral("The new version 2.5 is available")},
        {"25/25", true, true, kMandatoryHead.arg(QStringLiteral("2.5"))},
        {"100/24", true, false, QStringLiteral("The new version 10.0 is available")},
        {"5/25", true, true, kMandatoryHead.arg(QStringLiteral(".5"))},
        {"2524", false, false, {}},
        {"", false, false, {}},
        {"\r\n25/24", false, false, {}},
        {"<!DOCTYPE html>\n<html><body><h1>Moved</h1></body></html>\n", false, false, {}},
        {"<html><head><title>25/24</title></head></html>", false, false, {}},
        {"25/x", false, false, {}},
    };
    // One change list serves every case, so each expected message ends with the same "What's new"
    // part.
    server.Serve(kChangesPath, QByteArray("Faster scans\n"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.document.toStdString());
        // The answer is replaced each round, so each check sees only this case's document.
        server.Serve(kVersionPath, c.document);
        ExitAfterDialog = !c.mandatory; // the check must set or clear it itself
        ASSERT_EQ(CheckForNewVersion(Settings()), c.dialog);
        if (!c.dialog)
            continue;
        EXPECT_EQ(ExitAfterDialog, c.mandatory);
        EXPECT_EQ(NewVersionMessage,
                  c.head + QStringLiteral("\r\n\r\nWhat's new:\r\nFaster scans\r\n"));
    }
}

TEST_F(VersionCheck, ChangeListDropsEmptyLinesButKeepsBlankOnes)
{
    server.Serve(kVersionPath, QByteArray("25/24\n"));
    // Lines with nothing on them ("\r\n" or "\n" alone) are dropped, a line of spaces stays, and a
    // lone "\r" splits "Second" from "Third". Each kept line ends in "\r\n".
    server.Serve(kChangesPath, QByteArray("\r\nFirst\r\n\r\n\n   \r\nSecond\rThird\n\n"));
    ASSERT_TRUE(CheckForNewVersion(Settings()));
    EXPECT_EQ(NewVersionMessage,
              QStringLiteral("The new version 2.5 is available\r\n\r\nWhat's new:\r\n"
                             "First\r\n   \r\nSecond\r\nThird\r\n"));
    // The check identifies itself on its requests with this fixed User-Agent string.
    EXPECT_EQ(server.LastUserAgent(), QByteArray("Mozilla/4.0 (compatible; MyApp)"));
}

TEST_F(VersionCheck, MissingChangeListMeansNoDialog)
{
    // Without a change list the server answers 404 and no dialog shows. An empty 200 body is
    // enough for the dialog, with nothing after the heading.
    server.Serve(kVersionPath, QByteArray("25/24"));
    EXPECT_FALSE(CheckForNewVersion(Settings()));
    server.Serve(kChangesPath, QByteArray());
    EXPECT_TRUE(CheckForNewVersion(Settings()));
    EXPECT_EQ(NewVersionMessage,
              QStringLiteral("The new version 2.5 is available\r\n\r\nWhat's new:\r\n"));
}

TEST_F(VersionCheck, FollowsAtMostTenRedirects)
{
    server.Serve(QStringLiteral("/final-version"), QByteArray("25/24"));
    server.Serve(kChangesPath, QByteArray("x"));

    // Ten hops are followed, so /final-version is requested once.
    server.ServeRedirectChain(kVersionPath, 10, QStringLiteral("/final-version"));
    EXPECT_TRUE(CheckForNewVersion(Settings()));
    EXPECT_EQ(server.RequestedPaths().count(QStringLiteral("/final-version")), 1);

    // The eleven-hop chain is refused before its last hop, so /final-version is not requested
    // again and the count stays at one.
    server.ServeRedirectChain(kVersionPath, 11, QStringLiteral("/final-version"));
    EXPECT_FALSE(CheckForNewVersion(Settings()));
    EXPECT_EQ(server.RequestedPaths().count(QStringLiteral("/final-version")), 1);
}

TEST_F(VersionCheck, ARedirectIsFollowedOnlyToHttpAndItsOwnBodyIsNoDocument)
{
    server.Serve(QStringLiteral("/final-version"), QByteArray("25/24"));
    server.Serve(kChangesPath, QByteArray("x"));
    // Only the relative target on the same HTTP server is followed; file and ftp targets end the
    // check with no dialog.
    const struct
    {
        QByteArray location;
        bool found;
    } cases[] = {
        {"/final-version", true},
        {"file:///etc/hostname", false},
        {"ftp://127.0.0.1/final-version", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.location.toStdString());
        // The redirect itself carries a newer version in its body: never read.
        TestHttpServer::Answer redirect;
        redirect.status = 302;
        redirect.location = c.location;
        redirect.body = "99/24";
        server.Serve(kVersionPath, redirect);
        EXPECT_EQ(CheckForNewVersion(Settings()), c.found);
        if (c.found) {
            // "2.5" comes from /final-version; the redirect's own "99/24" would have shown 9.9.
            EXPECT_TRUE(NewVersionMessage.contains(u"2.5")) << NewVersionMessage.toStdString();
        }
    }
}

TEST_F(VersionCheck, HttpErrorsAreSilent)
{
    // Nothing served: every path answers 404.
    EXPECT_FALSE(CheckForNewVersion(Settings()));
    // A 500 carrying a valid newer version still gives no dialog, so the document is read only
    // from a successful answer.
    server.Serve(kVersionPath, TestHttpServer::Status(500, "25/24"));
    server.Serve(kChangesPath, QByteArray("x"));
    EXPECT_FALSE(CheckForNewVersion(Settings()));
}

// A site that cannot be reached, or that never answers, gives no dialog, and the check
// gives up after its read time-out (here a short one) however the bytes trickle in.
TEST_F(VersionCheck, UnreachableOrSilentSiteGivesUpWithinReadTimeout)
{
    server.Serve(kChangesPath, QByteArray("x"));

    // A loopback port that nobody listens on: the connection is refused.
    QTcpServer closed;
    // Listening and then closing yields a loopback port that nothing listens on when the check
    // runs.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    UpdateSettings refused = Settings();
    refused.siteBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();

    TestHttpServer::Answer stall;
    stall.delivery = TestHttpServer::Delivery::Stall;
    TestHttpServer::Answer trickle;
    // 206 bytes at one byte every 50 ms take about 10 s, and the first line alone takes about 300
    // ms. Ending false within 3000 ms shows that the time-out limits the whole read, not just each
    // gap between bytes.
    trickle.body = QByteArray("25/24\n") + QByteArray(200, ' ');
    trickle.delivery = TestHttpServer::Delivery::Slow;
    trickle.pieceSize = 1;
    trickle.tickMs = 50;

    const struct
    {
        const char *name;
        std::optional<TestHttpServer::Answer> answer;
    } cases[] = {
        {"refused", std::nullopt},
        {"stall", stall},
        {"trickle", trickle},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        UpdateSettings settings = Settings(300);
        if (c.answer)
            server.Serve(kVersionPath, *c.answer);
        else
            settings = refused, settings.readTimeoutMs = 300;
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(CheckForNewVersion(settings));
        // Generous bound: the point is that the check ends on its own, not how fast.
        EXPECT_LT(clock.elapsed(), 3000);
    }
}

TEST_F(VersionCheck, HugeDocumentsAreRefusedWithoutBeingRead)
{
    constexpr qint64 kHuge = 1000 * 1000 * 1000; // served as taken, never held
    const struct
    {
        const char *name;
        QString path;
        QByteArray start;
        TestHttpServer::Delivery delivery;
    } cases[] = {
        {"version with length", kVersionPath, "25/24\n", TestHttpServer::Delivery::Whole},
        {"version chunked", kVersionPath, "25/24\n", TestHttpServer::Delivery::Chunked},
        {"changes with length", kChangesPath, "Faster\n", TestHttpServer::Delivery::Whole},
        {"changes chunked", kChangesPath, "Faster\n", TestHttpServer::Delivery::Chunked},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both normal documents are served again each round, so only c.path holds the huge answer
        // and a huge document from an earlier case does not linger.
        server.Serve(kVersionPath, QByteArray("25/24\n"));
        server.Serve(kChangesPath, QByteArray("Faster\n"));
        TestHttpServer::Answer huge;
        huge.body = c.start;
        huge.delivery = c.delivery;
        huge.generatedSize = kHuge;
        server.Serve(c.path, huge);
        const qint64 sentBefore = server.BodyBytesSent();
        // Seeded true, so the test passes only if the check ran and returned false.
        bool news = true;
        const qint64 added =
            qs::test::PeakMemoryAddedBy([&] { news = CheckForNewVersion(Settings()); });
        EXPECT_FALSE(news);
        // The check must stop reading long before the end: fewer than 16 MiB of the body may leave
        // the server, and the peak memory that PeakMemoryAddedBy reports must stay under 64 MiB.
        EXPECT_LT(server.BodyBytesSent() - sentBefore, 16 << 20);
        EXPECT_LT(added, 64 << 20);
    }
}

} // namespace
