// The colour cell of the side lists: the "Color" column of a row drawn as a
// swatch in the colour the treemap gives that row's extension, folder or group.
//
// The swatch is the cell shrunk by 8 pixels on the left and right and 4 at the
// top and bottom, filled with the colour and outlined with a black 1-pixel line.
// Rows without a colour, and every cell while the window closes, are drawn as
// usual.
#pragma once

#include "treemap/Geometry.h"

#include <QStyledItemDelegate>
#include <functional>
#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

class TColorCellDelegate : public QStyledItemDelegate
{
public:
    // The colour of the row of `index`, or none to draw the cell as usual.
    using ColorOf = std::function<std::optional<TColor>(const QModelIndex &index)>;

    TColorCellDelegate(int column, ColorOf colorOf, QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    // The swatch inside a cell rectangle.
    static QRect SwatchRect(const QRect &cell);
    static QColor ToQColor(TColor color);

private:
    int FColumn;
    ColorOf FColorOf;
};

// Rows that keep their own colour: SetRowColor stores it in the row's colour
// cell, and the delegate that InstallRowColorDelegate puts on that column draws
// it, except while `closing()` says the window is going away. A row class may
// instead answer the colour role itself when the cell is drawn.
inline constexpr int kRowColorRole = Qt::UserRole + 2;
void SetRowColor(QTreeWidgetItem *row, int column, TColor color);
TColorCellDelegate *InstallRowColorDelegate(QTreeWidget *view, int column,
                                            std::function<bool()> closing);
