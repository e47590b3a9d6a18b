// The squarified layout shared by the three hierarchical treemaps.
//
// A folder's members are scaled to areas of its rectangle, sorted largest
// first and packed into rows; each row lies as a band along the shorter side
// of the free rectangle, and a row closes as soon as the next member would make
// its worst aspect ratio worse. Each layout supplies only its entry type (which
// must start with `Area` and `Weight`), which members a folder has, and what a
// placed entry becomes (`PlaceEntry`); everything else lives here once.
//
// A row is always a contiguous run of the sorted entries, so it is handled as a
// span instead of a copy, and the row test keeps running sums: the sum, the
// minimum and the maximum are accumulated in row order exactly as a fresh pass
// over the row would, so the results are bit-for-bit those of recomputing them,
// at O(1) per entry instead of O(row length).
//
// BuildSquarifiedTree descends into folders with an explicit stack, never by
// recursion, so a tree thousands of levels deep cannot overflow the thread's
// stack; it still creates items in pre-order (a folder's item, then everything
// inside it, then its next sibling).
#pragma once

#include "treemap/Geometry.h"

#include <algorithm>
#include <span>
#include <vector>

namespace qs::treemap {

inline constexpr double kNoAspect = 1e300;

// Worst aspect ratio of a row with area sum S, smallest area Min and largest
// area Max, laid along a side of length Side.
inline double WorstAspectOf(double S, double Min, double Max, qint64 Side)
{
    if (Min <= 0 || Side <= 0)
        return kNoAspect;
    const double side2 = double(Side) * double(Side);
    const double s2 = S * S;
    return std::max(side2 * Max / s2, s2 / (side2 * Min));
}

// `WorstAspect` (Row, Side): 1e300 for an empty row, a row holding an entry of
// area 0 or less, or a side of 0 or less.
template <class TEntry> double WorstAspect(std::span<const TEntry> row, qint64 side)
{
    if (row.empty())
        return kNoAspect;
    double s = 0, mn = kNoAspect, mx = 0;
    for (const TEntry &e : row) {
        s += e.Area;
        mn = std::min(mn, e.Area);
        mx = std::max(mx, e.Area);
    }
    return WorstAspectOf(s, mn, mx, side);
}

// `LayoutRow` (Row, FreeRect, Horizontal, Depth): places one finished row as a
// band across the top (Horizontal) or down the left side of `free` and cuts the
// band off `free`. Cells are handed to place(entry, cell, depth); cells cut to
// nothing at the band's end are not handed on (`PlaceEntry` ignores them).
template <class TEntry, class PlaceFn>
void LayoutRow(std::span<const TEntry> row, TRect &free, bool horizontal, int depth,
               PlaceFn &&place)
{
    double s = 0;
    for (const TEntry &e : row)
        s += e.Area;
    if (s <= 0)
        return;
    const qint64 wd = std::max<qint64>(1, free.Width());
    const qint64 ht = std::max<qint64>(1, free.Height());
    if (horizontal) {
        const qint64 thickness = std::max<qint64>(1, RoundHalfEven(s / double(wd)));
        const TRect band{free.Left, free.Top, free.Right,
                         TRect::ClampInt(std::min<qint64>(free.Bottom, free.Top + thickness))};
        free.Top = band.Bottom;
        const qint64 t = std::max<qint64>(1, band.Height());
        qint64 x = band.Left;
        for (const TEntry &e : row) {
            if (x >= band.Right)
                break; // this and every later cell starts at or past the band's end
            const qint64 length = std::max<qint64>(1, RoundHalfEven(e.Area / double(t)));
            const TRect cell{qint32(x), band.Top, qint32(std::min<qint64>(band.Right, x + length)),
                             band.Bottom};
            if (!cell.IsEmpty())
                place(e, cell, depth);
            x += length;
        }
    } else {
        const qint64 thickness = std::max<qint64>(1, RoundHalfEven(s / double(ht)));
        const TRect band{free.Left, free.Top,
                         TRect::ClampInt(std::min<qint64>(free.Right, free.Left + thickness)),
                         free.Bottom};
        free.Left = band.Right;
        const qint64 t = std::max<qint64>(1, band.Width());
        qint64 y = band.Top;
        for (const TEntry &e : row) {
            if (y >= band.Bottom)
                break;
            const qint64 length = std::max<qint64>(1, RoundHalfEven(e.Area / double(t)));
            const TRect cell{band.Left, qint32(y), band.Right,
                             qint32(std::min<qint64>(band.Bottom, y + length))};
            if (!cell.IsEmpty())
                place(e, cell, depth);
            y += length;
        }
    }
}

// `Squarify` (Entries, Rect, Depth): lays out entries already sorted by Area,
// largest first, inside rect. Every non-empty cell goes to place(entry, cell, depth).
template <class TEntry, class PlaceFn>
void Squarify(std::span<const TEntry> entries, TRect rect, int depth, PlaceFn &&place)
{
    TRect free = rect;
    size_t rowBegin = 0;
    // Sum, minimum and maximum of the row before the entry being added.
    double s = 0, mn = kNoAspect, mx = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const double a = entries[i].Area;
        const qint64 side = std::min(free.Width(), free.Height());
        if (side <= 0)
            return; // no room left: the row being collected and the rest get no cells
        const double sWith = s + a;
        const double mnWith = std::min(mn, a);
        const double mxWith = std::max(mx, a);
        if (i > rowBegin) {
            const double with = WorstAspectOf(sWith, mnWith, mxWith, side);
            const double without = WorstAspectOf(s, mn, mx, side);
            if (with > without) {
                LayoutRow(entries.subspan(rowBegin, i - rowBegin), free,
                          free.Width() < free.Height(), depth, place);
                rowBegin = i;
                s = 0 + a;
                mn = std::min(kNoAspect, a);
                mx = std::max(0.0, a);
                continue;
            }
        }
        s = sWith;
        mn = mnWith;
        mx = mxWith;
    }
    if (rowBegin < entries.size())
        LayoutRow(entries.subspan(rowBegin), free, free.Width() < free.Height(), depth, place);
}

// Step 1 of every folder: turns the members' weights into areas of rect and
// sorts the entries largest first. False (nothing to lay out) when the weights
// above 0 sum to 0 or less or rect has no area.
template <class TEntry> bool ScaleAndSort(std::vector<TEntry> &entries, const TRect &rect)
{
    qint64 total = 0;
    for (const TEntry &e : entries)
        if (e.Weight > 0)
            total += e.Weight;
    if (total <= 0)
        return false;
    const double area = double(rect.Width()) * double(rect.Height());
    if (rect.Width() <= 0 || rect.Height() <= 0 || area <= 0)
        return false;
    for (TEntry &e : entries)
        e.Area = area * (double(e.Weight) / double(total));
    std::sort(entries.begin(), entries.end(),
              [](const TEntry &a, const TEntry &b) { return a.Area > b.Area; });
    return true;
}

// The hierarchical build. `ops` supplies:
//   bool CollectMembers(const TEntry *parent, TRect rect, int level,
//                       std::vector<TEntry> &entries, TRect &inner)
//       - the members of the folder of `parent` (nullptr: the root) with their
//         weights, and the rectangle to lay them out in (after any padding);
//         false when there is nothing to lay out.
//   bool PlaceEntry(const TEntry &e, const TRect &cell, int depth, TRect &itemRect)
//       - creates the item of a placed entry; true when the entry is a folder
//         whose members are to be laid out inside itemRect at depth + 1.
template <class TEntry, class TOps> void BuildSquarifiedTree(TOps &ops, TRect rect, int depth)
{
    struct Placement
    {
        TEntry Entry;
        TRect Cell;
    };
    struct Frame
    {
        size_t Begin; // first placement of this folder in `placed`
        size_t Next;  // next placement to hand to PlaceEntry
        int Depth;
    };
    std::vector<TEntry> entries;
    std::vector<Placement> placed; // used as a stack of the folders being descended
    std::vector<Frame> frames;

    auto expand = [&](const TEntry *parent, TRect r, int level) {
        entries.clear();
        TRect inner;
        if (!ops.CollectMembers(parent, r, level, entries, inner))
            return;
        if (!ScaleAndSort(entries, inner))
            return;
        const size_t begin = placed.size();
        Squarify(std::span<const TEntry>(entries), inner, level,
                 [&](const TEntry &e, const TRect &cell, int) {
                     placed.push_back({e, cell});
                 });
        if (placed.size() > begin)
            frames.push_back({begin, begin, level});
    };

    expand(nullptr, rect, depth);
    while (!frames.empty()) {
        Frame &f = frames.back();
        if (f.Next == placed.size()) {
            placed.resize(f.Begin);
            frames.pop_back();
            continue;
        }
        const Placement p = placed[f.Next++];
        const int level = f.Depth;
        TRect itemRect;
        if (ops.PlaceEntry(p.Entry, p.Cell, level, itemRect))
            expand(&p.Entry, itemRect, level + 1);
    }
}

// The hit test of the hierarchical treemaps: the item list searched from last
// to first, so the deepest item under the point wins. Empty rectangles never
// contain a point.
template <class TItem> const TItem *HitTestReverse(const std::vector<TItem> &items, TPoint p)
{
    for (size_t i = items.size(); i-- > 0;)
        if (items[i].Rect.Contains(p))
            return &items[i];
    return nullptr;
}

} // namespace qs::treemap
