#pragma once

// Work that must not run inside a focus change or while the user holds a mouse button: the handling
// of a field or cell that a click left (its refusal message, its question). It runs once the event
// being handled is over and no mouse button is held; while one is held it waits for the release, so
// that the button pressed is released (and has acted, or not) before any message box opens.
//
//   fw::runAfterClick(this, [this] { runDeferredFieldAction(); });
//
// The work is dropped when `context` is destroyed first. Work that a command needs at once is run
// by its owner directly (and then finds nothing left to do when it comes here).

#include <QObject>

#include <functional>

namespace quorvel::fw {

void runAfterClick(QObject* context, std::function<void()> work);

// While one lives, work handed to runAfterClick waits (it runs in a later turn of the event loop,
// once the last of these is gone): the event loop may then be given a turn in the middle of a
// command without the handling of a left field or cell running inside the command.
class DeferredWorkHold {
  public:
    DeferredWorkHold();
    ~DeferredWorkHold();
    DeferredWorkHold(const DeferredWorkHold&) = delete;
    DeferredWorkHold& operator=(const DeferredWorkHold&) = delete;
};

// A mouse button is held down (as the program's widgets last heard of it).
bool mouseButtonHeld();
// Starts again from no button held (a new application object: a press whose release never came
// belongs to what went before).
void forgetHeldButtons();
// Forgets the buttons that are no longer down as the window system knows them: a modal box that was up
// when one was released took its release from the program's widgets.
void forgetReleasedButtons();

} // namespace quorvel::fw
