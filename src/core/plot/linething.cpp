/*
 * Holds a line in pixels and in data units: moveTo shifts only the pixel ends, the handles copy
 * the pixel ends, and the slope, intercept and readout all come from the data ends.
 */
#include "core/plot/linething.h"

#include "core/plot/plotgeometry.h"
#include "core/text/rounding.h"

#include <cmath>

namespace quorvel {

void LineThing::resize(int, int) {}

void LineThing::refresh()
{
    if (image)
        resize(image->width, image->height);
}

EditHandle LineThing::leftHandle() const
{
    return {x_left, y_left, handleSize, handleSize};
}

EditHandle LineThing::rightHandle() const
{
    return {x_right, y_right, handleSize, handleSize};
}

double LineThing::trueSlope() const
{
    return (y_raw_right - y_raw_left) / (x_raw_right - x_raw_left);
}

double LineThing::TrueIntercept(double atX) const
{
    // The line's data value at atX, extended from the left end along the data slope.
    return trueSlope() * (atX - x_raw_left) + y_raw_left;
}

void LineThing::moveTo(int mx, int my)
{
    const double dx = static_cast<double>(mx) - x;
    const double dy = static_cast<double>(my) - y;
    x_right = toPixel(x_right + dx);
    x_left = toPixel(x_left + dx);
    y_right = toPixel(y_right + dy);
    y_left = toPixel(y_left + dy);
    x = mx;
    y = my;
}

double LineThing::shownIntercept(double atX) const
{
    // The sum of the left end's time and the rise from there: what is 0 within their rounding reads 0.
    const double rise = trueSlope() * (atX - x_raw_left);
    return zeroWithinRounding(rise + y_raw_left, std::fabs(rise) + std::fabs(y_raw_left));
}

CanvasMessage LineThing::makeMessage(double xMax) const
{
    if (!label.empty() && label.back() == 'F')
        return lineMessage(1 / trueSlope(), shownIntercept(0));
    // Any other label, an empty one included, reads at xMax with the sign flipped, so a line whose
    // time falls to the right reports a positive speed: slope -0.002 gives 500.
    return lineMessage(-1 / trueSlope(), shownIntercept(xMax));
}

} // namespace quorvel
