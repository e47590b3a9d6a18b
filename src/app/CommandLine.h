// The command line: what the user asked for, checked before anything runs.
//
//   quiltspan [FOLDER | FILE | -]    the window; scan FOLDER, or open FILE (a saved
//                                    scan; "-" reads one from the standard input)
//   quiltspan --export FILE FOLDER   scan FOLDER with no window and write FILE
//       --exclude-pattern MASKS, --smaller-than SIZE, --modified-before DATE
//   quiltspan --compare OLD NEW --report[=json] [--top N]
//                                    what changed between two saved scans, no window
//   quiltspan -h | --help | -V | -v | --version
//
// Arguments are taken as the kernel's bytes and decoded losslessly, so a folder
// whose name is not UTF-8 can still be named. The short options above are ours;
// Qt's own single-dash options (-platform xcb, -style fusion, -reverse) are
// handed to the window, and any other option is refused.
#pragma once

#include "platform/Clock.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace qs::app {

struct TCommandLine
{
    enum class TAction { Window, Export, Report, Help, Version };
    TAction Action = TAction::Window;

    // The window: a folder to scan or a saved scan to open ("-": the standard
    // input); may be empty.
    QString Path;

    // --export FILE FOLDER and its filters.
    QString ExportFile;
    QString ExportFolder;
    std::optional<QString> ExcludePattern;
    std::optional<qint64> SmallerThan;
    std::optional<qs::platform::TDateTime> ModifiedBefore;

    // --compare OLD NEW --report[=json] [--top N]: the saved scans to compare.
    QString CompareOld;
    QString CompareNew;
    bool ReportJson = false;
    qint64 ReportTop = 20;

    // Qt's own options, for the window's application object.
    std::vector<std::string> QtArguments;
};

// Parses the arguments after the program name. False with a message (without
// the program's name) when the command line is wrong.
bool ParseCommandLine(const std::vector<std::string> &args, TCommandLine &out, QString &error);

// "10", "512K", "3M", "2G" (KiB, MiB, GiB; either case) as bytes.
bool ParseSize(const QString &text, qint64 &bytes);
// "YYYY-MM-DD" or "YYYY-MM-DD HH:MM", local time.
bool ParseDate(const QString &text, qs::platform::TDateTime &date);

QString HelpText();

} // namespace qs::app
