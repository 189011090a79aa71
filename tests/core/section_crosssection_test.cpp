#include "core/model/constants.h"
#include "core/plot/canvasmessage.h"
#include "core/section/crosssection.h"
#include "core/text/formattedstring.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvel {
namespace {

// layers: {thickness, velocity, dip} from the top; the last is the half-space.
ModelDocument model(std::vector<layer> finite, int geophones = 10, double offset = 10, double spacing = 10)
{
    ModelDocument m;
    m.layers = {ModelDocument::placeholderLayer()};
    for (const layer& l : finite)
        m.layers.push_back(l);
    m.layers.push_back(layer{halfSpaceThickness, 8000, 0});
    m.shotOffset = offset;
    m.spacing = spacing;
    m.resizePhones(geophones);
    m.updatePhones();
    return m;
}

std::string fmt3(double v)
{
    return formattedString(v, 3);
}

TEST(SectionFrame, LimitsAndDepthsOfTypicalModels)
{
    const double tan5 = std::tan(5 * degreesToRadians);
    struct Case {
        const char* name;
        ModelDocument m;
        double du;
        double zL, zR, xMin, xMax, yMin;
    };
    const Case cases[] = {
        // The half-space alone has no depth: 10 display units are shown.
        {"half-space", model({}), 1, 10, 10, 0, 110, -11},
        {"half-space km", model({}), 1000, 10, 10, 0, 0.11, -11},
        {"one flat layer", model({{20, 500, 0}}), 1, 20, 20, 0, 110, -22},
        {"one flat layer km", model({{20, 500, 0}}), 1000, 0.02, 0.02, 0, 0.11, -0.022},
        // Positive dip: the half-space's top rises toward the reverse shot.
        {"dipping", model({{10, 500, 0}, {20, 1500, 5}}), 1, 30, 30 - 110 * tan5, 0, 110, -33},
        // Upward-dipping base: deeper at the reverse end, which sets the plot's depth.
        {"rising", model({{20, 500, -5}}), 1, 20, 20 + 110 * tan5, 0, 110, -1.1 * (20 + 110 * tan5)},
        // A negative offset puts the spread's ends at the plot's edges.
        {"negative offset", model({{20, 500, 0}}, 10, -5, 10), 1, 20, 20, -5, 85, -22},
        {"one geophone", model({{20, 500, 0}}, 1, 15, 10), 1, 20, 20, 0, 30, -22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto f = sectionFrame(c.m, c.du);
        ASSERT_TRUE(f);
        EXPECT_NEAR(f->zL, c.zL, 1e-9);
        EXPECT_NEAR(f->zR, c.zR, 1e-9);
        EXPECT_NEAR(f->x_Min, c.xMin, 1e-12);
        EXPECT_NEAR(f->x_Max, c.xMax, 1e-12);
        EXPECT_NEAR(f->y_Min, c.yMin, 1e-9);
        EXPECT_EQ(f->y_Max, 0);
    }
}

TEST(SectionFrame, GuardKeepsAComputedDepthBesideAPositiveOne)
{
    // The half-space's top reaches the surface before the reverse shot: zR <= 0 stays as it is.
    const auto f = sectionFrame(model({{10, 500, 45}}), 1);
    ASSERT_TRUE(f);
    EXPECT_DOUBLE_EQ(f->zL, 10);
    EXPECT_NEAR(f->zR, 10 - 110, 1e-9);
    EXPECT_DOUBLE_EQ(f->y_Min, -11);
}

TEST(SectionFrame, GeophonesThenBothShots)
{
    struct Case {
        const char* name;
        ModelDocument m;
        double du;
        std::vector<double> xs;
    };
    const Case cases[] = {
        {"metres", model({}, 3, 10, 5), 1, {10, 15, 20, 0, 30}},
        {"kilometres", model({}, 3, 10, 5), 1000, {0.01, 0.015, 0.02, 0, 0.03}},
        // The reverse shot sits at 2 * offset + (N - 1) * spacing for either sign of the offset.
        {"negative offset", model({}, 3, -5, 10), 1, {-5, 5, 15, 0, 10}},
        {"one geophone", model({}, 1, 15, 10), 1, {15, 0, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto f = sectionFrame(c.m, c.du);
        ASSERT_TRUE(f);
        ASSERT_EQ(f->points.size(), c.xs.size());
        for (std::size_t i = 0; i < c.xs.size(); ++i) {
            EXPECT_NEAR(f->points[i].x, c.xs[i], 1e-12) << i;
            EXPECT_EQ(f->points[i].y, 0);
            EXPECT_EQ(f->points[i].shape, i + 2 < c.xs.size() ? sectionGeophoneSymbol : sectionShotSymbol);
        }
    }
}

TEST(SectionFrame, IncompleteModelsGiveNothing)
{
    ModelDocument noLayers = model({});
    noLayers.layers.clear();
    EXPECT_FALSE(sectionFrame(noLayers, 1));
    ModelDocument onlyPlaceholder = model({});
    onlyPlaceholder.layers.resize(1);
    EXPECT_FALSE(sectionFrame(onlyPlaceholder, 1));
    ModelDocument missingPhones = model({});
    missingPhones.phones.resize(5);
    EXPECT_FALSE(sectionFrame(missingPhones, 1));
    EXPECT_TRUE(layerOutlines(noLayers, 1, 0, 1, 10).empty());
}

TEST(LayerOutlines, LayersStackAndShareTheirEdges)
{
    const ModelDocument m = model({{10, 500, 2}, {20, 1500, -1}});
    const auto f = sectionFrame(m, 1);
    ASSERT_TRUE(f);
    const auto o = layerOutlines(m, 1, f->x_Min, f->x_Max, f->zR);
    ASSERT_EQ(o.size(), 3u);
    const double tan2 = std::tan(2 * degreesToRadians);
    const double tan1 = std::tan(1 * degreesToRadians);
    // Layer 1 from the surface down to its base, 110 * tan(2 deg) shallower at the right edge.
    EXPECT_DOUBLE_EQ(o[0].y[0], 0);
    EXPECT_DOUBLE_EQ(o[0].y[1], 0);
    EXPECT_NEAR(o[0].y[3], -10, 1e-12);
    EXPECT_NEAR(o[0].y[2], -(10 - 110 * tan2), 1e-12);
    // Layer 2's base from a top of 10 m under the forward shot.
    EXPECT_NEAR(o[1].y[3], -30, 1e-12);
    EXPECT_NEAR(o[1].y[2], -(30 + 110 * tan1), 1e-12);
    // The half-space: a flat band to 1.1 times the deepest of its top's depths.
    EXPECT_NEAR(o[2].y[2], -1.1 * (30 + 110 * tan1), 1e-9);
    EXPECT_DOUBLE_EQ(o[2].y[2], o[2].y[3]);
    for (std::size_t i = 0; i < o.size(); ++i) {
        EXPECT_EQ(o[i].x[0], f->x_Min);
        EXPECT_EQ(o[i].x[1], f->x_Max);
        EXPECT_EQ(o[i].x[2], f->x_Max);
        EXPECT_EQ(o[i].x[3], f->x_Min);
        if (i > 0) { // the top of a layer is exactly the base of the one above
            EXPECT_EQ(o[i].y[0], o[i - 1].y[3]);
            EXPECT_EQ(o[i].y[1], o[i - 1].y[2]);
        }
    }
}

TEST(LayerOutlines, DisplayUnitsAndOddModels)
{
    // Kilometres: the same shape at a thousandth of the size.
    const ModelDocument m = model({{20, 500, 3}});
    const auto metres = layerOutlines(m, 1, 0, 110, 20);
    const auto km = layerOutlines(m, 1000, 0, 0.11, 0.02);
    ASSERT_EQ(metres.size(), km.size());
    for (std::size_t i = 0; i < metres.size(); ++i)
        for (int v = 0; v < 4; ++v)
            EXPECT_NEAR(km[i].y[v], metres[i].y[v] / 1000, 1e-12);

    // A layer of zero thickness between unlike dips narrows to a point under the forward shot.
    const ModelDocument pinched = model({{10, 500, 0}, {0, 1000, 3}});
    const auto p = layerOutlines(pinched, 1, 0, 110, 10);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_DOUBLE_EQ(p[1].y[0], p[1].y[3]);
    EXPECT_GT(p[1].y[2], p[1].y[1]); // the base rises above the top: a crossing interface
}

TEST(LayerOutlines, HalfSpaceAloneFillsTheGuardedDepth)
{
    const auto o = layerOutlines(model({}), 1, 0, 110, 10);
    ASSERT_EQ(o.size(), 1u);
    EXPECT_EQ(o[0].y[0], 0);
    EXPECT_DOUBLE_EQ(o[0].y[2], -11);
    EXPECT_DOUBLE_EQ(o[0].y[3], -11);
}

// Corners: top left, top right, base right, base left; y is minus the depth (the surface y = 0).
TEST(LayerOutlines, CutAtTheSurface)
{
    using Points = std::vector<std::pair<double, double>>;
    const auto outline = [](double topL, double topR, double baseR, double baseL) {
        LayerOutline o;
        const double xs[4] = {0, 100, 100, 0};
        const double ys[4] = {topL, topR, baseR, baseL};
        for (int k = 0; k < 4; ++k) {
            o.x[k] = xs[k];
            o.y[k] = ys[k];
        }
        return o;
    };
    const struct {
        const char* what;
        LayerOutline o;
        Points expected;
    } cases[] = {
        {"below, top on the surface", outline(0, 0, -5, -5), {{0, 0}, {100, 0}, {100, -5}, {0, -5}}},
        {"top rising", outline(-2, 2, -4, -6), {{0, -2}, {50, 0}, {100, 0}, {100, -4}, {0, -6}}},
        {"top above at the left", outline(4, -4, -8, -8), {{0, 0}, {50, 0}, {100, -4}, {100, -8}, {0, -8}}},
        {"base rising above too", outline(-2, 6, 2, -6), {{0, -2}, {25, 0}, {75, 0}, {0, -6}}},
        {"wholly above", outline(1, 3, 2, 0.5), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Points cut = outlineBelowSurface(c.o);
        ASSERT_EQ(cut.size(), c.expected.size());
        for (std::size_t k = 0; k < cut.size(); ++k) {
            EXPECT_NEAR(cut[k].first, c.expected[k].first, 1e-9) << k;
            EXPECT_NEAR(cut[k].second, c.expected[k].second, 1e-9) << k;
        }
    }
}

TEST(LayerHue, FollowsTheIndexOnly)
{
    const int expected[] = {2, 4, 6, 9, 1, 3, 6, 8, 0, 3};
    for (int i = 1; i <= 10; ++i)
        EXPECT_DOUBLE_EQ(layerHue(i), expected[i - 1] / 10.0) << i;
    const auto a = layerOutlines(model({{10, 500, 0}}), 1, 0, 1, 1);
    const auto b = layerOutlines(model({{5, 900, 4}, {7, 1200, 0}}), 1000, 0, 1, 1);
    EXPECT_EQ(a[0].hue, b[0].hue);
    EXPECT_EQ(a[1].hue, b[1].hue);
}

TEST(VelocityLabel, SpeedUnitThreshold)
{
    EXPECT_EQ(velocityLabel(1500, 1000, fmt3), "1.50 km/s");
    EXPECT_EQ(velocityLabel(1500, 1, fmt3), "1500 m/s");
    EXPECT_EQ(velocityLabel(1500, 2, fmt3), "750 m/s");
}

CanvasMessage edge(double yRaw, double xRaw, const std::string& id)
{
    CanvasMessage m;
    m.add("ID", id);
    m.add("X screen", 10);
    m.add("Y distance", 3);
    m.add("Y screen", 40);
    m.add("Y raw", yRaw);
    m.add("X raw", xRaw);
    return m;
}

TEST(DepthReadout, MessagesAndUnits)
{
    struct Case {
        const char* name;
        CanvasMessage info;
        double du;
        std::optional<std::string> expected;
    };
    CanvasMessage two;
    two.add("App Vel", 1.0);
    two.add("Intercept", 2.0);
    const Case cases[] = {
        {"metres", edge(-12.345, 40, "Base of 500 m/s"), 1, "12.3 m at 40.0 m on Base of 500 m/s"},
        // The values come in display units and are not divided again.
        {"kilometres", edge(-0.012, 0.04, "Top of 1.50 km/s"), 1000,
         ".0120 km at .0400 km on Top of 1.50 km/s"},
        {"other unit", edge(-5, 7, "Top of 500 m/s"), 3, "5.00 at 7.00 on Top of 500 m/s"},
        {"surface", edge(-0.0, 7, "Top of 500 m/s"), 1, fmt3(0) + " m at 7.00 m on Top of 500 m/s"},
        {"no match", noMatchMessage(), 1, " "},
        {"blank text", blankTextMessage(), 1, " "},
        {"two entries", two, 1, std::nullopt},
        {"empty", CanvasMessage{}, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(depthReadout(c.info, c.du, fmt3), c.expected);
    }
}

} // namespace
} // namespace quorvel
