/*
 * Drives a window's own menu bar with simulated mouse clicks. openMenu clicks a title in the bar
 * and returns the popup Qt then reports as active, and choose clicks an entry of that popup.
 * menuText opens a menu, reads one entry and closes it again. Entries are found by objectName
 * rather than by the text they show, so choose needs a menu from openMenu.
 */
#include "support/menuclicks.h"

#include "framework/menubar.h"
#include "framework/window.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvel::test {

namespace {

QAction* actionOf(QMenu* menu, const QString& itemName)
{
    if (menu)
        for (QAction* a : menu->actions())
            if (a->objectName() == itemName)
                return a;
    return nullptr;
}

} // namespace

QMenuBar* barOf(fw::Window* w)
{
    return qobject_cast<QMenuBar*>(w->menuWidget());
}

QMenu* openMenu(fw::Window* w, const QString& menuName)
{
    QMenuBar* bar = barOf(w);
    fw::MenuItem* title = w->menuItem(menuName);
    if (!bar || !title)
        return nullptr;
    // The click lands on the centre of the title's rectangle in the bar, as a user's click would.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title->action()).center());
    QCoreApplication::processEvents(); // a value still being typed is entered first
    // Nothing opened gives nullptr, because no popup is active then.
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

void choose(QMenu* menu, const QString& itemName)
{
    ASSERT_NE(menu, nullptr);
    QAction* action = actionOf(menu, itemName);
    // The item's name goes into the failure message, so a missing entry can be told apart from a
    // disabled one.
    ASSERT_NE(action, nullptr) << itemName.toStdString();
    ASSERT_TRUE(action->isEnabled()) << itemName.toStdString();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
}

QString menuText(fw::Window* w, const QString& menuName, const QString& itemName)
{
    QMenu* menu = openMenu(w, menuName);
    const QAction* action = actionOf(menu, itemName);
    const QString text = action ? action->text() : QString();
    if (menu)
        menu->close();
    // Lets the close take effect before the caller goes on.
    QCoreApplication::processEvents();
    return text;
}

} // namespace quorvel::test
