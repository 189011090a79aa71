#include "framework/inputorder.h"

#include "framework/application.h"
#include "framework/dialogs.h"
#include "framework/keykeeper.h"
#include "framework/questionreading.h"
#include "framework/window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcutEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quorvel::fw {

namespace {

// How long a question that can discard work can not be answered after it shows or has the keys
// (TypeAhead::Refused), by the reading clock (questionreading.h).
constexpr int kQuestionReadingMs = 500;

std::function<void(QEvent::Type, const QKeyEvent*, const char*)>& droppedObserver()
{
    static std::function<void(QEvent::Type, const QKeyEvent*, const char*)> observer;
    return observer;
}

// A key dropped by the rule named (the tests follow every key).
void noteDropped(QEvent::Type type, const QKeyEvent* key, const char* rule)
{
    if (droppedObserver())
        droppedObserver()(type, key, rule);
}

// One dropped before Qt read it: known by its key code alone.
void noteDroppedUnread(bool press, quint32 code, const char* rule)
{
    if (!droppedObserver())
        return;
    const QKeyEvent key(press ? QEvent::KeyPress : QEvent::KeyRelease, 0, Qt::NoModifier, code, 0, 0);
    droppedObserver()(key.type(), &key, rule);
}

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

QWidget* widgetOf(const QWindow* window)
{
    if (!window)
        return nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == window)
            return w;
    return nullptr;
}

// A key event like `key`, of `type` (a press, its release), not spontaneous.
std::unique_ptr<QKeyEvent> keyLike(const QKeyEvent& key, QEvent::Type type)
{
    auto copy = std::make_unique<QKeyEvent>(
        type, key.key(), key.modifiers(), key.nativeScanCode(), key.nativeVirtualKey(), key.nativeModifiers(),
        key.text(), key.isAutoRepeat(), static_cast<quint16>(key.count()), key.device());
    copy->setTimestamp(key.timestamp());
    return copy;
}

// The program's window in front, in the application's window list: the one that last had the keys or was
// shown (Qt forgets the active window while a dialog has the keys, and without a window manager nobody may
// have given them yet).
QWidget* lastKeysWindow()
{
    Application* app = Application::instance();
    return app ? app->frontWindow() : nullptr;
}

void setActiveWindow(QWidget* top)
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(top);
    QT_WARNING_POP
}

bool giveKeys(QWidget& top, bool activeNow);

// Gives the keys to `top` now: the window system is asked, and Qt's own idea of the active window, which
// decides whose shortcuts and menu keys answer, follows at once (without a window manager the window system
// would give them only later, or never, after a dialog).
void keysNowTo(QWidget* top)
{
    if (!top || !top->isVisible() || top->isActiveWindow() || QApplication::activePopupWidget())
        return;
    giveKeys(*top, true);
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
            order->followTheWindowSystemsKeys();
        }
        return *order;
    }

    Qt::MouseButtons held = Qt::NoButton;
    QPointer<QWindow> m_pressedIn; // the window of the last press, when known
    bool m_pressedInKnown = false;
    int commandLoops = 0; // CommandLoop objects alive

    // ---- what comes in ----

    void addWork(QObject* context, std::function<void()> fn, bool afterRelease)
    {
        Entry entry;
        entry.kind = Entry::Work;
        entry.context = context;
        entry.work = std::move(fn);
        entry.afterRelease = afterRelease;
        entry.dialogDepth = depthOf(context);
        insertAsPutOff(std::move(entry));
    }

    // Rule 1: input handed on again goes where work put off by the entry being handled goes.
    void holdAgain(QWindow* window, std::unique_ptr<QEvent> event)
    {
        Entry entry;
        entry.kind = Entry::Input;
        entry.window = window;
        entry.event = std::move(event);
        entry.afterItsWork = true;
        insertAsPutOff(std::move(entry));
    }

    void addClose(QWidget* window)
    {
        // Rule 5: one close of a window waiting, or being carried out and not yet asked about, answers for
        // both. One that comes once its question has shown was given after it was seen: it is carried out.
        if (std::any_of(m_closing.begin(), m_closing.end(),
                        [window](const Closing& c) { return c.window == window && !c.asked; }) ||
            std::any_of(m_queue.begin(), m_queue.end(),
                        [window](const Entry& e) { return e.kind == Entry::Close && e.closing == window; }))
            return;
        Entry entry;
        entry.kind = Entry::Close;
        entry.closing = window;
        m_queue.push_back(std::move(entry));
        passLater();
    }

    void dialogBegins(TypeAhead typeAhead)
    {
        QWidget* up = QApplication::activeModalWidget();
        if (m_dialogs.empty())
            m_keysBack = QApplication::activeWindow() ? QApplication::activeWindow() : lastKeysWindow();
        // Rule 4: the input that reached the program before the dialog is read now, into the queue; nothing
        // of the queue is handed on meanwhile.
        ++m_reading;
        QCoreApplication::processEvents();
        --m_reading;
        m_dialogs.push_back(DialogLevel{up, nullptr, typeAhead, {}, {}});
        passLater();
    }

    void dialogEnds()
    {
        if (m_dialogs.empty())
            return;
        QObject::disconnect(m_dialogs.back().hiding);
        const WId shownAs = m_dialogs.back().shownAs;
        m_dialogs.pop_back();
        // Rule 4: what was typed for it before the input that closed it never edits the window under it.
        if (m_keeper && shownAs != 0)
            m_keeper->dialogGoes(shownAs);
        // Rule 6: the lists the dialog opened go with it (a completion list left up would take the keys).
        if (QApplication::activeModalWidget() ==
            (m_dialogs.empty() ? nullptr : m_dialogs.back().dialog.data()))
            while (QWidget* popup = QApplication::activePopupWidget()) {
                if (!popup->close())
                    break;
            }
        if (m_dialogs.empty() && !QApplication::activeModalWidget())
            keysNowTo(m_keysBack);
        sendKeptKeys();
        passLater();
    }

    bool loopsRunning() const { return commandLoops > 0 || !m_dialogs.empty(); }
    bool handingOnAfterWork() const { return m_deliveringAfterWork; }
    bool questionTakesKeys() const { return !questionRefusesKeys(); }

    bool inputWaits() const
    {
        return (m_keeper && m_keeper->holds()) ||
               std::any_of(m_queue.begin(), m_queue.end(),
                           [](const Entry& e) { return e.kind == Entry::Input; });
    }

    void forgetAll()
    {
        held = Qt::NoButton;
        m_pressedInKnown = false;
        m_queue.clear();
        m_closing.clear();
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
        if (type == QEvent::Hide && held != Qt::NoButton && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow())
            passLater(); // the window pressed in may be gone: its button no longer holds work
        if (answersAtOnce(watched, *event))
            return true;
        if ((type == QEvent::WindowActivate || type == QEvent::Show) && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            // Rule 6: a list that a dialog opened and that shows once another dialog asks over it (a file
            // dialog's list of names, filled in late) goes: Qt would give it the keys meant for the question.
            if (type == QEvent::Show && w->windowType() == Qt::Popup && listUnderADialog(w))
                QMetaObject::invokeMethod(w, &QWidget::close, Qt::QueuedConnection);
            if (!w->isWindow() || (w->windowType() != Qt::Window && w->windowType() != Qt::Dialog))
                return false; // a list, a menu, a tip
            // The dialog of the innermost dialog loop, as it shows.
            if (type == QEvent::Show && w->isModal() && !m_dialogs.empty() && !m_dialogs.back().dialog &&
                w != m_dialogs.back().under)
                dialogShows(w);
            return false;
        }
        if (type == QEvent::Expose && m_keeper && m_keeper->holds() && watched->isWindowType())
            dialogTakesKeys(); // on the screen now
        if (type == QEvent::ShortcutOverride)
            return watched->isWindowType() &&
                   shortcutOverride(static_cast<QWindow*>(watched), *static_cast<QKeyEvent*>(event));
        if (!(isKey(type) || isMouse(type)))
            return false;
        // Input is taken where it reaches a window, before Qt hands it to a widget; the buttons are followed
        // as the widgets hear of them too.
        if (!watched->isWindowType() || event == m_delivering) {
            noteButtonsOf(*event);
            return false;
        }
        auto* window = static_cast<QWindow*>(watched);
        // Rule 6: a key goes past a list under a dialog (one that showed late), to the dialog.
        if (isKey(type))
            if (QWidget* list = QApplication::activePopupWidget(); list && listUnderADialog(list))
                list->close();
        // Rule 7: a question that can discard work takes no key before it could be read.
        if (isKey(type) && questionRefusesKeys()) {
            refuse(*event, "typed before the question could be read");
            return true;
        }
        if (!window->isVisible()) {
            // A dialog answered in the same batch: the keys typed after the answer go where the keys go now.
            if (isKey(type)) {
                hold(nullptr, *event);
                return true;
            }
            // A click on a window gone goes nowhere; a release still lets go of its button.
            noteButtonsOf(*event);
            return false;
        }
        if (mustHold(type)) {
            hold(window, *event);
            return true;
        }
        noteButtonsOf(*event, window);
        return false;
    }

  private:
    // Rule 8: a box's button chosen by its letter (Alt+Y, or Y in a message box) is pressed at once, as
    // Return and Escape answer: Qt shows the press for a moment first, and the box takes the keys typed
    // meanwhile and drops them.
    static bool answersAtOnce(QObject* watched, QEvent& event)
    {
        if (!watched->isWidgetType())
            return false;
        if (event.type() == QEvent::Shortcut) {
            auto* button = qobject_cast<QAbstractButton*>(watched);
            if (!button || !button->window()->isModal() || static_cast<QShortcutEvent&>(event).isAmbiguous())
                return false;
            if (button->isEnabled())
                button->click();
            return true;
        }
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (event.type() != QEvent::KeyPress || !box)
            return false;
        const auto& key = static_cast<const QKeyEvent&>(event);
        if (key.modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier))
            return false;
        for (QAbstractButton* button : box->buttons()) {
            const QKeySequence letter = button->shortcut();
            if (!letter.isEmpty() && letter[0].key() == (key.key() & ~Qt::KeyboardModifierMask)) {
                if (button->isEnabled())
                    button->click();
                return true;
            }
        }
        return false;
    }

    struct Entry {
        enum Kind { Work, Input, Close } kind = Work;
        // Work
        QPointer<QObject> context;
        std::function<void()> work;
        bool afterRelease = false;
        std::size_t dialogDepth = 0; // dialog loops running when it was put off
        // Input: the window it reached (none: where the keys go when it is handed on)
        QPointer<QWindow> window;
        std::unique_ptr<QEvent> event;
        bool afterItsWork = false; // held again by runLaterThenHandOn once its work said yes
        // Close
        QPointer<QWidget> closing;
    };

    // A dialog loop that runs: the modal dialog that was up before its own showed, and its own once shown.
    struct DialogLevel {
        QPointer<QWidget> under;
        QPointer<QWidget> dialog;
        TypeAhead typeAhead = TypeAhead::Taken;
        // Rule 7: a question that can discard work, from the moment it shows.
        std::unique_ptr<QuestionReading> reading;
        QMetaObject::Connection hiding;
        WId shownAs = 0; // its window, once shown
    };

    // Rule 4: the dialog of the innermost loop shows. A question that can discard work drops what was typed
    // before it showed.
    void dialogShows(QWidget* dialog)
    {
        DialogLevel& level = m_dialogs.back();
        level.dialog = dialog;
        level.shownAs = dialog->winId();
        for (Closing& c : m_closing)
            c.asked = true;
        if (QWindow* shown = dialog->windowHandle())
            level.hiding = connect(shown, &QWindow::visibleChanged, this, [this, shown](bool visible) {
                if (!visible)
                    keysGoBackFrom(shown);
            });
        // Its own pass: the input that waited for it goes to it now.
        passLater();
        if (level.typeAhead != TypeAhead::Refused)
            return;
        level.reading = std::make_unique<QuestionReading>(*dialog, kQuestionReadingMs);
        for (const Entry& e : m_queue)
            if (e.kind == Entry::Input)
                refuse(*e.event, "typed before a question that can discard work");
        m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(),
                                     [](const Entry& e) { return e.kind == Entry::Input; }),
                      m_queue.end());
        if (m_keeper)
            m_keeper->dropKept();
    }

    // Rule 6: a dialog that has the keys (or whose list of completions has them) is about to leave the
    // screen. The keys go back to the window under it before it goes: the window system would give them to no
    // window of the program meanwhile (to the screen's root, without a window manager), and keys typed then
    // would be lost.
    void keysGoBackFrom(QWindow* going)
    {
        if (!hasTheKeys(going))
            return;
        QWidget* back = m_keysBack;
        for (std::size_t level = 1; level < m_dialogs.size(); ++level)
            if (m_dialogs[level].dialog && m_dialogs[level].dialog->windowHandle() == going &&
                m_dialogs[level - 1].dialog && m_dialogs[level - 1].dialog->isVisible())
                back = m_dialogs[level - 1].dialog;
        if (back && back->isVisible())
            giveKeysTo(*back);
    }

    // The question up can discard work and has not been up long enough to be read: no key answers it.
    bool questionRefusesKeys() const
    {
        if (m_dialogs.empty())
            return false;
        const DialogLevel& level = m_dialogs.back();
        return level.typeAhead == TypeAhead::Refused && level.dialog && dialogUp() == level.dialog &&
               !(level.reading && level.reading->over());
    }

    // Input dropped by a rule: a key press beeps.
    static void refuse(const QEvent& input, const char* rule)
    {
        if (!isKey(input.type()))
            return;
        noteDropped(input.type(), static_cast<const QKeyEvent*>(&input), rule);
        if (input.type() == QEvent::KeyPress)
            dialogs().beep();
    }

    // Rule 1: put off by the entry being handled, before what came after that entry.
    void insertAsPutOff(Entry entry)
    {
        if (m_handling > 0) {
            m_insertAt = std::min(m_insertAt, m_queue.size());
            m_queue.insert(m_queue.begin() + static_cast<std::ptrdiff_t>(m_insertAt++), std::move(entry));
        } else {
            m_queue.push_back(std::move(entry));
        }
        passLater();
    }

    std::size_t dialogDepth() const { return m_dialogs.size(); }

    // Rule 2: work put off for a widget of a dialog that is up belongs to that dialog's loop (a paste into
    // its field that fails); any other waits for the command's end (the handling of a field the dialog took
    // the keys from).
    std::size_t depthOf(const QObject* context) const
    {
        const auto* w = qobject_cast<const QWidget*>(context);
        for (std::size_t level = m_dialogs.size(); w && level > 0; --level) {
            const QWidget* dialog = m_dialogs[level - 1].dialog;
            if (dialog && (dialog == w || dialog->isAncestorOf(w)))
                return level;
        }
        return 0;
    }

    // The dialog that the innermost dialog loop shows, if it is up now.
    QWidget* dialogUp() const
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return nullptr;
        if (!m_dialogs.empty() && modal == m_dialogs.back().under)
            return nullptr; // its own has not shown yet, or has gone
        return modal;
    }

    // ---- the rules, each once ----

    // Rule 2: what may be handled now, were it first.
    bool mayRun(const Entry& e) const
    {
        if (m_reading > 0 || commandLoops > 0)
            return false;
        switch (e.kind) {
        case Entry::Work:
            return !waitsForRelease(e) && e.dialogDepth >= dialogDepth() &&
                   (e.dialogDepth > 0 || !QApplication::activeModalWidget());
        case Entry::Close:
            return m_dialogs.empty() && !QApplication::activeModalWidget();
        case Entry::Input:
            return m_dialogs.empty() || dialogUp();
        }
        return false;
    }

    // Rule 3: `later` may be handled before `ahead`, which came first; `behindRelease`: work that waits for
    // the button's release is ahead of `ahead`.
    bool mayPass(const Entry& ahead, bool laterIsInput, QEvent::Type laterType, bool behindRelease) const
    {
        // What came while the button is down (keys, a close, work they put off) waits for what waits for its
        // release, and that release (the mouse) goes past it all.
        const bool mouse = laterIsInput && isMouse(laterType);
        if (mouse && (behindRelease || waitsForRelease(ahead)))
            return true;
        if (ahead.kind == Entry::Input)
            return false;
        // Held for the end of a dialog's command: input reaches the dialog, and work put off inside it runs.
        return dialogUp() && !mayRun(ahead);
    }

    // `later` may pass the first `count` entries.
    bool passesAll(std::size_t count, bool laterIsInput, QEvent::Type laterType) const
    {
        bool behindRelease = false;
        for (std::size_t i = 0; i < count; ++i) {
            const Entry& ahead = m_queue[i];
            if (!mayPass(ahead, laterIsInput, laterType, behindRelease))
                return false;
            behindRelease = behindRelease || waitsForRelease(ahead);
        }
        return true;
    }

    bool waitsForRelease(const Entry& e) const
    {
        return e.kind == Entry::Work && e.afterRelease && buttonHeld();
    }

  public:
    // A request of Qt's own for the keys carries the time of the last event Qt read, and the window system
    // lets go one older than its last change of the keys. The keeper's change comes first (as a dialog
    // leaves, rule 6), and Qt may read no newer event before its own request: the keys would stay with no
    // window of the program.
    bool windowSystemGivesKeysTo(const QWindow& window) { return !m_keeper || m_keeper->keysGoTo(window); }

    // Another program has the keys in the window system: the program asks for none.
    bool keysWithAnotherProgram() const { return m_keeper && m_keeper->anotherProgramHasKeys(); }

    // A button is down, as the program's windows last heard of it. One pressed in a window that has gone is
    // let go of with it: its release may never come.
    bool buttonHeld() const
    {
        const bool pressGone = m_pressedInKnown && (!m_pressedIn || !m_pressedIn->isVisible());
        return held != Qt::NoButton && !pressGone;
    }

  private:
    // The entry to handle now, if any: the first that may run and may pass all those before it.
    std::optional<std::size_t> next() const
    {
        for (std::size_t i = 0; i < m_queue.size(); ++i) {
            const Entry& e = m_queue[i];
            const bool input = e.kind == Entry::Input;
            if (mayRun(e) && passesAll(i, input, input ? e.event->type() : QEvent::None))
                return i;
        }
        return std::nullopt;
    }

    // Input that comes now waits in the queue unless it would be handled at once there: rules 2 to 4.
    bool mustHold(QEvent::Type type) const
    {
        Entry probe;
        probe.kind = Entry::Input;
        return !mayRun(probe) || !passesAll(m_queue.size(), true, type);
    }

    // A list (a popup) of a window that the dialog up blocks.
    static bool listUnderADialog(const QWidget* list)
    {
        const QWidget* modal = QApplication::activeModalWidget();
        const QWidget* owner = ownerOf(*list);
        return modal && owner && owner->window() != modal && !modal->isAncestorOf(owner);
    }

    // The field a list (a menu, a field's completions) shows for.
    static const QWidget* ownerOf(const QWidget& list)
    {
        return list.parentWidget() ? list.parentWidget() : list.focusProxy();
    }

  public:
    // The keys go to `window`, or to a list of its own that shows over it (a name field's completions): as Qt
    // last heard, or in the window system already (Qt hears of a change of the keys only later).
    bool hasTheKeys(const QWindow* window) const
    {
        if (!window)
            return false;
        if (QGuiApplication::focusWindow() == window)
            return true;
        const QWidget* list = QApplication::activePopupWidget();
        const QWidget* owner = list ? ownerOf(*list) : nullptr;
        if (owner && owner->window()->windowHandle() == window)
            return true;
        return m_keeper && m_keeper->hasKeys(*window);
    }

  private:
    // A window of the program that the dialog up blocks (Qt gives it no input of the window system).
    static bool blockedByDialog(const QWindow* window)
    {
        const QWidget* modal = QApplication::activeModalWidget();
        const QWidget* popup = QApplication::activePopupWidget();
        return window && modal && modal->windowHandle() != window &&
               !(popup && popup->windowHandle() == window);
    }

    // Qt looks up the shortcuts of a key from the window system at its window before the key reaches the
    // window. Nothing runs from a key that must wait or that a question refuses. (Qt drops a key for a window
    // that a dialog blocks before this look-up: such keys are kept before Qt reads them, keykeeper.h.)
    bool shortcutOverride(QWindow* window, QKeyEvent& key)
    {
        if (!window->isVisible() || mustHold(QEvent::KeyPress) || questionRefusesKeys()) {
            // Taken by the focus, as it were: no shortcut runs now, and the key itself comes next.
            key.accept();
            return true;
        }
        return false;
    }

    void hold(QWindow* window, const QEvent& event)
    {
        holdEvent(window, std::unique_ptr<QEvent>(event.clone()));
    }

    void holdEvent(QWindow* window, std::unique_ptr<QEvent> event)
    {
        Entry entry;
        entry.kind = Entry::Input;
        // Rule 4: a key that a dialog's loop takes in is the dialog's; handed on once no dialog is up, it
        // goes where the keys go then (a window the command brought up has them), not to the window it
        // reached.
        const bool forADialog = m_reading > 0 || !m_dialogs.empty();
        entry.window = isKey(event->type()) && forADialog ? nullptr : window;
        entry.event = std::move(event);
        m_queue.push_back(std::move(entry));
        passLater();
    }

    // `window`, when known: the window the input reached.
    void noteButtonsOf(const QEvent& event, QWindow* window = nullptr)
    {
        switch (event.type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (window) {
                m_pressedIn = window;
                m_pressedInKnown = true;
            }
            noteButtons(static_cast<const QMouseEvent&>(event).buttons());
            break;
        case QEvent::MouseButtonRelease:
            noteButtons(static_cast<const QMouseEvent&>(event).buttons());
            break;
        default:
            break;
        }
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
                m_closing.push_back(Closing{entry.closing});
                QCloseEvent close;
                QCoreApplication::sendEvent(entry.closing, &close);
                m_closing.pop_back();
            }
            break;
        case Entry::Input:
            deliver(entry);
            break;
        }
    }

    // Rule 4: where keys go now. The dialog up (the list it has open), else the window they were typed in
    // while it shows, else the window that last had the keys or was shown since: a window that a command
    // has just brought up has them, though the window system may not have told Qt yet.
    QWindow* keysWindow(QWindow* typedIn) const
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            return popup->windowHandle();
        if (QWidget* modal = QApplication::activeModalWidget())
            return modal->windowHandle();
        if (typedIn && typedIn->isVisible())
            return typedIn;
        QWidget* to = lastKeysWindow();
        if (!to)
            to = QApplication::activeWindow();
        return to && to->isVisible() ? to->windowHandle() : nullptr;
    }

    // Hands one waiting event on, as the window system would have given it now.
    void deliver(Entry& entry)
    {
        QEvent* event = entry.event.get();
        QWindow* window = entry.window;
        std::unique_ptr<QKeyEvent> key;
        if (isKey(event->type())) {
            if (m_keeper && m_keeper->typedForADialogGone(*static_cast<const QKeyEvent*>(event))) {
                refuse(*event, "typed for a dialog that was closed before it had them");
                return;
            }
            window = keysWindow(window);
            if (!window) {
                noteDropped(event->type(), static_cast<const QKeyEvent*>(event),
                            "no window of the program takes keys");
                return;
            }
            if (questionRefusesKeys()) {
                refuse(*event, "typed before the question could be read");
                return;
            }
            // The window's shortcuts (menu keys, the menu bar's Alt keys) answer only while it has the keys.
            keysNowTo(widgetOf(window));
            // Sent, not spontaneous: the focus widget then sees it through the program's shortcuts first, as
            // a key that came from the window system does.
            key = keyLike(*static_cast<const QKeyEvent*>(event), event->type());
            event = key.get();
        } else if (!window || !window->isVisible() || blockedByDialog(window)) {
            // A click on a window that a dialog blocks meanwhile, or one gone, goes nowhere, as Qt has it; a
            // release still lets go of its button.
            noteButtonsOf(*event);
            return;
        }
        if (!isKey(event->type()))
            noteButtonsOf(*event, window);
        const QEvent* before = std::exchange(m_delivering, event);
        const bool wasAfterWork = std::exchange(m_deliveringAfterWork, entry.afterItsWork);
        QCoreApplication::sendEvent(window, event);
        m_deliveringAfterWork = wasAfterWork;
        m_delivering = before;
    }

    // Rule 4: the keys the window system gives a window that a dialog blocks (keykeeper.h).
    void followTheWindowSystemsKeys()
    {
        KeyKeeper::Rules rules;
        rules.keep = [this](const QWindow* window) { return takesTypeAhead(window); };
        rules.refuse = [this](const QWindow* window) {
            return blockedByDialog(window) && !m_dialogs.empty() &&
                   m_dialogs.back().typeAhead == TypeAhead::Refused;
        };
        rules.refused = [](bool press, quint32 code) {
            noteDroppedUnread(press, code, "a key for a window that a question blocks");
            if (press)
                dialogs().beep();
        };
        rules.waiting = [this] { dialogTakesKeys(); };
        rules.dropped = [](bool press, quint32 code, const char* rule) {
            noteDroppedUnread(press, code, rule);
            if (press && std::strcmp(rule, "a key sent again that never came back") != 0)
                dialogs().beep();
        };
        m_keeper = KeyKeeper::forTheDisplay(std::move(rules));
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
            // A question is read from the moment it has the keys.
            if (!m_dialogs.empty() && m_dialogs.back().reading && m_dialogs.back().dialog && focus &&
                focus == m_dialogs.back().dialog->windowHandle())
                m_dialogs.back().reading->restart();
        });
    }

    // Rule 4: keys are kept for the dialog up, which is on the screen but does not have them: it is given
    // them. (Qt asks for them as a modal window maps; the window system can let that go for a box shown again
    // right after it was hidden, and the keys would wait for ever.)
    void dialogTakesKeys()
    {
        QWidget* dialog = dialogUp();
        QWindow* window = dialog ? dialog->windowHandle() : nullptr;
        if (window && window->isExposed() && QGuiApplication::focusWindow() != window)
            giveKeysTo(*dialog);
    }

    // Keys given to `window` are kept for the dialog up: a dialog that takes what was typed before it had
    // the keys blocks it.
    bool takesTypeAhead(const QWindow* window) const
    {
        return blockedByDialog(window) && !m_dialogs.empty() &&
               m_dialogs.back().typeAhead == TypeAhead::Taken;
    }

    void sendKeptKeys()
    {
        if (m_keeper)
            m_keeper->sendOn();
    }

    std::unique_ptr<KeyKeeper> m_keeper;
    std::deque<Entry> m_queue;
    std::vector<DialogLevel> m_dialogs; // dialog loops running, innermost last
    QPointer<QWidget> m_keysBack;       // had the keys before the outermost dialog
    struct Closing {
        QPointer<QWidget> window;
        bool asked = false; // a dialog has shown since its close began
    };
    std::vector<Closing> m_closing; // windows whose close is being carried out
    int m_reading = 0;              // the input before a dialog is being read
    int m_handling = 0;             // entries being handled (one inside another's dialog counts twice)
    std::size_t m_insertAt = 0;     // where work put off by the entry being handled goes
    bool m_passPosted = false;
    const QEvent* m_delivering = nullptr;
    // The event handed on is one that waited for work (runLaterThenHandOn).
    bool m_deliveringAfterWork = false;
};

} // namespace

namespace {

// The one road by which the program asks for the keys for a window. `activeNow`: Qt's active window follows
// at once, before the window system tells.
bool giveKeys(QWidget& top, bool activeNow)
{
    // Never from another program: its user is typing there.
    InputOrder& order = InputOrder::instance();
    if (order.keysWithAnotherProgram())
        return false;
    top.activateWindow();
    QWindow* window = top.window()->windowHandle();
    if (window && !order.windowSystemGivesKeysTo(*window))
        return false;
    // Qt's active window, which decides whose shortcuts and menu keys answer, follows what the window system
    // tells of the keys. It tells nothing when this window has them there already, and Qt's active window
    // may have gone meanwhile with another window that Qt was told had them.
    if (!top.isActiveWindow() && (activeNow || (window && QGuiApplication::focusWindow() == window)))
        setActiveWindow(top.window());
    return true;
}

} // namespace

bool giveKeysTo(QWidget& top)
{
    return giveKeys(top, false);
}

bool hasTheKeys(const QWidget& top)
{
    return top.isActiveWindow() ||
           (QCoreApplication::instance() && InputOrder::instance().hasTheKeys(top.window()->windowHandle()));
}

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

void runLaterThenHandOn(QObject* context, std::function<bool()> work, QWindow* window, const QEvent& input)
{
    if (!QCoreApplication::instance())
        return;
    const std::shared_ptr<QEvent> event(input.clone());
    InputOrder::instance().addWork(
        context,
        [work = std::move(work), target = QPointer<QWindow>(window), event] {
            if (work() && target)
                InputOrder::instance().holdAgain(target, std::unique_ptr<QEvent>(event->clone()));
        },
        false);
}

bool handingOnAfterItsWork()
{
    return QCoreApplication::instance() && InputOrder::instance().handingOnAfterWork();
}

void closeInItsTurn(QWidget* window)
{
    if (QCoreApplication::instance())
        InputOrder::instance().addClose(window);
}

bool commandLoopRunning()
{
    return QCoreApplication::instance() && InputOrder::instance().loopsRunning();
}

CommandLoop::CommandLoop()
{
    if (QCoreApplication::instance())
        ++InputOrder::instance().commandLoops;
}

CommandLoop::~CommandLoop()
{
    if (!QCoreApplication::instance())
        return;
    InputOrder& order = InputOrder::instance();
    if (order.commandLoops > 0 && --order.commandLoops == 0)
        order.passLater();
}

DialogLoop::DialogLoop(TypeAhead typeAhead)
{
    if (QCoreApplication::instance())
        InputOrder::instance().dialogBegins(typeAhead);
}

DialogLoop::~DialogLoop()
{
    if (QCoreApplication::instance())
        InputOrder::instance().dialogEnds();
}

void forgetReleasedButtons()
{
    if (!QCoreApplication::instance())
        return;
    InputOrder& order = InputOrder::instance();
    order.noteButtons(order.held & QGuiApplication::mouseButtons());
    order.passLater();
}

void clearInputQueue()
{
    if (QCoreApplication::instance())
        InputOrder::instance().forgetAll();
}

// For the tests (declared in their support): input waits in the queue; a mouse button is held down, as the
// program's windows last heard of it.
bool inputHeldBack()
{
    return QCoreApplication::instance() && InputOrder::instance().inputWaits();
}

bool mouseButtonHeld()
{
    return QCoreApplication::instance() && InputOrder::instance().buttonHeld();
}

int questionReadingMs()
{
    return kQuestionReadingMs;
}

void setDroppedKeyObserver(
    std::function<void(QEvent::Type type, const QKeyEvent* key, const char* rule)> observer)
{
    droppedObserver() = std::move(observer);
}

bool questionTakesKeys()
{
    return !QCoreApplication::instance() || InputOrder::instance().questionTakesKeys();
}

} // namespace quorvel::fw
