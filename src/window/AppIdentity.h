// The application's identity on the desktop. One reverse-DNS id names the
// desktop entry (<id>.desktop), the software centres' metadata (<id>.metainfo.xml)
// and the icon in the icon theme (<id>.svg); the build sets it (QS_APP_ID) and
// installs the data files under it.
#pragma once

#include <QIcon>
#include <QString>

QString ApplicationId();

// The icon theme's icon of that id (an installed copy, or a theme's own picture),
// else the SVG built into the program, so a copy run from the build tree has it too.
QIcon ApplicationIcon();
// The built-in picture alone.
QIcon BundledApplicationIcon();

// Names the desktop entry (a Wayland compositor and the task bar match windows to
// it) and gives every window the icon. Call before the first window is shown.
void SetUpApplicationIdentity();
