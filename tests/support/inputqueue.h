#pragma once

// What the tests ask of the program's input queue (framework/inputorder.h), which the program itself never
// needs to know.

#include <QEvent>

#include <functional>

class QKeyEvent;

namespace quorvel::fw {

// Input waits in the queue, or keys the window system gave a window that a dialog blocks are kept for the
// dialog (none once the program is idle).
bool inputHeldBack();
// A mouse button is held down, as the program's windows last heard of it.
bool mouseButtonHeld();
// A question that can discard work takes no key and no click for this long after it has the keys (a person's
// time to read it), by the reading clock; tests that answer such a question wait until questionTakesKeys(),
// or move a clock of their own on by this much (handclock.h).
int questionReadingMs();
// Told of each key the queue drops (a press or a release), with the rule that drops it; where the window
// system's key was dropped before Qt read it, the key has no Qt key, only its native scan code (X's key
// code).
void setDroppedKeyObserver(
    std::function<void(QEvent::Type type, const QKeyEvent* key, const char* rule)> observer);
// No question that can discard work is up, or the one up has been up long enough to be read: keys answer it.
bool questionTakesKeys();

} // namespace quorvel::fw
