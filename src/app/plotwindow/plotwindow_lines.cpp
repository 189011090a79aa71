#include "app/plotwindow/plotwindow.h"

namespace quorvel {

void PlotWindow::resetLines() {}

bool PlotWindow::invertLines()
{
    return false;
}

} // namespace quorvel
