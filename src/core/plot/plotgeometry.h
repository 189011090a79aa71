#pragma once

// Geometry of the plot canvas: data limits, the plot rectangle inside the content rectangle,
// scales and decimal tick steps, the data <-> pixel conversions, ticks and their labels, and the
// content rectangle of a zoom. Pixels are canvas pixels, y growing downward; data y grows upward.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// Pixel positions are kept well inside the 32-bit range so that sums, differences and the
// 64-bit products of the hit tests never overflow, however deep the zoom.
inline constexpr int kPixelLimit = 1 << 26;
// The content rectangle of a zoomed canvas never grows beyond this extent in pixels.
inline constexpr int kContentLimit = 1 << 24;
// Tick loops never run longer than this, whatever the scales.
inline constexpr int kMaxTicks = 2000;

// The one conversion of a computed Double position to a whole pixel: nearest whole number
// (halves away from zero), clamped to +-kPixelLimit; NaN gives 0.
int toPixel(double value);

// Whole-number division of a pixel Integer that drops the remainder (the "\ 2" of the drag rules).
inline int halfDown(int value)
{
    return value / 2;
}

struct PlotLimits {
    double x_Min = 0;
    double x_Max = 1;
    double y_Min = 0;
    double y_Max = 1;

    bool valid() const { return x_Min < x_Max && y_Min < y_Max; }
};

// Limits from the points whose visibility is not 0 (arrays used from index 1), unless an axis
// is fixed; then an empty, reversed or zero-width range is widened into a usable one. The free y
// limits take in the error bars of `yd_err` (half-lengths; those not above 0 are none), so that a
// bar stands inside the plot as its point does; an empty `yd_err` counts the points alone.
void plotBounds(PlotLimits& limits, bool fixXlimits, bool fixYlimits, const std::vector<double>& xd,
                const std::vector<double>& yd, const std::vector<int>& pt_vis,
                const std::vector<double>& yd_err = {});

struct PlotRect {
    int x_bottom = 0; // left
    int x_top = 0;    // right
    int y_bottom = 0; // bottom (the larger pixel y)
    int y_top = 0;    // top
};

struct LayoutInput {
    int scLeft = 0;
    int scTop = 0;
    int scWidth = 0;
    int scHeight = 0;
    int canvasHeight = 0;
    int dpi = 72;
    bool showAxisLabels = false;
    int labelWidth = 0;  // width of "-0.00" in whole pixels
    int labelHeight = 0; // height of "-0.00" laid out on one line
    int ascent = 0;      // text ascent of the canvas's font
};

// The plot rectangle inside the content rectangle, with room for tick labels, titles and legend.
// Room between the turned y title and the widest y tick label, in 1/72 inch, where the margin has it.
inline constexpr double yTitleGap = 2;

PlotRect layoutPlotRect(const LayoutInput& in);

// n/72 inch at dpi, in whole pixels.
int inchesToPixels(double n72, int dpi);

// Pixels per data unit between two pixel edges for a data range.
inline double scaleOf(int lowPixel, int highPixel, double lowData, double highData)
{
    return (static_cast<double>(highPixel) - lowPixel) / (highData - lowData);
}

// The decimal exponent of the tick step: the step of 10^power data units lies between 0.13 and
// 1.3 inch apart. Only a finite positive scale (and a positive dpi) has one.
std::optional<int> tickPower(double scale, int dpi);

// The conversion of data to pixels and back.
struct PlotMapping {
    int x_bottom = 0;
    int y_bottom = 0;
    double x_Min = 0;
    double y_Min = 0;
    double scale_x = 1;
    double scale_y = 1;

    int XS(double x) const;
    int YS(double y) const;
    double XData(int px) const { return (px - static_cast<double>(x_bottom)) / scale_x + x_Min; }
    double YData(int py) const { return (static_cast<double>(y_bottom) - py) / scale_y + y_Min; }
    // Both scales finite and positive: pixels can be turned back into data.
    bool invertible() const;
};

// The part of a vertical error bar of `halfLength` pixels about pixel row y that lies between the
// rows `top` and `bottom` of the plot rectangle (edges included): its rows, and which ends keep their
// caps. An end cut at an edge has none, so a bar that runs on beyond the frame shows it. Nothing
// when the bar lies wholly outside.
struct ErrorBarSpan {
    int from = 0; // the upper row
    int to = 0;   // the lower row
    bool capFrom = true;
    bool capTo = true;
};
std::optional<ErrorBarSpan> errorBarWithin(int y, int halfLength, int top, int bottom);

// One tick of an axis: its multiple k of the step 10^power and its pixel.
struct Tick {
    std::int64_t k = 0;
    int pixel = 0;
};

// y ticks from the first multiple of the step at or above y_Min upward, while pixel + offset
// lies below the top edge (offset 0 for the marks, half an ascent for the labels).
std::vector<Tick> yTicks(const PlotMapping& map, double yMin, int power, int yTop, int offset);
// x ticks from the first multiple at or right of x_Min, while the pixel lies left of the right edge.
std::vector<Tick> xTicks(const PlotMapping& map, double xMin, int power, int xTop);

// Which ticks carry labels so that no two labels of an axis touch. A label is given by its tick's
// multiple k and its extent [low, high] in pixels along the axis. The result is the smallest
// stride of 1, 2, 5, 10, 20, 50, ... whose multiples (k divisible by it) leave at least `gap`
// pixels between neighbouring labels; every tick keeps its mark.
struct LabelSpan {
    std::int64_t k = 0;
    double low = 0;
    double high = 0;
};
std::int64_t labelStride(std::vector<LabelSpan> labels, double gap);

// The value k * 10^power written exactly in plain decimal ("0.05", "1200", "-1.5").
std::string decimalText(std::int64_t k, int power);
// A tick label: k alone when the labels switch to multiples of the step, else the value.
std::string tickLabelText(std::int64_t k, int power, bool asMultiple);
// The suffix of an axis title whose labels are multiples of 10^power.
inline constexpr const char* kExponentSuffix = "\u00d7 10^";
std::string axisTitle(const std::string& title, int power, bool withExponent);

// The content rectangle of a canvas, relative to its view.
struct ContentRect {
    int scLeft = 0;
    int scTop = 0;
    int scWidth = 0;
    int scHeight = 0;
};

// A release this far from its press on either axis ends a zoom drag (else it is a click).
bool isZoomDrag(int startX, int startY, int x, int y);

// The content rectangle after a rubber band from (startX, startY) to (x, y) in a view of
// width x height: the band fills the view (each axis by its own factor, or by the smaller one
// with the band centred when the aspect is fixed). Extents are capped at kContentLimit.
ContentRect zoomContent(const ContentRect& c, int viewWidth, int viewHeight, int startX, int startY, int x,
                        int y, bool aspectFixed);

// What a scroll bar shows for one axis of a content rectangle.
struct ScrollBarSetting {
    int maximum = 0;
    int pageStep = 0;
    int value = 0;
};
ScrollBarSetting scrollBarSetting(int contentExtent, int viewExtent, int contentOffset, double pageFraction);

// A segment clipped to a rectangle (inclusive), for handing far-away geometry to the painter.
struct PixelPoint {
    double x = 0;
    double y = 0;
};
bool clipSegment(PixelPoint& a, PixelPoint& b, double left, double top, double right, double bottom);
// A closed polygon clipped to a rectangle (Sutherland-Hodgman); empty when nothing is left.
std::vector<PixelPoint> clipPolygon(const std::vector<PixelPoint>& polygon, double left, double top,
                                    double right, double bottom);

} // namespace quorvel
