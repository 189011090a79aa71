/*
 * Derives layer geometry along the profile from thickness under the forward shot and dip tangents,
 * and meets two straight branches by solving their travel-time equations.
 */
#include "core/model/layer.h"

#include "core/model/constants.h"

#include <cmath>

namespace quorvel {
namespace {

std::optional<CrossOver> crossBranches(double ta, double va, double tb, double vb)
{
    // Solves ta + x/va = tb + x/vb: with ta 0, va 1000, tb 0.02, vb 2000 this gives x 40 m, time
    // 0.04 s.
    if (vb != va)
        return CrossOver{(ta - tb) / (1 / vb - 1 / va), (ta * va - tb * vb) / (va - vb)};
    if (tb != ta)
        return std::nullopt;
    return CrossOver{0, ta};
}

} // namespace

double layer::dipr() const
{
    return dip * degreesToRadians;
}

std::optional<CrossOver> layer::ForwardCrossOver(const layer& other) const
{
    return crossBranches(forwardIntercept, forwardSpeed, other.forwardIntercept, other.forwardSpeed);
}

std::optional<CrossOver> layer::ReverseCrossOver(const layer& other) const
{
    return crossBranches(reverseIntercept, reverseSpeed, other.reverseIntercept, other.reverseSpeed);
}

double layer::depth(double top, double x) const
{
    return (top + thickness) - x * std::tan(dipr());
}

double layer::thick(double x, double upperDip) const
{
    // Base depth minus top depth at x: the base rises by x tan(dip), the top by x tan(upperDip).
    return (thickness - x * std::tan(dipr())) + x * std::tan(upperDip);
}

} // namespace quorvel
