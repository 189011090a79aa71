#include "support/closeprogram.h"

#include "app/modelwindow/modeltable.h"
#include "app/shell/app.h"

#include <QApplication>

#include <vector>

namespace quorvel::test {

void closeProgram(std::unique_ptr<App>& app)
{
    if (!app)
        return;
    app->setTerminateFunction([] {});
    ModelTable::savePrefs = nullptr;
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (fw::Window* w : std::vector<fw::Window*>(app->windows()))
        delete w;
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    app.reset();
    // What the window system says of the windows just gone (the application no longer active) comes
    // now, not in the middle of the next program's first command, where it would shut an open menu.
    QApplication::processEvents();
}

} // namespace quorvel::test
