// The three menu bars: shared instances, the items only some bars have, shortcuts and the
// platform's special items. What each window's menus show and do is checked with the windows.
#include "app/shell/menu.h"

#include <QAction>
#include <gtest/gtest.h>

using namespace quorvel;
using Kind = fw::MenuItem::Kind;

// Each instance() call returns the same object, and Menu and MenuData are two separate bars; both
// are cast to their common fw::MenuBar base so the two pointers can be compared.
TEST(MenuBars, OneInstanceEach)
{
    EXPECT_EQ(&Menu::instance(), &Menu::instance());
    EXPECT_EQ(&MenuPlot::instance(), &MenuPlot::instance());
    EXPECT_NE(static_cast<fw::MenuBar*>(&Menu::instance()), static_cast<fw::MenuBar*>(&MenuData::instance()));
}

// item() returns nullptr for a name that a bar does not have. The check on the data bar is an
// ASSERT because that item's position in the Edit menu is checked below.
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
    // These are fixed positions in the Edit menu's children, so adding an item ahead of them
    // changes all three expected indexes.
    EXPECT_EQ(edit[4]->name(), "EditCopyModel");
    EXPECT_EQ(edit[5]->name(), "EditPasteModelTimes");
    EXPECT_EQ(edit[6]->name(), "EditPaste");
}

TEST(MenuBars, ShortcutsAndSpecialItems)
{
    const fw::MenuBar& bar = MenuPlot::instance();
    // The item shows "Cmd+," but its key sequence is Qt::CTRL plus comma, which Qt maps to the
    // Command key on macOS.
    EXPECT_EQ(bar.item("EditPreferences")->keyboardShortcut(), "Cmd+,");
    EXPECT_EQ(bar.item("EditPreferences")->keySequence(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EXPECT_EQ(bar.item("FileOpenModel")->action()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    // Each listed name must exist on the plot bar, since its action is dereferenced; the name is
    // printed with any failure.
    for (const char* none :
         {"FilePageSetup", "EditClear", "Unitskms", "WindowPlot", "HelpGuide", "ViewModelPoints"})
        EXPECT_TRUE(bar.item(none)->action()->shortcut().isEmpty()) << none;

    for (const fw::MenuBar* b : {static_cast<const fw::MenuBar*>(&Menu::instance()),
                                 static_cast<const fw::MenuBar*>(&MenuPlot::instance()),
                                 static_cast<const fw::MenuBar*>(&MenuData::instance())}) {
        // All three bars must end File with the Quit kind, End Edit with Preferences and end
        // Window with About, and the Quit and About actions carry the matching QAction roles.
        EXPECT_EQ(b->item("FileMenu")->children().back()->kind(), Kind::Quit);
        EXPECT_EQ(b->item("FileQuit")->action()->menuRole(), QAction::QuitRole);
        const auto& edit = b->item("EditMenu")->children();
        EXPECT_EQ(edit.back()->kind(), Kind::Preferences);
        EXPECT_FALSE(edit[edit.size() - 2]->isSeparator());
        EXPECT_EQ(b->item("WindowMenu")->children().back()->kind(), Kind::About);
        EXPECT_EQ(b->item("AppleQuorvelModelII")->action()->menuRole(), QAction::AboutRole);
        // No item on any bar may start out checked.
        for (const fw::MenuItem* item : b->allItems())
            EXPECT_FALSE(item->checked()) << item->name().toStdString();
    }
}
