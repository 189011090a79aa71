#include "framework/inputorder.h"

#include "framework/application.h"
#include "framework/menubar.h"
#include "framework/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <utility>

namespace quorvel::fw {

namespace {

bool isKey(QEvent::Type type)
{
    return type == QEvent::KeyPress || type == QEvent::KeyRelease;
}

bool isMouse(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

// A key of a menu command of the program, other than the editing keys that a dialog's fields use themselves.
bool isCommandKey(const QKeyEvent& key)
{
    if (!(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    for (const QKeySequence::StandardKey editing :
         {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo,
          QKeySequence::SelectAll})
        if (key.matches(editing))
            return false;
    const Application* app = Application::instance();
    if (!app)
        return false;
    const QKeySequence typed(key.keyCombination());
    std::set<const MenuBar*> bars{app->menuBar()};
    for (const Window* w : app->windows())
        bars.insert(w->menuBarModel());
    for (const MenuBar* bar : bars)
        if (bar)
            for (const MenuItem* item : bar->allItems())
                if (!item->keySequence().isEmpty() && item->keySequence() == typed)
                    return true;
    return false;
}

QWidget* widgetOf(const QWindow* window)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == window)
            return w;
    return nullptr;
}

// The dialog up now (the modal widget, and a popup it opened) is what this window shows.
bool isTheDialogUp(const QWindow* window)
{
    const QWidget* popup = QApplication::activePopupWidget();
    const QWidget* modal = QApplication::activeModalWidget();
    return window &&
           ((popup && popup->windowHandle() == window) || (modal && modal->windowHandle() == window));
}

class InputOrder : public QObject {
  public:
    static InputOrder& instance()
    {
        // Lives as long as the QApplication it filters (a parentless one per run of the tests).
        static QPointer<InputOrder> order;
        if (!order) {
            order = new InputOrder;
            order->setParent(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(order);
        }
        return *order;
    }

    Qt::MouseButtons held = Qt::NoButton;
    int loops = 0; // CommandLoop objects alive

    void addWork(QObject* context, std::function<void()> fn, bool afterRelease)
    {
        Entry entry;
        entry.kind = Entry::Work;
        entry.context = context;
        entry.work = std::move(fn);
        entry.afterRelease = afterRelease;
        // Put off by the entry being handled: before what came after that entry.
        if (m_handling > 0) {
            m_insertAt = std::min(m_insertAt, m_queue.size());
            m_queue.insert(m_queue.begin() + static_cast<std::ptrdiff_t>(m_insertAt++), std::move(entry));
        } else {
            m_queue.push_back(std::move(entry));
        }
        passLater();
    }

    void addClose(QWidget* window)
    {
        Entry entry;
        entry.kind = Entry::Close;
        entry.closing = window;
        m_queue.push_back(std::move(entry));
        passLater();
    }

    bool inputWaits() const
    {
        return std::any_of(m_queue.begin(), m_queue.end(),
                           [](const Entry& e) { return e.kind == Entry::Input; });
    }

    void forgetAll()
    {
        held = Qt::NoButton;
        m_queue.clear();
    }

    void passLater()
    {
        if (m_passPosted)
            return;
        m_passPosted = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_passPosted = false;
                pass();
            },
            Qt::QueuedConnection);
    }

    void noteButtons(Qt::MouseButtons buttons)
    {
        held = buttons;
        // After the release has been delivered (the button's click has run).
        if (held == Qt::NoButton && !m_queue.empty())
            passLater();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::ShortcutOverride)
            return watched->isWindowType() &&
                   shortcutOverride(static_cast<QWindow*>(watched), *static_cast<QKeyEvent*>(event));
        if (!(isKey(type) || isMouse(type)))
            return false;
        // Input is taken where it reaches a window, before Qt hands it to a widget; the buttons are followed
        // as the widgets hear of them too.
        if (!watched->isWindowType()) {
            noteButtonsOf(*event);
            return false;
        }
        auto* window = static_cast<QWindow*>(watched);
        if (event == m_delivering) {
            noteButtonsOf(*event);
            return false;
        }
        if (!window->isVisible()) {
            // A dialog answered in the same batch: the keys typed after the answer go where the keys go now.
            if (isKey(type)) {
                hold(nullptr, *event);
                return true;
            }
            return false;
        }
        if (isTheDialogUp(window)) {
            if (isKey(type) && QApplication::activeModalWidget() &&
                isCommandKey(*static_cast<QKeyEvent*>(event)))
                return true; // refused (heard at the shortcut look-up)
            if (firstWaitingIsInput()) {
                hold(window, *event);
                return true;
            }
            noteButtonsOf(*event);
            return false;
        }
        if (mustWait(type)) {
            hold(window, *event);
            return true;
        }
        noteButtonsOf(*event);
        return false;
    }

  private:
    struct Entry {
        enum Kind { Work, Input, Close } kind = Work;
        // Work
        QPointer<QObject> context;
        std::function<void()> work;
        bool afterRelease = false;
        // Input: the window it reached (none: where the keys go when it is handed on)
        QPointer<QWindow> window;
        std::unique_ptr<QEvent> event;
        // Close
        QPointer<QWidget> closing;
    };

    // Qt looks up the shortcuts of a key from the window system at its window before the key reaches the
    // window. Nothing runs from a key that must wait; a command key is refused while a dialog is up.
    bool shortcutOverride(QWindow* window, QKeyEvent& key)
    {
        bool taken = false;
        if (isTheDialogUp(window)) {
            if (QApplication::activeModalWidget() && isCommandKey(key)) {
                QApplication::beep();
                taken = true;
            } else {
                taken = firstWaitingIsInput();
            }
        } else {
            taken = !window->isVisible() || mustWait(QEvent::KeyPress);
        }
        // Taken by the focus, as it were: no shortcut runs now, and the key itself comes next.
        if (taken)
            key.accept();
        return taken;
    }

    bool firstWaitingIsInput() const { return !m_queue.empty() && m_queue.front().kind == Entry::Input; }

    // Input for the program's windows waits: behind what is waiting, or for the command's loop.
    bool mustWait(QEvent::Type type) const
    {
        if (loops > 0)
            return true;
        if (m_queue.empty())
            return false;
        // Work waiting for a button's release lets the mouse through, or the release would never come.
        const Entry& first = m_queue.front();
        return !(isMouse(type) && first.kind == Entry::Work && first.afterRelease && held != Qt::NoButton);
    }

    void hold(QWindow* window, const QEvent& event)
    {
        Entry entry;
        entry.kind = Entry::Input;
        entry.window = window;
        entry.event.reset(event.clone());
        m_queue.push_back(std::move(entry));
        passLater();
    }

    void noteButtonsOf(const QEvent& event)
    {
        switch (event.type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
            noteButtons(static_cast<const QMouseEvent&>(event).buttons());
            break;
        default:
            break;
        }
    }

    bool waitsForRelease(const Entry& entry) const
    {
        return entry.kind == Entry::Work && entry.afterRelease && held != Qt::NoButton;
    }

    // The entry to handle now, if any: the first one, unless a command's loop keeps it waiting (input then
    // goes only to a dialog that is up). Work that waits for a button's release lets the mouse input that
    // came after it through, or the release would never come.
    std::optional<std::size_t> next() const
    {
        const bool dialogUp = QApplication::activeModalWidget() || QApplication::activePopupWidget();
        const bool inputMayGo = loops == 0 || dialogUp;
        std::size_t i = 0;
        while (i < m_queue.size() && waitsForRelease(m_queue[i]))
            ++i;
        if (i == m_queue.size())
            return std::nullopt;
        const Entry& entry = m_queue[i];
        if (i > 0) {
            if (entry.kind == Entry::Input && isMouse(entry.event->type()) && inputMayGo)
                return i;
            return std::nullopt;
        }
        if (entry.kind == Entry::Input)
            return inputMayGo ? std::optional<std::size_t>(0) : std::nullopt;
        if (loops > 0 || QApplication::activeModalWidget())
            return std::nullopt;
        return 0;
    }

    void pass()
    {
        while (const std::optional<std::size_t> at = next()) {
            const auto position = m_queue.begin() + static_cast<std::ptrdiff_t>(*at);
            Entry entry = std::move(*position);
            m_queue.erase(position);
            const std::size_t insertAt = std::exchange(m_insertAt, *at);
            ++m_handling;
            handle(entry);
            --m_handling;
            m_insertAt = insertAt;
        }
    }

    void handle(Entry& entry)
    {
        switch (entry.kind) {
        case Entry::Work:
            if (entry.context)
                entry.work();
            break;
        case Entry::Close:
            if (entry.closing && entry.closing->isVisible()) {
                QCloseEvent close;
                QCoreApplication::sendEvent(entry.closing, &close);
            }
            break;
        case Entry::Input:
            deliver(entry);
            break;
        }
    }

    // Where keys go now: the dialog up, else the window they were typed in while it shows, else the window
    // that has the keys (or the front window).
    QWindow* keysWindow(QWindow* typedIn) const
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            return popup->windowHandle();
        if (QWidget* modal = QApplication::activeModalWidget())
            return modal->windowHandle();
        if (typedIn && typedIn->isVisible())
            return typedIn;
        QWidget* to = QApplication::activeWindow();
        if (!to)
            if (const Application* app = Application::instance())
                to = app->frontWindow();
        return to && to->isVisible() ? to->windowHandle() : nullptr;
    }

    // Hands one waiting event on, as the window system would have given it now.
    void deliver(Entry& entry)
    {
        QEvent* event = entry.event.get();
        QWindow* window = entry.window;
        if (isKey(event->type())) {
            window = keysWindow(window);
            const auto* k = static_cast<const QKeyEvent*>(event);
            if (event->type() == QEvent::KeyPress && QApplication::activeModalWidget() && isCommandKey(*k)) {
                QApplication::beep();
                return;
            }
            if (!window)
                return;
            // The window's shortcuts (menu keys, the menu bar's Alt keys) answer only while it has the keys:
            // without a window manager, one that a dialog gave back gets them only later from the server.
            if (QWidget* top = widgetOf(window);
                top && !top->isActiveWindow() && !QApplication::activePopupWidget()) {
                QT_WARNING_PUSH
                QT_WARNING_DISABLE_DEPRECATED
                QApplication::setActiveWindow(top);
                QT_WARNING_POP
            }
        } else if (!window ||
                   (!isTheDialogUp(window) && (QApplication::activeModalWidget() || !window->isVisible()))) {
            // A click on a window that a dialog blocks meanwhile, or one gone, goes nowhere, as Qt has it; a
            // release still lets go of its button.
            noteButtonsOf(*event);
            return;
        }
        std::unique_ptr<QKeyEvent> key;
        if (isKey(event->type())) {
            // Sent, not spontaneous: the focus widget then sees it through the program's shortcuts first, as
            // a key that came from the window system does.
            const auto* k = static_cast<const QKeyEvent*>(event);
            key =
                std::make_unique<QKeyEvent>(k->type(), k->key(), k->modifiers(), k->nativeScanCode(),
                                            k->nativeVirtualKey(), k->nativeModifiers(), k->text(),
                                            k->isAutoRepeat(), static_cast<quint16>(k->count()), k->device());
            key->setTimestamp(k->timestamp());
            event = key.get();
        }
        const QEvent* before = std::exchange(m_delivering, event);
        QCoreApplication::sendEvent(window, event);
        m_delivering = before;
    }

    std::deque<Entry> m_queue;
    int m_handling = 0;         // entries being handled (one inside another's dialog counts twice)
    std::size_t m_insertAt = 0; // where work put off by the entry being handled goes
    bool m_passPosted = false;
    const QEvent* m_delivering = nullptr;
};

std::function<void()>& turnObserver()
{
    static std::function<void()> f;
    return f;
}

} // namespace

void runAfterClick(QObject* context, std::function<void()> work)
{
    if (QCoreApplication::instance())
        InputOrder::instance().addWork(context, std::move(work), true);
}

void runLater(QObject* context, std::function<void()> work)
{
    if (QCoreApplication::instance())
        InputOrder::instance().addWork(context, std::move(work), false);
}

void closeInItsTurn(QWidget* window)
{
    if (QCoreApplication::instance())
        InputOrder::instance().addClose(window);
}

bool commandLoopRunning()
{
    return QCoreApplication::instance() && InputOrder::instance().loops > 0;
}

bool inputHeldBack()
{
    return QCoreApplication::instance() && InputOrder::instance().inputWaits();
}

CommandLoop::CommandLoop()
{
    if (!QCoreApplication::instance())
        return;
    InputOrder& order = InputOrder::instance();
    ++order.loops;
    // A dialog that shows in the loop gets the input that waits for it.
    order.passLater();
}

CommandLoop::~CommandLoop()
{
    if (!QCoreApplication::instance())
        return;
    InputOrder& order = InputOrder::instance();
    if (order.loops > 0 && --order.loops == 0)
        order.passLater();
}

void takeInputBeforeDialog()
{
    if (!QCoreApplication::instance() || InputOrder::instance().loops == 0)
        return;
    QCoreApplication::processEvents();
    InputOrder::instance().passLater();
}

void answerWindowSystem()
{
    if (!QCoreApplication::instance())
        return;
    if (turnObserver())
        turnObserver()();
    {
        const CommandLoop loop;
        // The window system first: the windows' repaints wait for the passes after the turn.
        repaintAfterAnswering();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    if (turnObserver())
        turnObserver()();
}

void setCommandTurnObserver(std::function<void()> observer)
{
    turnObserver() = std::move(observer);
}

bool mouseButtonHeld()
{
    return QCoreApplication::instance() && InputOrder::instance().held != Qt::NoButton;
}

void forgetReleasedButtons()
{
    if (!QCoreApplication::instance())
        return;
    InputOrder& order = InputOrder::instance();
    order.noteButtons(order.held & QGuiApplication::mouseButtons());
    order.passLater();
}

void forgetHeldButtons()
{
    if (QCoreApplication::instance())
        InputOrder::instance().forgetAll();
}

} // namespace quorvel::fw
