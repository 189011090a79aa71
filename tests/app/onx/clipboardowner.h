#pragma once

// Another program on the X display that owns the clipboard (and the selection), on a connection of its own,
// answering the requests for it as told: a program that has stopped answers nothing; one that offers text and
// never sends it answers only the question for its formats; a sound one gives its text.
//
//   ClipboardOwner owner(ClipboardOwner::Answers::FormatsOnly);
//   ... paste ...;  owner.textRequests();   // how often the text was asked for

#include <QByteArray>

#include <atomic>
#include <thread>

struct xcb_connection_t;

namespace quorvel::test {

class ClipboardOwner {
  public:
    enum class Answers { Nothing, FormatsOnly, Everything };

    explicit ClipboardOwner(Answers answers, QByteArray text = "9");
    ~ClipboardOwner();
    ClipboardOwner(const ClipboardOwner&) = delete;
    ClipboardOwner& operator=(const ClipboardOwner&) = delete;

    // The clipboard was taken (the X server knows this owner).
    bool owns() const { return m_owns; }
    // Requests for the text (not for the list of formats) seen so far.
    int textRequests() const { return m_textRequests; }
    // At each request for the text (while the program waits for it), the window manager's close of
    // this window is sent.
    void closeOnTextRequest(unsigned long window) { m_closeOnRequest = window; }
    // At each request for the text, Ctrl+Q is typed into this window.
    void quitKeyOnTextRequest(unsigned long window) { m_quitKeyOnRequest = window; }

  private:
    void answer();

    Answers m_answers;
    QByteArray m_text;
    xcb_connection_t* m_c = nullptr;
    unsigned m_window = 0;
    unsigned m_clipboard = 0;
    unsigned m_targets = 0;
    unsigned m_utf8 = 0;
    bool m_owns = false;
    // A text longer than a part is given in parts.
    static constexpr qsizetype kPart = 64 * 1024;
    unsigned m_partsTo = 0; // the requestor being given parts
    unsigned m_partsProperty = 0;
    qsizetype m_partsSent = 0;
    std::atomic<int> m_textRequests{0};
    std::atomic<unsigned long> m_closeOnRequest{0};
    std::atomic<unsigned long> m_quitKeyOnRequest{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Somebody owns the clipboard, as the X server knows.
bool clipboardHasOwner();

// Asks the window to close as a window manager does when its close box is clicked (a client message
// from another client of the display).
void closeAsWindowManager(unsigned long window);
// Types the key of `keysym` with the Control key held into the window, as the X server reports a key to
// the window that has the keyboard.
void typeControlKey(unsigned long window, unsigned keysym);

} // namespace quorvel::test
