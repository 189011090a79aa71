#pragma once

// A window's own menu bar used with the mouse, as a user clicks a menu's title and then one of its
// entries. No window manager in the tests: the click does not make the window active.
//
//   QMenu* view = openMenu(plot, "ViewMenu");     // the enabling step runs for `plot`
//   choose(view, "ViewModelPoints");

#include <QString>

class QMenu;
class QMenuBar;

namespace quorvel::fw {
class Window;
}

namespace quorvel::test {

QMenuBar* barOf(fw::Window* w);
// Opens the menu `menuName` of the window's bar; the open menu, or nullptr.
QMenu* openMenu(fw::Window* w, const QString& menuName);
// Chooses an entry of a menu that openMenu opened (a failure of the test when it is missing or disabled).
void choose(QMenu* menu, const QString& itemName);
// The text of an entry as a menu the window opens shows it; the menu is closed again.
QString menuText(fw::Window* w, const QString& menuName, const QString& itemName);

} // namespace quorvel::test
