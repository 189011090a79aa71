#include "core/plot/plotunits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvel {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

PlotUnits units(double distanceUnit, double timeUnit, bool reduced = false, double V = 5000)
{
    return {distanceUnit, timeUnit, reduced, V};
}

// Model times (s) and observed times (display units) at a distance from their shot, as plotted.
TEST(PlotUnits, TimesReducedByTheirDistanceFromTheShot)
{
    const struct {
        PlotUnits u;
        double time, distance, plotted;
    } cases[] = {
        {units(1, 0.001), 0.05, 100, 50},                  // unreduced: only the unit changes
        {units(1000, 1), 2.5, 4000, 2.5},                  // the distance unit plays no part
        {units(1, 0.001, true), 0.05, 100, 30},            // 50 ms - 100 m / 5000 m/s
        {units(1, 1, true, 2000), 0.05, 100, 0},           // on the reduction line
        {units(1000, 0.001, true, 4000), 0.5, 4000, -500}, // reduced below zero
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(c.u.plotTime(c.time, c.distance), c.plotted, 1e-9) << c.time << " at " << c.distance;
        // An observed time already in display units gets the same reduction.
        EXPECT_NEAR(c.u.reducedDisplayTime(c.time / c.u.timeUnit, c.distance), c.plotted, 1e-9)
            << c.time << " at " << c.distance;
        // A line's time written as intercept + distance / speed, its rise, and the reduction alone agree.
        const double speed = 2000;
        const double intercept = c.time - c.distance / speed;
        EXPECT_NEAR(c.u.branchPlotTime(intercept, speed, c.distance), c.plotted, 1e-9) << c.time;
        EXPECT_NEAR(c.u.plotTime(intercept, 0) + c.u.plotRise(speed, c.distance), c.plotted, 1e-9) << c.time;
        EXPECT_NEAR(c.u.plotTime(c.time, 0) - c.u.reductionAt(c.distance), c.plotted, 1e-9) << c.time;
    }
}

TEST(PlotUnits, SlopeToSlowness)
{
    const struct {
        PlotUnits u;
        double slope, slowness;
    } cases[] = {
        {units(1, 0.001), 0.5, 0.0005},     // ms/m
        {units(1000, 1), 0.25, 0.00025},    // s/km
        {units(1, 0.001, true), 0, 0.0002}, // a flat reduced line: the reduction slowness
        {units(1, 0.001, true), 0.3, 0.0005}, {units(1000, 0.001, true), 300, 0.0005},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.u.PlotSlopelToInternalSlow(c.slope), c.slowness, 1e-15) << c.slope;
}

TEST(PlotUnits, PlotVelocityToTrueVelocity)
{
    const struct {
        PlotUnits u;
        double plotVelocity, velocity;
    } cases[] = {
        {units(1, 0.001), 2, 2000},         // m/ms
        {units(1000, 1), 3, 3000},          // km/s
        {units(1, 0.001, true), 5, 2500},   // 1 / (1/5000 + 1/5000)
        {units(1, 0.001), 0, 0},            // no guard: 0 stays 0
        {units(1, 0.001, true), 0, 0},      // 1 / (inf + 1/V)
        {units(1, 0.001), inf, inf},        // a level line on the plot
        {units(1, 0.001, true), inf, 5000}, // ... is the reduction velocity when reduced
        {units(1, 0.001, true), -5, inf},   // unreduced value -V: 1 / 0
        {units(1000, 1, true, 4000), -3, -12000},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(c.u.PlotTrueVelToInternalVel(c.plotVelocity), c.velocity) << c.plotVelocity;
}

TEST(PlotUnits, TheTwoConversionsAgree)
{
    for (const PlotUnits u :
         {units(1, 0.001), units(1000, 1), units(1, 1, true, 3000), units(1000, 0.001, true)})
        for (const double slope : {0.5, -0.25, 2.0, 1e-3, -7.0}) {
            const double viaVelocity = u.PlotTrueVelToInternalVel(1 / slope);
            const double viaSlowness = 1 / u.PlotSlopelToInternalSlow(slope);
            EXPECT_NEAR(viaVelocity, viaSlowness, std::fabs(viaSlowness) * 1e-14) << slope;
        }
}

} // namespace
} // namespace quorvel
