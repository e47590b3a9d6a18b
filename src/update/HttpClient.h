// A blocking HTTP GET on Qt Network, for the new-version check and the installer
// download. The transfer runs in a local event loop on the calling thread (the
// user-interface thread), with a user agent, a redirect limit, a read time-out, an
// overall deadline, a size limit, a progress handler that can abort the transfer,
// and an abort from outside (for example an "Abort" click seen while the loop runs).
// Memory stays bounded whatever the site sends: Qt keeps at most kReadBufferBytes
// of a response that the sink has not taken yet, and a response longer than the
// size limit ends as soon as its length is announced or its bytes pass the limit.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDeadlineTimer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace qs::update {

class HttpClient
{
public:
    static constexpr qint64 kReadBufferBytes = 1 << 20;

    struct Progress
    {
        qint64 bytesSoFar = 0;
        qint64 contentLength = -1;   // -1 when the response gives none
        QByteArray transferEncoding; // the response's Transfer-Encoding header, as sent
    };
    // Returns an empty text to go on, or the text of the failure that aborts the transfer.
    using ProgressHandler = std::function<QString(const Progress &)>;
    // Takes the body piece by piece; returns an empty text, or the failure that aborts.
    using Sink = std::function<QString(QByteArrayView piece)>;

    struct Result
    {
        bool ok = false;
        QString error; // the failure's own text when !ok
    };

    explicit HttpClient(const QString &userAgent);
    ~HttpClient();
    Q_DISABLE_COPY_MOVE(HttpClient)

    // Longest wait for the next bytes of a response, in ms; 0 waits for ever.
    void SetReadTimeout(int ms) { FReadTimeoutMs = ms; }
    // Redirects followed per request; a redirect from HTTPS to HTTP is never followed.
    void SetMaxRedirects(int count) { FMaxRedirects = count; }
    // Every transfer ends by this time at the latest (default: never).
    void SetDeadline(QDeadlineTimer deadline) { FDeadline = deadline; }
    // Longest body accepted; a longer one fails with "The answer is larger than N
    // bytes." before the sink sees more than N bytes (default: no limit).
    void SetMaxBodyBytes(qint64 bytes) { FMaxBodyBytes = bytes; }
    // While blocked, let clicks and keys reach the windows (default: only timers and
    // repaints run, so nothing the user does can start work in the middle of a transfer).
    void SetAllowUserInput(bool allow) { FAllowUserInput = allow; }
    void SetProgressHandler(ProgressHandler handler) { FProgress = std::move(handler); }

    Result Get(const QUrl &url, const Sink &sink);
    Result Get(const QUrl &url, QByteArray &body);

    // Ends the running transfer with `reason` as its failure; does nothing when idle.
    void Abort(const QString &reason);

private:
    // One request: a redirect's target goes to `redirectTarget` (as sent, maybe
    // relative) with success; any other answer leaves it empty.
    Result GetOne(const QUrl &url, const Sink &sink, QUrl &redirectTarget);

    QString FUserAgent;
    int FReadTimeoutMs = 0;
    int FMaxRedirects = 10;
    QDeadlineTimer FDeadline{QDeadlineTimer::Forever};
    qint64 FMaxBodyBytes = -1;
    bool FAllowUserInput = false;
    ProgressHandler FProgress;
    std::function<void(const QString &)> FAbortRunning;
    std::unique_ptr<QNetworkAccessManager> FManager;
};

} // namespace qs::update
