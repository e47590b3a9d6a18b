/*
 * Sets up the report lists and trees. SetUpColumns clears a list, sets its titles, then hides or
 * sizes each column from a table of specs; RetitleColumns redoes only the titles. Spec widths are
 * for 96 pixels per inch and are scaled by ScaleColumnWidth to the value ScreenDpi reads from the
 * widget's screen.
 */
#include "ListColumns.h"

#include "translation/translation.h"

#include <QHeaderView>
#include <QScreen>
#include <QStringList>
#include <QTreeWidget>

namespace {

constexpr int kTreeIndent = 19;

QString Title(const ColumnSpec &column)
{
    const QStringView title(column.title);
    // A title not marked for translation (such as "%") is used as written.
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

int ScaleColumnWidth(int width, int dpi)
{
    // The 64-bit product keeps a large width times dpi from overflowing int.
    const qint64 product = static_cast<qint64>(width) * dpi;
    // Adding 48, half of 96, before dividing rounds halves up, and the sign is put back
    // afterwards, so halves round away from zero. Example: 1 at 144 dpi gives (144 + 48) / 96 = 2,
    // and -1 gives -2.
    const qint64 magnitude = ((product < 0 ? -product : product) + 48) / 96;
    return static_cast<int>(product < 0 ? -magnitude : magnitude);
}

void SetUpColumns(QTreeWidget *list, std::span<const ColumnSpec> columns, int dpi)
{
    list->clear();
    list->setColumnCount(static_cast<int>(columns.size()));
    list->setHeaderLabels(Titles(columns));
    QHeaderView *header = list->header();
    // No section stretches, so the widths set here hold; a minimum of 1 lets small scaled widths
    // stand.
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(1);
    for (size_t i = 0; i < columns.size(); ++i) {
        const int column = static_cast<int>(i);
        const int width = columns[i].width;
        // A width of 0 only hides the column, and its section size is left as it was.
        list->setColumnHidden(column, width == 0);
        if (width != 0)
            header->resizeSection(column, ScaleColumnWidth(width, dpi));
    }
}

void RetitleColumns(QTreeWidget *list, std::span<const ColumnSpec> columns)
{
    list->setHeaderLabels(Titles(columns));
}

void SetUpList(QTreeWidget *list)
{
    list->setRootIsDecorated(false);
    // Uniform heights let the view size every row from one.
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setAllColumnsShowFocus(true);
}

void SetUpTree(QTreeWidget *tree, QAbstractItemView::SelectionMode mode)
{
    tree->setHeaderHidden(true);
    tree->setIndentation(kTreeIndent);
    tree->setSelectionMode(mode);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

int ScreenDpi(const QWidget *widget)
{
    return qRound(widget->screen()->logicalDotsPerInch());
}
