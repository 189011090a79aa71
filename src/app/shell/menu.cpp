/*
 * Builds the three menu bars. Each bar is one heap object, made on its first instance() call and
 * never deleted. StandardMenuBar's constructor calls its builders in a fixed order, and that order
 * is the order of the menus on the bar. The builders read m_variant to choose the Save label, the
 * Edit copy items, whether the View menu is added, and the fifth argument of some addItem calls.
 */
#include "app/shell/menu.h"

namespace quorvel {

using Kind = fw::MenuItem::Kind;

Menu& Menu::instance()
{
    // Kept for the whole run: its menus are widgets that must not outlive the QApplication.
    static Menu* bar = new Menu;
    return *bar;
}

namespace {
// These pointers are set only inside instance(), so ifBuilt() returns null until a window first
// asks for the bar. Menu has no pointer like these because it has no ifBuilt().
MenuPlot* s_plotBar = nullptr;
MenuData* s_dataBar = nullptr;
} // namespace

MenuPlot& MenuPlot::instance()
{
    // The static local is initialised once, on the first call. The chained assignment records the
    // same pointer for ifBuilt() at that moment.
    static MenuPlot* bar = s_plotBar = new MenuPlot;
    return *bar;
}

MenuPlot* MenuPlot::ifBuilt()
{
    return s_plotBar;
}

MenuData& MenuData::instance()
{
    static MenuData* bar = s_dataBar = new MenuData;
    return *bar;
}

MenuData* MenuData::ifBuilt()
{
    return s_dataBar;
}

Menu::Menu() : StandardMenuBar(Variant::Model) {}

MenuPlot::MenuPlot() : StandardMenuBar(Variant::Plot) {}

MenuData::MenuData() : StandardMenuBar(Variant::Data) {}

StandardMenuBar::StandardMenuBar(Variant variant) : m_variant(variant)
{
    // The call order is the menu order: File, Edit, Units, View (plot bar only), Window, Help.
    Untitled1();
    Untitled2();
    Untitled3();
    if (m_variant == Variant::Plot)
        View();
    Untitled4();
    Untitled5();
}

void StandardMenuBar::Untitled1()
{
    const bool model = m_variant == Variant::Model;
    fw::MenuItem* m = addMenu("FileMenu", "&File", false);
    addItem(m, "FileOpenModel", "&Open File...", "Cmd+O", false);
    // An item labelled "-" still gets a unique name, so StandardMenuItems can look it up like any
    // other item.
    addItem(m, "UntitledMenu6", "-", "", false);
    // The model bar shows "Save Model...", the data bar "Save Data..." and the plot bar "Save Plot
    // As...", but all three share the name FileSaveModel, so one handler name serves every bar.
    const char* save = m_variant == Variant::Model  ? "&Save Model..."
                       : m_variant == Variant::Data ? "&Save Data..."
                                                    : "&Save Plot As...";
    addItem(m, "FileSaveModel", save, "Cmd+S", false);
    // The fifth argument is false on the model bar and true on the plot and data bars. It follows
    // the same pattern for Preferences and About.
    addItem(m, "FilePageSetup", "Page Set&up...", "", !model);
    addItem(m, "FilePrint", "&Print", "Cmd+P", false);
    addItem(m, "UntitledMenu5", "-", "", false);
    // Quit is the only item given Kind::Quit, and its fifth argument is true on every bar.
    addItem(m, "FileQuit", "Quit", "Cmd+Q", true, Kind::Quit);
}

void StandardMenuBar::Untitled2()
{
    const bool model = m_variant == Variant::Model;
    fw::MenuItem* m = addMenu("EditMenu", "&Edit", false);
    addItem(m, "EditUndo", "&Undo", "Cmd+Z", false);
    addItem(m, "UntitledMenu3", "-", "", false);
    addItem(m, "EditCut", "Cu&t", "Cmd+X", false);
    addItem(m, "EditCopy", "&Copy", "Cmd+C", false);
    // The plot bar gets neither copy item. The model bar and the data bar use the same name with
    // different labels.
    if (m_variant == Variant::Model)
        addItem(m, "EditCopyModel", "Copy &Model", "", false);
    if (m_variant == Variant::Data) {
        addItem(m, "EditCopyModel", "Copy &Data", "", false);
        // Only the data bar has this item.
        addItem(m, "EditPasteModelTimes", "Paste Model T&imes", "", false);
    }
    addItem(m, "EditPaste", "&Paste", "Cmd+V", false);
    addItem(m, "EditClear", "Cle&ar", "", false);
    // This is the only item given Kind::Preferences.
    addItem(m, "EditPreferences", "P&references...", "Cmd+,", !model, Kind::Preferences);
}

void StandardMenuBar::Untitled3()
{
    fw::MenuItem* m = addMenu("UnitsMenu", "&Units", false);
    // These names are the ones StandardMenuItems uses to find the unit items.
    addItem(m, "Unitsmillisecondsms", "m&illiseconds (ms)", "", false);
    addItem(m, "Unitssecondss", "&seconds (s)", "", false);
    addItem(m, "UntitledMenu1", "-", "", false);
    addItem(m, "Unitsmetersm", "m&eters (m)", "", false);
    addItem(m, "Unitskilometers", "ki&lometers", "", false);
    addItem(m, "UntitledMenu0", "-", "", false);
    addItem(m, "Unitskms", "&km/s", "", false);
    addItem(m, "Unitsms", "&m/s", "", false);
}

void StandardMenuBar::View()
{
    fw::MenuItem* m = addMenu("ViewMenu", "&View", false);
    // The View menu is built only for the plot bar.
    addItem(m, "ViewModelPoints", "Hide &Model Points", "", false);
    addItem(m, "ViewHideModelLines", "Hide &Line Fits", "", false);
    addItem(m, "ViewDataPoints", "Hide &Data Points", "", false);
}

void StandardMenuBar::Untitled4()
{
    const bool model = m_variant == Variant::Model;
    fw::MenuItem* m = addMenu("WindowMenu", "&Window", false);
    addItem(m, "WindowModel", "&Model", "", false);
    addItem(m, "WindowPlot", "&Plot", "", false);
    addItem(m, "WindowData", "&Data", "", false);
    addItem(m, "WindowSection", "&Section", "", false);
    // About sits in the Window menu and is the only item given Kind::About.
    addItem(m, "AppleQuorvelModelII", "&About Quorvel...", "", !model, Kind::About);
}

void StandardMenuBar::Untitled5()
{
    // Help is the only menu whose third argument is true, and both of its items pass true as well.
    fw::MenuItem* m = addMenu("HelpMenu", "&Help", true);
    addItem(m, "HelpGuide", "&Guide...", "", true);
    addItem(m, "HelpUpdatesweb", "&Updates (web)", "", true);
}

} // namespace quorvel
