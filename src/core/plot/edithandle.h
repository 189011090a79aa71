#pragma once

namespace quorvel {

// A square grip on one end of the selected line: a copy of that end, not a reference into it.
struct EditHandle {
    int x = 0; // pixel centre
    int y = 0;
    int width = 0;
    int height = 0;
};

} // namespace quorvel
