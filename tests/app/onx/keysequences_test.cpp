// Every short sequence of input through the X server: keys pressed and released, a key that opens a dialog
// that takes typed keys, one that puts work off to the next turn, the window system's close (whose question
// can discard work) and another window destroyed. The keys are sent through the server to the window that
// has the input focus there, so that they take the road of the window system's own keys: those that reach a
// window a dialog blocks before the dialog has the keys are kept and sent again, and dialogs close and
// windows go while keys are on their way. Each sequence is sent
// - in one batch: all its events are with the server before the program looks;
// - slowly: each event handled, with all it leads to, before the next is sent;
// - as a dialog shows: the events up to the first that opens a dialog in one batch, the rest the moment a
//   dialog shows (before it has the keys).
// Then, with the program idle:
// - nothing is held, no dialog is up;
// - every key event reached a widget exactly once, or was dropped by a rule the queue names (a key dropped
//   before Qt read it is named without the key: those are counted);
// - the keys reached the widgets in the order sent;
// - the save question was answered only as the user chose once it could be read.
// Keys are told apart by what they are: each press in a sequence is of a letter of its own.
#include "framework/application.h"
#include "framework/dialogs.h"
#include "framework/inputorder.h"
#include "framework/window.h"
#include "support/inputqueue.h"
#include "support/inputsequence.h"

#include <QAbstractButton>
#include <QAbstractNativeEventFilter>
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
enum class Role { Type, Dialog, Later };

struct Log : test::SequenceLog<KeyId> {
    std::map<KeyId, std::string> dropped; // the rule that dropped it
    int droppedUnread = 0;                // presses dropped before Qt read them (named without the key)
    int releasesDroppedUnread = 0;        // releases the same
    std::map<char, Role> roles;
};

std::optional<KeyId> keyIdOf(const QKeyEvent& key)
{
    const QString text = key.text();
    if (text.size() != 1 || text[0] < QLatin1Char('a') || text[0] > QLatin1Char('z'))
        return std::nullopt;
    return KeyId{static_cast<char>(text[0].unicode()), key.type() == QEvent::KeyPress};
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
        const xcb_setup_t* setup = xcb_get_setup(m_x);
        m_root = xcb_setup_roots_iterator(setup).data->root;
        const int count = setup->max_keycode - setup->min_keycode + 1;
        std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> map(
            xcb_get_keyboard_mapping_reply(
                m_x, xcb_get_keyboard_mapping(m_x, setup->min_keycode, static_cast<uint8_t>(count)), nullptr),
            &std::free);
        if (map) {
            const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
            const int per = map->keysyms_per_keycode;
            for (int i = 0; i < count; ++i)
                if (per > 0 && syms[i * per] >= 'a' && syms[i * per] <= 'z' && !m_codes[syms[i * per] - 'a'])
                    m_codes[syms[i * per] - 'a'] = static_cast<xcb_keycode_t>(setup->min_keycode + i);
        }
        m_protocols = atom("WM_PROTOCOLS");
        m_deleteWindow = atom("WM_DELETE_WINDOW");
        m_destroyOther = atom("_TEST_DESTROY_OTHER_WINDOW");
    }

    bool ready() const
    {
        for (const xcb_keycode_t code : m_codes)
            if (!code)
                return false;
        return m_x != nullptr;
    }

    // The window that has the input focus in the server.
    xcb_window_t focus() const
    {
        std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
            xcb_get_input_focus_reply(m_x, xcb_get_input_focus(m_x), nullptr), &std::free);
        return reply ? reply->focus : xcb_window_t(XCB_NONE);
    }

    void key(xcb_window_t window, KeyId key) const
    {
        xcb_key_press_event_t event{};
        event.response_type = key.press ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
        event.detail = codeOf(key.letter);
        event.time = XCB_CURRENT_TIME;
        event.root = m_root;
        event.event = window;
        event.child = XCB_NONE;
        event.same_screen = 1;
        send(window, &event, sizeof event);
    }

    // The window manager's close: WM_DELETE_WINDOW.
    void close(xcb_window_t window) const { message(window, m_protocols, m_deleteWindow); }
    // The test's own message: the other window is destroyed in its turn among the window system's events.
    void destroyOther(xcb_window_t window) const { message(window, m_destroyOther, 0); }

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
    xcb_atom_t atom(const char* name) const
    {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(
                m_x, xcb_intern_atom(m_x, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    void message(xcb_window_t window, xcb_atom_t type, xcb_atom_t data) const
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = type;
        event.data.data32[0] = data;
        event.data.data32[1] = XCB_CURRENT_TIME;
        send(window, &event, sizeof event);
    }

    void send(xcb_window_t window, const void* event, std::size_t size) const
    {
        char sent[32] = {};
        std::memcpy(sent, event, size);
        // No mask: to the client that made the window, the program itself.
        xcb_send_event(m_x, 0, window, XCB_EVENT_MASK_NO_EVENT, sent);
    }

    xcb_connection_t* m_x = nullptr;
    xcb_window_t m_root = XCB_NONE;
    std::array<xcb_keycode_t, 26> m_codes{};
    xcb_atom_t m_protocols = XCB_ATOM_NONE, m_deleteWindow = XCB_ATOM_NONE, m_destroyOther = XCB_ATOM_NONE;
};

// Sees the test's events come in from the server before the program does (keys the first time only: those
// sent again come back alike), and destroys the other window when its message comes.
class ServerWatch : public QAbstractNativeEventFilter {
  public:
    ServerWatch(const XSender& x, std::function<void()> destroyOther)
        : m_x(x), m_destroyOther(std::move(destroyOther))
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~ServerWatch() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        const int kind = event->response_type & ~0x80;
        if (kind == XCB_KEY_PRESS || kind == XCB_KEY_RELEASE) {
            const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
            if (const char letter = m_x.letterOf(key->detail))
                keys.insert(KeyId{letter, kind == XCB_KEY_PRESS});
        } else if (kind == XCB_CLIENT_MESSAGE) {
            const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(event);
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
    explicit Doc(Log& log) : SequenceDoc(log), m_log(log) {}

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
    'd', // the other window destroyed
};

enum class Pace { OneBatch, Slowly, AsADialogShows };

const char* nameOf(Pace pace)
{
    switch (pace) {
    case Pace::OneBatch:
        return "in one batch";
    case Pace::Slowly:
        return "slowly";
    case Pace::AsADialogShows:
        return "as a dialog shows";
    }
    return "";
}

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

// Shows each modal dialog to `onShow` the moment it shows.
class DialogShows : public QObject {
  public:
    explicit DialogShows(std::function<void()> onShow) : m_onShow(std::move(onShow))
    {
        qApp->installEventFilter(this);
    }
    ~DialogShows() override { qApp->removeEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow() && static_cast<QWidget*>(watched)->isModal())
            m_onShow();
        return false;
    }

  private:
    std::function<void()> m_onShow;
};

class Sequences {
  public:
    explicit Sequences(const XSender& x) : m_x(x) {}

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
        for (QPointer<Doc>& doc : m_docs)
            if (!doc || !doc->isVisible()) {
                delete doc.data();
                doc = new Doc(log);
                doc->show();
            }
        for (QPointer<Doc>& doc : m_docs)
            doc->field()->clear();
        // As the program gives a window the keys.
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
        std::vector<KeyId> keys; // in the order sent
        int closes = 0, destroys = 0;
        std::vector<char> down;
        char next = 'a';
        const auto keysWindow = [this]() -> xcb_window_t {
            const xcb_window_t focus = m_x.focus();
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
        const auto key = [&](KeyId id, bool opensDialog = false) {
            events.push_back({[this, id, &keys, keysWindow] {
                                  const xcb_window_t to = keysWindow();
                                  if (to == XCB_NONE)
                                      return;
                                  keys.push_back(id);
                                  m_x.key(to, id);
                              },
                              opensDialog});
        };
        const auto press = [&](Role role) {
            const char letter = next++;
            log.roles[letter] = role;
            key(KeyId{letter, true}, role == Role::Dialog);
            down.push_back(letter);
        };
        const auto release = [&] {
            if (down.empty()) {
                key(KeyId{next++, false});
                return;
            }
            key(KeyId{down.back(), false});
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
                events.push_back({[this, &closes] {
                                      for (const QPointer<Doc>& doc : m_docs)
                                          if (doc && doc->isVisible()) {
                                              m_x.close(static_cast<xcb_window_t>(doc->winId()));
                                              ++closes;
                                              return;
                                          }
                                  },
                                  true});
                break;
            case 'd':
                events.push_back({[this, &destroys] {
                    for (const QPointer<Doc>& doc : m_docs)
                        if (doc && doc->isVisible()) {
                            m_x.destroyOther(static_cast<xcb_window_t>(doc->winId()));
                            ++destroys;
                            return;
                        }
                }});
                break;
            }
        }
        // Let go of whatever is still held down.
        while (!down.empty())
            release();

        const test::DeliveryWatch<KeyId> watch(log, keyIdOf, [](const KeyId& id) { return nameOf(id); });
        const ServerWatch server(m_x, [docs = m_docs] {
            if (docs[1] && !docs[1]->asking)
                delete docs[1].data();
        });
        test::SequenceUser<KeyId> user(log, seed);
        fw::setDroppedKeyObserver([&log](QEvent::Type type, const QKeyEvent* dropped, const char* rule) {
            if (!dropped)
                ++(type == QEvent::KeyPress ? log.droppedUnread : log.releasesDroppedUnread);
            else if (const std::optional<KeyId> id = keyIdOf(*dropped))
                log.dropped[*id] = rule;
        });
        // Everything sent is back from the server, and the program has done all it leads to.
        const auto allIn = [&] {
            return server.keys.size() >= keys.size() && server.closes >= closes &&
                   server.destroys >= destroys;
        };
        const auto settled = [&] { return allIn() && programIdle(); };

        std::size_t sentUpTo = 0;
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
                if (!runUntil(settled))
                    faults.push_back("the program never settled after event " + std::to_string(sentUpTo));
            }
            break;
        case Pace::AsADialogShows: {
            std::size_t first = 0;
            while (first < events.size() && !events[first].opensDialog)
                ++first;
            const DialogShows shows([&] { sendUpTo(events.size()); });
            sendUpTo(first + 1);
            runUntil([&] { return sentUpTo == events.size() || settled(); });
            sendUpTo(events.size());
            break;
        }
        }
        if (!runUntil([&] { return settled() && !QApplication::activeModalWidget(); }))
            faults.push_back("the program never settled");
        fw::setDroppedKeyObserver(nullptr);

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
        return faults;
    }

  private:
    const XSender& m_x;
    Log m_log;
    std::vector<QPointer<Doc>> m_docs = std::vector<QPointer<Doc>>(2);
};

// Every sequence of `length` letters of `letters` at every pace; the first few that break a rule are
// reported.
void checkEverySequence(const std::string& letters, int length)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    fw::Application app;
    const XSender x;
    ASSERT_TRUE(x.ready()) << "no keycodes for the letters";
    fw::setDialogs(&fw::platformDialogs());
    {
        Sequences sequences(x);
        int failed = 0;
        std::set<std::string> kinds;
        test::forEverySequence(letters, length, [&](const std::string& sequence) {
            for (const Pace pace : {Pace::OneBatch, Pace::Slowly, Pace::AsADialogShows}) {
                const unsigned seed = static_cast<unsigned>(std::hash<std::string>{}(sequence));
                for (const std::string& fault : sequences.run(sequence, pace, seed)) {
                    // The first of each kind is reported too (the kind: the fault without its letters).
                    std::string kind = fault;
                    for (std::size_t i = 0; i + 1 < kind.size(); ++i)
                        if (kind[i] == ' ' && kind[i + 1] >= 'a' && kind[i + 1] <= 'z' &&
                            (i + 2 == kind.size() || kind[i + 2] == ' '))
                            kind[i + 1] = '?';
                    if (++failed <= 20 || kinds.insert(kind).second)
                        ADD_FAILURE() << sequence << ' ' << nameOf(pace) << ": " << fault;
                    kinds.insert(kind);
                }
            }
        });
        EXPECT_EQ(failed, 0) << "faults in sequences of " << length;
    }
    fw::setDialogs(nullptr);
}

const std::string kEveryLetter(std::begin(kLetters), std::end(kLetters));

TEST(KeySequencesOnX, EverySequenceOfUpToThreeHoldsTheRules)
{
    for (int length = 1; length <= 3; ++length)
        checkEverySequence(kEveryLetter, length);
}

TEST(KeySequencesOnX, EverySequenceOfFourHoldsTheRules)
{
    checkEverySequence(kEveryLetter, 4);
}

} // namespace
