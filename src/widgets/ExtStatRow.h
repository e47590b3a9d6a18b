// A row of the extension lists ("Only Files" and "Files in Folders"): an
// extension with its bytes, its share of all bytes and its file count. The row
// stores no cells: the texts, the colour of the "Color" cell and the type icon
// are made from these fields when the row is shown (a stored cell costs a
// variant and a string per column, about half a kilobyte a row). A disk can hold tens of
// thousands of extensions, and formatting every row up front held the window's
// messages up for tens of milliseconds.
#pragma once

#include "SystemIcons.h"

#include <QtGlobal>

class TExtStatRow : public TExtIconItem
{
public:
    // The columns of a list's cells; -1 for a cell the list does not have.
    struct TColumns
    {
        int Ext = 0;
        int Color = -1;
        int Bytes = -1;
        int Percent = -1;
        int Files = -1;
        int Count = 0;
    };
    struct TStat
    {
        QString Ext;
        qint64 Bytes = 0;
        qint64 Files = 0;
    };

    // `totalBytes` is what the percentage is of; `columns` must outlive the row.
    TExtStatRow(const TColumns &columns, const TStat &stat, qint64 totalBytes, TSystemIcons &icons);
    QVariant data(int column, int role) const override;

private:
    const TColumns *FColumns;
    qint64 FBytes;
    qint64 FFiles;
    qint64 FTotalBytes;
};
