/*
 * A side-list row for one extension's totals. data() answers display text, sort keys and the
 * colour role by the column indexes in the shared TColumns, and hands every other column and role
 * to TExtIconItem.
 */
#include "ExtStatRow.h"

#include "ColorCellDelegate.h"
#include "Formatting.h"
#include "treemap/Treemap.h"

// Only the address of `columns` is kept, so it must outlive the row.
TExtStatRow::TExtStatRow(const TColumns &columns, const TStat &stat, qint64 totalBytes,
                         TSystemIcons &icons)
    : TExtIconItem({}, columns.Ext, stat.Ext, icons), FColumns(&columns), FBytes(stat.Bytes),
      FFiles(stat.Files), FTotalBytes(totalBytes)
{
}

QVariant TExtStatRow::data(int column, int role) const
{
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        if (column == FColumns->Ext)
            return Ext();
        if (column == FColumns->Bytes)
            return FormatBytes(FBytes);
        if (column == FColumns->Percent)
            return FormatPercent(FBytes, FTotalBytes);
        if (column == FColumns->Files)
            return QString::number(FFiles);
    } else if (role == kSortKeyRole) {
        // Bytes and Percent share the byte count as their sort key, so sorting by percent orders
        // rows as sorting by size does.
        if (column == FColumns->Bytes || column == FColumns->Percent)
            return FBytes;
        if (column == FColumns->Files)
            return FFiles;
    } else if (role == kRowColorRole && column == FColumns->Color) {
        // The colour is worked out from the extension on each request, not stored in the row.
        return QVariant::fromValue(quint32(TTreemapLayout::ColorForExt(Ext())));
    }
    return TExtIconItem::data(column, role);
}
