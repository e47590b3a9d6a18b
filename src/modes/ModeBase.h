// What the four modes share: the parts of their context, their page's widgets,
// the echo guard of their selection, and one lifecycle of the page and the
// canvas. A mode derives from `TModeBase`, makes its canvas behaviour, wires its
// own handlers and hands the behaviour to `AttachCanvas`; its destructor calls
// `Detach` first; `Clear` is the base's, with the mode's own data emptied in
// `ClearData`.
//
// The selection of a mode is one thing that its main view, its side list and
// its canvas follow. When the mode itself moves one of them to match another, it
// does so under `FSyncing`, and their handlers return at once while it is set,
// so the change does not echo back. Each mode has its own flag: a change that
// one mode makes never silences another mode's handlers, so the window needs
// none of its own.
#pragma once

#include "Mode.h"
#include "ModeContext.h"
#include "widgets/ModePage.h"
#include "widgets/TreemapCanvas.h"

#include <QObject>

class QTreeWidget;

class TModeBase : public QObject, public IMode
{
    Q_DISABLE_COPY_MOVE(TModeBase)

public:
    // Abandons the canvas's build, empties the main view and the side list, lets
    // the mode empty its own data and layout (`ClearData`), forgets the hovered
    // item and paints the canvas again: the result that all of it points into
    // goes next.
    void Clear() final;

protected:
    explicit TModeBase(const TModeContext &context);
    ~TModeBase() override;

    // The canvas shows `behaviour` from now on: a double click on it runs
    // `CanvasDoubleClick`, and while the window closes it neither paints nor
    // builds. The mode owns the behaviour and sets its click handler itself.
    template <class Behaviour> void AttachCanvas(Behaviour &behaviour)
    {
        behaviour.OnDoubleClicked = [this] { CanvasDoubleClick(); };
        FPage.Canvas()->SetShuttingDownFlag(&FState.ShuttingDown);
        FPage.Canvas()->SetBehaviour(&behaviour);
    }
    // The side list's `column` shows the colour each row keeps (see
    // ColorCellDelegate.h), except while the window closes.
    void InstallColorColumn(int column);
    // Undoes what the constructor wired, while the mode's own members (its icons,
    // its behaviour, its groups) still live: the page's widgets outlive the
    // mode. Every mode's destructor calls it first.
    void Detach();
    // Empties what the mode keeps of a result besides its lists: its layout, and
    // any data of its own.
    virtual void ClearData() = 0;

    const TScanResult &FResult;
    const TRunState &FState;
    IStatusSink &FStatus;
    const TItemActions &FActions;
    const TOffThreadRunner &FRunOffThread;
    const TOffThreadStarter &FStartOffThread;
    // True while this mode changes the selection of its own views or canvas.
    bool FSyncing = false;

private:
    TModePage &FPage;
    int FColorColumn = -1;
    bool FDetached = false;
};
