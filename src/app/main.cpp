// Program entry: the command line decides between the window, which is loaded
// from its own module only now, and the work that needs no window at all.
#include "CommandLine.h"
#include "HeadlessExport.h"
#include "HeadlessReport.h"
#include "WindowLauncher.h"

#include <cstdio>
#include <string>
#include <vector>

#ifndef QS_VERSION
#define QS_VERSION "0"
#endif

int main(int argc, char *argv[])
{
    using qs::app::TCommandLine;
    const std::vector<std::string> args(argv + 1, argv + argc);
    TCommandLine command;
    QString error;
    if (!qs::app::ParseCommandLine(args, command, error)) {
        std::fprintf(stderr, "quiltspan: %s\nTry \"quiltspan --help\".\n",
                     error.toLocal8Bit().constData());
        return 2;
    }
    switch (command.Action) {
    case TCommandLine::TAction::Help:
        std::fputs(qs::app::HelpText().toUtf8().constData(), stdout);
        return 0;
    case TCommandLine::TAction::Version:
        std::printf("quiltspan %s\n", QS_VERSION);
        return 0;
    case TCommandLine::TAction::Export:
        return qs::app::RunExport(command, stderr);
    case TCommandLine::TAction::Report:
        return qs::app::RunReport(command, stdout, stderr);
    case TCommandLine::TAction::Window:
        break;
    }
    return qs::app::RunWindow(argc > 0 ? argv[0] : "quiltspan", command, stderr);
}
