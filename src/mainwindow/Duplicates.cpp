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

struct TDupTemp
{
    qint32 Count = 0;
    TFileLeaf *First = nullptr;
    TDupGroup *Group = nullptr;
};

qint64 TotalOf(const TDupGroup &group)
{
    return qint64(group.Files.size()) * group.Size;
}

} // namespace

bool BuildDuplicateGroups(const std::vector<TFileLeaf *> &files, TDuplicates &out,
                          const TDupProgress &progress)
{
    out.Clear();
    const qsizetype n = qsizetype(files.size());
    {
        QHash<QString, TDupTemp> byKey;
        for (qsizetype i = 0; i < n; ++i) {
            TFileLeaf *leaf = files[size_t(i)];
            if (!leaf)
                continue;
            const QString key = MakeDupKey(*leaf);
            TDupTemp &temp = byKey[key];
            if (++temp.Count == 1) {
                temp.First = leaf;
            } else if (temp.Count == 2) {
                // The file that completes the first pair names and dates the group.
                auto group = std::make_unique<TDupGroup>();
                group->FileName = leaf->Name();
                group->Size = leaf->Size;
                group->ModifiedFT = leaf->ModifiedFT;
                group->Color = DupColorFromKey(key);
                group->Files = {temp.First, leaf};
                temp.Group = group.get();
                out.Groups.push_back(std::move(group));
            } else if (temp.Group) {
                temp.Group->Files.push_back(leaf);
            }
            if ((i % kDupProgressStep == 0 || i == n - 1) && progress && !progress(i + 1, n))
                return false;
        }
    }
    std::sort(out.Groups.begin(), out.Groups.end(),
              [](const auto &a, const auto &b) { return TotalOf(*a) > TotalOf(*b); });
    if (out.Groups.size() > kMaxDupGroups)
        out.Groups.resize(kMaxDupGroups);
    for (const auto &group : out.Groups) {
        for (const TFileLeaf *leaf : group->Files) {
            const QString key = qs::platform::PathKey(leaf->FullPath());
            out.ColorByFileUpper.insert(key, group->Color);
            out.GroupByFileUpper.insert(key, group.get());
        }
    }
    return true;
}
