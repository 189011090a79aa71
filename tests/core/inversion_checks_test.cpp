#include "core/inversion/linefitchecks.h"
#include "inversion_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel {
namespace {

using test::lineList;
using test::Segment;

const std::string forwardMessage2 =
    "You have apparent velocities decreasing with depth into layer 2.  Cannot invert. "
    "Check that 1F steeper than 2F steeper than 3F, etc.";
const std::string forwardMessage3 =
    "You have apparent velocities decreasing with depth into layer 3.  Cannot invert. "
    "Check that 1F steeper than 2F steeper than 3F, etc.";
const std::string reverseMessage2 =
    "You have apparent velocities decreasing with depth into layer 2.  Cannot invert.  "
    "Check that 1F steeper than 2F steeper than 3F, etc.";
const std::string reciprocityMessage =
    "You have violated reciprocity.  Travel time from shot 1 to 2 is more than "
    "15% different from time from shot 2 to 1.  Cannot solve";

// Lines through the origin with the given slopes, in the order 1F, 1R, 2F, 2R, ...
LineList slopes(const std::vector<double>& s)
{
    std::vector<Segment> segments;
    for (const double slope : s)
        segments.push_back({0, 0, 1, slope});
    return lineList(segments);
}

TEST(LineFitChecks, ApparentVelocitiesMustNotDecreaseWithDepth)
{
    const struct {
        const char* what;
        std::vector<double> slopes;
        std::string message; // empty: passes
    } cases[] = {
        {"one layer", {-1, 1}, ""},
        {"in order", {1, -1, 0.5, -0.5, 0.25, -0.25}, ""},
        {"equal slopes pass", {1, -1, 1, -1}, ""},
        {"3F steeper than 2F", {1, -1, 0.5, -0.5, 0.6, -0.25}, forwardMessage3},
        {"2R falls more steeply than 1R", {1, -1, 0.5, -1.5}, reverseMessage2},
        {"forward reported before reverse", {1, -1, 2, -1.5}, forwardMessage2},
    };
    for (const auto& c : cases) {
        const LineList lines = slopes(c.slopes);
        const auto message = checkApparentVelocities(lines, static_cast<int>(c.slopes.size() / 2));
        EXPECT_EQ(message.value_or(""), c.message) << c.what;
    }
}

TEST(LineFitChecks, ReciprocityWithinFifteenPercentOfTheTrueTimes)
{
    const struct {
        // Plotted: the deepest forward line at the reverse shot, the deepest reverse line at the forward
        // shot.
        double tf, tr;
        double reductionVelocity; // m/s; 0: not reduced
        bool passes;
    } cases[] = {
        {100, 114.9, 0, true},
        {100, 85.1, 0, true},
        {100, 115.1, 0, false},
        {100, 84.9, 0, false},
        {0, 0, 0, true},
        // Reduced at 1000 m/s, both points lie 110 m from their shot: 110 ms are added back to each,
        // so the same true times pass or fail as on the unreduced plot.
        {-10, -10, 1000, true},
        {-10, 4.9, 1000, true},
        {-10, 5.1, 1000, false},
        {-100, -100, 1000, true},
        {-110, -110, 1000, true}, // true times of 0
    };
    const double X = 110;
    for (const auto& c : cases) {
        // Two pairs; only the deepest pair counts, at x = X for the forward and 0 for the reverse line.
        const LineList lines =
            lineList({{0, 0, 1, 1}, {0, 1e6, 1, 0}, {0, c.tf - 22, X, c.tf}, {0, c.tr, X, 3}});
        const PlotUnits units{1, 0.001, c.reductionVelocity > 0, c.reductionVelocity};
        const auto message = checkReciprocity(lines, 2, X, units);
        EXPECT_EQ(message.value_or(""), c.passes ? "" : reciprocityMessage)
            << c.tf << " " << c.tr << " " << c.reductionVelocity;
    }
}

TEST(LineFitChecks, NegativeThicknessUnderEitherShot)
{
    const std::string start = "Inverting these lines results in layer ";
    layer placeholder;
    placeholder.velocity = 0.001;
    const auto model = [&](std::vector<std::pair<double, double>> thicknessAndDip) {
        std::vector<layer> layers{placeholder};
        for (const auto& [h, dip] : thicknessAndDip) {
            layer l;
            l.thickness = h;
            l.dip = dip;
            layers.push_back(l);
        }
        return layers;
    };
    const double L = 100; // tan 5 degrees * 100 = 8.75 m
    const struct {
        const char* what;
        std::vector<layer> layers;
        std::string message;
    } cases[] = {
        {"sound", model({{5, 2}, {1, 2}, {-7, 0}}), ""}, // the half-space is not checked
        {"zero passes", model({{0, 0}, {0, 0}}), ""},
        {"both shots", model({{-1, 0}, {1, 0}}), start + "1 having a negative layer thickness everywhere."},
        {"forward shot", model({{-1, -5}, {1, 0}}),
         start + "1 having a negative layer thickness at the forward shot."},
        {"reverse shot", model({{1, 5}, {1, 0}}),
         start + "1 having a negative layer thickness at the reverse shot."},
        // layer 2's reverse-shot value counts the dip of the base above: 1 - 8.75 + 8.75 > 0 ...
        {"upper dip", model({{20, 5}, {1, 5}, {1, 0}}), ""},
        // ... and the first failing layer from the top is reported
        {"second layer", model({{20, 5}, {1, 10}, {-1, 0}, {1, 0}}),
         start + "2 having a negative layer thickness at the reverse shot."},
    };
    for (const auto& c : cases) {
        const int n = static_cast<int>(c.layers.size()) - 1;
        EXPECT_EQ(checkThicknesses(c.layers, n, L).value_or(""), c.message) << c.what;
    }
}

} // namespace
} // namespace quorvel
