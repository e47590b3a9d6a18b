#include "FileManager.h"

#include "FileActions.h"

#include <QDBusMessage>

namespace qs::platform {

namespace {

constexpr auto kService = "org.freedesktop.FileManager1";
constexpr auto kObject = "/org/freedesktop/FileManager1";
constexpr auto kInterface = "org.freedesktop.FileManager1";

} // namespace

FileManager::FileManager(QDBusConnection bus, int timeoutMs)
    : FBus(std::move(bus)), FTimeoutMs(timeoutMs)
{
}

bool FileManager::ShowItems(const QStringList &paths)
{
    return Call(QStringLiteral("ShowItems"), paths);
}

bool FileManager::ShowItemProperties(const QStringList &paths)
{
    return Call(QStringLiteral("ShowItemProperties"), paths);
}

bool FileManager::Call(const QString &method, const QStringList &paths)
{
    // An empty list or a disconnected bus gives false without sending anything.
    if (paths.isEmpty() || !FBus.isConnected())
        return false;
    QStringList uris;
    for (const QString &path : paths)
        uris.append(QString::fromLatin1(LocalFileUrl(path).toEncoded()));
    QDBusMessage call = QDBusMessage::createMethodCall(
        QLatin1String(kService), QLatin1String(kObject), QLatin1String(kInterface), method);
    call << uris << QString(); // no start-up notification id
    // Blocks up to FTimeoutMs; an error reply or a timeout is not a ReplyMessage, so both give
    // false.
    const QDBusMessage reply = FBus.call(call, QDBus::Block, FTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool RevealInFileManager(const QDBusConnection &bus, const QString &path,
                         const std::function<bool(const QUrl &)> &openUrl, int timeoutMs)
{
    if (path.isEmpty())
        return false;
    if (FileManager(bus, timeoutMs).ShowItems({path}))
        return true;
    // Without an openUrl callback the fallback fails and false is returned.
    return openUrl && openUrl(LocalFileUrl(ParentFolder(path)));
}

} // namespace qs::platform
