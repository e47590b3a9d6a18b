// The desktop behind one small interface: opening addresses and files, and
// starting programs. Tests replace it with a recorder (SetDesktopForTesting), so
// they can check what would be opened without starting anything.
#pragma once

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
};

// The process-wide desktop: the real one unless a test installed another.
IDesktop &Desktop();
// Installs a replacement (not owned); nullptr restores the real desktop.
void SetDesktopForTesting(IDesktop *desktop);

} // namespace qs::platform
