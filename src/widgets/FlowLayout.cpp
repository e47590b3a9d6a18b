/*
 * Arrange is the one routine behind both measuring and placing: heightForWidth calls it with apply
 * false to learn the height a width needs, and setGeometry calls it with apply true to set every
 * item's rectangle. FEntries keeps the items in the order they were added, each with its stretch
 * flag. sizeHint assumes everything on one row, while minimumSize takes only the widest single
 * item, so the layout can shrink down to one item per row.
 */
#include "FlowLayout.h"

#include <QWidget>
#include <algorithm>

TFlowLayout::TFlowLayout(QWidget *parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent), FHorizontalSpacing(horizontalSpacing), FVerticalSpacing(verticalSpacing)
{
}

TFlowLayout::~TFlowLayout()
{
    // takeAt removes entry 0 each time and returns null once the list is empty, which ends the
    // loop; every item still held is deleted here.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void TFlowLayout::AddLayout(QLayout *layout, bool stretch)
{
    // The child layout is made a child of this layout before it is stored; invalidate then makes
    // the parent lay out again with the new entry.
    addChildLayout(layout);
    FEntries.append({layout, stretch});
    invalidate();
}

void TFlowLayout::addItem(QLayoutItem *item)
{
    // Plain items never stretch.
    FEntries.append({item, false});
}

int TFlowLayout::count() const
{
    return int(FEntries.size());
}

QLayoutItem *TFlowLayout::itemAt(int index) const
{
    // Out-of-range indexes give null, which Qt's loops over itemAt take as the end.
    return index >= 0 && index < FEntries.size() ? FEntries[index].Item : nullptr;
}

QLayoutItem *TFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= FEntries.size())
        return nullptr;
    QLayoutItem *item = FEntries.takeAt(index).Item;
    invalidate();
    return item;
}

Qt::Orientations TFlowLayout::expandingDirections() const
{
    // No expanding direction: spare space is handed out inside Arrange, only to stretching
    // entries.
    return {};
}

bool TFlowLayout::hasHeightForWidth() const
{
    // The height depends on the width, because narrower widths wrap into more rows.
    return true;
}

int TFlowLayout::heightForWidth(int width) const
{
    // Only the width of the rectangle matters; with apply false nothing is moved.
    return Arrange(QRect(0, 0, width, 0), false);
}

QSize TFlowLayout::minimumSize() const
{
    // Items that report themselves empty (such as hidden widgets) are skipped; each shown item may
    // sit alone on a row, so the largest minimum is enough.
    QSize size;
    for (const TEntry &entry : FEntries)
        if (!entry.Item->isEmpty())
            size = size.expandedTo(entry.Item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize TFlowLayout::sizeHint() const
{
    // Everything on one row.
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const TEntry &entry : FEntries) {
        if (entry.Item->isEmpty())
            continue;
        const QSize hint = entry.Item->sizeHint();
        width += hint.width();
        height = std::max(height, hint.height());
        ++shown;
    }
    // Shown items have one gap fewer than their count; std::max keeps zero items from giving a
    // negative gap.
    width += std::max(0, shown - 1) * FHorizontalSpacing;
    const QMargins margins = contentsMargins();
    return QSize(width + margins.left() + margins.right(),
                 height + margins.top() + margins.bottom());
}

void TFlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    Arrange(rect, true);
}

int TFlowLayout::Arrange(const QRect &rect, bool apply) const
{
    // A rectangle narrower than the margins gives an available width of 0, not a negative one.
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int available = std::max(0, area.width());

    // Rows first: an item goes on the current row when its preferred width fits
    // beside what is there; a row's first item takes at most the whole width,
    // but never less than its minimum.
    struct TPlaced
    {
        const TEntry *Entry;
        int Width;
    };
    QList<QList<TPlaced>> rows;
    int used = 0;
    for (const TEntry &entry : FEntries) {
        if (entry.Item->isEmpty())
            continue;
        const int hint = entry.Item->sizeHint().width();
        // Example: available 300, spacing 6, used 200: an item with hint 90 fits (296), while one
        // with hint 100 (306) starts a new row.
        if (!rows.isEmpty() && !rows.last().isEmpty() &&
            used + FHorizontalSpacing + hint <= available) {
            rows.last().append({&entry, hint});
            used += FHorizontalSpacing + hint;
            continue;
        }
        // Example: available 150, hint 200, minimum 120 gives 150; with minimum 180 it gives 180,
        // wider than the area.
        const int width = std::max(entry.Item->minimumSize().width(), std::min(hint, available));
        rows.append({{&entry, width}});
        used = width;
    }

    int y = area.top();
    for (QList<TPlaced> &row : rows) {
        // The spare width goes to the stretching items, in equal parts as far
        // as their maximum allows.
        int spare = available - (int(row.size()) - 1) * FHorizontalSpacing;
        for (const TPlaced &placed : row)
            spare -= placed.Width;
        // Passes repeat while width is left and something grew; an item that reached its maximum
        // drops out of the next pass, and its share goes to the rest.
        for (bool grew = true; spare > 0 && grew;) {
            grew = false;
            QList<TPlaced *> growing;
            for (TPlaced &placed : row)
                if (placed.Entry->Stretch &&
                    placed.Width < placed.Entry->Item->maximumSize().width())
                    growing.append(&placed);
            for (qsizetype i = 0; i < growing.size() && spare > 0; ++i) {
                TPlaced &placed = *growing[i];
                // The remaining spare is split over the remaining growers, at least 1 so a small
                // remainder still goes out. Example: spare 10, three growers: 3, then 7/2 = 3,
                // then 4/1 = 4.
                const int share = std::max(1, spare / int(growing.size() - i));
                const int step =
                    std::min(share, placed.Entry->Item->maximumSize().width() - placed.Width);
                placed.Width += step;
                spare -= step;
                grew = grew || step > 0;
            }
        }

        int rowHeight = 0;
        for (const TPlaced &placed : row)
            rowHeight = std::max(rowHeight, placed.Entry->Item->sizeHint().height());
        if (apply) {
            int x = area.left();
            for (const TPlaced &placed : row) {
                // Items keep their preferred height and sit in the row's middle.
                const int height = std::min(rowHeight, placed.Entry->Item->sizeHint().height());
                placed.Entry->Item->setGeometry(
                    QRect(x, y + (rowHeight - height) / 2, placed.Width, height));
                x += placed.Width + FHorizontalSpacing;
            }
        }
        y += rowHeight + FVerticalSpacing;
    }
    // The spacing added after the last row is taken back.
    if (!rows.isEmpty())
        y -= FVerticalSpacing;
    // With no rows this is just the top and bottom margins.
    return y - area.top() + contentsMargins().top() + contentsMargins().bottom();
}
