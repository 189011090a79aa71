#pragma once

// What the tests ask of the program's input queue (framework/inputorder.h), which the program itself never
// needs to know.

namespace quorvel::fw {

// Input waits in the queue, or keys the window system gave a window that a dialog blocks are kept for the
// dialog (none once the program is idle).
bool inputHeldBack();
// A mouse button is held down, as the program's windows last heard of it.
bool mouseButtonHeld();

} // namespace quorvel::fw
