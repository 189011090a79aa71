#pragma once

#include "core/model/modeldocument.h"

namespace quorvel {

// Velocity of the first layer a new model gets.
inline constexpr double firstLayerVelocity = 8000;

// The thickness margin that Add Layer puts under the deepest point of the former half-space's top: 10 m when
// distances are shown in metres (distanceUnit exactly 1), 1000 m otherwise.
double addedLayerMargin(double distanceUnit);

// Add Layer: appends a new half-space and turns the former one into an ordinary layer.
// - An empty model (no layer yet) gets one half-space of firstLayerVelocity.
// - Otherwise the former half-space B gets the thickness T that puts a level base `margin` below the deepest
//   point of its top between the shots, and the velocity halfway between its own and the layer above's
//   (the placeholder's 0.001 m/s for B = 1); the new half-space takes B's former velocity, thickness
//   halfSpaceThickness and dip 0. B keeps its dip.
// The branch values of both layers are refreshed (setLayerTimes); no travel time is computed.
// Returns false, changing nothing, when the model already has maxLayerCount layers or when the result is a
// model the model file could not hold (modelFileCanHold).
bool addLayer(ModelDocument& model, double distanceUnit);

// Delete Layer: removes layer row + 1 (row counted from 0 as in the layer table), or the half-space when row
// is negative or past the last layer. The layers below move up, keeping their own thickness, velocity and
// dip; when the half-space goes, the layer above becomes the half-space with its finite thickness and dip.
// Returns false, changing nothing, when the half-space is the only layer, or when the layers left make a
// model the model file could not hold (modelFileCanHold) while the model before could.
bool deleteLayer(ModelDocument& model, int row);

} // namespace quorvel
