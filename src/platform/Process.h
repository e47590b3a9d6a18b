// Facts about the running program and its terminal, and loading of a private
// shared module: what the command line needs before any Qt application exists.
#pragma once

#include <QString>

namespace qs::platform {

// The folder of the running executable; empty when it cannot be read.
QString ExecutableFolder();
// The absolute path of an existing file or folder with every link, "." and ".."
// resolved (relative paths are taken from the current folder); empty with a
// reason in `error` when it does not exist or cannot be reached.
QString CanonicalPath(const QString &path, QString &error);
// True when the descriptor is a terminal; its width in columns (80 when unknown).
bool IsTerminal(int fd);
int TerminalColumns(int fd);
// Loads a shared module and finds a function in it; nullptr with the reason in
// `error` when either fails. Before the loader sees it, the file is checked to be
// a shared module of this machine that holds every part its headers name (a
// module cut short would otherwise end the program with SIGBUS); should the
// loader still crash on it, `crashMessage` (when given) is written to the
// standard error and the program ends with status 1. The module stays loaded.
void *LoadModuleFunction(const QString &path, const char *name, QString &error,
                         const QByteArray &crashMessage = {});

} // namespace qs::platform
