#include "framework/commandturn.h"

#include "framework/afterclick.h"
#include "framework/applicationfilter.h"
#include "framework/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

#ifdef QUORVEL_HAVE_XCB
#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace quorvel::fw {

namespace {

std::function<void()>& observer()
{
    static std::function<void()> f;
    return f;
}

class CloseHold;

#ifdef QUORVEL_HAVE_XCB
// Qt drops the window system's closes and keys that reach a window blocked by a modal box (the close
// box clicked, or Ctrl+Q typed, while a question is up or while the program was busy before it opened):
// they are seen here first and kept for after the box.
class BlockedInputFilter : public QAbstractNativeEventFilter {
  public:
    explicit BlockedInputFilter(CloseHold& hold) : m_hold(hold) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;
    // Sends the kept keys again to the windows they were typed in, in their order.
    void sendKeysAgain();
    bool holdsKeys() const { return !m_keys.empty(); }

  private:
    bool isClose(const xcb_client_message_event_t& m);

    CloseHold& m_hold;
    xcb_atom_t m_protocols = XCB_ATOM_NONE;
    xcb_atom_t m_deleteWindow = XCB_ATOM_NONE;
    bool m_atomsKnown = false;
    std::vector<QByteArray> m_keys; // key events as they came, 32 bytes each
};
#endif

// Declines the closes of the program's windows while a turn inside a command, or a modal dialog,
// runs, and closes those windows again once neither is left.
class CloseHold : public QObject {
  public:
    static CloseHold& instance()
    {
        static QPointer<CloseHold> hold;
        return applicationFilter(hold, [](CloseHold& made) {
#ifdef QUORVEL_HAVE_XCB
            if (QGuiApplication::platformName() == QLatin1String("xcb")) {
                made.m_blockedInput = std::make_unique<BlockedInputFilter>(made);
                QCoreApplication::instance()->installNativeEventFilter(made.m_blockedInput.get());
            }
#else
            (void)made;
#endif
        });
    }

    ~CloseHold() override
    {
#ifdef QUORVEL_HAVE_XCB
        if (m_blockedInput && QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(m_blockedInput.get());
#endif
    }

    // The window system's close of `window` came while a modal box blocked it: made again after the box.
    void closeAfterBox(QWidget* window)
    {
        if (!contains(window))
            m_waiting.emplace_back(window);
        if (!held())
            QMetaObject::invokeMethod(
                this, [this] { closeWaiting(); }, Qt::QueuedConnection);
    }

    int turns = 0;   // turns inside commands running (one inside another counts twice)
    int dialogs = 0; // modal dialogs (and other loops of a command) running

    void turnBegins()
    {
        holdBegins(turns);
    }
    void turnOver()
    {
        holdOver(turns);
    }
    void dialogBegins()
    {
        holdBegins(dialogs);
    }
    void dialogOver()
    {
        holdOver(dialogs);
    }

  private:
    bool held() const
    {
        return turns > 0 || dialogs > 0;
    }
    bool somethingWaits() const;

    void holdBegins(int& count)
    {
        // The level of the event loop that runs the command: a loop deeper than it (a message box
        // between two turns) is still inside the command.
        if (!held())
            m_commandLevel = QThread::currentThread()->loopLevel();
        ++count;
    }

    void holdOver(int& count)
    {
        if (--count == 0 && !held() && somethingWaits())
            // Not here, where the command still runs: in a later turn, which a second turn of the
            // same command finds still held (the closes then wait for its end).
            runLater(this, [this] { closeWaiting(); });
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (held() && event->type() == QEvent::Close && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            // A window's own close (a popup's or a tooltip's closing is none of the command's business,
            // nor, outside a turn, that of the dialog showing: it answers the dialog).
            const Qt::WindowType type = widget->windowType();
            const bool dialogsOwn = turns == 0 && widget == QApplication::activeModalWidget();
            if (widget->isWindow() && type != Qt::Popup && type != Qt::ToolTip && !dialogsOwn) {
                if (!contains(widget))
                    m_waiting.emplace_back(widget);
                // Declined: the window system's window stays, and so does the widget.
                event->ignore();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    bool contains(const QWidget* widget) const
    {
        for (const QPointer<QWidget>& w : m_waiting)
            if (w == widget)
                return true;
        return false;
    }

    void closeWaiting()
    {
        if (held())
            return; // made again when the turn or the dialog is over
        if (QThread::currentThread()->loopLevel() > m_commandLevel || QApplication::activeModalWidget()) {
            // The command still runs, in a loop of its own (a message box): tried again a little later.
            QTimer::singleShot(20, this, [this] { closeWaiting(); });
            return;
        }
#ifdef QUORVEL_HAVE_XCB
        // The keys typed into a window while it was blocked come first, as they came before its close.
        if (m_blockedInput)
            m_blockedInput->sendKeysAgain();
#endif
        auto waiting = std::move(m_waiting);
        m_waiting.clear();
        // A window of ours gets its close posted, as the window system's close reaches it: its question
        // runs from the event loop, not inside QWidget::close(), and a close that comes during the
        // question waits again.
        for (const QPointer<QWidget>& w : waiting) {
            if (!w || !w->isVisible())
                continue;
            if (qobject_cast<Window*>(w))
                QCoreApplication::postEvent(w, new QCloseEvent);
            else
                w->close();
        }
    }

    std::vector<QPointer<QWidget>> m_waiting;
    int m_commandLevel = 0;
#ifdef QUORVEL_HAVE_XCB
    std::unique_ptr<BlockedInputFilter> m_blockedInput;
#endif

  public:
    // Keys kept by the filter wait for the same moment as the closes.
    void keysAfterBox()
    {
        if (!held())
            QMetaObject::invokeMethod(
                this, [this] { closeWaiting(); }, Qt::QueuedConnection);
    }
};

bool CloseHold::somethingWaits() const
{
#ifdef QUORVEL_HAVE_XCB
    if (m_blockedInput && m_blockedInput->holdsKeys())
        return true;
#endif
    return !m_waiting.empty();
}

#ifdef QUORVEL_HAVE_XCB
// The program's own window (not a dialog) that the window system knows by this id, if a modal box blocks it.
Window* blockedWindow(xcb_window_t id)
{
    const QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<Window*>(top);
        if (window && window != modal && window->internalWinId() == id && !window->isAncestorOf(modal))
            return window;
    }
    return nullptr;
}

bool BlockedInputFilter::isClose(const xcb_client_message_event_t& m)
{
    if (!m_atomsKnown) {
        m_atomsKnown = true;
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* c = x11 ? x11->connection() : nullptr;
        if (!c)
            return false;
        const auto intern = [c](const char* name) {
            xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
                c, xcb_intern_atom(c, 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
            const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
            std::free(reply);
            return a;
        };
        m_protocols = intern("WM_PROTOCOLS");
        m_deleteWindow = intern("WM_DELETE_WINDOW");
    }
    return m.format == 32 && m.type == m_protocols && m_protocols != XCB_ATOM_NONE &&
           m.data.data32[0] == m_deleteWindow;
}

bool BlockedInputFilter::nativeEventFilter(const QByteArray& type, void* message, qintptr*)
{
    if (type != "xcb_generic_event_t" || !QApplication::activeModalWidget())
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7f) {
    case XCB_CLIENT_MESSAGE: {
        const auto& m = *reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (isClose(m))
            if (Window* window = blockedWindow(m.window))
                m_hold.closeAfterBox(window);
        return false; // Qt drops it
    }
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE: {
        const auto& key = *reinterpret_cast<const xcb_key_press_event_t*>(event);
        if (!blockedWindow(key.event))
            return false;
        m_keys.emplace_back(reinterpret_cast<const char*>(event), 32);

        m_hold.keysAfterBox();
        return true;
    }
    default:
        return false;
    }
}

void BlockedInputFilter::sendKeysAgain()
{
    if (m_keys.empty())
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    const std::vector<QByteArray> keys = std::move(m_keys);
    m_keys.clear();
    if (!c)
        return;
    // Through the X server, so that they come back as keys of that window, after what came before.
    for (const QByteArray& bytes : keys) {
        const auto& key = *reinterpret_cast<const xcb_key_press_event_t*>(bytes.constData());
        const bool press = (key.response_type & 0x7f) == XCB_KEY_PRESS;
        xcb_send_event(c, 0, key.event, press ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                       bytes.constData());
    }
    xcb_flush(c);
}
#endif

} // namespace

void answerWindowSystem()
{
    if (!QCoreApplication::instance())
        return;
    if (observer())
        observer()();
    {
        const DeferredWorkHold workWaits;
        CloseHold& closes = CloseHold::instance();
        closes.turnBegins();
        // The window system first: the windows' repaints wait for the passes after the turn.
        repaintAfterAnswering();
        struct Over {
            CloseHold& closes;
            ~Over() { closes.turnOver(); }
        } over{closes};
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    if (observer())
        observer()();
}

ClosesWait::ClosesWait()
{
    if (QCoreApplication::instance())
        CloseHold::instance().dialogBegins();
}

ClosesWait::~ClosesWait()
{
    if (QCoreApplication::instance())
        CloseHold::instance().dialogOver();
}

void setCommandTurnObserver(std::function<void()> f)
{
    observer() = std::move(f);
}

} // namespace quorvel::fw
