#include "ModePage.h"

#include "TreemapCanvas.h"
#include "VisibleText.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kSideListWidth = 196;
constexpr int kSideSplitterWidth = 6;
constexpr int kMinimumCanvasHeight = 80;
// The starting height of the lower panel leaves the canvas at least this much,
// or half the page where the page is lower than twice it: on a 600-pixel screen
// the treemap and the lists share the page instead of the treemap getting a strip.
constexpr int kStartingCanvasHeight = 200;

} // namespace

int TModePage::HalfWindowSideList(int panelWidth, int splitterWidth, int windowWidth)
{
    const int wanted = qMax(200, windowWidth / 2);
    return qMax(160, panelWidth - splitterWidth - wanted);
}

int TModePage::HalfPanelSideList(int panelWidth, int, int)
{
    return qMax(200, panelWidth / 2);
}

TModePage::TModePage(const Names &names, int lowerHeight, SideListRule sideList, QWidget *parent)
    : QWidget(parent), FSideListRule(sideList)
{
    setObjectName(QString::fromLatin1(names.page));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    FPageSplitter = new QSplitter(Qt::Vertical, this);
    FPageSplitter->setChildrenCollapsible(false);
    layout->addWidget(FPageSplitter);

    FCanvasPanel = new QWidget(FPageSplitter);
    FCanvasPanel->setObjectName(QString::fromLatin1(names.canvasPanel));
    auto *canvasLayout = new QVBoxLayout(FCanvasPanel);
    canvasLayout->setContentsMargins(0, 0, 0, 0);
    FCanvas = new TTreemapCanvas(FCanvasPanel);
    FCanvas->setObjectName(QString::fromLatin1(names.canvas));
    canvasLayout->addWidget(FCanvas);

    FLowerPanel = new QWidget(FPageSplitter);
    FLowerPanel->setObjectName(QString::fromLatin1(names.lowerPanel));
    auto *lowerLayout = new QHBoxLayout(FLowerPanel);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    FSideSplitter = new QSplitter(Qt::Horizontal, FLowerPanel);
    FSideSplitter->setObjectName(QString::fromLatin1(names.sideSplitter));
    FSideSplitter->setHandleWidth(kSideSplitterWidth);
    FSideSplitter->setChildrenCollapsible(false);
    FSideSplitter->installEventFilter(this);
    lowerLayout->addWidget(FSideSplitter);

    FMainView = new QTreeWidget(FSideSplitter);
    FMainView->setObjectName(QString::fromLatin1(names.mainView));
    FSideList = new QTreeWidget(FSideSplitter);
    FSideList->setObjectName(QString::fromLatin1(names.sideList));
    // Names with control characters keep their rows one line high.
    for (QTreeWidget *view : {FMainView, FSideList})
        view->setItemDelegate(new TVisibleTextDelegate(view));
    FSideSplitter->setStretchFactor(0, 1);
    FSideSplitter->setStretchFactor(1, 0);
    FSideSplitter->setSizes({4 * kSideListWidth, kSideListWidth});
    // An emptied view starts again at its top and left. A hidden view keeps its
    // scroll bars' old values through a clear and a refill otherwise, and would
    // show a new result scrolled down.
    // (The view's own destruction resets its model too, after some of its parts are gone.)
    for (QTreeWidget *view : {FMainView, FSideList}) {
        const QPointer<QScrollBar> vertical = view->verticalScrollBar();
        const QPointer<QScrollBar> horizontal = view->horizontalScrollBar();
        connect(view->model(), &QAbstractItemModel::modelReset, view, [vertical, horizontal] {
            for (QScrollBar *bar : {vertical.data(), horizontal.data()}) {
                if (bar)
                    bar->setValue(0);
            }
        });
    }

    // The canvas takes whatever height the lower panel leaves.
    FCanvasPanel->setMinimumHeight(kMinimumCanvasHeight);
    FPageSplitter->setStretchFactor(0, 1);
    FPageSplitter->setStretchFactor(1, 0);
    FPageSplitter->installEventFilter(this);
    FLowerHeight = lowerHeight;
    // The user's height wins over the starting one.
    connect(FPageSplitter, &QSplitter::splitterMoved, this, [this] { FLowerHeight = 0; });
}

void TModePage::LayoutSideList()
{
    const int panelWidth = FLowerPanel->width();
    if (panelWidth <= 0 || !FSideListRule)
        return;
    const int handle = FSideSplitter->handleWidth();
    const int side = FSideListRule(panelWidth, handle, window()->width());
    FSideSplitter->setSizes({qMax(0, panelWidth - handle - side), side});
}

void TModePage::LayOutHidden(const QSize &size)
{
    if (!isHidden() || !parentWidget() || !parentWidget()->isVisible())
        return;
    resize(size);
    // Showing delivers the resize events a hidden widget keeps back and activates
    // its layouts; nothing is painted before the page is hidden again.
    setUpdatesEnabled(false);
    show();
    hide();
    setUpdatesEnabled(true);
}

bool TModePage::eventFilter(QObject *watched, QEvent *event)
{
    // A page that was hidden while the window changed size gets its new width only
    // when it is shown: lay the side list out then. A change of height alone
    // (dragging the page's splitter) keeps the widths the user set.
    // The lower panel gets its starting height once the page is shown: a hidden page
    // gets its size while hidden and is then shown without another resize. A page
    // shown while the window is too low for that height shares the page with the
    // canvas and gets the starting height again on the next resize, until it fits
    // or the user drags the splitter.
    const bool resizedOrShown = event->type() == QEvent::Resize || event->type() == QEvent::Show;
    if (watched == FPageSplitter && resizedOrShown && FLowerHeight > 0 &&
        FPageSplitter->isVisible()) {
        const int height = FPageSplitter->height() - FPageSplitter->handleWidth();
        const int canvas = qMin(height / 2, kStartingCanvasHeight);
        const int lower = qBound(0, FLowerHeight, height - canvas);
        FPageSplitter->setSizes({height - lower, lower});
        if (lower == FLowerHeight)
            FLowerHeight = 0;
    }
    if (watched == FSideSplitter && event->type() == QEvent::Resize) {
        const auto *resize = static_cast<QResizeEvent *>(event);
        if (resize->size().width() != resize->oldSize().width())
            LayoutSideList();
    }
    return QWidget::eventFilter(watched, event);
}
