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
    placeWindow(*window, dataWinLimits);
    if (!window->start(this))
        myDataWindow = nullptr;
}

bool ModelTable::_WindowData_Action()
{
    OpenDataWindow();
    return true;
}

} // namespace quorvel
