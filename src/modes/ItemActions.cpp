#include "ItemActions.h"

#include "platform/Desktop.h"
#include "scan/ScanModel.h"

#include <QSet>

using qs::platform::Desktop;

namespace {

// True when `inner` lies below the folder path `outer`.
bool IsBelow(const QString &inner, const QString &outer)
{
    if (!inner.startsWith(outer) || inner.size() == outer.size())
        return false;
    return outer.endsWith(u'/') || inner.at(outer.size()) == u'/';
}

} // namespace

const TDirNode *FindFolder(const TDirNode *node, const QString &path)
{
    while (node) {
        const QString own = node->FullPath();
        if (own == path)
            return node;
        const TDirNode *next = nullptr;
        for (const auto &child : node->Children) {
            const QString childPath = child->FullPath();
            if (childPath == path || IsBelow(path, childPath)) {
                next = child.get();
                break;
            }
        }
        node = next;
    }
    return nullptr;
}

QStringList PathsToRemove(const QStringList &Paths)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString &path : Paths) {
        if (path.isEmpty() || seen.contains(path))
            continue;
        seen.insert(path);
        kept.append(path);
    }
    // An item inside a listed folder goes with the folder.
    QStringList result;
    for (const QString &path : kept) {
        const bool below = std::any_of(kept.cbegin(), kept.cend(),
                                       [&](const QString &outer) { return IsBelow(path, outer); });
        if (!below)
            result.append(path);
    }
    return result;
}

bool DeletePaths(const QStringList &Paths, bool ToRecycleBin, const qs::platform::ScanRoots &Roots)
{
    const QStringList paths = PathsToRemove(Paths);
    if (paths.isEmpty())
        return false;
    // A path that is not absolute (the "(All Drives)" root) would be taken
    // relative to the current folder: nothing of the list is touched.
    for (const QString &path : paths)
        if (!path.startsWith(u'/'))
            return false;
    return ToRecycleBin ? Desktop().MoveToTrash(paths, Roots)
                        : Desktop().DeletePermanently(paths, Roots);
}

bool OpenFolderAndSelect(const QString &Path)
{
    return !Path.isEmpty() && Desktop().OpenFolderAndSelect(Path);
}

void TItemActions::Open(const QString &path) const
{
    Desktop().OpenItem(path);
}

void TItemActions::Reveal(const QString &path) const
{
    OpenFolderAndSelect(path);
}
