#include "core/inversion/inversion.h"
#include "core/inversion/linefits.h"
#include "core/model/constants.h"
#include "core/model/traveltimes.h"
#include "inversion_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace quorvel {
namespace {

using test::inversionModel;
using test::LayerSpec;
using test::lineList;
using test::Segment;

const PlotUnits metresMs{1, 0.001, false, 5000};

bool sameLayers(const ModelDocument& a, const ModelDocument& b)
{
    if (a.layers.size() != b.layers.size())
        return false;
    for (std::size_t k = 0; k < a.layers.size(); ++k) {
        const layer& x = a.layers[k];
        const layer& y = b.layers[k];
        if (x.thickness != y.thickness || x.velocity != y.velocity || x.dip != y.dip ||
            x.forwardIntercept != y.forwardIntercept || x.reverseIntercept != y.reverseIntercept ||
            x.forwardSpeed != y.forwardSpeed || x.reverseSpeed != y.reverseSpeed)
            return false;
    }
    return true;
}

// The true lines (m, ms, unreduced) of two flat layers: 1000 m/s over 2000 m/s, 10 m thick, on a
// profile of 110 m.
std::vector<Segment> twoFlatLayers()
{
    const double t = 17.3205080757; // 2 * 10 * cos 30 degrees / 1000 m/s, in ms
    return {{0, 0, 110, 110}, {0, 110, 110, 0}, {0, t, 110, t + 55}, {0, t + 55, 110, t}};
}

TEST(Inversion, OneLayerBecomesTheHalfSpace)
{
    ModelDocument model = inversionModel({{10, 500, 3}, {halfSpaceThickness, 900, 0}});
    const ModelDocument before = model;
    // 2000 m/s forward and 2200 m/s reverse: the half-space gets the mean.
    const auto result = invertLineFits(lineList({{0, 0, 110, 55}, {0, 50, 110, 0}}), model, metresMs);
    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_DOUBLE_EQ(model.layers[1].velocity, 2100);
    EXPECT_EQ(model.layers[1].dip, 0);
    EXPECT_EQ(model.layers[1].thickness, halfSpaceThickness);
    EXPECT_EQ(model.layers[1].forwardIntercept, 0);
    // The model has exactly the layers of the lines; the placeholder stays.
    EXPECT_EQ(model.layers.size(), 2u);
    EXPECT_EQ(model.layers[0].velocity, before.layers[0].velocity);
}

TEST(Inversion, TheModelGetsExactlyTheLayersOfTheLines)
{
    // Three layers on the plot, four in the model (a layer added since the lines were laid): the
    // result is the lines' three-layer model, its half-space last, nothing of the old model below.
    ModelDocument threeLayers = inversionModel({{10, 800, 1}, {20, 1500, -2}, {halfSpaceThickness, 4000, 0}});
    calculateTimes(threeLayers);
    LineList lines;
    resetLineFits(lines, threeLayers, metresMs, {0, 110, 0, 1e6}, LineFitColours{});
    ModelDocument model =
        inversionModel({{10, 800, 1}, {20, 1500, -2}, {25, 4000, 0}, {halfSpaceThickness, 6000, 0}});
    const auto result = invertLineFits(lines, model, metresMs);
    ASSERT_TRUE(result.ok()) << result.message;
    ASSERT_EQ(model.layerCount(), 3);
    EXPECT_EQ(model.layers[3].thickness, halfSpaceThickness);
    EXPECT_NEAR(model.layers[3].velocity, 4000, 1e-6);
    EXPECT_NEAR(model.layers[2].thickness, 20, 1e-7);

    // Fewer layers in the model than on the plot: it grows to the lines' count.
    ModelDocument one = inversionModel({{halfSpaceThickness, 8000, 0}});
    ASSERT_TRUE(invertLineFits(lines, one, metresMs).ok());
    EXPECT_EQ(one.layerCount(), 3);
}

TEST(Inversion, TwoFlatLayers)
{
    ModelDocument model = inversionModel({{halfSpaceThickness, 8000, 0}});
    const auto result = invertLineFits(lineList(twoFlatLayers()), model, metresMs);
    ASSERT_TRUE(result.ok()) << result.message;
    ASSERT_EQ(model.layers.size(), 3u); // grown to the two layers of the plot
    EXPECT_NEAR(model.layers[1].velocity, 1000, 1e-9);
    EXPECT_NEAR(model.layers[1].dip, 0, 1e-12);
    EXPECT_NEAR(model.layers[1].thickness, 10, 1e-8);
    EXPECT_NEAR(model.layers[2].velocity, 2000, 1e-9);
    EXPECT_EQ(model.layers[2].thickness, halfSpaceThickness);
    EXPECT_EQ(model.layers[2].dip, 0);
}

// Level interfaces come back level: the lines laid from a model without dips give dips of exactly 0, not
// rounding remainders such as -1.59e-15 degrees, whatever the units and reduction of the plot.
TEST(Inversion, LevelInterfacesComeBackWithoutDip)
{
    const PlotUnits units[] = {
        metresMs, {1000, 1, false, 5000}, {1, 0.001, true, 2500}, {1000, 0.001, true, 8000}};
    const std::vector<std::vector<LayerSpec>> models = {
        {{10, 1000, 0}, {halfSpaceThickness, 2000, 0}},
        {{4.1, 333.3, 0}, {17.9, 1234.5, 0}, {halfSpaceThickness, 5555.5, 0}},
        {{3, 300, 0}, {7, 700, 0}, {11, 1100, 0}, {23, 2300, 0}, {halfSpaceThickness, 4700, 0}},
    };
    int nonZero = 0;
    for (const PlotUnits& u : units)
        for (const auto& specs : models) {
            ModelDocument model = inversionModel(specs);
            calculateTimes(model);
            const double R = reverseShotX(model, u.distanceUnit);
            LineList lines;
            resetLineFits(lines, model, u, {0, R, 0, 1e6}, LineFitColours{});
            ModelDocument inverted = model;
            const auto result = invertLineFits(lines, inverted, u);
            ASSERT_TRUE(result.ok()) << result.message;
            for (int k = 1; k < inverted.layerCount(); ++k) {
                EXPECT_NEAR(inverted.layers[k].thickness, specs[k - 1].thickness, 1e-7);
                nonZero += inverted.layers[k].dip != 0;
                EXPECT_EQ(inverted.layers[k].dip, 0) << "layer " << k << " of " << specs.size();
            }
        }
    EXPECT_EQ(nonZero, 0);
}

TEST(Inversion, DipFollowsTheSlownessesOfTheHeadWave)
{
    const struct {
        double forwardSlope, reverseSlope;
        int dipSign;
    } cases[] = {
        {0.5, -0.5, 0},
        {0.45, -0.55, 1}, // up-dip forward branch: the base deepens toward the forward shot
        {0.55, -0.45, -1},
    };
    for (const auto& c : cases) {
        std::vector<Segment> lines = twoFlatLayers();
        lines[2].yr = lines[2].yl + 110 * c.forwardSlope;
        lines[3].yl = lines[2].yr; // reciprocal times agree
        lines[3].yr = lines[3].yl + 110 * c.reverseSlope;
        const auto result = solveLineFits(lineList(lines), inversionModel({{1, 1, 0}}), metresMs);
        ASSERT_TRUE(result.ok()) << result.message;
        const double dip = result.layers[1].dip;
        EXPECT_EQ((dip > 1e-12) - (dip < -1e-12), c.dipSign) << c.forwardSlope;
    }
}

// The same true lines drawn on a plot in other units, or reduced: x in metres / dU, t in seconds /
// tU less each end's distance from its own shot / V.
std::vector<Segment> onPlot(const std::vector<Segment>& trueMetresMs, double R, const PlotUnits& u)
{
    std::vector<Segment> out;
    for (std::size_t i = 0; i < trueMetresMs.size(); ++i) {
        const bool forward = i % 2 == 0;
        const auto plotTime = [&](double x, double tMs) {
            const double d = forward ? x : R - x;
            return (tMs * 0.001 - (u.useReduction ? d / u.reductionVelocity : 0)) / u.timeUnit;
        };
        const Segment& s = trueMetresMs[i];
        out.push_back(
            {s.xl / u.distanceUnit, plotTime(s.xl, s.yl), s.xr / u.distanceUnit, plotTime(s.xr, s.yr)});
    }
    return out;
}

TEST(Inversion, UnitsAndReductionDoNotChangeTheModel)
{
    std::vector<Segment> lines = twoFlatLayers();
    lines[2].yr = lines[2].yl + 110 * 0.45; // a dipping base
    lines[3].yl = lines[2].yr;
    lines[3].yr = lines[3].yl - 110 * 0.55;
    const ModelDocument spread = inversionModel({{1, 1, 0}});
    const auto reference = solveLineFits(lineList(lines), spread, metresMs);
    ASSERT_TRUE(reference.ok()) << reference.message;
    for (const PlotUnits u : {PlotUnits{1000, 1, false, 5000}, PlotUnits{1, 0.001, true, 5000},
                              PlotUnits{1000, 1, true, 3000}, PlotUnits{1000, 0.001, false, 0}}) {
        const auto result = solveLineFits(lineList(onPlot(lines, 110, u)), spread, u);
        ASSERT_TRUE(result.ok()) << result.message;
        for (int k = 1; k <= 2; ++k) {
            const layer& a = result.layers[k];
            const layer& b = reference.layers[k];
            EXPECT_NEAR(a.velocity, b.velocity, b.velocity * 1e-12)
                << u.distanceUnit << " " << u.useReduction;
            EXPECT_NEAR(a.thickness, b.thickness, 1e-9) << u.distanceUnit << " " << u.useReduction;
            EXPECT_NEAR(a.dip, b.dip, 1e-10) << u.distanceUnit << " " << u.useReduction;
        }
    }
}

TEST(Inversion, AFailedCheckLeavesTheModelAsItWas)
{
    const std::string layerText = "Inverting these lines results in layer ";
    std::vector<Segment> decreasing = twoFlatLayers();
    decreasing[2].yr = decreasing[2].yl + 110 * 1.5; // 2F steeper than 1F
    std::vector<Segment> reciprocity = twoFlatLayers();
    reciprocity[3].yl += 20;
    reciprocity[3].yr += 20;
    std::vector<Segment> negative = twoFlatLayers();
    negative[2].yl = -17.3205080757; // an intercept below 0: a layer of -10 m under both shots
    negative[2].yr = negative[2].yl + 55;
    negative[3].yr = -17.3205080757;
    negative[3].yl = negative[3].yr + 55;
    std::vector<Segment> level = {{0, 10, 110, 10}, {0, 10, 110, 10}}; // infinite velocity
    std::vector<Segment> point = twoFlatLayers(); // 1F shrunk to a point: no slope at all
    point[0] = {5, 5, 5, 5};
    std::vector<Segment> sameSlopes = twoFlatLayers(); // critical angle 90 degrees
    sameSlopes[2] = {0, 17.3, 110, 127.3};
    sameSlopes[3] = {0, 127.3, 110, 17.3};
    const struct {
        const char* what;
        std::vector<Segment> lines;
        std::string message;
    } cases[] = {
        {"decreasing", decreasing,
         "You have apparent velocities decreasing with depth into layer 2.  Cannot invert. Check that 1F "
         "steeper than 2F steeper than 3F, etc."},
        {"reciprocity", reciprocity,
         "You have violated reciprocity.  Travel time from shot 1 to 2 is more than 15% different from time "
         "from shot 2 to 1.  Cannot solve"},
        {"negative", negative, layerText + "1 having a negative layer thickness everywhere."},
        {"level", level, layerText + "1 having no valid velocity, thickness or dip.  Cannot invert."},
        {"point", point, layerText + "1 having no valid velocity, thickness or dip.  Cannot invert."},
        {"same slopes", sameSlopes,
         layerText + "2 having no valid velocity, thickness or dip.  Cannot invert."},
        {"no lines", {}, "There are no line fits to invert."},
    };
    for (const auto& c : cases) {
        ModelDocument model = inversionModel({{10, 500, 2}, {20, 800, -1}, {halfSpaceThickness, 3000, 0}});
        calculateTimes(model);
        const ModelDocument before = model;
        const auto result = invertLineFits(lineList(c.lines), model, metresMs);
        EXPECT_EQ(result.message, c.message) << c.what;
        EXPECT_TRUE(sameLayers(model, before)) << c.what;
    }
}

// A random model with velocities increasing with depth and gentle dips, which the engine gives a
// head wave along the top of every layer below the first with apparent speeds increasing with depth
// on both branches (dips can reverse their order), and which stays at least 1 m thick under both
// shots.
ModelDocument randomModel(std::mt19937& random, int n)
{
    std::uniform_real_distribution<double> thickness(3, 25), factor(1.3, 2.2), dip(-4, 4), v1(250, 1500);
    for (;;) {
        std::vector<LayerSpec> specs;
        double v = v1(random);
        for (int k = 1; k <= n; ++k) {
            specs.push_back({k < n ? thickness(random) : halfSpaceThickness, v, k < n ? dip(random) : 0});
            v *= factor(random);
        }
        ModelDocument model = inversionModel(specs, 24, 5, 5);
        calculateTimes(model);
        bool usable = true;
        const double L = model.profileLength();
        for (int k = 1; k < n; ++k)
            usable = usable && model.layers[k].thick(L, model.layers[k - 1].dipr()) > 1 &&
                     model.layers[k + 1].forwardIntercept > 0 &&
                     model.layers[k + 1].forwardSpeed > model.layers[k].forwardSpeed &&
                     model.layers[k + 1].reverseSpeed > model.layers[k].reverseSpeed;
        if (usable)
            return model;
    }
}

// The line fits that a model predicts, inverted without editing, give back that model: the
// inversion undoes the engine's head-wave formulas exactly, whatever the display units, the
// reduction, and the clipping of the lines at the top of the plot (which moves ends along the lines).
TEST(Inversion, PredictedLinesGiveBackTheirModel)
{
    const LineFitColours colours{};
    const struct {
        PlotUnits units;
        double topFraction; // y_Max as a fraction of the latest forward time on the plot
    } settings[] = {
        {{1, 0.001, false, 5000}, 10},
        {{1000, 1, false, 5000}, 0.6},
        {{1, 0.001, true, 2500}, 0.5},
        {{1000, 0.001, true, 8000}, 10},
    };
    std::mt19937 random(20261212);
    int checked = 0;
    for (int n = 1; n <= 7; ++n)
        for (int round = 0; round < 6; ++round)
            for (const auto& s : settings) {
                const ModelDocument model = randomModel(random, n);
                const double R = reverseShotX(model, s.units.distanceUnit);
                double latest = 0;
                for (int i = 1; i <= model.numGeophone; ++i)
                    latest = std::max(latest, model.phones[i].forwardTime / s.units.timeUnit);
                LineList lines;
                resetLineFits(lines, model, s.units, {0, R, 0, latest * s.topFraction}, colours);

                ModelDocument inverted = model;
                const auto result = invertLineFits(lines, inverted, s.units);
                ASSERT_TRUE(result.ok()) << result.message << " n " << n;
                ASSERT_EQ(inverted.layerCount(), n);
                ++checked;
                for (int k = 1; k <= n; ++k) {
                    const layer& got = inverted.layers[k];
                    const layer& want = model.layers[k];
                    EXPECT_NEAR(got.velocity, want.velocity, want.velocity * 1e-9) << "n " << n << " k " << k;
                    if (k < n) {
                        EXPECT_NEAR(got.thickness, want.thickness, 1e-7) << "n " << n << " k " << k;
                        EXPECT_NEAR(got.dip, want.dip, 1e-8) << "n " << n << " k " << k;
                    }
                }
                EXPECT_EQ(inverted.layers[n].thickness, halfSpaceThickness);
            }
    EXPECT_EQ(checked, 7 * 6 * 4);
}

// The same random models with their lines laid on a plot reduced at a velocity below the fastest
// layer (so that deep branches fall and the reduced times at the far shot go below 0) come back
// exactly as from the unreduced plot.
TEST(Inversion, ReducedPlotsGiveBackTheSameModels)
{
    const LineFitColours colours{};
    std::mt19937 random(20261213);
    for (int n = 1; n <= 7; ++n)
        for (int round = 0; round < 8; ++round) {
            const ModelDocument model = randomModel(random, n);
            const double fastest = model.layers[static_cast<std::size_t>(n)].velocity;
            const auto invert = [&](const PlotUnits& units) {
                const double R = reverseShotX(model, units.distanceUnit);
                LineList lines;
                resetLineFits(lines, model, units, {0, R, -1e9, 1e9}, colours);
                ModelDocument inverted = model;
                const auto result = invertLineFits(lines, inverted, units);
                EXPECT_TRUE(result.ok()) << result.message << " n " << n << " reduced " << units.useReduction;
                return inverted;
            };
            const ModelDocument plain = invert({1, 0.001, false, 5000});
            for (const double fraction : {0.3, 0.7, 0.95}) {
                const ModelDocument reduced = invert({1, 0.001, true, fastest * fraction});
                ASSERT_EQ(reduced.layerCount(), n);
                for (int k = 1; k <= n; ++k) {
                    const layer& got = reduced.layers[static_cast<std::size_t>(k)];
                    const layer& want = plain.layers[static_cast<std::size_t>(k)];
                    const layer& truth = model.layers[static_cast<std::size_t>(k)];
                    EXPECT_NEAR(got.velocity, want.velocity, want.velocity * 1e-9) << "n " << n << " k " << k;
                    EXPECT_NEAR(got.velocity, truth.velocity, truth.velocity * 1e-9)
                        << "n " << n << " k " << k;
                    if (k < n) {
                        EXPECT_NEAR(got.thickness, want.thickness, 1e-7) << "n " << n << " k " << k;
                        EXPECT_NEAR(got.dip, want.dip, 1e-8) << "n " << n << " k " << k;
                        EXPECT_NEAR(got.thickness, truth.thickness, 1e-7) << "n " << n << " k " << k;
                    }
                }
            }
        }
}

} // namespace
} // namespace quorvel
