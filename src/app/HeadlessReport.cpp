/*
 * Reads the two saved scans named on the command line, compares the old one with the new one, and
 * writes the change report to `out` as text or JSON. Both scans are read before anything is
 * compared, so a report is only written when both could be read. Each failure is a single line on
 * `err` and exit status 1.
 */
#include "HeadlessReport.h"

#include "compare/ChangeReport.h"
#include "platform/FileNames.h"
#include "platform/FolderLister.h"
#include "savedscan/SavedScan.h"

namespace qs::app {

namespace {

// Encodes the text back into the kernel's bytes, so a name decoded losslessly from the command
// line is written out as it came in. It flushes at once so the message is not held in a buffer.
void Print(std::FILE *err, const QString &text)
{
    const QByteArray bytes = qs::platform::EncodeFileName(text);
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), err);
    std::fflush(err);
}

} // namespace

int RunReport(const TCommandLine &command, std::FILE *out, std::FILE *err)
{
    using namespace qs::savedscan;
    qs::savedscan::TSavedScan scans[2];
    const QString files[2] = {command.CompareOld, command.CompareNew};
    for (int i = 0; i < 2; ++i) {
        // "-" is left out of the folder test because it names the standard input, not a path. A
        // folder is refused with a hint before ReadSavedScan tries to read it.
        if (files[i] != QStringLiteral("-") && qs::platform::FolderExists(files[i])) {
            Print(err, QStringLiteral("quiltspan: %1 is a folder; --report compares two saved "
                                      "scans (save a folder with --export first)\n")
                           .arg(files[i]));
            return 1;
        }
        try {
            // ReadSavedScan throws ESavedScanError. The first scan that fails ends the run, so
            // when the old scan cannot be read the new one is never opened.
            scans[i] = ReadSavedScan(files[i]);
        } catch (const ESavedScanError &e) {
            Print(err, QStringLiteral("quiltspan: cannot read %1: %2\n").arg(files[i], e.Text()));
            return 1;
        }
    }
    // The argument order matters: the old scan's root comes first and the new one's second. Each
    // DescribeSide takes the file name as given, the root folder, the saved timestamp and the
    // totals for the report's header.
    const qs::compare::TComparison comparison =
        qs::compare::Compare(*scans[0].Root, *scans[1].Root);
    const QByteArray report = qs::compare::ChangeReport(
        comparison, qs::compare::DescribeSide(files[0], *scans[0].Root, scans[0].Info.Timestamp),
        qs::compare::DescribeSide(files[1], *scans[1].Root, scans[1].Info.Timestamp),
        size_t(command.ReportTop),
        command.ReportJson ? qs::compare::TReportFormat::Json : qs::compare::TReportFormat::Text);
    // A short write or a failed flush, such as a closed pipe or a full disk, counts as a failure
    // and gives status 1.
    if (std::fwrite(report.constData(), 1, size_t(report.size()), out) != size_t(report.size()) ||
        std::fflush(out) != 0) {
        Print(err, QStringLiteral("quiltspan: cannot write the report\n"));
        return 1;
    }
    return 0;
}

} // namespace qs::app
