#include "SortableItem.h"

#include "TreeNodes.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace {

bool IsNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// A row that stands for no item of the result ("... more files not shown").
bool StaysLast(const QTreeWidgetItem &row)
{
    const TNodeKind kind = NodeKind(&row);
    return kind == TNodeKind::More || kind == TNodeKind::Placeholder;
}

QVariant KeyOf(const QTreeWidgetItem &row, int column)
{
    QVariant key = row.data(column, kSortKeyRole);
    if (!key.isValid())
        key = row.data(column, Qt::DisplayRole);
    return key;
}

} // namespace

bool TSortableItem::operator<(const QTreeWidgetItem &other) const
{
    const QTreeWidget *view = treeWidget();
    const int column = view ? view->sortColumn() : 0;
    // The view sorts descending by asking whether the other row is less: a row
    // that stays last answers so that it ends up last in both orders.
    const bool descending = view && view->header()->sortIndicatorOrder() == Qt::DescendingOrder;
    if (StaysLast(*this) || StaysLast(other)) {
        if (StaysLast(*this) && StaysLast(other))
            return false;
        return StaysLast(*this) ? descending : !descending;
    }
    const QVariant a = KeyOf(*this, column);
    const QVariant b = KeyOf(other, column);
    if (IsNumber(a) && IsNumber(b)) {
        if (a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double)
            return a.toDouble() < b.toDouble();
        return a.toLongLong() < b.toLongLong();
    }
    const QString x = a.toString();
    const QString y = b.toString();
    const int folded = QString::compare(x, y, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : QString::compare(x, y, Qt::CaseSensitive) < 0;
}

void EnableHeaderSorting(QTreeWidget *view, std::initializer_list<int> numericColumns)
{
    QHeaderView *header = view->header();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // No column shows an arrow until the user picks one.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    for (int column : numericColumns)
        view->headerItem()->setData(column, Qt::InitialSortOrderRole,
                                    QVariant::fromValue(int(Qt::DescendingOrder)));
    // The header has turned its arrow by the time it reports the click.
    QObject::connect(header, &QHeaderView::sectionClicked, view,
                     [view](int) { SortAsShown(view); });
}

bool IsSortedByUser(const QTreeWidget *view)
{
    return view->header()->isSortIndicatorShown() && view->header()->sortIndicatorSection() >= 0;
}

void SortAsShown(QTreeWidget *view)
{
    if (!IsSortedByUser(view))
        return;
    const QHeaderView *header = view->header();
    view->sortItems(header->sortIndicatorSection(), header->sortIndicatorOrder());
}

void SortChildrenAsShown(QTreeWidgetItem *node)
{
    const QTreeWidget *view = node ? node->treeWidget() : nullptr;
    if (!view || !IsSortedByUser(view))
        return;
    const QHeaderView *header = view->header();
    node->sortChildren(header->sortIndicatorSection(), header->sortIndicatorOrder());
}
