// One tab page of the main window: the canvas panel on top, a horizontal splitter,
// and the lower panel with the mode's main view (a tree or a list) and its side
// list behind a vertical splitter. Every mode shares this shape; the names of
// the parts differ per page and come from the mode table.
#pragma once

#include <QWidget>

class QSplitter;
class TTreemapCanvas;
class QTreeWidget;

class TModePage : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TModePage)

public:
    struct Names
    {
        const char *page;
        const char *canvasPanel;
        const char *canvas;
        const char *lowerPanel;
        const char *sideSplitter;
        const char *mainView;
        const char *sideList;
    };

    // The side list's width for a lower panel of `panelWidth` pixels whose splitter
    // handle is `splitterWidth` pixels wide, in a window `windowWidth` pixels wide.
    using SideListRule = int (*)(int panelWidth, int splitterWidth, int windowWidth);
    // The main view takes about half the window, the side list the rest.
    static int HalfWindowSideList(int panelWidth, int splitterWidth, int windowWidth);
    // The side list takes half its panel.
    static int HalfPanelSideList(int panelWidth, int splitterWidth, int windowWidth);

    // `lowerHeight`: the lower panel's height at the start, in pixels.
    TModePage(const Names &names, int lowerHeight, SideListRule sideList,
              QWidget *parent = nullptr);

    QWidget *CanvasPanel() const { return FCanvasPanel; }
    // The treemap canvas; the page's mode gives it its canvas behaviour.
    TTreemapCanvas *Canvas() const { return FCanvas; }
    QWidget *LowerPanel() const { return FLowerPanel; }
    QSplitter *PageSplitter() const { return FPageSplitter; }
    QSplitter *SideSplitter() const { return FSideSplitter; }
    QTreeWidget *MainView() const { return FMainView; }
    QTreeWidget *SideList() const { return FSideList; }

    // Gives the side list the width of the rule and the main view the rest; nothing
    // while the lower panel has no width yet.
    void LayoutSideList();
    // A page behind the shown one gets its size, and its parts theirs, only when
    // it is shown. This gives a hidden page of a shown window `size` and lays its
    // parts out now, so that its canvas is built once, at its real size.
    void LayOutHidden(const QSize &size);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QSplitter *FPageSplitter = nullptr;
    QWidget *FCanvasPanel = nullptr;
    TTreemapCanvas *FCanvas = nullptr;
    QWidget *FLowerPanel = nullptr;
    QSplitter *FSideSplitter = nullptr;
    QTreeWidget *FMainView = nullptr;
    QTreeWidget *FSideList = nullptr;
    SideListRule FSideListRule = nullptr;
    int FLowerHeight = 0; // the starting height, until it is applied
};
