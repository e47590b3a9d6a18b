// What changed between two scans of the same place: an old tree (the baseline,
// usually a saved scan) and a new one.
//
// Terminology: an entry is "in both" when the same path (the raw bytes of every
// name from the top down) exists in both trees; the two tops are taken as the
// same folder whatever their paths. A file in both has "grown" or "shrunk" when
// its size differs; a file only in the new tree is "added", one only in the old
// tree "removed", so a rename is a removal plus an addition. A folder is
// compared by its totals.
//
// The comparison keeps only what changed, and keeps it without the old tree:
// the folders with a change somewhere beneath them (with both totals), and the
// changed files (with both sizes and their names). The old tree may be freed
// as soon as Compare returns; folders that exist now point into the new tree,
// which must outlive the comparison (its folders may be re-sorted, its files
// may move: nothing here points at a file).
#pragma once

#include "scan/ScanModel.h"

#include <QString>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qs::compare {

enum class TChange : quint8 { Unchanged, Added, Removed, Grown, Shrunk };

// A folder of either tree with a change beneath it (or the top).
struct TFolderDelta
{
    qint64 OldSize = 0;
    qint64 NewSize = 0;
    qint64 OldFiles = 0;
    qint64 NewFiles = 0;
    // Bytes that the changed files beneath gained (added files whole, grown
    // files by their growth) and lost (removed files whole, shrunk files by
    // what they lost). NewSize - OldSize = Gained - Lost.
    qint64 Gained = 0;
    qint64 Lost = 0;
    // The folder in the new tree; nullptr for a removed folder.
    const TDirNode *Now = nullptr;
    quint32 Parent = 0;     // the containing folder's index; the top's is kNoFolder
    quint32 NameOffset = 0; // of its name in the comparison's names
    quint32 FirstChild = 0; // of its sub-folders in the comparison's child list
    quint32 ChildCount = 0;
    quint32 FirstFile = 0; // of its own changed files in Files()
    quint32 FileCount = 0;
    bool InOld = false;
    bool InNew = false;

    qint64 Delta() const { return SaturatingAdd(NewSize, -OldSize); }
    qint64 FilesDelta() const { return NewFiles - OldFiles; }
    TChange Kind() const;
};

// A file whose size differs, or that exists in one tree only.
struct TFileDelta
{
    qint64 OldSize = 0; // 0 for an added file
    qint64 NewSize = 0; // 0 for a removed file
    quint32 Folder = 0; // its folder's index
    quint32 NameOffset = 0;
    TChange Kind = TChange::Unchanged;

    qint64 Delta() const { return SaturatingAdd(NewSize, -OldSize); }
};

// Counts and bytes of the changed files by kind. Bytes are what each kind adds
// (added, grown) or takes away (removed, shrunk), all positive.
struct TChangeSummary
{
    qint64 AddedFiles = 0, AddedBytes = 0;
    qint64 RemovedFiles = 0, RemovedBytes = 0;
    qint64 GrownFiles = 0, GrownBytes = 0;
    qint64 ShrunkFiles = 0, ShrunkBytes = 0;
    qint64 AddedFolders = 0, RemovedFolders = 0;
};

class TComparison
{
public:
    static constexpr quint32 kNoFolder = 0xFFFFFFFFu;
    // Which way a list of the largest changes goes.
    enum class TDirection { Growth, Loss, Either };

    // True when Compare was stopped before it finished; nothing else is set then.
    bool Cancelled() const { return FCancelled; }

    // Index 0 is the top; a folder comes before everything beneath it.
    const std::vector<TFolderDelta> &Folders() const { return FFolders; }
    const TFolderDelta &Top() const { return FFolders.front(); }
    // The sub-folders of a folder that hold changes, as indexes.
    std::span<const quint32> Children(quint32 folder) const;
    // Every changed file, grouped by folder.
    const std::vector<TFileDelta> &Files() const { return FFiles; }
    std::span<const TFileDelta> FilesOf(quint32 folder) const;
    const TChangeSummary &Summary() const { return FSummary; }

    // Names as the kernel's bytes, and as the program shows them. A sub-folder
    // of a top that stands for several (as "(All Drives)") is named by its path.
    std::string_view FolderNameBytes(quint32 folder) const;
    QString FolderName(quint32 folder) const;
    std::string_view FileNameBytes(const TFileDelta &file) const;
    QString FileName(const TFileDelta &file) const;
    // Full paths: a folder that exists now as the new tree names it, a removed
    // one as the path it had.
    QString FolderPath(quint32 folder) const;
    QString FilePath(const TFileDelta &file) const;

    // The `count` files (or folders below the top) with the largest changes in
    // the given direction, largest first, as indexes into Files() (Folders()).
    // Growth takes only changes above 0, Loss only those below, Either orders
    // all by size of the change.
    std::vector<quint32> LargestFiles(size_t count, TDirection direction) const;
    std::vector<quint32> LargestFolders(size_t count, TDirection direction) const;

private:
    friend class TTreeMatcher;
    std::vector<TFolderDelta> FFolders;
    std::vector<TFileDelta> FFiles;
    std::vector<quint32> FChildIds;
    std::string FNames; // each name's bytes and a 0
    TChangeSummary FSummary;
    bool FCancelled = false;
};

// Compares two trees. `context`, when given, is polled for cancellation.
TComparison Compare(const TDirNode &oldRoot, const TDirNode &newRoot,
                    const TScanContext *context = nullptr);

// The change as a percentage of the old size; none when the old size is 0 and
// the new one is not (a growth from nothing has no percentage).
std::optional<double> PercentChange(qint64 oldSize, qint64 newSize);

} // namespace qs::compare
