/*
 * Routes desktop actions through one process-wide IDesktop. The base class supplies defaults that
 * do nothing and return false. RealDesktop forwards each action to Qt (QDesktopServices, QProcess,
 * the clipboard) or to the D-Bus file manager, trash and deletion helpers. Desktop() returns the
 * object installed by SetDesktopForTesting when there is one, else a static RealDesktop.
 */
#include "Desktop.h"

#include "FileActions.h"
#include "FileManager.h"
#include "PermanentDelete.h"
#include "Trash.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <memory>

namespace qs::platform {

bool IDesktop::OpenItem(const QString &path)
{
    return !path.isEmpty() && OpenUrl(LocalFileUrl(path));
}

bool IDesktop::OpenFolderAndSelect(const QString &)
{
    return false;
}

bool IDesktop::ShowProperties(const QString &)
{
    return false;
}

void IDesktop::CopyPathsToClipboard(const QStringList &) {}

bool IDesktop::MoveToTrash(const QStringList &, const ScanRoots &)
{
    return false;
}

bool IDesktop::DeletePermanently(const QStringList &, const ScanRoots &)
{
    return false;
}

namespace {

class RealDesktop final : public IDesktop
{
public:
    bool OpenUrl(const QUrl &url) override { return QDesktopServices::openUrl(url); }
    bool StartProgram(const QString &program, const QStringList &arguments) override
    {
        return QProcess::startDetached(program, arguments);
    }
    bool OpenFolderAndSelect(const QString &path) override
    {
        // The fallback calls this object's own OpenUrl, so the parent folder opens with the
        // default handler when no file manager answers on the session bus.
        return RevealInFileManager(QDBusConnection::sessionBus(), path,
                                   [this](const QUrl &url) { return OpenUrl(url); });
    }
    bool ShowProperties(const QString &path) override
    {
        return !path.isEmpty() &&
               FileManager(QDBusConnection::sessionBus()).ShowItemProperties({path});
    }
    void CopyPathsToClipboard(const QStringList &paths) override
    {
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (!clipboard)
            return;
        // setMimeData takes ownership, so the unique_ptr only guards the object until release
        // hands it over.
        auto data = std::make_unique<QMimeData>();
        data->setText(JoinPathsForClipboard(paths));
        data->setData(QStringLiteral("text/uri-list"), UriListForClipboard(paths));
        clipboard->setMimeData(data.release());
    }
    bool MoveToTrash(const QStringList &paths, const ScanRoots &roots) override
    {
        return MovePathsToTrash(paths, roots);
    }
    bool DeletePermanently(const QStringList &paths, const ScanRoots &roots) override
    {
        return DeletePathsPermanently(paths, roots);
    }
};

IDesktop *g_override = nullptr;

} // namespace

IDesktop &Desktop()
{
    static RealDesktop real;
    // While a replacement is installed it is returned, though the static real desktop is still
    // constructed on the first call.
    return g_override ? *g_override : real;
}

void SetDesktopForTesting(IDesktop *desktop)
{
    g_override = desktop;
}

} // namespace qs::platform
