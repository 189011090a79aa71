#pragma once

// Keys the window system gives a window that a dialog blocks (X only).
//
// Until a dialog that shows has the keys, the window system gives them to the window that had them, and Qt
// drops a key for a window that a modal dialog blocks before any filter of the program sees it. The keeper
// reads every key before Qt does. A key whose window a dialog that takes typed-ahead keys blocks is kept as
// the window system gave it, with every key after it; once the keys no longer go to a blocked window (the
// dialog has them, or it is gone), the kept keys are sent again through the window system, in their order,
// to a window of the keeper's own that lives as long as the program, marked as the keeper's. Qt reads them
// as it reads any key and gives them to the window that has the keys (or, when none has, to the keeper's
// window, which hands them to the input queue for the window where keys go then). A marked key that comes
// back while the keys still go to a blocked window is kept again, ahead of the keys typed after it.
//
// A key for a window that a question that can discard work blocks is dropped with a beep: Qt would drop it
// without one. A key that another program sends (one the window system marks as sent, and not one of the
// keeper's own on its way back, whatever it bears) is left to Qt as it comes: it is neither kept nor counted.
// Each batch of keys sent again is followed by a message of the keeper's own on the same road: once that is
// back, a key of the batch that is not (another filter took it) is named lost, and input goes on.
//
// The keeper is also the one place that asks the window system for the keys (keysGoTo): only while the keys
// are with a window of the program or with none, never from another program, and with the time of the last
// input the program read, as a client is to give it (the window system then lets a request go that is older
// than its last change of the keys). When it lets that go while the keys are still the program's (Qt's own
// request was newer), it is asked again with the server's time, read before the keeper looked where the keys
// are: a change after the look stands. A modal window that Qt gives the keys as it maps while another program
// has them gives them back there the same way, unless the user pressed a key or a button since it mapped.
// Elsewhere (Wayland, the offscreen platform) there is no keeper: Qt drops
// keys for a blocked window itself, and asks for the keys as it does.

#include <QObject>
#include <QtGui/qwindowdefs.h>

#include <functional>
#include <memory>

class QKeyEvent;
class QWindow;

namespace quorvel::fw {

class KeyKeeper : public QObject {
  public:
    struct Rules {
        // Keys that Qt would give to `window` now wait for a dialog that takes them (it blocks `window` and
        // does not have the keys yet).
        std::function<bool(const QWindow* window)> keep;
        // Keys that Qt would give to `window` are refused now: a question that can discard work blocks it.
        std::function<bool(const QWindow* window)> refuse;
        // A key was refused (a press or a release, and its key code; one the keeper read or one it dropped
        // with those it kept).
        std::function<void(bool press, quint32 code)> refused;
        // Keys are kept for the dialog: it is to have them.
        std::function<void()> waiting;
        // A key the keeper held is given up (a press or a release), by the rule named: one sent again that
        // never came back, one typed for a dialog that was closed before it had the keys. A press beeps but
        // for one lost.
        std::function<void(bool press, quint32 code, const char* rule)> dropped;
    };

    // The keeper of the program's display, installed as a native event filter of the application; none where
    // the program is not on X.
    static std::unique_ptr<KeyKeeper> forTheDisplay(Rules rules);
    ~KeyKeeper() override;

    // Keys are kept, or on their way back through the window system: input waits.
    virtual bool holds() const = 0;
    // The keys may no longer go to a blocked window (the dialog has them, or it is gone): the kept keys are
    // sent on, unless some are still on their way back (they are sent once those are in).
    virtual void sendOn() = 0;
    // A question that can discard work shows: the keys kept for it go, each press with a beep.
    virtual void dropKept() = 0;
    // The dialog whose window was `dialog` went: the keys kept for it that came before the input that closed
    // it (the window system's close, a click in it) go, each press with a beep; they never edit the window
    // under it, nor do such keys that Qt read for it and has not handed on yet (typedForADialogGone). Those
    // that came after that input go on as ever, to where the keys go now.
    virtual void dialogGoes(WId dialog) = 0;
    // `key` (one Qt read) came back from the keeper, or through it, to a dialog that went since, and came
    // before the input that closed it: it is typed for that dialog, and never edits the window under it.
    // Asked once per key; a key the keeper never let through is not.
    virtual bool typedForADialogGone(const QKeyEvent& key) = 0;
    // The window system gives the keys to `window` now (or, not on the screen yet, as it comes), unless
    // another program has them: asked with the time of the last input the program read, or, when the window
    // system lets that go while the keys are still the program's (a change of its own is newer), at once.
    // False when another program has the keys: they stay there.
    virtual bool keysGoTo(const QWindow& window) = 0;
    // The window system gives the keys to a window of another program (not to one of this program's, nor to
    // none).
    virtual bool anotherProgramHasKeys() const = 0;
    // The window system gives the keys to `window` now, or is to as it comes on the screen (keysGoTo): Qt
    // hears of it only later, and may never hear of a change the program asked for before it went.
    virtual bool hasKeys(const QWindow& window) const = 0;

  protected:
    KeyKeeper() = default;
};

} // namespace quorvel::fw
