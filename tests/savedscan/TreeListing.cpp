/*
 * Turns a scan tree into sorted text lines so that tests compare two trees in one assertion.
 * TreeListing walks the tree with an explicit stack of node and relative path and writes a folder
 * line, then one line per leaf and per skipped entry, then queues the children. The lines are
 * sorted at the end, so the result does not depend on walk order or child order. Printable writes
 * names as their file-system bytes, escaping any byte that could be ambiguous.
 */
#include "TreeListing.h"

#include "platform/FileNames.h"

#include <vector>

namespace qs::test {

namespace {

// Printable ASCII is kept and any other byte becomes \xHH; for example a tab becomes \x09. The
// backslash is escaped too, so an escape can never be confused with a name's own characters.
QString Printable(const QString &name)
{
    const QByteArray bytes = qs::platform::EncodeFileName(name);
    QString out;
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x20 && b < 0x7F && b != '\\')
            out += QChar(b);
        else
            out += QStringLiteral("\\x%1").arg(b, 2, 16, QLatin1Char('0'));
    }
    return out;
}

} // namespace

QStringList TreeListing(const TDirNode &root, TListingTimes times)
{
    QStringList lines;
    // The top gets the relative path ".", and each child's path is its parent's path plus "/" and
    // its name.
    std::vector<std::pair<const TDirNode *, QString>> pending{{&root, QStringLiteral(".")}};
    while (!pending.empty()) {
        auto [node, path] = pending.back();
        pending.pop_back();
        QString folder = QStringLiteral("D %1 size=%2 files=%3 dirs=%4 exts=%5")
                             .arg(path)
                             .arg(node->TotalSize)
                             .arg(node->TotalFiles)
                             .arg(node->TotalDirs)
                             .arg(node->ExtStats().Count());
        if (node->OwnSize() != 0 || node->OwnDiskSize() != 0)
            folder += QStringLiteral(" own=%1/%2").arg(node->OwnSize()).arg(node->OwnDiskSize());
        if (node->ReadFailed())
            folder += QStringLiteral(" unread");
        lines << folder;
        for (TFileLeaf &leaf : const_cast<TDirNode *>(node)->Leaves) {
            // A time of 0, or TListingTimes::None, lists 0. Otherwise the 100-nanosecond ticks are
            // divided down and shifted to Unix seconds, so a time made by
            // FileTimeFromUnix(1700000000, 999999999) lists as 1700000000.
            const qint64 seconds =
                leaf.ModifiedFT == 0 || times == TListingTimes::None
                    ? 0
                    : static_cast<qint64>(leaf.ModifiedFT / 10000000ULL) - 11644473600LL;
            QString file = QStringLiteral("F %1/%2 %3 %4 %5")
                               .arg(path, Printable(leaf.Name()))
                               .arg(leaf.Size)
                               .arg(seconds)
                               .arg(leaf.Ext());
            const TFileDetails d = leaf.Details();
            // This is the size the folder's size choice does not show: the apparent size when it
            // shows sizes on disk, and the disk size otherwise.
            const qint64 notShown =
                node->SizeChoice().Kind == TSizeKind::OnDisk ? d.Size : d.DiskSize;
            if (notShown != 0)
                file += QStringLiteral(" other=%1").arg(notShown);
            if (d.Links > 1)
                file +=
                    QStringLiteral(" links=%1%2")
                        .arg(d.Links)
                        .arg(d.AtAnotherName ? QStringLiteral(" counted-elsewhere") : QString());
            if (!d.IsRegular())
                file += QStringLiteral(" type=%1").arg(d.Type, 0, 8);
            lines << file;
        }
        for (const TSkippedEntry &e : node->SkippedEntries()) {
            // Indexed by the kind's value, so the order of these names follows TSkippedKind.
            static const char *const kKinds[] = {"link",   "special", "excluded",  "otherfs",
                                                 "kernfs", "frmlnk",  "unreadable"};
            lines << QStringLiteral("S %1/%2 %3 %4 %5")
                         .arg(path, Printable(qs::platform::DecodeFileName(e.Name)))
                         .arg(QLatin1String(kKinds[int(e.Kind)]))
                         .arg(e.Size)
                         .arg(e.DiskSize);
        }
        for (const auto &child : node->Children) {
            // A child with its own path, such as a drive top under the all-drives root, is listed
            // by its full path instead of its name.
            const QString name = child->HasOwnPath() ? child->FullPath() : Printable(child->Name());
            pending.emplace_back(child.get(), path + u'/' + name);
        }
    }
    // Sorting makes listings of trees with the same contents equal whatever order the children
    // were added in.
    lines.sort();
    return lines;
}

} // namespace qs::test
