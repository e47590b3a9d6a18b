// Measures how long the new-version check holds up the start when the site cannot be
// reached: a refused connection, a site that accepts but never answers, an address
// that no route leads to, and the configured site itself. Prints milliseconds; run by
// hand, not part of the tests.
#include "update/uNewVersionCheck.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstdio>

namespace {

void Measure(const char *name, const QString &baseUrl, int readTimeoutMs)
{
    qs::update::UpdateSettings settings;
    settings.siteBaseUrl = baseUrl;
    settings.readTimeoutMs = readTimeoutMs;
    QElapsedTimer clock;
    clock.start();
    const bool dialog = qs::update::CheckForNewVersion(settings);
    std::printf("%-28s %-40s %6lld ms  dialog=%d\n", name, qPrintable(baseUrl),
                static_cast<long long>(clock.elapsed()), dialog);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int timeout = 10000;

    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 closedPort = probe.serverPort();
    probe.close();
    Measure("refused (closed port)", QStringLiteral("http://127.0.0.1:%1").arg(closedPort),
            timeout);

    // Accepts every connection, reads the request and never answers.
    QTcpServer silent;
    silent.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&silent, &QTcpServer::newConnection, [&silent] {
        while (QTcpSocket *socket = silent.nextPendingConnection())
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                             [socket] { socket->readAll(); });
    });
    Measure("accepts, never answers",
            QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()), timeout);
    Measure("accepts, never answers TLS",
            QStringLiteral("https://127.0.0.1:%1").arg(silent.serverPort()), timeout);
    Measure("unroutable address", QStringLiteral("http://10.255.255.1"), timeout);
    Measure("configured site", qs::platform::SiteBaseUrl(), timeout);
    return 0;
}
