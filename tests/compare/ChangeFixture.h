// Small scan trees for comparisons, built in memory from a list of entries, and
// the pair of trees that every comparison test starts from: files and folders
// added, removed, grown, shrunk, renamed, renamed in letter case only and left
// alone, with names that are not UTF-8.
#pragma once

#include "scan/ScanModel.h"

#include <QStringList>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace qs::test {

struct TEntry
{
    std::string Path; // relative, '/'-separated raw bytes; a trailing '/' makes an empty folder
    qint64 Size = 0;
};

// A tree under `top` holding the entries, in their order.
std::unique_ptr<TDirNode> BuildTree(const QString &top, const std::vector<TEntry> &entries);

std::unique_ptr<TDirNode> OldFixture();
std::unique_ptr<TDirNode> NewFixture();

// A name or path with every byte that is not printable ASCII (and the
// backslash) as \xHH, for readable expectations.
QString Printable(const QString &text);

} // namespace qs::test

// Readable failure messages for Qt strings.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
