#pragma once

namespace quorvel {

// The units of the travel-time plot and of its line fits: x is metres / distanceUnit from the
// forward shot, y is seconds / timeUnit; while useReduction is set a time t at distance d from
// its own shot is plotted as t - d / reductionVelocity. The plot window fills this from its model
// window's display factors and the global reduction settings at each use; nothing is cached.
struct PlotUnits {
    double distanceUnit = 1;         // metres per displayed distance unit (1 or 1000)
    double timeUnit = 0.001;         // seconds per displayed time unit (0.001 or 1)
    bool useReduction = false;       // plotted times are reduced
    double reductionVelocity = 5000; // m/s, read only while useReduction is set

    // A time (s) at `distance` (m) from its own shot as a plot time: reduced while useReduction is
    // set, then in display time units.
    double plotTime(double time, double distance) const;

    // A time already in display time units (an observed time of the data window) at `distance` (m)
    // from its own shot, reduced while useReduction is set.
    double reducedDisplayTime(double displayTime, double distance) const;

    // The plot time of a branch t = intercept + d / speed (s, m/s) at `distance` (m) from its shot.
    double branchPlotTime(double intercept, double speed, double distance) const;

    // How much the plot time of a line of apparent `speed` (m/s) rises over `distance` (m).
    double plotRise(double speed, double distance) const;

    // The display time by which a time at `distance` (m) from its shot is lowered on the plot:
    // distance / reductionVelocity while useReduction is set, else 0.
    double reductionAt(double distance) const;

    // A slope read on the plot (display time per display distance, reduced while reduction is on)
    // as a true slowness in s/m. A reverse line's slope is passed with its sign turned: reverse times
    // are reduced by their distance from the reverse shot, so the same reduction slowness is added.
    // Plain IEEE arithmetic: a zero divisor gives an infinity or NaN, returned as it is.
    double PlotSlopelToInternalSlow(double slope) const;

    // An apparent velocity read on the plot (display distance per display time, the inverse of a
    // plot slope) as a true velocity in m/s. No argument is checked.
    double PlotTrueVelToInternalVel(double velocity) const;
};

} // namespace quorvel
