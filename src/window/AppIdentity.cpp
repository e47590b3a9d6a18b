/*
 * Derives the desktop file name and the window icon from the build's QS_APP_ID. The icon theme's
 * icon of that id is preferred, with the bundled resource SVG as the fallback.
 */
#include "AppIdentity.h"

#include <QApplication>

QString ApplicationId()
{
    return QStringLiteral(QS_APP_ID);
}

QIcon BundledApplicationIcon()
{
    return QIcon(QStringLiteral(":/app/" QS_APP_ID ".svg"));
}

QIcon ApplicationIcon()
{
    return QIcon::fromTheme(ApplicationId(), BundledApplicationIcon());
}

void SetUpApplicationIdentity()
{
    QGuiApplication::setDesktopFileName(ApplicationId());
    QApplication::setWindowIcon(ApplicationIcon());
}
