// One mode of the main window ("Files in Folders", "Only Files", ...): a class
// behind this interface, made from the mode table (ModeTable.h) with a
// `TModeContext`. A mode owns the logic of its page's widgets, its canvas
// behaviour and its layout; the window only calls it through this interface.
//
// Terminology note. These words mean one thing each in the window's code:
// - mode: one way of showing a result, with its tab, its View > Mode entry and
//   one object behind `IMode` (`TOnlyFilesMode`); a new mode is one class and one
//   row of the mode table.
// - page: the widgets of a mode's tab (`TModePage`): the canvas on top, the main
//   view (a tree or a list) and the side list below. A page knows no mode.
// - canvas behaviour: what a mode's canvas does (`ICanvasBehaviour`): whether
//   there is something to show, how a layout is built, painted and hit, what a
//   click does. The canvas widget (`TTreemapCanvas`) is one class for all modes.
// - layout: the treemap rectangles of one canvas size (src/treemap/), built on a
//   worker into a new object and adopted by the behaviour on the window's thread.
// - stage: one step of the result pipeline that turns a finished tree into what
//   the modes show; every stage and its place are listed in PipelineStages.h.
#pragma once

#include "PipelineStages.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// A stage of the result pipeline: which one (PipelineStages.h gives the order
// and the status line's text) and what it does. The window gathers the stages
// of every mode with its own and runs them in that order.
struct TPipelineStage
{
    TStage Stage;
    std::function<void()> Run;
};

// What the status line says about a mode's selection.
struct TSelectionInfo
{
    QString Path;
    QString SizeText;
    int Count = 0;
    QString Text{}; // when set, the status line shows it as it is
};

class IMode
{
public:
    virtual ~IMode() = default;

    // The stages this mode adds to the result pipeline.
    virtual std::vector<TPipelineStage> Stages() = 0;
    // Empties the views and the layout: the result they point into goes next.
    virtual void Clear() = 0;
    // The status line's description of the selection.
    virtual TSelectionInfo SelectionInfo() const = 0;
    // The full paths of the selected items, for the file actions.
    virtual QStringList SelectedPaths() const = 0;
    // A double click on the canvas: shows the item selected there.
    virtual void CanvasDoubleClick() = 0;
    // Column titles and other texts of the page in the current language (the
    // window sets the tab's title).
    virtual void Retranslate() = 0;
    // The file actions removed items: selections that show them are dropped.
    virtual void ItemsRemoved() {}
};
