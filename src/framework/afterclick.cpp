#include "framework/afterclick.h"

#include "framework/applicationfilter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace quorvel::fw {

namespace {

bool isKey(QEvent::Type type)
{
    return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
}

// A key that reaches a dialog as it goes (typed in one batch with its answer): the dialog's window is
// gone by the time held input is handed on, so the key is left to the dialogs, which keep such keys
// and give them to the window that has the keys once the question is over.
bool isKeyForAGoingDialog(QEvent::Type type, const QWindow* window)
{
    if (!isKey(type))
        return false;
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == window)
            return qobject_cast<const QDialog*>(w) && !w->isVisible();
    return false;
}

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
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

// Keeps the work put off to a later turn and runs it in the order it came; holds back the input that
// reaches the windows meanwhile and hands it on after it. Follows the mouse buttons as the events that
// reach widgets report them.
class DeferredWork : public QObject {
  public:
    static DeferredWork& instance()
    {
        static QPointer<DeferredWork> work;
        return applicationFilter(work);
    }

    Qt::MouseButtons held = Qt::NoButton;
    int holds = 0; // DeferredWorkHold objects alive

    void add(QObject* context, std::function<void()> fn, bool afterRelease)
    {
        m_queue.push_back({context, std::move(fn), afterRelease});
        if (workDue())
            passLater();
    }

    // Something that kept the work or the input waiting is over: both go on in a later turn.
    void goOnLater()
    {
        if (workDue() || !m_input.empty())
            passLater();
    }

    bool inputHeld() const { return !m_input.empty(); }

    void forgetAll()
    {
        held = Qt::NoButton;
        m_input.clear();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // Input is taken where it reaches a window, before Qt hands it to a widget (or to a shortcut).
        if (isInput(type) && event != m_delivering && watched->isWindowType() && mustHold() &&
            !isKeyForAGoingDialog(type, static_cast<QWindow*>(watched))) {
            if (type == QEvent::ShortcutOverride) {
                // Taken by the focus, as it were: no shortcut runs now, and the key itself comes next (and is
                // held with the rest).
                event->accept();
                return true;
            }
            m_input.push_back({static_cast<QWindow*>(watched), std::unique_ptr<QEvent>(event->clone())});
            if (inputMayGo())
                passLater();
            return true;
        }
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
            noteButtons(static_cast<QMouseEvent*>(event)->buttons());
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    struct Work {
        QPointer<QObject> context;
        std::function<void()> fn;
        bool afterRelease;
    };
    struct HeldInput {
        QPointer<QWindow> window;
        std::unique_ptr<QEvent> event;
    };

    void noteButtons(Qt::MouseButtons buttons)
    {
        held = buttons;
        // After the release has been delivered (the button's click has run).
        if (held == Qt::NoButton && workDue())
            passLater();
    }

    bool runnable(const Work& w) const { return holds == 0 && (!w.afterRelease || held == Qt::NoButton); }
    // Work waits that may run now: the next turn runs it.
    bool workDue() const { return !m_queue.empty() && runnable(m_queue.front()); }

    // Input may reach the windows now: no work is due, none runs unless it opened a modal dialog (which then
    // gets the input), and no command is in the middle of a turn of its own.
    bool inputMayGo() const
    {
        if (workDue())
            return false;
        QWidget* modal = QApplication::activeModalWidget();
        if (!m_modalAtStart.empty() && (!modal || modal == m_modalAtStart.back()))
            return false;
        return holds == 0 || modal;
    }

    // What comes now waits behind what is held, or for the work.
    bool mustHold() const { return !m_input.empty() || !inputMayGo(); }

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

    // Runs the work that may run, in its order, then hands on the input held meanwhile.
    void pass()
    {
        while (workDue()) {
            Work w = std::move(m_queue.front());
            m_queue.pop_front();
            if (!w.context)
                continue;
            m_modalAtStart.emplace_back(QApplication::activeModalWidget());
            struct Over {
                std::vector<QPointer<QWidget>>& running;
                ~Over() { running.pop_back(); }
            } over{m_modalAtStart};
            w.fn();
        }
        while (!m_input.empty() && inputMayGo()) {
            HeldInput next = std::move(m_input.front());
            m_input.pop_front();
            deliver(next);
        }
    }

    // Hands on one held event, as the window system would have given it now.
    void deliver(HeldInput& input)
    {
        QWindow* window = input.window;
        QEvent* event = input.event.get();
        if (!window) {
            // Its window is gone: a release still lets go of its button.
            if (event->type() == QEvent::MouseButtonRelease)
                noteButtons(static_cast<QMouseEvent*>(event)->buttons());
            return;
        }
        std::unique_ptr<QKeyEvent> key;
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            // A key typed ahead goes to the modal dialog that showed meanwhile, as keys typed to it do.
            if (QWindow* modal = QGuiApplication::modalWindow(); modal && modal != window)
                window = modal;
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
        // A click on a window that a modal dialog blocks meanwhile goes nowhere, as Qt has it.
        const QEvent* before = std::exchange(m_delivering, event);
        QCoreApplication::sendEvent(window, event);
        m_delivering = before;
    }

    std::deque<Work> m_queue;
    std::deque<HeldInput> m_input;
    // One entry per work running: the modal dialog that was up when it began (usually none).
    std::vector<QPointer<QWidget>> m_modalAtStart;
    bool m_passPosted = false;
    const QEvent* m_delivering = nullptr;
};

} // namespace

void runAfterClick(QObject* context, std::function<void()> work)
{
    if (QCoreApplication::instance())
        DeferredWork::instance().add(context, std::move(work), true);
}

void runLater(QObject* context, std::function<void()> work)
{
    if (QCoreApplication::instance())
        DeferredWork::instance().add(context, std::move(work), false);
}

bool inputHeldBack()
{
    return QCoreApplication::instance() && DeferredWork::instance().inputHeld();
}

DeferredWorkHold::DeferredWorkHold()
{
    if (!QCoreApplication::instance())
        return;
    DeferredWork& work = DeferredWork::instance();
    ++work.holds;
    // A modal dialog that shows now gets the input held for it, in its own loop.
    work.goOnLater();
}

DeferredWorkHold::~DeferredWorkHold()
{
    if (!QCoreApplication::instance())
        return;
    DeferredWork& work = DeferredWork::instance();
    if (work.holds > 0 && --work.holds == 0)
        work.goOnLater();
}

bool mouseButtonHeld()
{
    return QCoreApplication::instance() && DeferredWork::instance().held != Qt::NoButton;
}

void forgetReleasedButtons()
{
    if (!QCoreApplication::instance())
        return;
    DeferredWork& work = DeferredWork::instance();
    work.held &= QGuiApplication::mouseButtons();
    work.goOnLater();
}

void forgetHeldButtons()
{
    if (QCoreApplication::instance())
        DeferredWork::instance().forgetAll();
}

} // namespace quorvel::fw
