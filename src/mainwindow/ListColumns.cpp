/*
 * Holds the fixed column tables of the report lists and applies them to a QTreeWidget.
 * SetUpColumns replaces the columns: it sets every title, hides zero-width columns and sizes the
 * others scaled to dpi. RetitleColumns only resets the titles. The accessors return spans over the
 * static tables, so the same table feeds both functions.
 */
#include "ListColumns.h"

#include "translation/translation.h"

#include <QHeaderView>
#include <QStringList>
#include <QTreeWidget>

namespace {

// FullPath has width 0, so it exists as a column but is always hidden.
const ColumnSpec kFiles[] = {
    {TranslateLater(u"Name"), 220},     {TranslateLater(u"Path"), 320},
    {TranslateLater(u"Size"), 95},      {TranslateLater(u"Percentage"), 90},
    {TranslateLater(u"Modified"), 145}, {TranslateLater(u"FullPath"), 0},
};
const ColumnSpec kExt[] = {
    {TranslateLater(u"Extension"), 120}, {TranslateLater(u"Color"), 70},
    {TranslateLater(u"Bytes"), 120},     {TranslateLater(u"Percentage"), 90},
    {TranslateLater(u"Files"), 80},
};
// The "%" title is marked untranslated and is shown unchanged.
const ColumnSpec kFilesOfSelectedFolder[] = {
    {TranslateLater(u"Folder"), 220}, {TranslateLater(u"Color"), 70},
    {TranslateLater(u"Bytes"), 110},  {u"%", 80, false},
    {TranslateLater(u"Files"), 70},
};
const ColumnSpec kFileExtensions[] = {
    {TranslateLater(u"Extension"), 120},
    {TranslateLater(u"Color"), 70},
    {TranslateLater(u"Bytes"), 120},
    {TranslateLater(u"Files"), 70},
};
const ColumnSpec kDuplicateGroups[] = {
    {TranslateLater(u"Group"), 220},
    {TranslateLater(u"Color"), 70},
    {TranslateLater(u"Size"), 110},
    {TranslateLater(u"Modified"), 140},
};

QString Title(const ColumnSpec &column)
{
    const QStringView title(column.title);
    // TranslateLater only marks the text; translation happens here, each time the titles are set.
    return column.translated ? Translate(title) : title.toString();
}

QStringList Titles(std::span<const ColumnSpec> columns)
{
    QStringList titles;
    for (const ColumnSpec &column : columns)
        titles.append(Title(column));
    return titles;
}

} // namespace

std::span<const ColumnSpec> FilesColumns()
{
    return kFiles;
}
std::span<const ColumnSpec> ExtColumns()
{
    return kExt;
}
std::span<const ColumnSpec> FilesOfSelectedFolderColumns()
{
    return kFilesOfSelectedFolder;
}
std::span<const ColumnSpec> FileExtensionsColumns()
{
    return kFileExtensions;
}
std::span<const ColumnSpec> DuplicateGroupsColumns()
{
    return kDuplicateGroups;
}

int ScaleColumnWidth(int width, int dpi)
{
    // Widening to 64 bits keeps width x dpi from overflowing int. Rounding works on the magnitude:
    // adding 48 (half of 96) before dividing rounds halves up, then the sign is restored. For
    // example, 220 at 144 dpi gives (31680+48)/96 = 330, 1 at 48 dpi gives 1, and -1 at 48 dpi
    // gives -1.
    const qint64 product = static_cast<qint64>(width) * dpi;
    const qint64 magnitude = ((product < 0 ? -product : product) + 48) / 96;
    return static_cast<int>(product < 0 ? -magnitude : magnitude);
}

void SetUpColumns(QTreeWidget *list, std::span<const ColumnSpec> columns, int dpi)
{
    list->clear();
    list->setColumnCount(static_cast<int>(columns.size()));
    list->setHeaderLabels(Titles(columns));
    QHeaderView *header = list->header();
    // With stretching off, the last column keeps its listed width instead of filling the remaining
    // space.
    header->setStretchLastSection(false);
    // A minimum of 1 lets small scaled widths take effect instead of being raised to a larger
    // minimum.
    header->setMinimumSectionSize(1);
    for (size_t i = 0; i < columns.size(); ++i) {
        const int column = static_cast<int>(i);
        const int width = columns[i].width;
        // Every column's hidden state is set, so a column hidden by an earlier setup is shown
        // again when its new width is non-zero.
        list->setColumnHidden(column, width == 0);
        if (width != 0)
            header->resizeSection(column, ScaleColumnWidth(width, dpi));
    }
}

void RetitleColumns(QTreeWidget *list, std::span<const ColumnSpec> columns)
{
    list->setHeaderLabels(Titles(columns));
}
