// The three menu bars: items, texts, shortcuts, enabling flags, shared instances.
#include "app/shell/menu.h"

#include <QAction>
#include <gtest/gtest.h>

#include <map>

using namespace quorvel;
using Kind = fw::MenuItem::Kind;

namespace {
std::map<QString, int> entriesPerMenu(const fw::MenuBar& bar)
{
    std::map<QString, int> out;
    for (const fw::MenuItem* menu : bar.menus())
        out[menu->name()] = static_cast<int>(menu->children().size());
    return out;
}
QStringList menuOrder(const fw::MenuBar& bar)
{
    QStringList out;
    for (const fw::MenuItem* menu : bar.menus())
        out << menu->name();
    return out;
}
} // namespace

TEST(MenuBars, OneInstanceEach)
{
    EXPECT_EQ(&Menu::instance(), &Menu::instance());
    EXPECT_EQ(&MenuPlot::instance(), &MenuPlot::instance());
    EXPECT_NE(static_cast<fw::MenuBar*>(&Menu::instance()), static_cast<fw::MenuBar*>(&MenuData::instance()));
}

TEST(MenuBars, MenusAndEntryCounts)
{
    using M = std::map<QString, int>;
    EXPECT_EQ(entriesPerMenu(Menu::instance()),
              (M{{"FileMenu", 7}, {"EditMenu", 8}, {"UnitsMenu", 8}, {"WindowMenu", 5}, {"HelpMenu", 2}}));
    EXPECT_EQ(entriesPerMenu(MenuData::instance()),
              (M{{"FileMenu", 7}, {"EditMenu", 9}, {"UnitsMenu", 8}, {"WindowMenu", 5}, {"HelpMenu", 2}}));
    EXPECT_EQ(entriesPerMenu(MenuPlot::instance()), (M{{"FileMenu", 7},
                                                       {"EditMenu", 7},
                                                       {"UnitsMenu", 8},
                                                       {"ViewMenu", 3},
                                                       {"WindowMenu", 5},
                                                       {"HelpMenu", 2}}));
    EXPECT_EQ(menuOrder(MenuPlot::instance()),
              (QStringList{"FileMenu", "EditMenu", "UnitsMenu", "ViewMenu", "WindowMenu", "HelpMenu"}));
    EXPECT_EQ(menuOrder(Menu::instance()),
              (QStringList{"FileMenu", "EditMenu", "UnitsMenu", "WindowMenu", "HelpMenu"}));
}

TEST(MenuBars, ItemsThatOnlySomeBarsHave)
{
    EXPECT_EQ(MenuPlot::instance().item("EditCopyModel"), nullptr);
    EXPECT_EQ(Menu::instance().item("EditPasteModelTimes"), nullptr);
    ASSERT_NE(MenuData::instance().item("EditPasteModelTimes"), nullptr);
    EXPECT_EQ(Menu::instance().item("ViewMenu"), nullptr);
    EXPECT_EQ(MenuData::instance().item("ViewDataPoints"), nullptr);
    EXPECT_EQ(MenuPlot::instance().item("ViewDataPoints")->text(), "Hide &Data Points");

    // The data bar's paste item sits between its copy item and Paste.
    const auto& edit = MenuData::instance().item("EditMenu")->children();
    EXPECT_EQ(edit[4]->name(), "EditCopyModel");
    EXPECT_EQ(edit[5]->name(), "EditPasteModelTimes");
    EXPECT_EQ(edit[6]->name(), "EditPaste");
}

TEST(MenuBars, TextsThatDifferBetweenBars)
{
    struct Case {
        const fw::MenuBar* bar;
        const char* item;
        const char* text;
    } cases[] = {
        {&Menu::instance(), "FileSaveModel", "&Save Model..."},
        {&MenuData::instance(), "FileSaveModel", "&Save Data..."},
        {&MenuPlot::instance(), "FileSaveModel", "&Save Plot As..."},
        {&Menu::instance(), "EditCopyModel", "Copy &Model"},
        {&MenuData::instance(), "EditCopyModel", "Copy &Data"},
        {&Menu::instance(), "FilePageSetup", "Page Set&up..."},
        {&Menu::instance(), "Unitsmillisecondsms", "m&illiseconds (ms)"},
        {&Menu::instance(), "AppleQuorvelModelII", "&About Quorvel..."},
        {&Menu::instance(), "HelpUpdatesweb", "&Updates (web)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bar->item(c.item)->text(), c.text) << c.item;
}

TEST(MenuBars, AutoEnableFlags)
{
    for (const char* name : {"FilePageSetup", "EditPreferences", "AppleQuorvelModelII"}) {
        EXPECT_FALSE(Menu::instance().item(name)->autoEnable()) << name;
        EXPECT_TRUE(MenuData::instance().item(name)->autoEnable()) << name;
        EXPECT_TRUE(MenuPlot::instance().item(name)->autoEnable()) << name;
    }
    for (const fw::MenuBar* bar : {static_cast<const fw::MenuBar*>(&Menu::instance()),
                                   static_cast<const fw::MenuBar*>(&MenuPlot::instance()),
                                   static_cast<const fw::MenuBar*>(&MenuData::instance())})
        for (const char* name : {"FileQuit", "HelpMenu", "HelpGuide", "HelpUpdatesweb"})
            EXPECT_TRUE(bar->item(name)->autoEnable()) << name;
    EXPECT_FALSE(Menu::instance().item("FileMenu")->autoEnable());
    EXPECT_FALSE(Menu::instance().item("FileSaveModel")->autoEnable());
}

TEST(MenuBars, ShortcutsAndSpecialItems)
{
    const fw::MenuBar& bar = MenuPlot::instance();
    EXPECT_EQ(bar.item("EditPreferences")->keyboardShortcut(), "Cmd+,");
    EXPECT_EQ(bar.item("EditPreferences")->keySequence(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EXPECT_EQ(bar.item("FileOpenModel")->action()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    for (const char* none :
         {"FilePageSetup", "EditClear", "Unitskms", "WindowPlot", "HelpGuide", "ViewModelPoints"})
        EXPECT_TRUE(bar.item(none)->action()->shortcut().isEmpty()) << none;

    for (const fw::MenuBar* b : {static_cast<const fw::MenuBar*>(&Menu::instance()),
                                 static_cast<const fw::MenuBar*>(&MenuPlot::instance()),
                                 static_cast<const fw::MenuBar*>(&MenuData::instance())}) {
        EXPECT_EQ(b->item("FileMenu")->children().back()->kind(), Kind::Quit);
        EXPECT_EQ(b->item("FileQuit")->action()->menuRole(), QAction::QuitRole);
        const auto& edit = b->item("EditMenu")->children();
        EXPECT_EQ(edit.back()->kind(), Kind::Preferences);
        EXPECT_FALSE(edit[edit.size() - 2]->isSeparator());
        EXPECT_EQ(b->item("WindowMenu")->children().back()->kind(), Kind::About);
        EXPECT_EQ(b->item("AppleQuorvelModelII")->action()->menuRole(), QAction::AboutRole);
        for (const fw::MenuItem* item : b->allItems())
            EXPECT_FALSE(item->checked()) << item->name().toStdString();
    }
}
