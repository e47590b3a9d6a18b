#include "treemap/RectCanvas.h"

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>

namespace qs::treemap {

namespace {

constexpr TColor kBlack = 0x000000;
constexpr TColor kWhite = 0xFFFFFF;

QColor ToQColor(TColor c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

bool IsDirectFormat(QImage::Format f)
{
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 ||
           f == QImage::Format_ARGB32_Premultiplied;
}

} // namespace

TRectCanvas::TRectCanvas(QPainter &painter) : FPainter(painter)
{
    QPaintDevice *dev = painter.device();
    if (!dev)
        return;
    FWidth = dev->width();
    FHeight = dev->height();
    if (dev->devType() != QInternal::Image || painter.hasClipping() ||
        !painter.combinedTransform().isIdentity())
        return;
    auto *img = static_cast<QImage *>(dev);
    // A shared image would detach on bits() and leave the painter drawing into
    // the old copy; such an image goes through the painter instead.
    if (!IsDirectFormat(img->format()) || !img->isDetached())
        return;
    FBits = img->bits();
    FBytesPerLine = img->bytesPerLine();
}

void TRectCanvas::FillBackground()
{
    if (FBits || !FPainter.hasClipping()) {
        Fill(0, 0, FWidth, FHeight, kBlack);
        return;
    }
    FPainter.fillRect(FPainter.clipBoundingRect(), ToQColor(kBlack));
}

void TRectCanvas::Fill(qint64 l, qint64 t, qint64 r, qint64 b, TColor c)
{
    if (FBits) {
        l = std::max<qint64>(l, 0);
        t = std::max<qint64>(t, 0);
        r = std::min(r, FWidth);
        b = std::min(b, FHeight);
        if (l >= r || t >= b)
            return;
        const quint32 px = ToArgb(c);
        for (qint64 y = t; y < b; ++y) {
            auto *line = reinterpret_cast<quint32 *>(FBits + y * FBytesPerLine);
            std::fill(line + l, line + r, px);
        }
        return;
    }
    // Keep coordinates within what QRect holds; the painter clips the rest.
    constexpr qint64 kLimit = 1 << 28;
    l = std::clamp(l, -kLimit, kLimit);
    t = std::clamp(t, -kLimit, kLimit);
    r = std::clamp(r, -kLimit, kLimit);
    b = std::clamp(b, -kLimit, kLimit);
    if (l >= r || t >= b)
        return;
    FPainter.fillRect(QRect(int(l), int(t), int(r - l), int(b - t)), ToQColor(c));
}

void TRectCanvas::FillItem(const TRect &r, TColor c)
{
    const TRect f = (r.Width() >= 10 && r.Height() >= 10) ? r.Inset(1) : r;
    Fill(f.Left, f.Top, f.Right, f.Bottom, c);
}

void TRectCanvas::OutlineItem(const TRect &r)
{
    if (r.Width() >= 6 && r.Height() >= 6)
        Frame(r.Left, r.Top, r.Right, r.Bottom, 1, kBlack);
}

void TRectCanvas::SelectionFrame(const TRect &r)
{
    // The outline runs through columns Left and Right - 1 and rows Top and
    // Bottom - 1; the 3-pixel pen covers one pixel on either side of it.
    Frame(qint64(r.Left) - 1, qint64(r.Top) - 1, qint64(r.Right) + 1, qint64(r.Bottom) + 1, 3,
          kWhite);
}

// The ring between (l, t, r, b) and the same rectangle inset by width.
void TRectCanvas::Frame(qint64 l, qint64 t, qint64 r, qint64 b, qint64 width, TColor c)
{
    if (l >= r || t >= b)
        return;
    if (r - l <= 2 * width || b - t <= 2 * width) {
        Fill(l, t, r, b, c); // no inside left: the ring is the whole rectangle
        return;
    }
    Fill(l, t, r, t + width, c);
    Fill(l, b - width, r, b, c);
    Fill(l, t + width, l + width, b - width, c);
    Fill(r - width, t + width, r, b - width, c);
}

} // namespace qs::treemap
