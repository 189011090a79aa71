#pragma once

#include "core/model/modeldocument.h"

namespace quorvel {

// First-arrival travel times of the model (the computation behind "Update Times and Plots").
//
// Writes every layer's forwardIntercept, reverseIntercept, forwardSpeed and reverseSpeed and every
// geophone's forwardTime and reverseTime; reads only the layers, the spread and the geophones' x.
// - Layer 1 carries the direct wave: intercepts 0, both speeds its velocity.
// - Layer k >= 2 carries a head wave along its top only when it is strictly faster than layer k - 1 and
//   the ray can climb back to the surface through every layer above (a slower layer higher up can stop it).
//   A layer without a head wave gets intercepts 0 and keeps its previous speeds.
// - A geophone's time from each shot is the earliest of the direct wave and every head wave.
// Expects the model's invariants: layers[0] the placeholder, at least layer 1, positive velocities, phones
// sized numGeophone + 1 with x set by updatePhones(). The reverse shot lies at profileLength(); the reverse
// time of geophone N + 1 - i uses the distance x of geophone i (the spread is symmetric).
// No NaN ever comes out. Memory grows with layers plus geophones; time with layers^2 + layers * geophones.
void calculateTimes(ModelDocument& model);

// The same branch values (intercepts and apparent speeds) for layer k alone, 1 <= k <= n; nothing else is
// written, no geophone time in particular. Used after a layer is added. k outside 1..n changes nothing.
void setLayerTimes(ModelDocument& model, int k);

} // namespace quorvel
