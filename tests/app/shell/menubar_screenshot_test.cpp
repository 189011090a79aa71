// A window showing each menu bar: every menu title and every menu item is written.
#include "app/shell/menu.h"
#include "framework/application.h"
#include "framework/window.h"
#include "support/screenshot.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

using namespace quorvel;

TEST(MenuBarPictures, EachBarInAWindowWritesItsTitlesAndItems)
{
    // The application object must exist because updateMenus is called on it below.
    fw::Application app;
    struct Case {
        fw::MenuBar* bar;
        const char* name;
    } cases[] = {{&Menu::instance(), "menubar-menu"},
                 {&MenuPlot::instance(), "menubar-menuplot"},
                 {&MenuData::instance(), "menubar-menudata"}};
    // Each case gets a fresh window, but the bar is the shared instance, so it is handed from one
    // window to the next.
    for (const Case& c : cases) {
        fw::Window w;
        w.useMenuBar(c.bar);
        w.setCentralWidget(new QLabel(c.name));
        w.resize(520, 120);
        w.show();
        const QImage shot = test::grabToPng(&w, c.name);
        QMenuBar* bar = w.menuBar();
        for (QAction* title : bar->actions()) {
            // actionGeometry is relative to the menu bar, and the shot is of the whole window, so
            // the top-left corner is mapped into window coordinates.
            const QRect r(bar->mapTo(&w, bar->actionGeometry(title).topLeft()),
                          bar->actionGeometry(title).size());
            EXPECT_FALSE(test::inkBox(shot, r).isEmpty()) << c.name << ": " << title->text().toStdString();
        }
        // The menus themselves, with the enabling of a window that enables nothing: each item's
        // text is written in its row.
        app.updateMenus();
        // Each menu is laid out and grabbed on its own, without being popped up.
        for (fw::MenuItem* menu : c.bar->menus()) {
            // adjustSize lays out the menu before it is grabbed, so that actionGeometry gives each
            // item's real row.
            menu->menu()->adjustSize();
            const QImage items = test::grabToPng(menu->menu(), QString(c.name) + "-" + menu->name());
            for (QAction* item : menu->menu()->actions()) {
                if (item->isSeparator())
                    continue;
                EXPECT_FALSE(test::inkBox(items, menu->menu()->actionGeometry(item), 200).isEmpty())
                    << c.name << ": " << item->text().toStdString();
            }
        }
        // The window's bar must have exactly one title for each menu of the fw::MenuBar.
        EXPECT_EQ(w.menuBar()->actions().size(), static_cast<qsizetype>(c.bar->menus().size()));
    }
}
