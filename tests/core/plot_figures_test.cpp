#include "core/plot/lineediting.h"
#include "core/plot/linething.h"
#include "core/plot/polygonthing.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace quorvel {
namespace {

std::shared_ptr<LineThing> pixelLine(int xl, int yl, int xr, int yr)
{
    auto l = std::make_shared<LineThing>();
    l->x_left = xl;
    l->y_left = yl;
    l->x_right = xr;
    l->y_right = yr;
    l->x = (xl + xr) / 2;
    l->y = (yl + yr) / 2;
    return l;
}

LineThing dataLine(const char* label, double xl, double yl, double xr, double yr)
{
    LineThing l;
    l.label = label;
    l.x_raw_left = xl;
    l.y_raw_left = yl;
    l.x_raw_right = xr;
    l.y_raw_right = yr;
    return l;
}

TEST(LineThing, SlopeInterceptAndReadout)
{
    LineThing f = dataLine("2F", 0, 5, 100, 45);
    EXPECT_DOUBLE_EQ(f.trueSlope(), 0.4);
    CanvasMessage m = f.makeMessage(250);
    ASSERT_EQ(m.count(), 2u);
    EXPECT_EQ(m.entries()[0].first, "App Vel");
    EXPECT_DOUBLE_EQ(m.number("App Vel"), 2.5);
    EXPECT_DOUBLE_EQ(m.number("Intercept"), 5);

    LineThing r = dataLine("2R", 100, 45, 200, 5);
    m = r.makeMessage(250);
    EXPECT_DOUBLE_EQ(m.number("App Vel"), 2.5);
    EXPECT_DOUBLE_EQ(m.number("Intercept"), -15);

    // Any label not ending in "F" is read as a reverse line.
    for (const char* label : {"", "2f", "F2"})
        EXPECT_DOUBLE_EQ(dataLine(label, 0, 5, 100, 45).makeMessage(250).number("Intercept"), 105) << label;

    // Swapping the ends changes neither the slope nor the intercepts.
    LineThing s = dataLine("1F", 100, 45, 0, 5);
    EXPECT_DOUBLE_EQ(s.trueSlope(), 0.4);
    EXPECT_DOUBLE_EQ(s.TrueIntercept(30), f.TrueIntercept(30));
}

// A line through its own shot: the time there, made from the other end, is 0 within rounding and reads 0.
// A small time that is no rounding, and a line with no time at the shot, read as they are.
TEST(LineThing, TheReadoutTakesAnInterceptWithinRoundingAsZero)
{
    const LineThing throughShot = dataLine("1R", 0.017, 12.3, 0.11, 0);
    ASSERT_NE(throughShot.TrueIntercept(0.11), 0)
        << "the raw time at the shot is a few units in the last place";
    EXPECT_EQ(throughShot.makeMessage(0.11).number("Intercept"), 0);
    EXPECT_EQ(dataLine("1F", 0, 0, 0.093, 12.3).makeMessage(0.11).number("Intercept"), 0);

    EXPECT_NEAR(dataLine("1R", 0.017, 12.3, 0.11, 1e-6).makeMessage(0.11).number("Intercept"), 1e-6, 1e-14);
    // A vertical line: no time at the shot, never taken for 0.
    EXPECT_FALSE(std::isfinite(dataLine("1F", 5, 1, 5, 2).makeMessage(10).number("Intercept")));
}

TEST(LineThing, MoveToAndHandles)
{
    LineThing fresh;
    const EditHandle h = fresh.leftHandle();
    EXPECT_EQ(h.x, 0);
    EXPECT_EQ(h.width, 9);
    EXPECT_EQ(fresh.rightHandle().height, 9);

    auto l = pixelLine(100, 200, 160, 170);
    l->x_raw_left = 7;
    const EditHandle before = l->rightHandle();
    l->moveTo(l->x, l->y);
    EXPECT_EQ(l->x_left, 100);
    l->moveTo(l->x + 3, l->y - 2);
    EXPECT_EQ(l->x_left, 103);
    EXPECT_EQ(l->y_left, 198);
    EXPECT_EQ(l->x_right, 163);
    EXPECT_EQ(l->y_right, 168);
    EXPECT_EQ(l->x_raw_left, 7);
    EXPECT_EQ(before.x, 160); // handles are copies
}

TEST(LineEditing, HitTests)
{
    auto level = pixelLine(100, 50, 160, 50);
    const struct {
        int x, y;
        bool hit;
    } cases[] = {
        {130, 54, true},  {130, 55, false}, {130, 45, false}, {164, 50, true},
        {165, 50, false}, {96, 50, true},   {95, 50, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hitThisLine(level.get(), c.x, c.y), c.hit) << c.x << "," << c.y;

    auto vertical = pixelLine(100, 50, 100, 150);
    EXPECT_TRUE(hitThisLine(vertical.get(), 104, 100));
    EXPECT_FALSE(hitThisLine(vertical.get(), 105, 100));
    // A line whose ends meet is a point, hit within 5 pixels of it.
    const auto point = pixelLine(10, 10, 10, 10);
    EXPECT_TRUE(hitThisLine(point.get(), 10, 10));
    EXPECT_TRUE(hitThisLine(point.get(), 14, 6));
    EXPECT_FALSE(hitThisLine(point.get(), 15, 10));
    EXPECT_FALSE(hitThisLine(nullptr, 0, 0));

    // Far-away ends (deep zoom) neither overflow nor miss.
    auto huge = pixelLine(-kPixelLimit, -kPixelLimit, kPixelLimit, kPixelLimit);
    EXPECT_TRUE(hitThisLine(huge.get(), 1000, 1002));
    EXPECT_FALSE(hitThisLine(huge.get(), 1000, 1010));

    // The topmost (highest index) line wins.
    LineList lines{nullptr, pixelLine(0, 0, 100, 100), pixelLine(0, 100, 100, 0)};
    EXPECT_EQ(lineHit(lines, 50, 50), lines[2]);
    EXPECT_EQ(lineHit(lines, 10, 10), lines[1]);
    EXPECT_EQ(lineHit(lines, 50, 0), nullptr);
    EXPECT_EQ(lineHit(LineList{nullptr}, 0, 0), nullptr);

    HandleArray handles{};
    EXPECT_EQ(handleHit(handles, 0, 0), nullptr);
    handles[1] = std::make_shared<EditHandle>(EditHandle{50, 50, 9, 9});
    handles[2] = std::make_shared<EditHandle>(EditHandle{50, 50, 9, 9});
    EXPECT_EQ(handleHit(handles, 54, 46), handles[1]);
    EXPECT_EQ(handleHit(handles, 55, 50), nullptr);
    handles[1]->x = 58;
    EXPECT_EQ(handleHit(handles, 54, 50), handles[1]); // overlap: the right end wins
    EXPECT_EQ(handleHit(handles, 47, 50), handles[2]);
}

TEST(LineEditing, RefreshRectangleCoversLineAndHandles)
{
    auto l = pixelLine(100, 200, 160, 170);
    const PixelRect r = refreshRect(*l, nullptr);
    EXPECT_EQ(r.width, 71);
    EXPECT_EQ(r.height, 41);
    EXPECT_EQ(r.left, toPixel(100 - 5.5));
    EXPECT_EQ(r.top, toPixel(170 - 5.5));
    EXPECT_LE(r.left, 100 - 4);
    EXPECT_GE(r.left + r.width, 160 + 5);
    EditHandle big{0, 0, 21, 21};
    EXPECT_EQ(refreshRect(*l, &big).width, 60 + 23);
}

TEST(LineEditing, DataAndPixelEnds)
{
    const PlotMapping map{50, 300, 0, 0, 2.5, 5};
    LineThing up = dataLine("1F", 0, 5, 100, 45);
    setLinesLimits(up, map);
    EXPECT_TRUE(up.ascending);
    EXPECT_EQ(up.x_left, 50);
    EXPECT_EQ(up.x_right, 300);
    EXPECT_EQ(up.y_left, 275);
    EXPECT_EQ(up.y_right, 75);
    EXPECT_EQ(up.x, 175);
    EXPECT_EQ(up.y, 175);

    LineThing down = dataLine("1R", 0, 45, 100, 5);
    setLinesLimits(down, map);
    EXPECT_FALSE(down.ascending);
    LineThing flat = dataLine("1R", 0, 5, 100, 5);
    setLinesLimits(flat, map);
    EXPECT_TRUE(flat.ascending);

    // Round trip under unchanged scales keeps the pixel ends.
    LineThing odd = dataLine("1F", 1.234, 5.678, 91.01, 33.3);
    setLinesLimits(odd, map);
    const LineThing before = odd;
    ASSERT_TRUE(setLinesRawData(odd, map));
    setLinesLimits(odd, map);
    EXPECT_EQ(odd.x_left, before.x_left);
    EXPECT_EQ(odd.y_left, before.y_left);
    EXPECT_EQ(odd.x_right, before.x_right);
    EXPECT_EQ(odd.y_right, before.y_right);

    // A collapsed plot keeps the data ends instead of turning them infinite.
    PlotMapping collapsed = map;
    collapsed.scale_x = 0;
    LineThing keep = dataLine("1F", 0, 5, 100, 45);
    EXPECT_FALSE(setLinesRawData(keep, collapsed));
    EXPECT_EQ(keep.x_raw_right, 100);
    setLinesLimits(keep, collapsed); // pixels stay finite
    EXPECT_EQ(keep.x_left, 50);
}

TEST(LineEditing, HandleDragStep)
{
    auto l = pixelLine(100, 200, 160, 170);
    HandleArray h{nullptr, std::make_shared<EditHandle>(l->rightHandle()),
                  std::make_shared<EditHandle>(l->leftHandle())};
    // Grab the right end at (161, 171) and move the pointer by (+10, -20).
    PixelRect r = dragHandleStep(*l, *h[1], *h[2], 171, 151, 161, 171);
    EXPECT_EQ(h[1]->x, 170);
    EXPECT_EQ(h[1]->y, 150);
    EXPECT_EQ(l->x_right, 170);
    EXPECT_EQ(l->y_right, 150);
    EXPECT_EQ(l->x_left, 100);
    EXPECT_EQ(l->x, 135);
    EXPECT_EQ(l->y, 175);
    EXPECT_TRUE(l->ascending);
    // Old and new handle squares and the old box are covered.
    EXPECT_LE(r.left, 100);
    EXPECT_LE(r.top, 150 - 5);
    EXPECT_GE(r.left + r.width, 170 + 5);
    EXPECT_GE(r.top + r.height, 200);

    // Dragging it past the left end swaps the roles of the ends.
    dragHandleStep(*l, *h[1], *h[2], 60, 250, 170, 150);
    EXPECT_EQ(l->x_left, 60);
    EXPECT_EQ(l->y_left, 250);
    EXPECT_EQ(l->x_right, 100);
    EXPECT_EQ(l->y_right, 200);
    EXPECT_TRUE(l->ascending);
    // Equal x: the moved end becomes the left one.
    dragHandleStep(*l, *h[1], *h[2], 100, 260, 60, 250);
    EXPECT_EQ(l->x_left, 100);
    EXPECT_EQ(l->y_left, 260);
    EXPECT_FALSE(l->ascending);
    // Dropped on the other end it stops a pixel short on the side it came from: never a point.
    dragHandleStep(*l, *h[1], *h[2], 100, 200, 100, 260);
    EXPECT_EQ(h[1]->x, 100);
    EXPECT_EQ(h[1]->y, 201);
    l = pixelLine(100, 200, 160, 170);
    h = {nullptr, std::make_shared<EditHandle>(l->rightHandle()),
         std::make_shared<EditHandle>(l->leftHandle())};
    dragHandleStep(*l, *h[1], *h[2], 100, 200, 160, 170);
    EXPECT_EQ(l->x_left, 100);
    EXPECT_EQ(l->x_right, 101);
    EXPECT_EQ(l->y_right, 200);
}

TEST(LineEditing, WholeLineDragStep)
{
    auto l = pixelLine(100, 200, 160, 170);
    HandleArray h{nullptr, std::make_shared<EditHandle>(l->rightHandle()),
                  std::make_shared<EditHandle>(l->leftHandle())};
    const PixelRect r = dragLineStep(*l, h, 140, 175, 130, 185);
    EXPECT_EQ(l->x_left, 110);
    EXPECT_EQ(l->y_left, 190);
    EXPECT_EQ(l->x_right, 170);
    EXPECT_EQ(l->y_right, 160);
    EXPECT_EQ(h[1]->x, 170);
    EXPECT_EQ(h[2]->y, 190);
    // The old and the new box, grown by a handle.
    EXPECT_LE(r.left, 100 - 4);
    EXPECT_LE(r.top, 160 - 4);
    EXPECT_GE(r.left + r.width, 170 + 5);
    EXPECT_GE(r.top + r.height, 200 + 5);

    // Without handles (selection dropped by the owner) the line's handle size is used.
    HandleArray none{};
    EXPECT_GT(dragLineStep(*l, none, 0, 0, 0, 0).width, 60);
}

// A line moved whole keeps its data slope, which its rounded pixel ends would not give back, and moved back
// where it started it has its data ends again.
TEST(LineEditing, ALineMovedWholeKeepsItsSlope)
{
    const PlotMapping map{50, 300, 0, 0, 2.5, 37.3};
    LineThing l = dataLine("2F", 31.7, 12.345, 97.1, 20.513);
    setLinesLimits(l, map);
    const LineThing from = l;
    HandleArray h{nullptr, std::make_shared<EditHandle>(l.rightHandle()),
                  std::make_shared<EditHandle>(l.leftHandle())};
    LineThing rounded = l;
    ASSERT_TRUE(setLinesRawData(rounded, map));
    ASSERT_NE(rounded.trueSlope(), from.trueSlope()) << "the pixel ends give another slope";
    int px = l.x, py = l.y;
    for (const auto& [dx, dy] : {std::pair{0, -40}, std::pair{3, -400}, std::pair{-7, 211}}) {
        dragLineStep(l, h, px + dx, py + dy, px, py);
        px += dx;
        py += dy;
        ASSERT_TRUE(translateLineData(l, from, map));
        EXPECT_NEAR(l.trueSlope(), from.trueSlope(), 1e-12 * std::fabs(from.trueSlope()));
        EXPECT_NEAR(l.y_raw_left - from.y_raw_left, (from.y - l.y) / map.scale_y, 1e-12);
    }
    dragLineStep(l, h, from.x, from.y, px, py);
    ASSERT_TRUE(translateLineData(l, from, map));
    const auto dataEnds = [](const LineThing& t) {
        return std::array{t.x_raw_left, t.y_raw_left, t.x_raw_right, t.y_raw_right};
    };
    EXPECT_EQ(dataEnds(l), dataEnds(from));
    // A collapsed plot keeps the data ends.
    PlotMapping collapsed = map;
    collapsed.scale_y = 0;
    EXPECT_FALSE(translateLineData(l, rounded, collapsed));
    EXPECT_EQ(l.y_raw_right, from.y_raw_right);
}

PolygonThing polygonOf(std::initializer_list<std::pair<int, int>> vertices)
{
    PolygonThing p;
    p.xdata = [](int px) { return px / 10.0; };
    p.ydata = [](int py) { return -py / 10.0; };
    for (auto [x, y] : vertices)
        p.appendPoint(x, y);
    return p;
}

TEST(PolygonThing, FigureAndLabelSpot)
{
    PolygonThing p;
    p.xs = [](double v) { return static_cast<int>(v * 10); };
    p.ys = [](double v) { return static_cast<int>(-v * 10); };
    p.appendRawPoint(1, -2);
    p.appendRawPoint(11, -2);
    EXPECT_FALSE(p.myFigure);
    EXPECT_EQ(p.labelX, 0);
    p.appendRawPoint(11, -8);
    ASSERT_TRUE(p.myFigure);
    EXPECT_EQ(p.myFigure->points.size(), 3u);
    EXPECT_EQ(p.myFigure->points[1], std::make_pair(100, 0));
    EXPECT_EQ(p.x[3], 110);
    EXPECT_EQ(p.y[3], 80);

    const struct {
        const char* what;
        std::initializer_list<std::pair<int, int>> vertices;
        int labelX, labelY;
    } cases[] = {
        {"rectangle", {{0, 0}, {100, 0}, {100, 50}, {0, 50}}, 50, 25},
        {"U shape", {{0, 0}, {40, 0}, {40, 80}, {52, 80}, {52, 0}, {100, 0}, {100, 100}, {0, 100}}, 53, 45},
        {"L shape", {{0, 0}, {100, 0}, {100, 10}, {10, 10}, {10, 100}, {0, 100}}, 0, 0},
    };
    for (const auto& c : cases) {
        PolygonThing q = polygonOf(c.vertices);
        EXPECT_EQ(q.labelX, c.labelX) << c.what;
        EXPECT_EQ(q.labelY, c.labelY) << c.what;
    }

    // Several vertices appended at once give the polygon that appending them one by one gives,
    // also where the label spot is sought by walking (a thin sloping sliver).
    for (const std::vector<std::pair<double, double>>& vertices :
         {std::vector<std::pair<double, double>>{{1, -2}, {11, -2}, {11, -8}, {1, -8}},
          std::vector<std::pair<double, double>>{{0, 0}, {50, -0.1}, {50, -0.15}, {0, -0.08}}}) {
        PolygonThing one, all;
        for (PolygonThing* q : {&one, &all}) {
            q->xs = [](double v) { return static_cast<int>(v * 10); };
            q->ys = [](double v) { return static_cast<int>(-v * 10); };
            q->myColor = Rgb{1, 2, 3};
        }
        for (const auto& [vx, vy] : vertices)
            one.appendRawPoint(vx, vy);
        all.appendRawPoints(vertices);
        EXPECT_EQ(all.x, one.x);
        EXPECT_EQ(all.y, one.y);
        EXPECT_EQ(all.x_raw, one.x_raw);
        EXPECT_EQ(all.y_raw, one.y_raw);
        ASSERT_TRUE(all.myFigure);
        EXPECT_EQ(all.myFigure->points, one.myFigure->points);
        EXPECT_EQ(all.myFigure->fill, one.myFigure->fill);
        EXPECT_EQ(all.labelX, one.labelX);
        EXPECT_EQ(all.labelY, one.labelY);
    }

    // Without an owner's answers every conversion gives 0.
    PolygonThing orphan;
    orphan.appendRawPoint(5, 5);
    EXPECT_EQ(orphan.x[1], 0);
}

TEST(PolygonThing, PointInside)
{
    PolygonThing r = polygonOf({{0, 0}, {100, 0}, {100, 50}, {0, 50}});
    const struct {
        int x, y;
        bool inside;
    } cases[] = {{0, 0, true},     {50, 0, true},  {50, 50, false},
                 {100, 10, false}, {99, 49, true}, {-1, 10, false}};
    for (const auto& c : cases)
        EXPECT_EQ(r.pointInside(c.x, c.y), c.inside) << c.x << "," << c.y;
    EXPECT_FALSE(polygonOf({{5, 5}}).pointInside(5, 5));
    EXPECT_FALSE(PolygonThing().pointInside(0, 0));
}

TEST(PolygonThing, NearestTopOrBase)
{
    PolygonThing layer = polygonOf({{10, 20}, {110, 20}, {110, 80}, {10, 80}});
    layer.label = "1500";
    const struct {
        int x, y;
        const char* id;
        double distance, screen;
    } cases[] = {
        {60, 30, "Top of 1500", 10, 20},
        {60, 70, "Base of 1500", 10, 80},
        {60, 50, "Top of 1500", 30, 20},
        {10, 50, "Top of 1500", 30, 20},
    };
    for (const auto& c : cases) {
        const CanvasMessage m = layer.nearestTopBottom(c.x, c.y);
        ASSERT_EQ(m.count(), 6u);
        EXPECT_EQ(m.text("ID"), c.id);
        EXPECT_EQ(m.number("X screen"), c.x);
        EXPECT_DOUBLE_EQ(m.number("Y distance"), c.distance);
        EXPECT_DOUBLE_EQ(m.number("Y screen"), c.screen);
        EXPECT_DOUBLE_EQ(m.number("Y raw"), -c.screen / 10);
        EXPECT_DOUBLE_EQ(m.number("X raw"), c.x / 10.0);
    }
    const CanvasMessage none = layer.nearestTopBottom(5, 50);
    ASSERT_EQ(none.count(), 1u);
    EXPECT_EQ(none.text("ID"), "No match");
}

TEST(PolygonThing, CanvasRebuildsPixelsFromData)
{
    PlotMapping map{0, 100, 0, 0, 10, 10};
    PolygonThing p;
    p.xs = [&map](double v) { return map.XS(v); };
    p.ys = [&map](double v) { return map.YS(v); };
    p.appendRawPoint(0, 0);
    p.appendRawPoint(5, 0);
    p.appendRawPoint(5, -5);
    EXPECT_EQ(p.y[3], 150);
    map.x_bottom = 20; // a scroll or a new layout
    p.rebuildFromRaw();
    EXPECT_EQ(p.x[2], 70);
    p.x[2] = 80;
    setPolygonsRawData(p, map);
    EXPECT_DOUBLE_EQ(p.x_raw[2], 6);
}

} // namespace
} // namespace quorvel
