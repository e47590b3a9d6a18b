// The desktop behind one small interface: opening addresses and files, starting
// programs, revealing items in the file manager, property sheets, the clipboard,
// the trash and permanent deletion. Tests replace it with a recorder
// (SetDesktopForTesting), so they can check what would be opened, shown or
// removed without touching the desktop or the disk.
//
// Members added after the first two have harmless defaults (nothing happens and
// false is returned; OpenItem goes through OpenUrl), so a recorder overrides
// only what its test looks at.
#pragma once

#include "ScanRoot.h"

#include <QString>
#include <QStringList>
#include <QUrl>

namespace qs::platform {

class IDesktop
{
public:
    virtual ~IDesktop() = default;
    // Opens a web address or a local file/folder with the desktop's default handler.
    virtual bool OpenUrl(const QUrl &url) = 0;
    // Starts a program detached from this process.
    virtual bool StartProgram(const QString &program, const QStringList &arguments) = 0;

    // Opens a file with its default application, a folder in the file manager.
    virtual bool OpenItem(const QString &path);
    // `OpenFolderAndSelect`: shows the item selected in its folder in the file
    // manager; when no file manager answers, opens the parent folder instead.
    // False for an empty path or when nothing could be opened.
    virtual bool OpenFolderAndSelect(const QString &path);
    // Asks the file manager for the item's property sheet. False when no file
    // manager answers: the caller then shows its own dialog (GatherItemProperties).
    virtual bool ShowProperties(const QString &path);
    // Puts paths on the clipboard twice: as text, one path per line as the views
    // show it (JoinPathsForClipboard), and as a text/uri-list of file URLs that
    // keep each name's bytes (UriListForClipboard), which file managers and
    // terminals paste as the real files.
    virtual void CopyPathsToClipboard(const QStringList &paths);
    // Moves every path to the trash; true only when every path was trashed.
    // Only items inside the scanned trees `roots` are touched (ScanRoot.h).
    virtual bool MoveToTrash(const QStringList &paths, const ScanRoots &roots);
    // Deletes every path for good; true only when every path was removed.
    // Only items inside the scanned trees `roots` are touched (ScanRoot.h).
    virtual bool DeletePermanently(const QStringList &paths, const ScanRoots &roots);
};

// The process-wide desktop: the real one unless a test installed another.
IDesktop &Desktop();
// Installs a replacement (not owned); nullptr restores the real desktop.
void SetDesktopForTesting(IDesktop *desktop);

} // namespace qs::platform
