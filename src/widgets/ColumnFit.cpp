#include "ColumnFit.h"

#include "VisibleText.h"

#include <QEvent>
#include <QHeaderView>
#include <QResizeEvent>
#include <QStyle>
#include <QTreeWidget>
#include <algorithm>
#include <vector>

namespace {

// The least width a column is shrunk to where even titles do not fit.
constexpr int kNarrowestColumn = 24;
// Room beside a cell's text, so that it is not elided by a pixel.
constexpr int kCellPadding = 6;
// The rows measured: those on screen and the next ones, as far as this many.
constexpr int kMeasuredRows = 300;
// A text longer than this is wider than any screen: it is not measured (a
// path thousands of levels deep is megabytes long).
constexpr qsizetype kMeasuredLength = 1000;
constexpr int kWiderThanAnyScreen = 1 << 20;

int DepthOf(const QTreeWidgetItem *item)
{
    int depth = 0;
    for (const QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        ++depth;
    return depth;
}

// The widths the texts of each column need in the rows from the top of the
// view down, as the view draws them: indentation, icon, text and margins.
std::vector<int> ContentWidths(const QTreeWidget *view)
{
    const int columns = view->columnCount();
    std::vector<int> widths(size_t(columns), 0);
    const QFontMetrics metrics = view->fontMetrics();
    const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
    const int icon = view->iconSize().isValid()
                         ? view->iconSize().width()
                         : view->style()->pixelMetric(QStyle::PM_SmallIconSize);
    QTreeWidgetItem *row = view->itemAt(0, 0);
    if (!row)
        row = view->topLevelItem(0);
    for (int n = 0; row && n < kMeasuredRows; ++n, row = view->itemBelow(row)) {
        for (int column = 0; column < columns; ++column) {
            const QString text = row->text(column);
            int width = margin;
            if (text.size() > kMeasuredLength)
                width = kWiderThanAnyScreen;
            else if (!text.isEmpty())
                width += metrics.horizontalAdvance(VisibleText(text));
            if (!row->icon(column).isNull())
                width += icon + 4;
            if (column == 0)
                width += view->indentation() * (DepthOf(row) + (view->rootIsDecorated() ? 1 : 0));
            widths[size_t(column)] = std::max(widths[size_t(column)], width);
        }
    }
    return widths;
}

} // namespace

TColumnFit::TColumnFit(QTreeWidget *view, int flexColumn, bool noSidewaysScroll, TRest rest)
    : QObject(view), FView(view), FViewport(view->viewport()), FFlexColumn(flexColumn),
      FNoSidewaysScroll(noSidewaysScroll), FRest(rest)
{
    setObjectName(QStringLiteral("ColumnFit"));
}

TColumnFit *TColumnFit::Install(QTreeWidget *view, int flexColumn, bool noSidewaysScroll,
                                TRest rest)
{
    auto *fit = new TColumnFit(view, flexColumn, noSidewaysScroll, rest);
    view->header()->setStretchLastSection(false);
    if (noSidewaysScroll)
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->viewport()->installEventFilter(fit);
    return fit;
}

TColumnFit *TColumnFit::Of(const QTreeWidget *view)
{
    return view ? view->findChild<TColumnFit *>(QStringLiteral("ColumnFit"),
                                                Qt::FindDirectChildrenOnly)
                : nullptr;
}

void FitColumns(QTreeWidget *view)
{
    if (TColumnFit *fit = TColumnFit::Of(view))
        fit->Fit();
}

void TColumnFit::Fit()
{
    QHeaderView *header = FView->header();
    const int available = FView->viewport()->width();
    if (available <= 0 || FView->topLevelItemCount() == 0)
        return;
    FFittedWidth = available;
    const std::vector<int> content = ContentWidths(FView);
    std::vector<int> columns;
    std::vector<int> want;
    std::vector<int> least;
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        const int title = header->sectionSizeHint(column);
        columns.push_back(column);
        want.push_back(
            std::max(title, std::min(content[size_t(column)] + kCellPadding, kWiderThanAnyScreen)));
        least.push_back(std::min(title, want.back()));
    }
    if (columns.empty())
        return;
    const auto flex = std::find(columns.begin(), columns.end(), FFlexColumn) - columns.begin();
    const auto sum = [&] {
        int total = 0;
        for (int width : want)
            total += width;
        return total;
    };
    int excess = sum() - available;
    if (excess < 0) {
        // Room to spare: the rest goes to one column.
        const size_t rest = FRest == TRest::FlexColumn && size_t(flex) < columns.size()
                                ? size_t(flex)
                                : columns.size() - 1;
        want[rest] -= excess;
    } else if (excess > 0) {
        // The flexible column gives up width first, down to its title.
        if (size_t(flex) < columns.size()) {
            const int give = std::min(excess, want[size_t(flex)] - least[size_t(flex)]);
            want[size_t(flex)] -= give;
            excess -= give;
        }
        if (FNoSidewaysScroll && excess > 0) {
            // Then every column in proportion to what it has above its title,
            // and, where titles alone are too wide, to its width.
            for (const bool belowTitles : {false, true}) {
                int spare = 0;
                for (size_t i = 0; i < want.size(); ++i)
                    spare += want[i] - (belowTitles ? kNarrowestColumn : least[i]);
                if (spare <= 0 || excess <= 0)
                    continue;
                const int take = std::min(excess, spare);
                int taken = 0;
                for (size_t i = 0; i < want.size(); ++i) {
                    const int room = want[i] - (belowTitles ? kNarrowestColumn : least[i]);
                    const int share = int(qint64(take) * room / spare);
                    want[i] -= share;
                    taken += share;
                }
                // What rounding left goes from the widest column.
                auto widest = std::max_element(want.begin(), want.end());
                *widest -= take - taken;
                excess -= take;
            }
        }
    }
    for (size_t i = 0; i < columns.size(); ++i)
        header->resizeSection(columns[i], std::max(want[i], kNarrowestColumn));
}

bool TColumnFit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == FViewport) {
        const auto *resize = static_cast<QResizeEvent *>(event);
        if (resize->size().width() != FFittedWidth)
            Fit();
    }
    return QObject::eventFilter(watched, event);
}
