/*
 * Answers questions about a finished comparison. Each folder record holds offsets and counts into
 * flat arrays: the child indexes, the changed files and one buffer of 0-terminated names, and this
 * code reads slices of those arrays. Paths are rebuilt by climbing parent indexes. The two
 * largest-change lists rank indexes of either array through one shared helper. Nothing here
 * modifies the comparison.
 */
#include "Comparison.h"

#include "platform/FileNames.h"

#include <algorithm>
#include <cstdlib>

namespace qs::compare {

namespace {

// The size of a change, for ordering: |delta| without overflow at the extremes.
quint64 Magnitude(qint64 delta)
{
    // Negating in unsigned arithmetic wraps modulo 2^64, so -5 gives 5 and the lowest qint64 gives
    // 2^63, a value a signed negation could not hold.
    return delta < 0 ? quint64(0) - quint64(delta) : quint64(delta);
}

bool Wanted(qint64 delta, TComparison::TDirection direction)
{
    switch (direction) {
    case TComparison::TDirection::Growth:
        return delta > 0;
    case TComparison::TDirection::Loss:
        return delta < 0;
    case TComparison::TDirection::Either:
        return delta != 0;
    }
    // Reached only for a value outside the three directions, and such a change is never wanted.
    return false;
}

// The indexes in [from, count) whose delta is wanted, the largest `limit` changes
// first; equal changes keep their order.
template <class DeltaOf>
std::vector<quint32> Largest(size_t from, size_t count, size_t limit,
                             TComparison::TDirection direction, DeltaOf deltaOf)
{
    std::vector<quint32> picked;
    for (size_t i = from; i < count; ++i) {
        if (Wanted(deltaOf(i), direction))
            picked.push_back(quint32(i));
    }
    // The index comparison makes the order strict and total, so partial_sort and sort, neither of
    // them stable, still give one defined order.
    auto larger = [&](quint32 a, quint32 b) {
        const quint64 ma = Magnitude(deltaOf(a)), mb = Magnitude(deltaOf(b));
        return ma != mb ? ma > mb : a < b;
    };
    // With a limit of 0 the partial sort covers nothing and the result is empty. A limit at or
    // above the number picked sorts everything.
    if (limit < picked.size()) {
        std::partial_sort(picked.begin(), picked.begin() + qsizetype(limit), picked.end(), larger);
        picked.resize(limit);
    } else {
        std::sort(picked.begin(), picked.end(), larger);
    }
    return picked;
}

} // namespace

TChange TFolderDelta::Kind() const
{
    if (!InOld)
        return TChange::Added;
    if (!InNew)
        return TChange::Removed;
    if (NewSize == OldSize)
        return TChange::Unchanged;
    return NewSize > OldSize ? TChange::Grown : TChange::Shrunk;
}

std::span<const quint32> TComparison::Children(quint32 folder) const
{
    const TFolderDelta &f = FFolders[folder];
    return std::span<const quint32>(FChildIds).subspan(f.FirstChild, f.ChildCount);
}

std::span<const TFileDelta> TComparison::FilesOf(quint32 folder) const
{
    const TFolderDelta &f = FFolders[folder];
    return std::span<const TFileDelta>(FFiles).subspan(f.FirstFile, f.FileCount);
}

std::string_view TComparison::FolderNameBytes(quint32 folder) const
{
    // The view runs from the name's offset to the 0 that AddName stored after it, so it spans
    // exactly that name's bytes.
    return FNames.data() + FFolders[folder].NameOffset;
}

QString TComparison::FolderName(quint32 folder) const
{
    return qs::platform::DecodeFileName(FolderNameBytes(folder));
}

std::string_view TComparison::FileNameBytes(const TFileDelta &file) const
{
    return FNames.data() + file.NameOffset;
}

QString TComparison::FileName(const TFileDelta &file) const
{
    return qs::platform::DecodeFileName(FileNameBytes(file));
}

QString TComparison::FolderPath(quint32 folder) const
{
    // Up to the nearest folder that exists now (or a name that is a path), then
    // down again by name.
    std::vector<quint32> chain;
    quint32 at = folder;
    QString path;
    for (;;) {
        const TFolderDelta &f = FFolders[at];
        // A folder still in the new tree takes the new tree's own full path, which also covers the
        // top.
        if (f.Now) {
            path = f.Now->FullPath();
            break;
        }
        const std::string_view name = FolderNameBytes(at);
        // A name beginning with '/' is already a whole path, as the matcher stores for folders
        // that keep their own, so climbing stops there.
        if (f.Parent == kNoFolder || name.starts_with('/')) {
            path = qs::platform::DecodeFileName(name);
            break;
        }
        chain.push_back(at);
        at = f.Parent;
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // Skipping the slash when the path already ends in one keeps a base of / from becoming //.
        if (!path.endsWith(u'/'))
            path += u'/';
        qs::platform::AppendDecodedFileName(path, FolderNameBytes(*it));
    }
    return path;
}

QString TComparison::FilePath(const TFileDelta &file) const
{
    QString path = FolderPath(file.Folder);
    if (!path.endsWith(u'/'))
        path += u'/';
    qs::platform::AppendDecodedFileName(path, FileNameBytes(file));
    return path;
}

std::vector<quint32> TComparison::LargestFiles(size_t count, TDirection direction) const
{
    return Largest(0, FFiles.size(), count, direction,
                   [this](size_t i) { return FFiles[i].Delta(); });
}

std::vector<quint32> TComparison::LargestFolders(size_t count, TDirection direction) const
{
    // Starting at 1 leaves the top out of the folder ranking.
    return Largest(1, FFolders.size(), count, direction,
                   [this](size_t i) { return FFolders[i].Delta(); });
}

std::optional<double> PercentChange(qint64 oldSize, qint64 newSize)
{
    if (oldSize == 0)
        return newSize == 0 ? std::optional<double>(0.0) : std::nullopt;
    // Example: from 200 to 300 bytes gives 50.0, and from 200 to 100 bytes gives -50.0.
    return (double(newSize) - double(oldSize)) / double(oldSize) * 100.0;
}

} // namespace qs::compare
