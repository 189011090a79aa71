/*
 * Builds what the travel-time canvas draws from a model's geophone times and, if given, observed
 * times. It sets the axis titles from PlotUnits and the four legend rows. It fills the parallel
 * point arrays slot by slot with model, shot and observed points. It then sets the limits over the
 * visible points and the error bars that are drawn. The arrays are sized from lastSlot before any
 * put writes into them. lineFitsInUnits rescales the stored ends of the line fits when the display
 * units change.
 */
#include "core/plot/travelplot.h"

#include "core/plot/linething.h"
#include "core/text/numbertext.h"
#include "core/text/unitconversion.h"

#include <algorithm>

namespace quorvel {

namespace {

// A value read in one display time unit, in another: the decimal point moved as the data
// window moves it, and left alone in the unit it was read in.
double inTimeUnit(double value, double from, double to)
{
    // Equal units skip the conversion, so the value comes back unchanged.
    return from == to ? value : convertUnit(value, from, to);
}

} // namespace

std::string travelPlotXLabel(const PlotUnits& units)
{
    // A distanceUnit of 1 is metres and 1000 is kilometres; 10 splits the two.
    return units.distanceUnit < 10 ? "Distance from forward shot (m)" : "Distance from forward shot (km)";
}

std::string travelPlotYLabel(const PlotUnits& units, double speedUnit)
{
    std::string label = units.timeUnit > 0.1 ? "Time (s)" : "Time (ms)";
    if (units.useReduction) {
        const double V = units.reductionVelocity;
        // A speed unit above 1 shows V converted to km/s; otherwise V is shown in m/s as stored.
        if (speedUnit > 1)
            label += " - X/" + numberToText(convertUnit(V, 1, speedUnit)) + " km/s";
        else
            label += " - X/" + numberToText(V) + " m/s";
    }
    return label;
}

void buildTravelPlot(const TravelPlotInput& in, TravelPlot& out)
{
    const PlotUnits& units = in.units;
    // Without times, n is 0 and the arrays keep only slot 0, so plotBounds sees no points.
    const int n = in.times ? in.times->count() : 0;
    const bool observed = in.observations != nullptr && n >= 1;
    const int modelMarker = in.view.modelPoints ? plotmarker::circle : plotmarker::none;
    const int forwardObserved = in.view.dataPoints ? plotmarker::upTriangle : plotmarker::none;
    const int reverseObserved = in.view.dataPoints ? plotmarker::downTriangle : plotmarker::none;

    out.legend.assign({{std::string(plotlegend::forwardCalculated), modelMarker, 1},
                       {std::string(plotlegend::reverseCalculated), modelMarker, 2},
                       {std::string(plotlegend::forwardObserved), forwardObserved, 1},
                       {std::string(plotlegend::reverseObserved), reverseObserved, 2}});
    out.showErrorBars = in.view.dataPoints;
    out.showLines = in.view.lineFits;
    out.xLabel = travelPlotXLabel(units);
    out.yLabel = travelPlotYLabel(units, in.speedUnit);

    // One past the last slot, because slot 0 is never used.
    const std::size_t size = n < 1 ? 1 : static_cast<std::size_t>(lastSlot(n, observed) + 1);
    out.xd_Data.assign(size, 0.0);
    out.yd_Data.assign(size, 0.0);
    out.shape.assign(size, 0);
    out.pt_vis.assign(size, 0);
    // An error of -1 means no bar, as does any value not above 0.
    out.yd_err.assign(size, -1.0);
    const auto put = [&out](int slot, double x, double y, int shape, int vis, double err) {
        const auto k = static_cast<std::size_t>(slot);
        out.xd_Data[k] = x;
        out.yd_Data[k] = y;
        out.shape[k] = shape;
        out.pt_vis[k] = vis;
        out.yd_err[k] = err;
    };

    if (n >= 1) {
        const std::vector<geophone>& phones = in.times->phones;
        const double dU = units.distanceUnit;
        // For a last geophone at 100 m and a shot offset of 5 m, the reverse shot is at 105 m, so
        // a geophone at 40 m is 65 m from it.
        const double reverseShot = phones[static_cast<std::size_t>(n)].x + in.times->shotOffset;

        // The model times.
        for (int i = 1; i <= n; ++i) {
            const geophone& g = phones[static_cast<std::size_t>(i)];
            // Each time is reduced by its distance from its own shot: forward times by g.x,
            // reverse times by reverseShot - g.x.
            put(modelForwardSlot(i), g.x / dU, units.plotTime(g.forwardTime, g.x), modelMarker, 1, -1);
            put(modelReverseSlot(i), g.x / dU, units.plotTime(g.reverseTime, reverseShot - g.x), modelMarker,
                2, -1);
        }
        // The shots, both in the forward colour, on the time axis's zero.
        put(forwardShotSlot(n), 0, 0, plotmarker::star, 1, -1);
        // Its x is the reverse shot's position in display units; its y is zero.
        put(reverseShotSlot(n), reverseShot / dU, 0, plotmarker::star, 1, -1);

        // The observed times at the model's geophones; one without a cell is hidden.
        if (observed) {
            const TravelPlotObservations& obs = *in.observations;
            const auto count = static_cast<int>(obs.geophones.size());
            const auto time = [&](double value) { return inTimeUnit(value, obs.timeUnit, units.timeUnit); };
            // Only a positive error is converted; 0 or a negative value means no bar and passes
            // through unchanged.
            const auto error = [&](double value) { return value > 0 ? time(value) : value; };
            for (int i = 1; i <= n; ++i) {
                const double x = phones[static_cast<std::size_t>(i)].x;
                // A geophone beyond the observation list gets a default ObservedTime.
                const ObservedTime o =
                    i <= count ? obs.geophones[static_cast<std::size_t>(i - 1)] : ObservedTime{};
                // A missing observation gets pt_vis 0, so it is neither drawn nor counted in the
                // limits.
                put(observedForwardSlot(i, n), x / dU, units.reducedDisplayTime(time(o.forward), x),
                    forwardObserved, o.hasForward ? 1 : 0, error(o.forwardError));
                put(observedReverseSlot(i, n), x / dU,
                    units.reducedDisplayTime(time(o.reverse), reverseShot - x), reverseObserved,
                    o.hasReverse ? 2 : 0, error(o.reverseError));
            }
        }
    }

    // The limits of every point that counts, with the error bars that are drawn.
    static const std::vector<double> noBars;
    // Resets the limits to their defaults before plotBounds recomputes them with both axes free.
    out.limits = {};
    // Error bars are passed only while they are shown, so hidden bars never widen the y limits.
    plotBounds(out.limits, false, false, out.xd_Data, out.yd_Data, out.pt_vis,
               out.showErrorBars ? out.yd_err : noBars);
}

void lineFitsInUnits(LineList& lines, const PlotUnits& from, const PlotUnits& to)
{
    if (from.distanceUnit == to.distanceUnit && from.timeUnit == to.timeUnit)
        return;
    // Slot 0 is skipped, and so is any empty line.
    for (std::size_t k = 1; k < lines.size(); ++k) {
        LineThing* line = lines[k].get();
        if (!line)
            continue;
        // The factor is from / to: going from km to m multiplies by 1000, and going from ms to s
        // turns 250 into 0.25.
        line->x_raw_left = line->x_raw_left * from.distanceUnit / to.distanceUnit;
        line->x_raw_right = line->x_raw_right * from.distanceUnit / to.distanceUnit;
        line->y_raw_left = line->y_raw_left * from.timeUnit / to.timeUnit;
        line->y_raw_right = line->y_raw_right * from.timeUnit / to.timeUnit;
    }
}

} // namespace quorvel
