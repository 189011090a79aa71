#pragma once

// Work put off to a later turn of the event loop, and the user's input that comes meanwhile.
//
// A handler of Qt's own (a key, a click, a focus change) opens no modal dialog: what may ask a question
// (the handling of a field or cell that was left, a paste, the entry of a value before a menu opens) it
// hands to a later turn, through one of these two and nothing else:
//
//   fw::runAfterClick(this, [this] { runDeferredFieldAction(); });  // once no mouse button is held
//   fw::runLater(this, [this] { pasteNow(); });                      // in the next turn
//
// runAfterClick's work runs once the event being handled is over and no mouse button is held; while one
// is held it waits for the release, so that the button pressed is released (and has acted, or not) before
// any message box opens. runLater's work runs in the next turn whatever the buttons. Neither runs while a
// DeferredWorkHold lives (a modal dialog, a turn given inside a command). Work is dropped when `context`
// is destroyed first; work that a command needs at once is run by its owner directly (and then finds
// nothing left to do when it comes here).
//
// The rule that makes this safe: work put off runs before any of the user's input that reached the
// program after the event that put it off. Keys, clicks and wheel turns that reach a window while such
// work is due (or runs and asks nothing) are held back and handed on afterwards, in the order they came,
// to where they go then: a key typed after Tab reaches the editor that Tab's walk opens, a key typed
// after a click on a cell reaches that cell's editor. A dialog that the work opens gets the input held
// for it as it would have got the keys typed once it showed (an Escape typed ahead closes it).

#include <QObject>

#include <functional>

namespace quorvel::fw {

void runAfterClick(QObject* context, std::function<void()> work);
void runLater(QObject* context, std::function<void()> work);

// Input held back for work put off (none when the program is idle).
bool inputHeldBack();

// While one lives, work put off waits (it runs in a later turn of the event loop, once the last of these
// is gone): the event loop may then be given a turn in the middle of a command without the handling of a
// left field or cell running inside the command. Input held back meanwhile goes on to a modal dialog
// that shows, and otherwise waits for the work.
class DeferredWorkHold {
  public:
    DeferredWorkHold();
    ~DeferredWorkHold();
    DeferredWorkHold(const DeferredWorkHold&) = delete;
    DeferredWorkHold& operator=(const DeferredWorkHold&) = delete;
};

// A mouse button is held down (as the program's widgets last heard of it).
bool mouseButtonHeld();
// Starts again from no button held and no input held back (a new application object: a press whose
// release never came, or input for windows gone, belongs to what went before).
void forgetHeldButtons();
// Forgets the buttons that are no longer down as the window system knows them: a modal box that was up
// when one was released took its release from the program's widgets.
void forgetReleasedButtons();

} // namespace quorvel::fw
