#include "core/model/layerops.h"

#include "core/model/constants.h"
#include "core/model/modellimits.h"
#include "core/model/traveltimes.h"

#include <algorithm>

namespace quorvel {

double addedLayerMargin(double distanceUnit)
{
    return distanceUnit == 1 ? 10.0 : 1000.0;
}

namespace {

bool addLayerTo(ModelDocument& model, double distanceUnit)
{
    if (model.layers.empty())
        model.layers.push_back(ModelDocument::placeholderLayer());
    const int bottom = model.layerCount();
    if (bottom >= maxLayerCount)
        return false;
    layer added;
    if (bottom >= 1) {
        const double length = model.profileLength();
        const double topAtForward = model.layerDepth(0, bottom - 1);
        const double topAtReverse = model.layerDepth(length, bottom - 1);
        layer& former = model.layers[static_cast<std::size_t>(bottom)];
        former.thickness =
            std::max(topAtForward, topAtReverse) - topAtForward + addedLayerMargin(distanceUnit);
        added.velocity = former.velocity;
        former.velocity = (added.velocity + model.layers[static_cast<std::size_t>(bottom) - 1].velocity) / 2;
        setLayerTimes(model, bottom);
    } else {
        added.velocity = firstLayerVelocity;
    }
    added.thickness = halfSpaceThickness;
    added.dip = 0;
    model.layers.push_back(added);
    setLayerTimes(model, model.layerCount());
    return true;
}

} // namespace

bool addLayer(ModelDocument& model, double distanceUnit)
{
    // Built on a copy: a model the model file could not hold (a margin that overflows under a steep top, say)
    // is refused and the model stays as it was.
    ModelDocument added = model;
    if (!addLayerTo(added, distanceUnit))
        return false;
    if (model.layerCount() >= 1 && !modelFileCanHold(added))
        return false;
    model = std::move(added);
    return true;
}

bool deleteLayer(ModelDocument& model, int row)
{
    const int n = model.layerCount();
    if (n <= 1)
        return false;
    const int k = row < 0 || row + 1 > n ? n : row + 1;
    // Refused when the layers left make a model the model file cannot hold (a slow layer brought to the top
    // whose times are no longer finite).
    ModelDocument fewer = model;
    fewer.layers.erase(fewer.layers.begin() + k);
    if (!modelFileCanHold(fewer) && modelFileCanHold(model))
        return false;
    model = std::move(fewer);
    return true;
}

} // namespace quorvel
