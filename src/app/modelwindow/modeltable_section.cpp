// The model window's side of the cross-section window: making it, the Window > Section command
// and the reloads after the times or the speed unit changed.

#include "app/modelwindow/modeltable.h"
#include "app/plotwindow/plotwindow.h"
#include "app/sectionwindow/sectionwindow.h"

namespace quorvel {

SectionWindow* ModelTable::OpenSectionWindow()
{
    if (mySectionWindow) {
        mySectionWindow->bringToFront();
        return mySectionWindow;
    }
    auto* w = new SectionWindow();
    w->open();
    // Placed before it is first shown, so the window manager frames it where it belongs.
    placeWindow(*w, sectionWinLimits);
    // Shown in front with the keys, as every window a command opens.
    w->bringToFront();
    if (!w->loadModelData(this))
        return nullptr; // the window stays open, but this model window keeps no hold on it
    mySectionWindow = w;
    return w;
}

bool ModelTable::_WindowSection_Action()
{
    return OpenSectionWindow() != nullptr;
}

void ModelTable::refreshOpenWindows()
{
    reloadSectionWindow();
    if (!myPlotWindow.isNull())
        myPlotWindow->showUnitsAndDigits();
}

void ModelTable::reloadSectionWindow()
{
    if (mySectionWindow)
        mySectionWindow->loadModelData(this);
}

} // namespace quorvel
