/*
 * Serves canned HTTP answers from a per-path table to loopback clients. OnNewConnection adopts
 * each socket, OnReadyRead gathers bytes until the header ends and picks out the path, and Respond
 * writes the header and then the body: at once, on a timer, or through SendGenerated as fast as
 * the client drains it. Every socket is parented to FServer, so the destructor can find and abort
 * any that are still open. FRequested, FLastUserAgent and FBodyBytesSent record what clients did,
 * for the tests to check.
 */
#include "TestHttpServer.h"

#include <QTcpSocket>
#include <QTimer>

#include <memory>

TestHttpServer::TestHttpServer()
{
    // Port 0 lets the system pick a free port, and BaseUrl reads it back.
    FServer.listen(QHostAddress::LocalHost, 0);
    connect(&FServer, &QTcpServer::newConnection, this, &TestHttpServer::OnNewConnection);
}

TestHttpServer::~TestHttpServer()
{
    FServer.close();
    // Sockets are children of the server object; abort them so none lingers.
    for (QTcpSocket *socket : FServer.findChildren<QTcpSocket *>())
        socket->abort();
}

QString TestHttpServer::BaseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(FServer.serverPort());
}

void TestHttpServer::Serve(const QString &path, Answer answer)
{
    // A later call for the same path replaces the earlier answer.
    FAnswers.insert(path, std::move(answer));
}

void TestHttpServer::ServeRedirectChain(const QString &path, int hops, const QString &target)
{
    // Each hop but the last points to "/hop/<i><path>". For path "/v", 3 hops and target "/t",
    // this serves /v -> /hop/1/v -> /hop/2/v -> /t. Zero hops serves nothing, and a second chain
    // from the same path overwrites the hop entries of the first.
    QString from = path;
    for (int i = 1; i <= hops; ++i) {
        const QString to = i == hops ? target : QStringLiteral("/hop/%1%2").arg(i).arg(path);
        Answer answer;
        answer.status = 302;
        answer.location = to.toUtf8();
        Serve(from, answer);
        from = to;
    }
}

void TestHttpServer::OnNewConnection()
{
    while (QTcpSocket *socket = FServer.nextPendingConnection()) {
        // Parenting to the server lets the destructor find this socket with findChildren.
        socket->setParent(&FServer);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void TestHttpServer::OnReadyRead(QTcpSocket *socket)
{
    // One request a connection: the answer always closes it.
    if (socket->property("answered").toBool())
        return;
    // A request may arrive over several reads, so the bytes so far are kept on the socket as a
    // property until the blank line ends the header.
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    const qsizetype end = request.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    // This is set before answering, so later bytes on this connection are ignored, including those
    // sent to a stalled answer.
    socket->setProperty("answered", true);
    const QList<QByteArray> lines = request.left(end).split('\n');
    // Lines still end in "\r" after splitting on '\n', hence the trimming. The second word of "GET
    // /path HTTP/1.1" is the path, query included, and it is looked up exactly.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    for (const QByteArray &line : lines) {
        if (line.toLower().startsWith("user-agent:"))
            FLastUserAgent = line.mid(11).trimmed();
    }
    const QString path = QString::fromUtf8(requestLine.value(1));
    FRequested.append(path);
    Respond(socket, path);
}

void TestHttpServer::Respond(QTcpSocket *socket, const QString &path)
{
    const auto found = FAnswers.constFind(path);
    // Unknown paths get a 404. A stalled answer leaves the socket open with nothing sent.
    Answer answer = found != FAnswers.cend() ? *found : Status(404, "not found");
    if (answer.delivery == Delivery::Stall)
        return;

    // Only 200 and 302 get their own reason phrase; every other status is written with "Not
    // Found".
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " " +
                      (answer.status == 200   ? "OK"
                       : answer.status == 302 ? "Found"
                                              : "Not Found") +
                      "\r\nConnection: close\r\nContent-Type: application/octet-stream\r\n";
    if (!answer.location.isEmpty())
        head += "Location: " + answer.location + "\r\n";
    // With a generated body, Content-Length is generatedSize for every delivery except Chunked.
    const bool generated = answer.generatedSize >= 0;
    if (answer.delivery == Delivery::Chunked)
        head += "Transfer-Encoding: chunked\r\n";
    else
        head += "Content-Length: " +
                QByteArray::number(generated ? answer.generatedSize : answer.body.size()) + "\r\n";
    socket->write(head + "\r\n");
    if (generated) {
        SendGenerated(socket, answer);
        return;
    }
    // The whole body is counted here, even for slow and chunked deliveries that hand it out later.
    FBodyBytesSent += answer.body.size();

    if (answer.delivery == Delivery::Whole) {
        socket->write(answer.body);
        socket->disconnectFromHost();
        return;
    }
    // Slow and chunked bodies: one piece a tick, from a timer owned by the socket.
    auto *timer = new QTimer(socket);
    // The offset is shared, so every tick advances the same position; the answer is captured by
    // value.
    auto offset = std::make_shared<qsizetype>(0);
    const bool chunked = answer.delivery == Delivery::Chunked;
    connect(timer, &QTimer::timeout, socket, [socket, timer, offset, answer, chunked] {
        const QByteArray piece = answer.body.mid(*offset, answer.pieceSize);
        *offset += piece.size();
        // An empty piece occurs only when the body is empty. Skipping it avoids a zero-size chunk,
        // which would end the body ahead of the real terminator. Chunk sizes are hex, so 1024 is
        // written as "400".
        if (chunked && !piece.isEmpty())
            socket->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
        else if (!chunked)
            socket->write(piece);
        // An empty body ends on the first tick.
        if (*offset >= answer.body.size()) {
            if (chunked)
                socket->write("0\r\n\r\n");
            timer->stop();
            socket->disconnectFromHost();
        }
    });
    timer->start(answer.tickMs);
}

void TestHttpServer::SendGenerated(QTcpSocket *socket, const Answer &answer)
{
    // Writes while little is waiting in the socket, again whenever it drains: the
    // body goes out no faster than the client takes it.
    static constexpr qint64 kPiece = 64 * 1024;
    // At most about 256 KiB plus one 64 KiB piece waits in the socket, so a body of a billion
    // bytes never sits in memory.
    static constexpr qint64 kQueued = 256 * 1024;
    auto offset = std::make_shared<qint64>(0);
    const bool chunked = answer.delivery == Delivery::Chunked;
    const auto pump = [this, socket, offset, answer, chunked] {
        // Pumping stops when the client is gone or the queue is full; bytesWritten restarts it as
        // the queue drains.
        while (socket->state() == QAbstractSocket::ConnectedState &&
               socket->bytesToWrite() < kQueued && *offset < answer.generatedSize) {
            const qint64 size = qMin(kPiece, answer.generatedSize - *offset);
            QByteArray piece(size, answer.fill);
            // Only the first pieces carry body bytes. With body "25/24\n" and fill 'x', the first
            // 64 KiB piece starts with those 6 bytes and the rest is 'x'.
            if (*offset < answer.body.size()) {
                const QByteArray head = answer.body.mid(*offset, size);
                piece.replace(0, head.size(), head);
            }
            *offset += size;
            // Counting each piece as it is queued keeps the total for a client that stops early
            // close to what it took, plus the queue limit.
            FBodyBytesSent += size;
            socket->write(chunked ? QByteArray::number(size, 16) + "\r\n" + piece + "\r\n" : piece);
            if (*offset >= answer.generatedSize) {
                if (chunked)
                    socket->write("0\r\n\r\n");
                socket->disconnectFromHost();
            }
        }
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, pump);
    // The first call fills the queue; later calls come from bytesWritten.
    pump();
}
