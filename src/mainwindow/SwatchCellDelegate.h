// The colour cell of the "Color" column of a side list: the cell shrunk by 8
// pixels left and right and 4 at top and bottom, filled with the row's colour
// and outlined in black. The colour is kept on the row under `kSwatchColorRole`
// (a `TColor`, 0x00BBGGRR); rows without one draw as usual.
#pragma once

#include "treemap/Geometry.h"

#include <QStyledItemDelegate>

class QTreeWidgetItem;

class TSwatchCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSwatchCellDelegate)

public:
    static constexpr int kSwatchColorRole = Qt::UserRole + 2;

    // `shuttingDown`: while it is set the cell draws as usual.
    TSwatchCellDelegate(const bool &shuttingDown, QObject *parent);

    // Gives the row the colour of its swatch in column `column`.
    static void SetSwatchColor(QTreeWidgetItem *row, int column, TColor color);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    const bool &FShuttingDown;
};
