/*
 * Maps between data and pixels and lays out the plot: toPixel rounds and clamps every pixel value,
 * plotBounds gives the data range, layoutPlotRect the plot area, and PlotMapping turns data into
 * pixels with the scales it holds. tickPower chooses a tick spacing, yTicks and xTicks place the
 * ticks, labelStride thins their labels and decimalText writes them. The rest serves zooming,
 * scrolling and the clipping of segments and polygons.
 */
#include "core/plot/plotgeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace quorvel {

int toPixel(double value)
{
    // NaN becomes 0 and out-of-range values clamp before the cast; std::round takes halves away
    // from zero, so 2.5 gives 3 and -2.5 gives -3.
    if (std::isnan(value))
        return 0;
    if (value >= kPixelLimit)
        return kPixelLimit;
    if (value <= -kPixelLimit)
        return -kPixelLimit;
    return static_cast<int>(std::round(value));
}

int inchesToPixels(double n72, int dpi)
{
    // n72 times dpi over 72: 36 at 96 dpi gives 48 pixels.
    return toPixel(n72 * dpi / 72.0);
}

namespace {

// Widens an empty, reversed, zero-width or non-finite range into a usable one.
void makeUsable(double& lo, double& hi)
{
    // An empty visible set leaves lo = 9.9e99 above hi = -9.9e99, so it lands here and becomes 0
    // to 1.
    if (!std::isfinite(lo) || !std::isfinite(hi) || hi < lo) {
        lo = 0;
        hi = 1;
    } else if (hi == lo) {
        const double v = lo;
        if (v == 0) {
            lo = -0.1;
            hi = 0.1;
        } else {
            // A single value 5 becomes 4.5 to 5.5; 0 has no size to scale and gets -0.1 to 0.1.
            lo = v - 0.1 * std::fabs(v);
            hi = v + 0.1 * std::fabs(v);
        }
    }
}

void extremes(double& lo, double& hi, const std::vector<double>& values, const std::vector<int>& pt_vis)
{
    lo = 9.9e99;
    hi = -9.9e99;
    const std::size_t n = std::min(values.size(), pt_vis.size());
    for (std::size_t i = 1; i < n; ++i) {
        if (pt_vis[i] == 0)
            continue;
        lo = std::min(lo, values[i]);
        hi = std::max(hi, values[i]);
    }
}

void takeInErrorBars(double& lo, double& hi, const std::vector<double>& values,
                     const std::vector<double>& errors, const std::vector<int>& pt_vis)
{
    const std::size_t n = std::min({values.size(), errors.size(), pt_vis.size()});
    for (std::size_t i = 1; i < n; ++i) {
        const double e = errors[i];
        // Only a finite positive error widens the range; NaN fails e > 0.
        if (pt_vis[i] == 0 || !(e > 0) || !std::isfinite(e))
            continue;
        lo = std::min(lo, values[i] - e);
        hi = std::max(hi, values[i] + e);
    }
}

} // namespace

void plotBounds(PlotLimits& limits, bool fixXlimits, bool fixYlimits, const std::vector<double>& xd,
                const std::vector<double>& yd, const std::vector<int>& pt_vis,
                const std::vector<double>& yd_err)
{
    if (!fixXlimits)
        extremes(limits.x_Min, limits.x_Max, xd, pt_vis);
    if (!fixYlimits) {
        extremes(limits.y_Min, limits.y_Max, yd, pt_vis);
        takeInErrorBars(limits.y_Min, limits.y_Max, yd, yd_err, pt_vis);
    }
    // Fixed limits are not recomputed but still pass through makeUsable, so a fixed pair that is
    // reversed or equal gets widened too.
    makeUsable(limits.y_Min, limits.y_Max);
    makeUsable(limits.x_Min, limits.x_Max);
}

PlotRect layoutPlotRect(const LayoutInput& in)
{
    PlotRect r;
    const double dpi = in.dpi;
    // zoom scales the ascent by the shown height over the canvas height, and is 1 when the canvas
    // height is not positive.
    const double zoom = in.canvasHeight > 0 ? static_cast<double>(in.scHeight) / in.canvasHeight : 1.0;
    // Points become pixels at dpi/72: with axis labels the left edge takes 6 points plus
    // labelWidth and labelHeight; the bottom keeps 35 points, the right 10.
    r.x_bottom = in.showAxisLabels ? toPixel(in.scLeft + 6.0 * dpi / 72.0 + in.labelWidth + in.labelHeight)
                                   : toPixel(in.scLeft);
    r.y_bottom = toPixel(static_cast<double>(in.scTop) + in.scHeight - 35.0 * dpi / 72.0);
    r.x_top = toPixel(static_cast<double>(in.scLeft) + in.scWidth - 10.0 * dpi / 72.0);
    r.y_top = toPixel(in.scTop + (in.ascent + 5.0) * zoom);
    return r;
}

std::optional<int> tickPower(double scale, int dpi)
{
    if (!std::isfinite(scale) || !(scale > 0) || dpi <= 0)
        return std::nullopt;
    // A finite positive double is at most ~630 decades from the band, so these loops end early.
    double s = scale;
    int power = 0;
    // s is the pixel gap between values 10^power apart, brought into 0.13 to 1.3 times dpi: scale
    // 2000 at 96 dpi goes to 200, then 20, so power is -2 and ticks lie 0.01 and 20 pixels apart.
    for (int n = 0; n < 1000 && 1.3 * dpi < s; ++n) {
        s /= 10;
        --power;
    }
    for (int n = 0; n < 1000 && s < 0.13 * dpi; ++n) {
        s *= 10;
        ++power;
    }
    return power;
}

namespace {

int offScreenPixel(double v)
{
    // NaN lands far off the canvas, where nothing is drawn or hit; infinities clamp.
    return std::isnan(v) ? -kPixelLimit : toPixel(v);
}

bool finitePositive(double v)
{
    return std::isfinite(v) && v > 0;
}

double multipleValue(std::int64_t k, int power)
{
    // Dividing by an exact power of ten keeps 3 * 0.1 at 0.3.
    return power < 0 ? static_cast<double>(k) / std::pow(10.0, -power)
                     : static_cast<double>(k) * std::pow(10.0, power);
}

// The first multiple of 10^power at or above value, when it is representable.
std::optional<std::int64_t> firstMultiple(double value, int power)
{
    // Value 0.237 at power -1 gives ceil(2.37) = 3, the tick 0.3; below 9e15 each such k is an
    // exact double and fits the 64-bit cast.
    const double k = std::ceil(value / std::pow(10.0, power));
    if (!std::isfinite(k) || std::fabs(k) > 9.0e15)
        return std::nullopt;
    return static_cast<std::int64_t>(k);
}

} // namespace

int PlotMapping::XS(double x) const
{
    return offScreenPixel(scale_x * (x - x_Min) + x_bottom);
}

int PlotMapping::YS(double y) const
{
    return offScreenPixel(y_bottom - scale_y * (y - y_Min));
}

bool PlotMapping::invertible() const
{
    return finitePositive(scale_x) && finitePositive(scale_y);
}

std::vector<Tick> yTicks(const PlotMapping& map, double yMin, int power, int yTop, int offset)
{
    std::vector<Tick> ticks;
    if (!finitePositive(map.scale_y))
        return ticks;
    const auto first = firstMultiple(yMin, power);
    if (!first)
        return ticks;
    std::int64_t k = *first;
    // Ticks rise from the first multiple at or above yMin; kMaxTicks bounds the loop whatever the
    // scale.
    for (int n = 0; n < kMaxTicks; ++n, ++k) {
        const int v = map.YS(multipleValue(k, power));
        // The sum is taken in 64 bits; the loop stops at the first tick whose row plus offset is
        // no longer below yTop.
        if (!(static_cast<std::int64_t>(v) + offset > yTop))
            break;
        ticks.push_back({k, v});
    }
    return ticks;
}

std::optional<ErrorBarSpan> errorBarWithin(int y, int halfLength, int top, int bottom)
{
    const std::int64_t h = std::abs(static_cast<std::int64_t>(halfLength));
    const std::int64_t upper = y - h, lower = y + h;
    // Example: y = 100, half length 30, top 80 and bottom 200 give from 80 without a cap and to
    // 130 with one.
    if (lower < top || upper > bottom || top > bottom)
        return std::nullopt;
    ErrorBarSpan s;
    s.from = static_cast<int>(std::max<std::int64_t>(upper, top));
    s.to = static_cast<int>(std::min<std::int64_t>(lower, bottom));
    s.capFrom = upper >= top;
    s.capTo = lower <= bottom;
    return s;
}

std::vector<Tick> xTicks(const PlotMapping& map, double xMin, int power, int xTop)
{
    std::vector<Tick> ticks;
    if (!finitePositive(map.scale_x))
        return ticks;
    const auto first = firstMultiple(xMin, power);
    if (!first)
        return ticks;
    std::int64_t k = *first;
    for (int n = 0; n < kMaxTicks; ++n, ++k) {
        const int x = map.XS(multipleValue(k, power));
        if (!(x < xTop))
            break;
        ticks.push_back({k, x});
    }
    return ticks;
}

std::int64_t labelStride(std::vector<LabelSpan> labels, double gap)
{
    // labels is a copy, so sorting leaves the caller's order alone.
    std::sort(labels.begin(), labels.end(),
              [](const LabelSpan& a, const LabelSpan& b) { return a.low < b.low; });
    const auto fits = [&labels, gap](std::int64_t stride) {
        const LabelSpan* previous = nullptr;
        for (const LabelSpan& l : labels) {
            // k % stride is 0 for negative multiples too, so labels left of 0 keep the same
            // rhythm.
            if (l.k % stride != 0)
                continue;
            // Spans 30 wide starting at 0, 25 and 50 for k = 0, 1, 2 with gap 10: stride 1 fails
            // (25 - 30 < 10), while stride 2 leaves 20 pixels between k = 0 and 2 and is returned.
            if (previous != nullptr && !(l.low - previous->high >= gap))
                return false;
            previous = &l;
        }
        return true;
    };
    // 1, 2, 5, 10, 20, 50, ...: labels stay on round values. Beyond 10^17 no two multiples of a
    // 64-bit tick range remain, so the search always ends.
    for (std::int64_t decade = 1; decade <= 100'000'000'000'000'000LL; decade *= 10)
        for (const std::int64_t step : {decade, 2 * decade, 5 * decade})
            if (fits(step))
                return step;
    return 1'000'000'000'000'000'000LL;
}

std::string decimalText(std::int64_t k, int power)
{
    if (k == 0)
        return "0";
    const bool negative = k < 0;
    // |k| as text without overflow for the most negative value.
    std::string digits = std::to_string(k);
    if (negative)
        digits.erase(0, 1);
    if (power >= 0) {
        // Up to 400 zeros are appended: k = 3 with power 2 gives "300".
        digits.append(static_cast<std::size_t>(std::min(power, 400)), '0');
    } else {
        const std::size_t places = static_cast<std::size_t>(std::min(-power, 400));
        // k = 25 with power -3 pads "25" to "0025" and becomes "0.025"; 250 becomes "0.250",
        // trimmed below to "0.25".
        if (digits.size() <= places)
            digits.insert(0, places - digits.size() + 1, '0');
        digits.insert(digits.size() - places, ".");
        // Trailing zeros go, then a bare point: 1000 with power -3 reads "1".
        while (digits.back() == '0')
            digits.pop_back();
        if (digits.back() == '.')
            digits.pop_back();
    }
    return negative ? "-" + digits : digits;
}

std::string tickLabelText(std::int64_t k, int power, bool asMultiple)
{
    return asMultiple ? std::to_string(k) : decimalText(k, power);
}

std::string axisTitle(const std::string& title, int power, bool withExponent)
{
    return withExponent ? title + kExponentSuffix + std::to_string(power) : title;
}

bool isZoomDrag(int startX, int startY, int x, int y)
{
    return std::llabs(static_cast<long long>(x) - startX) > 5 ||
           std::llabs(static_cast<long long>(y) - startY) > 5;
}

namespace {

int clampExtent(double v)
{
    return std::clamp(toPixel(v), 1, kContentLimit);
}

} // namespace

ContentRect zoomContent(const ContentRect& c, int viewWidth, int viewHeight, int startX, int startY, int x,
                        int y, bool aspectFixed)
{
    // Non-positive sizes would divide by zero below, so the content comes back unchanged.
    if (c.scWidth <= 0 || c.scHeight <= 0 || viewWidth <= 0 || viewHeight <= 0)
        return c;
    const double dx = std::fabs(static_cast<double>(x) - startX);
    const double dy = std::fabs(static_cast<double>(y) - startY);
    const double xmin = std::min(x, startX);
    const double ymin = std::min(y, startY);
    const double W = viewWidth;
    const double H = viewHeight;
    // The new extents are whole pixels before the factors are taken from them.
    const double newH = toPixel(c.scHeight * (H / std::max(dy, 1.0)));
    const double newW = toPixel(c.scWidth * (W / std::max(dx, 1.0)));

    ContentRect z = c;
    if (aspectFixed) {
        const double fv = newH / c.scHeight;
        const double fh = newW / c.scWidth;
        const double cap = std::min(static_cast<double>(kContentLimit) / c.scHeight,
                                    static_cast<double>(kContentLimit) / c.scWidth);
        // One factor for both axes, the smaller one, capped so neither extent passes
        // kContentLimit; the limiting axis fills its view, and the other is centred by (n * dx -
        // W) / 2 or its vertical twin.
        const double n = std::min(std::min(fv, fh), cap);
        if (fv < fh) {
            z.scLeft = toPixel(n * (c.scLeft - xmin) - (n * dx - W) / 2);
            z.scTop = toPixel(n * (c.scTop - ymin));
        } else {
            z.scLeft = toPixel(n * (c.scLeft - xmin));
            z.scTop = toPixel(n * (c.scTop - ymin) - (n * dy - H) / 2);
        }
        z.scHeight = clampExtent(n * c.scHeight);
        z.scWidth = clampExtent(n * c.scWidth);
    } else {
        const int w = clampExtent(newW);
        const int h = clampExtent(newH);
        // The drag's corner lands at the view's origin: scLeft 0, xmin 200 and widths 1000 to 5000
        // give scLeft -1000.
        z.scLeft = toPixel((c.scLeft - xmin) * w / c.scWidth);
        z.scTop = toPixel((c.scTop - ymin) * h / c.scHeight);
        z.scHeight = h;
        z.scWidth = w;
    }
    return z;
}

ScrollBarSetting scrollBarSetting(int contentExtent, int viewExtent, int contentOffset, double pageFraction)
{
    ScrollBarSetting s;
    // Content 1500, view 500 and offset -300 give maximum 1000 and value 300; content that fits
    // gives maximum 0.
    s.maximum = viewExtent < contentExtent ? contentExtent - viewExtent : 0;
    s.pageStep = toPixel(pageFraction * viewExtent);
    s.value = std::max(-contentOffset, 0);
    return s;
}

bool clipSegment(PixelPoint& a, PixelPoint& b, double left, double top, double right, double bottom)
{
    // Liang-Barsky.
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    double t0 = 0;
    double t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - left, right - a.x, a.y - top, bottom - a.y};
    for (int i = 0; i < 4; ++i) {
        // Zero p means the segment runs parallel to that edge, and a negative q puts it wholly
        // outside.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        // t0 is where the segment enters and t1 where it leaves: (-10, 0) to (10, 0) within x 0 to
        // 20 enters at 0.5, so a becomes (0, 0).
        const double t = q[i] / p[i];
        if (p[i] < 0) {
            if (t > t1)
                return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0)
                return false;
            t1 = std::min(t1, t);
        }
    }
    const PixelPoint start = a;
    if (t1 < 1)
        b = {start.x + t1 * dx, start.y + t1 * dy};
    if (t0 > 0)
        a = {start.x + t0 * dx, start.y + t0 * dy};
    return true;
}

std::vector<PixelPoint> clipPolygon(const std::vector<PixelPoint>& polygon, double left, double top,
                                    double right, double bottom)
{
    std::vector<PixelPoint> out = polygon;
    // One pass per edge: keep what lies inside, cut the edges that cross.
    auto pass = [&out](auto inside, auto cross) {
        if (out.empty())
            return;
        std::vector<PixelPoint> in;
        in.swap(out);
        // prev starts at the last vertex, so the closing edge gets clipped as well.
        PixelPoint prev = in.back();
        for (const PixelPoint& cur : in) {
            const bool curIn = inside(cur);
            const bool prevIn = inside(prev);
            // Points on an edge count as inside; a crossing is computed only when the ends lie on
            // different sides, so atX and atY never divide by a zero difference.
            if (curIn) {
                if (!prevIn)
                    out.push_back(cross(prev, cur));
                out.push_back(cur);
            } else if (prevIn) {
                out.push_back(cross(prev, cur));
            }
            prev = cur;
        }
    };
    auto atX = [](double edge) {
        return [edge](const PixelPoint& p, const PixelPoint& q) {
            const double t = (edge - p.x) / (q.x - p.x);
            return PixelPoint{edge, p.y + t * (q.y - p.y)};
        };
    };
    auto atY = [](double edge) {
        return [edge](const PixelPoint& p, const PixelPoint& q) {
            const double t = (edge - p.y) / (q.y - p.y);
            return PixelPoint{p.x + t * (q.x - p.x), edge};
        };
    };
    pass([left](const PixelPoint& p) { return p.x >= left; }, atX(left));
    pass([right](const PixelPoint& p) { return p.x <= right; }, atX(right));
    pass([top](const PixelPoint& p) { return p.y >= top; }, atY(top));
    pass([bottom](const PixelPoint& p) { return p.y <= bottom; }, atY(bottom));
    return out;
}

} // namespace quorvel
