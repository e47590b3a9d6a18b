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
// Loads a shared module and finds a function in it; nullptr with the loader's
// reason in `error` when either fails. The module stays loaded.
void *LoadModuleFunction(const QString &path, const char *name, QString &error);

} // namespace qs::platform
