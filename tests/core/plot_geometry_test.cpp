#include "core/plot/plotgeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvel {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(PlotGeometry, ToPixelRoundsAndNeverOverflows)
{
    EXPECT_EQ(toPixel(2.5), 3);
    EXPECT_EQ(toPixel(-2.5), -3);
    EXPECT_EQ(toPixel(94.49), 94);
    EXPECT_EQ(toPixel(kNaN), 0);
    EXPECT_EQ(toPixel(kInf), kPixelLimit);
    EXPECT_EQ(toPixel(-kInf), -kPixelLimit);
    EXPECT_EQ(toPixel(1e300), kPixelLimit);
}

TEST(PlotGeometry, BoundsFromVisiblePointsAndWidenedRanges)
{
    struct Case {
        const char* what;
        std::vector<double> xd, yd;
        std::vector<int> vis;
        bool fixX, fixY;
        PlotLimits start, expected;
    };
    const Case cases[] = {
        {"no visible point", {0, 5}, {0, 5}, {0, 0}, false, false, {}, {0, 1, 0, 1}},
        {"empty arrays", {0}, {0}, {0}, false, false, {}, {0, 1, 0, 1}},
        {"single point at (3, 0)", {0, 3}, {0, 0}, {0, 1}, false, false, {}, {2.7, 3.3, -0.1, 0.1}},
        {"all at y = -5", {0, 1, 2}, {0, -5, -5}, {0, 1, 2}, false, false, {}, {1, 2, -5.5, -4.5}},
        {"hidden point ignored, noSymbol counted",
         {0, 1, 2, 1000},
         {0, 1, 2, 1000},
         {0, 1, 1, 0},
         false,
         false,
         {},
         {1, 2, 1, 2}},
        {"fixed y reversed", {0, 1, 2}, {0, 1, 2}, {0, 1, 1}, false, true, {0, 0, 0, -50}, {1, 2, 0, 1}},
        {"fixed both zero", {0}, {0}, {0}, true, true, {0, 0, 0, 0}, {-0.1, 0.1, -0.1, 0.1}},
        {"fixed NaN limits", {0}, {0}, {0}, true, true, {kNaN, 1, 0, kInf}, {0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        PlotLimits l = c.start;
        plotBounds(l, c.fixX, c.fixY, c.xd, c.yd, c.vis);
        EXPECT_DOUBLE_EQ(l.x_Min, c.expected.x_Min) << c.what;
        EXPECT_DOUBLE_EQ(l.x_Max, c.expected.x_Max) << c.what;
        EXPECT_DOUBLE_EQ(l.y_Min, c.expected.y_Min) << c.what;
        EXPECT_DOUBLE_EQ(l.y_Max, c.expected.y_Max) << c.what;
    }
}

// The free y limits reach the ends of the error bars of the points counted; bars of hidden points,
// bars of no length (0, or -1 for none) and a fixed y range take no part.
TEST(PlotGeometry, BoundsTakeInTheErrorBars)
{
    const std::vector<double> xd{0, 10, 100, 50};
    const std::vector<double> yd{0, 0.2, 12.5, 6};
    const std::vector<double> err{0, 3, 5, 40};
    const std::vector<int> vis{0, 1, 2, 0};
    PlotLimits l;
    plotBounds(l, false, false, xd, yd, vis, err);
    EXPECT_DOUBLE_EQ(l.y_Min, 0.2 - 3);
    EXPECT_DOUBLE_EQ(l.y_Max, 17.5);
    EXPECT_DOUBLE_EQ(l.x_Min, 10); // the bars are vertical
    EXPECT_DOUBLE_EQ(l.x_Max, 100);

    plotBounds(l, false, false, xd, yd, vis, {0, 0, -1, 40});
    EXPECT_DOUBLE_EQ(l.y_Min, 0.2);
    EXPECT_DOUBLE_EQ(l.y_Max, 12.5);
    plotBounds(l, false, false, xd, yd, vis, {0, kNaN, kInf, 0});
    EXPECT_DOUBLE_EQ(l.y_Min, 0.2);
    EXPECT_DOUBLE_EQ(l.y_Max, 12.5);

    PlotLimits fixed{0, 1, 0, 10};
    plotBounds(fixed, false, true, xd, yd, vis, err);
    EXPECT_DOUBLE_EQ(fixed.y_Min, 0);
    EXPECT_DOUBLE_EQ(fixed.y_Max, 10);
}

// A bar within the plot's rows is whole with both caps; one that passes an edge is cut there and
// loses the cap of that end; one wholly outside is not drawn.
TEST(PlotGeometry, ErrorBarsAreCutAtTheFrame)
{
    struct Case {
        int y, half;
        std::optional<ErrorBarSpan> expected;
    };
    const int top = 10, bottom = 100;
    const Case cases[] = {
        {50, 20, ErrorBarSpan{30, 70, true, true}},
        {50, 40, ErrorBarSpan{10, 90, true, true}}, // ends on the top edge: whole
        {20, 15, ErrorBarSpan{10, 35, false, true}},
        {95, 10, ErrorBarSpan{85, 100, true, false}},
        {50, 60, ErrorBarSpan{10, 100, false, false}},
        {50, -20, ErrorBarSpan{30, 70, true, true}}, // a negative half-length spans the same rows
        {50, 0, ErrorBarSpan{50, 50, true, true}},
        {5, 3, std::nullopt},
        {120, 10, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<ErrorBarSpan> s = errorBarWithin(c.y, c.half, top, bottom);
        ASSERT_EQ(s.has_value(), c.expected.has_value()) << c.y << " +- " << c.half;
        if (!s)
            continue;
        EXPECT_EQ(s->from, c.expected->from) << c.y << " +- " << c.half;
        EXPECT_EQ(s->to, c.expected->to) << c.y << " +- " << c.half;
        EXPECT_EQ(s->capFrom, c.expected->capFrom) << c.y << " +- " << c.half;
        EXPECT_EQ(s->capTo, c.expected->capTo) << c.y << " +- " << c.half;
    }
}

TEST(PlotGeometry, LayoutOfThePlotRectangle)
{
    LayoutInput in;
    in.scWidth = 573;
    in.scHeight = 345;
    in.canvasHeight = 345;
    in.showAxisLabels = true;
    in.labelWidth = 30;
    in.labelHeight = 11;
    in.ascent = 9;
    PlotRect r = layoutPlotRect(in);
    EXPECT_EQ(r.x_bottom, 47);
    EXPECT_EQ(r.x_top, 563);
    EXPECT_EQ(r.y_bottom, 310);
    EXPECT_EQ(r.y_top, 14);

    in.showAxisLabels = false;
    EXPECT_EQ(layoutPlotRect(in).x_bottom, 0);

    // Zoomed vertically: only the top margin follows the zoom.
    in.showAxisLabels = true;
    in.scHeight = 690;
    r = layoutPlotRect(in);
    EXPECT_EQ(r.y_top, 28);
    EXPECT_EQ(r.y_bottom, 690 - 35);
    EXPECT_EQ(r.x_bottom, 47);
    EXPECT_EQ(r.x_top, 563);

    // A canvas of no height must not divide by zero.
    in.canvasHeight = 0;
    EXPECT_EQ(layoutPlotRect(in).y_top, 14);

    // At 300 dpi the inch margins grow, the label room does not.
    in.canvasHeight = 345;
    in.scHeight = 345;
    in.dpi = 300;
    r = layoutPlotRect(in);
    EXPECT_EQ(r.x_bottom, 25 + 30 + 11);
    EXPECT_EQ(r.y_bottom, 345 - 146);
}

TEST(PlotGeometry, TickPowerSearch)
{
    const struct {
        double scale;
        int dpi;
        std::optional<int> power;
    } cases[] = {
        {90, 72, 0},
        {100, 72, -1},
        {9, 72, 1},
        {5920, 72, -2},
        {5.16, 72, 1},
        {93.6, 72, 0},
        {9.36, 72, 0},
        {1e-300, 72, 301},
        {1e300, 72, -299},
        {0, 72, std::nullopt},
        {-5, 72, std::nullopt},
        {kInf, 72, std::nullopt},
        {kNaN, 72, std::nullopt},
        {5, 0, std::nullopt},
        {4.9e-324, 72, 325},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tickPower(c.scale, c.dpi), c.power) << c.scale;
}

TEST(PlotGeometry, ConversionsAreInverseAndSafe)
{
    PlotMapping m{47, 310, 0, 0, 5.16, 5920};
    EXPECT_EQ(m.XS(0), 47);
    EXPECT_EQ(m.XS(100), 563);
    EXPECT_EQ(m.YS(0.05), 14);
    for (int p : {-3, 0, 47, 100, 311, 5000})
        EXPECT_EQ(m.XS(m.XData(p)), p);
    for (int p : {-3, 0, 14, 310, 5000})
        EXPECT_EQ(m.YS(m.YData(p)), p);
    // Nothing infinite or undefined reaches an integer.
    EXPECT_EQ(m.XS(kNaN), -kPixelLimit);
    EXPECT_EQ(m.YS(1e300), -kPixelLimit);
    EXPECT_EQ(m.XS(1e300), kPixelLimit);
    EXPECT_TRUE(m.invertible());
    m.scale_x = 0;
    EXPECT_FALSE(m.invertible());
}

TEST(PlotGeometry, TicksStopAtTheFarEdge)
{
    // y 0..0.05 over 296 pixels: ticks every 0.01, the one on y_top is not drawn.
    PlotMapping m{47, 310, 0, 0, 5.16, 296 / 0.05};
    auto ys = yTicks(m, 0, -2, 14, 0);
    ASSERT_EQ(ys.size(), 5u);
    EXPECT_EQ(ys.front().k, 0);
    EXPECT_EQ(ys.front().pixel, 310);
    EXPECT_EQ(ys[1].pixel, 310 - 59);
    // Labels test their baseline, half an ascent lower: the label of 0.05 stands without a tick.
    EXPECT_EQ(yTicks(m, 0, -2, 14, 5).size(), 6u);

    auto xs = xTicks(m, 0, 1, 563);
    ASSERT_EQ(xs.size(), 10u); // 0..90; the tick of 100 sits on x_top
    EXPECT_EQ(xs.back().k, 9);

    // Start at the first multiple at or above the minimum.
    m.x_Min = -13;
    xs = xTicks(m, -13, 1, 563);
    EXPECT_EQ(xs.front().k, -1);

    // Degenerate scales never loop.
    m.scale_y = 0;
    EXPECT_TRUE(yTicks(m, 0, 0, 14, 0).empty());
    m.scale_y = -3;
    EXPECT_TRUE(yTicks(m, 0, 0, 14, 0).empty());
    m.scale_x = kNaN;
    EXPECT_TRUE(xTicks(m, 0, 0, 563).empty());
    // A tiny step over a huge offset ends by the tick bound.
    m.scale_x = 1e-9;
    EXPECT_LE(xTicks(m, 1e20, -20, 563).size(), static_cast<std::size_t>(kMaxTicks));
}

TEST(PlotGeometry, TickLabelsAndTitles)
{
    const struct {
        std::int64_t k;
        int power;
        bool multiple;
        const char* text;
    } cases[] = {
        {3, -1, false, "0.3"}, {5, -2, false, "0.05"},       {-15, -1, false, "-1.5"}, {10, -1, false, "1"},
        {0, -2, false, "0"},   {12, 2, false, "1200"},       {3, 0, false, "3"},       {7, 3, true, "7"},
        {-2, -3, true, "-2"},  {100000, 0, false, "100000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tickLabelText(c.k, c.power, c.multiple), c.text);
    EXPECT_EQ(axisTitle("Time (ms)", 3, true), "Time (ms)\u00d7 10^3");
    EXPECT_EQ(axisTitle("Depth", -3, true), "Depth\u00d7 10^-3");
    EXPECT_EQ(axisTitle("Depth", 2, false), "Depth");
}

TEST(PlotGeometry, LabelStrideKeepsLabelsApart)
{
    // Ticks k = from..to every `spacing` pixels, each label `width` pixels wide and centred.
    const auto row = [](std::int64_t from, std::int64_t to, double spacing, double width) {
        std::vector<LabelSpan> labels;
        for (std::int64_t k = from; k <= to; ++k)
            labels.push_back({k, k * spacing - width / 2, k * spacing + width / 2});
        return labels;
    };
    const struct {
        const char* what;
        std::vector<LabelSpan> labels;
        double gap;
        std::int64_t stride;
    } cases[] = {
        {"room for every label", row(0, 20, 10, 8), 1, 1},
        {"gap exactly met", row(0, 20, 10, 9), 1, 1},
        {"touching labels", row(0, 20, 10, 10), 1, 2},
        {"every other", row(0, 20, 10, 11), 1, 2},
        {"wide labels", row(0, 100, 10, 25), 1, 5},
        {"wider still", row(0, 100, 10, 55), 1, 10},
        {"negative multiples", row(-50, 50, 10, 15), 1, 2},
        {"down the screen", row(-30, -10, 9.4, 11), 2, 2},
        {"one label", row(3, 3, 10, 500), 1, 1},
        {"no label", {}, 1, 1},
        {"far-off multiples", row(999'999'999'990, 1'000'000'000'010, 10, 95), 1, 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(labelStride(c.labels, c.gap), c.stride) << c.what;

    // Narrow one-digit labels next to wide ones: the widest neighbours decide, for the whole axis.
    std::vector<LabelSpan> mixed;
    for (std::int64_t k = 5; k <= 15; ++k) {
        const double w = k < 10 ? 5.4 : 10.8;
        mixed.push_back({k, k * 10.5 - w / 2, k * 10.5 + w / 2});
    }
    EXPECT_EQ(labelStride(mixed, 5.4), 2);
}

TEST(PlotGeometry, ZoomRectangles)
{
    const ContentRect view{0, 0, 600, 400};
    // A release within 5 pixels is a click; 6 along one axis zooms.
    EXPECT_FALSE(isZoomDrag(100, 100, 105, 95));
    EXPECT_TRUE(isZoomDrag(100, 100, 106, 100));

    // Free aspect: a band 100 wide and 6 high stretches by W/100 and H/6; its corner goes to the view's.
    ContentRect z = zoomContent(view, 600, 400, 200, 100, 300, 106, false);
    EXPECT_EQ(z.scWidth, 3600);
    EXPECT_EQ(z.scHeight, 400 * 400 / 6 + 1); // 26666.67 rounded
    EXPECT_EQ(z.scLeft, -1200);
    EXPECT_EQ(z.scTop, toPixel(-100.0 * z.scHeight / 400));

    // Fixed aspect: the smaller factor for both, the band centred on the other axis.
    z = zoomContent(view, 600, 400, 100, 100, 400, 150, true); // fh 2, fv 8
    EXPECT_EQ(z.scWidth, 1200);
    EXPECT_EQ(z.scHeight, 800);
    EXPECT_EQ(z.scLeft, -200);
    EXPECT_EQ(z.scTop, -200 - (2 * 50 - 400) / 2);
    z = zoomContent(view, 600, 400, 100, 100, 160, 300, true); // fh 10, fv 2: centred horizontally
    EXPECT_EQ(z.scHeight, 800);
    EXPECT_EQ(z.scTop, -200);
    EXPECT_EQ(z.scLeft, -200 - (2 * 60 - 600) / 2);
    // The factor is taken from the new height in whole pixels: 345 * 345 / 27 = 4408.33 gives
    // 4408, so N = 4408 / 345 and the width is 7321 (the unrounded 345 / 27 would give 7322).
    z = zoomContent({0, 0, 573, 345}, 573, 345, 100, 100, 106, 127, true);
    EXPECT_EQ(z.scHeight, 4408);
    EXPECT_EQ(z.scWidth, 7321);

    // A zero extent along one axis is taken as one pixel.
    z = zoomContent(view, 600, 400, 100, 100, 106, 100, false);
    EXPECT_EQ(z.scHeight, 400 * 400);

    // Zooms accumulate but never overflow: the extent stops at the cap.
    ContentRect c = view;
    for (int i = 0; i < 40; ++i)
        c = zoomContent(c, 600, 400, 10, 10, 16, 17, i % 2 == 0);
    EXPECT_LE(c.scWidth, kContentLimit);
    EXPECT_LE(c.scHeight, kContentLimit);
    EXPECT_GE(c.scWidth, 1);
    EXPECT_LE(std::abs(c.scLeft), kPixelLimit);

    // A collapsed view zooms nothing.
    EXPECT_EQ(zoomContent(view, 0, 400, 0, 0, 50, 50, true).scWidth, 600);
}

TEST(PlotGeometry, ScrollBarSettings)
{
    ScrollBarSetting s = scrollBarSetting(1200, 400, -300, 0.7);
    EXPECT_EQ(s.maximum, 800);
    EXPECT_EQ(s.pageStep, 280);
    EXPECT_EQ(s.value, 300);
    s = scrollBarSetting(400, 400, 25, 0.7); // content centred by a fixed-aspect zoom
    EXPECT_EQ(s.maximum, 0);
    EXPECT_EQ(s.value, 0);
}

TEST(PlotGeometry, ClippingForThePainter)
{
    PixelPoint a{-1e7, 50}, b{1e7, 50};
    ASSERT_TRUE(clipSegment(a, b, 0, 0, 100, 100));
    EXPECT_DOUBLE_EQ(a.x, 0);
    EXPECT_DOUBLE_EQ(b.x, 100);
    PixelPoint c{-10, -10}, d{-5, 200};
    EXPECT_FALSE(clipSegment(c, d, 0, 0, 100, 100));
    PixelPoint e{10, 10}, f{20, 20};
    ASSERT_TRUE(clipSegment(e, f, 0, 0, 100, 100));
    EXPECT_DOUBLE_EQ(f.x, 20);

    auto poly = clipPolygon({{-1e7, -1e7}, {1e7, -1e7}, {1e7, 1e7}, {-1e7, 1e7}}, 0, 0, 100, 50);
    ASSERT_EQ(poly.size(), 4u);
    for (const auto& p : poly) {
        EXPECT_TRUE(p.x == 0 || p.x == 100);
        EXPECT_TRUE(p.y == 0 || p.y == 50);
    }
    EXPECT_TRUE(clipPolygon({{200, 200}, {300, 200}, {300, 300}}, 0, 0, 100, 100).empty());
}

} // namespace
} // namespace quorvel
