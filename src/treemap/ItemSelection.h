// The selection of the folder-and-file layouts (files in folders, duplicates):
// a set of path keys with a primary item. Keys survive a new build of the same
// tree, so a selection outlives a resize; items are found again through the
// layout's path index.
//
// `Layout` provides FItems, FKeyHashes (the hash of each item's key), the path
// index FByUpperPath and KeyOf(i) (an item's key), and declares this class a
// friend.
#pragma once

#include "platform/TextKeys.h"
#include "treemap/PathKeys.h"

#include <QStringList>

template <class Layout, class Item> class TItemSelection
{
public:
    void ClearSelection()
    {
        FSelected.Clear();
        FPrimary = nullptr;
    }

    // The item alone, and primary; nullptr clears the selection.
    void SetSingleSelected(const Item *It)
    {
        ClearSelection();
        if (!It)
            return;
        const QString key = It->UpperPath();
        if (key.isEmpty())
            return;
        FSelected.Add(key);
        FPrimary = It;
    }

    // Adds the item (it becomes primary) or takes it out of the selection.
    void ToggleSelected(const Item *It)
    {
        if (!It)
            return;
        const QString key = It->UpperPath();
        if (key.isEmpty())
            return;
        if (FSelected.Contains(key)) {
            FSelected.Remove(key);
            if (FPrimary && FPrimary->UpperPath() == key)
                FPrimary = nullptr;
        } else {
            FSelected.Add(key);
            FPrimary = It;
        }
    }

    // Selects the paths; the first one that has an item becomes primary.
    void SetSelectedByUpperPaths(const QStringList &Paths)
    {
        ClearSelection();
        for (const QString &p : Paths)
            if (!p.isEmpty())
                FSelected.Add(qs::platform::PathKey(p));
        for (const QString &p : Paths) {
            if (p.isEmpty())
                continue;
            if (const Item *it = GetItemByPath(p)) {
                FPrimary = it;
                break;
            }
        }
    }

    const Item *Primary() const { return FPrimary; }
    bool HasSelection() const { return !FSelected.IsEmpty(); }

    bool IsSelected(const Item *It) const
    {
        const auto &items = Self().FItems;
        if (!It || items.empty() || It < items.data() || It >= items.data() + items.size())
            return false;
        return IsSelectedIndex(size_t(It - items.data()));
    }

    const Item *GetItemByPath(const QString &AFullPath) const
    {
        const QString key = qs::platform::PathKey(AFullPath);
        if (key.isEmpty())
            return nullptr;
        const Layout &self = Self();
        const qint64 i =
            self.FByUpperPath.Find(key, qs::treemap::PathHashOfKey(key), self.FKeyHashes,
                                   [&self](size_t j) { return self.KeyOf(j); });
        return i < 0 ? nullptr : &self.FItems[size_t(i)];
    }

protected:
    // The hash is checked first; only a hash in the set costs a key string.
    bool IsSelectedIndex(size_t i) const
    {
        const Layout &self = Self();
        return FSelected.MayContain(self.FKeyHashes[i]) && FSelected.Contains(self.KeyOf(i));
    }

    qs::treemap::TPathSelection FSelected;
    const Item *FPrimary = nullptr;

private:
    const Layout &Self() const { return static_cast<const Layout &>(*this); }
};
