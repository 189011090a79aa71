#pragma once

// Another program on the X display that owns the clipboard (and the selection), on a connection of its own,
// answering the requests for it as told: a program that has stopped answers nothing; one that offers text and
// never sends it answers only the question for its formats; a sound one gives its text. Its answers may come
// late, and a long text comes in parts, as slowly as told.
//
//   ClipboardOwner owner(ClipboardOwner::Answers::FormatsOnly);
//   ClipboardOwner slow(ClipboardOwner::Options().giving("1234567890").inParts(1, 900));
//   ... paste ...;  owner.textRequests();   // how often the text was asked for

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QPoint>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include <xcb/xcb.h>

struct xcb_connection_t;
struct xcb_selection_request_event_t;

namespace quorvel::test {

// A key as another program sends it: its keysym ('q', 0xff09 Tab) and the modifiers held (X's mask bits).
struct SentKey {
    unsigned keysym = 0;
    unsigned state = 0;
};
constexpr unsigned kControlMask = 1u << 2;
constexpr unsigned kTabKeysym = 0xff09;
constexpr unsigned kReturnKeysym = 0xff0d;
constexpr unsigned kEscapeKeysym = 0xff1b;

class ClipboardOwner {
  public:
    enum class Answers { Nothing, FormatsOnly, Everything };

    // What it gives and how:  ClipboardOwner::Options().giving("12").answeringLate(1100, 0)
    struct Options {
        Answers answers = Answers::Everything;
        QByteArray text = "9";
        int formatsAfterMs = 0; // the list of formats is given this long after it was asked for
        int textAfterMs = 0;    // and the text (or the news that it comes in parts)
        // A longer text is given in parts of this size, each one this long after the one before was taken.
        qsizetype partBytes = 64 * 1024;
        int partAfterMs = 0;
        // The X display it owns the clipboard of; empty: the one the program shows on.
        QByteArray display;
        // At a request, the asker's connection to the display is cut (as the server does to a client it
        // kills) and nothing is answered.
        bool cutsTheAsker = false;

        Options& giving(QByteArray given)
        {
            text = std::move(given);
            return *this;
        }
        Options& answeringLate(int formatsMs, int textMs)
        {
            formatsAfterMs = formatsMs;
            textAfterMs = textMs;
            return *this;
        }
        Options& inParts(qsizetype bytes, int afterMs)
        {
            partBytes = bytes;
            partAfterMs = afterMs;
            return *this;
        }
        Options& on(QByteArray otherDisplay)
        {
            display = std::move(otherDisplay);
            return *this;
        }
        Options& cuttingTheAsker()
        {
            cutsTheAsker = true;
            return *this;
        }
    };

    explicit ClipboardOwner(Options options);
    explicit ClipboardOwner(Answers answers, QByteArray text = "9");
    ~ClipboardOwner();
    ClipboardOwner(const ClipboardOwner&) = delete;
    ClipboardOwner& operator=(const ClipboardOwner&) = delete;

    // The clipboard was taken (the X server knows this owner).
    bool owns() const { return m_owns; }
    // Requests for the text (not for the list of formats) seen so far.
    int textRequests() const { return m_textRequests; }
    // Answers given so far, late ones included (whether or not their asker was still there).
    int answersGiven() const { return m_answersGiven; }
    // Bytes of the text given so far, parts included.
    qsizetype bytesGiven() const { return m_bytesGiven; }
    // At each request for the text (while the program waits for it), the window manager's close of
    // this window is sent.
    void closeOnTextRequest(unsigned long window) { m_closeOnRequest = window; }
    // At each request for the text, these keys are typed into this window (set before the owner is asked).
    void keysOnTextRequest(unsigned long window, std::vector<SentKey> keys)
    {
        m_keysOnRequest = std::move(keys);
        m_keysWindow = window;
    }
    void quitKeyOnTextRequest(unsigned long window) { keysOnTextRequest(window, {{'q', kControlMask}}); }

  private:
    using Clock = std::chrono::steady_clock;
    struct Parts; // a text being given in parts

    void answer();
    void answerRequest(const xcb_selection_request_event_t& request);
    void givePart(const std::shared_ptr<Parts>& parts);
    // Runs `work` on the owner's thread `ms` from now (at once for 0).
    void later(int ms, std::function<void()> work);

    Options m_options;
    xcb_connection_t* m_c = nullptr;
    unsigned m_window = 0;
    unsigned m_clipboard = 0;
    unsigned m_targets = 0;
    unsigned m_utf8 = 0;
    unsigned m_incr = 0;
    bool m_owns = false;
    std::shared_ptr<Parts> m_parts; // the text being given in parts, if any
    std::vector<std::pair<Clock::time_point, std::function<void()>>> m_due; // the owner's thread only
    std::atomic<int> m_textRequests{0};
    std::atomic<int> m_answersGiven{0};
    std::atomic<qsizetype> m_bytesGiven{0};
    std::atomic<unsigned long> m_closeOnRequest{0};
    std::vector<SentKey> m_keysOnRequest;
    std::atomic<unsigned long> m_keysWindow{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The X display the program shows on: the one Qt was given, which need not be $DISPLAY.
QByteArray programDisplay();

// Somebody owns the clipboard, as the program's X server knows.
bool clipboardHasOwner();

// Connections to the program's X server, held until this goes, as many as the server takes: while it is
// there, nobody (the program included) can connect to the server.
class ServerFull {
  public:
    ServerFull();
    ~ServerFull();
    ServerFull(const ServerFull&) = delete;
    ServerFull& operator=(const ServerFull&) = delete;

    // A connection was refused, as the next one is.
    bool full() const { return m_full; }

  private:
    std::vector<xcb_connection_t*> m_held;
    bool m_full = false;
};

// Asks the window to close as a window manager does when its close box is clicked (a client message
// from another client of the display).
void closeAsWindowManager(unsigned long window);
// Types the key of `keysym` with the Control key held into the window, as the X server reports a key to
// the window that has the keyboard.
void typeControlKey(unsigned long window, unsigned keysym);
// Types the keys of `keysyms` on the keyboard: they go where the server gives the keys, and the server has
// them before this returns.
void typeOnTheKeyboard(const std::vector<unsigned>& keysyms);
// Types the keys of `keysyms` on the keyboard (they go where the server gives the keys) and asks `window` to
// close as a window manager does, the keys first or the close first: one connection asks both, so the server
// takes them in that order (what two connections ask, it takes in no order of their own).
void typeAndCloseAsWindowManager(const std::vector<unsigned>& keysyms, unsigned long window, bool keysFirst);
// The mouse's first button clicked at `at` in `window`, as the user clicks: the server has had both before
// this returns.
void clickWithTheMouse(unsigned long window, QPoint at);
// The atom named `name` on `c`'s server (made if there is none yet), or none.
unsigned atomOn(xcb_connection_t* c, const char* name);
// The key that types `keysym` unshifted on the keyboard of `c`'s server, or 0.
unsigned char keycodeOn(xcb_connection_t* c, unsigned keysym);
// Every event the X server sent the program so far has been read, as the event loop runs: a message the
// program's connection sends itself now comes back behind them (the server keeps a client's events in
// order). Keys typed on the keyboard by another client that has gone are then all in. False when it never
// came.
bool everythingSentIsIn();
// Sees the program's X events while it lives, before Qt does and before the filters made earlier (the last
// made sees them first); `seen` takes an event from Qt by returning true.
class XEventWatch : public QAbstractNativeEventFilter {
  public:
    XEventWatch() { QCoreApplication::instance()->installNativeEventFilter(this); }
    ~XEventWatch() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    XEventWatch(const XEventWatch&) = delete;
    XEventWatch& operator=(const XEventWatch&) = delete;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) final
    {
        return type == "xcb_generic_event_t" && seen(*static_cast<const xcb_generic_event_t*>(message));
    }

  protected:
    virtual bool seen(const xcb_generic_event_t& event) = 0;
};

// The window that has the keyboard in the program's X server.
unsigned long keyboardWindow();

} // namespace quorvel::test
