#pragma once

// The longest a paste waits for the clipboard's owner, made longer for the tests that count what a paste
// holds rather than how long it waits: on a loaded machine, a sound owner may need more than the program's
// second to give several MiB in parts, and the paste would then be told as an owner that did not answer.
//
//   const test::LongerPasteBound room(60'000);
//   ... paste 4 MiB ...;   // refused or pasted by its size alone

#include "framework/clipboard.h"

namespace quorvel::fw::Clipboard {

// 0: the program's own bound (kSilentClipboardOwnerMs).
void setOwnerBoundMs(int boundMs);

} // namespace quorvel::fw::Clipboard

namespace quorvel::test {

class LongerPasteBound {
  public:
    explicit LongerPasteBound(int boundMs) { fw::Clipboard::setOwnerBoundMs(boundMs); }
    ~LongerPasteBound() { fw::Clipboard::setOwnerBoundMs(0); }
    LongerPasteBound(const LongerPasteBound&) = delete;
    LongerPasteBound& operator=(const LongerPasteBound&) = delete;
};

} // namespace quorvel::test
