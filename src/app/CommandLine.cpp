/*
 * Turns the program's argument list into a TCommandLine in two passes: ParseCommandLine walks the
 * arguments once, sorting each into a positional path, one of our short or long options, or a Qt
 * option kept for the window, and then SettleAction checks the options seen against each other and
 * against the count of positional arguments to pick the action. ParseSize and ParseDate read the
 * values of the filter options. Every failure leaves a message in error and returns false; out is
 * reset at the start, so after a failure it may be partly filled.
 */
#include "CommandLine.h"

#include "platform/FileNames.h"

#include <QRegularExpression>

namespace qs::app {

namespace {

// Qt's own options without a value, handed to the window.
bool IsQtFlag(const std::string &arg)
{
    // Only exact matches count, so "-reverse=1" is not taken as this flag and ends as an unknown
    // option.
    static const char *const kFlags[] = {"-reverse", "-nograb", "-dograb", "-sync", "-widgetcount"};
    for (const char *flag : kFlags) {
        if (arg == flag)
            return true;
    }
    return false;
}

// Qt's options that take a value in the next argument.
bool IsQtOptionWithValue(const std::string &arg)
{
    // The value that follows is kept as the next raw argument, not decoded and not checked.
    static const char *const kOptions[] = {"-platform",      "-platformpluginpath",
                                           "-platformtheme", "-plugin",
                                           "-style",         "-stylesheet",
                                           "-session",       "-display",
                                           "-geometry",      "-title",
                                           "-name",          "-qwindowgeometry",
                                           "-qwindowicon",   "-qwindowtitle"};
    for (const char *option : kOptions) {
        if (arg == option)
            return true;
    }
    return false;
}

// Every argument that becomes a QString passes through here, so paths and the names quoted in
// error messages are decoded the same way.
QString Decode(const std::string &arg)
{
    return qs::platform::DecodeFileName(arg);
}

} // namespace

// Accepts a whole number of bytes with an optional K, M or G suffix in either case, as binary
// multiples, after trimming spaces: "4k" gives 4 << 10 = 4096. The regex admits no sign, so
// negative sizes fail, and bytes is left untouched on any failure.
bool ParseSize(const QString &text, qint64 &bytes)
{
    static const QRegularExpression kSize(QStringLiteral("^([0-9]+)([KkMmGg]?)$"));
    const QRegularExpressionMatch m = kSize.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    bool ok = false;
    // The regex passes any run of digits, so a number too long for qint64, such as 20 digits, is
    // refused here.
    const qint64 number = m.captured(1).toLongLong(&ok);
    if (!ok)
        return false;
    int shift = 0;
    // No suffix gives '\0', which falls to the default case and keeps the shift at 0.
    switch (m.captured(2).toUpper().isEmpty() ? u'\0' : m.captured(2).toUpper()[0].unicode()) {
    case u'K':
        shift = 10;
        break;
    case u'M':
        shift = 20;
        break;
    case u'G':
        shift = 30;
        break;
    default:
        break;
    }
    // Checked before shifting so the shift cannot overflow: with G the limit is max >> 30, about
    // 8.6e9, so "9000000000G" is refused.
    if (number > (std::numeric_limits<qint64>::max() >> shift))
        return false;
    bytes = number << shift;
    return true;
}

// Reads "YYYY-MM-DD" with an optional " HH:MM" or "THH:MM"; seconds and milliseconds are always
// zero. Only hour and minute ranges are checked here, month and day are left to EncodeDateTime,
// and a result that is not above zero is refused too.
bool ParseDate(const QString &text, qs::platform::TDateTime &date)
{
    static const QRegularExpression kDate(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{2}):(\\d{2}))?$"));
    const QRegularExpressionMatch m = kDate.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    // The regex makes groups 4 and 5 present together or absent together, so a bare date means
    // midnight.
    const int hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    const int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
    if (hour > 23 || minute > 59)
        return false;
    return qs::platform::EncodeDateTime(m.captured(1).toInt(), m.captured(2).toInt(),
                                        m.captured(3).toInt(), hour, minute, 0, 0, date) &&
           date > 0;
}

namespace {

// Options met during the parse. The filter options are not here: their presence is read from the
// optionals of out, which also hold their values.
struct TSeenOptions
{
    bool Help = false, Version = false, Export = false, Compare = false, Report = false,
         Top = false;
};

// What the options seen ask for, checked against each other and the positional
// arguments once all have been read.
bool SettleAction(const TSeenOptions &seen, const QStringList &positional, TCommandLine &out,
                  QString &error)
{
    // Help wins over version, and both win over every check below, so "--help --compare x" still
    // yields Help without an error.
    if (seen.Help || seen.Version) {
        out.Action = seen.Help ? TCommandLine::TAction::Help : TCommandLine::TAction::Version;
        return true;
    }
    // Filters count as given even when empty, because only has_value is tested.
    const bool filters = out.ExcludePattern || out.SmallerThan || out.ModifiedBefore;
    if (seen.Compare && (seen.Export || filters)) {
        error = QStringLiteral("--compare goes with saved scans, not with --export or its filters");
        return false;
    }
    if (seen.Top && !seen.Report) {
        error = QStringLiteral("--top goes with --report");
        return false;
    }
    // OLD comes from the value of --compare and NEW must be the one positional argument. The count
    // in the message includes OLD: "--compare a b c --report" leaves two positional arguments and
    // reports "not 3".
    if (seen.Report) {
        if (!seen.Compare) {
            error = QStringLiteral("--report goes with --compare OLD NEW");
            return false;
        }
        if (positional.size() != 1) {
            error = positional.isEmpty()
                        ? QStringLiteral("--report needs the newer saved scan: --compare OLD NEW")
                        : QStringLiteral("--compare compares two saved scans, not %1")
                              .arg(positional.size() + 1);
            return false;
        }
        // Qt options only mean something to a window, so the report and the export refuse them,
        // naming the first one.
        if (!out.QtArguments.empty()) {
            error = QStringLiteral("unknown option %1").arg(Decode(out.QtArguments.front()));
            return false;
        }
        out.Action = TCommandLine::TAction::Report;
        out.CompareNew = positional.front();
        return true;
    }
    // Reached only without --report, since every report case returned above.
    if (seen.Compare) {
        error = QStringLiteral("--compare needs --report (a report without a window)");
        return false;
    }
    if (seen.Export) {
        if (out.ExportFile.isEmpty()) {
            error = QStringLiteral("--export needs the name of the file to write");
            return false;
        }
        // Unlike the report message, this count is the positional arguments alone: two folders
        // give "not 2".
        if (positional.size() != 1) {
            error =
                positional.isEmpty()
                    ? QStringLiteral("--export needs the folder to scan")
                    : QStringLiteral("--export scans one folder, not %1").arg(positional.size());
            return false;
        }
        if (!out.QtArguments.empty()) {
            error = QStringLiteral("unknown option %1").arg(Decode(out.QtArguments.front()));
            return false;
        }
        out.Action = TCommandLine::TAction::Export;
        out.ExportFolder = positional.front();
        return true;
    }
    // Filters are command-line options only for the export.
    if (filters) {
        error = QStringLiteral("--exclude-pattern, --smaller-than and --modified-before go with "
                               "--export (in the window, set them above the scan button)");
        return false;
    }
    // With no positional argument the window opens with an empty Path.
    if (positional.size() > 1) {
        error = QStringLiteral("one folder or saved scan at a time, not %1").arg(positional.size());
        return false;
    }
    out.Action = TCommandLine::TAction::Window;
    if (!positional.isEmpty())
        out.Path = positional.front();
    return true;
}

} // namespace

bool ParseCommandLine(const std::vector<std::string> &args, TCommandLine &out, QString &error)
{
    // Resetting first means nothing from an earlier parse into the same object survives.
    out = TCommandLine();
    QStringList positional;
    TSeenOptions seen;
    bool noMoreOptions = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        // A lone "-" is shorter than two characters and so becomes a positional path, the standard
        // input in the help text.
        if (noMoreOptions || arg.size() < 2 || arg[0] != '-') {
            positional << Decode(arg);
            continue;
        }
        // After "--", every later argument is positional even if it starts with '-', so "-- -h"
        // opens a path named "-h".
        if (arg == "--") {
            noMoreOptions = true;
            continue;
        }
        // Short options are not bundled: "-hV" matches none of these and is an unknown option.
        if (arg[1] != '-') {
            // Our short options are read before Qt could take "-v" or "-h" for
            // one of its own; Qt's are handed on; any other is a mistake.
            if (arg == "-h") {
                seen.Help = true;
            } else if (arg == "-V" || arg == "-v") {
                seen.Version = true;
            } else if (IsQtFlag(arg)) {
                out.QtArguments.push_back(arg);
            } else if (IsQtOptionWithValue(arg)) {
                out.QtArguments.push_back(arg);
                // The option is already pushed before this check, but the early return makes that
                // harmless.
                if (i + 1 >= args.size()) {
                    error = QStringLiteral("%1 needs a value").arg(Decode(arg));
                    return false;
                }
                out.QtArguments.push_back(args[++i]);
            } else {
                error = QStringLiteral("unknown option %1").arg(Decode(arg));
                return false;
            }
            continue;
        }
        // A long option, as "--name value" or "--name=value".
        std::string name = arg;
        // Distinguishes "--report" from "--report=": the second has an empty inline value and is
        // refused below, since "" is neither text nor json.
        std::optional<std::string> inlineValue;
        if (const size_t eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
        }
        // Takes the next argument as the value whatever it looks like, so "--export --help" writes
        // to a file named "--help".
        auto value = [&](QString &text) {
            if (inlineValue) {
                text = Decode(*inlineValue);
                return true;
            }
            if (i + 1 >= args.size()) {
                error = QStringLiteral("%1 needs a value").arg(Decode(name));
                return false;
            }
            text = Decode(args[++i]);
            return true;
        };
        // The parameter shadows the seen options on purpose of the call sites: each passes the
        // flag or optional of the option being read, and a second occurrence stops the parse.
        auto once = [&](bool seen) {
            if (seen)
                error = QStringLiteral("%1 is given more than once").arg(Decode(name));
            return !seen;
        };
        QString text;
        // With an inline value, "--help=x" and "--version=x" fall through to the unknown option
        // error.
        if (name == "--help" && !inlineValue) {
            seen.Help = true;
        } else if (name == "--version" && !inlineValue) {
            seen.Version = true;
        } else if (name == "--export") {
            if (!once(seen.Export) || !value(text))
                return false;
            seen.Export = true;
            out.ExportFile = text;
        } else if (name == "--exclude-pattern") {
            if (!once(out.ExcludePattern.has_value()) || !value(text))
                return false;
            // An empty or all-space value is stored as an empty pattern and still counts as a
            // filter.
            out.ExcludePattern = text.trimmed();
        } else if (name == "--smaller-than") {
            qint64 bytes = 0;
            if (!once(out.SmallerThan.has_value()) || !value(text))
                return false;
            if (!ParseSize(text, bytes)) {
                error = QStringLiteral("--smaller-than: \"%1\" is not a size (a whole number of "
                                       "bytes, or with K, M or G)")
                            .arg(text);
                return false;
            }
            out.SmallerThan = bytes;
        } else if (name == "--modified-before") {
            qs::platform::TDateTime date = 0;
            if (!once(out.ModifiedBefore.has_value()) || !value(text))
                return false;
            if (!ParseDate(text, date)) {
                error = QStringLiteral("--modified-before: \"%1\" is not a date (YYYY-MM-DD or "
                                       "\"YYYY-MM-DD HH:MM\")")
                            .arg(text);
                return false;
            }
            out.ModifiedBefore = date;
        } else if (name == "--compare") {
            if (!once(seen.Compare) || !value(text))
                return false;
            seen.Compare = true;
            out.CompareOld = text;
        } else if (name == "--report") {
            if (!once(seen.Report))
                return false;
            seen.Report = true;
            // The report's format is only ever inline: "--report json" leaves "json" as a
            // positional argument, which then trips the one-NEW check.
            if (inlineValue && *inlineValue != "text" && *inlineValue != "json") {
                error = QStringLiteral("--report is plain text or --report=json, not \"%1\"")
                            .arg(Decode(*inlineValue));
                return false;
            }
            out.ReportJson = inlineValue && *inlineValue == "json";
        } else if (name == "--top") {
            if (!once(seen.Top) || !value(text))
                return false;
            seen.Top = true;
            bool ok = false;
            // Leading and trailing spaces are allowed; toLongLong rejects signs other than digits'
            // own, and the range check limits N to 0 through 1000000.
            out.ReportTop = text.trimmed().toLongLong(&ok);
            if (!ok || out.ReportTop < 0 || out.ReportTop > 1000000) {
                error = QStringLiteral("--top: \"%1\" is not a number from 0 to 1000000").arg(text);
                return false;
            }
        } else {
            error = QStringLiteral("unknown option %1").arg(Decode(name));
            return false;
        }
    }
    // Every argument has been read; only now are the options checked against each other, so the
    // order they are given in does not matter.
    return SettleAction(seen, positional, out, error);
}

QString HelpText()
{
    return QStringLiteral(
        "Usage: quiltspan [FOLDER | FILE | -]\n"
        "       quiltspan --export FILE [OPTIONS] FOLDER\n"
        "       quiltspan --compare OLD NEW --report[=json] [--top N]\n"
        "       quiltspan -h | --help | -V | --version\n"
        "\n"
        "Shows what fills a disk as treemaps, lists and duplicate groups.\n"
        "\n"
        "  FOLDER                   open the window and scan FOLDER\n"
        "  FILE                     open the window on a saved scan: an export in ncdu's\n"
        "                           JSON format, as written by --export, ncdu -o or gdu -o\n"
        "                           (compressed with gzip or not)\n"
        "  -                        open the window on a saved scan read from the standard\n"
        "                           input: ssh server quiltspan --export - /srv | quiltspan -\n"
        "  --export FILE FOLDER     scan FOLDER without a window and save the result in FILE,\n"
        "                           compressed with gzip when FILE ends in .gz; \"-\" writes\n"
        "                           to the standard output. A progress line shows on a\n"
        "                           terminal.\n"
        "  --exclude-pattern MASKS  with --export: leave out files whose name or path matches\n"
        "                           one of the masks, separated by \";\" "
        "(\"*.sys;*somefilename*\")\n"
        "  --smaller-than SIZE      with --export: leave out files smaller than SIZE bytes\n"
        "                           (suffix K, M or G for KiB, MiB or GiB)\n"
        "  --modified-before DATE   with --export: leave out files last written before DATE,\n"
        "                           YYYY-MM-DD or \"YYYY-MM-DD HH:MM\", local time\n"
        "  --compare OLD NEW --report\n"
        "                           compare two saved scans without a window: print the\n"
        "                           totals of both and the folders and files that grew\n"
        "                           and shrank most, as aligned text (a name's control\n"
        "                           characters and bytes that are not UTF-8 as \\xHH)\n"
        "  --report=json            the same report as JSON, with exact byte counts\n"
        "  --top N                  with --report: N folders and N files in each list\n"
        "                           (default 20)\n"
        "  -h, --help               print this help and exit\n"
        "  -V, -v, --version        print the version and exit\n"
        "\n"
        "A saved scan holds apparent sizes; ncdu and gdu show them in their apparent-size\n"
        "view (the \"a\" key in ncdu, gdu -a).\n"
        "Exit status: 0 on success, 1 when the scan, the file or the window fails, 2 for a\n"
        "wrong command line.\n");
}

} // namespace qs::app
