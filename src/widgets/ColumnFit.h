// Column widths that follow what a list or tree shows: each column as wide as
// its title and the texts of its rows need, the last column (or in a tree, the
// names) taking the width that is left. Where the view is narrower than that, one column, the one
// whose text is long and still recognisable shortened (a name, a path), gives up width, down to the
// width of its title, and its texts are elided; a view that must not scroll sideways (a side list)
// shrinks the others too, so every column stays on screen.
//
// The widths are fitted after the program fills the view (`Fit`) and whenever
// the view's width changes; a column the user drags keeps its width until then.
// An empty view keeps the widths it has.
#pragma once

#include <QObject>

class QTreeWidget;

class TColumnFit : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TColumnFit)

public:
    // Which column takes the width that is left over.
    enum class TRest { LastColumn, FlexColumn };

    // Fits `view`'s columns from now on; `flexColumn` gives up width first.
    // With `noSidewaysScroll` the view never gets a horizontal scroll bar.
    static TColumnFit *Install(QTreeWidget *view, int flexColumn, bool noSidewaysScroll,
                               TRest rest = TRest::LastColumn);
    // The fit of `view`, or null when it has none.
    static TColumnFit *Of(const QTreeWidget *view);
    // Fits the columns to the rows the view holds now.
    void Fit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TColumnFit(QTreeWidget *view, int flexColumn, bool noSidewaysScroll, TRest rest);

    QTreeWidget *FView;
    // The viewport whose resizes are watched, kept apart from the view: while
    // the view is being destroyed its viewport still sends events, and the
    // view can no longer be asked for it.
    QObject *FViewport;
    int FFlexColumn;
    bool FNoSidewaysScroll;
    TRest FRest;
    int FFittedWidth = -1;
};

// Fits the columns of `view` when it has a fit installed.
void FitColumns(QTreeWidget *view);
