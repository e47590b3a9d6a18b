// Starts the window. The window lives in a private shared module that this
// executable loads only when a window is wanted, so the executable itself needs
// Qt Core alone and --export runs where no GUI library could even be loaded.
#pragma once

#include "CommandLine.h"

#include <QStringList>
#include <cstdio>

namespace qs::app {

// The module's entry: the arguments for the application object, and the folder
// to scan or the saved scan to open (the kernel's bytes, or nullptr).
using TWindowEntry = int (*)(int argc, char **argv, const char *scanFolder, const char *savedScan);
inline constexpr char kWindowEntryName[] = "quiltspan_window_main";

// Where the module is looked for, first to last: the installed place relative to
// the executable, then the build tree's.
QStringList WindowModuleCandidates();

// Runs the window until it closes and returns the exit status.
int RunWindow(const char *programName, const TCommandLine &command, std::FILE *err);

} // namespace qs::app
