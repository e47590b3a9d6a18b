/*
 * While a StartupGuard lives, its handler holds back every non-fatal Qt message in a list. A fatal
 * message prints one line and ends the process with code 1. Destroying the guard restores the
 * previous handler and prints what was held back. MissingDisplayMessage is separate and only reads
 * environment variables.
 */
#include "DisplayCheck.h"

#include <QStringList>
#include <cstdio>
#include <cstdlib>

namespace {

QtMessageHandler g_previous = nullptr;
QStringList g_heldBack;

QString FirstLine(const QString &text)
{
    return text.section(u'\n', 0, 0).trimmed();
}

void HoldBackMessages(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type != QtFatalMsg) {
        g_heldBack.append(text);
        Q_UNUSED(context);
        return;
    }
    // The platform plugin could not start. Its own warning ("could not connect to
    // display :5") says more than the fatal text, so it leads when there is one.
    const QString reason = g_heldBack.isEmpty() ? FirstLine(text) : FirstLine(g_heldBack.first());
    // The reason is the first line of the earliest held-back message. std::_Exit skips destructors
    // and exit handlers, so the other held-back messages are never printed.
    std::fprintf(stderr, "quiltspan: cannot open the display: %s\n", qPrintable(reason));
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

QString MissingDisplayMessage()
{
    // Any one of the three variables being set and non-empty means a display may exist, and the
    // empty result tells the caller to go on.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
        !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return QString();
    return QStringLiteral("quiltspan: no display found (neither DISPLAY nor WAYLAND_DISPLAY is "
                          "set); start it from a desktop session");
}

StartupGuard::StartupGuard()
{
    g_heldBack.clear();
    g_previous = qInstallMessageHandler(HoldBackMessages);
}

StartupGuard::~StartupGuard()
{
    qInstallMessageHandler(g_previous);
    for (const QString &text : std::as_const(g_heldBack))
        std::fprintf(stderr, "%s\n", qPrintable(text));
    g_heldBack.clear();
}
