#include "Desktop.h"

#include <QDesktopServices>
#include <QProcess>

namespace qs::platform {

namespace {

class RealDesktop final : public IDesktop
{
public:
    bool OpenUrl(const QUrl &url) override { return QDesktopServices::openUrl(url); }
    bool StartProgram(const QString &program, const QStringList &arguments) override
    {
        return QProcess::startDetached(program, arguments);
    }
};

IDesktop *g_override = nullptr;

} // namespace

IDesktop &Desktop()
{
    static RealDesktop real;
    return g_override ? *g_override : real;
}

void SetDesktopForTesting(IDesktop *desktop)
{
    g_override = desktop;
}

} // namespace qs::platform
