/*
 * Paints colour swatches in side-list cells. SetSwatchColor stores a TColor on the row under the
 * swatch role; paint draws the row's usual background and then the outlined colour rectangle. Rows
 * without the role, and every row once shutdown has begun, are painted by the base delegate.
 */
#include "SwatchCellDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTreeWidgetItem>

// Only a reference to the flag is kept, so the flag must outlive the delegate; a change shows at
// the next paint.
TSwatchCellDelegate::TSwatchCellDelegate(const bool &shuttingDown, QObject *parent)
    : QStyledItemDelegate(parent), FShuttingDown(shuttingDown)
{
}

void TSwatchCellDelegate::SetSwatchColor(QTreeWidgetItem *row, int column, TColor color)
{
    row->setData(column, kSwatchColorRole, QVariant::fromValue(quint32(color)));
}

void TSwatchCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    const QVariant value = index.data(kSwatchColorRole);
    if (FShuttingDown || !value.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The row's selection background stays; the swatch lies on top of it.
    QStyleOptionViewItem plain = option;
    initStyleOption(&plain, index);
    const QStyle *style = plain.widget ? plain.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &plain, painter, plain.widget);
    const TColor c = value.value<quint32>();
    // A 30×20 cell gives a 14×12 swatch; a cell 16 pixels wide or less, or 8 high or less, shows
    // only the background.
    const QRect cell = option.rect.adjusted(8, 4, -8, -4);
    if (cell.width() <= 0 || cell.height() <= 0)
        return;
    painter->save();
    // Low byte red, next byte green, third byte blue, following the 0x00BBGGRR layout.
    painter->fillRect(cell, QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    painter->setPen(QPen(Qt::black, 1));
    painter->setBrush(Qt::NoBrush);
    // A 1-pixel outline on the cell's own edge pixels.
    painter->drawRect(cell.adjusted(0, 0, -1, -1));
    painter->restore();
}
