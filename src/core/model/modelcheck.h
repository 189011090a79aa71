#pragma once

#include "core/model/modeldocument.h"

#include <string>

namespace quorvel {

// Faults of a model that the travel-time computation accepts but that make its results misleading.
enum class ModelFault {
    None,
    TopLayerPinchesOut, // layer 1 dips toward the reverse shot and thins out before it
    InterfacesCross,    // a layer's base rises above its top between the shots
    VelocityDecreases,  // a layer is not faster than the layer above it
};

struct ModelCheck {
    ModelFault fault = ModelFault::None;
    std::string message; // the fault's caution text; empty when there is no fault

    bool ok() const { return fault == ModelFault::None; }
};

// The caution text shown once a model that had a fault is clean again.
inline constexpr const char* modelCleanMessage =
    "Model is now free of crossing boundaries and velocity inversions";

// The caution text of a fault ("" for None).
std::string modelFaultMessage(ModelFault fault);

// Checks the model, top down, and returns the first fault found: the top layer pinching out, then for each
// layer from 2 to the half-space a crossing of its interfaces and then a velocity not above the layer above.
// Thicknesses are tested under the reverse shot only (they vary linearly along the spread). The half-space
// alone never has a fault. What the window shows for the result (the caution box) is up to the window.
ModelCheck checkModel(const ModelDocument& model);

} // namespace quorvel
