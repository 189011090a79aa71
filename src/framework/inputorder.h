#pragma once

// The order of the user's input: one queue, in the order things reached the program, of the work that input
// puts off, the input that comes while work waits or a command runs a loop of its own, and the closes of the
// program's windows that come meanwhile.
//
// A handler of Qt's own (a key, a click, a focus change) opens no modal dialog: what may ask a question (the
// handling of a cell or field that was left, a paste, the entry of a value before a menu opens) it puts off,
// through one of these two and nothing else:
//
//   fw::runAfterClick(this, [this] { runDeferredFieldAction(); });  // once no mouse button is held
//   fw::runLater(this, [this] { pasteNow(); });                      // in the next turn
//
// The rules the queue keeps:
// - Work put off by the handling of an entry goes before the entries that came after that entry: a key typed
//   after Tab reaches the editor that Tab's walk opens, a key typed after a click on a cell that cell's
//   editor. Work is dropped when its `context` is destroyed first; work that a command needs at once is run
//   by its owner directly (and then finds nothing left to do when it comes here).
// - A command that runs a loop of its own (a modal dialog, a turn given to the window system) holds the queue
//   (CommandLoop): no work and no close of a window runs inside it, and input for the program's windows
//   waits. Input that waits goes to a dialog that is up, as if typed once it showed (an Escape typed ahead
//   closes it); a close, and what came after it, waits for the command's end.
// - A key of a menu command that comes while a dialog is up is refused with a beep, not remembered.
// - Keys that reach a dialog as it goes (typed in one batch with its answer) go, in order, where the keys go
//   once it is gone: to the next dialog, else to the window that has the keys.
// Waiting input is handed on with QCoreApplication::sendEvent, as input that is not spontaneous: Qt then
// looks up the program's shortcuts for a key, as it does for one from the window system.

#include <QObject>

#include <functional>

class QWidget;

namespace quorvel::fw {

void runAfterClick(QObject* context, std::function<void()> work);
void runLater(QObject* context, std::function<void()> work);

// A close of a window of the program that waits its turn in the queue (asked by the window system, or while
// a command runs): in its turn the window gets a close event that is not spontaneous.
void closeInItsTurn(QWidget* window);
// A command runs a loop of its own: closes of the program's windows wait (see closeInItsTurn).
bool commandLoopRunning();

// Input waits in the queue (none when the program is idle).
bool inputHeldBack();

// While one lives, a command runs a loop of its own (see above). Put around every modal dialog and any other
// event loop a command runs; answerWindowSystem holds one itself.
class CommandLoop {
  public:
    CommandLoop();
    ~CommandLoop();
    CommandLoop(const CommandLoop&) = delete;
    CommandLoop& operator=(const CommandLoop&) = delete;
};

// Called by a modal dialog about to show, inside its CommandLoop: the input that reached the program before
// the dialog showed (typed while the program was busy) is read now, into the queue, and is handed on once the
// dialog's loop runs, to the dialog as if typed once it showed. Qt would drop what reaches a window the dialog
// blocks.
void takeInputBeforeDialog();

// A turn of the event loop given in the middle of a command, so that the program keeps answering the window
// system (its pings, the exposures of what a dialog uncovered) during a long command:
//
//   fw::answerWindowSystem();   // between two halves of the command
//
// The window system is answered before any window repaints; the user's input waits, and so do work put off
// and the closes of the program's windows: the command may count on its windows after the turn.
void answerWindowSystem();
// Called as each such turn begins and again as it ends (nobody by default): a measurement can then time the
// stretches of a command between its turns one by one.
void setCommandTurnObserver(std::function<void()> observer);

// A mouse button is held down (as the program's windows last heard of it).
bool mouseButtonHeld();
// Starts again from no button held and nothing waiting (a new application object: a press whose release never
// came, or input for windows gone, belongs to what went before).
void forgetHeldButtons();
// Forgets the buttons that are no longer down as the window system knows them: a modal box that was up when
// one was released took its release from the program's windows.
void forgetReleasedButtons();

} // namespace quorvel::fw
