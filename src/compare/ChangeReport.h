// The report of a comparison for people and scripts, with no window: the totals
// of both scans, how many files were added, removed, grown and shrunk, and the
// folders and files that grew most and shrank most.
//
// The text form is aligned columns for a terminal or a mail from cron, in
// English (like --help): sizes as the window writes them, with a sign on
// changes, and names with every byte that is not printable UTF-8 (control
// characters, bytes that are not UTF-8) and the backslash written as \xHH and
// \\, so a name can neither break a line nor drive a terminal.
//
// The JSON form carries exact byte counts. Its strings are UTF-8; a byte of a
// name that is not UTF-8 is written as the escape \udcHH (HH the byte), the
// surrogate escape of the program's own names and of Python's
// "surrogateescape", so the exact bytes can be recovered.
#pragma once

#include "Comparison.h"

#include <QByteArray>
#include <QString>

namespace qs::compare {

// One of the two scans as the report describes it.
struct TReportSide
{
    QString File;         // the saved scan as named on the command line
    QString Folder;       // the folder it holds (the path of its top)
    qint64 Timestamp = 0; // when it was scanned, seconds since 1970 UTC; 0 when unknown
    qint64 Size = 0;
    qint64 Files = 0;
    qint64 Folders = 0;
};

// The side as it is described by a tree and what its file says about itself.
TReportSide DescribeSide(const QString &file, const TDirNode &root, qint64 timestamp);

enum class TReportFormat { Text, Json };

// The report, ending in a line feed. `top` is how many folders and files each
// list holds at most. Times in the text are local.
QByteArray ChangeReport(const TComparison &comparison, const TReportSide &oldSide,
                        const TReportSide &newSide, size_t top, TReportFormat format);

// A size as the window writes it (1023 B, 1.5 KB, 1.00 GB; a dot for the
// decimals), with "+" or "-" in front when `sign` is set and the size is not 0.
QString ReportSize(qint64 bytes, bool sign = false);

} // namespace qs::compare
