#pragma once

// The model the window benchmarks calculate: `layers` layers of 5 m (the last a half-space) at
// 300 m/s times the layer number, each dipping 0.5 degrees, over `geophones` geophones.

#include "core/model/constants.h"
#include "core/model/modeldocument.h"

#include <cstddef>

namespace quorvel::bench {

inline void setBenchModel(ModelDocument& model, int geophones, int layers)
{
    model.layers.resize(static_cast<std::size_t>(layers) + 1);
    for (int k = 1; k <= layers; ++k)
        model.layers[static_cast<std::size_t>(k)] =
            layer{k == layers ? halfSpaceThickness : 5.0, 300.0 * k, 0.5};
    model.resizePhones(geophones);
    model.updatePhones();
}

} // namespace quorvel::bench
