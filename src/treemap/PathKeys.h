// Path keys of layout items without a string per item.
//
// Every layout indexes its items by path key (the full path upper-cased code
// unit by code unit) and keeps its selection as a set of path keys. Holding
// the key string of each of a million items would cost more than the items
// themselves, so an item carries only a 32-bit hash of its key (the 64-bit
// FNV-1a hash folded), and the key string is made from the tree on demand. The hash of a file's key
// is computed from its folder's (cached) prefix and its name's bytes, without building the path.
// Equal hashes are always confirmed by comparing the real keys, so a hash collision can never merge
// two paths.
#pragma once

#include "scan/ScanModel.h"
#include "treemap/Geometry.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringView>
#include <vector>

namespace qs::treemap {

inline constexpr quint64 kPathHashSeed = 0xCBF29CE484222325ull;

inline quint64 PathHashStep(quint64 h, char16_t c)
{
    return (h ^ c) * 0x100000001B3ull;
}

// 64-bit FNV-1a over the code units of a path key.
inline quint64 PathHashOfKey(QStringView key, quint64 h = kPathHashSeed)
{
    for (QChar c : key)
        h = PathHashStep(h, c.unicode());
    return h;
}

// The hash an item keeps of its path key: the 64-bit hash folded to 32 bits. A
// type of its own, so that a 64-bit hash is never compared with it unfolded.
enum class TKeyHash : quint32 {};

inline TKeyHash KeyHash(quint64 h)
{
    return TKeyHash(quint32(h ^ (h >> 32)));
}

inline size_t qHash(TKeyHash h, size_t seed = 0) noexcept
{
    return ::qHash(quint32(h), seed);
}

// The full path of a layout item that holds a folder or a file (empty for neither).
inline QString FolderOrFilePath(const TDirNode *dir, const TFileLeaf *file)
{
    return dir ? dir->FullPath() : file ? file->FullPath() : QString();
}

// The path key of a folder or file.
QString PathKeyOf(const TDirNode &dir);
QString PathKeyOf(const TFileLeaf &leaf);

// Hashes of the path keys of files and folders. A file's path is its folder's
// path, a '/' (unless the folder's path ends with one, as the root "/" does)
// and its name; the hash state after each folder's prefix is cached, so a
// folder's path is made once however many of its files are hashed.
class TLeafPathHasher
{
public:
    quint64 Hash(const TFileLeaf &leaf);
    // The hash of a folder's own path key (and its files' prefix, cached).
    quint64 FolderHash(const TDirNode &dir);
    // The hash state h continued with the path key of the file's name; from
    // kPathHashSeed it is the hash of the name's key alone.
    static quint64 ContinueWithName(quint64 h, const TFileLeaf &leaf);
    void Clear();

private:
    struct Slot
    {
        const TDirNode *Dir = nullptr;
        quint64 Own = 0;    // hash of the folder's path key
        quint64 Prefix = 0; // the state its files' paths continue from
    };
    const Slot &Lookup(const TDirNode *dir);
    Slot *Find(const TDirNode *dir);
    const Slot &Insert(const TDirNode *dir, quint64 own, bool endsWithSlash);

    const TDirNode *FLastDir = nullptr;
    quint64 FLastPrefix = 0;
    // Open addressing by folder pointer: files sorted by size visit folders in
    // random order, and a flat table costs one cache miss per look-up.
    std::vector<Slot> FSlots;
    size_t FCount = 0;
};

// Map from path key to item index, as an open-addressing table of indexes
// whose hashes live with the items. A later item with the same key replaces an
// earlier one.
class TPathIndex
{
public:
    void Reset(size_t expected);
    void Clear();

    // keyOf(index) -> QString gives an item's key; it is called only when two
    // hashes are equal.
    template <class KeyOf>
    void Insert(quint32 item, const std::vector<TKeyHash> &hashes, KeyOf &&keyOf);
    // The item whose key is `key` (with hash h), or -1.
    template <class KeyOf>
    qint64 Find(QStringView key, TKeyHash h, const std::vector<TKeyHash> &hashes,
                KeyOf &&keyOf) const;
    // The item with hash h for which same(index) holds, or -1.
    template <class Same>
    qint64 FindIf(TKeyHash h, const std::vector<TKeyHash> &hashes, Same &&same) const;

    size_t MemoryBytes() const { return FSlots.capacity() * sizeof(quint32); }

private:
    static quint64 Mix(TKeyHash key)
    {
        quint64 h = quint64(key);
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        return h;
    }

    std::vector<quint32> FSlots; // item index + 1; 0 marks a free slot
    size_t FMask = 0;
};

template <class KeyOf>
void TPathIndex::Insert(quint32 item, const std::vector<TKeyHash> &hashes, KeyOf &&keyOf)
{
    if (FSlots.empty())
        Reset(16);
    const TKeyHash h = hashes[item];
    for (size_t s = Mix(h) & FMask;; s = (s + 1) & FMask) {
        const quint32 v = FSlots[s];
        if (v == 0) {
            FSlots[s] = item + 1;
            return;
        }
        if (hashes[v - 1] == h && keyOf(v - 1) == keyOf(item)) {
            FSlots[s] = item + 1;
            return;
        }
    }
}

template <class KeyOf>
qint64 TPathIndex::Find(QStringView key, TKeyHash h, const std::vector<TKeyHash> &hashes,
                        KeyOf &&keyOf) const
{
    return FindIf(h, hashes, [&](size_t i) { return keyOf(i) == key; });
}

// A folder or a file of the tree, by identity; its path key is made on demand.
struct TPathRef
{
    const TDirNode *Dir = nullptr;
    const TFileLeaf *File = nullptr;

    QString Key() const;
    bool IsNull() const { return !Dir && !File; }
    friend bool operator==(const TPathRef &, const TPathRef &) = default;
};

template <class Same>
qint64 TPathIndex::FindIf(TKeyHash h, const std::vector<TKeyHash> &hashes, Same &&same) const
{
    if (FSlots.empty())
        return -1;
    for (size_t s = Mix(h) & FMask;; s = (s + 1) & FMask) {
        const quint32 v = FSlots[s];
        if (v == 0)
            return -1;
        if (hashes[v - 1] == h && same(size_t(v) - 1))
            return qint64(v) - 1;
    }
}

// A selection: a set of path keys, which may hold keys that have no item. A key
// is kept as its text when it was given as text, and as the folder or file it
// belongs to otherwise, so that selecting thousands of files deep in a tree
// costs no path texts. Entries are found by the hash of their key: painting
// skips the unselected items without making their keys, and a key is made only
// to tell apart different folders or files whose hashes are equal (names that
// differ only in letter case, or a collision).
class TPathSelection
{
public:
    void Clear();
    bool IsEmpty() const { return FEntries.isEmpty(); }
    qsizetype Count() const { return FEntries.size(); }
    void Add(const QString &key);
    void Remove(const QString &key);
    bool Contains(const QString &key) const;
    bool MayContain(TKeyHash hash) const { return FEntries.contains(hash); }
    // The key of `ref`, whose hash is `hash`.
    void AddRef(const TPathRef &ref, TKeyHash hash);
    void RemoveRef(const TPathRef &ref, TKeyHash hash);
    bool ContainsRef(const TPathRef &ref, TKeyHash hash) const;

private:
    struct Entry
    {
        TPathRef Ref; // null for a key given as text
        QString Key;
    };
    // True when `e` holds the key of `ref`; `key` is that key, made on first need.
    static bool Holds(const Entry &e, const TPathRef &ref, QString &key);

    QMultiHash<TKeyHash, Entry> FEntries;
};

// Extension key ids and colours of leaf extensions, cached per id.
class TExtKeyCache
{
public:
    // The id of the extension key of the extension with id `ext`.
    TExtId KeyOf(TExtId ext);
    // ColorForExt of an extension key id.
    TColor ColorOfKey(TExtId key);
    void Clear();

private:
    static constexpr TExtId kUnknown = ~TExtId(0);
    std::vector<TExtId> FKeyOfExt;
    std::vector<TColor> FColorOfKey;
    std::vector<bool> FHasColor;
};

// ASCII letters compared without regard to case; every other code unit as is.
bool SameTextAscii(QStringView a, QStringView b);

} // namespace qs::treemap
