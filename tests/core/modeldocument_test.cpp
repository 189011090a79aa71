/*
 * Checks the layer record's own geometry and its travel-time crossovers, then the model document's
 * default spread, geophone count and layer depths. In these models index 0 of the layers vector
 * holds a placeholder velocity and layerCount() leaves it out, so layer 1 is the first real layer
 * and the last entry is the half-space. The spread keeps an unused record at index 0 too, so phone
 * k sits at index k. Depths are measured down from the surface, and a positive dip raises a base
 * toward larger x.
 */
#include "core/model/constants.h"
#include "core/model/modeldocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace quorvel {
namespace {

// Sets only thickness, velocity and dip; every other field keeps the default of a fresh layer.
layer makeLayer(double thickness, double velocity, double dip)
{
    layer l;
    l.thickness = thickness;
    l.velocity = velocity;
    l.dip = dip;
    return l;
}

TEST(LayerRecord, GeometryOfOneLayer)
{
    // dipr() turns the dip in degrees into radians: 45 gives pi/4.
    EXPECT_DOUBLE_EQ(makeLayer(0, 0, 45).dipr(), std::numbers::pi / 4);
    EXPECT_EQ(makeLayer(0, 0, 0).dipr(), 0);

    const layer dipping = makeLayer(10, 1000, 5);
    // At x = 0 the thickness is the layer's own 10 m, whatever the top's dip (the second argument,
    // in radians).
    EXPECT_EQ(dipping.thick(0, 0.3), 10);
    // The first argument is the depth of the top: 7 + 10 = 17 at x = 0.
    EXPECT_EQ(dipping.depth(7, 0), 17);
    // The base rises with the dip: 0 + 10 - 100 tan 5 deg = 10 - 8.7489 = 1.2511.
    EXPECT_NEAR(dipping.depth(0, 100), 1.2511, 1e-4);
    // Thickness between a base dipping 5 degrees and a top dipping 2 degrees, 50 m along.
    EXPECT_NEAR(dipping.thick(50, 2 * degreesToRadians),
                10 - 50 * std::tan(5 * degreesToRadians) + 50 * std::tan(2 * degreesToRadians), 1e-12);
}

TEST(LayerRecord, CrossOvers)
{
    // Forward lines t = x/1000 and t = 0.01 + x/2000 meet where x/2000 = 0.01, so x = 20 m and t =
    // 0.02 s; the reverse lines mirror them.
    layer a;
    a.forwardIntercept = 0;
    a.forwardSpeed = 1000;
    a.reverseIntercept = 0.01;
    a.reverseSpeed = 2000;
    layer b;
    b.forwardIntercept = 0.01;
    b.forwardSpeed = 2000;
    b.reverseIntercept = 0;
    b.reverseSpeed = 1000;

    const auto forward = a.ForwardCrossOver(b);
    ASSERT_TRUE(forward);
    EXPECT_NEAR(forward->distance, 20, 1e-9);
    EXPECT_NEAR(forward->time, 0.02, 1e-12);
    const auto reverse = b.ReverseCrossOver(a);
    ASSERT_TRUE(reverse);
    EXPECT_NEAR(reverse->distance, 20, 1e-9);

    // Equal speeds with different intercepts never meet, so no crossover is returned; a line
    // against itself gives distance 0 at its own intercept.
    layer parallel = a;
    parallel.forwardIntercept = 0.005;
    EXPECT_FALSE(a.ForwardCrossOver(parallel));
    const auto same = a.ForwardCrossOver(a);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->distance, 0);
    EXPECT_EQ(same->time, a.forwardIntercept);
}

TEST(ModelDocument, DefaultModelAndSpread)
{
    // The start spread has 10 geophones at offset 10 m and spacing 10 m: the last phone sits at 10
    // + 9 * 10 = 100, and the reverse shot at 110.
    ModelDocument model = ModelDocument::defaultModel();
    ASSERT_EQ(model.layerCount(), 1);
    EXPECT_EQ(model.layers[0].velocity, placeholderVelocity);
    EXPECT_EQ(model.layers[1].thickness, halfSpaceThickness);
    EXPECT_EQ(model.layers[1].velocity, 8000);
    ASSERT_EQ(model.phones.size(), 11u);
    EXPECT_EQ(model.phones[10].x, 100);
    EXPECT_EQ(model.profileLength(), 110);

    model.shotOffset = 10;
    model.spacing = 5;
    // Positions are checked only after both calls: 3 geophones from offset 10 at spacing 5 sit at
    // 10, 15 and 20, and the profile ends at 20 + 10 = 30.
    model.resizePhones(3);
    model.updatePhones();
    ASSERT_EQ(model.phones.size(), 4u);
    EXPECT_EQ(model.phones[1].x, 10);
    EXPECT_EQ(model.phones[2].x, 15);
    EXPECT_EQ(model.phones[3].x, 20);
    EXPECT_EQ(model.profileLength(), 30);
    EXPECT_EQ(model.profileLength() - model.phones[3].x, model.phones[1].x);
}

// The count is the smaller of numGeophone and the records past index 0: 12 against 10 records
// gives 10, and with no records at all it gives 0 - 1 = -1.
TEST(ModelDocument, PlacedGeophonesNeverExceedTheRecords)
{
    ModelDocument model = ModelDocument::defaultModel();
    EXPECT_EQ(model.placedGeophoneCount(), 10);
    model.numGeophone = 12; // a count changed before the records follow
    EXPECT_EQ(model.placedGeophoneCount(), 10);
    model.numGeophone = 4;
    EXPECT_EQ(model.placedGeophoneCount(), 4);
    model.phones.clear();
    EXPECT_EQ(model.placedGeophoneCount(), -1);
}

TEST(ModelDocument, LayerDepth)
{
    ModelDocument model = ModelDocument::defaultModel();
    // A layer index of 0 or below gives the surface, 0; an index past the last layer gives the
    // half-space's depth.
    EXPECT_EQ(model.layerDepth(0, 1), halfSpaceThickness); // the half-space alone
    EXPECT_EQ(model.layerDepth(50, 0), 0);
    EXPECT_EQ(model.layerDepth(50, -1), 0);

    // The layer goes in before the half-space, so it becomes layer 1 and the half-space becomes
    // layer 2.
    model.layers.insert(model.layers.begin() + 1, makeLayer(10, 1000, 0));
    for (double x : {0.0, 55.0, 110.0})
        EXPECT_DOUBLE_EQ(model.layerDepth(x, 1), 10);
    EXPECT_EQ(model.layerDepth(0, 2), halfSpaceThickness);
    EXPECT_EQ(model.layerDepth(0, 7), halfSpaceThickness);

    model.layers[1].dip = 5;
    model.layers.insert(model.layers.begin() + 2, makeLayer(20, 2000, -3));
    // Layer 1 is now dipping 5 degrees: 10 - 100 tan 5 deg = 1.2511.
    EXPECT_NEAR(model.layerDepth(100, 1), 1.2511, 1e-4);
    // The base of layer 2 at x: 30 - x tan(-3 deg), whatever layer 1's dip.
    EXPECT_NEAR(model.layerDepth(100, 2), 30 + 100 * std::tan(3 * degreesToRadians), 1e-9);
}

} // namespace
} // namespace quorvel
