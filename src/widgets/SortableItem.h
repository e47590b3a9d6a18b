// Lists and trees that the user sorts by a click on a column header: the first
// click sorts by that column (names A to Z, sizes, counts and dates largest
// first), a second click on it reverses the order. Until the first click the
// rows stay in the order the program filled them in.
//
// Every row of a sortable view is a `TSortableItem` (or derives from one): rows
// compare by the sort key a cell gives under `kSortKeyRole` (a number, or a
// text), else by the cell's text, letter case aside. Rows that stand for no item
// ("... more files not shown") stay last in either order. Sorting moves rows,
// never replaces them: the selection, the current row and open nodes stay, and
// whatever finds a row by the object it carries still finds it.
#pragma once

#include <QTreeWidgetItem>
#include <Qt>

class QTreeWidget;

// The sort key of a cell: a qint64 or a double compares as a number, anything
// else as text.
inline constexpr int kSortKeyRole = Qt::UserRole + 4;

class TSortableItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem &other) const override;
};

// Makes a click on a column header sort `view` by that column. `numericColumns`
// sort largest first on their first click.
void EnableHeaderSorting(QTreeWidget *view, std::initializer_list<int> numericColumns = {});
// Sorts the view again as its header shows, after the program added rows;
// nothing while the user has not sorted it.
void SortAsShown(QTreeWidget *view);
// The same for the children of one node, as a lazily filled tree adds them.
void SortChildrenAsShown(QTreeWidgetItem *node);
// True once the user has sorted the view by a column.
bool IsSortedByUser(const QTreeWidget *view);
