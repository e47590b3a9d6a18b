// Grouping of duplicate files: files that share a name (regardless of letter
// case) and a size. Of the names of one hard-linked file only the one that
// carries its bytes takes part, so a group never holds one file twice. A pure
// function over the flat file list, so it runs and is tested without any
// widget; the "Duplicates" mode shows what it finds.
#pragma once

#include "scan/ScanModel.h"
#include "treemap/DupGroup.h"

#include <QHash>
#include <QString>
#include <QStringView>
#include <functional>
#include <memory>
#include <vector>

// The groups kept and the two maps by member path key.
struct TDuplicates
{
    // At most `kMaxGroups`, largest total (`Files` x `Size`) first.
    std::vector<std::unique_ptr<TDupGroup>> Groups;
    // Every member of a kept group -> its group's colour / group.
    TDupColorMap ColorByFileUpper;
    QHash<const TFileLeaf *, TDupGroup *> GroupByFileUpper;

    void Clear();
};

// The duplicate key: the name upper-cased code unit by code unit, "|", the
// decimal size.
QString MakeDupKey(const TFileLeaf &leaf);
// The group colour of a key (the colour hash of the key).
TColor DupColorFromKey(QStringView key);

// Called at every progress point with the files done and the total; returning
// false stops the grouping at once (nothing is sorted, capped or mapped).
using TDupProgress = std::function<bool(qsizetype done, qsizetype total)>;

inline constexpr qsizetype kDupProgressStep = 800;
inline constexpr size_t kMaxDupGroups = 2000;

// Replaces `out` with the duplicate groups of `files` (null entries skipped).
// Returns false when `progress` stopped it.
bool BuildDuplicateGroups(const std::vector<TFileLeaf *> &files, TDuplicates &out,
                          const TDupProgress &progress = {});
