/*
 * A mixin that gives a window class one accessor per standard menu item. Each accessor looks its
 * item up by a fixed name through the window class's own menuItem, reached by casting this to W
 * (the curiously recurring template pattern). Each name here is one that StandardMenuBar's
 * builders give an item or menu, so a lookup can only succeed where the window's bar has that
 * item. The class holds no state; every call does a fresh lookup.
 */
#pragma once

// The items of the standard menu bars by name, for a window that shows one of them:
//
//   class DataWindow : public fw::Window, public StandardMenuItems<DataWindow> { ... };
//   if (fw::MenuItem* i = window->FilePrint()) i->setEnabled(true);
//
// Each returns the item of the window's bar (or the application's), or nullptr when the bar has
// no such item.

#include <QString>

namespace quorvel {

namespace fw {
// A forward declaration is enough, because the accessors only pass pointers through.
class MenuItem;
}

// W must derive from StandardMenuItems<W> and provide a const menuItem that takes a QLatin1String
// and returns fw::MenuItem*.
template <class W> class StandardMenuItems {
  public:
    // Whole menus such as HelpMenu are looked up by name in the same way as their items.
    fw::MenuItem* HelpMenu() const { return item("HelpMenu"); }
    fw::MenuItem* HelpUpdatesweb() const { return item("HelpUpdatesweb"); }
    fw::MenuItem* HelpGuide() const { return item("HelpGuide"); }
    fw::MenuItem* WindowMenu() const { return item("WindowMenu"); }
    fw::MenuItem* AppleQuorvelModelII() const { return item("AppleQuorvelModelII"); }
    fw::MenuItem* WindowSection() const { return item("WindowSection"); }
    fw::MenuItem* WindowData() const { return item("WindowData"); }
    fw::MenuItem* WindowPlot() const { return item("WindowPlot"); }
    fw::MenuItem* WindowModel() const { return item("WindowModel"); }
    fw::MenuItem* UnitsMenu() const { return item("UnitsMenu"); }
    // The name is not the label: "Unitsms" is the item labelled "m/s", and "Unitskms" is the one
    // labelled "km/s".
    fw::MenuItem* Unitsms() const { return item("Unitsms"); }
    fw::MenuItem* Unitskms() const { return item("Unitskms"); }
    // Items labelled "-" have their own names (UntitledMenu0 and so on), so they can be reached
    // like any other item.
    fw::MenuItem* UntitledMenu0() const { return item("UntitledMenu0"); }
    fw::MenuItem* Unitskilometers() const { return item("Unitskilometers"); }
    fw::MenuItem* Unitsmetersm() const { return item("Unitsmetersm"); }
    fw::MenuItem* UntitledMenu1() const { return item("UntitledMenu1"); }
    fw::MenuItem* Unitssecondss() const { return item("Unitssecondss"); }
    fw::MenuItem* Unitsmillisecondsms() const { return item("Unitsmillisecondsms"); }
    fw::MenuItem* EditMenu() const { return item("EditMenu"); }
    fw::MenuItem* EditPreferences() const { return item("EditPreferences"); }
    fw::MenuItem* EditClear() const { return item("EditClear"); }
    fw::MenuItem* EditPaste() const { return item("EditPaste"); }
    // The model bar and the data bar both use this one name, with the labels "Copy Model" and
    // "Copy Data", so this accessor serves both kinds of window.
    fw::MenuItem* EditCopyModel() const { return item("EditCopyModel"); }
    fw::MenuItem* EditCopy() const { return item("EditCopy"); }
    fw::MenuItem* EditCut() const { return item("EditCut"); }
    fw::MenuItem* UntitledMenu3() const { return item("UntitledMenu3"); }
    fw::MenuItem* EditUndo() const { return item("EditUndo"); }
    fw::MenuItem* FileMenu() const { return item("FileMenu"); }
    fw::MenuItem* FileQuit() const { return item("FileQuit"); }
    fw::MenuItem* UntitledMenu5() const { return item("UntitledMenu5"); }
    fw::MenuItem* FilePrint() const { return item("FilePrint"); }
    fw::MenuItem* FilePageSetup() const { return item("FilePageSetup"); }
    fw::MenuItem* FileSaveModel() const { return item("FileSaveModel"); }
    fw::MenuItem* UntitledMenu6() const { return item("UntitledMenu6"); }
    fw::MenuItem* FileOpenModel() const { return item("FileOpenModel"); }

  private:
    // The static_cast is valid only because W derives from this class. Latin-1 is enough because
    // every name passed in is a plain ASCII literal.
    fw::MenuItem* item(const char* name) const
    {
        return static_cast<const W*>(this)->menuItem(QLatin1String(name));
    }
};

} // namespace quorvel
