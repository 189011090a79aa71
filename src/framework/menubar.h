#pragma once

// Menu bars built in code from named items.
//
// A MenuBar is a model: a list of title items (the menus), each with its entries. Every item
// owns ONE QAction, and every window that shows the bar gets its own QMenuBar filled with those
// same actions and menus, so text, check mark, enabled state and visibility are shared by every
// window that shows the bar.
//
// Usage:
//   class Menu : public fw::MenuBar { ... };           // builds its menus in its constructor
//   MenuItem* file = addMenu("FileMenu", "&File", false);
//   addItem(file, "FileOpenModel", "&Open File...", "Cmd+O", false);
//   addItem(file, "UntitledMenu6", "-", "", false);     // "-" makes a separator
//   bar.item("Unitskms")->setChecked(true);            // seen by every window showing the bar
//
// Choosing an entry (menu or shortcut) goes to Application::handleMenuItem(name), which routes it
// to the handler of that name of the window whose menu bar or keyboard chose it, else to the
// application's (see application.h).
// Enabling: before menus show, when a window becomes active and after each command, the
// application resets every entry to its AutoEnable flag and then runs the enabling steps.

#include <QKeySequence>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace quorvel::fw {

class MenuBar;

class MenuItem {
  public:
    enum class Kind { Plain, Quit, Preferences, About };

    const QString& name() const { return m_name; }
    Kind kind() const { return m_kind; }
    bool autoEnable() const { return m_autoEnable; }
    bool isSeparator() const { return m_separator; }
    bool isTitle() const { return m_menu != nullptr; }
    // The shortcut as written in the menu tables ("Cmd+O"); empty when none.
    const QString& keyboardShortcut() const { return m_shortcut; }
    QKeySequence keySequence() const;

    QString text() const;
    void setText(const QString& text);
    bool checked() const;
    void setChecked(bool on);
    bool enabled() const;
    void setEnabled(bool on);
    bool visible() const;
    void setVisible(bool on);

    // Entries of a title item, in order.
    const std::vector<MenuItem*>& children() const { return m_children; }
    MenuItem* parent() const { return m_parent; }

    // The one Qt action of this item (for a title item: the menu's own action).
    QAction* action() const { return m_action; }
    QMenu* menu() const { return m_menu; }

  private:
    friend class MenuBar;
    MenuItem() = default;

    QString m_name;
    QString m_builtText;
    QString m_shortcut;
    Kind m_kind = Kind::Plain;
    bool m_autoEnable = false;
    bool m_separator = false;
    QAction* m_action = nullptr;
    QMenu* m_menu = nullptr;
    MenuItem* m_parent = nullptr;
    std::vector<MenuItem*> m_children;
};

class MenuBar {
  public:
    MenuBar();
    virtual ~MenuBar();
    MenuBar(const MenuBar&) = delete;
    MenuBar& operator=(const MenuBar&) = delete;

    // The menus (title items) in bar order.
    const std::vector<MenuItem*>& menus() const { return m_menus; }
    // The item of that name at any depth, or nullptr.
    MenuItem* item(const QString& name) const;
    // Every item, menus and entries, depth first.
    std::vector<MenuItem*> allItems() const;

    // Builds a QMenuBar for one window showing this bar (the window takes ownership).
    QMenuBar* createQMenuBar(QWidget* parent) const;

    // Sets every entry (not the title items, which stay usable) to its AutoEnable flag.
    void resetEnabling();
    // Puts every item back as the bar was built: its first text, no check mark, shown, each menu
    // enabled and each entry by its AutoEnable flag. The bar outlives the windows that set these.
    void restoreAsBuilt();

  protected:
    MenuItem* addMenu(const QString& name, const QString& text, bool autoEnable);
    // Appends an entry to the menu; shortcut "Cmd+X" (Command maps to Ctrl), "" for none.
    MenuItem* addItem(MenuItem* menu, const QString& name, const QString& text, const QString& shortcut,
                      bool autoEnable, MenuItem::Kind kind = MenuItem::Kind::Plain);

  private:
    std::vector<std::unique_ptr<MenuItem>> m_items;
    std::vector<std::unique_ptr<QMenu>> m_qmenus;
    std::vector<MenuItem*> m_menus;
};

} // namespace quorvel::fw
