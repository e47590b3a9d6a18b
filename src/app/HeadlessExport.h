// quiltspan --export FILE FOLDER: scans a folder with the window's filters but no
// window at all (no Qt GUI module is loaded, so it runs over ssh and on servers),
// shows a progress line when the standard error is a terminal, and writes the
// result as a saved scan.
#pragma once

#include "CommandLine.h"

#include <cstdio>

namespace qs::app {

// Returns the exit status: 0 done, 1 the scan or the file failed, 2 a wrong
// filter. Messages go to `err`.
int RunExport(const TCommandLine &command, std::FILE *err);

} // namespace qs::app
