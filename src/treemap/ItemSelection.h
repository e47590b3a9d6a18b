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
#include <vector>

template <class Layout, class Item> class TItemSelection
{
public:
    // About how many items the next build makes (0: unknown). With it a build
    // reserves its lists once instead of growing them by doubling, which holds
    // the old and the new list at once beside the layout that is shown.
    void SetExpectedItems(size_t n) { FExpectedItems = n; }
    void ClearSelection()
    {
        FSelected.Clear();
        FPrimary = nullptr;
    }

    // The item alone, and primary; nullptr clears the selection.
    void SetSingleSelected(const Item *It)
    {
        ClearSelection();
        const qint64 i = IndexOf(It);
        if (i < 0)
            return;
        FSelected.AddRef(It->Ref(), Self().FKeyHashes[size_t(i)]);
        FPrimary = It;
    }

    // Adds the item (it becomes primary) or takes it out of the selection.
    void ToggleSelected(const Item *It)
    {
        const qint64 i = IndexOf(It);
        if (i < 0)
            return;
        const qs::treemap::TKeyHash h = Self().FKeyHashes[size_t(i)];
        if (FSelected.ContainsRef(It->Ref(), h)) {
            FSelected.RemoveRef(It->Ref(), h);
            if (FPrimary && !FSelected.ContainsRef(FPrimary->Ref(),
                                                   Self().FKeyHashes[size_t(IndexOf(FPrimary))]))
                FPrimary = nullptr;
        } else {
            FSelected.AddRef(It->Ref(), h);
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

    // Selects the keys of these folders and files as SetSelectedByUpperPaths
    // selects their paths, without making a path per folder or file: thousands
    // of files deep in a tree cost their depth once, not once each.
    void SetSelectedByRefs(const std::vector<qs::treemap::TPathRef> &Refs)
    {
        ClearSelection();
        qs::treemap::TLeafPathHasher hasher;
        std::vector<qs::treemap::TKeyHash> hashes;
        hashes.reserve(Refs.size());
        for (const qs::treemap::TPathRef &r : Refs) {
            hashes.push_back(qs::treemap::KeyHash(r.File  ? hasher.Hash(*r.File)
                                                  : r.Dir ? hasher.FolderHash(*r.Dir)
                                                          : 0));
            if (!r.IsNull())
                FSelected.AddRef(r, hashes.back());
        }
        for (size_t k = 0; k < Refs.size() && !FPrimary; ++k)
            if (!Refs[k].IsNull())
                FPrimary = GetItemByRef(Refs[k], hashes[k]);
    }

    const Item *Primary() const { return FPrimary; }
    bool HasSelection() const { return !FSelected.IsEmpty(); }

    bool IsSelected(const Item *It) const
    {
        const qint64 i = IndexOf(It);
        return i >= 0 && IsSelectedIndex(size_t(i));
    }

    const Item *GetItemByPath(const QString &AFullPath) const
    {
        const QString key = qs::platform::PathKey(AFullPath);
        if (key.isEmpty())
            return nullptr;
        const Layout &self = Self();
        const qint64 i =
            self.FByUpperPath.Find(key, qs::treemap::KeyHash(qs::treemap::PathHashOfKey(key)),
                                   self.FKeyHashes, [&self](size_t j) { return self.KeyOf(j); });
        return i < 0 ? nullptr : &self.FItems[size_t(i)];
    }

protected:
    // The hash is checked first; only a hash in the set costs a key string, and
    // only when the entry is another folder or file than the item's.
    bool IsSelectedIndex(size_t i) const
    {
        const Layout &self = Self();
        const qs::treemap::TKeyHash h = self.FKeyHashes[i];
        return FSelected.MayContain(h) && FSelected.ContainsRef(self.FItems[i].Ref(), h);
    }

    qint64 IndexOf(const Item *It) const
    {
        const auto &items = Self().FItems;
        if (!It || items.empty() || It < items.data() || It >= items.data() + items.size())
            return -1;
        return It - items.data();
    }

    // The item of a folder or file (the last with its key), or null.
    const Item *GetItemByRef(const qs::treemap::TPathRef &ref, qs::treemap::TKeyHash h) const
    {
        const Layout &self = Self();
        QString key;
        const qint64 i = self.FByUpperPath.FindIf(h, self.FKeyHashes, [&](size_t j) {
            if (self.FItems[j].Ref() == ref)
                return true;
            if (key.isNull())
                key = ref.Key();
            return self.KeyOf(j) == key;
        });
        return i < 0 ? nullptr : &self.FItems[size_t(i)];
    }

    // At the start of a build, after Clear.
    void ReserveExpectedItems()
    {
        Layout &self = static_cast<Layout &>(*this);
        self.FItems.reserve(FExpectedItems);
        self.FKeyHashes.reserve(FExpectedItems);
    }
    // At the end of a build: spare room beyond an eighth of the items is given back.
    void FitItems()
    {
        Layout &self = static_cast<Layout &>(*this);
        if (self.FItems.capacity() - self.FItems.size() > self.FItems.size() / 8) {
            self.FItems.shrink_to_fit();
            self.FKeyHashes.shrink_to_fit();
        }
    }

    qs::treemap::TPathSelection FSelected;
    const Item *FPrimary = nullptr;

private:
    const Layout &Self() const { return static_cast<const Layout &>(*this); }
    size_t FExpectedItems = 0;
};
