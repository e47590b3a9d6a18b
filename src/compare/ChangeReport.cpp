/*
 * Builds the report of what changed between two saved scans, as text or as JSON. ChangeReport
 * chooses the format. Both formats draw on the same TComparison: its summary counts, and its
 * LargestFolders and LargestFiles lists for growth and for loss, each limited to `top` entries.
 * Both also use the two TReportSide records that DescribeSide builds from each root. The text form
 * escapes names with PlainText, formats sizes with ReportSize and aligns columns with TTable. The
 * JSON form is appended byte by byte through TJsonOut, with raw byte counts and its own string
 * escaping.
 */
#include "ChangeReport.h"

#include "platform/FileNames.h"

#include <QDateTime>
#include <QStringList>
#include <algorithm>

namespace qs::compare {

namespace {

using TDirection = TComparison::TDirection;

// --- text ---------------------------------------------------------------------

// A name or path on one line of text: see the header.
QString PlainText(const QString &text)
{
    // Each UTF-16 unit is handled on its own. Units U+DC80 to U+DCFF carry a byte that is not
    // UTF-8 and print as that byte, so U+DCE9 becomes \xe9. Control characters and DEL print as
    // their code, so a tab becomes \x09. A backslash is doubled, so a real backslash in a name
    // cannot be read as the start of an escape.
    static const char kHex[] = "0123456789abcdef";
    QString out;
    out.reserve(text.size());
    // Takes a value below 256 and writes "\x" followed by its high nibble and then its low nibble
    // in lowercase hex.
    auto escape = [&out](unsigned byte) {
        out += QStringLiteral("\\x");
        out += QChar(kHex[byte >> 4]);
        out += QChar(kHex[byte & 15]);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u >= 0xDC80 && u <= 0xDCFF) // a byte that is not UTF-8
            escape(u - 0xDC00);
        else if (u < 0x20 || u == 0x7F)
            escape(u);
        else if (u == u'\\')
            out += QStringLiteral("\\\\");
        else
            out += QChar(u);
    }
    return out;
}

// QString::number supplies the minus sign and zero gets no sign, so 5 gives "+5", 0 gives "0" and
// -3 gives "-3".
QString SignedNumber(qint64 n)
{
    return n > 0 ? u'+' + QString::number(n) : QString::number(n);
}

// When PercentChange gives no value the cell reads "new". Otherwise it has two decimals and a plus
// sign for growth, so 12.5 gives "+12.50%".
QString PercentText(qint64 oldSize, qint64 newSize)
{
    const std::optional<double> percent = PercentChange(oldSize, newSize);
    if (!percent)
        return QStringLiteral("new");
    const QString digits = QString::number(*percent, 'f', 2);
    return (*percent > 0 ? QStringLiteral("+") : QString()) + digits + u'%';
}

// These words are also the JSON "kind" values, so changing one changes both formats. Unchanged
// breaks out of the switch to the final return, and so does any value outside the enum.
QString KindText(TChange kind)
{
    switch (kind) {
    case TChange::Added:
        return QStringLiteral("added");
    case TChange::Removed:
        return QStringLiteral("removed");
    case TChange::Grown:
        return QStringLiteral("grown");
    case TChange::Shrunk:
        return QStringLiteral("shrunk");
    case TChange::Unchanged:
        break;
    }
    return QStringLiteral("unchanged");
}

// A timestamp of zero or less reads "unknown", which matches the JSON null. Others are shown in
// local time to the minute.
QString TimeText(qint64 timestamp)
{
    if (timestamp <= 0)
        return QStringLiteral("unknown");
    return QDateTime::fromSecsSinceEpoch(timestamp).toString(QStringLiteral("yyyy-MM-dd hh:mm"));
}

// Rows of cells in columns: a column is right-aligned where `right` says so;
// the last column is not padded.
class TTable
{
public:
    // The length of `right` sets the number of columns. Every row must have no more cells than
    // `right` has entries, because widths are indexed by it.
    explicit TTable(std::vector<bool> right) : FRight(std::move(right)) {}
    void Add(QStringList row) { FRows.push_back(std::move(row)); }
    void AppendTo(QString &out, const QString &indent) const
    {
        // The first pass finds the widest cell in each column across all rows, the header row
        // included.
        std::vector<qsizetype> widths(FRight.size(), 0);
        for (const QStringList &row : FRows) {
            for (qsizetype c = 0; c < row.size(); ++c)
                widths[size_t(c)] = std::max(widths[size_t(c)], row[c].size());
        }
        for (const QStringList &row : FRows) {
            QString line = indent;
            for (qsizetype c = 0; c < row.size(); ++c) {
                const bool last = c + 1 == row.size();
                const qsizetype width = widths[size_t(c)];
                // A right-aligned cell is padded even when it is in the last column. A
                // left-aligned last cell is not padded, so a long path does not pad the shorter
                // lines.
                if (FRight[size_t(c)])
                    line += row[c].rightJustified(width);
                else
                    line += last ? row[c] : row[c].leftJustified(width);
                if (!last)
                    line += QStringLiteral("  ");
            }
            // An empty trailing cell leaves its separator and padding at the end of the line. For
            // example, the totals' "Change" row has no folder, and this loop strips what it leaves
            // behind.
            while (line.endsWith(u' '))
                line.chop(1);
            out += line + u'\n';
        }
    }

private:
    std::vector<bool> FRight;
    std::vector<QStringList> FRows;
};

// Lists the folders with the most growth or the most loss, depending on `direction`. The indices
// point into c.Folders(). An empty list is a single "…: none" line instead of a table.
void AppendFolders(QString &out, const TComparison &c, size_t top, TDirection direction)
{
    const std::vector<quint32> folders = c.LargestFolders(top, direction);
    const QString title = direction == TDirection::Growth
                              ? QStringLiteral("Folders that grew most")
                              : QStringLiteral("Folders that shrank most");
    if (folders.empty()) {
        out += title + QStringLiteral(": none\n");
        return;
    }
    out += title + QStringLiteral(":\n");
    TTable table({true, true, true, true, true, false, false});
    table.Add({QStringLiteral("Change"), QStringLiteral("Old size"), QStringLiteral("New size"),
               QStringLiteral("Change %"), QStringLiteral("Files"), QStringLiteral("Kind"),
               QStringLiteral("Folder")});
    for (const quint32 i : folders) {
        const TFolderDelta &f = c.Folders()[i];
        // The change column is signed. The Files column shows the change in the number of files,
        // not a count.
        table.Add({ReportSize(f.Delta(), true), ReportSize(f.OldSize), ReportSize(f.NewSize),
                   PercentText(f.OldSize, f.NewSize), SignedNumber(f.FilesDelta()),
                   KindText(f.Kind()), PlainText(c.FolderPath(i))});
    }
    table.AppendTo(out, QStringLiteral("  "));
}

// Works like AppendFolders, for files, without the percent and file-count columns. Its indices
// point into c.Files().
void AppendFiles(QString &out, const TComparison &c, size_t top, TDirection direction)
{
    const std::vector<quint32> files = c.LargestFiles(top, direction);
    const QString title = direction == TDirection::Growth
                              ? QStringLiteral("Files that grew most")
                              : QStringLiteral("Files that shrank most");
    if (files.empty()) {
        out += title + QStringLiteral(": none\n");
        return;
    }
    out += title + QStringLiteral(":\n");
    TTable table({true, true, true, false, false});
    table.Add({QStringLiteral("Change"), QStringLiteral("Old size"), QStringLiteral("New size"),
               QStringLiteral("Kind"), QStringLiteral("File")});
    for (const quint32 i : files) {
        const TFileDelta &f = c.Files()[i];
        table.Add({ReportSize(f.Delta(), true), ReportSize(f.OldSize), ReportSize(f.NewSize),
                   KindText(f.Kind), PlainText(c.FilePath(f))});
    }
    table.AppendTo(out, QStringLiteral("  "));
}

// Writes, in order: a heading line, a totals table with old, new and change rows, the summary
// counts, and then four lists separated by blank lines.
QByteArray TextReport(const TComparison &c, const TReportSide &o, const TReportSide &n, size_t top)
{
    QString out =
        QStringLiteral("Changes from %1 to %2\n\n").arg(PlainText(o.File), PlainText(n.File));
    TTable totals({false, false, true, true, true, false});
    totals.Add({QString(), QStringLiteral("Scanned"), QStringLiteral("Size"),
                QStringLiteral("Files"), QStringLiteral("Folders"), QStringLiteral("Folder")});
    for (const TReportSide *side : {&o, &n}) {
        totals.Add({side == &o ? QStringLiteral("Old") : QStringLiteral("New"),
                    TimeText(side->Timestamp), ReportSize(side->Size), QString::number(side->Files),
                    QString::number(side->Folders), PlainText(side->Folder)});
    }
    // The size difference uses SaturatingAdd, so extreme totals do not overflow. The file and
    // folder differences are plain subtraction.
    totals.Add({QStringLiteral("Change"), QString(),
                ReportSize(SaturatingAdd(n.Size, -o.Size), true), SignedNumber(n.Files - o.Files),
                SignedNumber(n.Folders - o.Folders), QString()});
    totals.AppendTo(out, QString());

    const TChangeSummary &s = c.Summary();
    // The removed and shrunk byte counts are negated here so that they print with a minus sign,
    // while added and grown print with a plus.
    out +=
        QStringLiteral("\nFiles: %1 added (%2), %3 removed (%4), %5 grown (%6), %7 shrunk (%8)\n")
            .arg(QString::number(s.AddedFiles), ReportSize(s.AddedBytes, true),
                 QString::number(s.RemovedFiles), ReportSize(-s.RemovedBytes, true),
                 QString::number(s.GrownFiles), ReportSize(s.GrownBytes, true),
                 QString::number(s.ShrunkFiles), ReportSize(-s.ShrunkBytes, true));
    out +=
        QStringLiteral("Folders: %1 added, %2 removed\n").arg(s.AddedFolders).arg(s.RemovedFolders);

    out += u'\n';
    AppendFolders(out, c, top, TDirection::Growth);
    out += u'\n';
    AppendFolders(out, c, top, TDirection::Loss);
    out += u'\n';
    AppendFiles(out, c, top, TDirection::Growth);
    out += u'\n';
    AppendFiles(out, c, top, TDirection::Loss);
    // The escapes above leave no byte to restore: the text is UTF-8 as it stands.
    return out.toUtf8();
}

// --- JSON ---------------------------------------------------------------------

class TJsonOut
{
public:
    // All methods append to one buffer. The caller writes every comma, brace and line break, and
    // Key writes the quoted key followed by ": ".
    void Raw(const char *text) { FOut += text; }
    void Number(qint64 n) { FOut += QByteArray::number(n); }
    void Key(const char *key)
    {
        String(QString::fromLatin1(key));
        FOut += ": ";
    }
    void String(const QString &text)
    {
        static const char kHex[] = "0123456789abcdef";
        FOut += '"';
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t u = text[i].unicode();
            const bool lead = QChar::isHighSurrogate(u) && i + 1 < text.size() &&
                              QChar::isLowSurrogate(text[i + 1].unicode());
            if (lead) { // a pair: one character beyond the first plane
                // The two halves of a pair are converted together; converting either half alone
                // would not produce the character.
                FOut += QStringView(text).mid(i, 2).toUtf8();
                ++i;
            } else if (u == u'"' || u == u'\\') {
                FOut += '\\';
                FOut += char(u);
            } else if (u < 0x20 || QChar::isSurrogate(u)) {
                FOut += "\\u";
                for (int shift = 12; shift >= 0; shift -= 4)
                    FOut += kHex[(u >> shift) & 15];
            } else {
                FOut += QStringView(text).mid(i, 1).toUtf8();
            }
        }
        FOut += '"';
    }
    // Moves the buffer out, so it is called once, after the last output.
    QByteArray Take() { return std::move(FOut); }

private:
    QByteArray FOut;
};

// Writes one side as an object on a single line. "scanned" is null when the timestamp is not
// positive.
void JsonSide(TJsonOut &j, const TReportSide &side)
{
    j.Raw("{");
    j.Key("file");
    j.String(side.File);
    j.Raw(", ");
    j.Key("folder");
    j.String(side.Folder);
    j.Raw(", ");
    j.Key("scanned");
    if (side.Timestamp > 0)
        j.Number(side.Timestamp);
    else
        j.Raw("null");
    j.Raw(", ");
    j.Key("size");
    j.Number(side.Size);
    j.Raw(", ");
    j.Key("files");
    j.Number(side.Files);
    j.Raw(", ");
    j.Key("folders");
    j.Number(side.Folders);
    j.Raw("}");
}

// Writes one indented line per category. `last` leaves out the trailing comma, so the final call
// must pass true.
void JsonCount(TJsonOut &j, const char *key, qint64 count, qint64 bytes, bool last = false)
{
    j.Raw("    ");
    j.Key(key);
    j.Raw("{");
    j.Key("count");
    j.Number(count);
    j.Raw(", ");
    j.Key("bytes");
    j.Number(bytes);
    j.Raw(last ? "}\n" : "},\n");
}

// Each entry is one object on its own line, indented by four spaces. An empty list gives "[]".
// Otherwise the closing bracket goes on its own line, indented by two spaces. The percent has two
// decimals, or is null when PercentChange gives no value.
void JsonFolders(TJsonOut &j, const TComparison &c, size_t top, TDirection direction)
{
    const std::vector<quint32> folders = c.LargestFolders(top, direction);
    j.Raw("[");
    for (size_t k = 0; k < folders.size(); ++k) {
        const TFolderDelta &f = c.Folders()[folders[k]];
        j.Raw(k ? ",\n    {" : "\n    {");
        j.Key("path");
        j.String(c.FolderPath(folders[k]));
        j.Raw(", ");
        j.Key("kind");
        j.String(KindText(f.Kind()));
        j.Raw(", ");
        j.Key("old_size");
        j.Number(f.OldSize);
        j.Raw(", ");
        j.Key("new_size");
        j.Number(f.NewSize);
        j.Raw(", ");
        j.Key("change");
        j.Number(f.Delta());
        j.Raw(", ");
        j.Key("percent");
        const std::optional<double> percent = PercentChange(f.OldSize, f.NewSize);
        if (percent)
            j.Raw(QByteArray::number(*percent, 'f', 2).constData());
        else
            j.Raw("null");
        j.Raw(", ");
        j.Key("old_files");
        j.Number(f.OldFiles);
        j.Raw(", ");
        j.Key("new_files");
        j.Number(f.NewFiles);
        j.Raw("}");
    }
    j.Raw(folders.empty() ? "]" : "\n  ]");
}

// Works like JsonFolders, for files, without the percent and file counts.
void JsonFiles(TJsonOut &j, const TComparison &c, size_t top, TDirection direction)
{
    const std::vector<quint32> files = c.LargestFiles(top, direction);
    j.Raw("[");
    for (size_t k = 0; k < files.size(); ++k) {
        const TFileDelta &f = c.Files()[files[k]];
        j.Raw(k ? ",\n    {" : "\n    {");
        j.Key("path");
        j.String(c.FilePath(f));
        j.Raw(", ");
        j.Key("kind");
        j.String(KindText(f.Kind));
        j.Raw(", ");
        j.Key("old_size");
        j.Number(f.OldSize);
        j.Raw(", ");
        j.Key("new_size");
        j.Number(f.NewSize);
        j.Raw(", ");
        j.Key("change");
        j.Number(f.Delta());
        j.Raw("}");
    }
    j.Raw(files.empty() ? "]" : "\n  ]");
}

// The keys are in a fixed order. The byte counts in "files_changed" are written as the summary
// holds them, without the negation the text report applies to removed and shrunk.
QByteArray JsonReport(const TComparison &c, const TReportSide &o, const TReportSide &n, size_t top)
{
    TJsonOut j;
    j.Raw("{\n  ");
    j.Key("old");
    JsonSide(j, o);
    j.Raw(",\n  ");
    j.Key("new");
    JsonSide(j, n);
    j.Raw(",\n  ");
    j.Key("change");
    j.Raw("{");
    j.Key("size");
    j.Number(SaturatingAdd(n.Size, -o.Size));
    j.Raw(", ");
    j.Key("files");
    j.Number(n.Files - o.Files);
    j.Raw(", ");
    j.Key("folders");
    j.Number(n.Folders - o.Folders);
    j.Raw("},\n  ");

    const TChangeSummary &s = c.Summary();
    j.Key("files_changed");
    j.Raw("{\n");
    JsonCount(j, "added", s.AddedFiles, s.AddedBytes);
    JsonCount(j, "removed", s.RemovedFiles, s.RemovedBytes);
    JsonCount(j, "grown", s.GrownFiles, s.GrownBytes);
    JsonCount(j, "shrunk", s.ShrunkFiles, s.ShrunkBytes, true);
    j.Raw("  },\n  ");
    j.Key("folders_changed");
    j.Raw("{");
    j.Key("added");
    j.Number(s.AddedFolders);
    j.Raw(", ");
    j.Key("removed");
    j.Number(s.RemovedFolders);
    j.Raw("},\n  ");

    j.Key("folders_grown");
    JsonFolders(j, c, top, TDirection::Growth);
    j.Raw(",\n  ");
    j.Key("folders_shrunk");
    JsonFolders(j, c, top, TDirection::Loss);
    j.Raw(",\n  ");
    j.Key("files_grown");
    JsonFiles(j, c, top, TDirection::Growth);
    j.Raw(",\n  ");
    j.Key("files_shrunk");
    JsonFiles(j, c, top, TDirection::Loss);
    j.Raw("\n}\n");
    return j.Take();
}

} // namespace

QString ReportSize(qint64 bytes, bool sign)
{
    constexpr qint64 kKB = 1024;
    constexpr qint64 kMB = kKB * 1024;
    constexpr qint64 kGB = kMB * 1024;
    constexpr qint64 kTB = kGB * 1024;
    QString prefix;
    quint64 magnitude = quint64(bytes);
    if (bytes < 0) {
        // The magnitude is found by unsigned negation, so even the most negative qint64 has a
        // magnitude it can hold.
        magnitude = quint64(0) - quint64(bytes);
        prefix = QStringLiteral("-");
    } else if (sign && bytes > 0) {
        prefix = QStringLiteral("+");
    }
    const auto fixed = [&](qint64 unit, int decimals, const char *suffix) {
        return prefix + QString::number(double(magnitude) / double(unit), 'f', decimals) +
               QLatin1String(suffix);
    };
    if (magnitude < quint64(kKB))
        return prefix + QString::number(magnitude) + QStringLiteral(" B");
    if (magnitude < quint64(kMB))
        return fixed(kKB, 1, " KB");
    if (magnitude < quint64(kGB))
        return fixed(kMB, 1, " MB");
    if (magnitude < quint64(kTB))
        return fixed(kGB, 2, " GB");
    return fixed(kTB, 2, " TB");
}

// Copies the root's totals. Folder is the root's full path, that is, the folder that was scanned.
TReportSide DescribeSide(const QString &file, const TDirNode &root, qint64 timestamp)
{
    TReportSide side;
    side.File = file;
    side.Folder = root.FullPath();
    side.Timestamp = timestamp;
    side.Size = root.TotalSize;
    side.Files = root.TotalFiles;
    side.Folders = root.TotalDirs;
    return side;
}

// Any format other than Json gives the text report.
QByteArray ChangeReport(const TComparison &comparison, const TReportSide &oldSide,
                        const TReportSide &newSide, size_t top, TReportFormat format)
{
    return format == TReportFormat::Json ? JsonReport(comparison, oldSide, newSide, top)
                                         : TextReport(comparison, oldSide, newSide, top);
}

} // namespace qs::compare
