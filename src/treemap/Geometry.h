// Canvas geometry and colour of the treemaps.
//
// TRect has Right and Bottom exclusive and is empty when its width or height is
// not above 0; TPoint is a pixel position; TColor is 0x00BBGGRR (red in the
// lowest byte). RoundHalfEven is the one conversion of a Double to whole pixels
// used by every layout: nearest integer, halves to the even neighbour.
#pragma once

#include <QPoint>
#include <QRect>
#include <QtGlobal>
#include <algorithm>
#include <climits>
#include <cmath>

using TColor = quint32;

struct TPoint
{
    qint32 X = 0;
    qint32 Y = 0;
};

struct TRect
{
    qint32 Left = 0;
    qint32 Top = 0;
    qint32 Right = 0;
    qint32 Bottom = 0;

    // 64-bit so that no pair of 32-bit coordinates can overflow.
    qint64 Width() const { return qint64(Right) - Left; }
    qint64 Height() const { return qint64(Bottom) - Top; }
    bool IsEmpty() const { return Width() <= 0 || Height() <= 0; }
    bool Contains(TPoint p) const
    {
        return Left <= p.X && p.X < Right && Top <= p.Y && p.Y < Bottom;
    }
    // Every side moved d pixels inwards.
    TRect Inset(qint32 d) const
    {
        return {ClampInt(qint64(Left) + d), ClampInt(qint64(Top) + d), ClampInt(qint64(Right) - d),
                ClampInt(qint64(Bottom) - d)};
    }

    friend bool operator==(const TRect &, const TRect &) = default;

    static qint32 ClampInt(qint64 v) { return qint32(std::clamp<qint64>(v, INT_MIN, INT_MAX)); }
};

inline QRect ToQRect(const TRect &r)
{
    return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
}

inline TRect FromQRect(const QRect &r)
{
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

inline TPoint FromQPoint(const QPoint &p)
{
    return {p.x(), p.y()};
}

namespace qs::treemap {

// Round to nearest, halves to the even neighbour (2.5 -> 2, 3.5 -> 4), clamped to
// a range that no sum of two results can overflow in 64 bits. NaN gives 0.
inline qint64 RoundHalfEven(double v)
{
    constexpr double kLimit = 4.0e18;
    if (!(v == v))
        return 0;
    v = std::clamp(v, -kLimit, kLimit);
    // nearbyint follows the default rounding mode, which is to-nearest-even.
    return qint64(std::nearbyint(v));
}

// The item rectangle of a cell in the hierarchical treemaps: one pixel inside
// the cell when the cell is at least 10 by 10, otherwise the cell itself.
inline TRect ItemInset(const TRect &cell)
{
    return (cell.Width() >= 10 && cell.Height() >= 10) ? cell.Inset(1) : cell;
}

// TColor to the 0xAARRGGBB pixel of a 32-bit QImage, fully opaque.
inline quint32 ToArgb(TColor c)
{
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

} // namespace qs::treemap
