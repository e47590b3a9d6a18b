// quiltspan --compare OLD NEW --report[=json] [--top N]: reads two saved scans,
// compares them and prints what changed on the standard output, with no window
// (Qt Core only, like --export), for a terminal, a mail from cron or a script.
#pragma once

#include "CommandLine.h"

#include <cstdio>

namespace qs::app {

// Returns the exit status: 0 done, 1 a saved scan could not be read. The report
// goes to `out`, messages to `err`.
int RunReport(const TCommandLine &command, std::FILE *out, std::FILE *err);

} // namespace qs::app
