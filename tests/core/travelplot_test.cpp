#include "core/plot/linething.h"
#include "core/plot/travelplot.h"

#include <gtest/gtest.h>

#include <memory>

namespace quorvel {
namespace {

// Three geophones 10 m apart, 10 m from each shot (the reverse shot at 40 m); the times in seconds.
TravelPlotTimes threeGeophones()
{
    TravelPlotTimes t;
    t.shotOffset = 10;
    t.phones = {{}, {10, 0.002, 0.006}, {20, 0.004, 0.004}, {30, 0.006, 0.002}};
    return t;
}

// Geophone 1 with both times and errors, geophone 2 with a forward time only, geophone 3 none: in ms.
TravelPlotObservations observedMs(double firstError = 0.5)
{
    TravelPlotObservations o;
    o.timeUnit = 0.001;
    o.geophones = {{2.5, 5.5, true, true, firstError, 0.25}, {4.5, 0, true, false, -1, -1}, {}};
    return o;
}

TravelPlotInput input(const TravelPlotTimes& times, const TravelPlotObservations* observed,
                      PlotUnits units = {1, 0.001, false, 5000}, TravelPlotView view = {})
{
    TravelPlotInput in;
    in.times = &times;
    in.observations = observed;
    in.units = units;
    in.view = view;
    return in;
}

TravelPlot build(const TravelPlotInput& in)
{
    TravelPlot p;
    buildTravelPlot(in, p);
    return p;
}

TEST(TravelPlot, SlotsHoldModelTimesShotsAndObservations)
{
    const TravelPlotTimes times = threeGeophones();
    const TravelPlotObservations observed = observedMs();

    const TravelPlot bare = build(input(times, nullptr));
    ASSERT_EQ(bare.xd_Data.size(), 9u); // slots 1..2N+2
    EXPECT_DOUBLE_EQ(bare.xd_Data[3], 20);
    EXPECT_DOUBLE_EQ(bare.yd_Data[3], 4); // geophone 2 forward
    EXPECT_DOUBLE_EQ(bare.yd_Data[6], 2); // geophone 3 reverse
    EXPECT_EQ(bare.pt_vis[5], 1);
    EXPECT_EQ(bare.pt_vis[6], 2);
    EXPECT_EQ(bare.shape[1], plotmarker::circle);
    EXPECT_DOUBLE_EQ(bare.xd_Data[8], 40); // the reverse shot, in the forward colour
    EXPECT_EQ(bare.pt_vis[8], 1);
    EXPECT_EQ(bare.shape[7], plotmarker::star);
    EXPECT_DOUBLE_EQ(bare.yd_Data[8], 0);
    for (std::size_t k = 1; k < 9; ++k)
        EXPECT_EQ(bare.yd_err[k], -1) << k;

    const TravelPlot full = build(input(times, &observed));
    ASSERT_EQ(full.xd_Data.size(), 15u); // slots 1..4N+2
    for (std::size_t k = 1; k < 9; ++k)
        EXPECT_DOUBLE_EQ(full.yd_Data[k], bare.yd_Data[k]) << k;
    const struct {
        std::size_t slot;
        double x, y;
        int shape, vis;
        double err;
    } slots[] = {
        {9, 10, 2.5, plotmarker::upTriangle, 1, 0.5}, {10, 10, 5.5, plotmarker::downTriangle, 2, 0.25},
        {11, 20, 4.5, plotmarker::upTriangle, 1, -1}, {12, 20, 0, plotmarker::downTriangle, 0, -1},
        {13, 30, 0, plotmarker::upTriangle, 0, -1},   {14, 30, 0, plotmarker::downTriangle, 0, -1},
    };
    for (const auto& s : slots) {
        SCOPED_TRACE(s.slot);
        EXPECT_DOUBLE_EQ(full.xd_Data[s.slot], s.x);
        EXPECT_DOUBLE_EQ(full.yd_Data[s.slot], s.y);
        EXPECT_EQ(full.shape[s.slot], s.shape);
        EXPECT_EQ(full.pt_vis[s.slot], s.vis);
        EXPECT_DOUBLE_EQ(full.yd_err[s.slot], s.err);
    }

    // Fewer observations than geophones: the rest have none. No geophone: nothing but slot 0.
    TravelPlotObservations shorter = observed;
    shorter.geophones.resize(1);
    EXPECT_EQ(build(input(times, &shorter)).pt_vis[11], 0);
    const TravelPlotTimes none;
    EXPECT_EQ(build(input(none, &observed)).xd_Data.size(), 1u);
}

TEST(TravelPlot, UnitsAndReductionGiveThePointsAndTitles)
{
    const TravelPlotTimes times = threeGeophones();
    // Observed in ms: the values move with the time unit; errors too.
    const TravelPlotObservations observed = observedMs();
    const struct {
        PlotUnits units;
        double speedUnit;
        double x1, modelForward1, modelReverse1, observedForward1, observedReverse1, error1;
        const char* xLabel;
        const char* yLabel;
    } cases[] = {
        // clang-format off
        {{1, 0.001, false, 5000}, 1, 10, 2, 6, 2.5, 5.5, 0.5, "Distance from forward shot (m)", "Time (ms)"},
        {{1000, 1, false, 5000}, 1, 0.01, 0.002, 0.006, 0.0025, 0.0055, 0.0005,
         "Distance from forward shot (km)", "Time (s)"},
        // Reduced by the distance from each time's own shot: 10 m and 30 m at 5000 m/s.
        {{1, 0.001, true, 5000}, 1, 10, 0, 0, 0.5, -0.5, 0.5, "Distance from forward shot (m)",
         "Time (ms) - X/5000 m/s"},
        {{1000, 0.001, true, 5000}, 1000, 0.01, 0, 0, 0.5, -0.5, 0.5, "Distance from forward shot (km)",
         "Time (ms) - X/5 km/s"},
        {{1, 1, true, 10000}, 1000, 10, 0.001, 0.003, 0.0015, 0.0025, 0.0005, "Distance from forward shot (m)",
         "Time (s) - X/10 km/s"},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.yLabel);
        TravelPlotInput in = input(times, &observed, c.units);
        in.speedUnit = c.speedUnit;
        const TravelPlot p = build(in);
        EXPECT_DOUBLE_EQ(p.xd_Data[1], c.x1);
        EXPECT_NEAR(p.yd_Data[1], c.modelForward1, 1e-12);
        EXPECT_NEAR(p.yd_Data[2], c.modelReverse1, 1e-12);
        EXPECT_NEAR(p.yd_Data[9], c.observedForward1, 1e-12);
        EXPECT_NEAR(p.yd_Data[10], c.observedReverse1, 1e-12);
        EXPECT_NEAR(p.yd_err[9], c.error1, 1e-15);
        EXPECT_DOUBLE_EQ(p.yd_Data[7], 0); // the shots are never reduced
        EXPECT_DOUBLE_EQ(p.xd_Data[8], 40 / c.units.distanceUnit);
        EXPECT_EQ(p.xLabel, c.xLabel);
        EXPECT_EQ(p.yLabel, c.yLabel);
    }
}

// The View settings give the markers, the legend, the bars and the line fits' switch, and the limits
// follow what is shown: a bar counts while it is drawn, a hidden marker's point always.
TEST(TravelPlot, ViewSettingsGiveMarkersBarsAndLimits)
{
    const TravelPlotTimes times = threeGeophones();
    const TravelPlotObservations observed = observedMs(900); // geophone 1's forward time 2.5 +- 900 ms
    const struct {
        TravelPlotView view;
        int modelShape, forwardShape, reverseShape;
        double yMin, yMax;
    } cases[] = {
        {{true, true, true},
         plotmarker::circle,
         plotmarker::upTriangle,
         plotmarker::downTriangle,
         -897.5,
         902.5},
        {{true, false, true}, plotmarker::circle, plotmarker::none, plotmarker::none, 0, 6},
        {{false, false, false}, plotmarker::none, plotmarker::none, plotmarker::none, 0, 6},
        {{false, true, false},
         plotmarker::none,
         plotmarker::upTriangle,
         plotmarker::downTriangle,
         -897.5,
         902.5},
    };
    TravelPlot reused; // one picture built over and over keeps nothing of the builds before
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "model " << c.view.modelPoints << " data " << c.view.dataPoints
                                            << " lines " << c.view.lineFits);
            buildTravelPlot(input(times, &observed, {1, 0.001, false, 5000}, c.view), reused);
            const TravelPlot& p = reused;
            EXPECT_EQ(p.shape[1], c.modelShape);
            EXPECT_EQ(p.shape[6], c.modelShape);
            EXPECT_EQ(p.shape[7], plotmarker::star);
            EXPECT_EQ(p.shape[9], c.forwardShape);
            EXPECT_EQ(p.shape[10], c.reverseShape);
            // Each legend row carries the marker of the points its label names, in their colour.
            ASSERT_EQ(p.legend.size(), 4u);
            const struct {
                std::string_view label;
                int marker;
                int colour;
            } rows[] = {{plotlegend::forwardCalculated, c.modelShape, 1},
                        {plotlegend::reverseCalculated, c.modelShape, 2},
                        {plotlegend::forwardObserved, c.forwardShape, 1},
                        {plotlegend::reverseObserved, c.reverseShape, 2}};
            for (std::size_t r = 0; r < 4; ++r) {
                EXPECT_EQ(p.legend[r].label, rows[r].label);
                EXPECT_EQ(p.legend[r].marker, rows[r].marker) << rows[r].label;
                EXPECT_EQ(p.legend[r].colour, rows[r].colour) << rows[r].label;
            }
            EXPECT_EQ(p.pt_vis[1], 1);
            EXPECT_EQ(p.pt_vis[9], 1);
            EXPECT_EQ(p.showErrorBars, c.view.dataPoints);
            EXPECT_EQ(p.showLines, c.view.lineFits);
            EXPECT_DOUBLE_EQ(p.limits.x_Min, 0);
            EXPECT_DOUBLE_EQ(p.limits.x_Max, 40);
            EXPECT_DOUBLE_EQ(p.limits.y_Min, c.yMin);
            EXPECT_DOUBLE_EQ(p.limits.y_Max, c.yMax);
        }
    }
    // Without observations the data points' setting changes only the legend and the bars.
    const TravelPlot bare = build(input(times, nullptr, {1, 0.001, false, 5000}, {true, false, true}));
    EXPECT_EQ(bare.legendRow(plotlegend::forwardObserved)->marker, plotmarker::none);
    EXPECT_DOUBLE_EQ(bare.limits.y_Max, 6);
}

TEST(TravelPlot, ObservationsReadInAnotherTimeUnitAreMoved)
{
    const TravelPlotTimes times = threeGeophones();
    TravelPlotObservations inSeconds;
    inSeconds.timeUnit = 1;
    inSeconds.geophones = {{0.0025, 0.0055, true, true, 0.0005, 0}};
    const TravelPlot p = build(input(times, &inSeconds));
    EXPECT_DOUBLE_EQ(p.yd_Data[9], 2.5);
    EXPECT_DOUBLE_EQ(p.yd_Data[10], 5.5);
    EXPECT_DOUBLE_EQ(p.yd_err[9], 0.5);
    EXPECT_DOUBLE_EQ(p.yd_err[10], 0); // an empty error cell draws no bar in any unit
}

TEST(TravelPlot, LineFitsKeepTheirPlaceInTheDataAcrossUnits)
{
    LineList lines{nullptr, std::make_shared<LineThing>(), nullptr};
    lines[1]->x_raw_left = 20;
    lines[1]->x_raw_right = 60;
    lines[1]->y_raw_left = 12.5;
    lines[1]->y_raw_right = 30;
    const PlotUnits mMs{1, 0.001, false, 5000};
    const PlotUnits kmS{1000, 1, true, 3000}; // the reduction plays no part
    lineFitsInUnits(lines, mMs, kmS);
    EXPECT_DOUBLE_EQ(lines[1]->x_raw_left, 0.02);
    EXPECT_DOUBLE_EQ(lines[1]->x_raw_right, 0.06);
    EXPECT_DOUBLE_EQ(lines[1]->y_raw_left, 0.0125);
    EXPECT_DOUBLE_EQ(lines[1]->y_raw_right, 0.03);
    lineFitsInUnits(lines, kmS, kmS);
    EXPECT_DOUBLE_EQ(lines[1]->x_raw_left, 0.02);
    lineFitsInUnits(lines, kmS, mMs);
    EXPECT_DOUBLE_EQ(lines[1]->x_raw_right, 60);
    EXPECT_DOUBLE_EQ(lines[1]->y_raw_left, 12.5);
}

} // namespace
} // namespace quorvel
