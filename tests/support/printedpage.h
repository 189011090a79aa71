#pragma once

// Reading a printed page (or any picture) back: where lines and areas of one colour lie.

#include <QColor>
#include <QImage>
#include <QRect>

#include <optional>

namespace quorvel::test {

// The rectangle outlined by the long lines of one colour (a plot's frame drawn in its tick
// colour): the outermost rows and columns holding at least `share` of the longest row's and
// column's count of that colour. Nothing when the colour is absent.
std::optional<QRect> outlinedRect(const QImage& page, const QColor& colour, double share = 0.6);

// The pixels of one colour within `tolerance` on each channel: how many, and the mean row.
struct ColourArea {
    long long count = 0;
    double meanRow = 0;
    QRect bounds;
};
ColourArea colourArea(const QImage& page, const QColor& colour, int tolerance = 2);

// The smallest rectangle holding every pixel that is not (nearly) white.
QRect inkBounds(const QImage& page);

} // namespace quorvel::test
