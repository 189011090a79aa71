#include "framework/keykeeper.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#ifdef QUORVEL_HAVE_XCB
#include <X11/Xlib.h>
#include <xcb/xcb.h>
// Xlib's names of its event kinds, which are Qt's too.
#undef KeyPress
#undef KeyRelease
#endif

namespace quorvel::fw {

KeyKeeper::~KeyKeeper() = default;

#ifdef QUORVEL_HAVE_XCB

namespace {

// Set in the pad byte of a key the keeper sends again: the server copies an event it is asked to send as it
// is, but for its sequence number and the flag that says it was sent.
constexpr std::uint8_t kKeepersMark = 0x51;
// The input extension's press of a mouse button.
constexpr std::uint16_t kInputButtonPress = 4;
// Closes and clicks remembered while a dialog is up: the last of them closed it.
constexpr std::size_t kClosingsKept = 16;
// Set in the pad byte of the release that ends a batch of keys sent again.
constexpr std::uint8_t kBatchEndMark = 0x52;
constexpr const char* kNeverBack = "a key sent again that never came back";
constexpr const char* kTypedForADialogGone = "typed for a dialog that was closed before it had them";
// Keys let through to Qt remembered, the newest: those of a dialog that goes are read before the next keys.
constexpr std::size_t kLetThroughKept = 64;

// `a` is later than `b` on the window system's clock, which wraps.
bool later(xcb_timestamp_t a, xcb_timestamp_t b)
{
    return static_cast<std::int32_t>(a - b) > 0;
}

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

class XKeyKeeper final : public KeyKeeper, public QAbstractNativeEventFilter {
  public:
    XKeyKeeper(xcb_connection_t* x, Rules rules) : m_x(x), m_rules(std::move(rules))
    {
        const xcb_setup_t* setup = xcb_get_setup(m_x);
        m_idBase = setup->resource_id_base;
        m_idMask = setup->resource_id_mask;
        for (xcb_screen_iterator_t s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s))
            m_roots.push_back(s.data->root);
        static constexpr char kInput[] = "XInputExtension";
        Reply<xcb_query_extension_reply_t> input(
            xcb_query_extension_reply(m_x, xcb_query_extension(m_x, sizeof kInput - 1, kInput), nullptr),
            &std::free);
        if (input && input->present)
            m_inputExtension = input->major_opcode;
        m_backAtom = atom("_QUORVEL_KEYS_BACK");
        m_protocolsAtom = atom("WM_PROTOCOLS");
        m_deleteAtom = atom("WM_DELETE_WINDOW");
        m_clockAtom = atom("_QUORVEL_SERVER_TIME");
        openTheClock();
        // Never shown: the window system hands the keys sent again to it, and Qt to the window that has the
        // keys.
        m_courier.setObjectName(QStringLiteral("keyCourier"));
        // Of a kind that no dialog blocks: Qt drops a key for a window that a dialog blocks before anything
        // of the program sees it, and a key sent again reaches this window while none of the program's has
        // the keys (another program took them as a dialog came up).
        m_courier.setFlags(Qt::ToolTip);
        m_courier.create();
        QCoreApplication::instance()->installNativeEventFilter(this);
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] { sendOn(); });
    }

    ~XKeyKeeper() override
    {
        if (m_clock)
            xcb_disconnect(m_clock);
        // Gone with the application, after it: its filters go with it.
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
    }

    bool holds() const override { return !m_kept.empty() || !m_onTheirWay.empty(); }

    void dialogGoes(WId dialog) override
    {
        // The input that closed it: the window system's close, or a click in it, the last that came.
        std::uint64_t closedAt = 0;
        for (const auto& [window, serial] : m_closings)
            if (window == static_cast<xcb_window_t>(dialog))
                closedAt = std::max(closedAt, serial);
        m_closings.clear();
        std::size_t count = 0;
        for (auto key = m_kept.begin(); key != m_kept.end();) {
            if (key->serial < closedAt) {
                m_rules.dropped((key->key.response_type & 0x7f) == XCB_KEY_PRESS, key->key.detail,
                                kTypedForADialogGone);
                if (static_cast<std::size_t>(key - m_kept.begin()) < m_returnedKept)
                    ++count;
                key = m_kept.erase(key);
            } else {
                ++key;
            }
        }
        m_returnedKept -= std::min(m_returnedKept, count);
        // Those on their way back go as they come.
        for (OnItsWay& sent : m_onTheirWay)
            sent.goes = sent.goes || sent.serial < closedAt;
        // Those Qt read for it go as the program comes to them.
        for (LetThrough& key : m_letThrough)
            key.goes = key.goes || (key.to == static_cast<xcb_window_t>(dialog) && key.serial < closedAt);
    }

    bool typedForADialogGone(const QKeyEvent& key) override
    {
        const auto at = std::find_if(m_letThrough.begin(), m_letThrough.end(), [&key](const LetThrough& k) {
            return k.goes && k.time == static_cast<xcb_timestamp_t>(key.timestamp()) &&
                   k.code == key.nativeScanCode() && k.press == (key.type() == QEvent::KeyPress);
        });
        if (at == m_letThrough.end())
            return false;
        m_letThrough.erase(at);
        return true;
    }

    void sendOn() override
    {
        if (m_kept.empty() || !m_onTheirWay.empty())
            return;
        // Sent to the courier, they reach the window that has the keys, or the courier itself (no window of
        // the program has them: the input queue takes them).
        if (const QWindow* to = keysWindow(m_courier.winId()); to != &m_courier && m_rules.keep(to))
            return;
        const auto courier = static_cast<xcb_window_t>(m_courier.winId());
        ++m_batch;
        for (const Kept& kept : m_kept) {
            xcb_key_press_event_t key = kept.key;
            const bool press = (key.response_type & ~0x80) == XCB_KEY_PRESS;
            key.response_type = press ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
            key.event = courier;
            key.child = XCB_NONE;
            key.pad0 = kKeepersMark;
            // No mask: the event goes to the client that made the window, the program itself.
            xcb_send_event(m_x, false, key.event, 0, reinterpret_cast<const char*>(&key));
            m_onTheirWay.push_back(OnItsWay{key, m_batch, kept.serial, false});
        }
        // Behind the keys on the same road, a key's release itself (Qt may read other events of the window
        // system before the keys): once it is back, so are they, or they are lost.
        xcb_key_press_event_t end{};
        end.response_type = XCB_KEY_RELEASE;
        end.time = m_batch;
        end.event = courier;
        end.pad0 = kBatchEndMark;
        xcb_send_event(m_x, false, courier, 0, reinterpret_cast<const char*>(&end));
        m_kept.clear();
        m_returnedKept = 0;
        xcb_flush(m_x);
    }

    void dropKept() override
    {
        for (const Kept& kept : m_kept)
            m_rules.refused((kept.key.response_type & ~0x80) == XCB_KEY_PRESS, kept.key.detail);
        m_kept.clear();
        m_returnedKept = 0;
    }

    bool keysGoTo(const QWindow& window) override
    {
        m_keysAsItMaps = XCB_NONE;
        if (!window.handle())
            return false;
        const auto id = static_cast<xcb_window_t>(window.winId());
        Reply<xcb_get_window_attributes_reply_t> state(
            xcb_get_window_attributes_reply(m_x, xcb_get_window_attributes(m_x, id), nullptr), &std::free);
        if (state && state->map_state == XCB_MAP_STATE_VIEWABLE)
            return focus(id);
        if (anotherProgramHasKeys())
            return false;
        m_keysAsItMaps = id; // not on the screen yet: the window system would refuse
        return true;
    }

    bool anotherProgramHasKeys() const override
    {
        const KeysAt at = keysAt();
        return at.known && !nobodys(at.window) && !ours(at.window);
    }

    bool hasKeys(const QWindow& window) const override
    {
        if (!window.handle())
            return false;
        const auto id = static_cast<xcb_window_t>(window.winId());
        if (m_keysAsItMaps == id)
            return true;
        const KeysAt at = keysAt();
        return at.known && at.window == id;
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        const int kind = event->response_type & ~0x80;
        const bool sent = (event->response_type & 0x80) != 0;
        ++m_serial;
        if (kind == XCB_FOCUS_IN || kind == XCB_FOCUS_OUT)
            focusChanges(*reinterpret_cast<const xcb_focus_in_event_t*>(event), kind == XCB_FOCUS_IN);
        if (!sent)
            noteTime(*event);
        noteClosing(*event);
        if (kind == XCB_KEY_PRESS && !sent)
            m_lastPress = m_serial;
        if (kind == XCB_MAP_NOTIFY)
            mapped(reinterpret_cast<const xcb_map_notify_event_t*>(event)->window);
        if (kind == XCB_CLIENT_MESSAGE && m_backAtom != XCB_NONE &&
            reinterpret_cast<const xcb_client_message_event_t*>(event)->type == m_backAtom) {
            keysBackToTheOtherProgram();
            return true;
        }
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE)
            return false;
        const auto& key = *reinterpret_cast<const xcb_key_press_event_t*>(event);
        if (sent && kind == XCB_KEY_RELEASE && key.pad0 == kBatchEndMark && key.detail == 0 &&
            key.event == static_cast<xcb_window_t>(m_courier.winId())) {
            batchBack(key.time);
            return true;
        }
        OnItsWay back{};
        const bool returned = sent && comesBack(key, back);
        if (sent && !returned)
            return false; // another program's: Qt reads it as it comes
        const std::uint64_t serial = returned ? back.serial : m_serial;
        if (returned && back.goes) {
            m_rules.dropped(kind == XCB_KEY_PRESS, key.detail, kTypedForADialogGone);
            sendOn();
            return true;
        }
        const QWindow* to = keysWindow(key.event);
        // Qt hands a key that reaches the courier to the input queue, for the window where keys go then.
        const bool toTheCourier = to == &m_courier;
        // Qt drops a key for a window that is gone (destroyed while the key was on its way), even when
        // another window has the keys: it is sent on to where the keys go.
        const bool windowGone = !windowWithId(key.event);
        bool take = true;
        if (toTheCourier) {
            take = false;
        } else if (m_rules.refuse(to)) {
            m_rules.refused(kind == XCB_KEY_PRESS, key.detail);
        } else if (m_rules.keep(to) || windowGone || (returned ? m_returnedKept > 0 : holds())) {
            // A key that came back goes before those typed after it, which were kept behind it.
            if (returned)
                m_kept.insert(m_kept.begin() + static_cast<std::ptrdiff_t>(m_returnedKept++),
                              Kept{key, serial});
            else
                m_kept.push_back(Kept{key, serial});
            m_rules.waiting();
        } else {
            take = false; // Qt reads it now
            letThrough(key, serial, to);
        }
        sendOn();
        return take;
    }

  private:
    struct KeysAt {
        bool known = false;
        xcb_window_t window = XCB_NONE;
        std::uint8_t revertTo = XCB_INPUT_FOCUS_PARENT;
    };
    struct Kept {
        xcb_key_press_event_t key;
        std::uint64_t serial; // when it first came
    };
    struct LetThrough {
        xcb_timestamp_t time;
        quint32 code;
        bool press;
        std::uint64_t serial; // when it first came
        xcb_window_t to;      // the window Qt gives it to
        bool goes;            // typed for a dialog that went before the program came to it
    };
    struct OnItsWay {
        xcb_key_press_event_t key{};
        std::uint32_t batch = 0;
        std::uint64_t serial = 0;
        bool goes = false; // typed for a dialog that went: dropped as it comes back
    };

    // A key Qt reads now, for `to`: remembered, should `to` be a dialog that goes before the program comes to
    // the key.
    void letThrough(const xcb_key_press_event_t& key, std::uint64_t serial, const QWindow* to)
    {
        if (!to || !to->handle())
            return;
        if (m_letThrough.size() >= kLetThroughKept)
            m_letThrough.pop_front();
        m_letThrough.push_back(LetThrough{key.time, key.detail, (key.response_type & 0x7f) == XCB_KEY_PRESS,
                                          serial, static_cast<xcb_window_t>(to->winId()), false});
    }

    // The window system's close of a window, or a press of the mouse in it: input that may close a dialog.
    void noteClosing(const xcb_generic_event_t& event)
    {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&event);
        xcb_window_t window = XCB_NONE;
        switch (event.response_type & ~0x80) {
        case XCB_CLIENT_MESSAGE: {
            const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
            if (message.format == 32 && message.type == m_protocolsAtom &&
                message.data.data32[0] == m_deleteAtom)
                window = message.window;
            break;
        }
        case XCB_BUTTON_PRESS:
            window = reinterpret_cast<const xcb_button_press_event_t&>(event).event;
            if ((event.response_type & 0x80) == 0)
                m_lastPress = m_serial;
            break;
        case XCB_GE_GENERIC: {
            // The input extension's press of a button (its kind after the event's length), and its window.
            std::uint16_t kind = 0;
            std::memcpy(&kind, bytes + 8, sizeof kind);
            if (m_inputExtension != 0 && bytes[1] == m_inputExtension && kind == kInputButtonPress) {
                std::memcpy(&window, bytes + 24, sizeof window);
                m_lastPress = m_serial;
            }
            break;
        }
        default:
            break;
        }
        if (window == XCB_NONE)
            return;
        if (m_closings.size() >= kClosingsKept)
            m_closings.erase(m_closings.begin());
        m_closings.emplace_back(window, m_serial);
    }

    xcb_atom_t atom(const char* name)
    {
        Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(
                m_x, xcb_intern_atom(m_x, false, static_cast<std::uint16_t>(std::strlen(name)), name),
                nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_NONE);
    }

    KeysAt keysAt() const
    {
        Reply<xcb_get_input_focus_reply_t> focus(
            xcb_get_input_focus_reply(m_x, xcb_get_input_focus(m_x), nullptr), &std::free);
        if (!focus)
            return {};
        return KeysAt{true, focus->focus, focus->revert_to};
    }

    bool ours(xcb_window_t window) const { return (window & ~m_idMask) == m_idBase; }

    bool nobodys(xcb_window_t window) const
    {
        return window == XCB_NONE || window == XCB_INPUT_FOCUS_POINTER_ROOT ||
               std::find(m_roots.begin(), m_roots.end(), window) != m_roots.end();
    }

    // Asks for the keys for `window`, which is on the screen, unless another program has them.
    bool focus(xcb_window_t window)
    {
        if (anotherProgramHasKeys())
            return false;
        xcb_set_input_focus(m_x, XCB_INPUT_FOCUS_PARENT, window, m_time);
        // Let go when the last change of the keys is newer than the last input read: one of the program's
        // own (Qt's, of a window the window system reported later), as the keys are still the program's.
        // Asked again with the server's time of now, taken before the look: should another program take
        // the keys after the look, the window system lets this go.
        const std::optional<xcb_timestamp_t> now = serverTime();
        const KeysAt at = keysAt();
        if (now && at.known && at.window != window && (nobodys(at.window) || ours(at.window)))
            xcb_set_input_focus(m_x, XCB_INPUT_FOCUS_PARENT, window, *now);
        xcb_flush(m_x);
        return true;
    }

    void mapped(xcb_window_t window)
    {
        if (m_keysAsItMaps != XCB_NONE && window == m_keysAsItMaps) {
            m_keysAsItMaps = XCB_NONE;
            focus(window);
            return;
        }
        // Qt asks for the keys for a modal window as it maps, with the time of the last event it read, which
        // is newer than another program's taking the keys once Qt has read news of its own windows since.
        // The keys go back to where they were once Qt has asked: a message behind this event says when.
        const QWindow* modal = QGuiApplication::modalWindow();
        if (!modal || !modal->handle() || static_cast<xcb_window_t>(modal->winId()) != window)
            return;
        const KeysAt at = keysAt();
        if (!at.known || nobodys(at.window) || ours(at.window))
            return;
        m_keysWereAt = at;
        m_keysTakenAt = m_serial;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = static_cast<xcb_window_t>(m_courier.winId());
        message.type = m_backAtom;

        xcb_send_event(m_x, false, message.window, 0, reinterpret_cast<const char*>(&message));
        xcb_flush(m_x);
    }

    // Qt has asked for the keys for a modal window that mapped while another program had them: they go back
    // there, if Qt took them, unless the user pressed a key or a button in the program since it mapped (the
    // user turned to the program). Asked with the server's time of now, taken before the look: should the
    // keys change after the look, the window system lets this go.
    void keysBackToTheOtherProgram()
    {
        const KeysAt were = std::exchange(m_keysWereAt, KeysAt{});
        if (!were.known || m_lastPress > m_keysTakenAt)
            return;
        const std::optional<xcb_timestamp_t> now = serverTime();
        const KeysAt at = keysAt();
        if (!now || !at.known || !ours(at.window))
            return;
        Reply<xcb_get_window_attributes_reply_t> state(
            xcb_get_window_attributes_reply(m_x, xcb_get_window_attributes(m_x, were.window), nullptr),
            &std::free);
        if (!state || state->map_state != XCB_MAP_STATE_VIEWABLE)
            return;
        xcb_set_input_focus(m_x, were.revertTo, were.window, *now);
        xcb_flush(m_x);
    }

    // A connection of the keeper's own to the program's display, and a window on it that is never shown,
    // whose property changes tell the server's time.
    void openTheClock()
    {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        Display* display = x11 ? x11->display() : nullptr;
        if (!display || m_clockAtom == XCB_NONE)
            return;
        m_clock = xcb_connect(DisplayString(display), nullptr);
        if (xcb_connection_has_error(m_clock)) {
            xcb_disconnect(m_clock);
            m_clock = nullptr;
            return;
        }
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_clock)).data;
        m_clockWindow = xcb_generate_id(m_clock);
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_clock, XCB_COPY_FROM_PARENT, m_clockWindow, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    }

    // The server's time now: the time of a change of the clock window's property, asked for now (nothing of
    // the property changes: nothing is added to it). None when the keeper has no connection of its own.
    std::optional<xcb_timestamp_t> serverTime()
    {
        if (!m_clock)
            return std::nullopt;
        xcb_change_property(m_clock, XCB_PROP_MODE_APPEND, m_clockWindow, m_clockAtom, XCB_ATOM_STRING, 8, 0,
                            nullptr);
        xcb_flush(m_clock);
        // The window is the connection's only one, and its property changes the only events it asked for.
        while (xcb_generic_event_t* event = xcb_wait_for_event(m_clock)) {
            const Reply<xcb_generic_event_t> got(event, &std::free);
            if (event->response_type == 0)
                return std::nullopt; // the server refused the change
            if ((event->response_type & ~0x80) == XCB_PROPERTY_NOTIFY)
                return reinterpret_cast<const xcb_property_notify_event_t*>(event)->time;
        }
        return std::nullopt; // the connection broke
    }

    // The time of the window system's input, as Qt reads it too: a request for the keys carries it.
    void noteTime(const xcb_generic_event_t& event)
    {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&event);
        std::size_t at = 0;
        switch (event.response_type & ~0x80) {
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE:
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
        case XCB_MOTION_NOTIFY:
        case XCB_ENTER_NOTIFY:
        case XCB_LEAVE_NOTIFY:
        case XCB_SELECTION_CLEAR:
        case XCB_SELECTION_REQUEST:
            at = 4;
            break;
        case XCB_PROPERTY_NOTIFY:
            at = 12;
            break;
        case XCB_GE_GENERIC:
            // The input extension's events (the mouse, as Qt reads it) carry their time after their kind and
            // device.
            if (m_inputExtension != 0 && bytes[1] == m_inputExtension)
                at = 12;
            break;
        default:
            break;
        }
        if (at == 0)
            return;
        xcb_timestamp_t time = 0;
        std::memcpy(&time, bytes + at, sizeof time);
        if (time != XCB_CURRENT_TIME && (m_time == XCB_CURRENT_TIME || later(time, m_time)))
            m_time = time;
    }

    // A key sent with the window system's mark is the next of the keeper's own on their way back: the same
    // in every byte the window system keeps, not just in its mark.
    // The keeper's own key that comes back, taken off the keys on their way; those sent before it that are
    // not back never come (the window system keeps their order): they are lost.
    bool comesBack(const xcb_key_press_event_t& key, OnItsWay& back)
    {
        if (key.pad0 != kKeepersMark)
            return false;
        xcb_key_press_event_t a = key;
        a.response_type &= 0x7f;
        a.sequence = 0;
        const auto same = [&a](const OnItsWay& sent) {
            xcb_key_press_event_t b = sent.key;
            b.response_type &= 0x7f;
            b.sequence = 0;
            return std::memcmp(&a, &b, sizeof a) == 0;
        };
        const auto at = std::find_if(m_onTheirWay.begin(), m_onTheirWay.end(), same);
        if (at == m_onTheirWay.end())
            return false;
        for (auto lost = m_onTheirWay.begin(); lost != at; ++lost)
            m_rules.dropped((lost->key.response_type & 0x7f) == XCB_KEY_PRESS, lost->key.detail, kNeverBack);
        back = *at;
        m_onTheirWay.erase(m_onTheirWay.begin(), at + 1);
        return true;
    }

    // The end of a batch is back: a key of it that is not never comes.
    void batchBack(std::uint32_t batch)
    {
        while (!m_onTheirWay.empty() && static_cast<std::int32_t>(m_onTheirWay.front().batch - batch) <= 0) {
            m_rules.dropped((m_onTheirWay.front().key.response_type & 0x7f) == XCB_KEY_PRESS,
                            m_onTheirWay.front().key.detail, kNeverBack);
            m_onTheirWay.pop_front();
        }
        sendOn();
    }

    // Where Qt gives a key that the window system gives to the window `id`: the window that has the keys as
    // Qt's connection to the window system last heard of it, or, with none, that window. (Qt's focus window
    // follows later, and not at all when the window system gives the keys to a window that a dialog blocks:
    // Qt then asks them back for the dialog, and gives the keys that come meanwhile to their own window.)
    QWindow* keysWindow(WId id) const
    {
        if (m_focusHeard)
            return m_focus ? m_focus.data() : windowWithId(id);
        if (QWindow* focus = QGuiApplication::focusWindow())
            return focus;
        return windowWithId(id);
    }

    // The window system's news of the keys, as Qt's connection takes it just after: a window that loses them
    // leaves the connection with none; one that gets them is its window for keys, unless a dialog blocks it
    // (Qt asks the keys for the dialog instead). News only of where the pointer is, Qt leaves.
    void focusChanges(const xcb_focus_in_event_t& change, bool in)
    {
        if (change.detail == XCB_NOTIFY_DETAIL_POINTER)
            return;
        QWindow* window = windowWithId(change.event);
        if (!window)
            return;
        m_focusHeard = true;
        if (!in) {
            m_focus = nullptr;
            return;
        }
        if (!blockedByADialog(*window))
            m_focus = window;
        sendOn();
    }

    // A modal window of the program on the screen blocks `window` (one not of its own, as Qt has it).
    static bool blockedByADialog(const QWindow& window)
    {
        if (window.type() == Qt::Popup || window.type() == Qt::ToolTip)
            return false;
        for (const QWindow* modal : QGuiApplication::allWindows())
            if (modal->isVisible() && modal->modality() != Qt::NonModal && modal != &window &&
                !modal->isAncestorOf(&window, QWindow::IncludeTransients))
                return true;
        return false;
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
    // The window that has the keys as Qt's connection last heard, once it heard of any.
    QPointer<QWindow> m_focus;
    bool m_focusHeard = false;
    std::uint32_t m_idBase = 0;
    std::uint32_t m_idMask = 0;
    std::vector<xcb_window_t> m_roots;
    std::uint8_t m_inputExtension = 0;
    xcb_atom_t m_backAtom = XCB_NONE;
    xcb_timestamp_t m_time = XCB_CURRENT_TIME; // of the last input read
    xcb_atom_t m_protocolsAtom = XCB_NONE;
    xcb_atom_t m_deleteAtom = XCB_NONE;
    std::uint64_t m_serial = 0;                                     // of the window system's events read
    std::vector<std::pair<xcb_window_t, std::uint64_t>> m_closings; // since a dialog last went
    KeysAt m_keysWereAt;                 // another program's, as a modal window mapped
    std::uint64_t m_keysTakenAt = 0;     // the serial of that map
    std::uint64_t m_lastPress = 0;       // the serial of the user's last key or button pressed
    xcb_connection_t* m_clock = nullptr; // the keeper's own, for the server's time
    xcb_window_t m_clockWindow = XCB_NONE;
    xcb_atom_t m_clockAtom = XCB_NONE;
    std::deque<Kept> m_kept;
    std::size_t m_returnedKept = 0;    // the first of m_kept came back and were kept again
    std::deque<OnItsWay> m_onTheirWay; // sent again, not yet back
    std::deque<LetThrough> m_letThrough;
    std::uint32_t m_batch = 0;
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
