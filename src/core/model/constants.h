#pragma once

#include <numbers>

namespace quorvel {

// Thickness given to the bottom layer, the half-space (shown as "infinite").
inline constexpr double halfSpaceThickness = 9e10;

// Time of a head wave that does not exist; also the start of every first-arrival minimum.
// It never leaves the travel-time engine.
inline constexpr double noArrivalTime = 9e99;

// Degrees to radians. The only such constant of the program: every angle conversion uses it.
inline constexpr double degreesToRadians = std::numbers::pi / 180.0;

// Velocity of the placeholder surface layer, element 0 of ModelDocument::layers.
inline constexpr double placeholderVelocity = 0.001;

// Largest models the program accepts (file readers refuse bigger ones).
inline constexpr int maxLayerCount = 100;
inline constexpr int maxGeophoneCount = 10000;

} // namespace quorvel
