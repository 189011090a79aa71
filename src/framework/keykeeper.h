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
// without one. Elsewhere (Wayland, the offscreen platform) there is no keeper: Qt drops such keys itself.

#include <QObject>

#include <functional>
#include <memory>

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
        // A key was refused (a press or a release; one the keeper read or one it dropped with those it kept).
        std::function<void(bool press)> refused;
        // Keys are kept for the dialog: it is to have them.
        std::function<void()> waiting;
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
    // The window system gives the keys to `window` now (or, not on the screen yet, as it comes), whatever it
    // last heard: a request of Qt's carries the time of the last event Qt read, and one older than the window
    // system's last change of the keys is let go. The keys would stay where they were: with a dialog as it
    // leaves the screen, with no window once it is gone.
    virtual void keysGoTo(const QWindow& window) = 0;
    // The window system gives the keys to `window` now, or is to as it comes on the screen (keysGoTo): Qt
    // hears of it only later, and may never hear of a change the program asked for before it went.
    virtual bool hasKeys(const QWindow& window) const = 0;

  protected:
    KeyKeeper() = default;
};

} // namespace quorvel::fw
