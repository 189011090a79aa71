#pragma once

// A turn of the event loop given in the middle of a command, so that the program keeps answering
// the window system (its pings, the exposures of what a dialog uncovered) during a long command:
//
//   fw::answerWindowSystem();   // between two halves of the command
//
// In the turn the window system is answered before any window repaints; the user's input waits,
// and so does the work put off to after a click (runAfterClick). A window of the program that is
// asked to close in the turn (by the window manager, or by a close posted to it) stays open until
// the command is over: the close is declined and made again in a turn of the event loop after the
// command, where it runs as the user's own close does (a question about unsaved work, then the
// window goes). The command may therefore count on its windows after the turn.

#include <functional>

namespace quorvel::fw {

void answerWindowSystem();

// While one lives, the closes of the program's windows wait as they do in a turn: put around every
// modal dialog and any other event loop a command runs. The answer that ends a dialog can come in one
// batch with the window manager's close of a window (the close box clicked as the dialog went): the
// close is handled in the dialog's own loop, once the dialog no longer blocks the window, and the
// command that asked the question is still running on that window. A close of the modal dialog itself
// (its close box) is the dialog's own answer and goes through.
class ClosesWait {
  public:
    ClosesWait();
    ~ClosesWait();
    ClosesWait(const ClosesWait&) = delete;
    ClosesWait& operator=(const ClosesWait&) = delete;
};

// Called as each such turn begins and again as it ends (nobody by default): a measurement can
// then time the stretches of a command between its turns one by one.
void setCommandTurnObserver(std::function<void()> observer);

} // namespace quorvel::fw
