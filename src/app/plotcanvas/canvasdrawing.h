#pragma once

// Drawing helpers shared by the canvas's files: text metrics, clipped lines and fills, polygons.

#include "core/plot/polygonthing.h"
#include "core/plot/rgb.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <string>

namespace quorvel {

namespace fw {
class Graphics;
}

namespace canvasdraw {

// A 32-bit picture laid out at 72 pixels per inch, like the screen of the canvas; null when it
// cannot be made.
QImage picture72(int width, int height);
// Sets a picture's resolution to 72 pixels per inch.
void setDots72(QImage& img);

struct TextMetrics {
    int labelWidth = 0; // "-0.00"
    int lineHeight = 0;
    int ascent = 0;
};

// Text measured as the canvas's own drawing context measures it (72 dpi).
TextMetrics measure(const QString& font, double size);
int stringWidthIn(const QString& font, double size, const QString& text);

QColor toColor(const Rgb& c);
QString fromStd(const std::string& s);

// Far-away geometry is cut to the surface (with a margin for pens and markers) before it reaches
// the painter, so deep zooms never hand it coordinates it cannot raster.
constexpr double kClipMargin = 64;

void clippedLine(fw::Graphics& g, int x1, int y1, int x2, int y2);
// A line fit belongs to the plot: only its part inside the plot box (left, top, right, bottom in
// pixels) is drawn, so a line dragged past the box's edge does not run into the legend, the
// titles or the tick labels.
void boxedLine(fw::Graphics& g, int x1, int y1, int x2, int y2, int left, int top, int right, int bottom);
// A filled rectangle from (left, top) to (right, bottom), edges included, cut to the surface.
void clippedFill(fw::Graphics& g, int left, int top, int right, int bottom);

// Text of n/72 inch at the resolution the plot is laid out for: text sizes of a drawing surface
// are its pixels, like every other length (n on the screen and on pictures, n x 300 / 72 on a
// 300-dpi page).
void setTextSizeAt(fw::Graphics& g, double n72, int dpi);

// Whether a label or handle at this point can show on the surface at all.
bool nearSurface(fw::Graphics& g, int x, int y);

// A polygon's figure at its first vertex, then its label centred on its label spot; nothing
// below three vertices.
void drawPolygon(fw::Graphics& g, const PolygonThing& poly, int dpi);

// A text object: black, centred horizontally on x, baseline on y.
void drawTextObject(fw::Graphics& g, const QString& text, double x, int y);
// Makes the context's text size smaller where the text at its size would be wider than
// `room` (a long title on narrow paper); returns the size to put back afterwards.
double shrinkToFit(fw::Graphics& g, const QString& text, double room);
// A text object centred on x that stays between the edges left and right.
void drawTextObjectWithin(fw::Graphics& g, const QString& text, double x, int y, double left, double right);

} // namespace canvasdraw

} // namespace quorvel
