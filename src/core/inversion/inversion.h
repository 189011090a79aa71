#pragma once

// "Model from Plot": the line fits on the travel-time plot inverted into a layered model with
// straight dipping interfaces. The inversion undoes the travel-time engine's head-wave formulas:
// the slopes of the two lines of each head wave give two ray angles at the surface, Snell's law
// carries them down through the layers already solved, and in the layer just above the head wave
// they give its critical angle (hence the velocity below) and the dip of its base; the two
// intercept times give its vertical thickness under each shot, combined into the one stored
// thickness under the forward shot.

#include "core/model/modeldocument.h"
#include "core/plot/lineediting.h"
#include "core/plot/plotunits.h"

#include <string>
#include <vector>

namespace quorvel {

struct LineFitInversion {
    // On success elements 0 .. n: 0 the model's placeholder, 1 .. n the solved layers (the branch
    // fields at 0; layer n, the half-space, with thickness 0 and dip 0 until it is written).
    std::vector<layer> layers;
    // Why the lines cannot be inverted; empty on success.
    std::string message;

    bool ok() const { return message.empty(); }
};

// Solves the line fits without touching the model. `lines` is the canvas's line list (from index
// 1; n = its upper bound / 2 layers, line 2i - 1 the forward and 2i the reverse line of layer i).
// Only the lines' slopes and their times at the two shots are used. Of the model only the placeholder
// layers[0], the last geophone and shotOffset are read (for the reverse shot's position).
//
// Fails, with the message to show, when the apparent velocities decrease with depth, when the
// deepest pair of lines violates reciprocity by more than 15 %, when a solved layer comes out
// thinner than 0 under either shot, or when the lines lie outside the formulas' domain (a flat
// or vertical line, a head wave too slow for the layer above) so that some layer would get a
// non-finite value, a velocity not above 0 or not above the velocity of the layer over it.
LineFitInversion solveLineFits(const LineList& lines, const ModelDocument& model, const PlotUnits& units);

// Solves and, on success only, makes the solved layers the model's layers 1 .. n (the model then
// has exactly n layers, whatever it held before) with layer n the half-space. The caller then recomputes the
// times (calculateTimes) and redisplays. On failure the model is left exactly as it was and the result
// carries the message.
LineFitInversion invertLineFits(const LineList& lines, ModelDocument& model, const PlotUnits& units);

} // namespace quorvel
