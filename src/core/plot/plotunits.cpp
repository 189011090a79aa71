/*
 * Turns true times, slownesses and velocities into what the travel-time plot shows and back. Each
 * method branches on useReduction: the reduction distance / reductionVelocity is taken off in
 * seconds and the result is then divided by timeUnit. The two inverse methods add the reduction
 * slowness 1 / reductionVelocity back.
 */
#include "core/plot/plotunits.h"

namespace quorvel {

double PlotUnits::plotTime(double time, double distance) const
{
    return (useReduction ? time - distance / reductionVelocity : time) / timeUnit;
}

double PlotUnits::reducedDisplayTime(double displayTime, double distance) const
{
    // displayTime is already divided by timeUnit, so the reduction is scaled the same way before
    // it is subtracted: at 1000 m, V 5000 m/s and timeUnit 0.001, it takes off 200.
    return useReduction ? displayTime - (distance / reductionVelocity) / timeUnit : displayTime;
}

double PlotUnits::branchPlotTime(double intercept, double speed, double distance) const
{
    return useReduction ? (intercept + distance * (1 / speed - 1 / reductionVelocity)) / timeUnit
                        : (intercept + distance / speed) / timeUnit;
}

double PlotUnits::plotRise(double speed, double distance) const
{
    return useReduction ? (distance * (1 / speed - 1 / reductionVelocity)) / timeUnit
                        : (distance / speed) / timeUnit;
}

double PlotUnits::reductionAt(double distance) const
{
    return useReduction ? (distance / reductionVelocity) / timeUnit : 0;
}

double PlotUnits::PlotSlopelToInternalSlow(double slope) const
{
    double slowness = (slope * timeUnit) / distanceUnit;
    // The reduced plot shows t - d / V, so its slopes fall short of the true slowness by 1 / V.
    if (useReduction)
        slowness = slowness + 1 / reductionVelocity;
    return slowness;
}

double PlotUnits::PlotTrueVelToInternalVel(double velocity) const
{
    double v = (velocity * distanceUnit) / timeUnit;
    if (useReduction)
        v = 1 / (1 / v + 1 / reductionVelocity);
    return v;
}

} // namespace quorvel
