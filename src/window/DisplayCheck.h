// Starting without a display: a clear one-line message and exit code 1 instead of
// the toolkit's abort.
//
// MissingDisplayMessage catches the plain case before the application object is
// made: no platform chosen (QT_QPA_PLATFORM) and neither DISPLAY nor
// WAYLAND_DISPLAY set. StartupGuard catches the rest while the application object
// is made (a DISPLAY that names no reachable server, say): the toolkit's fatal
// message becomes one line and the process ends with exit code 1.
#pragma once

#include <QString>
#include <QtGlobal>

// The message to print, or an empty text when a display may be there.
QString MissingDisplayMessage();

class StartupGuard
{
    Q_DISABLE_COPY_MOVE(StartupGuard)

public:
    StartupGuard();
    // Restores the previous message handler and passes on what was held back.
    ~StartupGuard();
};
