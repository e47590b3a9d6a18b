#include "HttpClient.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace qs::update {

HttpClient::HttpClient(const QString &userAgent)
    : FUserAgent(userAgent), FManager(std::make_unique<QNetworkAccessManager>())
{
}

// Destroying the manager drops its kept-alive connections: the "disconnect".
HttpClient::~HttpClient() = default;

HttpClient::Result HttpClient::Get(const QUrl &url, QByteArray &body)
{
    return Get(url, [&body](QByteArrayView piece) {
        body.append(piece);
        return QString();
    });
}

namespace {

bool IsRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

HttpClient::Result HttpClient::Get(const QUrl &url, const Sink &sink)
{
    // Redirects are followed here, not inside Qt: each hop is a request of its
    // own whose read-ahead limit is set before it starts. Qt's own following
    // starts the next request unlimited, and its network thread then reads as
    // much of the body as arrives before the limit is set again.
    QUrl current = url;
    for (int hops = 0;; ++hops) {
        QUrl target;
        const Result result = GetOne(current, sink, target);
        if (!result.ok || target.isEmpty())
            return result;
        if (hops >= FMaxRedirects)
            return {false, QStringLiteral("Too many redirects")};
        const QUrl next = current.resolved(target);
        const QString scheme = next.scheme().toLower();
        // Never from HTTPS to HTTP, nor to anything but HTTP(S).
        if ((scheme != u"http" && scheme != u"https") ||
            (current.scheme().toLower() == u"https" && scheme != u"https"))
            return {false, QStringLiteral("Insecure redirect")};
        current = next;
    }
}

HttpClient::Result HttpClient::GetOne(const QUrl &url, const Sink &sink, QUrl &redirectTarget)
{
    if (FDeadline.hasExpired())
        return {false, QStringLiteral("Timed out.")};

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, FUserAgent);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);

    const std::unique_ptr<QNetworkReply> reply(FManager->get(request));
    // Qt reads ahead of the sink no further than this, so a site faster than the
    // disk (or a huge answer) cannot fill the memory.
    reply->setReadBufferSize(kReadBufferBytes);
    QEventLoop loop;
    QString failure;
    const QString tooLarge =
        QStringLiteral("The answer is larger than %1 bytes.").arg(FMaxBodyBytes);
    qint64 received = 0;
    const auto fail = [&](const QString &text) {
        if (failure.isEmpty())
            failure = text;
        if (!reply->isFinished())
            reply->abort();
    };

    // The read time-out restarts whenever bytes arrive. Both timers are precise: a coarse
    // one may fire 5 % late, and these time-outs bound the start-up.
    QTimer idle;
    idle.setSingleShot(true);
    idle.setTimerType(Qt::PreciseTimer);
    QObject::connect(&idle, &QTimer::timeout, &loop,
                     [&] { fail(QStringLiteral("Read timed out.")); });
    const auto restartIdle = [&] {
        if (FReadTimeoutMs > 0)
            idle.start(FReadTimeoutMs);
    };
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, &loop,
                     [&] { fail(QStringLiteral("Timed out.")); });
    if (!FDeadline.isForever())
        deadline.start(std::chrono::milliseconds(qMax<qint64>(0, FDeadline.remainingTime())));

    // A redirect's own body is never the document: the transfer ends at its headers.
    bool redirected = false;
    const auto drain = [&] {
        if (!failure.isEmpty() || redirected)
            return;
        const QByteArray piece = reply->readAll();
        if (piece.isEmpty())
            return;
        received += piece.size();
        if (FMaxBodyBytes >= 0 && received > FMaxBodyBytes) {
            fail(tooLarge);
            return;
        }
        const QString error = sink(piece);
        if (!error.isEmpty())
            fail(error);
    };
    // A length announced beyond the size limit ends the transfer before its body.
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        if (IsRedirectStatus(status) && !target.isEmpty()) {
            redirected = true;
            redirectTarget = target;
            if (!reply->isFinished())
                reply->abort();
            return;
        }
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (FMaxBodyBytes >= 0 && length.isValid() && length.toLongLong() > FMaxBodyBytes)
            fail(tooLarge);
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        restartIdle();
        drain();
    });
    QObject::connect(
        reply.get(), &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64) {
            restartIdle();
            if (!FProgress || !failure.isEmpty() || redirected)
                return;
            Progress progress;
            progress.bytesSoFar = received;
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            progress.contentLength = length.isValid() ? length.toLongLong() : -1;
            progress.transferEncoding = reply->rawHeader("Transfer-Encoding");
            const QString error = FProgress(progress);
            if (!error.isEmpty())
                fail(error);
        });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);

    FAbortRunning = fail;
    restartIdle();
    if (!reply->isFinished()) {
        loop.exec(FAllowUserInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    }
    FAbortRunning = nullptr;

    if (redirected && failure.isEmpty())
        return {true, QString()};
    redirectTarget.clear();
    if (failure.isEmpty() && reply->error() != QNetworkReply::NoError)
        failure = reply->errorString();
    drain();
    if (failure.isEmpty()) {
        // Anything but a 2xx answer (an unfollowed redirect, for instance) is no document.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status < 200 || status > 299) {
            failure =
                QStringLiteral("HTTP %1 %2")
                    .arg(status)
                    .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
        }
    }
    return {failure.isEmpty(), failure};
}

void HttpClient::Abort(const QString &reason)
{
    if (FAbortRunning)
        FAbortRunning(reason);
}

} // namespace qs::update
