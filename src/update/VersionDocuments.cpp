/*
 * Reads the small version documents fetched from the site: splitting text into lines, parsing a
 * "latest/lowest" version line, showing a version number with its point, and reading a published
 * SHA-256 digest.
 */
#include "VersionDocuments.h"

namespace qs::update {

QStringList DocumentLines(const QByteArray &utf8)
{
    QString text = QString::fromUtf8(utf8);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    // "\r\n", a lone "\r" and a lone "\n" each end one line, so "a\r\n\r\nb" gives "a", "", "b"; a
    // final break adds no empty line, and empty input gives an empty list.
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

namespace {

std::optional<int> ParseDecimal(QStringView text)
{
    QStringView digits = text;
    if (digits.startsWith(u'+') || digits.startsWith(u'-'))
        digits = digits.mid(1);
    if (digits.isEmpty())
        return std::nullopt;
    // Only digits may follow one optional sign; toInt then still refuses values beyond int.
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<VersionLine> ParseVersionLine(QStringView line)
{
    const qsizetype slash = line.indexOf(u'/');
    if (slash < 0)
        return std::nullopt;
    const QStringView a = line.left(slash);
    const auto latest = ParseDecimal(a);
    const auto lowest = ParseDecimal(line.mid(slash + 1));
    if (!latest || !lowest)
        return std::nullopt;
    // The latest version keeps its text as written: "123/100" gives "123", 123 and 100.
    return VersionLine{a.toString(), *latest, *lowest};
}

QString DisplayVersion(QStringView versionText)
{
    QString shown = versionText.toString();
    // A point goes before the last digit: "123" becomes "12.3", "5" becomes ".5", and an empty
    // text becomes ".".
    shown.insert(qMax<qsizetype>(0, shown.size() - 1), u'.');
    return shown;
}

std::optional<QByteArray> ParsePublishedDigest(const QByteArray &document)
{
    // Takes the first word of the first line, as in "<64 hex digits>  quiltspan.exe"; 64 hex
    // digits decode to the 32 bytes of a SHA-256 digest.
    const QByteArray word =
        document.trimmed().split('\n').value(0).simplified().split(' ').value(0);
    if (word.size() != 64)
        return std::nullopt;
    for (char c : word) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex)
            return std::nullopt;
    }
    return QByteArray::fromHex(word);
}

} // namespace qs::update
