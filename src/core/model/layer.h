#pragma once

#include <optional>

namespace quorvel {

// The point where two straight travel-time branches meet.
struct CrossOver {
    double distance = 0; // m, from the branch's own shot
    double time = 0;     // s
};

// One layer of the model: a velocity, a thickness under the forward shot and the dip of its base.
// The engine (traveltimes.h) writes the four branch fields.
struct layer {
    double thickness = 0;        // m, vertical, under the forward shot (x = 0)
    double velocity = 0;         // m/s
    double dip = 0;              // degrees; positive when the base deepens toward the forward shot
    double forwardIntercept = 0; // s, at the forward shot, of the head wave along the top of this layer
    double reverseIntercept = 0; // s, at the reverse shot
    double forwardSpeed = 0;     // m/s, apparent velocity of the forward branch
    double reverseSpeed = 0;     // m/s, apparent velocity of the reverse branch

    // The dip in radians.
    double dipr() const;

    // Where this layer's forward branch (forwardIntercept + x / forwardSpeed) meets other's.
    // Parallel, distinct branches give no point; identical branches meet at distance 0.
    std::optional<CrossOver> ForwardCrossOver(const layer& other) const;
    // The same for the reverse branches; the distance is measured from the reverse shot.
    std::optional<CrossOver> ReverseCrossOver(const layer& other) const;

    // Depth at distance x of this layer's base when its top lies at depth `top` under the forward shot.
    double depth(double top, double x) const;

    // Vertical thickness at distance x; upperDip is the dip in radians of the interface above
    // (the dipr() of the layer above, 0 for the top layer).
    double thick(double x, double upperDip) const;
};

} // namespace quorvel
