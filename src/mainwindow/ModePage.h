// One tab page of the main window: the canvas panel on top, a horizontal splitter,
// and the lower panel with the mode's main view (a tree or a list) and its side
// list behind a vertical splitter. All four modes share this shape; the names of
// the parts differ per page and are given when the page is made.
#pragma once

#include <QWidget>
#include <functional>

class QSplitter;
class TTreemapCanvas;
class QTreeWidget;

class ModePage : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ModePage)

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

    // `lowerHeight`: the lower panel's height at the start, in pixels.
    ModePage(const Names &names, int lowerHeight, QWidget *parent = nullptr);

    QWidget *CanvasPanel() const { return FCanvasPanel; }
    // The treemap canvas; the window gives it its mode.
    TTreemapCanvas *Canvas() const { return FCanvas; }
    QWidget *LowerPanel() const { return FLowerPanel; }
    QSplitter *PageSplitter() const { return FPageSplitter; }
    QSplitter *SideSplitter() const { return FSideSplitter; }
    QTreeWidget *MainView() const { return FMainView; }
    QTreeWidget *SideList() const { return FSideList; }

    // The side list's width for a lower panel of `panelWidth` pixels whose splitter
    // handle is `splitterWidth` pixels wide.
    using SideListRule = std::function<int(int panelWidth, int splitterWidth)>;
    void SetSideListRule(SideListRule rule);
    // Gives the side list the width of the rule and the main view the rest; nothing
    // while the lower panel has no width yet.
    void LayoutSideList();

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
    SideListRule FSideListRule;
    int FLowerHeight = 0; // the starting height, until it is applied
};
