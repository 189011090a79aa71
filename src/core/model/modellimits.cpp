/*
 * Decides whether a model is one the program keeps. It checks the cheap field ranges first and
 * only then times a copy, so the caller's model is never altered.
 */
#include "core/model/modellimits.h"

#include "core/model/constants.h"
#include "core/model/traveltimes.h"

#include <cmath>

namespace quorvel {

bool modelFileCanHold(const ModelDocument& model)
{
    const int n = model.layerCount();
    if (n < 1 || n > maxLayerCount)
        return false;
    for (int k = 1; k <= n; ++k) {
        const layer& l = model.layers[static_cast<std::size_t>(k)];
        // Each test is written negated so that a NaN fails it.
        if (!(std::isfinite(l.thickness) && l.thickness >= 0))
            return false;
        if (!(std::isfinite(l.velocity) && l.velocity > 0))
            return false;
        if (!(std::fabs(l.dip) < 90))
            return false;
    }
    if (model.numGeophone < 1 || model.numGeophone > maxGeophoneCount ||
        model.placedGeophoneCount() != model.numGeophone)
        return false;
    if (!(model.shotOffset > 0 && model.spacing > 0 && std::isfinite(model.profileLength())))
        return false;
    // Timing a copy with its geophones placed anew keeps stale x values from affecting the verdict
    // and leaves the caller's times as they were.
    ModelDocument timed = model;
    timed.updatePhones();
    calculateTimes(timed);
    for (int i = 1; i <= timed.numGeophone; ++i) {
        const geophone& g = timed.phones[static_cast<std::size_t>(i)];
        if (!(g.forwardTime < noArrivalTime && g.reverseTime < noArrivalTime))
            return false;
    }
    return true;
}

} // namespace quorvel
