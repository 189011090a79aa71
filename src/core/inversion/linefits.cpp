#include "core/inversion/linefits.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>

namespace quorvel {
namespace {

// The data ends of the line being laid.
struct Ends {
    double xl = 0;
    double yl = 0;
    double xr = 0;
    double yr = 0;
};

// A point in plot units where the next layer's line is chained on.
struct BranchPoint {
    double x = 0;
    double t = 0;
};

// Everything one call reads, in plot units where it can be.
struct Frame {
    Frame(const std::vector<layer>& l, const PlotUnits& u, const PlotLimits& limits, double reverseShot)
        : layers(l), units(u), dU(u.distanceUnit), tU(u.timeUnit), xMin(limits.x_Min), X(limits.x_Max),
          Y(limits.y_Max), R(reverseShot)
    {
    }

    const std::vector<layer>& layers;
    const PlotUnits& units;
    double dU;
    double tU;
    double xMin; // left edge of the plot
    double X;    // right edge
    double Y;    // top edge
    double R;    // reverse shot

    // Plot time of a branch t = intercept + d / speed at distance X * dU from its shot.
    double branchAtFarEdge(double intercept, double speed) const
    {
        return units.branchPlotTime(intercept, speed, X * dU);
    }
    // Plot time of an unreduced time (s) at distance d (m) from its shot.
    double plotTime(double time, double d) const { return units.plotTime(time, d); }
    // A layer strictly faster than the one directly above it gets a head-wave line, any other a
    // line hung from the vertical two-way time above it.
    bool faster(int j) const { return layers[j - 1].velocity < layers[j].velocity; }
};

LineThing& lineAt(LineList& lines, std::size_t index)
{
    if (lines.size() <= index)
        lines.resize(index + 1);
    if (!lines[index])
        lines[index] = std::make_shared<LineThing>();
    return *lines[index];
}

// The canvas's hit tests expect the left end not right of the right end. The rules below keep that
// order on every plot that spans the profile; on a plot whose right edge lies beyond the reverse shot
// a reverse restart can turn a line round, and then the same segment is written the other way.
void writeEnds(LineThing& line, Ends e)
{
    if (e.xl > e.xr) {
        std::swap(e.xl, e.xr);
        std::swap(e.yl, e.yr);
    }
    line.x_raw_left = e.xl;
    line.y_raw_left = e.yl;
    line.x_raw_right = e.xr;
    line.y_raw_right = e.yr;
}

// Vertical two-way time (plot units) through layers 1 .. i - 1, under the forward shot or, with
// atReverseShot, under the reverse shot.
double twoWayTime(const Frame& f, int i, bool atReverseShot)
{
    double t = 0;
    for (int k = 1; k < i; ++k) {
        const layer& l = f.layers[k];
        const double h = atReverseShot ? l.thick(f.R * f.dU, f.layers[k - 1].dipr()) : l.thickness;
        t = t + ((2 * h) / l.velocity) / f.tU;
    }
    return t;
}

// The time at the far edge of the plot on a line with the layer's own slope (reduced when the plot
// is) that has `nearTime` at the near edge.
double acrossThePlot(const Frame& f, const layer& l, double nearTime)
{
    return nearTime + f.units.plotRise(l.velocity, f.X * f.dU);
}

// What mirrors between the two shots' lines. Seen from its shot a line has a near end (the left
// end of a forward line, the right end of a reverse line) and a far end.
struct Shot {
    bool forward;
    double x;       // plot x of the shot: 0 or the reverse shot
    double farEdge; // the plot edge a head-wave line runs towards: the right or the left edge

    double intercept(const layer& l) const { return forward ? l.forwardIntercept : l.reverseIntercept; }
    double speed(const layer& l) const { return forward ? l.forwardSpeed : l.reverseSpeed; }
    std::optional<CrossOver> crossOver(const layer& l, const layer& other) const
    {
        return forward ? l.ForwardCrossOver(other) : l.ReverseCrossOver(other);
    }
    // Plot x at `distance` (plot units) from the shot, and back.
    double xAt(double distance) const { return forward ? distance : x - distance; }
    double distanceTo(double plotX) const { return forward ? plotX : x - plotX; }
    // True when a lies strictly nearer the shot than b.
    bool nearer(double a, double b) const { return forward ? a < b : b < a; }
};

// The ends of a line as seen from its shot.
struct SeenFromShot {
    double& nearX;
    double& nearY;
    double& farX;
    double& farY;
};

SeenFromShot seenFrom(const Shot& s, Ends& e)
{
    return s.forward ? SeenFromShot{e.xl, e.yl, e.xr, e.yr} : SeenFromShot{e.xr, e.yr, e.xl, e.yl};
}

// Clips a line at the top edge along the line; the next line still starts at the unclipped end.
void clipAtTop(const Frame& f, const Shot& s, Ends& e)
{
    auto [nearX, nearY, farX, farY] = seenFrom(s, e);
    if (farY > f.Y && nearY < f.Y) {
        farX = nearX + (f.Y - nearY) * (farX - nearX) / (farY - nearY);
        farY = f.Y;
    } else if (s.forward ? (nearY > f.Y && farY < f.Y)
                         : (nearY > f.Y && !(farX < 0) && (farY < f.Y || farY > nearY))) {
        // The near end moves along the line to the top edge. For a reverse line wholly above the top
        // that falls to the right it moves outward, and is then brought back to the right edge. A
        // reverse line that does not cross the top going right (its left end at the top, or rising
        // wholly above it) stays as it is: moving its end would put it left of the left end or
        // divide by zero.
        nearX = farX + (f.Y - farY) * (nearX - farX) / (nearY - farY);
        nearY = f.Y;
        if (!s.forward && f.X < nearX && farX < f.X) {
            nearY = farY + (f.X - farX) * (nearY - farY) / (nearX - farX);
            nearX = f.X;
        }
    }
}

Ends lineOfLayer(const Frame& f, const Shot& s, int i, BranchPoint& b)
{
    const auto& layers = f.layers;
    const int n = static_cast<int>(layers.size()) - 1;
    const layer& li = layers[i];
    const double intercept = s.intercept(li) / f.tU;
    Ends e;
    // Named references rather than a structured binding, which the lambda below could not capture
    // with every compiler we build with.
    const SeenFromShot ends = seenFrom(s, e);
    double& nearX = ends.nearX;
    double& nearY = ends.nearY;
    double& farX = ends.farX;
    double& farY = ends.farY;
    // The line runs from its own intercept at its shot; the next layer's line starts where this
    // one started.
    const auto restart = [&] {
        farX = b.x;
        farY = b.t;
        b.x = nearX;
        b.t = nearY;
        nearX = s.x;
        nearY = intercept; // unreduced: at its shot the reduction is zero
    };
    bool restarted = false;
    const bool vertical = i > 1 && !f.faster(i);
    if (vertical) {
        // Not faster than the layer above: a line with the layer's own slope from its two-way time
        // under its shot, across the plot from 0 to the right edge.
        e.xl = 0;
        e.xr = f.X;
        nearY = twoWayTime(f, i, !s.forward);
        farY = acrossThePlot(f, li, nearY);
    } else {
        nearX = b.x;
        nearY = b.t;
        // The far end of a reverse line at the left edge takes the branch time at distance X from
        // the reverse shot, which is the time at the left edge while the plot spans 0 to the shot.
        b.x = s.farEdge;
        b.t = f.branchAtFarEdge(s.intercept(li), s.speed(li));
        farX = b.x;
        farY = b.t;
        // The line ends at the nearest crossover beyond its start with a deeper head wave; of two
        // at the same distance the shallower layer's stays.
        for (int j = i + 1; j <= n; ++j) {
            const auto c = s.crossOver(li, layers[j]);
            if (!c || !f.faster(j))
                continue;
            const double d = s.xAt(c->distance / f.dU);
            if (s.nearer(d, b.x)) {
                if (s.nearer(nearX, d)) {
                    b.x = d;
                    b.t = f.plotTime(c->time, s.distanceTo(b.x) * f.dU);
                    farX = b.x;
                    farY = b.t;
                } else {
                    restart(); // overtaken at or before the line's start
                    restarted = true;
                    break;
                }
            }
        }
    }

    // Out of view (wholly beyond the far edge or above the top): the line is drawn from its own
    // intercept instead. A line restarted in its crossover search already runs from there; restarting
    // it again would hang it on the previous layer's chain point, off its own branch. A head-wave line
    // keeps its far end as the next layer's start: that is where the deeper branch takes over, so the
    // next line stays on its own branch. A layer without a head wave has no intercept of its own
    // (the engine gives it 0): restarted, its line would run from its shot to the chain point,
    // right over the line of the layer above. It keeps its own line, above the plot if need be,
    // and the notice tells the user so.
    const bool beyondFarEdge =
        s.forward ? std::min(e.xl, e.xr) >= f.X : (!(e.xl > f.xMin) && !(e.xr > f.xMin));
    if (!vertical && !restarted && (beyondFarEdge || std::min(e.yl, e.yr) > f.Y)) {
        const BranchPoint end = b;
        restart();
        b = end;
    }

    clipAtTop(f, s, e);
    return e;
}

} // namespace

double reverseShotX(const ModelDocument& model, double distanceUnit)
{
    const int last = model.numGeophone;
    if (last >= 1 && static_cast<std::size_t>(last) < model.phones.size())
        return (model.phones[last].x + model.shotOffset) / distanceUnit;
    return model.profileLength() / distanceUnit;
}

Rgb lineFitColour(Rgb first, Rgb last, int i, int n)
{
    if (n <= 1)
        return first;
    // Integer products and sum, one floating division, truncated toward zero.
    const auto channel = [&](int cFirst, int cLast) {
        const int c = static_cast<int>(static_cast<double>((n - i) * cFirst + (i - 1) * cLast) /
                                       static_cast<double>(n - 1));
        return static_cast<std::uint8_t>(std::clamp(c, 0, 255));
    };
    return {channel(first.r, last.r), channel(first.g, last.g), channel(first.b, last.b)};
}

bool resetLineFits(LineList& lines, const ModelDocument& model, const PlotUnits& units,
                   const PlotLimits& limits, const LineFitColours& colours)
{
    const int n = model.layerCount();
    if (lines.empty())
        lines.resize(1);
    if (n < 1) {
        lines.resize(1);
        return false;
    }

    const Frame f(model.layers, units, limits, reverseShotX(model, units.distanceUnit));
    const Shot forwardShot{true, 0, f.X};
    const Shot reverseShot{false, f.R, f.xMin};
    BranchPoint forward{forwardShot.x, forwardShot.intercept(model.layers[1]) / f.tU};
    BranchPoint reverse{reverseShot.x, reverseShot.intercept(model.layers[1]) / f.tU};
    bool linesNotShown = false;

    for (int i = 1; i <= n; ++i) {
        const std::size_t index = 2 * static_cast<std::size_t>(i);
        const std::string number = std::to_string(i);

        LineThing& fl = lineAt(lines, index - 1);
        fl.label = number + "F";
        fl.myColor = lineFitColour(colours.forwardLineColor, colours.lastForwardLineColor, i, n);
        const Ends fe = lineOfLayer(f, forwardShot, i, forward);
        writeEnds(fl, fe);
        linesNotShown = linesNotShown || std::min(fe.yl, fe.yr) > f.Y;

        LineThing& rl = lineAt(lines, index);
        rl.label = number + "R";
        rl.myColor = lineFitColour(colours.reverseLineColor, colours.lastReverseLineColor, i, n);
        const Ends re = lineOfLayer(f, reverseShot, i, reverse);
        writeEnds(rl, re);
        linesNotShown = linesNotShown || std::min(re.yl, re.yr) > f.Y;
    }
    lines.resize(2 * static_cast<std::size_t>(n) + 1);
    return linesNotShown;
}

std::string linesNotShownNotice()
{
    std::string text = "Some of the lines predicted by the current model will not show on the current plot.";
    text += " To make these visible, either change velocities of the model, add late data points or alter "
            "length of profile.";
    return text;
}

} // namespace quorvel
