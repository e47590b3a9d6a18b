/*
 * Walks the old and new trees together on an explicit stack of steps rather than by recursion,
 * building the comparison's folder records, changed files and names. Entering a folder creates its
 * record, matches its files and pushes a leave step beneath its sub-folders' steps. Leaving a
 * folder folds its gained and lost bytes into its parent and drops the record if nothing beneath
 * it changed. Files and sub-folders are paired the same way: pairwise while names agree, then
 * through a linear-probing table over the rest of the old listing. The child index lists are built
 * from parent links after the walk.
 */
#include "TreeMatcher.h"

#include "platform/FileNames.h"

#include <algorithm>
#include <bit>
#include <functional>

namespace qs::compare {

namespace {

// Empty listings stand in for a missing side, so an added or removed folder goes through the same
// matching loops and every one of its entries lands on the side that exists.
const std::vector<TFileLeaf> kNoLeaves;
const std::vector<std::unique_ptr<TDirNode>> kNoChildren;

TChange SizeChange(qint64 oldSize, qint64 newSize)
{
    if (newSize == oldSize)
        return TChange::Unchanged;
    return newSize > oldSize ? TChange::Grown : TChange::Shrunk;
}

} // namespace

TComparison Compare(const TDirNode &oldRoot, const TDirNode &newRoot, const TScanContext *context)
{
    return TTreeMatcher(context).Run(oldRoot, newRoot);
}

TComparison TTreeMatcher::Run(const TDirNode &oldRoot, const TDirNode &newRoot)
{
    // The top has no parent record, and its old and new trees are paired whatever their paths.
    FSteps.push_back({&oldRoot, &newRoot, TComparison::kNoFolder, 0, false});
    size_t polled = 0;
    while (!FSteps.empty()) {
        const TStep step = FSteps.back();
        FSteps.pop_back();
        if (step.Leave) {
            Leave(step.Record);
            continue;
        }
        // Only entered folders are counted, and the context is asked on every 64th one. A stop
        // discards all progress and returns an empty comparison marked as cancelled.
        if (FContext && ++polled % 64 == 0 && FContext->IsCancelled()) {
            TComparison cancelled;
            cancelled.FCancelled = true;
            return cancelled;
        }
        Enter(step);
    }

    // The sub-folders of each folder, in the order of the records.
    std::vector<TFolderDelta> &folders = FOut.FFolders;
    // Every record's parent has a lower index. A counting pass, a running sum and a fill therefore
    // lay out each folder's children contiguously in record order. Example: parents 0, 1, 0 for
    // records 1, 2, 3 give FirstChild 0, 2, 3, 3 and the child list [1, 3, 2].
    for (size_t i = 1; i < folders.size(); ++i)
        ++folders[folders[i].Parent].ChildCount;
    quint32 next = 0;
    for (TFolderDelta &folder : folders) {
        folder.FirstChild = next;
        next += folder.ChildCount;
        // ChildCount is reset so the fill loop below can use it as a cursor; by the end of that
        // loop it holds the count again.
        folder.ChildCount = 0;
    }
    FOut.FChildIds.resize(next);
    for (size_t i = 1; i < folders.size(); ++i) {
        TFolderDelta &parent = folders[folders[i].Parent];
        FOut.FChildIds[parent.FirstChild + parent.ChildCount++] = quint32(i);
    }
    folders.shrink_to_fit();
    FOut.FFiles.shrink_to_fit();
    FOut.FNames.shrink_to_fit();
    return std::move(FOut);
}

void TTreeMatcher::Enter(const TStep &step)
{
    // The record's index is its position before the push. The leave step and the sub-folders'
    // steps refer to the folder by this index.
    const auto record = quint32(FOut.FFolders.size());
    TFolderDelta folder;
    folder.Parent = step.Parent;
    folder.Now = step.New;
    folder.InOld = step.Old != nullptr;
    folder.InNew = step.New != nullptr;
    if (step.Old) {
        folder.OldSize = step.Old->TotalSize;
        folder.OldFiles = step.Old->TotalFiles;
    }
    if (step.New) {
        folder.NewSize = step.New->TotalSize;
        folder.NewFiles = step.New->TotalFiles;
    }
    std::string scratch;
    // The top is named by the new tree's full path, encoded back to bytes. Every other folder is
    // named by its matching key, taken from the new side when that side exists.
    if (step.Parent == TComparison::kNoFolder) {
        const QByteArray path = qs::platform::EncodeFileName(step.New->FullPath());
        folder.NameOffset = AddName(std::string_view(path.constData(), size_t(path.size())));
    } else {
        folder.NameOffset = AddName(FolderKey(step.New ? *step.New : *step.Old, scratch));
    }
    FOut.FFolders.push_back(folder);
    // These counts are never undone, because Leave keeps every folder that is missing from either
    // tree.
    if (!folder.InOld)
        ++FOut.FSummary.AddedFolders;
    if (!folder.InNew)
        ++FOut.FSummary.RemovedFolders;

    // The leave step is pushed first so it sits beneath all the sub-folder steps and is popped
    // only after the whole subtree. Matching files before pushing children keeps this folder's
    // changed files contiguous, ahead of any descendant's files.
    FSteps.push_back({nullptr, nullptr, 0, record, true});
    MatchFiles(step.Old, step.New, record);
    PushChildren(step.Old, step.New, record);
}

void TTreeMatcher::Leave(quint32 record)
{
    std::vector<TFolderDelta> &folders = FOut.FFolders;
    const TFolderDelta &folder = folders[record];
    // The top is never dropped and has no parent to fold into, so index 0 stays the top.
    if (folder.Parent == TComparison::kNoFolder)
        return;
    TFolderDelta &parent = folders[folder.Parent];
    // If nothing beneath the folder changed, both of its sums are 0, so folding them in before the
    // drop test adds nothing.
    parent.Gained = SaturatingAdd(parent.Gained, folder.Gained);
    parent.Lost = SaturatingAdd(parent.Lost, folder.Lost);
    // Nothing beneath it changed: no record came after it, none of its own
    // files changed, and it is in both trees.
    if (record + 1 == folders.size() && folder.FileCount == 0 && folder.InOld && folder.InNew) {
        // Being the last record means every descendant record was already dropped. With no changed
        // files of its own, the folder's name is then the last one in the buffer, so truncating at
        // its offset removes exactly that name.
        FOut.FNames.resize(folder.NameOffset);
        folders.pop_back();
    }
}

quint32 TTreeMatcher::AddName(std::string_view name)
{
    const auto offset = quint32(FOut.FNames.size());
    FOut.FNames.append(name);
    FOut.FNames.push_back('\0');
    return offset;
}

void TTreeMatcher::AddFile(quint32 record, std::string_view name, qint64 oldSize, qint64 newSize,
                           TChange kind)
{
    TFileDelta file;
    file.OldSize = oldSize;
    file.NewSize = newSize;
    file.Folder = record;
    file.NameOffset = AddName(name);
    file.Kind = kind;
    FOut.FFiles.push_back(file);

    TFolderDelta &folder = FOut.FFolders[record];
    // A folder's Gained and Lost start with its own files here, and Leave adds in each
    // sub-folder's sums once that sub-folder is done. Example: a file going from 100 to 40 bytes
    // adds 60 to both Lost and ShrunkBytes.
    const qint64 delta = file.Delta();
    if (delta > 0)
        folder.Gained = SaturatingAdd(folder.Gained, delta);
    else
        folder.Lost = SaturatingAdd(folder.Lost, -delta);
    TChangeSummary &s = FOut.FSummary;
    switch (kind) {
    case TChange::Added:
        ++s.AddedFiles;
        s.AddedBytes = SaturatingAdd(s.AddedBytes, newSize);
        break;
    case TChange::Removed:
        ++s.RemovedFiles;
        s.RemovedBytes = SaturatingAdd(s.RemovedBytes, oldSize);
        break;
    case TChange::Grown:
        ++s.GrownFiles;
        s.GrownBytes = SaturatingAdd(s.GrownBytes, delta);
        break;
    case TChange::Shrunk:
        ++s.ShrunkFiles;
        s.ShrunkBytes = SaturatingAdd(s.ShrunkBytes, -delta);
        break;
    case TChange::Unchanged:
        break;
    }
}

std::string_view TTreeMatcher::FolderKey(const TDirNode &dir, std::string &scratch) const
{
    // A key stored in `scratch` stays valid only until that string is next assigned or moved,
    // which is why callers give each key that must stay alive its own string.
    if (!dir.HasOwnPath())
        return dir.NameBytes();
    const QByteArray path = qs::platform::EncodeFileName(dir.FullPath());
    scratch.assign(path.constData(), size_t(path.size()));
    return scratch;
}

void TTreeMatcher::BuildTable()
{
    // The table size is a power of two at least twice the key count, so a mask replaces the
    // modulus and at least half the slots stay empty, which ends every probe. Example: 5 keys give
    // 16 slots and 20 keys give 64.
    const size_t size = std::bit_ceil(std::max<size_t>(16, FOldKeys.size() * 2));
    FTable.assign(size, 0);
    const size_t mask = size - 1;
    for (size_t i = 0; i < FOldKeys.size(); ++i) {
        size_t slot = std::hash<std::string_view>{}(FOldKeys[i]) & mask;
        while (FTable[slot] != 0)
            slot = (slot + 1) & mask;
        // Entries are stored as index + 1 so that 0 can mark an empty slot.
        FTable[slot] = quint32(i + 1);
    }
}

qint64 TTreeMatcher::Find(std::string_view key)
{
    const size_t mask = FTable.size() - 1;
    for (size_t slot = std::hash<std::string_view>{}(key)&mask; FTable[slot] != 0;
         slot = (slot + 1) & mask) {
        const size_t i = FTable[slot] - 1;
        // Matched entries are passed over, so each old entry pairs with at most one new name even
        // when the old listing repeats a name.
        if (!FMatched[i] && FOldKeys[i] == key)
            return qint64(i);
    }
    return -1;
}

void TTreeMatcher::MatchFiles(const TDirNode *oldDir, const TDirNode *newDir, quint32 record)
{
    const std::vector<TFileLeaf> &olds = oldDir ? oldDir->Leaves : kNoLeaves;
    const std::vector<TFileLeaf> &news = newDir ? newDir->Leaves : kNoLeaves;
    // The file count is taken before any AddFile, so the range set below covers exactly this
    // folder's files.
    const auto first = quint32(FOut.FFiles.size());

    // Pairwise while the two listings agree.
    size_t same = 0;
    // When the two listings are identical, this loop consumes both and no table is built.
    for (const size_t common = std::min(olds.size(), news.size()); same < common; ++same) {
        const std::string_view name = news[same].NameBytes();
        if (olds[same].NameBytes() != name)
            break;
        const TChange kind = SizeChange(olds[same].Size, news[same].Size);
        if (kind != TChange::Unchanged)
            AddFile(record, name, olds[same].Size, news[same].Size, kind);
    }

    if (same < olds.size() || same < news.size()) {
        FOldKeys.clear();
        // The keys view names held by the old tree, and a key's index counts from `same` in the
        // old listing.
        for (size_t i = same; i < olds.size(); ++i)
            FOldKeys.push_back(olds[i].NameBytes());
        FMatched.assign(FOldKeys.size(), false);
        if (!FOldKeys.empty())
            BuildTable();
        for (size_t i = same; i < news.size(); ++i) {
            const std::string_view name = news[i].NameBytes();
            // With no old names left, no table was built for this folder and FTable may still hold
            // an earlier folder's entries, so the lookup is skipped and the file counts as added.
            const qint64 found = FOldKeys.empty() ? -1 : Find(name);
            if (found < 0) {
                AddFile(record, name, 0, news[i].Size, TChange::Added);
                continue;
            }
            FMatched[size_t(found)] = true;
            const qint64 oldSize = olds[same + size_t(found)].Size;
            const TChange kind = SizeChange(oldSize, news[i].Size);
            if (kind != TChange::Unchanged)
                AddFile(record, name, oldSize, news[i].Size, kind);
        }
        // Old files that no new name claimed are removed. They are reported after the new
        // listing's entries, in old-listing order.
        for (size_t i = 0; i < FOldKeys.size(); ++i) {
            if (!FMatched[i])
                AddFile(record, FOldKeys[i], olds[same + i].Size, 0, TChange::Removed);
        }
    }

    TFolderDelta &folder = FOut.FFolders[record];
    folder.FirstFile = first;
    folder.FileCount = quint32(FOut.FFiles.size() - first);
}

void TTreeMatcher::PushChildren(const TDirNode *oldDir, const TDirNode *newDir, quint32 record)
{
    const auto &olds = oldDir ? oldDir->Children : kNoChildren;
    const auto &news = newDir ? newDir->Children : kNoChildren;
    // The steps are taken from the back: push in reverse so that the first
    // sub-folder is walked first.
    size_t same = 0;
    std::string oldScratch, newScratch;
    for (const size_t common = std::min(olds.size(), news.size()); same < common; ++same) {
        // Two scratch strings are needed because both keys must stay alive for the comparison.
        if (FolderKey(*olds[same], oldScratch) != FolderKey(*news[same], newScratch))
            break;
    }
    const size_t firstStep = FSteps.size();
    for (size_t i = 0; i < same; ++i)
        FSteps.push_back({olds[i].get(), news[i].get(), record, 0, false});

    if (same < olds.size() || same < news.size()) {
        FPathKeys.clear();
        // The reserve equals the number of emplace_back calls below, so the vector never
        // reallocates. A reallocation would move the strings that earlier keys in FOldKeys view,
        // and a short string's bytes move with it.
        FPathKeys.reserve(olds.size() + news.size() - 2 * same);
        FOldKeys.clear();
        for (size_t i = same; i < olds.size(); ++i) {
            FPathKeys.emplace_back();
            FOldKeys.push_back(FolderKey(*olds[i], FPathKeys.back()));
        }
        FMatched.assign(FOldKeys.size(), false);
        if (!FOldKeys.empty())
            BuildTable();
        for (size_t i = same; i < news.size(); ++i) {
            FPathKeys.emplace_back();
            const std::string_view key = FolderKey(*news[i], FPathKeys.back());
            const qint64 found = FOldKeys.empty() ? -1 : Find(key);
            const TDirNode *old = nullptr;
            if (found >= 0) {
                FMatched[size_t(found)] = true;
                old = olds[same + size_t(found)].get();
            }
            // A new sub-folder with no old match is walked with only its new side, so everything
            // beneath it comes out as added.
            FSteps.push_back({old, news[i].get(), record, 0, false});
        }
        for (size_t i = 0; i < FOldKeys.size(); ++i) {
            if (!FMatched[i])
                FSteps.push_back({olds[same + i].get(), nullptr, record, 0, false});
        }
    }
    // Reversing only the steps pushed here leaves the folder's leave step and earlier steps in
    // place. The new steps are then popped in push order: paired sub-folders first, then the rest
    // of the new listing, then the removed ones.
    std::reverse(FSteps.begin() + qsizetype(firstStep), FSteps.end());
}

} // namespace qs::compare
