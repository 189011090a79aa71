#pragma once

#include <cmath>

namespace quorvel {

// A value made as a sum or difference of terms whose sizes add up to `scale`: 0 when it is no larger
// than the rounding of those terms, so that what is 0 in exact arithmetic (a level interface from Model
// from Plot, a line fit's time at its own shot) reads 0 rather than a few units in the last place.
inline double zeroWithinRounding(double value, double scale)
{
    constexpr double rounding = 1e-12; // far above the few ulps of the terms, far below any shown value
    // A value that is not finite stays what it is, whatever the scale.
    return std::isfinite(value) && std::fabs(value) <= rounding * std::fabs(scale) ? 0.0 : value;
}

} // namespace quorvel
