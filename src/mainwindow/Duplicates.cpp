#include "Duplicates.h"

#include "platform/TextKeys.h"
#include "treemap/ColorHash.h"

#include <algorithm>

void TDuplicates::Clear()
{
    // The maps point at the groups: empty them first.
    ColorByFileUpper.clear();
    GroupByFileUpper.clear();
    Groups.clear();
}

QString MakeDupKey(const TFileLeaf &leaf)
{
    return qs::platform::PathKey(leaf.Name()) + u'|' + QString::number(leaf.Size);
}

TColor DupColorFromKey(QStringView key)
{
    return qs::treemap::ColorFromKey(key);
}

namespace {

qint64 TotalOf(const TDupGroup &group)
{
    return SaturatingMul(qint64(group.Files.size()), group.Size);
}

// 64-bit FNV-1a over the upper-cased code units of a file's name: the name part
// of its duplicate key, without building the key.
quint64 UpperNameHash(const TFileLeaf &leaf)
{
    quint64 h = 0xCBF29CE484222325ull;
    for (QChar c : leaf.Name()) {
        const QChar u = c.isSurrogate() ? c : c.toUpper();
        h = (h ^ u.unicode()) * 0x100000001B3ull;
    }
    return h;
}

struct TCandidate
{
    qint64 Size;
    quint64 NameHash;
    quint32 Index; // into the file list
};

} // namespace

bool BuildDuplicateGroups(const std::vector<TFileLeaf *> &files, TDuplicates &out,
                          const TDupProgress &progress)
{
    out.Clear();
    const qsizetype n = qsizetype(files.size());
    // Files with equal size and name hash sort next to each other, in list
    // order; one sort of small records replaces a hash map with a key string per
    // file, which on millions of files costs more to build and to free.
    std::vector<TCandidate> candidates;
    candidates.reserve(files.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (const TFileLeaf *leaf = files[size_t(i)])
            candidates.push_back(TCandidate{leaf->Size, UpperNameHash(*leaf), quint32(i)});
        if (i % kDupProgressStep == 0 && i != n - 1 && progress && !progress(i + 1, n))
            return false;
    }
    std::sort(candidates.begin(), candidates.end(), [](const TCandidate &a, const TCandidate &b) {
        if (a.Size != b.Size)
            return a.Size < b.Size;
        if (a.NameHash != b.NameHash)
            return a.NameHash < b.NameHash;
        return a.Index < b.Index;
    });
    // The last progress point comes after the sort, so messages run once more
    // before the groups are made.
    if (n > 0 && progress && !progress(n, n))
        return false;

    // Each run of equal size and hash holds one or more keys (a hash collision
    // splits it); every key met twice or more is a group, its files in list order.
    struct TFound
    {
        quint32 SecondIndex; // the file that completes the first pair
        std::unique_ptr<TDupGroup> Group;
    };
    std::vector<TFound> found;
    for (size_t begin = 0; begin < candidates.size();) {
        size_t end = begin + 1;
        while (end < candidates.size() && candidates[end].Size == candidates[begin].Size &&
               candidates[end].NameHash == candidates[begin].NameHash)
            ++end;
        if (end - begin >= 2) {
            std::vector<std::pair<QString, std::vector<TFileLeaf *>>> keys;
            for (size_t c = begin; c < end; ++c) {
                TFileLeaf *leaf = files[candidates[c].Index];
                QString key = MakeDupKey(*leaf);
                auto it = std::find_if(keys.begin(), keys.end(),
                                       [&](const auto &k) { return k.first == key; });
                if (it == keys.end())
                    keys.emplace_back(std::move(key), std::vector<TFileLeaf *>{leaf});
                else
                    it->second.push_back(leaf);
            }
            for (auto &[key, members] : keys) {
                if (members.size() < 2)
                    continue;
                const TFileLeaf *second = members[1];
                auto group = std::make_unique<TDupGroup>();
                group->FileName = second->Name();
                group->Size = second->Size;
                group->ModifiedFT = second->ModifiedFT;
                group->Color = DupColorFromKey(key);
                group->Files.assign(members.begin(), members.end());
                quint32 secondIndex = 0;
                for (size_t c = begin; c < end; ++c)
                    if (files[candidates[c].Index] == second)
                        secondIndex = candidates[c].Index;
                found.push_back(TFound{secondIndex, std::move(group)});
            }
        }
        begin = end;
    }
    // Groups in the order their pairs were completed, then by total.
    std::sort(found.begin(), found.end(),
              [](const TFound &a, const TFound &b) { return a.SecondIndex < b.SecondIndex; });
    out.Groups.reserve(found.size());
    for (TFound &f : found)
        out.Groups.push_back(std::move(f.Group));
    std::sort(out.Groups.begin(), out.Groups.end(),
              [](const auto &a, const auto &b) { return TotalOf(*a) > TotalOf(*b); });
    if (out.Groups.size() > kMaxDupGroups)
        out.Groups.resize(kMaxDupGroups);
    for (const auto &group : out.Groups) {
        for (const TFileLeaf *leaf : group->Files) {
            out.ColorByFileUpper.insert(leaf, group->Color);
            out.GroupByFileUpper.insert(leaf, group.get());
        }
    }
    return true;
}
