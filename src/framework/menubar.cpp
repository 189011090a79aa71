/*
 * Builds menus in code as a shared model. Each MenuItem holds one QAction; a title item holds its
 * QMenu's own action. Every QMenuBar from createQMenuBar reuses those same menus and actions, so a
 * change of text, check mark, enabling or visibility shows in each window at once. addMenu makes
 * the menus and reports their opening and closing to the Application. addItem makes the entries
 * and sends each non-separator trigger to Application::handleMenuItem by the item's name.
 * resetEnabling and restoreAsBuilt walk all items to put back the AutoEnable flags or the built
 * state.
 */
#include "framework/menubar.h"

#include "framework/application.h"
#include "framework/dialogs.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

namespace quorvel::fw {

QKeySequence MenuItem::keySequence() const
{
    if (m_shortcut.isEmpty())
        return {};
    QString s = m_shortcut;
    // "Cmd+" is rewritten as "Ctrl+", so "Cmd+O" becomes "Ctrl+O", and is then parsed in Qt's
    // portable notation.
    if (s.startsWith(QLatin1String("Cmd+")))
        s = QLatin1String("Ctrl+") + s.mid(4);
    return QKeySequence(s, QKeySequence::PortableText);
}

QString MenuItem::text() const
{
    // A separator reports "-", the same text that addItem takes to make one.
    return m_separator ? QStringLiteral("-") : m_action->text();
}

void MenuItem::setText(const QString& text)
{
    if (!m_separator)
        m_action->setText(text);
}

bool MenuItem::checked() const
{
    return m_action->isChecked();
}

void MenuItem::setChecked(bool on)
{
    // Any entry may carry a check mark; it only becomes checkable once one is set.
    if (on)
        m_action->setCheckable(true);
    m_action->setChecked(on);
}

bool MenuItem::enabled() const
{
    return m_action->isEnabled();
}

void MenuItem::setEnabled(bool on)
{
    m_action->setEnabled(on);
}

bool MenuItem::visible() const
{
    return m_action->isVisible();
}

void MenuItem::setVisible(bool on)
{
    m_action->setVisible(on);
}

MenuBar::MenuBar() = default;

MenuBar::~MenuBar()
{
    // Entry actions are owned by their menus' items; drop menus (and their actions) last.
    for (auto& item : m_items)
        if (!item->isTitle())
            delete item->m_action;
    // Title items' actions are their QMenus' own and go with those menus on the next line. Entry
    // actions were made without a parent in addItem, hence the explicit delete above.
    m_items.clear();
    m_qmenus.clear();
}

MenuItem* MenuBar::item(const QString& name) const
{
    // A linear search: when two items share a name, the one added first is returned.
    for (const auto& it : m_items)
        if (it->m_name == name)
            return it.get();
    return nullptr;
}

std::vector<MenuItem*> MenuBar::allItems() const
{
    std::vector<MenuItem*> out;
    // Only one level deep, since addItem appends entries to menus only: each menu, then its
    // entries in the order they were added.
    for (MenuItem* menu : m_menus) {
        out.push_back(menu);
        for (MenuItem* child : menu->m_children)
            out.push_back(child);
    }
    return out;
}

QMenuBar* MenuBar::createQMenuBar(QWidget* parent) const
{
    auto* bar = new QMenuBar(parent);
    // Every bar made here shows the same QMenu objects, which stay owned by m_qmenus.
    for (MenuItem* menu : m_menus)
        bar->addMenu(menu->m_menu);
    return bar;
}

void MenuBar::resetEnabling()
{
    // Title items are skipped so that every menu can still be opened and its entries enabled by
    // the enabling steps.
    for (const auto& it : m_items)
        if (!it->isTitle())
            it->m_action->setEnabled(it->m_autoEnable);
}

void MenuBar::restoreAsBuilt()
{
    for (const auto& it : m_items) {
        QAction* action = it->m_action;
        action->setText(it->m_builtText);
        action->setChecked(false);
        action->setCheckable(false);
        action->setVisible(true);
        // Title items are always re-enabled; entries follow their AutoEnable flag, as addItem
        // first set them.
        action->setEnabled(it->isTitle() || it->m_autoEnable);
    }
}

MenuItem* MenuBar::addMenu(const QString& name, const QString& text, bool autoEnable)
{
    // The menu has no Qt parent; m_qmenus owns it until the bar is destroyed.
    auto qmenu = std::make_unique<QMenu>(text);
    qmenu->setObjectName(name);
    // The enabling step runs before a menu shows, as the user sees it, for the window whose menu bar
    // opened it; that window keeps the menu's commands until the menu has closed.
    QMenu* shown = qmenu.get();
    QObject::connect(shown, &QMenu::aboutToShow, [shown] {
        if (Application* app = Application::instance())
            app->menuAboutToShow(shown);
    });
    QObject::connect(shown, &QMenu::aboutToHide, [] {
        if (Application* app = Application::instance())
            app->forgetCommandWindowLater();
    });

    auto item = std::unique_ptr<MenuItem>(new MenuItem);
    item->m_name = name;
    item->m_builtText = text;
    item->m_autoEnable = autoEnable;
    item->m_menu = qmenu.get();
    item->m_action = qmenu->menuAction();
    item->m_action->setObjectName(name);
    MenuItem* raw = item.get();
    m_items.push_back(std::move(item));
    m_qmenus.push_back(std::move(qmenu));
    m_menus.push_back(raw);
    return raw;
}

MenuItem* MenuBar::addItem(MenuItem* menu, const QString& name, const QString& text, const QString& shortcut,
                           bool autoEnable, MenuItem::Kind kind)
{
    auto item = std::unique_ptr<MenuItem>(new MenuItem);
    item->m_name = name;
    item->m_kind = kind;
    item->m_autoEnable = autoEnable;
    item->m_parent = menu;
    // Text "-" makes a separator: it gets an empty built text, no shortcut, no role and no trigger
    // handler.
    item->m_separator = text == QLatin1String("-");
    item->m_shortcut = shortcut;
    item->m_builtText = item->m_separator ? QString() : text;

    // Made without a parent; the destructor deletes it.
    auto* action = new QAction(item->m_builtText);
    action->setObjectName(name);
    action->setSeparator(item->m_separator);
    action->setEnabled(autoEnable);
    if (!item->m_separator) {
        // An empty shortcut string gives an empty key sequence, so the entry has no shortcut.
        action->setShortcut(item->keySequence());
        switch (kind) {
        case MenuItem::Kind::Quit:
            // The menu roles let Qt move Quit, Preferences and About into the platform's
            // application menu.
            action->setMenuRole(QAction::QuitRole);
            break;
        case MenuItem::Kind::Preferences:
            action->setMenuRole(QAction::PreferencesRole);
            break;
        case MenuItem::Kind::About:
            action->setMenuRole(QAction::AboutRole);
            break;
        case MenuItem::Kind::Plain:
            action->setMenuRole(QAction::NoRole);
            break;
        }
        QObject::connect(action, &QAction::triggered, [name, action](bool nowChecked) {
            // Qt flips a checkable action's mark by itself; here only the handlers set marks.
            if (action->isCheckable())
                action->setChecked(!nowChecked);
            // A command never runs inside another's dialog (a key that Qt still took for the window the
            // dialog blocks, before the dialog had the keys).
            if (QApplication::activeModalWidget()) {
                dialogs().beep();
                return;
            }
            if (Application* app = Application::instance())
                app->handleMenuItem(name);
        });
    }
    item->m_action = action;
    // `menu` must be a title item from addMenu; only those have an m_menu to append to.
    menu->m_menu->addAction(action);

    MenuItem* raw = item.get();
    menu->m_children.push_back(raw);
    m_items.push_back(std::move(item));
    return raw;
}

} // namespace quorvel::fw
