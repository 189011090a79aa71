// A window showing each menu bar, grabbed to look at.
#include "app/shell/menu.h"
#include "framework/application.h"
#include "framework/window.h"
#include "support/screenshot.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

using namespace quorvel;

TEST(MenuBarScreenshots, EachBarInAWindow)
{
    fw::Application app;
    struct Case {
        fw::MenuBar* bar;
        const char* name;
    } cases[] = {{&Menu::instance(), "menubar-menu"},
                 {&MenuPlot::instance(), "menubar-menuplot"},
                 {&MenuData::instance(), "menubar-menudata"}};
    for (const Case& c : cases) {
        fw::Window w;
        w.useMenuBar(c.bar);
        w.setCentralWidget(new QLabel(c.name));
        w.resize(520, 120);
        w.show();
        test::grabToPng(&w, c.name);
        // The menus themselves, with the enabling of a window that enables nothing.
        app.updateMenus();
        for (fw::MenuItem* menu : c.bar->menus()) {
            menu->menu()->adjustSize();
            test::grabToPng(menu->menu(), QString(c.name) + "-" + menu->name());
        }
        EXPECT_EQ(w.menuBar()->actions().size(), static_cast<qsizetype>(c.bar->menus().size()));
    }
}
