/*
 * Test helpers that reach the program's X server through connections of their own. A clipboard
 * owner takes CLIPBOARD and PRIMARY with a hidden window and answers selection requests on a
 * background thread, either at once or after set delays, in parts, or by cutting the asker off.
 * Other helpers send the window manager's WM_DELETE_WINDOW, send key events to a window or fake
 * them through the XTEST extension, click with the pointer, and hold connections until the server
 * refuses more. everythingSentIsIn sends the program a client message on its own connection and
 * waits for it to come back.
 */
#include "app/onx/clipboardowner.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <poll.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace quorvel::test {

unsigned atomOn(xcb_connection_t* c, const char* name)
{
    // The atom is interned with only_if_exists 0, so it is created if the server lacks it. XCB
    // replies are malloc'd, which is why std::free owns them.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name),
                              nullptr),
        &std::free);
    // A failed request gives no reply and yields XCB_ATOM_NONE.
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Only the first keysym column of each keycode is compared, the one without Shift. The result is 0
// if no key carries the keysym or the mapping request fails.
unsigned char keycodeOn(xcb_connection_t* c, unsigned keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    // For example, min_keycode 8 and max_keycode 255 give 248 keycodes, which fits the uint8_t
    // count the request takes.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> map(
        xcb_get_keyboard_mapping_reply(
            c, xcb_get_keyboard_mapping(c, setup->min_keycode, static_cast<uint8_t>(count)), nullptr),
        &std::free);
    if (!map)
        return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
    // The reply holds keysyms_per_keycode entries per keycode, so keycode k's first keysym is at k
    // * keysyms_per_keycode.
    for (int k = 0; k < count; ++k)
        if (syms[k * map->keysyms_per_keycode] == keysym)
            return static_cast<xcb_keycode_t>(setup->min_keycode + k);
    return 0;
}

namespace {

xcb_connection_t* connectTo(const QByteArray& display)
{
    return xcb_connect(display.constData(), nullptr);
}

// Waits until the server has done what this connection asked.
void sync(xcb_connection_t* c)
{
    // GetInputFocus has a reply, and the server answers it only after every earlier request on
    // this connection.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// The window manager's close of `window` (WM_DELETE_WINDOW), asked on `c`.
void sendClose(xcb_connection_t* c, unsigned long window)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window);
    message.type = atomOn(c, "WM_PROTOCOLS");
    message.data.data32[0] = atomOn(c, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    // xcb_send_event always sends 32 bytes, so the event is copied into a zeroed buffer of that
    // size.
    char sent[32] = {};
    std::memcpy(sent, &message, sizeof message);
    // An empty event mask delivers the event to the client that created the window, which is the
    // program.
    xcb_send_event(c, 0, message.window, XCB_EVENT_MASK_NO_EVENT, sent);
}

void closeAsWindowManagerOn(const QByteArray& display, unsigned long window)
{
    xcb_connection_t* c = connectTo(display);
    // xcb_connect returns a connection object even on failure, and that object must still be freed
    // with xcb_disconnect.
    if (!xcb_connection_has_error(c)) {
        sendClose(c, window);
        sync(c); // the server has it before the connection goes
    }
    xcb_disconnect(c);
}

void typeKeysOn(const QByteArray& display, unsigned long window, const std::vector<SentKey>& keys)
{
    xcb_connection_t* c = connectTo(display);
    if (!xcb_connection_has_error(c)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        for (const SentKey& sent : keys) {
            const xcb_keycode_t code = keycodeOn(c, sent.keysym);
            // Each key is sent as a press followed by its release. The state carries any
            // modifiers, such as ControlMask, with no modifier key being pressed.
            for (const uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
                xcb_key_press_event_t key{};
                key.response_type = type;
                key.detail = code;
                key.root = root;
                key.event = static_cast<xcb_window_t>(window);
                key.state = static_cast<uint16_t>(sent.state);
                key.same_screen = 1;
                char bytes[32] = {};
                std::memcpy(bytes, &key, sizeof key);
                // These are SendEvent events sent straight to `window`. The mask matches the event
                // type, so they reach whoever listens for key presses or releases there.
                xcb_send_event(c, 0, key.event,
                               type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                               bytes);
            }
        }
        sync(c);
    }
    xcb_disconnect(c);
}

} // namespace

// A text being given in parts: to whom, and how much of it so far.
struct ClipboardOwner::Parts {
    // The window and property the parts are written to. The part count starts at zero.
    xcb_window_t requestor = XCB_WINDOW_NONE;
    xcb_atom_t property = XCB_ATOM_NONE;
    qsizetype given = 0;
    bool ended = false; // the empty part that ends it was given
};

// This delegates to the Options constructor so the connection and thread are set up there, then
// sets how requests are answered.
ClipboardOwner::ClipboardOwner(Answers answers, QByteArray text)
    : ClipboardOwner(Options().giving(std::move(text)))
{
    m_options.answers = answers;
}

ClipboardOwner::ClipboardOwner(Options options) : m_options(std::move(options))
{
    if (m_options.display.isEmpty())
        m_options.display = programDisplay();
    m_c = connectTo(m_options.display);
    // On a failed connection the owner creates no window, asks for no selection and starts no
    // thread.
    if (xcb_connection_has_error(m_c))
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
    m_window = xcb_generate_id(m_c);
    // A 1x1 input-only window is enough, because it only serves as the selection owner's id.
    xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
    m_clipboard = atomOn(m_c, "CLIPBOARD");
    m_targets = atomOn(m_c, "TARGETS");
    m_utf8 = atomOn(m_c, "UTF8_STRING");
    m_incr = atomOn(m_c, "INCR");
    // The selection too, which the middle button pastes.
    xcb_set_selection_owner(m_c, m_window, m_clipboard, XCB_CURRENT_TIME);
    xcb_set_selection_owner(m_c, m_window, XCB_ATOM_PRIMARY, XCB_CURRENT_TIME);
    // Only CLIPBOARD ownership is checked for owns(). PRIMARY is taken without a check.
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(m_c, xcb_get_selection_owner(m_c, m_clipboard), nullptr), &std::free);
    m_owns = owner && owner->owner == m_window;
    // The thread starts last, so it sees the connection, the atoms and the ownership fully set up.
    m_thread = std::thread([this] { answer(); });
}

ClipboardOwner::~ClipboardOwner()
{
    // The thread checks m_stop once per loop, and a loop waits at most 20 ms, so the join returns
    // soon after.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    // m_c is set whenever the constructor got past connectTo, even if the connection has an error.
    if (m_c) {
        // The clipboard has no owner again, as the server knows before this returns (its owner gone, as a
        // program that quits, the time it was taken stays the time of its last change).
        xcb_destroy_window(m_c, m_window);
        sync(m_c);
        xcb_disconnect(m_c);
    }
}

// Zero or negative delays run the work at once on the calling thread. Otherwise the work is queued
// with its due time for the answer loop.
void ClipboardOwner::later(int ms, std::function<void()> work)
{
    if (ms <= 0) {
        work();
        return;
    }
    m_due.emplace_back(Clock::now() + std::chrono::milliseconds(ms), std::move(work));
}

void ClipboardOwner::answer()
{
    while (!m_stop && !xcb_connection_has_error(m_c)) {
        // Until the next event, or the next answer due.
        auto wait = std::chrono::milliseconds(20);
        // For example, work due in 7.3 ms makes the poll wait 8 ms, while overdue work makes it
        // wait 0 ms. The wait never exceeds 20 ms.
        for (const auto& due : m_due)
            wait = std::clamp(std::chrono::ceil<std::chrono::milliseconds>(due.first - Clock::now()),
                              std::chrono::milliseconds(0), wait);
        pollfd fd{xcb_get_file_descriptor(m_c), POLLIN, 0};
        ::poll(&fd, 1, static_cast<int>(wait.count()));
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
            // The high bit of the event type marks a SendEvent event, so it is masked off before
            // comparing.
            if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST)
                answerRequest(*reinterpret_cast<const xcb_selection_request_event_t*>(event));
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && m_parts && !m_parts->ended) {
                const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                // The requestor took what was there: the next part is due.
                if (change->window == m_parts->requestor && change->atom == m_parts->property &&
                    change->state == XCB_PROPERTY_DELETE)
                    later(m_options.partAfterMs, [this, parts = m_parts] { givePart(parts); });
            }
            std::free(event);
        }
        // What is due, in the order it was put off.
        const Clock::time_point now = Clock::now();
        // Due work is moved out before it runs. Work that queues more through later() then cannot
        // disturb this loop over m_due.
        std::vector<std::function<void()>> dueNow;
        for (auto it = m_due.begin(); it != m_due.end();) {
            if (it->first <= now) {
                dueNow.push_back(std::move(it->second));
                it = m_due.erase(it);
            } else {
                ++it;
            }
        }
        for (const auto& work : dueNow)
            work();
    }
}

void ClipboardOwner::answerRequest(const xcb_selection_request_event_t& request)
{
    // The asker is killed instead of answered. The count is taken first so a test that sees the
    // asker lose its connection also sees the answer counted.
    if (m_options.cutsTheAsker) {
        ++m_answersGiven; // before the asker can see its connection go
        xcb_kill_client(m_c, request.requestor);
        xcb_flush(m_c);
        return;
    }
    const bool formats = request.target == m_targets;
    // Keys and the close go out on separate connections and are sent and synced before the answer
    // is even queued. Only requests for text trigger them, not TARGETS.
    if (!formats) {
        ++m_textRequests;
        if (const unsigned long window = m_keysWindow; window && !m_keysOnRequest.empty())
            typeKeysOn(m_options.display, window, m_keysOnRequest);
        if (const unsigned long window = m_closeOnRequest)
            closeAsWindowManagerOn(m_options.display, window);
    }
    // With FormatsOnly, text requests are never answered. Any mode besides Everything and
    // FormatsOnly answers nothing, leaving the asker waiting.
    const bool answers =
        m_options.answers == Answers::Everything || (m_options.answers == Answers::FormatsOnly && formats);
    if (!answers)
        return;
    later(formats ? m_options.formatsAfterMs : m_options.textAfterMs, [this, request] {
        xcb_atom_t property = request.property;
        if (request.target == m_targets) {
            const xcb_atom_t offered[] = {m_targets, m_utf8};
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32, 2,
                                offered);
        } else if (request.target == m_utf8 && m_options.text.size() > m_options.partBytes) {
            // In parts, as owners give a large text: the size first, then a part each time the requestor
            // has taken the one before (deleted the property), and an empty part.
            const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
            // The owner asks for the requestor window's property changes, so the answer loop sees
            // each property deletion that calls for the next part.
            xcb_change_window_attributes(m_c, request.requestor, XCB_CW_EVENT_MASK, &events);
            const auto size = static_cast<uint32_t>(m_options.text.size());
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, request.requestor, property, m_incr, 32, 1,
                                &size);
            // Only one parted transfer is followed at a time. A new one replaces the last.
            m_parts = std::make_shared<Parts>(Parts{request.requestor, property});
        } else if (request.target == m_utf8) {
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, request.requestor, property, m_utf8, 8,
                                static_cast<uint32_t>(m_options.text.size()), m_options.text.constData());
            m_bytesGiven += m_options.text.size();
        } else {
            // A notify with property None tells the requestor the target was refused.
            property = XCB_ATOM_NONE; // refused
        }
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = property;
        char sent[32] = {}; // every event goes out in 32 bytes
        std::memcpy(sent, &notify, sizeof notify);
        xcb_send_event(m_c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, sent);
        xcb_flush(m_c);
        ++m_answersGiven;
    });
}

void ClipboardOwner::givePart(const std::shared_ptr<Parts>& parts)
{
    // For example, a 10-byte text with partBytes 4 is given as parts of 4, 4 and 2 bytes, then an
    // empty part that sets ended. Each part waits for the requestor to delete the property.
    const qsizetype part = std::min(m_options.partBytes, m_options.text.size() - parts->given);
    xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, parts->requestor, parts->property, m_utf8, 8,
                        static_cast<uint32_t>(part), m_options.text.constData() + parts->given);
    xcb_flush(m_c);
    parts->given += part;
    parts->ended = part == 0;
    m_bytesGiven += part;
}

QByteArray programDisplay()
{
    // The program's own display is used when Qt runs on xcb; otherwise $DISPLAY is used.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    return display ? QByteArray(DisplayString(display)) : qgetenv("DISPLAY");
}

bool clipboardHasOwner()
{
    xcb_connection_t* c = connectTo(programDisplay());
    bool owned = false;
    if (!xcb_connection_has_error(c)) {
        std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atomOn(c, "CLIPBOARD")), nullptr),
            &std::free);
        // The clipboard counts as owned when any window, from any client, owns CLIPBOARD.
        owned = owner && owner->owner != XCB_WINDOW_NONE;
    }
    xcb_disconnect(c);
    return owned;
}

ServerFull::ServerFull()
{
    // Well beyond the few hundred clients an X server takes.
    const QByteArray display = programDisplay();
    // Connections are held until the first refusal or until 4096 are open. A refused connection is
    // freed at once.
    for (int i = 0; i < 4096 && !m_full; ++i) {
        xcb_connection_t* c = connectTo(display);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            m_full = true;
        } else {
            m_held.push_back(c);
        }
    }
}

ServerFull::~ServerFull()
{
    for (xcb_connection_t* c : m_held)
        xcb_disconnect(c);
    // The server takes connections again once it has seen these go, which it notices in its own time.
    for (int i = 0; i < 500; ++i) {
        xcb_connection_t* c = connectTo(programDisplay());
        const bool taken = !xcb_connection_has_error(c);
        xcb_disconnect(c);
        if (taken)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void closeAsWindowManager(unsigned long window)
{
    closeAsWindowManagerOn(programDisplay(), window);
}

unsigned long keyboardWindow()
{
    // The program's own connection is asked for the focus. The value may be None or PointerRoot
    // rather than a real window, and it is 0 if no reply comes.
    xcb_connection_t* x = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
        xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr), &std::free);
    return reply ? reply->focus : 0;
}

void typeControlKey(unsigned long window, unsigned keysym)
{
    typeKeysOn(programDisplay(), window, {{keysym, XCB_MOD_MASK_CONTROL}});
}

void clickWithTheMouse(unsigned long window, QPoint at)
{
    xcb_connection_t* c = connectTo(programDisplay());
    if (!xcb_connection_has_error(c)) {
        // The pointer moves to `at` in `window`'s coordinates, then XTEST presses and releases
        // button 1 where the pointer is.
        xcb_warp_pointer(c, XCB_NONE, static_cast<xcb_window_t>(window), 0, 0, 0, 0,
                         static_cast<int16_t>(at.x()), static_cast<int16_t>(at.y()));
        for (const uint8_t type : {uint8_t(XCB_BUTTON_PRESS), uint8_t(XCB_BUTTON_RELEASE)})
            xcb_test_fake_input(c, type, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        sync(c);
    }
    xcb_disconnect(c);
}

namespace {

// Watches for one message of the program's connection to itself.
class MessageBack : public XEventWatch {
  public:
    MessageBack(xcb_atom_t type, std::uint32_t number) : m_type(type), m_number(number) {}

    // The event is taken only if it is a client message of this type carrying this number.
    // Returning true marks it as handled.
    bool seen(const xcb_generic_event_t& event) override
    {
        const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
        if ((event.response_type & ~0x80) != XCB_CLIENT_MESSAGE || message.type != m_type ||
            message.data.data32[0] != m_number)
            return false;
        back = true;
        return true;
    }

    bool back = false;

  private:
    xcb_atom_t m_type;
    std::uint32_t m_number;
};

} // namespace

bool everythingSentIsIn()
{
    xcb_connection_t* x = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    // The counter makes each call's message distinct, so a message from an earlier call that timed
    // out does not end this wait.
    static std::uint32_t sent = 0;
    QWindow to;
    // create() gives the program a native window of its own. An empty-mask SendEvent to that
    // window comes back to the program.
    to.create();
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(to.winId());
    message.type = atomOn(x, "_TEST_EVERYTHING_IN");
    message.data.data32[0] = ++sent;
    const MessageBack watch(message.type, sent);
    char bytes[32] = {};
    std::memcpy(bytes, &message, sizeof message);
    // No mask: to the client that made the window, the program itself.
    xcb_send_event(x, 0, message.window, XCB_EVENT_MASK_NO_EVENT, bytes);
    xcb_flush(x);
    QElapsedTimer waited;
    waited.start();
    // The server answers requests in order, so once the message is back, events it queued to the
    // program earlier have been read too. The loop gives up after 10 s.
    while (!watch.back && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return watch.back;
}

namespace {

// The keys of `keysyms` pressed and let go of through the server's test extension, on `c`.
void fakeKeys(xcb_connection_t* c, const std::vector<unsigned>& keysyms)
{
    // Through XTEST the server handles these as real keyboard input to whichever window has the
    // focus. This differs from typeKeysOn, which sends to a chosen window.
    for (const unsigned keysym : keysyms) {
        const xcb_keycode_t code = keycodeOn(c, keysym);
        for (const uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)})
            xcb_test_fake_input(c, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
}

} // namespace

void typeOnTheKeyboard(const std::vector<unsigned>& keysyms)
{
    xcb_connection_t* c = connectTo(programDisplay());
    if (!xcb_connection_has_error(c)) {
        fakeKeys(c, keysyms);
        sync(c);
    }
    xcb_disconnect(c);
}

// Keys and close go on one connection, so the server handles them in the order keysFirst gives.
void typeAndCloseAsWindowManager(const std::vector<unsigned>& keysyms, unsigned long window, bool keysFirst)
{
    xcb_connection_t* c = connectTo(programDisplay());
    if (!xcb_connection_has_error(c)) {
        if (!keysFirst)
            sendClose(c, window);
        fakeKeys(c, keysyms);
        if (keysFirst)
            sendClose(c, window);
        sync(c);
    }
    xcb_disconnect(c);
}

} // namespace quorvel::test
