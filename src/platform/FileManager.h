// The desktop's file manager over D-Bus (org.freedesktop.FileManager1, which
// Nautilus, Dolphin, Nemo, Caja, Thunar and others provide): showing items
// selected in their folders and showing their property sheets. Items travel as
// file:// URIs built from the names' raw bytes.
#pragma once

#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace qs::platform {

class FileManager
{
public:
    // How long a call waits for the file manager, which D-Bus may have to start.
    static constexpr int kDefaultTimeoutMs = 5000;

    explicit FileManager(QDBusConnection bus, int timeoutMs = kDefaultTimeoutMs);

    // ShowItems: opens (or reuses) a window on each item's folder with the item
    // selected. True when a file manager answered without an error.
    bool ShowItems(const QStringList &paths);
    // ShowItemProperties: the file manager's property sheet of the items.
    bool ShowItemProperties(const QStringList &paths);

private:
    bool Call(const QString &method, const QStringList &paths);

    QDBusConnection FBus;
    int FTimeoutMs;
};

// `OpenFolderAndSelect` on a given bus: ShowItems for the path, and when no file
// manager answers, `openUrl` with the parent folder's URL. False for an empty
// path or when neither worked.
bool RevealInFileManager(const QDBusConnection &bus, const QString &path,
                         const std::function<bool(const QUrl &)> &openUrl,
                         int timeoutMs = FileManager::kDefaultTimeoutMs);

} // namespace qs::platform
