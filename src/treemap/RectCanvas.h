// The drawing rules that every treemap's Paint follows, on a QPainter.
//
// All a treemap draws is axis-aligned rectangles, so every rule is expressed
// as solid fills: the black background, an item's fill (one pixel inside its
// rectangle from 10 by 10 up), its one-pixel black outline (from 6 by 6 up) and
// the selection frame, a 3-pixel white line centred on the outline (one pixel
// outside it to one pixel inside it). When the painter draws into a 32-bit
// QImage without transform or clip, fills are written straight into the
// scanlines, which paints a million items in a few milliseconds; on any other
// device the same fills go through QPainter::fillRect, with the same pixels.
#pragma once

#include "treemap/Geometry.h"

#include <QPainter>

namespace qs::treemap {

class TRectCanvas
{
public:
    explicit TRectCanvas(QPainter &painter);
    Q_DISABLE_COPY_MOVE(TRectCanvas)

    bool IsDirect() const { return FBits != nullptr; }

    // Fills the whole clip rectangle (the whole device without a clip) black.
    void FillBackground();
    // Fills (l, t, r, b), right and bottom exclusive.
    void Fill(qint64 l, qint64 t, qint64 r, qint64 b, TColor c);

    // Fill of an item: its rectangle, one pixel inside from 10 by 10 up.
    void FillItem(const TRect &r, TColor c);
    // Black one-pixel outline of an item of at least 6 by 6.
    void OutlineItem(const TRect &r);
    // White 3-pixel frame centred on the outline, for an item of any size.
    void SelectionFrame(const TRect &r);

private:
    void Frame(qint64 l, qint64 t, qint64 r, qint64 b, qint64 width, TColor c);

    QPainter &FPainter;
    uchar *FBits = nullptr;
    qsizetype FBytesPerLine = 0;
    qint64 FWidth = 0;
    qint64 FHeight = 0;
};

} // namespace qs::treemap
