/*
 * Draws a colour swatch in place of one column's text. paint asks the ColorOf callback for the
 * row's colour, and falls back to the default drawing when there is none or the column differs.
 * SetRowColor stores a colour under kRowColorRole, and InstallRowColorDelegate installs a delegate
 * whose callback reads that role and gives nothing while `closing()` is true.
 */
#include "ColorCellDelegate.h"

#include <QTreeWidget>

#include <QApplication>
#include <QPainter>
#include <QStyle>

TColorCellDelegate::TColorCellDelegate(int column, ColorOf colorOf, QObject *parent)
    : QStyledItemDelegate(parent), FColumn(column), FColorOf(std::move(colorOf))
{
}

QRect TColorCellDelegate::SwatchRect(const QRect &cell)
{
    return cell.adjusted(8, 4, -8, -4);
}

QColor TColorCellDelegate::ToQColor(TColor color)
{
    // The low byte is red, the next green, the third blue: 0x0000FF80 gives red 0x80, green 0xFF
    // and blue 0.
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

void TColorCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    // Only this delegate's column asks the callback; an empty FColorOf also gives the default
    // drawing.
    const std::optional<TColor> color =
        index.column() == FColumn && FColorOf ? FColorOf(index) : std::nullopt;
    if (!color) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The row's background (and its selection) as usual, then the swatch instead
    // of the cell's text.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text.clear();
    opt.icon = QIcon();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);

    const QRect swatch = SwatchRect(option.rect);
    // A cell 16 pixels wide or less, or 8 high or less, gets its background but no swatch.
    if (swatch.width() <= 0 || swatch.height() <= 0)
        return;
    // save and restore keep this pen, brush and render hint out of the drawing of later cells.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->fillRect(swatch, ToQColor(*color));
    // Right and Bottom are exclusive: the outline covers the swatch's edge pixels.
    painter->setPen(QPen(Qt::black, 0));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(swatch.adjusted(0, 0, -1, -1));
    painter->restore();
}

void SetRowColor(QTreeWidgetItem *row, int column, TColor color)
{
    // The colour is stored as a quint32, so the delegate's toUInt reads back the same value.
    row->setData(column, kRowColorRole, QVariant::fromValue(quint32(color)));
}

TColorCellDelegate *InstallRowColorDelegate(QTreeWidget *view, int column,
                                            std::function<bool()> closing)
{
    auto *delegate = new TColorCellDelegate(
        column,
        [closing = std::move(closing)](const QModelIndex &index) -> std::optional<TColor> {
            const QVariant color = index.data(kRowColorRole);
            // closing() is asked on every paint, so once it turns true every cell is drawn as
            // usual.
            if (closing() || !color.isValid())
                return std::nullopt;
            return TColor(color.toUInt());
        },
        view);
    // The view is the delegate's parent and owns it, so the returned pointer lives as long as the
    // view.
    view->setItemDelegateForColumn(column, delegate);
    return delegate;
}
