#pragma once

#include "core/model/modeldocument.h"

namespace quorvel {

// The models the program keeps: exactly those its model file can hold and read back, and whose times stay
// finite. Layers 1 to n (1 <= n <= maxLayerCount) each have a finite thickness of at least 0, a finite
// velocity above 0 and a dip strictly between -90 and 90 degrees; the spread has 1 to maxGeophoneCount
// geophones, a shot offset and a spacing above 0 and a finite length; and every first-arrival time of every
// geophone, computed on a copy, is finite (below noArrivalTime), so a velocity too small for the spread is
// refused too. Every way a model gets its values (cell and spread edits, Add Layer, Model from Plot, model
// files) keeps to it.
bool modelFileCanHold(const ModelDocument& model);

} // namespace quorvel
