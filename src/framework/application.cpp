#include "framework/application.h"

#include "framework/clipboard.h"
#include "framework/dialogs.h"
#include "framework/inputorder.h"
#include "framework/menubar.h"
#include "framework/menuhandlernames.h"
#include "framework/window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcutEvent>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>

namespace quorvel::fw {

namespace {
Application* s_instance = nullptr;
}

void paintOnOneThread()
{
    // Qt's raster painting splits every fill or copy of more than about a hundred scan lines (a
    // tall scroll bar, a window's background, a picture) over its pool of worker threads and
    // waits for the last of them. On a busy machine those waits hold the window far longer than
    // the painting takes; one worker that stays does the same work with a single hand-over.
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(1);
    pool->setExpiryTimeout(-1);
}

Application::Application()
{
    s_instance = this;
    // Quitting is ours: only document windows and the help viewer keep the program alive.
    QApplication::setQuitOnLastWindowClosed(false);
    qApp->installEventFilter(this);
    clearInputQueue();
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

std::vector<QString> Application::menuHandlerNames() const
{
    return menuHandlerNamesOf(m_handlers);
}

bool Application::handleMenuItem(const QString& name)
{
    bool result = false;
    // The window whose menu or keys chose the command; once chosen, the choice is used up. Guarded: a
    // refusal's message box below runs an event loop, in which the window may go.
    QPointer<Window> front = commandWindow();
    m_commandWindow = nullptr;
    ++m_commandSerial;
    // A value typed but not entered is part of what the command reads. A refused one (its message
    // shown here, outside any menu) stops the command.
    if (!commitPendingEdits(front)) {
        updateMenus();
        return false;
    }
    if (!front || front->isClosed())
        front = frontWindow();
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
    if (Window* front = commandWindow())
        front->Event_EnableMenuItems();
    m_updating = false;
}

Window* Application::window(int index) const
{
    if (index < 0 || index >= windowCount())
        return nullptr;
    return m_windows[static_cast<std::size_t>(index)];
}

Window* Application::frontWindow(const Window* besides) const
{
    // A minimised window is out of the user's sight: the menus follow the window the user sees.
    for (Window* w : m_windows)
        if (w != besides && w->isVisible() && !w->isMinimized())
            return w;
    return nullptr;
}

Window* Application::commandWindow() const
{
    if (Window* w = m_commandWindow.data())
        if (!w->isClosed() && w->isVisible() &&
            std::find(m_windows.begin(), m_windows.end(), w) != m_windows.end())
            return w;
    return frontWindow();
}

bool Application::commitPendingEdits(Window* first)
{
    if (first && !first->isClosed() && !first->commitPendingEdit())
        return false;
    const std::vector<Window*> list = m_windows;
    for (Window* w : list) {
        if (w == first || std::find(m_windows.begin(), m_windows.end(), w) == m_windows.end() ||
            w->isClosed())
            continue;
        if (!w->commitPendingEdit())
            return false;
    }
    return true;
}

bool Application::runCommandKey(Window* w, const QKeySequence& key)
{
    if (!w || w->isClosed() || std::find(m_windows.begin(), m_windows.end(), w) == m_windows.end())
        return false;
    noteCommandWindow(w);
    updateMenus();
    const MenuBar* bar = w->menuBarModel();
    if (!bar)
        return false;
    for (const MenuItem* item : bar->allItems())
        if (!item->isTitle() && !item->isSeparator() && item->enabled() && item->keySequence() == key) {
            handleMenuItem(item->name());
            return true;
        }
    return false;
}

Window* Application::windowOf(QObject* object) const
{
    const auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    auto* w = qobject_cast<Window*>(widget->window());
    if (!w || std::find(m_windows.begin(), m_windows.end(), w) == m_windows.end())
        return nullptr;
    return w;
}

void Application::noteCommandWindow(Window* w)
{
    m_commandWindow = w;
    ++m_commandSerial;
    forgetCommandWindowLater();
}

void Application::forgetCommandWindowLater()
{
    // Once the event that opened a menu or pressed a key is over and no menu is open any more, the
    // commands go to the front window again. A menu that stays open keeps its window until it hides.
    const int serial = m_commandSerial;
    QTimer::singleShot(0, this, [this, serial] {
        if (serial == m_commandSerial && !QApplication::activePopupWidget())
            m_commandWindow = nullptr;
    });
}

void Application::menuAboutToShow(QMenu* menu)
{
    // The menus are shared by every window showing the bar: the menu bar whose open title is this
    // menu tells whose menu it is.
    for (Window* w : m_windows) {
        const auto* bar = qobject_cast<QMenuBar*>(w->menuWidget());
        if (bar && w->isVisible() && bar->activeAction() == menu->menuAction()) {
            if (m_commandWindow != w)
                noteCommandWindow(w);
            break;
        }
    }
    updateMenus();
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
    // Values still being typed are part of what the windows ask about; a refused one stops the quit.
    if (!commitPendingEdits())
        return false;
    m_quitting = true;
    // Every window may cancel, front-most first.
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

void Application::enterEditsBeforeMenu(Window* w, QMenuBar* bar, const QEvent& event)
{
    // The press or the menu key again, as it reached the bar's window: it opens the menu once the edit is
    // entered. Keys and clicks that come after it wait for it.
    QWindow* top = bar->window()->windowHandle();
    std::unique_ptr<QEvent> input;
    if (event.type() == QEvent::Shortcut) {
        const QKeyCombination key = static_cast<const QShortcutEvent&>(event).key()[0];
        input = std::make_unique<QKeyEvent>(QEvent::KeyPress, key.key(), key.keyboardModifiers());
    } else {
        const auto& press = static_cast<const QMouseEvent&>(event);
        input = std::make_unique<QMouseEvent>(press.type(), press.scenePosition(), press.scenePosition(),
                                              press.globalPosition(), press.button(), press.buttons(),
                                              press.modifiers(), press.pointingDevice());
    }
    const QPointer<Window> window(w);
    runLaterThenHandOn(
        this,
        [this, window] {
            if (!window || window->isClosed() ||
                std::find(m_windows.begin(), m_windows.end(), window.data()) == m_windows.end())
                return false;
            if (!commitPendingEdits(window)) {
                // The message box had the mouse: a button released meanwhile is up.
                forgetReleasedButtons();
                updateMenus();
                return false;
            }
            noteCommandWindow(window);
            updateMenus();
            return true; // handed on, the press or key opens the menu as it stands
        },
        top, *input);
}

bool Application::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Polish:
        // Every line field pastes within a bounded wait for the clipboard's owner.
        if (auto* field = qobject_cast<QLineEdit*>(watched))
            Clipboard::guardPastes(field);
        break;
    case QEvent::ShortcutOverride: {
        // A disabled action swallows its shortcut, so bring the items up to date, for the window
        // the keys are typed in, before Qt looks the shortcut up.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
            if (Window* w = windowOf(watched); w && w != m_commandWindow)
                noteCommandWindow(w);
            updateMenus();
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::Shortcut:
        // A click on a window's menu bar or its Alt shortcut is about to open one of its menus. The
        // popup would take the focus from a field or cell being edited, whose refusal message would
        // then open inside the menu: the edit is entered first, and a refused one keeps the menu shut.
        if (auto* bar = qobject_cast<QMenuBar*>(watched); bar && !QApplication::activePopupWidget()) {
            if (Window* w = windowOf(watched)) {
                noteCommandWindow(w);
                if (handingOnAfterItsWork())
                    break; // handed on again once the edits were entered

                // Not inside this filter: the refusal's message box would run its loop here, under the
                // bar's own handling of the event, and take the release of the press.
                if (std::any_of(m_windows.begin(), m_windows.end(),
                                [](const Window* each) { return each->hasPendingEdit(); })) {
                    enterEditsBeforeMenu(w, bar, *event);
                    return true;
                }
                const NoDialogsHere insideTheFilter;
                if (!commitPendingEdits(w))
                    return true;
                // Enabled for this window before the bar looks at the title it opens: a title
                // greyed while another window was in front opens with this click.
                updateMenus();
            }
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quorvel::fw
