/*
 * Builds the start-up model and the values derived from the spread and layers. resizePhones
 * followed by updatePhones, as defaultModel does, gives every geophone both a record and a
 * position.
 */
#include "core/model/modeldocument.h"

#include "core/model/constants.h"

namespace quorvel {

layer ModelDocument::placeholderLayer()
{
    layer surface;
    surface.velocity = placeholderVelocity;
    return surface;
}

ModelDocument ModelDocument::defaultModel()
{
    ModelDocument model;
    layer halfSpace;
    halfSpace.thickness = halfSpaceThickness;
    halfSpace.velocity = 8000;
    model.layers = {placeholderLayer(), halfSpace};
    model.shotOffset = 10;
    model.spacing = 10;
    model.resizePhones(10);
    model.updatePhones();
    return model;
}

double ModelDocument::profileLength() const
{
    // Example: 10 geophones 10 m apart with shots 10 m off give 2 * 10 + 9 * 10 = 110 m.
    return 2 * shotOffset + (numGeophone - 1) * spacing;
}

double ModelDocument::layerDepth(double x, int k) const
{
    // This covers the half-space itself too, so its depth is halfSpaceThickness rather than a sum.
    // For k <= 0 the loop below does not run and 0 is returned.
    if (k >= layerCount())
        return halfSpaceThickness;
    double sum = 0;
    for (int i = 1; i <= k; ++i)
        sum += layers[i].thick(x, layers[i - 1].dipr());
    return sum;
}

void ModelDocument::resizePhones(int count)
{
    // A negative count becomes 0, leaving phones with only the unused entry 0.
    numGeophone = count < 0 ? 0 : count;
    phones.resize(static_cast<std::size_t>(numGeophone) + 1);
}

void ModelDocument::updatePhones()
{
    for (std::size_t i = 1; i < phones.size(); ++i)
        phones[i].x = shotOffset + static_cast<double>(i - 1) * spacing;
}

} // namespace quorvel
