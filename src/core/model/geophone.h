#pragma once

namespace quorvel {

// One geophone of the spread and its two first-arrival times (written by calculateTimes).
struct geophone {
    double x = 0;           // m from the forward shot
    double forwardTime = 0; // s, first arrival from the forward shot
    double reverseTime = 0; // s, first arrival from the reverse shot
};

} // namespace quorvel
