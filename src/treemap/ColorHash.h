// The colour hash that colours extensions, top-level folders and duplicate
// groups: 32-bit FNV-1a over the UTF-16 code units of a key, then
// (hash AND 0xFFFFFF) OR 0x202020, read as a TColor (the hash's lowest byte is
// red). Every channel keeps its 0x20 bit, so nothing is drawn near-black.
#pragma once

#include "treemap/Geometry.h"

#include <QStringView>

namespace qs::treemap {

inline quint32 Fnv1a32(QStringView key)
{
    quint32 h = 0x811C9DC5u;
    for (QChar c : key) {
        h ^= c.unicode();
        h *= 0x01000193u;
    }
    return h;
}

inline TColor ColorFromKey(QStringView key)
{
    return (Fnv1a32(key) & 0xFFFFFFu) | 0x202020u;
}

} // namespace qs::treemap
