// The model window's data window: opening it from the Window menu and from File > Open.
#include "app/datawindow/datawindow.h"
#include "app/modelwindow/modeltable.h"

namespace quorvel {

void ModelTable::OpenDataWindow()
{
    if (!myDataWindow.isNull()) {
        myDataWindow->bringToFront();
        return;
    }
    auto* window = new DataWindow();
    myDataWindow = window;
    // Placed before it is first shown, so the window manager frames it where it belongs.
    placeWindow(*window, dataWinLimits);
    // Shown in front with the keys, as every window a command opens.
    window->bringToFront();
    if (!window->start(this))
        myDataWindow = nullptr;
}

bool ModelTable::_WindowData_Action()
{
    OpenDataWindow();
    return true;
}

} // namespace quorvel
