#include "framework/keykeeper.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#include <cstdlib>
#include <deque>
#include <memory>
#include <utility>

#ifdef QUORVEL_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace quorvel::fw {

KeyKeeper::~KeyKeeper() = default;

#ifdef QUORVEL_HAVE_XCB

namespace {

// Set in the pad byte of a key the keeper sends again: the server copies an event it is asked to send as it
// is, but for its sequence number and the flag that says it was sent.
constexpr std::uint8_t kKeepersMark = 0x51;

class XKeyKeeper final : public KeyKeeper, public QAbstractNativeEventFilter {
  public:
    XKeyKeeper(xcb_connection_t* x, Rules rules) : m_x(x), m_rules(std::move(rules))
    {
        // Never shown: the window system hands the keys sent again to it, and Qt to the window that has the
        // keys.
        m_courier.create();
        QCoreApplication::instance()->installNativeEventFilter(this);
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] { sendOn(); });
    }

    ~XKeyKeeper() override
    {
        // Gone with the application, after it: its filters go with it.
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
    }

    bool holds() const override { return !m_kept.empty() || m_onTheirWay > 0; }

    void sendOn() override
    {
        if (m_kept.empty() || m_onTheirWay > 0 || m_rules.keep(keysWindow(m_courier.winId())))
            return;
        for (xcb_key_press_event_t key : m_kept) {
            const bool press = (key.response_type & ~0x80) == XCB_KEY_PRESS;
            key.response_type = press ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
            key.event = static_cast<xcb_window_t>(m_courier.winId());
            key.child = XCB_NONE;
            key.pad0 = kKeepersMark;
            // No mask: the event goes to the client that made the window, the program itself.
            xcb_send_event(m_x, false, key.event, 0, reinterpret_cast<const char*>(&key));
            ++m_onTheirWay;
        }
        m_kept.clear();
        m_returnedKept = 0;
        xcb_flush(m_x);
    }

    void dropKept() override
    {
        for (const xcb_key_press_event_t& key : m_kept)
            m_rules.refused((key.response_type & ~0x80) == XCB_KEY_PRESS);
        m_kept.clear();
        m_returnedKept = 0;
    }

    void keysGoTo(const QWindow& window) override
    {
        m_keysAsItMaps = XCB_NONE;
        if (!window.handle())
            return;
        const auto id = static_cast<xcb_window_t>(window.winId());
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> state(
            xcb_get_window_attributes_reply(m_x, xcb_get_window_attributes(m_x, id), nullptr), &std::free);
        if (state && state->map_state == XCB_MAP_STATE_VIEWABLE)
            focus(id);
        else
            m_keysAsItMaps = id; // not on the screen yet: the window system would refuse
    }

    bool hasKeys(const QWindow& window) const override
    {
        if (!window.handle())
            return false;
        const auto id = static_cast<xcb_window_t>(window.winId());
        if (m_keysAsItMaps == id)
            return true;
        std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> focus(
            xcb_get_input_focus_reply(m_x, xcb_get_input_focus(m_x), nullptr), &std::free);
        return focus && focus->focus == id;
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        const int kind = event->response_type & ~0x80;
        if (kind == XCB_MAP_NOTIFY && m_keysAsItMaps != XCB_NONE &&
            reinterpret_cast<const xcb_map_notify_event_t*>(event)->window == m_keysAsItMaps) {
            focus(m_keysAsItMaps);
            m_keysAsItMaps = XCB_NONE;
        }
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE)
            return false;
        const auto& key = *reinterpret_cast<const xcb_key_press_event_t*>(event);
        const bool returned = (event->response_type & 0x80) != 0 && key.pad0 == kKeepersMark &&
                              key.event == static_cast<xcb_window_t>(m_courier.winId());
        if (returned && m_onTheirWay > 0)
            --m_onTheirWay;
        const QWindow* to = keysWindow(key.event);
        // Qt drops a key for a window that is gone (destroyed while the key was on its way), even when
        // another window has the keys: it is sent on to where the keys go.
        const bool windowGone = !windowWithId(key.event);
        bool take = true;
        if (m_rules.refuse(to)) {
            m_rules.refused(kind == XCB_KEY_PRESS);
        } else if (m_rules.keep(to) || windowGone || (returned ? m_returnedKept > 0 : holds())) {
            // A key that came back goes before those typed after it, which were kept behind it.
            if (returned)
                m_kept.insert(m_kept.begin() + static_cast<std::ptrdiff_t>(m_returnedKept++), key);
            else
                m_kept.push_back(key);
            m_rules.waiting();
        } else {
            take = false; // Qt reads it now
        }
        sendOn();
        return take;
    }

  private:
    void focus(xcb_window_t window)
    {
        xcb_set_input_focus(m_x, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
        xcb_flush(m_x);
    }

    // Where Qt gives a key that the window system gives to the window `id`: the window that has the keys, as
    // Qt last heard of it, or else that window.
    static QWindow* keysWindow(WId id)
    {
        if (QWindow* focus = QGuiApplication::focusWindow())
            return focus;
        return windowWithId(id);
    }

    static QWindow* windowWithId(WId id)
    {
        for (QWindow* w : QGuiApplication::allWindows())
            if (w->handle() && w->winId() == id)
                return w;
        return nullptr;
    }

    xcb_connection_t* m_x;
    Rules m_rules;
    QWindow m_courier;
    std::deque<xcb_key_press_event_t> m_kept;
    std::size_t m_returnedKept = 0;         // the first of m_kept came back and were kept again
    int m_onTheirWay = 0;                   // sent again, not yet back
    xcb_window_t m_keysAsItMaps = XCB_NONE; // asked the keys for before it was on the screen
};

} // namespace

std::unique_ptr<KeyKeeper> KeyKeeper::forTheDisplay(Rules rules)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return nullptr;
    return std::make_unique<XKeyKeeper>(x11->connection(), std::move(rules));
}

#else

std::unique_ptr<KeyKeeper> KeyKeeper::forTheDisplay(Rules)
{
    return nullptr;
}

#endif

} // namespace quorvel::fw
