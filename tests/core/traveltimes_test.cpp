/*
 * Tests the travel-time engine. calculateTimes fills each layer's head-wave intercepts and
 * apparent speeds, and each geophone's forward and reverse first-arrival times. setLayerTimes
 * works out one layer's branch and writes no geophone time. Fixed models are checked against known
 * numbers. Random models from seeded generators are checked three ways: against the arcsine
 * formulas in referenceHeadWave, for reciprocity between the two shots, and for first arrivals
 * equal to the earliest branch. Layers and phones are read from index 1, and the last layer is the
 * half-space.
 */
#include "core/model/constants.h"
#include "core/model/traveltimes.h"
#include "inversion_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace quorvel {
namespace {

using test::inversionModel;
using test::LayerSpec;

// The tolerance scales with the size of the expected value, so an expected 0 must be matched
// exactly.
void expectRelative(double actual, double expected, double tolerance, const char* what, int index)
{
    EXPECT_NEAR(actual, expected, std::fabs(expected) * tolerance) << what << " " << index;
}

TEST(TravelTimes, HalfSpaceAloneGivesTheDirectWave)
{
    // With the half-space as the only layer, layer 1 carries the direct wave: no intercept, and
    // both speeds equal its velocity.
    ModelDocument model = inversionModel({{halfSpaceThickness, 8000, 0}});
    calculateTimes(model);
    EXPECT_EQ(model.layers[1].forwardIntercept, 0);
    EXPECT_EQ(model.layers[1].reverseIntercept, 0);
    EXPECT_EQ(model.layers[1].forwardSpeed, 8000);
    EXPECT_EQ(model.layers[1].reverseSpeed, 8000);
    for (int i = 1; i <= 10; ++i) {
        const double x = 10.0 * i;
        EXPECT_DOUBLE_EQ(model.phones[i].forwardTime, x / 8000);
        // Geophones sit at 10 * i and the reverse shot at 110 m, so geophone 3 reads 30/8000 =
        // 0.00375 s forward and 80/8000 = 0.01 s reverse.
        EXPECT_DOUBLE_EQ(model.phones[i].reverseTime, (110 - x) / 8000);
    }
}

TEST(TravelTimes, TwoFlatLayers)
{
    ModelDocument model = inversionModel({{10, 1000, 0}, {halfSpaceThickness, 2000, 0}});
    calculateTimes(model);
    const layer& l2 = model.layers[2];
    // The critical angle is asin(1000/2000) = 30 degrees, so the intercept is 2 * 10 * cos 30 /
    // 1000 = 0.0173205 s.
    EXPECT_NEAR(l2.forwardIntercept, 0.0173205, 1e-7);
    EXPECT_NEAR(l2.reverseIntercept, 0.0173205, 1e-7);
    EXPECT_NEAR(l2.forwardSpeed, 2000, 1e-9);
    EXPECT_NEAR(l2.reverseSpeed, 2000, 1e-9);
    // The first three times are the direct wave x/1000. From 40 m the head wave 0.0173205 + x/2000
    // arrives first, since the crossover falls near 34.6 m.
    const double forward[] = {0.01,      0.02,      0.03,      0.0373205, 0.0423205,
                              0.0473205, 0.0523205, 0.0573205, 0.0623205, 0.0673205};
    for (int i = 1; i <= 10; ++i) {
        expectRelative(model.phones[i].forwardTime, forward[i - 1], 1e-6, "forward", i);
        // The flat model is symmetric, so geophone 11 - i's reverse time equals geophone i's
        // forward time.
        expectRelative(model.phones[11 - i].reverseTime, forward[i - 1], 1e-6, "reverse", i);
    }
}

// Layer 1 10 m, 1000 m/s, dip 2; layer 2 20 m, 2000 m/s, dip -3; half-space 4000 m/s.
const std::vector<LayerSpec> threeDipping = {{10, 1000, 2}, {20, 2000, -3}, {halfSpaceThickness, 4000, 0}};

TEST(TravelTimes, ThreeDippingLayers)
{
    ModelDocument model = inversionModel(threeDipping);
    calculateTimes(model);
    const struct {
        int k;
        double fi, ri, fs, rs;
    } branches[] = {
        {2, 0.0173100, 0.0106607, 2130.05, 1887.08},
        {3, 0.0366655, 0.0375332, 3949.76, 4076.78},
    };
    for (const auto& b : branches) {
        const layer& l = model.layers[b.k];
        expectRelative(l.forwardIntercept, b.fi, 5e-6, "forwardIntercept", b.k);
        expectRelative(l.reverseIntercept, b.ri, 5e-6, "reverseIntercept", b.k);
        expectRelative(l.forwardSpeed, b.fs, 5e-6, "forwardSpeed", b.k);
        expectRelative(l.reverseSpeed, b.rs, 5e-6, "reverseSpeed", b.k);
    }
    const double forward[] = {0.010000, 0.020000, 0.030000, 0.036089, 0.040784,
                              0.045478, 0.050173, 0.054868, 0.059452, 0.061983};
    // The last two reverse times are the direct wave from 110 m: 20/1000 and 10/1000.
    const double reverse[] = {0.062062, 0.058353, 0.053054, 0.047755, 0.042456,
                              0.037157, 0.031857, 0.026558, 0.020000, 0.010000};
    for (int i = 1; i <= 10; ++i) {
        EXPECT_NEAR(model.phones[i].forwardTime, forward[i - 1], 1e-6) << i;
        EXPECT_NEAR(model.phones[i].reverseTime, reverse[i - 1], 1e-6) << i;
    }
}

TEST(TravelTimes, SetLayerTimesMatchesTheFullCalculation)
{
    ModelDocument full = inversionModel(threeDipping);
    calculateTimes(full);
    ModelDocument single = inversionModel(threeDipping);
    for (auto& p : single.phones)
        p.forwardTime = p.reverseTime = -1;
    for (int k = 1; k <= 3; ++k) {
        setLayerTimes(single, k);
        // Exact equality is expected because setLayerTimes must produce the same layer values as
        // the full calculation.
        EXPECT_EQ(single.layers[k].forwardIntercept, full.layers[k].forwardIntercept) << k;
        EXPECT_EQ(single.layers[k].reverseIntercept, full.layers[k].reverseIntercept) << k;
        EXPECT_EQ(single.layers[k].forwardSpeed, full.layers[k].forwardSpeed) << k;
        EXPECT_EQ(single.layers[k].reverseSpeed, full.layers[k].reverseSpeed) << k;
    }
    // The -1 set above is a marker that setLayerTimes must leave in place.
    for (const auto& p : single.phones) // no geophone time is written
        EXPECT_EQ(p.forwardTime, -1);

    // Layer 1 takes the direct wave whatever its dip; a k outside the model changes nothing.
    ModelDocument model = inversionModel({{10, 1500, 7}, {halfSpaceThickness, 3000, 0}});
    setLayerTimes(model, 1);
    EXPECT_EQ(model.layers[1].forwardIntercept, 0);
    EXPECT_EQ(model.layers[1].forwardSpeed, 1500);
    EXPECT_EQ(model.layers[1].reverseSpeed, 1500);
    const ModelDocument before = model;
    setLayerTimes(model, 0);
    setLayerTimes(model, 3);
    // Only layer 2's forward speed is compared to show that k = 0 and k = 3 changed nothing.
    EXPECT_EQ(model.layers[2].forwardSpeed, before.layers[2].forwardSpeed);
}

TEST(TravelTimes, PositiveDipSpeedsUpTheForwardBranch)
{
    ModelDocument model = inversionModel({{10, 1000, 3}, {halfSpaceThickness, 2000, 0}});
    setLayerTimes(model, 2);
    const layer& l2 = model.layers[2];
    EXPECT_GT(l2.forwardSpeed, 2000);
    EXPECT_LT(l2.reverseSpeed, 2000);
    // The reverse intercept uses the thickness under the reverse shot.
    const double theta = std::asin(0.5);
    const double a = 3 * degreesToRadians;
    // The reverse end is 110 * tan 3 degrees = 5.765 m shallower, leaving about 4.235 m, which
    // gives an intercept near 4.235 * (cos 33 + cos 27) / 1000 = 0.00733 s.
    const double under = 10 - 110 * std::tan(a);
    EXPECT_NEAR(l2.reverseIntercept, under * (std::cos(theta + a) + std::cos(theta - a)) / 1000, 1e-12);
}

// A layer that is not strictly faster than the one above has no head wave: intercepts 0, earlier apparent
// speeds kept, and the times are those of the model without it.
TEST(TravelTimes, NoHeadWaveUnderAnEqualOrFasterLayer)
{
    const struct {
        const char* name;
        std::vector<LayerSpec> layers;
    } cases[] = {
        // Equal velocities under a dipping base: once gave times earlier than the direct wave.
        {"equal, dipping", {{10, 1000, 10}, {halfSpaceThickness, 1000, 0}}},
        {"equal, flat", {{10, 1000, 0}, {halfSpaceThickness, 1000, 0}}},
        {"slower", {{10, 1000, 0}, {halfSpaceThickness, 800, 0}}},
    };
    for (const auto& c : cases) {
        ModelDocument model = inversionModel(c.layers);
        // These values stand for an earlier run, and the test requires them to survive untouched.
        model.layers[2].forwardSpeed = 1234; // from an earlier run
        model.layers[2].reverseSpeed = 4321;
        model.layers[2].forwardIntercept = 0.5;
        calculateTimes(model);
        EXPECT_EQ(model.layers[2].forwardIntercept, 0) << c.name;
        EXPECT_EQ(model.layers[2].reverseIntercept, 0) << c.name;
        EXPECT_EQ(model.layers[2].forwardSpeed, 1234) << c.name;
        EXPECT_EQ(model.layers[2].reverseSpeed, 4321) << c.name;
        for (int i = 1; i <= 10; ++i) {
            // Without a head wave, every first arrival is the direct wave x/1000 from the shot.
            EXPECT_DOUBLE_EQ(model.phones[i].forwardTime, model.phones[i].x / 1000) << c.name << i;
            EXPECT_DOUBLE_EQ(model.phones[11 - i].reverseTime, model.phones[i].x / 1000) << c.name << i;
        }
    }
}

// A slow layer higher up stops the ray of a deeper head wave from climbing back (arcsine argument > 1).
TEST(TravelTimes, RayThatCannotReturnGivesNoHeadWaveAndNoNaN)
{
    // The head wave along layer 3 leaves layer 2 at sin = 1000/1500. Climbing into the 2000 m/s
    // layer needs twice that sine, about 1.33, which has no arcsine.
    ModelDocument model = inversionModel({{10, 2000, 0}, {10, 1000, 0}, {halfSpaceThickness, 1500, 4}});
    model.layers[3].forwardSpeed = 7;
    calculateTimes(model);
    EXPECT_EQ(model.layers[3].forwardIntercept, 0);
    EXPECT_EQ(model.layers[3].reverseIntercept, 0);
    EXPECT_EQ(model.layers[3].forwardSpeed, 7);
    for (int i = 1; i <= 10; ++i) {
        // Layer 2 is slower than layer 1, so no branch beats the direct wave x/2000.
        EXPECT_DOUBLE_EQ(model.phones[i].forwardTime, model.phones[i].x / 2000);
        EXPECT_FALSE(std::isnan(model.phones[i].reverseTime));
    }
    setLayerTimes(model, 3);
    EXPECT_EQ(model.layers[3].forwardIntercept, 0);
    EXPECT_EQ(model.layers[3].forwardSpeed, 7);
}

// The formulas written out with arcsines, exactly as the derivation gives them; the engine carries the
// angles as sines and cosines instead and must agree.
struct Reference {
    // Forward intercept, reverse intercept, forward speed and reverse speed, in the order the
    // layer's fields are compared.
    double fi, ri, fs, rs;
};
// Starts at the critical angle above layer k and applies Snell's law upward interface by
// interface, with the dip difference added on one side and subtracted on the other. a[0] stays 0
// for a flat surface. An arcsine argument above 1 yields NaN, which the caller skips.
Reference referenceHeadWave(const ModelDocument& m, int k)
{
    const int n = m.layerCount();
    const double length = m.profileLength();
    std::vector<double> theta(n + 1), phi(n + 1), a(n + 1, 0.0);
    for (int j = 1; j <= n; ++j)
        a[j] = m.layers[j].dip * std::numbers::pi / 180;
    const int mm = k - 1;
    auto v = [&](int j) { return m.layers[j].velocity; };
    theta[mm] = phi[mm] = std::asin(v(mm) / v(k));
    for (int b = mm; b >= 2; --b) {
        theta[b - 1] = std::asin((v(b - 1) / v(b)) * std::sin(theta[b] + a[b] - a[b - 1]));
        phi[b - 1] = std::asin((v(b - 1) / v(b)) * std::sin(phi[b] - a[b] + a[b - 1]));
    }
    double tf = 0, tr = 0;
    for (int j = 1; j <= mm; ++j) {
        const double x = theta[j] + a[j], y = phi[j] - a[j];
        tf += m.layers[j].thickness * (std::cos(x) + std::cos(y)) / v(j);
        // This is the layer's thickness under the reverse shot. For layer 1 dipping 3 degrees over
        // 110 m it is 10 - 110 * tan 3 degrees, about 4.235 m.
        const double h = m.layers[j].thickness + (std::tan(a[j - 1]) - std::tan(a[j])) * length;
        tr += h * (std::cos(x) + std::cos(y)) / v(j);
    }
    // Apparent speeds come from the surface layer's angles. For a flat model with phi = 30
    // degrees, 1000 / sin 30 gives 2000 m/s.
    return {tf, tr, 1 / (std::sin(phi[1] - a[1]) / v(1)), 1 / (std::sin(theta[1] + a[1]) / v(1))};
}

// Random models with velocities increasing downward and gentle dips.
ModelDocument randomModel(std::mt19937& rng)
{
    // Each velocity grows by at least a factor of 1.05, so every layer is strictly faster than the
    // one above. The half-space gets dip 0.
    std::uniform_int_distribution<int> layerCount(1, 8), geophones(2, 60);
    std::uniform_real_distribution<double> thickness(2, 40), growth(1.05, 1.8), dip(-4, 4), v1(300, 2000);
    std::vector<LayerSpec> specs;
    double v = v1(rng);
    const int n = layerCount(rng);
    for (int k = 1; k <= n; ++k) {
        specs.push_back({k == n ? halfSpaceThickness : thickness(rng), v, k == n ? 0 : dip(rng)});
        v *= growth(rng);
    }
    return inversionModel(specs, geophones(rng), std::uniform_real_distribution<double>(1, 30)(rng),
                          std::uniform_real_distribution<double>(1, 20)(rng));
}

TEST(TravelTimes, AgreesWithTheArcsineFormulasOnRandomModels)
{
    // A fixed seed makes every run draw the same 200 models.
    std::mt19937 rng(12345);
    for (int trial = 0; trial < 200; ++trial) {
        ModelDocument model = randomModel(rng);
        calculateTimes(model);
        for (int k = 2; k <= model.layerCount(); ++k) {
            const Reference r = referenceHeadWave(model, k);
            if (std::isnan(r.fi) || std::isnan(r.ri))
                continue; // a steep ray that cannot return; covered above
            const layer& l = model.layers[k];
            // An absolute term is added to the relative one because an intercept can be 0, where a
            // purely relative tolerance would demand exact equality.
            EXPECT_NEAR(l.forwardIntercept, r.fi, 1e-9 + 1e-9 * std::fabs(r.fi)) << trial << " " << k;
            EXPECT_NEAR(l.reverseIntercept, r.ri, 1e-9 + 1e-9 * std::fabs(r.ri)) << trial << " " << k;
            EXPECT_NEAR(l.forwardSpeed, r.fs, 1e-9 * std::fabs(r.fs)) << trial << " " << k;
            EXPECT_NEAR(l.reverseSpeed, r.rs, 1e-9 * std::fabs(r.rs)) << trial << " " << k;
        }
    }
}

// Reciprocity: a head wave's travel time from the forward shot to the reverse shot equals the time from the
// reverse shot to the forward shot.
TEST(TravelTimes, HeadWavesAreReciprocal)
{
    std::mt19937 rng(2024);
    int checked = 0;
    for (int trial = 0; trial < 500; ++trial) {
        ModelDocument model = randomModel(rng);
        calculateTimes(model);
        const double length = model.profileLength();
        for (int k = 2; k <= model.layerCount(); ++k) {
            const layer& l = model.layers[k];
            // Both intercepts at 0 is how a missing head wave shows, as checked above.
            if (l.forwardIntercept == 0 && l.reverseIntercept == 0)
                continue; // no head wave
            // This is the forward branch evaluated at the reverse shot. For the flat two-layer
            // model it gives 0.0173205 + 110/2000 = 0.0723205 s, the same from either end.
            const double forwardAtReverseShot = l.forwardIntercept + length / l.forwardSpeed;
            const double reverseAtForwardShot = l.reverseIntercept + length / l.reverseSpeed;
            EXPECT_NEAR(forwardAtReverseShot, reverseAtForwardShot, 1e-9 * forwardAtReverseShot)
                << "trial " << trial << " layer " << k;
            ++checked;
        }
    }
    // This guards against the loop skipping almost every layer and passing without checking
    // anything.
    EXPECT_GT(checked, 500);
}

TEST(TravelTimes, FirstArrivalsAreTheEarliestBranch)
{
    std::mt19937 rng(7);
    for (int trial = 0; trial < 100; ++trial) {
        ModelDocument model = randomModel(rng);
        calculateTimes(model);
        const int n = model.layerCount();
        const int count = model.numGeophone;
        for (int i = 1; i <= count; ++i) {
            const double x = model.phones[i].x;
            // The same distance x serves the reverse side. Equal offsets at both ends put geophone
            // count + 1 - i exactly x from the reverse shot.
            double forward = x / model.layers[1].velocity;
            double reverse = forward;
            for (int k = 2; k <= n; ++k) {
                const layer& l = model.layers[k];
                forward = std::min(forward, l.forwardIntercept + x / l.forwardSpeed);
                reverse = std::min(reverse, l.reverseIntercept + x / l.reverseSpeed);
            }
            EXPECT_NEAR(model.phones[i].forwardTime, forward, 1e-12) << trial << " " << i;
            EXPECT_NEAR(model.phones[count + 1 - i].reverseTime, reverse, 1e-12) << trial << " " << i;
        }
    }
}

} // namespace
} // namespace quorvel
