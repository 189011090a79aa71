/*
 * Keeps a polygon's vertices twice, in pixels (x, y) and in data units (x_raw, y_raw), and fills
 * one form from the other through the owner's conversion callbacks. Every append or rebuild ends
 * in rebuildFigure. It lays out the drawable figure relative to vertex 1 and places the label with
 * findLabelSpot. pointInside, an even-odd crossing test, serves both the label search and
 * boxInside. nearestTopBottom interpolates along the open chain of vertices to report the edge
 * nearest the pointer vertically.
 */
#include "core/plot/polygonthing.h"

#include "core/plot/plotgeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace quorvel {

void PolygonThing::rebuildFigure()
{
    const int n = vertexCount();
    // Two vertices or fewer enclose nothing, so the figure is dropped and labelX and labelY keep
    // their last values.
    if (n > 2) {
        PolygonFigure f;
        f.fill = myColor;
        f.border = Rgb{};
        f.points.reserve(static_cast<std::size_t>(n));
        for (int i = 1; i <= n; ++i)
            f.points.emplace_back(x[i] - x[1], y[i] - y[1]);
        myFigure = std::move(f);
        findLabelSpot();
    } else {
        myFigure.reset();
    }
}

void PolygonThing::appendPoint(int px, int py)
{
    x.push_back(px);
    y.push_back(py);
    x_raw.push_back(callXdata(px));
    y_raw.push_back(callYdata(py));
    rebuildFigure();
}

void PolygonThing::appendRawPoint(double dx, double dy)
{
    x_raw.push_back(dx);
    y_raw.push_back(dy);
    x.push_back(callXs(dx));
    y.push_back(callYs(dy));
    rebuildFigure();
}

void PolygonThing::appendRawPoints(const std::vector<std::pair<double, double>>& points)
{
    for (const auto& [dx, dy] : points) {
        x_raw.push_back(dx);
        y_raw.push_back(dy);
        x.push_back(callXs(dx));
        y.push_back(callYs(dy));
    }
    rebuildFigure();
}

void PolygonThing::rebuildFromRaw()
{
    // Clamped to the shortest list, so a short raw list is never read past its end; pixel vertices
    // beyond it keep their values.
    const int n =
        std::min({vertexCount(), static_cast<int>(x_raw.size()) - 1, static_cast<int>(y_raw.size()) - 1});
    for (int i = 1; i <= n; ++i) {
        x[i] = callXs(x_raw[i]);
        y[i] = callYs(y_raw[i]);
    }
    rebuildFigure();
}

void PolygonThing::findLabelSpot()
{
    const int n = vertexCount();
    if (n < 1)
        return;
    int minX = x[1], maxX = x[1], minY = y[1], maxY = y[1];
    std::int64_t sumX = 0, sumY = 0;
    for (int i = 1; i <= n; ++i) {
        minX = std::min(minX, x[i]);
        maxX = std::max(maxX, x[i]);
        minY = std::min(minY, y[i]);
        maxY = std::max(maxY, y[i]);
        sumX += x[i];
        sumY += y[i];
    }
    // The vertex mean; the sums are 64-bit because many pixel values near kPixelLimit would
    // overflow an int.
    const int mx = toPixel(static_cast<double>(sumX) / n);
    const int my = toPixel(static_cast<double>(sumY) / n);
    int spotX = mx, spotY = my;
    const int cx = toPixel((static_cast<double>(maxX) + minX) / 2);
    const int cy = toPixel((static_cast<double>(maxY) + minY) / 2);
    // Tried in order: the vertex mean, then the bounding-box centre, then a spiral walk. A box of
    // zero width or height skips the walk and keeps the mean.
    if (pointInside(mx, my)) {
        // the mean point
    } else if (pointInside(cx, cy)) {
        spotX = cx;
        spotY = cy;
    } else if (maxY != minY && maxX != minX) {
        // Walk squares of growing side from the mean point until one corner lies inside.
        const double h = static_cast<double>(maxY) - minY;
        const double w = static_cast<double>(maxX) - minX;
        const double shortSide = std::min(h, w);
        const double longSide = std::max(h, w);
        // For a 400 by 100 box, growth is 5, so r starts at 5 and grows by 5 after every four
        // moves until it reaches 400 or 40000 steps pass.
        const double growth = std::max(shortSide * 0.05, 1.0);
        int r = toPixel(growth);
        // The walk turns a quarter at each step: the four turns' cosines and sines, once.
        double cosines[4], sines[4];
        {
            double a = 0;
            for (int t = 0; t < 4; ++t) {
                cosines[t] = std::cos(a);
                sines[t] = std::sin(a);
                a += 1.570796327;
            }
        }
        int turn = 0;
        int px = mx, py = my;
        // At deep zoom a polygon can be millions of pixels across; the walk stays bounded.
        for (int steps = 0; steps < 40000 && !pointInside(px, py) && r < longSide; ++steps) {
            // Each move starts from the previous position, not from the mean point, so the
            // positions wind outward.
            px = toPixel(px + cosines[turn] * r);
            py = toPixel(py + sines[turn] * r);
            if (++turn == 4) { // past 6.27 radians
                r = toPixel(r + growth);
                turn = 0;
            }
        }
        if (pointInside(px, py)) {
            spotX = px;
            spotY = py;
        } else {
            // If the walk finds nothing, vertex 1 lies on the outline and is still a usable place.
            spotX = x[1];
            spotY = y[1];
        }
    }
    labelX = spotX;
    labelY = spotY;
}

bool PolygonThing::pointInside(int px, int py) const
{
    const int n = vertexCount();
    bool inside = false;
    for (int i = 1; i <= n; ++i) {
        const int j = (i % n) + 1;
        // The half-open span counts a vertex shared by two edges only once, as the even-odd rule
        // needs.
        if ((x[i] <= px && px < x[j]) || (x[j] <= px && px < x[i])) {
            const double edgeY = static_cast<double>(static_cast<std::int64_t>(y[j] - y[i]) *
                                                     (static_cast<std::int64_t>(px) - x[i])) /
                                     (static_cast<double>(x[j]) - x[i]) +
                                 y[i];
            // Counts the edges crossing the point's column below it (larger pixel y); an odd count
            // means inside.
            if (py < edgeY)
                inside = !inside;
        }
    }
    return inside;
}

bool PolygonThing::boxInside(int left, int top, int right, int bottom) const
{
    if (vertexCount() < 3 || right < left || bottom < top)
        return false;
    // Adds half the width to left rather than halving left + right, so the sum cannot overflow.
    const int cx = left + (right - left) / 2;
    const int cy = top + (bottom - top) / 2;
    return pointInside(cx, cy) && pointInside(left, top) && pointInside(right, top) &&
           pointInside(left, bottom) && pointInside(right, bottom);
}

CanvasMessage PolygonThing::nearestTopBottom(int px, int py) const
{
    std::string which = "No match";
    double best = 1e20;
    double yScreen = 0;
    double yRaw = 0;
    const int n =
        std::min({vertexCount(), static_cast<int>(x_raw.size()) - 1, static_cast<int>(y_raw.size()) - 1});
    // Stops before the last vertex, so the chain is never closed back to vertex 1.
    for (int i = 1; i < n; ++i) {
        if (x[i] == x[i + 1])
            continue;
        // A negative product means px lies outside the edge's x span; the ends count as inside it.
        if ((static_cast<std::int64_t>(x[i]) - px) * (static_cast<std::int64_t>(px) - x[i + 1]) < 0)
            continue;
        const double e = y[i] + static_cast<double>(static_cast<std::int64_t>(y[i + 1] - y[i]) *
                                                    (static_cast<std::int64_t>(px) - x[i])) /
                                    (static_cast<double>(x[i + 1]) - x[i]);
        if (std::fabs(e - py) < best) {
            best = std::fabs(e - py);
            yScreen = e;
            // The same linear interpolation in data units, at the pointer's data x.
            yRaw =
                y_raw[i] + (y_raw[i + 1] - y_raw[i]) * (callXdata(px) - x_raw[i]) / (x_raw[i + 1] - x_raw[i]);
            // An edge below the pointer on screen is the base; an edge level with it or above it
            // is the top.
            which = e > py ? "Base" : "Top";
        }
    }
    if (which == "No match")
        return noMatchMessage();
    CanvasMessage m;
    m.add("ID", which + " of " + label);
    m.add("X screen", px);
    m.add("Y distance", best);
    m.add("Y screen", yScreen);
    m.add("Y raw", yRaw);
    m.add("X raw", callXdata(px));
    return m;
}

} // namespace quorvel
