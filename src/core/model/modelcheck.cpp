/*
 * Turns a model's first fault into a caution. checkModel walks the layers top down, stops at the
 * first fault it meets and pairs it with the text that modelFaultMessage gives for that fault.
 */
#include "core/model/modelcheck.h"

namespace quorvel {

std::string modelFaultMessage(ModelFault fault)
{
    switch (fault) {
    case ModelFault::TopLayerPinchesOut:
        return "The top layer pinches out within the model.";
    case ModelFault::InterfacesCross:
        return "The current model parameters produce a set of interfaces that cross one another within the "
               "range of the shots";
    case ModelFault::VelocityDecreases:
        return "Velocity decreases with depth at some point; a spurious line for the hidden layer will be on "
               "any "
               "plot";
    case ModelFault::None:
        break;
    }
    return {};
}

ModelCheck checkModel(const ModelDocument& model)
{
    // Every fault return goes through this lambda, so the message always belongs to the fault
    // returned.
    const auto fault = [](ModelFault f) { return ModelCheck{f, modelFaultMessage(f)}; };
    const int n = model.layerCount();
    if (n <= 1)
        return {};
    const double length = model.profileLength();
    const auto& layers = model.layers;
    // Layer 1's top is the flat surface, hence the dip 0. Only a positive dip lets its thickness
    // under the reverse shot go below 0.
    if (layers[1].dip > 0 && layers[1].thick(length, 0) < 0)
        return fault(ModelFault::TopLayerPinchesOut);
    for (int i = 2; i <= n; ++i) {
        if (layers[i].thick(length, layers[i - 1].dipr()) < 0)
            return fault(ModelFault::InterfacesCross);
        // Written as a negated less-than so that a NaN velocity also counts as a decrease.
        if (!(layers[i - 1].velocity < layers[i].velocity))
            return fault(ModelFault::VelocityDecreases);
    }
    return {};
}

} // namespace quorvel
