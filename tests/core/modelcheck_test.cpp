#include "core/model/constants.h"
#include "core/model/modelcheck.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorvel {
namespace {

struct LayerSpec {
    double thickness, velocity, dip;
};

// The standard spread: 10 geophones, offset and spacing 10 m, reverse shot at 110 m.
ModelDocument makeModel(const std::vector<LayerSpec>& specs)
{
    ModelDocument model = ModelDocument::defaultModel();
    model.layers.resize(1);
    for (const auto& s : specs) {
        layer l;
        l.thickness = s.thickness;
        l.velocity = s.velocity;
        l.dip = s.dip;
        model.layers.push_back(l);
    }
    return model;
}

TEST(ModelCheck, FindsTheFirstFaultTopDown)
{
    constexpr double hs = halfSpaceThickness;
    const struct {
        const char* name;
        std::vector<LayerSpec> layers;
        ModelFault fault;
    } cases[] = {
        {"half-space alone", {{hs, 300, 0}}, ModelFault::None},
        {"increasing velocities", {{10, 1000, 2}, {20, 2000, -3}, {hs, 4000, 0}}, ModelFault::None},
        // 10 - 110 tan 10 deg < 0
        {"top layer pinches out", {{10, 1000, 10}, {hs, 2000, 0}}, ModelFault::TopLayerPinchesOut},
        // 10 - 110 tan 5 deg = 0.38 m
        {"top layer thin but present", {{10, 1000, 5}, {hs, 2000, 0}}, ModelFault::None},
        // A negative dip thins layer 1 toward the forward shot only: not the top-layer test.
        {"top layer dipping the other way", {{10, 1000, -10}, {hs, 2000, 0}}, ModelFault::None},
        // Layer 2's base rises 110 tan 20 deg = 40 m while its top sinks 110 tan 5 deg = 9.6 m.
        {"crossing interfaces", {{10, 1000, -5}, {20, 2000, 20}, {hs, 3000, 0}}, ModelFault::InterfacesCross},
        {"equal velocities", {{10, 1000, 0}, {hs, 1000, 0}}, ModelFault::VelocityDecreases},
        {"slower layer below", {{10, 2000, 0}, {hs, 1000, 0}}, ModelFault::VelocityDecreases},
        // The velocity fault at layer 2 is met before the crossing at layer 3.
        {"velocity before crossing",
         {{10, 2000, 0}, {10, 1000, -5}, {10, 3000, 20}, {hs, 4000, 0}},
         ModelFault::VelocityDecreases},
    };
    for (const auto& c : cases) {
        const ModelCheck check = checkModel(makeModel(c.layers));
        EXPECT_EQ(check.fault, c.fault) << c.name;
        EXPECT_EQ(check.ok(), c.fault == ModelFault::None) << c.name;
        EXPECT_EQ(check.message, modelFaultMessage(c.fault)) << c.name;
    }
}

TEST(ModelCheck, Messages)
{
    EXPECT_EQ(modelFaultMessage(ModelFault::TopLayerPinchesOut),
              "The top layer pinches out within the model.");
    EXPECT_EQ(
        modelFaultMessage(ModelFault::InterfacesCross),
        "The current model parameters produce a set of interfaces that cross one another within the range "
        "of the shots");
    EXPECT_EQ(modelFaultMessage(ModelFault::VelocityDecreases),
              "Velocity decreases with depth at some point; a spurious line for the hidden layer will be on "
              "any plot");
    EXPECT_EQ(modelFaultMessage(ModelFault::None), "");
    EXPECT_STREQ(modelCleanMessage, "Model is now free of crossing boundaries and velocity inversions");
}

} // namespace
} // namespace quorvel
