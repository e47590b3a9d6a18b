#include "treemap/PathKeys.h"

#include "platform/TextKeys.h"
#include "treemap/ColorHash.h"

using qs::platform::PathKey;

namespace qs::treemap {

QString PathKeyOf(const TDirNode &dir)
{
    return PathKey(dir.FullPath);
}

QString PathKeyOf(const TFileLeaf &leaf)
{
    return PathKey(leaf.FullPath());
}

// ---------------------------------------------------------------------------
quint64 TLeafPathHasher::PrefixState(const TDirNode *dir)
{
    if (dir == FLastDir && dir)
        return FLastState;
    auto it = FPrefix.find(dir);
    quint64 state;
    if (it != FPrefix.end()) {
        state = it->second;
    } else {
        // The prefix is whatever FullPath() puts before the name, taken from the
        // folder's first file, so it always agrees with FullPath().
        const TFileLeaf &first = dir->Leaves.front();
        const QString full = first.FullPath();
        const qsizetype prefixLength = full.size() - first.Name().size();
        state = PathHashOfKey(PathKey(QStringView(full).left(prefixLength)));
        FPrefix.emplace(dir, state);
    }
    FLastDir = dir;
    FLastState = state;
    return state;
}

quint64 TLeafPathHasher::Hash(const TFileLeaf &leaf)
{
    const TDirNode *dir = leaf.Parent();
    if (!dir || dir->Leaves.empty())
        return PathHashOfKey(PathKeyOf(leaf));
    quint64 h = PrefixState(dir);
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
    FLastDir = nullptr;
    FPrefix.clear();
}

// ---------------------------------------------------------------------------
void TPathIndex::Reset(size_t expected)
{
    size_t cap = 16;
    while (cap < expected * 2)
        cap *= 2;
    FSlots.assign(cap, 0);
    FMask = cap - 1;
}

void TPathIndex::Clear()
{
    FSlots.clear();
    FSlots.shrink_to_fit();
    FMask = 0;
}

// ---------------------------------------------------------------------------
void TPathSelection::Clear()
{
    FKeys.clear();
    FHashes.clear();
}

void TPathSelection::Add(const QString &key)
{
    if (FKeys.contains(key))
        return;
    FKeys.insert(key);
    ++FHashes[PathHashOfKey(key)];
}

void TPathSelection::Remove(const QString &key)
{
    if (!FKeys.remove(key))
        return;
    auto it = FHashes.find(PathHashOfKey(key));
    if (it != FHashes.end() && --it.value() == 0)
        FHashes.erase(it);
}

// ---------------------------------------------------------------------------
TExtId TExtKeyCache::KeyOf(TExtId ext)
{
    if (ext >= FKeyOfExt.size())
        FKeyOfExt.resize(size_t(ext) + 1, kUnknown);
    TExtId &key = FKeyOfExt[ext];
    if (key == kUnknown)
        key = ExtKeyId(ExtText(ext));
    return key;
}

TColor TExtKeyCache::ColorOfKey(TExtId key)
{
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
