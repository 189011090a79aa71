/*
 * Hit-tests lines and handles in pixels, runs the drag steps that move a handle or a whole line,
 * and converts a line's ends between pixels and data units through a PlotMapping. A drag step
 * rewrites the line's pixel ends, midpoint, direction and size and returns the rectangle to
 * repaint. setLinesRawData and translateLineData write nothing while the scales cannot be
 * inverted.
 */
#include "core/plot/lineediting.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace quorvel {

bool hitThisLine(const LineThing* line, int px, int py)
{
    if (line == nullptr)
        return false;
    const std::int64_t X = px, Y = py;
    const std::int64_t xl = line->x_left, xr = line->x_right, yl = line->y_left, yr = line->y_right;
    if (!(xl - 5 < X && X < xr + 5))
        return false;
    if (!(std::min(yl, yr) - 5 < Y && Y < std::max(yl, yr) + 5))
        return false;
    // Pixels stay within +-2^26, so these products fit in 64 bits.
    const std::int64_t n = X * (yl - yr) + Y * (xr - xl) + yr * xl - xr * yl;
    // n over the root of d is the signed distance to the line through both ends: ends (0,0) and
    // (10,0) with the pointer at (5,3) give n = 30, d = 100, distance 3, a hit.
    const std::int64_t d = (xl - xr) * (xl - xr) + (yl - yr) * (yl - yr);
    // Ends that coincide make a point: the box test above already put the pointer within 5 pixels.
    if (d == 0)
        return true;
    const double distance = static_cast<double>(n) / std::sqrt(static_cast<double>(d));
    return std::fabs(distance) < 5;
}

std::shared_ptr<LineThing> lineHit(const LineList& lines, int px, int py)
{
    // Counts down and stops before element 0, so among overlapping lines the latest one wins.
    for (std::size_t n = lines.size(); n-- > 1;)
        if (hitThisLine(lines[n].get(), px, py))
            return lines[n];
    return nullptr;
}

std::shared_ptr<EditHandle> handleHit(const HandleArray& handles, int px, int py)
{
    for (std::size_t i = 1; i < handles.size(); ++i) {
        const auto& h = handles[i];
        // Inclusive on half the size: a handle 9 wide takes pointers up to 4.5, so 4 whole pixels,
        // either side of its centre.
        if (h && std::fabs(static_cast<double>(px) - h->x) <= h->width / 2.0 &&
            std::fabs(static_cast<double>(py) - h->y) <= h->height / 2.0)
            return h;
    }
    return nullptr;
}

PixelRect refreshRect(const LineThing& line, const EditHandle* rightHandle)
{
    // Handle size plus a pixel each side: with size 9, m = 11, and the box grows by 5.5 pixels on
    // each side, which toPixel rounds, so both end handles get repainted.
    const double m = (rightHandle ? rightHandle->width : line.handleSize) + 2.0;
    PixelRect r;
    r.left = toPixel(line.x_left - m / 2);
    r.top = toPixel(std::min(line.y_left, line.y_right) - m / 2);
    r.width = toPixel(static_cast<double>(line.x_right) - line.x_left + m);
    r.height = toPixel(std::fabs(static_cast<double>(line.y_right) - line.y_left) + m);
    return r;
}

bool setLinesRawData(LineThing& line, const PlotMapping& map)
{
    if (!map.invertible())
        return false;
    line.x_raw_left = map.XData(line.x_left);
    line.x_raw_right = map.XData(line.x_right);
    line.y_raw_left = map.YData(line.y_left);
    line.y_raw_right = map.YData(line.y_right);
    return true;
}

bool translateLineData(LineThing& line, const LineThing& from, const PlotMapping& map)
{
    if (!map.invertible())
        return false;
    const double dx = (static_cast<double>(line.x) - from.x) / map.scale_x;
    // Pixel y grows downward, so the data shift in y takes the opposite sign.
    const double dy = (static_cast<double>(from.y) - line.y) / map.scale_y;
    line.x_raw_left = from.x_raw_left + dx;
    line.x_raw_right = from.x_raw_right + dx;
    line.y_raw_left = from.y_raw_left + dy;
    line.y_raw_right = from.y_raw_right + dy;
    return true;
}

void setLinesLimits(LineThing& line, const PlotMapping& map)
{
    const int a = map.XS(line.x_raw_left);
    const int b = map.XS(line.x_raw_right);
    const int c = map.YS(line.y_raw_right);
    const int d = map.YS(line.y_raw_left);
    // 64-bit products, since pixel differences may reach 2^27; a = 0, b = 10, d = 50, c = 40 give
    // -100, a line rising on the screen.
    line.ascending = (static_cast<std::int64_t>(c) - d) * (static_cast<std::int64_t>(b) - a) <= 0;
    line.x = toPixel((static_cast<double>(a) + b) / 2);
    line.y = toPixel((static_cast<double>(c) + d) / 2);
    line.x_left = a;
    line.x_right = b;
    line.y_left = d;
    line.y_right = c;
    line.resize(std::abs(b - a), std::abs(d - c));
}

void setPolygonsRawData(PolygonThing& polygon, const PlotMapping& map)
{
    const std::size_t n =
        std::min({polygon.x.size(), polygon.x_raw.size(), polygon.y.size(), polygon.y_raw.size()});
    for (std::size_t i = 1; i < n; ++i) {
        polygon.x_raw[i] = map.XData(polygon.x[i]);
        polygon.y_raw[i] = map.YData(polygon.y[i]);
    }
}

PixelRect dragHandleStep(LineThing& line, EditHandle& grabbed, const EditHandle& other, int px, int py,
                         int lastX, int lastY)
{
    // L, K are the handle's old centre, M, N half its size plus a pixel, and I, J the line's old
    // extents around its old midpoint; together they bound what the repaint must cover.
    const double L = grabbed.x, K = grabbed.y;
    const double M = toPixel(grabbed.width / 2.0 + 1);
    const double N = toPixel(grabbed.height / 2.0 + 1);
    const double I = std::fabs(static_cast<double>(line.x_left) - line.x_right);
    const double J = std::fabs(static_cast<double>(line.y_left) - line.y_right);
    const double cx = line.x, cy = line.y;
    // The handle moves by the pointer's movement since the last step, not onto the pointer, so the
    // grab offset is kept.
    int nx = toPixel(static_cast<double>(px) + L - lastX);
    int ny = toPixel(static_cast<double>(py) + K - lastY);
    const int vx = other.x, vy = other.y;
    // A handle dropped on the other end would leave a line of no length, with no slope to read or
    // invert: it stops one pixel short, on the side it came from.
    if (nx == vx && ny == vy) {
        // Example: grabbed at L = 20 and dropped on the other end at x = 10, it goes to x = 11;
        // with equal x, from K = 30 onto vy = 20, it goes to y = 21.
        if (L != vx)
            nx = vx + (L > vx ? 1 : -1);
        else
            ny = vy + (K > vy ? 1 : -1);
    }

    grabbed.x = nx;
    grabbed.y = ny;

    PixelRect r;
    r.left = toPixel(std::min(std::min(L, static_cast<double>(nx)) - M, cx - I / 2));
    r.top = toPixel(std::min(std::min(K, static_cast<double>(ny)) - N, cy - J / 2));
    r.width = toPixel(std::max(std::max(L, static_cast<double>(nx)) + M, cx + I / 2) - r.left);
    r.height = toPixel(std::max(std::max(K, static_cast<double>(ny)) + N, cy + J / 2) - r.top);

    line.x = toPixel((static_cast<double>(nx) + vx) / 2);
    line.y = toPixel((static_cast<double>(ny) + vy) / 2);
    if (vx < nx) {
        line.x_right = nx;
        line.y_right = ny;
        line.x_left = vx;
        line.y_left = vy;
    } else {
        line.x_left = nx;
        line.y_left = ny;
        line.x_right = vx;
        line.y_right = vy;
    }
    // Pixel y grows downward, so x and y differences of opposite sign mean the line rises to the
    // right.
    line.ascending = (static_cast<std::int64_t>(nx) - vx) * (static_cast<std::int64_t>(ny) - vy) < 0;
    line.resize(std::abs(line.x_right - line.x_left), std::abs(line.y_right - line.y_left));
    return r;
}

PixelRect dragLineStep(LineThing& line, HandleArray& handles, int px, int py, int lastX, int lastY)
{
    const int L = line.x, K = line.y;
    const int I = std::abs(line.x_left - line.x_right);
    const int J = std::abs(line.y_left - line.y_right);
    const int nx = toPixel(static_cast<double>(px) + L - lastX);
    const int ny = toPixel(static_cast<double>(py) + K - lastY);

    const int a = toPixel(static_cast<double>(std::min(L, nx)) - halfDown(I));
    const int b = toPixel(static_cast<double>(std::min(K, ny)) - halfDown(J));
    PixelRect r;
    r.width = toPixel(static_cast<double>(std::max(L, nx)) - halfDown(I) + I - a);
    r.height = toPixel(static_cast<double>(std::max(K, ny)) - halfDown(J) + J - b);

    line.moveTo(nx, ny);
    const double mdx = static_cast<double>(px) - lastX;
    const double mdy = static_cast<double>(py) - lastY;
    // The raw pointer movement equals the midpoint's shift, so the handles stay on the ends.
    for (std::size_t i = 1; i < handles.size(); ++i) {
        if (handles[i]) {
            handles[i]->x = toPixel(handles[i]->x + mdx);
            handles[i]->y = toPixel(handles[i]->y + mdy);
        }
    }
    // Without element 1 the line's handleSize is used; the rectangle grows by half a handle at the
    // top-left and by a whole handle plus a pixel in extent.
    const int w = handles[1] ? handles[1]->width : line.handleSize;
    const int h = handles[1] ? handles[1]->height : line.handleSize;
    r.left = toPixel(a - w / 2.0);
    r.top = toPixel(b - h / 2.0);
    r.width = toPixel(static_cast<double>(r.width) + w + 1);
    r.height = toPixel(static_cast<double>(r.height) + h + 1);
    return r;
}

} // namespace quorvel
