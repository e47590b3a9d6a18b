/*
 * Helpers for showing hard-linked files in the lists. OwnSize reads the leaf's size of the kind
 * its folder's size choice names, HardLinkNote builds tooltip text from the link count, and
 * WithHardLinkMark paints a badge into each pixmap of an icon.
 */
#include "HardLinks.h"

#include "Formatting.h"
#include "scan/ScanModel.h"
#include "translation/translation.h"

#include <QPainter>
#include <QPixmap>
#include <algorithm>

qint64 OwnSize(const TFileLeaf &leaf)
{
    const TDirNode *folder = leaf.Parent();
    // A leaf without a folder falls back to the apparent size.
    return leaf.SizeOf(folder ? folder->SizeChoice().Kind : TSizeKind::Apparent);
}

QString HardLinkNote(const TFileLeaf &leaf)
{
    const TFileDetails details = leaf.Details();
    // A count below 2 means a single name, and the empty string means no note.
    if (details.Links < 2)
        return QString();
    QString note = FormatText(Translate(u"Hard link: one of %d names of the same file"),
                              {QString::number(details.Links)});
    const TDirNode *folder = leaf.Parent();
    // The second line appears only when this name's bytes are counted elsewhere and the folder
    // does not count every name; a leaf with no folder never gets it.
    if (leaf.CountedAtAnotherName() && folder && !folder->SizeChoice().EveryName)
        note += u'\n' + Translate(u"Its bytes are counted at another name");
    return note;
}

namespace {

QPixmap MarkedPixmap(const QPixmap &base)
{
    QPixmap out = base;
    // The side is in logical pixels: 55% of the logical width, at least 6. A 16-pixel pixmap at
    // ratio 1 and a 32-pixel one at ratio 2 both give 8.8.
    const qreal side = std::max<qreal>(6, out.width() / out.devicePixelRatio() * 0.55);
    const QRectF full(QPointF(0, 0), out.deviceIndependentSize());
    const QRectF badge(full.right() - side, full.bottom() - side, side, side);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, std::max<qreal>(1, side / 8)));
    painter.setBrush(QColor(0x1F, 0x5F, 0xBF));
    // The half-pixel inset keeps the outline inside the badge.
    painter.drawRoundedRect(badge.adjusted(0.5, 0.5, -0.5, -0.5), side / 4, side / 4);
    // Two rings of a chain, across the badge.
    const qreal ring = side * 0.42;
    painter.setBrush(Qt::NoBrush);
    // Each ring is 0.42 of the side, starting 0.14 in from its own edge, so the two overlap by
    // 0.12 of the side in the middle.
    painter.drawEllipse(QRectF(badge.left() + side * 0.14, badge.top() + side * 0.29, ring, ring));
    painter.drawEllipse(
        QRectF(badge.right() - side * 0.14 - ring, badge.top() + side * 0.29, ring, ring));
    return out;
}

} // namespace

QIcon WithHardLinkMark(const QIcon &icon)
{
    QIcon marked;
    QList<QSize> sizes = icon.availableSizes();
    // An icon that lists no sizes is sampled at 16 and 32 pixels.
    if (sizes.isEmpty())
        sizes = {QSize(16, 16), QSize(32, 32)};
    for (const QSize &size : sizes) {
        const QPixmap base = icon.pixmap(size);
        if (!base.isNull())
            marked.addPixmap(MarkedPixmap(base));
    }
    // If no pixmap could be made, the icon comes back unchanged.
    return marked.isNull() ? icon : marked;
}
