#include "framework/application.h"

#include "framework/menubar.h"
#include "framework/window.h"

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>
#include <set>

namespace quorvel::fw {

namespace {
Application* s_instance = nullptr;
}

Application::Application()
{
    s_instance = this;
    // Quitting is ours: only document windows and the help viewer keep the program alive.
    QApplication::setQuitOnLastWindowClosed(false);
    qApp->installEventFilter(this);
}

Application::~Application()
{
    if (s_instance == this)
        s_instance = nullptr;
}

Application* Application::instance()
{
    return s_instance;
}

void Application::open()
{
    if (m_opened)
        return;
    m_opened = true;
    Event_Open();
}

MenuItem* Application::menuItem(const QString& name) const
{
    return m_menuBar ? m_menuBar->item(name) : nullptr;
}

void Application::addMenuHandler(const QString& name, MenuHandler handler)
{
    m_handlers[name] = std::move(handler);
}

bool Application::hasMenuHandler(const QString& name) const
{
    return m_handlers.count(name) != 0;
}

bool Application::handleMenuItem(const QString& name)
{
    bool result = false;
    Window* front = frontWindow();
    if (front && front->hasMenuHandler(name)) {
        result = front->runMenuHandler(name);
    } else if (const auto it = m_handlers.find(name); it != m_handlers.end()) {
        const MenuHandler handler = it->second;
        result = handler();
    } else {
        const MenuBar* bar = front ? front->menuBarModel() : m_menuBar;
        const MenuItem* item = bar ? bar->item(name) : nullptr;
        if (!item && m_menuBar)
            item = m_menuBar->item(name);
        if (item && item->kind() == MenuItem::Kind::Quit)
            result = quit();
    }
    if (!m_hasQuit)
        updateMenus();
    return result;
}

void Application::updateMenus()
{
    if (m_updating)
        return;
    m_updating = true;
    std::set<MenuBar*> bars;
    if (m_menuBar)
        bars.insert(m_menuBar);
    for (Window* w : m_windows)
        if (MenuBar* bar = w->menuBarModel())
            bars.insert(bar);
    for (MenuBar* bar : bars)
        bar->resetEnabling();
    Event_EnableMenuItems();
    if (Window* front = frontWindow())
        front->Event_EnableMenuItems();
    m_updating = false;
}

Window* Application::window(int index) const
{
    if (index < 0 || index >= windowCount())
        return nullptr;
    return m_windows[static_cast<std::size_t>(index)];
}

Window* Application::frontWindow() const
{
    for (Window* w : m_windows)
        if (w->isVisible())
            return w;
    return nullptr;
}

bool Application::quit()
{
    if (m_hasQuit)
        return true;
    // One quit at a time: a quit asked for while the windows close (a window's Close handler
    // finding the program at its end) is this quit, and one asked for while the windows are being
    // asked is left to this quit's answer. Either way no window is asked a second time.
    if (m_quitting)
        return m_closingAll;
    m_quitting = true;
    // Every window may cancel, front-most first; a window asked again from inside its own
    // close handling (the last window asking the program to quit) is asked once more.
    const std::vector<Window*> asked = m_windows;
    for (Window* w : asked) {
        if (std::find(m_windows.begin(), m_windows.end(), w) == m_windows.end())
            continue;
        if (w->Event_CancelClose(true)) {
            m_quitting = false;
            return false;
        }
    }
    m_closingAll = true;
    const std::vector<Window*> closing = m_windows;
    for (Window* w : closing)
        w->finishClose();
    terminate();
    return true;
}

void Application::terminate()
{
    if (m_hasQuit)
        return;
    m_hasQuit = true;
    if (m_terminate)
        m_terminate();
    else
        QCoreApplication::exit(0);
}

void Application::addWindow(Window* w)
{
    if (std::find(m_windows.begin(), m_windows.end(), w) == m_windows.end())
        m_windows.insert(m_windows.begin(), w);
}

void Application::removeWindow(Window* w)
{
    const auto it = std::find(m_windows.begin(), m_windows.end(), w);
    if (it == m_windows.end())
        return;
    m_windows.erase(it);
    noteWindowGone();
}

void Application::bringToFront(Window* w)
{
    const auto it = std::find(m_windows.begin(), m_windows.end(), w);
    if (it == m_windows.end())
        return;
    std::rotate(m_windows.begin(), it, it + 1);
}

void Application::noteWindowGone()
{
    if (m_autoQuit && !m_quitting && m_windows.empty())
        terminate();
}

bool Application::eventFilter(QObject* watched, QEvent* event)
{
    // A disabled action swallows its shortcut, so bring the items up to date before Qt looks
    // the shortcut up.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            updateMenus();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quorvel::fw
