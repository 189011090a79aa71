// Drawing helpers shared by the canvas's files: text metrics, clipped lines and fills, polygons.

#include "app/plotcanvas/canvasdrawing.h"

#include "app/shell/utilities.h"
#include "core/plot/plotgeometry.h"
#include "framework/graphics.h"

#include <QHash>
#include <QPainterPath>

#include <algorithm>
#include <vector>

namespace quorvel::canvasdraw {

namespace {

// Pictures are laid out at 72 pixels per inch, like the screen of the canvas.
constexpr int kDotsPerMeter72 = 2835;

} // namespace

void setDots72(QImage& img)
{
    img.setDotsPerMeterX(kDotsPerMeter72);
    img.setDotsPerMeterY(kDotsPerMeter72);
}

QImage picture72(int width, int height)
{
    QImage img(width, height, QImage::Format_ARGB32_Premultiplied);
    if (!img.isNull())
        setDots72(img);
    return img;
}

TextMetrics measure(const QString& font, double size)
{
    // The 1x1 scratch picture only gives the context a 72-dpi target; it is made once and reused
    // by every call, so results match what the canvas measures.
    static QImage scratch = picture72(1, 1);
    fw::Graphics g(&scratch);
    g.setTextFont(font);
    g.setTextSize(size);
    // labelWidth is the width of the sample "-0.00", the shape of a short tick label.
    return {g.stringWidth(QStringLiteral("-0.00")), g.textHeight(), g.textAscent()};
}

int stringWidthIn(const QString& font, double size, const QString& text)
{
    // Labels are few and measured at every drag step and repaint: each is measured once.
    static QHash<QString, int> known;
    // Font, size and text are joined with a separator character, and the size is written at 17
    // significant digits, so sizes that differ only in late digits get separate entries.
    const QString key = font + QChar(0x1f) + QString::number(size, 'g', 17) + QChar(0x1f) + text;
    if (const auto it = known.constFind(key); it != known.constEnd())
        return it.value();
    // Past 4096 entries the cache is dropped whole rather than pruned, which bounds its memory;
    // the text being measured then becomes the first new entry.
    if (known.size() > 4096)
        known.clear();
    static QImage scratch = picture72(1, 1);
    fw::Graphics g(&scratch);
    g.setTextFont(font);
    g.setTextSize(size);
    const int w = g.stringWidth(text);
    known.insert(key, w);
    return w;
}

QColor toColor(const Rgb& c)
{
    return fw::rgb(c.r, c.g, c.b);
}

void clippedLine(fw::Graphics& g, int x1, int y1, int x2, int y2)
{
    PixelPoint a{static_cast<double>(x1), static_cast<double>(y1)};
    PixelPoint b{static_cast<double>(x2), static_cast<double>(y2)};
    // The segment is cut to the surface grown by kClipMargin on each side; a segment wholly
    // outside that area draws nothing.
    if (!clipSegment(a, b, -kClipMargin, -kClipMargin, g.width() + kClipMargin, g.height() + kClipMargin))
        return;
    g.drawLine(toPixel(a.x), toPixel(a.y), toPixel(b.x), toPixel(b.y));
}

void boxedLine(fw::Graphics& g, int x1, int y1, int x2, int y2, int left, int top, int right, int bottom)
{
    PixelPoint a{static_cast<double>(x1), static_cast<double>(y1)};
    PixelPoint b{static_cast<double>(x2), static_cast<double>(y2)};
    if (!clipSegment(a, b, left, top, right, bottom))
        return;
    // The part inside the box still goes through clippedLine, so a box larger than the surface
    // never hands far coordinates to the painter.
    clippedLine(g, toPixel(a.x), toPixel(a.y), toPixel(b.x), toPixel(b.y));
}

void clippedFill(fw::Graphics& g, int left, int top, int right, int bottom)
{
    // Edges are clamped to one pixel beyond the surface and both are included: left -100 and right
    // 50 on a 200-wide surface fill from -1 with width 52. An inverted rectangle draws nothing.
    const int l = std::max(left, -1);
    const int t = std::max(top, -1);
    const int r = std::min(right, g.width() + 1);
    const int b = std::min(bottom, g.height() + 1);
    if (r >= l && b >= t)
        g.fillRect(l, t, r - l + 1, b - t + 1);
}

void setTextSizeAt(fw::Graphics& g, double n72, int dpi)
{
    // For example, 9 at 300 dpi gives 37.5 pixels, and 9 at 72 dpi stays 9.
    g.setTextSize(n72 * dpi / 72.0);
}

bool nearSurface(fw::Graphics& g, int x, int y)
{
    const int reach = 4096; // wider than any label
    return x > -reach && y > -reach && x < g.width() + reach && y < g.height() + reach;
}

void drawPolygon(fw::Graphics& g, const PolygonThing& poly, int dpi)
{
    if (!poly.myFigure)
        return;
    std::vector<PixelPoint> pts;
    pts.reserve(poly.myFigure->points.size());
    for (const auto& [fx, fy] : poly.myFigure->points)
        pts.push_back({static_cast<double>(poly.x[1]) + fx, static_cast<double>(poly.y[1]) + fy});
    // Clipping can leave fewer than three points; then the fill is skipped, but the label may
    // still be drawn.
    pts = clipPolygon(pts, -kClipMargin, -kClipMargin, g.width() + kClipMargin, g.height() + kClipMargin);
    if (pts.size() >= 3) {
        QPainterPath path;
        path.moveTo(pts[0].x, pts[0].y);
        for (std::size_t k = 1; k < pts.size(); ++k)
            path.lineTo(pts[k].x, pts[k].y);
        path.closeSubpath();
        g.drawShape(path, toColor(poly.myFigure->fill), 1.0, toColor(poly.myFigure->border), 1.0);
    }
    if (!nearSurface(g, poly.labelX, poly.labelY))
        return;
    g.setTextFont(Utilities::fontsans);
    setTextSizeAt(g, 9, dpi);
    g.setForeColor(fw::rgb(0, 0, 0));
    const QString label = QString::fromStdString(poly.label);
    const int w = g.stringWidth(label);
    const int left = toPixel(poly.labelX - w / 2.0);
    // The baseline sits half the ascent below labelY, so the letters are centred vertically on the
    // label spot, as left centres them horizontally.
    const int baseline = toPixel(poly.labelY + g.textAscent() / 2.0);
    // A label is drawn only inside its own layer: one that has no room there (a layer thinner
    // than its text) is left out rather than laid over its neighbours or the axes.
    if (!poly.boxInside(left, baseline - g.textAscent(), left + w,
                        baseline + g.textHeight() - g.textAscent()))
        return;
    g.drawString(label, left, baseline);
}

void drawTextObject(fw::Graphics& g, const QString& text, double x, int y)
{
    const QColor keep = g.foreColor();
    g.setForeColor(fw::rgb(0, 0, 0));
    g.drawString(text, toPixel(x - g.stringWidth(text) / 2.0), y);
    g.setForeColor(keep);
}

double shrinkToFit(fw::Graphics& g, const QString& text, double room)
{
    const double keep = g.textSize();
    // There are at most four tries, each scaling the size by room / width less 3%: size 12, width
    // 200 and room 150 give 8.73. A room of zero or below leaves the size unchanged.
    for (int i = 0; i < 4 && room > 0; ++i) {
        const int w = g.stringWidth(text);
        if (w <= room)
            break;
        g.setTextSize(g.textSize() * room / w * 0.97);
    }
    return keep;
}

void drawTextObjectWithin(fw::Graphics& g, const QString& text, double x, int y, double left, double right)
{
    // The room is twice the distance to the nearer edge, so text centred on x fits both ways: x
    // 100 between 20 and 300 gives 160.
    const double keep = shrinkToFit(g, text, 2 * std::min(x - left, right - x));
    drawTextObject(g, text, x, y);
    g.setTextSize(keep);
}

QString fromStd(const std::string& s)
{
    return QString::fromStdString(s);
}

} // namespace quorvel::canvasdraw
