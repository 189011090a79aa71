/*
 * Turns a ModelDocument into the section drawing's geometry in display distance units (metres
 * divided by distanceUnit). sectionFrame comes first and gives the limits, the markers and zR; the
 * caller then passes zR and the laid-out canvas's x edges to layerOutlines, and
 * outlineBelowSurface clips each outline at y = 0. The hue, velocity label and status-line readout
 * are small helpers for the same drawing.
 */
#include "core/section/crosssection.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

std::optional<SectionFrame> sectionFrame(const ModelDocument& model, double distanceUnit)
{
    const int n = model.layerCount();
    const int count = model.numGeophone;
    // Geophones are read from index 1 to count, so phones needs count + 1 entries.
    if (n < 1 || count < 0 || model.phones.size() < static_cast<std::size_t>(count) + 1)
        return std::nullopt;
    const double du = distanceUnit;

    SectionFrame f;
    // Offset 5 m, spacing 10 m and 12 geophones give 10 + 110 = 120 m; offset -5 m gives 110 m.
    f.length = std::max(2 * model.shotOffset, 0.0) + (count - 1) * model.spacing;

    // The half-space's top under both shots: the layers above the last finite one, then that one.
    double s = 0;
    for (int i = 1; i <= n - 2; ++i)
        s += model.layers[static_cast<std::size_t>(i)].thickness;
    const layer& last = model.layers[static_cast<std::size_t>(n - 1)];
    f.zR = last.depth(s, f.length) / du;
    f.zL = (s + last.thickness) / du;
    // A section without depth (the half-space alone) still shows 10 units of it.
    if (!(f.zL > 0)) {
        f.zL = 10;
        // The negated tests also catch NaN; zR keeps a positive depth of its own.
        if (!(f.zR > 0))
            f.zR = 10;
    }

    // This leaves a tenth of margin below the deeper end: 20 units give -22.
    f.y_Min = -1.1 * std::max(f.zL, f.zR);
    f.y_Max = 0;
    f.x_Min = std::min(0.0, model.shotOffset / du);
    f.x_Max = f.x_Min + f.length / du;

    f.points.reserve(static_cast<std::size_t>(count) + 2);
    for (int i = 1; i <= count; ++i)
        f.points.push_back({model.phones[static_cast<std::size_t>(i)].x / du, 0, sectionGeophoneSymbol});
    f.points.push_back({0, 0, sectionShotSymbol});
    // A negative offset pulls the reverse shot in by twice its size: L = 110 m and offset -5 m put
    // it at 100.
    f.points.push_back({f.length / du + 2 * std::min(0.0, model.shotOffset / du), 0, sectionShotSymbol});
    return f;
}

std::vector<LayerOutline> layerOutlines(const ModelDocument& model, double distanceUnit, double xL, double xR,
                                        double zR)
{
    const int n = model.layerCount();
    const double du = distanceUnit;
    std::vector<LayerOutline> out;
    if (n < 1)
        return out;
    out.reserve(static_cast<std::size_t>(n));
    double topLeft = 0;
    double topRight = 0;
    double topSP1 = 0; // the layer's top under the forward shot
    for (int i = 1; i <= n; ++i) {
        const layer& l = model.layers[static_cast<std::size_t>(i)];
        double baseLeft = 0;
        double baseRight = 0;
        if (i == n) {
            // The half-space has no base: a band a tenth deeper than the deepest interface.
            const double b = 1.1 * std::max(topSP1, zR);
            baseLeft = baseRight = b;
            topSP1 = b;
        } else {
            // The depths here are in display units but depth takes metres, so its arguments are
            // multiplied by du and its result divided back.
            baseRight = l.depth(topSP1 * du, xR * du) / du;
            baseLeft = l.depth(topSP1 * du, xL * du) / du;
            topSP1 += l.thickness / du;
        }
        LayerOutline o;
        o.x[0] = xL;
        o.y[0] = -topLeft;
        o.x[1] = xR;
        o.y[1] = -topRight;
        o.x[2] = xR;
        o.y[2] = -baseRight;
        o.x[3] = xL;
        o.y[3] = -baseLeft;
        o.hue = layerHue(i);
        out.push_back(o);
        topLeft = baseLeft;
        topRight = baseRight;
    }
    return out;
}

std::vector<std::pair<double, double>> outlineBelowSurface(const LayerOutline& outline)
{
    std::vector<std::pair<double, double>> out;
    out.reserve(6);
    // Each edge from the corner before to this one, cut where it crosses the surface.
    for (int k = 0; k < 4; ++k) {
        const int before = (k + 3) % 4;
        const double x0 = outline.x[before], y0 = outline.y[before];
        const double x1 = outline.x[k], y1 = outline.y[k];
        const bool inside0 = y0 <= 0;
        const bool inside1 = y1 <= 0;
        // The two corners lie on different sides, so y0 differs from y1 and the division is
        // defined: (0, 2) to (4, -2) is cut at x = 2.
        if (inside0 != inside1)
            out.emplace_back(x0 + (x1 - x0) * (0 - y0) / (y1 - y0), 0.0);
        if (inside1)
            out.emplace_back(x1, y1);
    }
    return out;
}

double layerHue(int i)
{
    // Layers 1 to 4 give k = 2, 4, 6 and 9, so hues 0.2, 0.4, 0.6 and 0.9.
    const int k = static_cast<int>(i / 0.433) % 10;
    return k / 10.0;
}

std::string velocityLabel(double velocity, double speedUnit, const std::function<std::string(double)>& format)
{
    // A speed unit of 1000 reads as km/s, 1 as m/s.
    return format(velocity / speedUnit) + (speedUnit > 2 ? " km/s" : " m/s");
}

std::optional<std::string> depthReadout(const CanvasMessage& info, double distanceUnit,
                                        const std::function<std::string(double)>& format)
{
    if (info.count() == 1)
        return std::string(" ");
    if (info.count() != 6)
        return std::nullopt;
    const char* at = " at ";
    const char* on = " on ";
    // Only metres and kilometres name their unit; any other distance unit gives bare numbers.
    if (distanceUnit == 1) {
        at = " m at ";
        on = " m on ";
    } else if (distanceUnit == 1000) {
        at = " km at ";
        on = " km on ";
    }
    // Y raw is minus the depth, as in the section coordinates.
    double depth = -info.number("Y raw");
    if (depth == 0)
        depth = 0; // the surface reads as zero, never as minus zero
    return format(depth) + at + format(info.number("X raw")) + on + info.text("ID");
}

} // namespace quorvel
