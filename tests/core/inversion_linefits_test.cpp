#include "core/inversion/linefits.h"
#include "core/model/constants.h"
#include "core/model/traveltimes.h"
#include "inversion_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvel {
namespace {

using test::inversionModel;
using test::Segment;

const LineFitColours defaultColours{Rgb::hex(0xFF2020), Rgb::hex(0xD0A070), Rgb::hex(0x2020FF),
                                    Rgb::hex(0x70A0D0)};
const PlotUnits metresMs{1, 0.001, false, 5000};

PlotLimits limits(double xMin, double xMax, double yMax)
{
    return {xMin, xMax, 0, yMax};
}

void expectEnds(const LineThing& line, const Segment& s, double tolerance = 1e-9)
{
    EXPECT_NEAR(line.x_raw_left, s.xl, tolerance) << line.label << " xl";
    EXPECT_NEAR(line.y_raw_left, s.yl, tolerance) << line.label << " yl";
    EXPECT_NEAR(line.x_raw_right, s.xr, tolerance) << line.label << " xr";
    EXPECT_NEAR(line.y_raw_right, s.yr, tolerance) << line.label << " yr";
}

// A layer with its branch values set by hand (the engine is not run).
layer branches(double velocity, double forwardIntercept, double forwardSpeed, double reverseIntercept,
               double reverseSpeed)
{
    layer l;
    l.thickness = 10;
    l.velocity = velocity;
    l.forwardIntercept = forwardIntercept;
    l.forwardSpeed = forwardSpeed;
    l.reverseIntercept = reverseIntercept;
    l.reverseSpeed = reverseSpeed;
    return l;
}

// Geophones at 10 .. 90 m with shots 10 m off: the reverse shot at 100.
ModelDocument handModel(const std::vector<layer>& layers)
{
    ModelDocument model = inversionModel({}, 9);
    for (const auto& l : layers)
        model.layers.push_back(l);
    return model;
}

TEST(LineFits, OneLayerGivesTheTwoDirectLines)
{
    ModelDocument model = inversionModel({{halfSpaceThickness, 2000, 0}});
    calculateTimes(model);
    LineList lines{nullptr};
    EXPECT_FALSE(resetLineFits(lines, model, metresMs, limits(0, 110, 100), defaultColours));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1]->label, "1F");
    EXPECT_EQ(lines[2]->label, "1R");
    EXPECT_EQ(lines[1]->myColor, defaultColours.forwardLineColor);
    EXPECT_EQ(lines[2]->myColor, defaultColours.reverseLineColor);
    expectEnds(*lines[1], {0, 0, 110, 55});
    expectEnds(*lines[2], {0, 55, 110, 0});
    EXPECT_DOUBLE_EQ(reverseShotX(model, 1), 110);
    EXPECT_DOUBLE_EQ(reverseShotX(model, 1000), 0.11);
}

TEST(LineFits, OneLayerClippedAtTheTopAndReduced)
{
    ModelDocument model = inversionModel({{halfSpaceThickness, 2000, 0}});
    calculateTimes(model);
    LineList lines;
    // The left end of 1R (55 ms) lies above the top (40 ms): moved down its line.
    resetLineFits(lines, model, metresMs, limits(0, 110, 40), defaultColours);
    ASSERT_EQ(lines.size(), 3u);
    expectEnds(*lines[1], {0, 0, 80, 40});
    expectEnds(*lines[2], {30, 40, 110, 0});

    // Reduced at 4000 m/s: t - d / 4000, each shot's distance; intercepts stay unreduced.
    const PlotUnits reduced{1, 0.001, true, 4000};
    resetLineFits(lines, model, reduced, limits(0, 110, 100), defaultColours);
    expectEnds(*lines[1], {0, 0, 110, 27.5});
    expectEnds(*lines[2], {0, 27.5, 110, 0});
}

TEST(LineFits, FlatTwoLayersEndAtTheirCrossover)
{
    ModelDocument model = inversionModel({{10, 500, 0}, {halfSpaceThickness, 2000, 0}});
    calculateTimes(model);
    ASSERT_NEAR(model.layers[2].forwardIntercept, 0.0387298, 1e-7);
    LineList lines;
    EXPECT_FALSE(resetLineFits(lines, model, metresMs, limits(0, 110, 1000), defaultColours));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3]->label, "2F");
    EXPECT_EQ(lines[4]->label, "2R");
    expectEnds(*lines[1], {0, 0, 25.8199, 51.6398}, 1e-4);
    expectEnds(*lines[3], {25.8199, 51.6398, 110, 38.7298 + 0.5 * 110}, 1e-4);
    // The reverse lines mirror them about the reverse shot.
    expectEnds(*lines[2], {110 - 25.8199, 51.6398, 110, 0}, 1e-4);
    expectEnds(*lines[4], {0, 38.7298 + 0.5 * 110, 110 - 25.8199, 51.6398}, 1e-4);
}

TEST(LineFits, ReverseLinesMeetAndAreCutAtThePlotTop)
{
    // v1 = 1000 m/s, reverse intercept 0; v2 = 2000 m/s, reverse intercept 20 ms; the reverse
    // branches cross 40 m from the reverse shot, at x = 60 and 40 ms.
    const ModelDocument model =
        handModel({branches(1000, 0, 1000, 0, 1000), branches(2000, 0.02, 2000, 0.02, 2000)});
    const struct {
        double Y;
        Segment r1, r2;
        bool notShown;
    } cases[] = {
        {200, {60, 40, 100, 0}, {0, 70, 60, 40}, false},
        {30, {70, 30, 100, 0}, {80, 30, 100, 20}, false}, // 2R restarted to its intercept, then clipped
        // 2R restarted and still above the top: its right end moves out to (110, 15) along the line and
        // back to the right edge; the forward line 2F lies above the top as well.
        {15, {85, 15, 100, 0}, {0, 70, 100, 20}, true},
    };
    for (const auto& c : cases) {
        LineList lines;
        EXPECT_EQ(resetLineFits(lines, model, metresMs, limits(0, 100, c.Y), defaultColours), c.notShown)
            << c.Y;
        expectEnds(*lines[2], c.r1);
        expectEnds(*lines[4], c.r2);
    }
}

TEST(LineFits, ForwardLinesRestartWhenTheyStartOutOfView)
{
    const ModelDocument model =
        handModel({branches(1000, 0, 1000, 0, 1000), branches(2000, 0.02, 2000, 0.02, 2000)});
    LineList lines;
    // Y = 30: 2F from the crossover (40, 40) lies above the top: it runs from its own intercept
    // instead, (0, 20) to (100, 70), clipped at the top to (0, 20) to (20, 30).
    resetLineFits(lines, model, metresMs, limits(0, 100, 30), defaultColours);
    expectEnds(*lines[1], {0, 0, 30, 30});
    expectEnds(*lines[3], {0, 20, 20, 30});

    // A crossover beyond the right edge: 1F reaches the edge, so 2F would start there; it is drawn
    // from its own intercept across the whole plot instead.
    const ModelDocument far =
        handModel({branches(1000, 0, 1000, 0, 1000), branches(2000, 0.2, 2000, 0.2, 2000)});
    EXPECT_FALSE(resetLineFits(lines, far, metresMs, limits(0, 100, 1000), defaultColours));
    expectEnds(*lines[1], {0, 0, 100, 100});
    expectEnds(*lines[3], {0, 200, 100, 250});
}

TEST(LineFits, HiddenLayerRunsFromItsInterceptAndTheNextChainsOnItsStart)
{
    // Layer 2 (1500 m/s) is overtaken by layer 3 before it ever arrives first: 1F meets 3F first,
    // at 30 (its crossover with 2F at 37.5 lies beyond).
    const ModelDocument model =
        handModel({branches(1000, 0, 1000, 0, 1000), branches(1500, 0.0125, 1500, 0.0125, 1500),
                   branches(4000, 0.0225, 4000, 0.0225, 4000)});
    LineList lines;
    resetLineFits(lines, model, metresMs, limits(0, 100, 1000), defaultColours);
    expectEnds(*lines[1], {0, 0, 30, 30});
    // 2F would start there, but its branch meets 3F at 24 <= 30, before that start: it runs from its
    // own intercept to where it was to end (the right edge), and 3F starts where 2F would have.
    expectEnds(*lines[3], {0, 12.5, 100, 12.5 + 100 / 1.5});
    expectEnds(*lines[5], {30, 30, 100, 47.5});
}

TEST(LineFits, ALineRestartedInItsSearchStaysOnItsBranch)
{
    // 1F meets 3F at (30, 30) first; 2F (intercept 32 ms) is overtaken by 3F before that start, so it
    // runs from its intercept to the right edge, wholly above a top at 31 ms. It is not restarted
    // a second time (which would hang it from (0, 32) down to (30, 30)), and 3F chains on (30, 30).
    const ModelDocument model =
        handModel({branches(1000, 0, 1000, 0, 1000), branches(1500, 0.032, 1500, 0.032, 1500),
                   branches(4000, 0.0225, 4000, 0.0225, 4000)});
    LineList lines;
    EXPECT_TRUE(resetLineFits(lines, model, metresMs, limits(0, 100, 31), defaultColours));
    expectEnds(*lines[1], {0, 0, 30, 30});
    expectEnds(*lines[3], {0, 32, 100, 32 + 100 / 1.5});
    expectEnds(*lines[5], {30, 30, 34, 31});
    // The same on the reverse side, mirrored about the reverse shot at 100.
    expectEnds(*lines[2], {70, 30, 100, 0});
    expectEnds(*lines[4], {0, 32 + 100 / 1.5, 100, 32});
    expectEnds(*lines[6], {66, 31, 70, 30});
}

TEST(LineFits, ALineAboveThePlotHandsItsEndToTheNextLayer)
{
    // Reduced at 500 m/s, so the forward lines fall: 1F (0, 0) to (40, -40), 2F (40, -40) to (60, -70),
    // 3F onward from (60, -70) with slope 0.25 - 2 = -1.75. With the top at -75, 1F and 2F lie above
    // the plot and are drawn from their intercepts; 3F still starts where 2F ended, on its own branch.
    const ModelDocument model =
        handModel({branches(1000, 0, 1000, 0, 1000), branches(2000, 0.02, 2000, 0.02, 2000),
                   branches(4000, 0.035, 4000, 0.035, 4000)});
    LineList lines;
    EXPECT_TRUE(resetLineFits(lines, model, {1, 0.001, true, 500}, limits(0, 100, -75), defaultColours));
    expectEnds(*lines[1], {0, 0, 40, -40});
    expectEnds(*lines[3], {0, 20, 60, -70});
    expectEnds(*lines[5], {60 + 5 / 1.75, -75, 100, -140});
    EXPECT_DOUBLE_EQ(lines[5]->trueSlope(), -1.75);
}

TEST(LineFits, SlowerLayerGetsAVerticalTimeLine)
{
    // Layer 2 slower than layer 1 (and layer 3 faster again): layer 2's lines hang from the two-way
    // time through layer 1; layer 3 chains on the lines of layer 1.
    ModelDocument model = inversionModel({{10, 1000, 2}, {10, 500, 0}, {halfSpaceThickness, 3000, 0}});
    calculateTimes(model);
    const double R = 110;
    const double t1 = 2 * 10 / 1000.0 / 0.001;                           // under the forward shot
    const double t1r = 2 * model.layers[1].thick(R, 0) / 1000.0 / 0.001; // under the reverse shot
    LineList lines;
    resetLineFits(lines, model, metresMs, limits(0, R, 1e6), defaultColours);
    expectEnds(*lines[3], {0, t1, R, t1 + R / 0.5});
    expectEnds(*lines[4], {0, t1r + R / 0.5, R, t1r});
    EXPECT_DOUBLE_EQ(lines[5]->x_raw_left, lines[1]->x_raw_right);
    EXPECT_DOUBLE_EQ(lines[5]->y_raw_left, lines[1]->y_raw_right);
    EXPECT_DOUBLE_EQ(lines[6]->x_raw_right, lines[2]->x_raw_left);
    EXPECT_DOUBLE_EQ(lines[6]->y_raw_right, lines[2]->y_raw_left);

    // Equal velocities: not faster, so a vertical-time line as well (with reduction: slope 1/v - 1/V).
    ModelDocument equal = inversionModel({{10, 1000, 0}, {halfSpaceThickness, 1000, 0}});
    calculateTimes(equal);
    resetLineFits(lines, equal, {1, 0.001, true, 2000}, limits(0, R, 1e6), defaultColours);
    expectEnds(*lines[3], {0, 20, R, 20 + R * (1 / 1000.0 - 1 / 2000.0) / 0.001});
}

TEST(LineFits, SlowerLayerAboveThePlotKeepsItsOwnLines)
{
    // 100 m at 1000 m/s, 50 m at 500 m/s over 3000 m/s on the standard spread: layer 2 has no head
    // wave and its lines (from 200 ms up at 2 ms/m) lie wholly above a plot that ends near 115 ms.
    // They stay on their own line rather than restart from the intercept the engine gives a layer
    // without a head wave (0), which would lay 2F over 1F and 2R over 1R; the notice says so.
    ModelDocument model = inversionModel({{100, 1000, 0}, {50, 500, 0}, {halfSpaceThickness, 3000, 0}});
    calculateTimes(model);
    const double R = 110;
    for (const PlotUnits& units : {metresMs, PlotUnits{1, 0.001, true, 2000}}) {
        LineList lines;
        EXPECT_TRUE(resetLineFits(lines, model, units, limits(0, R, 115), defaultColours));
        const double slope = (1 / 500.0 - (units.useReduction ? 1 / 2000.0 : 0)) / 0.001;
        expectEnds(*lines[3], {0, 200, R, 200 + R * slope});
        expectEnds(*lines[4], {0, 200 + R * slope, R, 200});
        for (int k : {3, 4}) {
            const LineThing& slow = *lines[static_cast<std::size_t>(k)];
            const LineThing& top = *lines[static_cast<std::size_t>(k - 2)];
            EXPECT_NE(slow.trueSlope(), top.trueSlope()) << slow.label;
            EXPECT_GT(std::min(slow.y_raw_left, slow.y_raw_right), 115) << slow.label;
        }
        // 1F and 1R span the plot, so layer 3's lines run from their own intercepts.
        expectEnds(*lines[1], {0, 0, R, R * (1 - (units.useReduction ? 0.5 : 0))});
        EXPECT_DOUBLE_EQ(lines[5]->x_raw_left, 0);
        EXPECT_DOUBLE_EQ(lines[5]->y_raw_left, model.layers[3].forwardIntercept / 0.001);
        EXPECT_DOUBLE_EQ(lines[6]->x_raw_right, R);
        EXPECT_DOUBLE_EQ(lines[6]->y_raw_right, model.layers[3].reverseIntercept / 0.001);
    }
}

TEST(LineFits, ColoursRunFromTheFirstToTheLastLayer)
{
    EXPECT_EQ(lineFitColour(Rgb::hex(0xFF2020), Rgb::hex(0xD0A070), 1, 3), Rgb::hex(0xFF2020));
    EXPECT_EQ(lineFitColour(Rgb::hex(0xFF2020), Rgb::hex(0xD0A070), 3, 3), Rgb::hex(0xD0A070));
    // red 231.5 truncated toward zero
    EXPECT_EQ(lineFitColour(Rgb::hex(0xFF2020), Rgb::hex(0xD0A070), 2, 3), (Rgb{231, 96, 72}));
    EXPECT_EQ(lineFitColour(Rgb::hex(0x123456), Rgb::hex(0xFFFFFF), 1, 1), Rgb::hex(0x123456));
}

TEST(LineFits, ListIsReusedGrownAndCutBack)
{
    ModelDocument four =
        inversionModel({{10, 500, 0}, {10, 1000, 0}, {10, 2000, 0}, {halfSpaceThickness, 4000, 0}});
    calculateTimes(four);
    LineList lines;
    resetLineFits(lines, four, metresMs, limits(0, 110, 1000), defaultColours);
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], nullptr);
    EXPECT_EQ(lines[7]->label, "4F");
    EXPECT_EQ(lines[8]->label, "4R");
    EXPECT_EQ(lines[7]->myColor, defaultColours.lastForwardLineColor);
    EXPECT_EQ(lines[8]->myColor, defaultColours.lastReverseLineColor);

    const auto kept = lines[3];
    kept->editing = true;
    kept->x_raw_left = -50; // dragged by the user
    ModelDocument two = inversionModel({{10, 500, 0}, {halfSpaceThickness, 2000, 0}});
    calculateTimes(two);
    resetLineFits(lines, two, metresMs, limits(0, 110, 1000), defaultColours);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3], kept);
    EXPECT_TRUE(kept->editing);
    EXPECT_EQ(kept->myColor, defaultColours.lastForwardLineColor);
    EXPECT_NEAR(kept->x_raw_left, 25.8199, 1e-4);

    resetLineFits(lines, four, metresMs, limits(0, 110, 1000), defaultColours);
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[3], kept);
    EXPECT_EQ(lines[8]->label, "4R");
}

TEST(LineFits, LinesKeepTheirEndsInOrder)
{
    // A reverse line rising to the right wholly above the top (reduced times, a fast reduction
    // velocity) is left as it is rather than turned round; it counts as not shown.
    const ModelDocument model = handModel({branches(1000, 0, 1000, 0.05, 1000)});
    LineList lines;
    EXPECT_TRUE(resetLineFits(lines, model, {1, 0.001, true, 500}, limits(0, 100, -60), defaultColours));
    EXPECT_LE(lines[2]->x_raw_left, lines[2]->x_raw_right);
    expectEnds(*lines[2], {0, -50, 100, 50});
}

TEST(LineFits, NoticeText)
{
    EXPECT_EQ(linesNotShownNotice(),
              "Some of the lines predicted by the current model will not show on the current plot. To make "
              "these visible, either change velocities of the model, add late data points or alter length of "
              "profile.");
}

} // namespace
} // namespace quorvel
