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
// of its duplicate key, without building the key. A name of ASCII bytes (the
// common case) is hashed from its bytes, which decode to the same code units.
quint64 UpperNameHash(const TFileLeaf &leaf)
{
    constexpr quint64 kPrime = 0x100000001B3ull;
    quint64 h = 0xCBF29CE484222325ull;
    const std::string_view bytes = leaf.NameBytes();
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; })) {
        for (const char c : bytes) {
            const char16_t u = c >= 'a' && c <= 'z' ? char16_t(c - 'a' + 'A') : char16_t(c);
            h = (h ^ u) * kPrime;
        }
        return h;
    }
    for (QChar c : leaf.Name()) {
        const QChar u = c.isSurrogate() ? c : c.toUpper();
        h = (h ^ u.unicode()) * kPrime;
    }
    return h;
}

struct TBySize
{
    qint64 Size;
    quint32 Index; // into the file list
};

struct TByName
{
    quint64 NameHash;
    quint32 Index;
};

} // namespace

bool BuildDuplicateGroups(const std::vector<TFileLeaf *> &files, TDuplicates &out,
                          const TDupProgress &progress)
{
    out.Clear();
    const qsizetype n = qsizetype(files.size());
    // Only files of equal size can be duplicates, so the names are read only
    // within runs of equal size. The result's file list comes sorted by size,
    // largest first, and gives those runs as it is; any other list (in another
    // order, or with gaps) is sorted here into a list of sizes and places.
    bool sorted = true;
    for (qsizetype i = 0; i < n; ++i) {
        const TFileLeaf *leaf = files[size_t(i)];
        if (sorted && (!leaf || (i > 0 && leaf->Size > files[size_t(i) - 1]->Size)))
            sorted = false;
        if (i % kDupProgressStep == 0 && i != n - 1 && progress && !progress(i + 1, n))
            return false;
    }
    std::vector<TBySize> bySize;
    if (!sorted) {
        bySize.reserve(files.size());
        for (qsizetype i = 0; i < n; ++i)
            if (const TFileLeaf *leaf = files[size_t(i)])
                bySize.push_back(TBySize{leaf->Size, quint32(i)});
        std::sort(bySize.begin(), bySize.end(), [](const TBySize &a, const TBySize &b) {
            return a.Size != b.Size ? a.Size < b.Size : a.Index < b.Index;
        });
    }
    // The last progress point comes after the sort, so messages run once more
    // before the groups are made.
    if (n > 0 && progress && !progress(n, n))
        return false;

    const size_t m = sorted ? files.size() : bySize.size();
    const auto indexAt = [&](size_t c) { return sorted ? quint32(c) : bySize[c].Index; };
    const auto sizeAt = [&](size_t c) { return files[indexAt(c)]->Size; };

    // Within a run of equal size, files with equal name hashes sort next to
    // each other in list order; each such run holds one or more keys (a hash
    // collision splits it), and every key met twice or more is a group, its
    // files in list order. The list's order scatters the leaves over memory:
    // each leaf, then its folder, then its name is fetched ahead of use, so the misses overlap.
    struct TFound
    {
        quint32 SecondIndex; // the file that completes the first pair
        std::unique_ptr<TDupGroup> Group;
    };
    std::vector<TFound> found;
    std::vector<TByName> byName;
    constexpr size_t kAhead = 8;
    const auto prefetch = [&](size_t c) {
        if (c + 3 * kAhead < m)
            __builtin_prefetch(files[indexAt(c + 3 * kAhead)]);
        if (c + 2 * kAhead < m)
            __builtin_prefetch(files[indexAt(c + 2 * kAhead)]->Parent());
        if (c + kAhead < m)
            files[indexAt(c + kAhead)]->PrefetchName();
    };
    for (size_t sizeBegin = 0; sizeBegin < m;) {
        prefetch(sizeBegin);
        const qint64 size = sizeAt(sizeBegin);
        size_t sizeEnd = sizeBegin + 1;
        for (; sizeEnd < m; ++sizeEnd) {
            prefetch(sizeEnd);
            if (sizeAt(sizeEnd) != size)
                break;
        }
        if (sizeEnd - sizeBegin < 2) {
            sizeBegin = sizeEnd;
            continue;
        }
        byName.clear();
        for (size_t c = sizeBegin; c < sizeEnd; ++c) {
            // A hard link whose bytes another name carries is that file again:
            // deleting it frees nothing, so only the carrying name takes part.
            const TFileLeaf &leaf = *files[indexAt(c)];
            if (!leaf.CountedAtAnotherName())
                byName.push_back(TByName{UpperNameHash(leaf), indexAt(c)});
        }
        sizeBegin = sizeEnd;
        std::sort(byName.begin(), byName.end(), [](const TByName &a, const TByName &b) {
            return a.NameHash != b.NameHash ? a.NameHash < b.NameHash : a.Index < b.Index;
        });
        for (size_t begin = 0; begin < byName.size();) {
            size_t end = begin + 1;
            while (end < byName.size() && byName[end].NameHash == byName[begin].NameHash)
                ++end;
            if (end - begin < 2) {
                begin = end;
                continue;
            }
            std::vector<std::pair<QString, std::vector<quint32>>> keys;
            for (size_t c = begin; c < end; ++c) {
                const quint32 index = byName[c].Index;
                QString key = MakeDupKey(*files[index]);
                auto it = std::find_if(keys.begin(), keys.end(),
                                       [&](const auto &k) { return k.first == key; });
                if (it == keys.end())
                    keys.emplace_back(std::move(key), std::vector<quint32>{index});
                else
                    it->second.push_back(index);
            }
            for (auto &[key, members] : keys) {
                if (members.size() < 2)
                    continue;
                const TFileLeaf *second = files[members[1]];
                auto group = std::make_unique<TDupGroup>();
                group->FileName = second->Name();
                group->Size = second->Size;
                group->ModifiedFT = second->ModifiedFT;
                group->Color = DupColorFromKey(key);
                group->Files.reserve(members.size());
                for (const quint32 index : members)
                    group->Files.push_back(files[index]);
                found.push_back(TFound{members[1], std::move(group)});
            }
            begin = end;
        }
    }
    bySize = {};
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
