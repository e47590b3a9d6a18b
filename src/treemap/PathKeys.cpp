/*
 * Implements the path-key hashing and the containers declared in PathKeys.h. TLeafPathHasher
 * caches the hash state of each folder in an open-addressing table keyed by the folder pointer,
 * and builds missing states downward from the nearest cached folder or folder with a path of its
 * own. TPathIndex sizes its slot table, and TPathSelection keeps entries in a multi-hash by folded
 * hash, confirming each hit by identity or by key text. TExtKeyCache stores extension key ids and
 * colours per id once they are first asked for.
 */
#include "treemap/PathKeys.h"

#include "platform/TextKeys.h"
#include "treemap/ColorHash.h"

using qs::platform::PathKey;

namespace qs::treemap {

QString PathKeyOf(const TDirNode &dir)
{
    return PathKey(dir.FullPath());
}

QString PathKeyOf(const TFileLeaf &leaf)
{
    return PathKey(leaf.FullPath());
}

// ---------------------------------------------------------------------------
namespace {

size_t SlotOf(const TDirNode *dir, size_t mask)
{
    // The multiply spreads the pointer's bits upward, and the shift drops the low bits, which
    // aligned pointers share.
    return size_t((quintptr(dir) * 0x9E3779B97F4A7C15ull) >> 20) & mask;
}

} // namespace

TLeafPathHasher::Slot *TLeafPathHasher::Find(const TDirNode *dir)
{
    // Before the first Insert the table is empty.
    if (FSlots.empty())
        return nullptr;
    const size_t mask = FSlots.size() - 1;
    size_t i = SlotOf(dir, mask);
    // Linear probing ends at the folder or at a free slot; Insert keeps at least half the slots
    // free, so a free slot always exists.
    while (FSlots[i].Dir && FSlots[i].Dir != dir)
        i = (i + 1) & mask;
    return FSlots[i].Dir ? &FSlots[i] : nullptr;
}

const TLeafPathHasher::Slot &TLeafPathHasher::Insert(const TDirNode *dir, quint64 own,
                                                     bool endsWithSlash)
{
    // Grows before the table would pass half full, to at least 1024 slots and then by doubling, so
    // the size stays a power of two and size - 1 works as a mask.
    if ((FCount + 1) * 2 > FSlots.size()) {
        std::vector<Slot> old = std::move(FSlots);
        FSlots.assign(std::max<size_t>(1024, old.size() * 2), Slot{});
        const size_t mask = FSlots.size() - 1;
        for (const Slot &s : old)
            if (s.Dir) {
                size_t i = SlotOf(s.Dir, mask);
                while (FSlots[i].Dir)
                    i = (i + 1) & mask;
                FSlots[i] = s;
            }
    }
    const size_t mask = FSlots.size() - 1;
    size_t i = SlotOf(dir, mask);
    while (FSlots[i].Dir)
        i = (i + 1) & mask;
    // Insert does not look for the folder first; Lookup calls it only for folders that Find did
    // not hit.
    Slot &slot = FSlots[i];
    slot.Dir = dir;
    slot.Own = own;
    // A path ending in '/' already ends where a file name begins; any other path continues with
    // one '/' step.
    slot.Prefix = endsWithSlash ? own : PathHashStep(own, u'/');
    ++FCount;
    return slot;
}

const TLeafPathHasher::Slot &TLeafPathHasher::Lookup(const TDirNode *dir)
{
    if (const Slot *hit = Find(dir))
        return *hit;
    // A folder's key continues its parent's prefix with its upper-cased name, so
    // walk up to the nearest folder already hashed (or one with a path of its
    // own) and hash the names on the way down: each folder costs its name only,
    // however deep the tree.
    std::vector<const TDirNode *> chain;
    const TDirNode *top = dir;
    // The loop moves up only past a parent that is not cached, so top itself is never in the table
    // here.
    while (!top->HasOwnPath() && !Find(top->Parent())) {
        chain.push_back(top);
        top = top->Parent();
    }
    quint64 prefix;
    if (top->HasOwnPath()) {
        const QString path = top->FullPath();
        // Prefix is read at once: a later Insert may regrow FSlots and move this slot.
        prefix = Insert(top, PathHashOfKey(PathKey(path)), path.endsWith(u'/')).Prefix;
    } else {
        chain.push_back(top);
        // Top is pushed to the chain too, because only its parent is cached.
        prefix = Find(top->Parent())->Prefix;
    }
    const Slot *last = nullptr;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // Insert is called with false, so every prefix in the chain ends with one '/' step after
        // the name.
        const quint64 own = PathHashOfKey(PathKey((*it)->Name()), prefix);
        last = &Insert(*it, own, false);
        prefix = last->Prefix;
    }
    // last is null only when dir itself has its own path and was inserted above. last is valid
    // here because no Insert follows the one that set it.
    return last ? *last : *Find(dir);
}

quint64 TLeafPathHasher::FolderHash(const TDirNode &dir)
{
    return Lookup(&dir).Own;
}

quint64 TLeafPathHasher::Hash(const TFileLeaf &leaf)
{
    const TDirNode *dir = leaf.Parent();
    if (!dir)
        return PathHashOfKey(PathKeyOf(leaf));
    // Files of one folder often come in a row, so the last folder's prefix is kept to skip the
    // table look-up.
    if (dir != FLastDir) {
        FLastPrefix = Lookup(dir).Prefix;
        FLastDir = dir;
    }
    return ContinueWithName(FLastPrefix, leaf);
}

quint64 TLeafPathHasher::ContinueWithName(quint64 h, const TFileLeaf &leaf)
{
    // An all-ASCII name is hashed from its bytes, one code unit each, without making a string; any
    // other name goes through PathKey.
    const std::string_view name = leaf.NameBytes();
    bool ascii = true;
    for (char b : name)
        if (static_cast<unsigned char>(b) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        // The upper-case mapping of an ASCII code unit changes only a to z.
        for (char b : name) {
            const char16_t c = (b >= 'a' && b <= 'z') ? char16_t(b - 32) : char16_t(b);
            h = PathHashStep(h, c);
        }
        return h;
    }
    return PathHashOfKey(PathKey(leaf.Name()), h);
}

void TLeafPathHasher::Clear()
{
    // FLastDir is reset with the table, so a stale prefix is never reused.
    FLastDir = nullptr;
    FSlots = {};
    FCount = 0;
}

// ---------------------------------------------------------------------------
void TPathIndex::Reset(size_t expected)
{
    // The smallest power of two of at least 16 and at least twice the expected count; for example,
    // 100 expected gives 256, because 128 is below 200.
    size_t cap = 16;
    while (cap < expected * 2)
        cap *= 2;
    FSlots.assign(cap, 0);
    FMask = cap - 1;
}

void TPathIndex::Clear()
{
    // With no slots, FindIf returns -1 and the next Insert resets the table to 16 slots.
    FSlots.clear();
    FSlots.shrink_to_fit();
    FMask = 0;
}

// ---------------------------------------------------------------------------
QString TPathRef::Key() const
{
    return PathKey(FolderOrFilePath(Dir, File));
}

void TPathSelection::Clear()
{
    FEntries.clear();
}

bool TPathSelection::Holds(const Entry &e, const TPathRef &ref, QString &key)
{
    if (!e.Ref.IsNull() && e.Ref == ref)
        return true;
    // A null key means "not made yet", so an empty key must be the non-null "". The key is made
    // once and reused for every entry of the same hash.
    if (key.isNull())
        key = ref.IsNull() ? QStringLiteral("") : ref.Key();
    return (e.Ref.IsNull() ? e.Key : e.Ref.Key()) == key;
}

bool TPathSelection::Contains(const QString &key) const
{
    // Turned into "" for the same reason as in Holds.
    QString k = key.isNull() ? QStringLiteral("") : key;
    const TKeyHash h = KeyHash(PathHashOfKey(key));
    for (auto it = FEntries.constFind(h); it != FEntries.cend() && it.key() == h; ++it)
        if (Holds(it.value(), {}, k))
            return true;
    return false;
}

void TPathSelection::Add(const QString &key)
{
    if (!Contains(key))
        FEntries.insert(KeyHash(PathHashOfKey(key)), Entry{{}, key});
}

void TPathSelection::Remove(const QString &key)
{
    QString k = key.isNull() ? QStringLiteral("") : key;
    const TKeyHash h = KeyHash(PathHashOfKey(key));
    // Every entry that holds the key is erased; erase returns the next iterator, so no entry is
    // skipped.
    for (auto it = FEntries.find(h); it != FEntries.end() && it.key() == h;)
        it = Holds(it.value(), {}, k) ? FEntries.erase(it) : std::next(it);
}

bool TPathSelection::ContainsRef(const TPathRef &ref, TKeyHash hash) const
{
    QString key;
    // Entries of equal hash follow each other from constFind; the loop stops at the first
    // different hash.
    for (auto it = FEntries.constFind(hash); it != FEntries.cend() && it.key() == hash; ++it)
        if (Holds(it.value(), ref, key))
            return true;
    return false;
}

void TPathSelection::AddRef(const TPathRef &ref, TKeyHash hash)
{
    if (!ContainsRef(ref, hash))
        FEntries.insert(hash, Entry{ref, {}});
}

void TPathSelection::RemoveRef(const TPathRef &ref, TKeyHash hash)
{
    QString key;
    for (auto it = FEntries.find(hash); it != FEntries.end() && it.key() == hash;)
        it = Holds(it.value(), ref, key) ? FEntries.erase(it) : std::next(it);
}

// ---------------------------------------------------------------------------
TExtId TExtKeyCache::KeyOf(TExtId ext)
{
    // The table grows on demand, and kUnknown marks ids whose key has not been looked up yet.
    if (ext >= FKeyOfExt.size())
        FKeyOfExt.resize(size_t(ext) + 1, kUnknown);
    TExtId &key = FKeyOfExt[ext];
    if (key == kUnknown)
        key = ExtKeyId(ExtText(ext));
    return key;
}

TColor TExtKeyCache::ColorOfKey(TExtId key)
{
    // A separate flag marks a computed colour, because 0 is a valid TColor and cannot mark "not
    // computed".
    if (key >= FColorOfKey.size()) {
        FColorOfKey.resize(size_t(key) + 1, 0);
        FHasColor.resize(size_t(key) + 1, false);
    }
    if (!FHasColor[key]) {
        FColorOfKey[key] = ColorFromKey(ExtText(key));
        FHasColor[key] = true;
    }
    return FColorOfKey[key];
}

void TExtKeyCache::Clear()
{
    FKeyOfExt.clear();
    FColorOfKey.clear();
    FHasColor.clear();
}

// ---------------------------------------------------------------------------
bool SameTextAscii(QStringView a, QStringView b)
{
    // Example: "abc" and "ABC" are equal, while letters outside a to z must match exactly.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= 'a' && x <= 'z')
            x -= 32;
        if (y >= 'a' && y <= 'z')
            y -= 32;
        if (x != y)
            return false;
    }
    return true;
}

} // namespace qs::treemap
