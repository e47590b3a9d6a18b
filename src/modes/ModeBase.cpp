#include "ModeBase.h"

#include "widgets/ColorCellDelegate.h"

#include <QTreeWidget>

TModeBase::TModeBase(const TModeContext &context)
    : FResult(context.Result), FState(context.State), FStatus(context.Status),
      FActions(context.Actions), FRunOffThread(context.RunOffThread),
      FStartOffThread(context.StartOffThread), FPage(context.Page)
{
}

TModeBase::~TModeBase()
{
    // The mode's members are gone by now; only Detach, run while they lived,
    // could empty the rows and the canvas that use them.
    Q_ASSERT(FDetached);
}

void TModeBase::Clear()
{
    FPage.Canvas()->AbandonBuild();
    FPage.MainView()->clear();
    FPage.SideList()->clear();
    ClearData();
    FPage.Canvas()->ClearHover();
    FPage.Canvas()->Invalidate();
}

void TModeBase::InstallColorColumn(int column)
{
    FColorColumn = column;
    InstallRowColorDelegate(FPage.SideList(), column, [this] { return FState.ShuttingDown; });
}

void TModeBase::Detach()
{
    if (FColorColumn >= 0)
        FPage.SideList()->setItemDelegateForColumn(FColorColumn, nullptr);
    FPage.MainView()->clear();
    FPage.SideList()->clear();
    FPage.Canvas()->SetBehaviour(nullptr);
    FDetached = true;
}
