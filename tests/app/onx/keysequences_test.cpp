// Every short sequence of input through the X server: keys pressed and released, a key that opens a dialog
// that takes typed keys, one that puts work off to the next turn, a menu command's key, a click on the other
// window (which a window manager gives the keys first), another program taking the keys, the window
// system's close (whose question can discard work) and another window destroyed. The keys are sent through
// the server to the window that has the input focus there, so that they take the road of the window system's
// own keys: those that reach a window a dialog blocks before the dialog has the keys are kept and sent again,
// and dialogs close and windows go while keys are on their way. Each sequence is sent
// - in one batch: all its events are with the server before the program looks;
// - slowly: each event handled, with all it leads to, before the next is sent;
// - as a dialog shows: the events up to the first that opens a dialog in one batch, the rest the moment a
//   dialog shows (before it has the keys);
// - as a dialog gets the keys: the same, the rest the moment the dialog has the keys in the window system
//   (before the question could be read; sequences of up to three).
// As it runs, every key reached the window where keys go (inputsequence.h), and none typed in the other
// program reached the program. Then, with the program idle:
// - nothing is held, no dialog is up;
// - the other program that took the keys has them still, unless the user turned back to the program since;
// - every key event reached a widget exactly once, or was dropped by a rule the queue names (a key dropped
//   before Qt read it is named without the key: those are counted);
// - the keys reached the widgets in the order sent;
// - the save question was answered only as the user chose once it could be read.
// Keys are told apart by what they are: each press in a sequence is of a letter of its own (with Ctrl, its
// control character). Every event carries the server's time as it is sent, as the user's own do.
#include "app/onx/clipboardowner.h"
#include "framework/application.h"
#include "framework/dialogs.h"
#include "framework/inputorder.h"
#include "framework/window.h"
#include "support/inputqueue.h"
#include "support/inputsequence.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace quorvel;

namespace {

// A key event as sent: its letter, and whether it is the press.
struct KeyId {
    char letter = 0;
    bool press = true;
    auto operator<=>(const KeyId&) const = default;
};

std::string nameOf(KeyId key)
{
    return std::string(key.press ? "press of " : "release of ") + key.letter;
}

// What a pressed letter does in the document window.
enum class Role { Type, Dialog, Later, Command };

struct Log : test::SequenceLog<KeyId> {
    std::map<KeyId, std::string> dropped; // the rule that dropped it
    int droppedUnread = 0;                // presses dropped before Qt read them (named without the key)
    int releasesDroppedUnread = 0;        // releases the same
    std::map<char, Role> roles;
};

std::optional<KeyId> keyIdOf(const QKeyEvent& key)
{
    const QString text = key.text();
    if (text.size() != 1)
        return std::nullopt;
    const char16_t c = text[0].unicode();
    // A press, or the look-up of its shortcuts.
    const bool press = key.type() != QEvent::KeyRelease;
    if (c >= 1 && c <= 26 && key.modifiers() == Qt::ControlModifier)
        return KeyId{static_cast<char>('a' + c - 1), press};
    if (c < 'a' || c > 'z')
        return std::nullopt;
    return KeyId{static_cast<char>(c), press};
}

// The program's own connection to the X server, through which the test sends what the server would give it.
class XSender {
  public:
    XSender()
    {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        m_x = x11 ? x11->connection() : nullptr;
        if (!m_x)
            return;
        for (std::size_t i = 0; i < m_codes.size(); ++i)
            m_codes[i] = test::keycodeOn(m_x, static_cast<unsigned>('a' + i));
        m_control = test::keycodeOn(m_x, kControlL);
        // A key held down over a slow sequence is held, not repeated.
        const uint32_t repeatOff = XCB_AUTO_REPEAT_MODE_OFF;
        xcb_change_keyboard_control(m_x, XCB_KB_AUTO_REPEAT_MODE, &repeatOff);
        m_protocols = atom("WM_PROTOCOLS");
        m_deleteWindow = atom("WM_DELETE_WINDOW");
        m_destroyOther = atom("_TEST_DESTROY_OTHER_WINDOW");
    }

    bool ready() const
    {
        for (const xcb_keycode_t code : m_codes)
            if (!code)
                return false;
        return m_x != nullptr && m_control != 0;
    }

    // The window that has the input focus in the server.
    xcb_window_t focus() const
    {
        std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
            xcb_get_input_focus_reply(m_x, xcb_get_input_focus(m_x), nullptr), &std::free);
        return reply ? reply->focus : xcb_window_t(XCB_NONE);
    }

    // Typed on the keyboard (keys another program sends are that program's, and the program leaves them to
    // Qt as they come): the server gives it to the window that has the keys, or, while none of the program's
    // windows has, to the window under the pointer, which is moved into `window` for it. The server stamps it
    // with its own time.
    void key(xcb_window_t window, KeyId key, xcb_timestamp_t, bool control = false) const
    {
        if (focus() != window)
            xcb_warp_pointer(m_x, XCB_NONE, window, 0, 0, 0, 0, 10, 10);
        if (control)
            fake(XCB_KEY_PRESS, m_control);
        fake(key.press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, codeOf(key.letter));
        if (control)
            fake(XCB_KEY_RELEASE, m_control);
    }

    // A key held down let go of where no window takes it.
    void letGo(KeyId key) const { fake(XCB_KEY_RELEASE, codeOf(key.letter)); }

    // The first button pressed or let go at `at` in `window`, as the mouse does.
    void button(xcb_window_t window, bool press, QPoint at, xcb_timestamp_t) const
    {
        if (press)
            xcb_warp_pointer(m_x, XCB_NONE, window, 0, 0, 0, 0, static_cast<int16_t>(at.x()),
                             static_cast<int16_t>(at.y()));
        fake(press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1);
    }

    // The window manager's close: WM_DELETE_WINDOW.
    void close(xcb_window_t window, xcb_timestamp_t time) const
    {
        message(window, m_protocols, m_deleteWindow, time);
    }
    // The test's own message: the other window is destroyed in its turn among the window system's events.
    void destroyOther(xcb_window_t window) const { message(window, m_destroyOther, 0, XCB_CURRENT_TIME); }

    void flush() const { xcb_flush(m_x); }

    xcb_keycode_t codeOf(char letter) const { return m_codes[static_cast<std::size_t>(letter - 'a')]; }
    char letterOf(xcb_keycode_t code) const
    {
        for (std::size_t i = 0; i < m_codes.size(); ++i)
            if (m_codes[i] == code)
                return static_cast<char>('a' + i);
        return 0;
    }
    xcb_atom_t protocols() const { return m_protocols; }
    xcb_atom_t destroyOtherType() const { return m_destroyOther; }

  private:
    static constexpr xcb_keysym_t kControlL = 0xffe3;

    // Typed now: the server has handled it (and given it to the window that has the keys now) before the
    // test goes on, and so before anything another connection asks next (the server takes the requests of
    // two connections in no order of their own).
    void fake(uint8_t type, uint8_t detail) const
    {
        xcb_test_fake_input(m_x, type, detail, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        sync();
    }

    void sync() const { std::free(xcb_get_input_focus_reply(m_x, xcb_get_input_focus(m_x), nullptr)); }

    xcb_atom_t atom(const char* name) const { return test::atomOn(m_x, name); }

    void message(xcb_window_t window, xcb_atom_t type, xcb_atom_t data, xcb_timestamp_t time) const
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = type;
        event.data.data32[0] = data;
        event.data.data32[1] = time;
        send(window, &event, sizeof event);
    }

    void send(xcb_window_t window, const void* event, std::size_t size) const
    {
        char sent[32] = {};
        std::memcpy(sent, event, size);
        // No mask: to the client that made the window, the program itself.
        xcb_send_event(m_x, 0, window, XCB_EVENT_MASK_NO_EVENT, sent);
        sync();
    }

    xcb_connection_t* m_x = nullptr;
    xcb_keycode_t m_control = 0;
    std::array<xcb_keycode_t, 26> m_codes{};
    xcb_atom_t m_protocols = XCB_ATOM_NONE, m_deleteWindow = XCB_ATOM_NONE, m_destroyOther = XCB_ATOM_NONE;
};

// Another program on the same display, on a connection of its own: a plain window of its own that it (or a
// window manager, as the user clicks) gives the keys; the window manager of the test, which gives a window
// the keys as a click would; and the server's time.
class OtherProgram {
  public:
    OtherProgram()
    {
        m_x = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_x))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_x)).data;
        m_window = xcb_generate_id(m_x);
        const uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_KEY_PRESS |
                                 XCB_EVENT_MASK_KEY_RELEASE};
        xcb_create_window(m_x, XCB_COPY_FROM_PARENT, m_window, screen->root, 500, 400, 120, 80, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, mask);
        xcb_map_window(m_x, m_window);
        m_time = atom("_TEST_TIME");
        now();
    }
    ~OtherProgram() { xcb_disconnect(m_x); }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    bool ready() const { return m_window != XCB_NONE && !xcb_connection_has_error(m_x); }
    xcb_window_t window() const { return m_window; }

    // The server's time now (a property of the window changed, and the server's news of it read).
    xcb_timestamp_t now()
    {
        xcb_change_property(m_x, XCB_PROP_MODE_APPEND, m_window, m_time, XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(m_x);
        while (xcb_generic_event_t* event = xcb_wait_for_event(m_x)) {
            const int kind = event->response_type & ~0x80;
            xcb_timestamp_t time = 0;
            if (kind == XCB_PROPERTY_NOTIFY)
                time = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
            std::free(event);
            if (time)
                return m_last = time;
        }
        return m_last;
    }
    // The server's time now, past every time handed out before and past all the input the server has had
    // (the test's connections wait for each request to be done): nobody clicks twice in one moment of the
    // server's clock, and the server lets a request for the keys go through with the time of a click made
    // in the same moment as its last change of the keys.
    xcb_timestamp_t after()
    {
        const xcb_timestamp_t last = now();
        xcb_timestamp_t time = now();
        while (time == last)
            time = now();
        return time;
    }

    // The keys go to `window` now, as a window manager gives them on a click (or this program takes them):
    // it is raised first, so that the click lands in it (the document windows lie on each other).
    void giveKeysTo(xcb_window_t window)
    {
        const uint32_t above[] = {XCB_STACK_MODE_ABOVE};
        xcb_configure_window(m_x, window, XCB_CONFIG_WINDOW_STACK_MODE, above);
        xcb_set_input_focus(m_x, XCB_INPUT_FOCUS_POINTER_ROOT, window, after());
        // Done before the test goes on: before what the program's connection asks next.
        std::free(xcb_get_input_focus_reply(m_x, xcb_get_input_focus(m_x), nullptr));
    }

  private:
    xcb_atom_t atom(const char* name) const { return test::atomOn(m_x, name); }

    xcb_connection_t* m_x = nullptr;
    xcb_window_t m_window = XCB_NONE;
    xcb_atom_t m_time = XCB_ATOM_NONE;
    xcb_timestamp_t m_last = 0;
};

// Sees the test's events come in from the server before the program does (keys the first time only: those
// sent again come back alike), and destroys the other window when its message comes.
class ServerWatch : public test::XEventWatch {
  public:
    ServerWatch(const XSender& x, std::function<void()> destroyOther)
        : m_x(x), m_destroyOther(std::move(destroyOther))
    {
    }

    bool seen(const xcb_generic_event_t& event) override
    {
        const int kind = event.response_type & ~0x80;
        if (kind == XCB_KEY_PRESS || kind == XCB_KEY_RELEASE) {
            const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(&event);
            if (const char letter = m_x.letterOf(key->detail))
                keys.insert(KeyId{letter, kind == XCB_KEY_PRESS});
        } else if (kind == XCB_CLIENT_MESSAGE) {
            const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(&event);
            if (m->type == m_x.protocols())
                ++closes;
            if (m->type == m_x.destroyOtherType()) {
                ++destroys;
                m_destroyOther();
                return true;
            }
        }
        return false;
    }

    std::set<KeyId> keys;
    int closes = 0;
    int destroys = 0;

  private:
    const XSender& m_x;
    std::function<void()> m_destroyOther;
};

// A document window with a field: a letter whose role is Dialog opens the name dialog from work put off, one
// whose role is Later puts work off to the next turn; its close asks the save question.
class Doc : public test::SequenceDoc<KeyId> {
  public:
    Doc(Log& log, const QString& name) : SequenceDoc(log, name), m_log(log) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const std::optional<KeyId> key = keyIdOf(*static_cast<QKeyEvent*>(event));
        const auto role = key ? m_log.roles.find(key->letter) : m_log.roles.end();
        if (role == m_log.roles.end())
            return false;
        switch (role->second) {
        case Role::Later:
            fw::runLater(this, [] {});
            return true;
        case Role::Dialog:
            openNameDialogLater();
            return true;
        case Role::Type:
        case Role::Command:
            return false;
        }
        return false;
    }

  private:
    Log& m_log;
};

// The letters of a sequence.
constexpr char kLetters[] = {
    'k', // a key pressed
    'K', // the last key pressed and not yet let go, let go (or a release that comes alone)
    'f', // a key whose work opens the name dialog, which takes typed keys
    'w', // a key that puts work off to the next turn
    'c', // the window system's close of the window that has the keys: the save question
    'd', // another window destroyed (one that has not had the keys in the sequence)
    'm', // Ctrl and a key: a menu command's key
    'o', // a click on the other window, which the window manager gives the keys
};
// Another program takes the keys (as the user clicks on it): they go to it, and the program leaves them
// there.
constexpr char kAnotherProgram = 'x';

using test::Pace;

// The event loop runs until `done` holds, or for at most `ms`.
bool runUntil(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer waited;
    waited.start();
    bool met = done();
    while (!met && waited.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        met = done();
    }
    return met;
}

bool programIdle()
{
    if (QWindowSystemInterface::windowSystemEventsQueued() != 0 || fw::inputHeldBack())
        return false;
    QEventLoop turn;
    return !turn.processEvents(QEventLoop::AllEvents);
}

// The program's window of `window` in the window system, if it is one.
QWidget* widgetOf(xcb_window_t window)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowHandle() && window == static_cast<xcb_window_t>(w->winId()))
            return w;
    return nullptr;
}

class Sequences {
  public:
    Sequences(const XSender& x, OtherProgram& other, std::function<void(const std::string&)> step)
        : m_x(x), m_other(other), m_step(std::move(step))
    {
    }

    ~Sequences()
    {
        for (QPointer<Doc>& doc : m_docs)
            delete doc.data();
    }

    // Runs `sequence` at `pace`; returns what broke a rule.
    std::vector<std::string> run(const std::string& sequence, Pace pace, unsigned seed)
    {
        m_log = Log();
        Log& log = m_log;
        for (std::size_t i = 0; i < m_docs.size(); ++i)
            if (!m_docs[i] || !m_docs[i]->isVisible()) {
                delete m_docs[i].data();
                m_docs[i] = new Doc(log, QStringLiteral("document %1").arg(i + 1));
                m_docs[i]->show();
            }
        for (QPointer<Doc>& doc : m_docs) {
            doc->list()->cancelEdit();
            doc->field()->clear();
        }
        // The user turns to the program (a window manager gives its window the keys on a click), which gives
        // a window the keys.
        if (m_x.focus() != static_cast<xcb_window_t>(m_docs[0]->winId()))
            m_other.giveKeysTo(static_cast<xcb_window_t>(m_docs[0]->winId()));
        fw::giveKeysTo(*m_docs[0]);
        m_docs[0]->field()->setFocus();
        if (!runUntil([&] {
                return QApplication::activeWindow() == m_docs[0] &&
                       m_x.focus() == static_cast<xcb_window_t>(m_docs[0]->winId()) && programIdle();
            })) {
            // Where the keys are instead, and whether input is held.
            const auto idOf = [](const QWidget* w) { return std::to_string(w ? w->winId() : 0); };
            const QWindow* focus = QGuiApplication::focusWindow();
            return {"the first window never had the keys (window system: " + std::to_string(m_x.focus()) +
                    ", Qt: " + std::to_string(focus ? focus->winId() : 0) + ", active: " +
                    idOf(QApplication::activeWindow()) + ", the two windows: " + idOf(m_docs[0]) + " " +
                    idOf(m_docs[1]) + ", dialog up: " + idOf(QApplication::activeModalWidget()) +
                    ", input held: " + (fw::inputHeldBack() ? "yes" : "no") + ")"};
        }

        // The events of the sequence, each sending itself to where the server would give it then.
        struct Sent {
            std::function<void()> send;
            bool opensDialog = false;
        };
        std::vector<Sent> events;
        std::vector<KeyId> keys;        // in the order sent
        std::vector<KeyId> otherKeys;   // typed in the other program
        std::set<xcb_window_t> typedTo; // the windows keys were sent to
        m_destroying.clear();
        int closes = 0, destroys = 0;
        bool otherHasKeys = false; // the other program took them, and the user has not turned back since
        std::vector<char> down;
        char next = 'a';
        test::DeliveryWatch<KeyId> watch(log, keyIdOf, [](const KeyId& id) { return nameOf(id); });
        const auto keysWindow = [this]() -> xcb_window_t {
            const xcb_window_t focus = m_x.focus();
            if (focus == m_other.window())
                return focus;
            for (const QPointer<Doc>& doc : m_docs)
                if (doc && doc->isVisible() && focus == static_cast<xcb_window_t>(doc->winId()))
                    return focus;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->windowHandle() && focus == static_cast<xcb_window_t>(w->winId()))
                    return focus;
            // Not one of the program's windows: the window under the pointer, a document window.
            for (const QPointer<Doc>& doc : m_docs)
                if (doc && doc->isVisible())
                    return static_cast<xcb_window_t>(doc->winId());
            return XCB_NONE;
        };
        const auto key = [&](KeyId id, bool opensDialog = false, bool control = false) {
            events.push_back({[this, id, control, &keys, &otherKeys, &typedTo, &watch, keysWindow] {
                                  const xcb_window_t to = keysWindow();
                                  if (to == m_other.window()) {
                                      otherKeys.push_back(id);
                                      m_x.key(to, id, 0);
                                      return;
                                  }
                                  if (to == XCB_NONE) {
                                      // No window of the program takes it; the keyboard lets go of a key all
                                      // the same.
                                      if (!id.press)
                                          m_x.letGo(id);
                                      return;
                                  }
                                  keys.push_back(id);
                                  typedTo.insert(to);
                                  watch.typedIn(id, widgetOf(to));
                                  m_x.key(to, id, m_other.now(), control);
                              },
                              opensDialog});
        };
        const auto press = [&](Role role) {
            const char letter = next++;
            log.roles[letter] = role;
            key(KeyId{letter, true}, role == Role::Dialog, role == Role::Command);
            down.push_back(letter);
        };
        const auto release = [&] {
            if (down.empty())
                return; // a release of no key held: no keyboard types it
            const char letter = down.back();
            key(KeyId{letter, false}, false, log.roles[letter] == Role::Command);
            down.pop_back();
        };
        for (const char letter : sequence) {
            switch (letter) {
            case 'k':
                press(Role::Type);
                break;
            case 'K':
                release();
                break;
            case 'f':
                press(Role::Dialog);
                release();
                break;
            case 'w':
                press(Role::Later);
                release();
                break;
            case 'c':
                events.push_back({[this, &closes, &otherHasKeys] {
                                      for (const QPointer<Doc>& doc : m_docs)
                                          if (doc && doc->isVisible()) {
                                              m_x.close(static_cast<xcb_window_t>(doc->winId()),
                                                        m_other.now());
                                              ++closes;
                                              otherHasKeys = false;
                                              return;
                                          }
                                  },
                                  true});
                break;
            case 'm':
                press(Role::Command);
                release();
                break;
            case 'o':
                events.push_back({[this, &otherHasKeys] {
                    // The document window that does not have the keys (the first, when a dialog or another
                    // program has them).
                    const xcb_window_t focus = m_x.focus();
                    for (const QPointer<Doc>& doc : m_docs)
                        if (doc && doc->isVisible() && static_cast<xcb_window_t>(doc->winId()) != focus) {
                            const auto window = static_cast<xcb_window_t>(doc->winId());
                            m_other.giveKeysTo(window);
                            const QPoint at = doc->field()->mapTo(doc, QPoint(10, 10));
                            const xcb_timestamp_t time = m_other.now();
                            m_x.button(window, true, at, time);
                            m_x.button(window, false, at, time);
                            otherHasKeys = false;
                            return;
                        }
                }});
                break;
            case kAnotherProgram:
                events.push_back({[this, &otherHasKeys] {
                    m_other.giveKeysTo(m_other.window());
                    otherHasKeys = true;
                }});
                break;
            case 'd':
                events.push_back({[this, &destroys, &typedTo] {
                    // A document window that has not had the keys in this sequence.
                    const xcb_window_t focus = m_x.focus();
                    for (const QPointer<Doc>& doc : {m_docs[1], m_docs[0]}) {
                        const auto window = doc ? static_cast<xcb_window_t>(doc->winId()) : XCB_NONE;
                        if (doc && doc->isVisible() && window != focus && !typedTo.count(window)) {
                            m_destroying.push_back(doc);
                            m_x.destroyOther(window);
                            ++destroys;
                            return;
                        }
                    }
                }});
                break;
            }
        }
        // Let go of whatever is still held down.
        while (!down.empty())
            release();
        // The command keys of this sequence run the documents' command.
        QList<QKeySequence> commandKeys;
        for (const auto& [letter, role] : log.roles)
            if (role == Role::Command)
                commandKeys.push_back(
                    QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_A + (letter - 'a'))));
        for (QPointer<Doc>& doc : m_docs) {
            doc->command()->setShortcuts(commandKeys);
            doc->onCommand = [&watch](QWidget* window) { watch.commandRan(window); };
        }
        // The other program has the keys still, unless the user turned back to the program.
        const auto keysStayWithTheOther = [&](std::vector<std::string>& faults) {
            const xcb_window_t focus = m_x.focus();
            if (otherHasKeys && focus != m_other.window()) {
                QWidget* w = widgetOf(focus);
                faults.push_back(
                    "the program took the keys from another program (" +
                    (w ? test::windowName(w) : "window " + std::to_string(focus) + ", none the user sees,") +
                    " has them)");
                otherHasKeys = false;
            }
        };

        const ServerWatch server(m_x, [this] {
            const QPointer<Doc> doc = m_destroying.empty() ? nullptr : m_destroying.front();
            if (!m_destroying.empty())
                m_destroying.erase(m_destroying.begin());
            if (doc && !doc->asking)
                delete doc.data();
        });
        fw::setDroppedKeyObserver(
            [this, &log](QEvent::Type type, const QKeyEvent* dropped, const char* rule) {
                // Dropped before Qt read it: a letter's key (not the Control key held for a command).
                if (dropped && dropped->key() == 0) {
                    if (m_x.letterOf(static_cast<xcb_keycode_t>(dropped->nativeScanCode())))
                        ++(type == QEvent::KeyPress ? log.droppedUnread : log.releasesDroppedUnread);
                } else if (dropped) {
                    if (const std::optional<KeyId> id = keyIdOf(*dropped))
                        log.dropped[*id] = rule;
                }
            });
        // Everything sent is back from the server, and the program has done all it leads to.
        const auto allIn = [&] {
            return server.keys.size() >= keys.size() && server.closes >= closes &&
                   server.destroys >= destroys;
        };
        const auto settled = [&] { return allIn() && programIdle(); };
        std::size_t sentUpTo = 0;
        // The user answers once all that was typed has come in: all of the sequence, but for the events still
        // to come slowly.
        test::SequenceUser<KeyId> user(
            log, seed, [&] { return (pace == Pace::Slowly || sentUpTo == events.size()) && allIn(); });

        const auto sendUpTo = [&](std::size_t end) {
            for (; sentUpTo < end && sentUpTo < events.size(); ++sentUpTo)
                events[sentUpTo].send();
            m_x.flush();
        };
        std::vector<std::string> faults;
        switch (pace) {
        case Pace::OneBatch:
            sendUpTo(events.size());
            break;
        case Pace::Slowly:
            while (sentUpTo < events.size()) {
                sendUpTo(sentUpTo + 1);
                m_step(sequence + " slowly, event " + std::to_string(sentUpTo));
                if (!runUntil(settled))
                    faults.push_back("the program never settled after event " + std::to_string(sentUpTo));
                keysStayWithTheOther(faults);
            }
            break;
        case Pace::AsADialogShows:
        case Pace::AsADialogGetsTheKeys: {
            std::size_t first = 0;
            while (first < events.size() && !events[first].opensDialog)
                ++first;
            const test::DialogShows shows([&](QWidget*) {
                if (pace == Pace::AsADialogShows)
                    sendUpTo(events.size());
            });
            // The dialog up has the keys in the window system (Qt hears of it only later).
            QTimer hasTheKeys;
            hasTheKeys.callOnTimeout([&] {
                const QWidget* dialog = QApplication::activeModalWidget();
                if (dialog && dialog->isVisible() &&
                    m_x.focus() == static_cast<xcb_window_t>(dialog->winId()))
                    sendUpTo(events.size());
            });
            if (pace == Pace::AsADialogGetsTheKeys)
                hasTheKeys.start(1);
            sendUpTo(first + 1);
            runUntil([&] { return sentUpTo == events.size() || settled(); });
            sendUpTo(events.size());
            break;
        }
        }
        if (!runUntil([&] { return settled() && !QApplication::activeModalWidget(); }))
            faults.push_back("the program never settled");
        keysStayWithTheOther(faults);
        fw::setDroppedKeyObserver(nullptr);
        for (QPointer<Doc>& doc : m_docs)
            if (doc)
                doc->onCommand = nullptr;
        for (const KeyId k : log.delivered)
            if (std::find(otherKeys.begin(), otherKeys.end(), k) != otherKeys.end())
                faults.push_back(nameOf(k) + ", typed in another program, reached the program");

        faults.insert(faults.end(), log.faults.begin(), log.faults.end());
        if (!allIn())
            faults.push_back("not all that was sent came back from the server");
        if (fw::inputHeldBack())
            faults.push_back("input is still held with the program idle");
        if (QApplication::activeModalWidget())
            faults.push_back("a dialog is still up with the program idle");
        std::map<KeyId, int> times;
        for (const KeyId k : log.delivered)
            ++times[k];
        std::vector<KeyId> missing;
        for (const KeyId k : keys) {
            const int n = times[k];
            if (n > 1)
                faults.push_back(nameOf(k) + " reached a widget " + std::to_string(n) + " times");
            if (n == 0 && log.dropped.count(k) == 0)
                missing.push_back(k);
            if (n == 1 && log.dropped.count(k) == 1)
                faults.push_back(nameOf(k) + " was dropped (" + log.dropped[k] + ") and delivered");
        }
        // The keys dropped before Qt read them are named without the key: as many presses and releases must
        // be missing.
        int missingPresses = 0;
        int missingReleases = 0;
        for (const KeyId k : missing)
            ++(k.press ? missingPresses : missingReleases);
        if (missingReleases != log.releasesDroppedUnread)
            for (const KeyId k : missing)
                if (!k.press)
                    faults.push_back(nameOf(k) + " was lost (" + std::to_string(missingReleases) +
                                     " releases missing, " + std::to_string(log.releasesDroppedUnread) +
                                     " dropped before Qt read them)");
        if (missingPresses > log.droppedUnread) {
            std::string which;
            for (const KeyId k : missing)
                if (k.press)
                    which += " " + std::string(1, k.letter);
            faults.push_back(std::to_string(missingPresses - log.droppedUnread) + " of the presses of" +
                             which + " were lost (" + std::to_string(log.droppedUnread) +
                             " dropped before Qt read them)");
        }
        if (missingPresses < log.droppedUnread)
            faults.push_back(std::to_string(log.droppedUnread - missingPresses) +
                             " more keys dropped before Qt read them than presses missing");
        for (std::size_t i = 1; i < log.delivered.size(); ++i) {
            const auto at = [&](KeyId k) { return std::find(keys.begin(), keys.end(), k) - keys.begin(); };
            if (at(log.delivered[i]) <= at(log.delivered[i - 1]))
                faults.push_back(nameOf(log.delivered[i]) + " came after " + nameOf(log.delivered[i - 1]));
        }
        if (log.given != log.chosen)
            faults.push_back("the save question was answered other than as chosen once it could be read");
        if (!faults.empty()) {
            // Where each key went, to read the faults by.
            std::string where = "the keys went to:";
            for (std::size_t i = 0; i < log.delivered.size(); ++i)
                where += " " + nameOf(log.delivered[i]) + " " + log.windows[i] + ";";
            faults.push_back(where);
        }
        return faults;
    }

  private:
    const XSender& m_x;
    OtherProgram& m_other;
    std::function<void(const std::string&)> m_step;
    std::vector<QPointer<Doc>> m_destroying; // the windows to destroy as the test's messages come
    Log m_log;
    std::vector<QPointer<Doc>> m_docs = std::vector<QPointer<Doc>>(2);
};

// Every sequence of `length` letters of `letters` (of those `which` takes) at every pace; the first few runs
// that break a rule are reported, and then the check stops. False when it found a fault.
bool checkEverySequence(const std::string& letters, int length, const std::vector<Pace>& paces,
                        const std::function<bool(const std::string&)>& which = {})
{
    EXPECT_EQ(QGuiApplication::platformName(), "xcb");
    if (QGuiApplication::platformName() != "xcb")
        return false;
    fw::Application app;
    const XSender x;
    OtherProgram other;
    EXPECT_TRUE(x.ready() && other.ready()) << "no keycodes for the letters, or no other connection";
    if (!x.ready() || !other.ready())
        return false;
    fw::setDialogs(&fw::platformDialogs());
    int faultyRuns = 0;
    {
        test::StallWatch stall(60);
        Sequences sequences(x, other, [&stall](const std::string& step) { stall.at(step); });
        faultyRuns = test::runEverySequence(
            letters, length, paces, stall,
            [&which](const std::string& sequence, Pace) { return !which || which(sequence); },
            [&](const std::string& sequence, Pace pace, unsigned seed) {
                return sequences.run(sequence, pace, seed);
            });
    }
    fw::setDialogs(nullptr);
    return faultyRuns == 0;
}

const std::string kEveryLetter(std::begin(kLetters), std::end(kLetters));
// The letters before the command key and the click on the other window: sequences of four of those (of all
// the letters, they would take too long).
const std::string kFirstLetters = "kKfwcd";

TEST(KeySequencesOnX, EverySequenceOfUpToThreeHoldsTheRules)
{
    for (int length = 1; length <= 3; ++length)
        if (!checkEverySequence(kEveryLetter, length, {Pace::OneBatch, Pace::Slowly, Pace::AsADialogShows}))
            break;
}

// The rest of the sequence typed into the dialog that has just been given the keys (a question refuses them
// until it could be read), or into the window clicked meanwhile.
TEST(KeySequencesOnX, EverySequenceOfUpToThreeAsADialogGetsTheKeysHoldsTheRules)
{
    for (int length = 1; length <= 3; ++length)
        if (!checkEverySequence(kEveryLetter, length, {Pace::AsADialogGetsTheKeys}))
            break;
}

TEST(KeySequencesOnX, EverySequenceOfFourHoldsTheRules)
{
    checkEverySequence(kFirstLetters, 4, {Pace::OneBatch, Pace::Slowly, Pace::AsADialogShows});
}

// Every sequence of up to three in which another program takes the keys: the program never takes them back
// by itself.
TEST(KeySequencesOnX, AnotherProgramKeepsTheKeysItTook)
{
    const auto withTheOther = [](const std::string& sequence) {
        return sequence.find(kAnotherProgram) != std::string::npos;
    };
    for (int length = 1; length <= 3; ++length)
        if (!checkEverySequence(kEveryLetter + kAnotherProgram, length,
                                {Pace::OneBatch, Pace::Slowly, Pace::AsADialogShows}, withTheOther))
            break;
}

} // namespace
