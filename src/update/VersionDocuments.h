// Reading the two small documents that the vendor's web site publishes for the
// new-version check (the version line and the change list) and the SHA-256
// digest published beside the installer. Pure text handling, no network.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace qs::update {

// Splits a downloaded UTF-8 document into lines. CR LF, LF and CR all end a line; a
// break at the very end does not start another line; a leading byte-order mark is dropped.
QStringList DocumentLines(const QByteArray &utf8);

// The first line of the version document, "A/B": the latest version A and the lowest
// version still allowed to run B.
struct VersionLine
{
    QString latestText;    // A as written, for its display form
    int latest = 0;        // A
    int lowestAllowed = 0; // B
};

// Splits at the first '/'; both halves must be decimal integers (an optional sign, then digits).
std::optional<VersionLine> ParseVersionLine(QStringView line);

// "25" gives "2.5", "100" gives "10.0", "5" gives ".5": a '.' before the last character.
QString DisplayVersion(QStringView versionText);

// The 32-byte digest from a published ".sha256" document: its first word, 64 hex digits
// (the form that sha256sum writes, "digest  name", is accepted).
std::optional<QByteArray> ParsePublishedDigest(const QByteArray &document);

} // namespace qs::update
