// A small HTTP/1.1 server for the update tests, on the loopback address only. It
// serves canned answers by path: whole documents, redirects, chunked bodies, bodies
// that arrive slowly, answers that never come, and huge bodies made as the client
// takes them (never held in memory). It runs on the test's own thread:
// the client under test blocks in a local event loop, which also serves these sockets.
// Every connection ends with the server.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

class TestHttpServer final : public QObject
{
public:
    enum class Delivery {
        Whole,   // Content-Length and the body at once
        Slow,    // Content-Length, then the body in pieces, one piece a tick
        Chunked, // Transfer-Encoding: chunked, one chunk a tick
        Stall,   // read the request, never answer
    };

    struct Answer
    {
        int status = 200;
        QByteArray body;
        QByteArray location; // sent as "Location" when set
        Delivery delivery = Delivery::Whole;
        int pieceSize = 1024;
        int tickMs = 10;
        // When set, the body is `body` followed by `fill` bytes up to this size,
        // made piece by piece as the client takes them (Whole: with Content-Length,
        // Chunked: without); the other deliveries ignore it.
        qint64 generatedSize = -1;
        char fill = 'x';
    };

    TestHttpServer();
    ~TestHttpServer() override;
    Q_DISABLE_COPY_MOVE(TestHttpServer)

    // "http://127.0.0.1:<port>"
    QString BaseUrl() const;
    void Serve(const QString &path, Answer answer);
    void Serve(const QString &path, const QByteArray &body) { Serve(path, Status(200, body)); }
    static Answer Status(int status, const QByteArray &body)
    {
        Answer answer;
        answer.status = status;
        answer.body = body;
        return answer;
    }
    // A chain of `hops` redirects from `path` that ends at `target`.
    void ServeRedirectChain(const QString &path, int hops, const QString &target);

    QStringList RequestedPaths() const { return FRequested; }
    // Body bytes handed to sockets so far, over every answer.
    qint64 BodyBytesSent() const { return FBodyBytesSent; }
    QByteArray LastUserAgent() const { return FLastUserAgent; }

private:
    void OnNewConnection();
    void OnReadyRead(QTcpSocket *socket);
    void Respond(QTcpSocket *socket, const QString &path);
    void SendGenerated(QTcpSocket *socket, const Answer &answer);

    QTcpServer FServer;
    QHash<QString, Answer> FAnswers;
    QStringList FRequested;
    QByteArray FLastUserAgent;
    qint64 FBodyBytesSent = 0;
};
