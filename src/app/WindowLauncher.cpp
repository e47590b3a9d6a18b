#include "WindowLauncher.h"

#include "platform/FileNames.h"
#include "platform/FolderLister.h"
#include "platform/Process.h"

#include <QDir>
#include <QFileInfo>

#ifndef QS_WINDOW_MODULE_INSTALLED
#define QS_WINDOW_MODULE_INSTALLED "../lib/quiltspan/quiltspan-window.so"
#endif
#ifndef QS_WINDOW_MODULE_BUILT
#define QS_WINDOW_MODULE_BUILT "lib/quiltspan/quiltspan-window.so"
#endif

namespace qs::app {

namespace {

// One line of the program's own; paths in it as a terminal may show them.
void Print(std::FILE *err, const QString &text)
{
    const QByteArray bytes = qs::platform::EncodeFileName(qs::platform::TerminalText(text)) + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), err);
}

} // namespace

QStringList WindowModuleCandidates()
{
    const QString folder = qs::platform::ExecutableFolder();
    if (folder.isEmpty())
        return {};
    const QString base = folder.endsWith(u'/') ? folder : folder + u'/';
    return {base + QLatin1String(QS_WINDOW_MODULE_INSTALLED),
            base + QLatin1String(QS_WINDOW_MODULE_BUILT)};
}

int RunWindow(const char *programName, const TCommandLine &command, std::FILE *err)
{
    QByteArray folder, savedScan;
    if (command.Path == QStringLiteral("-")) {
        // A saved scan on the standard input, read by the window as a file is.
        if (qs::platform::IsTerminal(0)) {
            Print(err, QStringLiteral("quiltspan: \"-\" reads a saved scan from the standard "
                                      "input, which is a terminal here; pipe or redirect one "
                                      "into it"));
            return 2;
        }
        savedScan = "-";
    } else if (!command.Path.isEmpty()) {
        QString reason;
        const QString path = qs::platform::CanonicalPath(command.Path, reason);
        if (path.isEmpty()) {
            Print(err, QStringLiteral("quiltspan: cannot open %1: %2").arg(command.Path, reason));
            // Started from a launcher nobody reads the terminal: the window opens
            // with the folder under "Path:" and says that it does not exist.
            folder = qs::platform::EncodeFileName(
                QDir::cleanPath(QFileInfo(command.Path).absoluteFilePath()));
        } else {
            (qs::platform::FolderExists(path) ? folder : savedScan) =
                qs::platform::EncodeFileName(path);
        }
    }

    // Every failure is one line and status 1, a module that crashes the loader
    // included.
    TWindowEntry entry = nullptr;
    QStringList reasons;
    for (const QString &candidate : WindowModuleCandidates()) {
        if (!QFileInfo::exists(candidate))
            continue;
        QString reason;
        const QByteArray crashed =
            qs::platform::EncodeFileName(qs::platform::TerminalText(
                QStringLiteral("quiltspan: cannot start the window: its module %1 is damaged")
                    .arg(candidate))) +
            '\n';
        entry = reinterpret_cast<TWindowEntry>(
            qs::platform::LoadModuleFunction(candidate, kWindowEntryName, reason, crashed));
        if (entry)
            break;
        reasons << QStringLiteral("%1: %2").arg(candidate, reason.simplified());
    }
    if (!entry) {
        Print(err, reasons.isEmpty()
                       ? QStringLiteral("quiltspan: cannot start the window: its module was not "
                                        "found (looked for %1)")
                             .arg(WindowModuleCandidates().join(QStringLiteral(", ")))
                       : QStringLiteral("quiltspan: cannot start the window: %1")
                             .arg(reasons.join(QStringLiteral("; "))));
        return 1;
    }

    // The application object takes the program name and Qt's own options.
    std::vector<std::string> args{programName};
    args.insert(args.end(), command.QtArguments.begin(), command.QtArguments.end());
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    return entry(static_cast<int>(args.size()), argv.data(),
                 folder.isEmpty() ? nullptr : folder.constData(),
                 savedScan.isEmpty() ? nullptr : savedScan.constData());
}

} // namespace qs::app
