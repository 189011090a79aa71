/*
 * Three checks run by the line-fit inversion, each giving the message to show or nullopt when the
 * check passes: that apparent velocities rise with depth and that the deepest head wave's two
 * lines agree on the time between the shots are checked before solving, and that no solved layer
 * is thinner than 0 under either shot is checked after.
 */
#include "core/inversion/linefitchecks.h"

#include <cmath>

namespace quorvel {
namespace {

double slopeOf(const LineList& lines, int index)
{
    return lines[static_cast<std::size_t>(index)]->trueSlope();
}

} // namespace

std::optional<std::string> checkApparentVelocities(const LineList& lines, int n)
{
    for (int i = 1; i <= n - 1; ++i) {
        const std::string deeper = std::to_string(i + 1);
        // Slopes are time over distance, so a deeper forward line (2i + 1) with a larger slope
        // than the one above (2i - 1) means a slower apparent velocity; equal slopes pass.
        if (slopeOf(lines, 2 * i - 1) < slopeOf(lines, 2 * i + 1))
            return "You have apparent velocities decreasing with depth into layer " + deeper +
                   ".  Cannot invert. Check that 1F steeper than 2F steeper than 3F, etc.";
        // Reverse slopes are negative, so a deeper reverse line with a smaller slope is the
        // steeper one, and that is refused.
        if (slopeOf(lines, 2 * i + 2) < slopeOf(lines, 2 * i))
            return "You have apparent velocities decreasing with depth into layer " + deeper +
                   ".  Cannot invert.  Check that 1F steeper than 2F steeper than 3F, etc.";
    }
    return std::nullopt;
}

std::optional<std::string> checkReciprocity(const LineList& lines, int n, double reverseShotX,
                                            const PlotUnits& units)
{
    // Both points lie the profile length from their own shot, so both were reduced by the same time.
    const double reduction = units.reductionAt(reverseShotX * units.distanceUnit);
    // The forward line at the reverse shot and the reverse line at the forward shot both give the
    // time between the shots. The tolerance is relative to tf only: with tf = 100, tr = 114 passes
    // and tr = 116 fails.
    const double tf = lines[2 * static_cast<std::size_t>(n) - 1]->TrueIntercept(reverseShotX) + reduction;
    const double tr = lines[2 * static_cast<std::size_t>(n)]->TrueIntercept(0) + reduction;
    if (0.15 * tf < std::fabs(tf - tr))
        return std::string("You have violated reciprocity.  Travel time from shot 1 to 2 is more than 15% "
                           "different from time from shot 2 to 1.  Cannot solve");
    return std::nullopt;
}

std::optional<std::string> checkThicknesses(const std::vector<layer>& layers, int n, double profileLength)
{
    // Layer n, the half-space, is not checked.
    for (int j = 1; j <= n - 1; ++j) {
        const layer& l = layers[static_cast<std::size_t>(j)];
        const bool forward = l.thickness < 0;
        // The reverse-shot thickness comes from layer::thick at the profile length, given the dip
        // in radians of layer j - 1.
        const bool reverse = l.thick(profileLength, layers[static_cast<std::size_t>(j) - 1].dipr()) < 0;
        const std::string start =
            "Inverting these lines results in layer " + std::to_string(j) + " having a ";
        if (forward && reverse)
            return start + "negative layer thickness everywhere.";
        if (forward)
            return start + "negative layer thickness at the forward shot.";
        if (reverse)
            return start + "negative layer thickness at the reverse shot.";
    }
    return std::nullopt;
}

} // namespace quorvel
