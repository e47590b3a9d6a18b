#include "HeadlessExport.h"

#include "platform/FileNames.h"
#include "platform/FolderLister.h"
#include "platform/Process.h"
#include "savedscan/SavedScan.h"
#include "scan/DiskScanner.h"
#include "scan/ScanFilters.h"

#include <QDateTime>
#include <QLocale>
#include <cstdio>

namespace qs::app {

namespace {

// Names reach the terminal as TerminalText shows them, never as raw control
// characters; `before` and `after` are the program's own line control.
void Print(std::FILE *err, const QString &text, const char *before = "", const char *after = "")
{
    const QByteArray bytes =
        before + qs::platform::EncodeFileName(qs::platform::TerminalText(text)) + after;
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), err);
    std::fflush(err);
}

// One line that rewrites itself on a terminal; silent elsewhere, so that logs
// and pipes get only the outcome.
class TProgressLine
{
public:
    explicit TProgressLine(std::FILE *err)
        : FErr(err), FOn(qs::platform::IsTerminal(fileno(err))),
          FColumns(FOn ? qs::platform::TerminalColumns(fileno(err)) : 80)
    {
    }
    void Show(const QString &text)
    {
        if (!FOn)
            return;
        QString line = text;
        const int room = std::max(20, FColumns - 1);
        if (line.size() > room)
            line = line.left(room / 2 - 1) + QStringLiteral("...") + line.right(room / 2 - 2);
        Print(FErr, line, "\r", "\x1b[K");
    }
    void Clear()
    {
        if (FOn)
            Print(FErr, {}, "\r\x1b[K");
    }
    bool On() const { return FOn; }

private:
    std::FILE *FErr;
    bool FOn;
    int FColumns;
};

} // namespace

int RunExport(const TCommandLine &command, std::FILE *err)
{
    auto fail = [err](int status, const QString &message) {
        Print(err, QStringLiteral("quiltspan: %1").arg(message), "", "\n");
        return status;
    };

    TScanContext context;
    if (command.ExcludePattern) {
        context.ExcludePattern = true;
        context.Pattern = *command.ExcludePattern;
        context.PatternMasks = SplitPatternMasks(context.Pattern);
        // A malformed mask would only fail once a file is tested against it,
        // deep into the scan: check every mask first.
        for (const QString &mask : context.PatternMasks) {
            try {
                TFileMask check(mask.toUpper());
            } catch (const EMaskException &e) {
                return fail(2, QStringLiteral("--exclude-pattern: %1").arg(e.Message()));
            }
        }
    }
    if (command.SmallerThan) {
        context.ExcludeLessThan = true;
        context.LessThanBytes = *command.SmallerThan;
    }
    if (command.ModifiedBefore) {
        context.ExcludeModifiedBefore = true;
        context.ModifiedBefore = *command.ModifiedBefore;
    }

    // The folder by its real path, as the saved scan names it: absolute, with
    // no links, "." or ".." left that would make it name another folder elsewhere.
    QString reason;
    const QString folder = qs::platform::CanonicalPath(command.ExportFolder, reason);
    if (folder.isEmpty())
        return fail(1, QStringLiteral("cannot scan %1: %2").arg(command.ExportFolder, reason));
    if (!qs::platform::FolderExists(folder))
        return fail(1,
                    QStringLiteral("cannot scan %1: it is not a folder").arg(command.ExportFolder));

    // The file is opened before the scan, so that a target that cannot be
    // written is told at once rather than after a long scan.
    std::unique_ptr<qs::savedscan::TByteSink> file;
    try {
        file = qs::savedscan::OpenSavedScanFile(command.ExportFile);
    } catch (const qs::savedscan::ESavedScanError &e) {
        return fail(1, e.Text());
    }

    TProgressLine progress(err);
    const QLocale locale = QLocale::system();
    TDiskScanner scanner(&context);
    scanner.OnProgress = [&](const QString &path, qint64 files, qint64 dirs) {
        progress.Show(QStringLiteral("Scanning: %1 files, %2 folders  %3")
                          .arg(locale.toString(files), locale.toString(dirs), path));
    };
    progress.Show(QStringLiteral("Scanning %1").arg(folder));
    const qint64 started = QDateTime::currentSecsSinceEpoch();
    std::unique_ptr<TDirNode> root;
    try {
        scanner.ResetCounters();
        root = scanner.Scan(folder);
    } catch (const std::exception &e) {
        progress.Clear();
        return fail(
            1,
            QStringLiteral("the scan of %1 failed: %2").arg(folder, QString::fromUtf8(e.what())));
    }
    if (!root) {
        progress.Clear();
        return fail(1, QStringLiteral("the scan of %1 was cancelled").arg(folder));
    }

    progress.Show(QStringLiteral("Writing %1").arg(command.ExportFile));
    try {
        qs::savedscan::WriteSavedScan(*root, *file, qs::savedscan::TSavedScanInfo{{}, {}, started});
    } catch (const qs::savedscan::ESavedScanError &e) {
        progress.Clear();
        return fail(1, e.Text());
    }
    progress.Clear();
    // Marked in the file as well ("read_error"); the export itself succeeded.
    if (const qint64 unreadable = CountUnreadableFolders(*root); unreadable > 0) {
        Print(err,
              unreadable == 1 ? QStringLiteral("quiltspan: 1 folder could not be read")
                              : QStringLiteral("quiltspan: %1 folders could not be read")
                                    .arg(locale.toString(unreadable)),
              "", "\n");
    }
    if (progress.On()) {
        Print(err,
              QStringLiteral("%1 files, %2 folders, %3 bytes: written to %4")
                  .arg(locale.toString(root->TotalFiles), locale.toString(root->TotalDirs),
                       locale.toString(root->TotalSize), command.ExportFile),
              "", "\n");
    }
    return 0;
}

} // namespace qs::app
