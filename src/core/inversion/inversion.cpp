#include "core/inversion/inversion.h"

#include "core/inversion/linefitchecks.h"
#include "core/inversion/linefits.h"
#include "core/model/constants.h"
#include "core/text/rounding.h"

#include <cmath>
#include <cstddef>

namespace quorvel {
namespace {

LineFitInversion failure(std::string message)
{
    LineFitInversion result;
    result.message = std::move(message);
    return result;
}

// Ray angles of the head wave being solved, per layer k above it (radians). Ray angles are from
// the vertical; base angles from the normal of layer k's base; top angles from the normal of its
// top, just after the ray crosses into layer k.
struct RayTrace {
    std::vector<double> reverseRayAngle, forwardRayAngle;
    std::vector<double> reverseBaseAngle, forwardBaseAngle;
    std::vector<double> reverseTopAngle, forwardTopAngle;
    std::vector<double> reverseShotThickness; // m, from the reverse intercept, never corrected

    explicit RayTrace(int n)
        : reverseRayAngle(n + 1), forwardRayAngle(n + 1), reverseBaseAngle(n + 1), forwardBaseAngle(n + 1),
          reverseTopAngle(n + 1), forwardTopAngle(n + 1), reverseShotThickness(n + 1)
    {
    }
};

// The first layer whose solved values cannot make a model, or 0. A head wave no faster than the
// layer above means a critical angle of 90 degrees, where the thickness divisor vanishes.
int firstInvalidLayer(const std::vector<layer>& layers, int n)
{
    for (int k = 1; k <= n; ++k) {
        const layer& l = layers[static_cast<std::size_t>(k)];
        if (!std::isfinite(l.velocity) || !(l.velocity > 0))
            return k;
        if (k > 1 && !(l.velocity > layers[static_cast<std::size_t>(k) - 1].velocity))
            return k;
        // A dip of 90 degrees or more, either way, is one no model file can hold.
        if (k < n && (!std::isfinite(l.thickness) || !(std::fabs(l.dip) < 90)))
            return k;
    }
    return 0;
}

// A dip (radians) made as a sum of angles: a level interface comes back level rather than tilted by the
// rounding of those angles.
double dipFromAngles(double sum, double scale)
{
    return zeroWithinRounding(sum, scale);
}

} // namespace

LineFitInversion solveLineFits(const LineList& lines, const ModelDocument& model, const PlotUnits& units)
{
    const int n = lines.empty() ? 0 : static_cast<int>((lines.size() - 1) / 2);
    bool complete = n >= 1;
    for (int i = 1; complete && i <= 2 * n; ++i)
        complete = lines[static_cast<std::size_t>(i)] != nullptr;
    if (!complete)
        return failure("There are no line fits to invert.");
    const auto line = [&](int i) -> const LineThing& { return *lines[static_cast<std::size_t>(i)]; };

    if (auto message = checkApparentVelocities(lines, n))
        return failure(*message);
    const double X = reverseShotX(model, units.distanceUnit);
    if (auto message = checkReciprocity(lines, n, X, units))
        return failure(*message);

    std::vector<layer> inv(static_cast<std::size_t>(n) + 1);
    inv[0] = model.layers.empty() ? ModelDocument::placeholderLayer() : model.layers[0];
    const auto v = [&](int k) -> double& { return inv[static_cast<std::size_t>(k)].velocity; };
    const auto delta = [&](int k) { return inv[static_cast<std::size_t>(k)].dipr(); };
    RayTrace r(n);
    const double L = X * units.distanceUnit; // the profile length in metres

    // The direct waves: layer 1 takes the mean of the two apparent velocities.
    v(1) = (units.PlotTrueVelToInternalVel(1 / line(1).trueSlope()) +
            units.PlotTrueVelToInternalVel(-1 / line(2).trueSlope())) /
           2.0;

    // Head wave j runs along the top of layer j; this pass solves layer a above it.
    for (int j = 2; j <= n; ++j) {
        const int a = j - 1;
        layer& solved = inv[static_cast<std::size_t>(a)];
        const double pF = units.PlotSlopelToInternalSlow(line(2 * j - 1).trueSlope());
        const double pR = units.PlotSlopelToInternalSlow(-line(2 * j).trueSlope());
        const double tF = line(2 * j - 1).TrueIntercept(0) * units.timeUnit;
        const double tR = line(2 * j).TrueIntercept(X) * units.timeUnit;

        r.reverseRayAngle[1] = std::asin(v(1) * pR);
        r.forwardRayAngle[1] = std::asin(v(1) * pF);
        double theta = 0;
        if (j == 2) {
            theta = (r.reverseRayAngle[1] + r.forwardRayAngle[1]) / 2.0;
            solved.dip = dipFromAngles((r.reverseRayAngle[1] - r.forwardRayAngle[1]) / 2.0,
                                       std::fabs(r.reverseRayAngle[1]) + std::fabs(r.forwardRayAngle[1])) /
                         degreesToRadians;
        } else {
            r.reverseBaseAngle[1] = r.reverseRayAngle[1] - delta(1);
            r.forwardBaseAngle[1] = r.forwardRayAngle[1] + delta(1);
            for (int k = 2; k <= a; ++k) {
                const double ratio = v(k) / v(k - 1);
                r.reverseTopAngle[k] = std::asin(ratio * std::sin(r.reverseBaseAngle[k - 1]));
                r.forwardTopAngle[k] = std::asin(ratio * std::sin(r.forwardBaseAngle[k - 1]));
                if (k < a) {
                    r.reverseBaseAngle[k] = r.reverseTopAngle[k] - delta(k) + delta(k - 1);
                    r.forwardBaseAngle[k] = r.forwardTopAngle[k] + delta(k) - delta(k - 1);
                    r.reverseRayAngle[k] = r.reverseBaseAngle[k] + delta(k);
                    r.forwardRayAngle[k] = r.forwardBaseAngle[k] - delta(k);
                }
            }
            theta = (r.reverseTopAngle[a] + r.forwardTopAngle[a]) / 2.0;
            r.reverseBaseAngle[a] = theta;
            r.forwardBaseAngle[a] = theta;
            solved.dip = dipFromAngles(delta(a - 1) + (r.reverseTopAngle[a] - r.forwardTopAngle[a]) / 2.0,
                                       std::fabs(delta(a - 1)) + std::fabs(r.reverseTopAngle[a]) +
                                           std::fabs(r.forwardTopAngle[a])) /
                         degreesToRadians;
            r.reverseRayAngle[a] = theta + delta(a);
            r.forwardRayAngle[a] = theta - delta(a);
        }
        v(j) = v(a) / std::sin(theta);

        // Intercept at a shot = sum over the layers above of (vertical thickness under that shot)
        // * (cos of the two ray angles) / velocity; solved for layer a under each shot.
        double sumForward = 0;
        double sumReverse = 0;
        for (int k = 1; k <= a - 1; ++k) {
            const double w = (std::cos(r.reverseRayAngle[k]) + std::cos(r.forwardRayAngle[k])) / v(k);
            sumForward += w * inv[static_cast<std::size_t>(k)].thickness;
            sumReverse += w * r.reverseShotThickness[k];
        }
        const double e = v(a) / (std::cos(r.reverseRayAngle[a]) + std::cos(r.forwardRayAngle[a]));
        solved.thickness = e * (tF - sumForward);
        r.reverseShotThickness[a] = e * (tR - sumReverse);
        // Half of the misfit at the reverse shot goes into the thickness under the forward shot.
        const double implied = solved.thick(L, delta(a - 1));
        solved.thickness = solved.thickness + (r.reverseShotThickness[a] - implied) / 2.0;
    }

    if (auto message = checkThicknesses(inv, n, L))
        return failure(*message);
    if (const int bad = firstInvalidLayer(inv, n))
        return failure("Inverting these lines results in layer " + std::to_string(bad) +
                       " having no valid velocity, thickness or dip.  Cannot invert.");

    LineFitInversion result;
    result.layers = std::move(inv);
    return result;
}

LineFitInversion invertLineFits(const LineList& lines, ModelDocument& model, const PlotUnits& units)
{
    LineFitInversion result = solveLineFits(lines, model, units);
    if (!result.ok())
        return result;
    const std::size_t n = result.layers.size() - 1;
    if (model.layers.empty())
        model.layers.push_back(ModelDocument::placeholderLayer());
    // The model gets exactly the layers the lines give: layers of the old model below them (one
    // added since the lines were laid) would otherwise sit under a 9e10 m layer n.
    model.layers.resize(n + 1);
    for (std::size_t k = 1; k <= n; ++k)
        model.layers[k] = result.layers[k];
    model.layers[n].thickness = halfSpaceThickness;
    return result;
}

} // namespace quorvel
