#include "app/plotcanvas/sectioncanvas.h"

#include "app/shell/utilities.h"
#include "core/text/numbertext.h"
#include "framework/dialogs.h"
#include "framework/graphics.h"
#include "framework/picture.h"

#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <utility>

namespace quorvel {

namespace {

// Pictures are laid out at 72 pixels per inch, like the screen of the canvas.
constexpr int kDotsPerMeter72 = 2835;

QImage picture72(int width, int height)
{
    QImage img(width, height, QImage::Format_ARGB32_Premultiplied);
    if (!img.isNull()) {
        img.setDotsPerMeterX(kDotsPerMeter72);
        img.setDotsPerMeterY(kDotsPerMeter72);
    }
    return img;
}

struct TextMetrics {
    int labelWidth = 0; // "-0.00"
    int lineHeight = 0;
    int ascent = 0;
};

// Text measured as the canvas's own drawing context measures it (72 dpi).
TextMetrics measure(const QString& font, double size)
{
    static QImage scratch = picture72(1, 1);
    fw::Graphics g(&scratch);
    g.setTextFont(font);
    g.setTextSize(size);
    return {g.stringWidth(QStringLiteral("-0.00")), g.textHeight(), g.textAscent()};
}

int stringWidthIn(const QString& font, double size, const QString& text)
{
    // Labels are few and measured at every drag step and repaint: each is measured once.
    static QHash<QString, int> known;
    const QString key = font + QChar(0x1f) + QString::number(size, 'g', 17) + QChar(0x1f) + text;
    if (const auto it = known.constFind(key); it != known.constEnd())
        return it.value();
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

// Far-away geometry is cut to the surface (with a margin for pens and markers) before it reaches
// the painter, so deep zooms never hand it coordinates it cannot raster.
constexpr double kClipMargin = 64;

void clippedLine(fw::Graphics& g, int x1, int y1, int x2, int y2)
{
    PixelPoint a{static_cast<double>(x1), static_cast<double>(y1)};
    PixelPoint b{static_cast<double>(x2), static_cast<double>(y2)};
    if (!clipSegment(a, b, -kClipMargin, -kClipMargin, g.width() + kClipMargin, g.height() + kClipMargin))
        return;
    g.drawLine(toPixel(a.x), toPixel(a.y), toPixel(b.x), toPixel(b.y));
}

// A line fit belongs to the plot: only its part inside the plot box (left, top, right, bottom in
// pixels) is drawn, so a line dragged past the box's edge does not run into the legend, the
// titles or the tick labels.
void boxedLine(fw::Graphics& g, int x1, int y1, int x2, int y2, int left, int top, int right, int bottom)
{
    PixelPoint a{static_cast<double>(x1), static_cast<double>(y1)};
    PixelPoint b{static_cast<double>(x2), static_cast<double>(y2)};
    if (!clipSegment(a, b, left, top, right, bottom))
        return;
    clippedLine(g, toPixel(a.x), toPixel(a.y), toPixel(b.x), toPixel(b.y));
}

// A filled rectangle from (left, top) to (right, bottom), edges included, cut to the surface.
void clippedFill(fw::Graphics& g, int left, int top, int right, int bottom)
{
    const int l = std::max(left, -1);
    const int t = std::max(top, -1);
    const int r = std::min(right, g.width() + 1);
    const int b = std::min(bottom, g.height() + 1);
    if (r >= l && b >= t)
        g.fillRect(l, t, r - l + 1, b - t + 1);
}

// Text of n/72 inch at the resolution the plot is laid out for: text sizes of a drawing surface
// are its pixels, like every other length (n on the screen and on pictures, n x 300 / 72 on a
// 300-dpi page).
void setTextSizeAt(fw::Graphics& g, double n72, int dpi)
{
    g.setTextSize(n72 * dpi / 72.0);
}

// Whether a label or handle at this point can show on the surface at all.
bool nearSurface(fw::Graphics& g, int x, int y)
{
    const int reach = 4096; // wider than any label
    return x > -reach && y > -reach && x < g.width() + reach && y < g.height() + reach;
}

// A polygon's figure at its first vertex, then its label centred on its label spot; nothing
// below three vertices.
void drawPolygon(fw::Graphics& g, const PolygonThing& poly, int dpi)
{
    if (!poly.myFigure)
        return;
    std::vector<PixelPoint> pts;
    pts.reserve(poly.myFigure->points.size());
    for (const auto& [fx, fy] : poly.myFigure->points)
        pts.push_back({static_cast<double>(poly.x[1]) + fx, static_cast<double>(poly.y[1]) + fy});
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
    g.drawString(label, toPixel(poly.labelX - w / 2.0), toPixel(poly.labelY + g.textAscent() / 2.0));
}

// A text object: black, centred horizontally on x, baseline on y.
void drawTextObject(fw::Graphics& g, const QString& text, double x, int y)
{
    const QColor keep = g.foreColor();
    g.setForeColor(fw::rgb(0, 0, 0));
    g.drawString(text, toPixel(x - g.stringWidth(text) / 2.0), y);
    g.setForeColor(keep);
}

// Makes the context's text size smaller where the text at its size would be wider than
// `room` (a long title on narrow paper); returns the size to put back afterwards.
double shrinkToFit(fw::Graphics& g, const QString& text, double room)
{
    const double keep = g.textSize();
    for (int i = 0; i < 4 && room > 0; ++i) {
        const int w = g.stringWidth(text);
        if (w <= room)
            break;
        g.setTextSize(g.textSize() * room / w * 0.97);
    }
    return keep;
}

// A text object centred on x that stays between the edges left and right.
void drawTextObjectWithin(fw::Graphics& g, const QString& text, double x, int y, double left, double right)
{
    const double keep = shrinkToFit(g, text, 2 * std::min(x - left, right - x));
    drawTextObject(g, text, x, y);
    g.setTextSize(keep);
}

QString fromStd(const std::string& s)
{
    return QString::fromStdString(s);
}

// Markers on a raster surface: each kind, size and pair of colours is drawn once through
// Utilities::drawSymbol into a small picture and then stamped, which gives the same pixels as
// drawing it at every point and keeps a paint of tens of thousands of points within a frame.
class MarkerStamps {
  public:
    struct Stamp {
        QImage image; // trimmed to the pixels the marker touches
        int dx = 0;   // offset of the image's corner from the marker's centre
        int dy = 0;
        // The image split for stamping: runs of fully opaque pixels, which replace what lies
        // under them, and the pixels of partial cover (the antialiased edge), which blend.
        struct Run {
            int y, x, length;
        };
        struct Soft {
            int y, x;
            QRgb pixel;
        };
        std::vector<Run> runs;
        std::vector<Soft> soft;
    };

    // Forgets the stamps when many colours have come and gone; only between paints.
    void trim()
    {
        if (m_cache.size() > 64)
            m_cache.clear();
    }

    const Stamp& stamp(int kind, int size, const QColor& fill, const QColor& outline)
    {
        const Key key{kind, size, fill.rgba(), outline.rgba()};
        for (const auto& [k, st] : m_cache)
            if (k == key)
                return st;
        // Room around the marker's nominal square: some outlines (the star) reach beyond it.
        const int c = 2 * size + 2;
        QImage img = picture72(2 * c + 1, 2 * c + 1);
        img.fill(Qt::transparent);
        {
            fw::Graphics g(&img);
            g.setForeColor(fill);
            Utilities::drawSymbol(g, kind, size, true, c, c, outline);
        }
        QRect used;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(img.pixel(x, y)) != 0)
                    used |= QRect(x, y, 1, 1);
        Stamp st{used.isEmpty() ? QImage() : img.copy(used), used.x() - c, used.y() - c, {}, {}};
        for (int y = 0; y < st.image.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(st.image.constScanLine(y));
            for (int x = 0; x < st.image.width(); ++x) {
                const int a = qAlpha(row[x]);
                if (a == 255) {
                    if (!st.runs.empty() && st.runs.back().y == y &&
                        st.runs.back().x + st.runs.back().length == x)
                        ++st.runs.back().length;
                    else
                        st.runs.push_back({y, x, 1});
                } else if (a != 0) {
                    st.soft.push_back({y, x, row[x]});
                }
            }
        }
        m_cache.emplace_back(key, std::move(st)); // a deque: earlier stamps stay where they are
        return m_cache.back().second;
    }

  private:
    struct Key {
        int kind;
        int size;
        QRgb fill;
        QRgb outline;
        bool operator==(const Key&) const = default;
    };
    std::deque<std::pair<Key, Stamp>> m_cache;
};

// The pixels of a 32-bit image, reached once for a whole run of stamps.
struct RasterPixels {
    uchar* bits = nullptr;
    qsizetype bytesPerLine = 0;
    int width = 0;
    int height = 0;

    explicit RasterPixels(QImage& img)
        : bits(img.bits()), bytesPerLine(img.bytesPerLine()), width(img.width()), height(img.height())
    {
    }
    QRgb* line(int y) const { return reinterpret_cast<QRgb*>(bits + y * bytesPerLine); }

    // Source-over of one premultiplied pixel: each channel of d times (255 - alpha) / 255, rounded
    // to nearest, plus the source's. Two channels at a time: (t + (t >> 8)) >> 8 with
    // t = c * k + 128 is c * k / 255 rounded for every c and k from 0 to 255.
    static QRgb over(QRgb sp, QRgb d)
    {
        const quint32 k = 255 - qAlpha(sp);
        quint32 rb = (d & 0x00ff00ffu) * k + 0x00800080u;
        rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
        quint32 ag = ((d >> 8) & 0x00ff00ffu) * k + 0x00800080u;
        ag = (ag + ((ag >> 8) & 0x00ff00ffu)) & 0xff00ff00u;
        return sp + (rb | ag);
    }

    // Source-over of a premultiplied stamp, cut to the image.
    void blend(const QImage& stamp, int left, int top) const
    {
        const int x0 = std::max(0, left), y0 = std::max(0, top);
        const int x1 = std::min(width, left + stamp.width());
        const int y1 = std::min(height, top + stamp.height());
        for (int y = y0; y < y1; ++y) {
            QRgb* dst = line(y);
            const auto* src = reinterpret_cast<const QRgb*>(stamp.constScanLine(y - top));
            for (int x = x0; x < x1; ++x) {
                const QRgb sp = src[x - left];
                const int a = qAlpha(sp);
                if (a == 0)
                    continue;
                dst[x] = a == 255 ? sp : over(sp, dst[x]);
            }
        }
    }

    // The same for a stamp that lies wholly inside the image, from its runs and edge pixels.
    // Without its opaque runs when a later stamp covers them again (see Plot_Data).
    void stamp(const MarkerStamps::Stamp& st, int left, int top, bool opaqueToo) const
    {
        if (left < 0 || top < 0 || left + st.image.width() > width || top + st.image.height() > height) {
            blend(st.image, left, top);
            return;
        }
        if (opaqueToo)
            for (const auto& r : st.runs)
                std::memcpy(line(top + r.y) + left + r.x, st.image.constScanLine(r.y) + 4 * r.x,
                            4 * static_cast<std::size_t>(r.length));
        for (const auto& p : st.soft) {
            QRgb& d = line(top + p.y)[left + p.x];
            d = over(p.pixel, d);
        }
    }

    // A solid rectangle, cut to the image.
    void fill(int left, int top, int w, int h, QRgb colour) const
    {
        const int x0 = std::max(0, left), y0 = std::max(0, top);
        const int x1 = std::min(width, left + w);
        const int y1 = std::min(height, top + h);
        for (int y = y0; y < y1; ++y)
            std::fill(line(y) + x0, line(y) + std::max(x0, x1), colour);
    }
};

// The image a surface paints into when it is a plain 32-bit raster without a transform.
QImage* rasterTarget(fw::Graphics& g)
{
    QPainter& p = g.painter();
    QPaintDevice* d = p.device();
    if (d == nullptr || d->devType() != QInternal::Image || !p.transform().isIdentity() || p.hasClipping())
        return nullptr;
    auto* img = static_cast<QImage*>(d);
    const auto f = img->format();
    return f == QImage::Format_ARGB32_Premultiplied || f == QImage::Format_RGB32 ? img : nullptr;
}

} // namespace

SectionCanvas::SectionCanvas(QWidget* parent) : ScrollableCanvas(parent)
{
    // Every paint covers what it repaints, with the plot or with the bare window colour, so the
    // window does not fill its background under the canvas first.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

void SectionCanvas::paintBare(fw::Graphics& g, const QRect& r)
{
    g.painter().fillRect(r, palette().brush(QPalette::Window));
}

SectionCanvas::~SectionCanvas() = default;

QImage SectionCanvas::newPicture(int width, int height) const
{
    return picture72(width, height);
}

// ---------------------------------------------------------------- opening and layout

void SectionCanvas::Open()
{
    boundsSet = false;
    isChanged = false;
    ShowAxisLabels = false;
    dpi = 72;
    Lines = true;
    Graph_Title = QStringLiteral("Model Crosssection");
    X_Label = QStringLiteral("Distance");
    Y_Label = QStringLiteral("Depth");
    showErrorBars = true;
    trackEdges = false;
    BringToFrontOnClick = true;
    ColorFill = fw::rgb(0xFF, 0xFF, 0xFF);
    ColorLine = fw::rgb(0, 0, 0);
    ColorSel = fw::rgb(0, 0, 0xFF);
    ColorTicks = fw::rgb(0xBB, 0xBB, 0xBB);
    ColorVis = fw::rgb(0x7F, 0x7F, 0xFF);
    if (onOpen)
        onOpen();
}

bool SectionCanvas::plot_bounds()
{
    PlotLimits l{x_Min, x_Max, y_Min, y_Max};
    plotBounds(l, fixXlimits, fixYlimits, xd_Data, yd_Data, pt_vis);
    x_Min = l.x_Min;
    x_Max = l.x_Max;
    y_Min = l.y_Min;
    y_Max = l.y_Max;
    boundsSet = true;
    return true;
}

void SectionCanvas::Resize_Canvas()
{
    scWidth = std::max(width(), scWidth);
    scHeight = std::max(height(), scHeight);
    const TextMetrics m = measure(Utilities::fontmono, 9);
    LayoutInput in;
    in.scLeft = scLeft;
    in.scTop = scTop;
    in.scWidth = scWidth;
    in.scHeight = scHeight;
    in.canvasHeight = height();
    in.dpi = dpi;
    in.showAxisLabels = ShowAxisLabels;
    in.labelWidth = m.labelWidth;
    in.labelHeight = m.lineHeight;
    in.ascent = m.ascent;
    const PlotRect r = layoutPlotRect(in);
    x_bottom = r.x_bottom;
    x_top = r.x_top;
    y_bottom = r.y_bottom;
    y_top = r.y_top;
    // A legend wider than the content wraps onto more lines, which push the plot down. The room
    // is that of every row, so that showing a hidden series later finds its place.
    symbolSize = inchesToPixels(3, dpi);
    const std::vector<LegendPlace> legend =
        legendPlaces([](const QString& text) { return stringWidthIn(Utilities::fontmono, 12, text); },
                     legendRight(), true);
    if (!legend.empty() && legend.back().line > 0)
        y_top = std::min(y_bottom, y_top + legend.back().line * measure(Utilities::fontmono, 12).lineHeight);
    const bool invalid = set_Scales();
    if (onResize)
        onResize(invalid);
}

bool SectionCanvas::set_Scales()
{
    if (!boundsSet)
        boundsSet = plot_bounds();
    scale_x = scaleOf(x_bottom, x_top, x_Min, x_Max);
    if (!(y_Min < y_Max)) {
        scale_y = 1;
        Power = 0;
        return true;
    }
    scale_y = scaleOf(y_top, y_bottom, y_Min, y_Max);
    // A plot rectangle without height or width has no tick step; the ticks are left out then.
    Power = tickPower(scale_y, dpi).value_or(0);
    PowerX = tickPower(scale_x, dpi).value_or(0);
    placeFigures();
    return false;
}

void SectionCanvas::placeFigures()
{
    for (std::size_t i = 1; i < mLines.size(); ++i)
        if (mLines[i])
            SetLinesLimits(*mLines[i]);
    for (std::size_t i = 1; i < myPolygons.size(); ++i)
        if (myPolygons[i])
            myPolygons[i]->rebuildFromRaw();
    if (LineEditing) {
        EditHandles[1] = std::make_shared<EditHandle>(LineEditing->rightHandle());
        EditHandles[2] = std::make_shared<EditHandle>(LineEditing->leftHandle());
    }
}

void SectionCanvas::DataChanged()
{
    plot_bounds();
    Resize_Canvas();
    Refresh(true);
}

void SectionCanvas::connectPolygon(PolygonThing& polygon)
{
    polygon.xs = [this](double v) { return XS(v); };
    polygon.ys = [this](double v) { return YS(v); };
    polygon.xdata = [this](int p) { return XData(p); };
    polygon.ydata = [this](int p) { return YData(p); };
}

// ---------------------------------------------------------------- drawing

void SectionCanvas::Paint(fw::Graphics& g)
{
    if (!limitsValid()) {
        paintBare(g, rect());
        return;
    }
    // The picture of the last paint is drawn anew in place when nothing else holds it, which
    // spares a fresh allocation of the whole canvas at every paint.
    QImage pic;
    if (offscreenPicture.width() == g.width() && offscreenPicture.height() == g.height() &&
        offscreenPicture.isDetached())
        pic = std::exchange(offscreenPicture, QImage());
    else
        pic = newPicture(g.width(), g.height());
    if (pic.isNull()) {
        reportOutOfMemory();
        paintBare(g, rect());
        return;
    }
    fillMargins(pic);
    {
        fw::Graphics pg(&pic);
        DrawPlot(pg);
        if (onPaint)
            onPaint(pg);
    }
    offscreenPicture = std::move(pic);
    if (!PrepareBuffer()) {
        paintBare(g, rect());
        return;
    }
    {
        fw::Graphics bg(&mBuffer);
        Redraw(bg, 0, 0, width(), height());
    }
    g.painter().drawImage(QPoint(0, 0), mBuffer);
}

void SectionCanvas::fillMargins(QImage& pic) const
{
    // DrawPlot begins by filling the plot area, edges included, with an opaque ColorFill: white
    // is needed only around it.
    const int w = pic.width(), h = pic.height();
    const int l = std::max(x_bottom, 0), t = std::max(y_top, 0);
    const int r = std::min(x_top, w - 1), b = std::min(y_bottom, h - 1);
    if (ColorFill.alpha() != 255 || r < l || b < t || pic.depth() != 32) {
        pic.fill(Qt::white);
        return;
    }
    const QRgb white = qRgba(255, 255, 255, 255);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(pic.scanLine(y));
        if (y < t || y > b) {
            std::fill(line, line + w, white);
        } else {
            std::fill(line, line + l, white);
            std::fill(line + r + 1, line + w, white);
        }
    }
}

void SectionCanvas::paintDamaged(fw::Graphics& g, const QRect& r)
{
    // While the limits are not valid the canvas shows nothing, not even the last composed image.
    if (mBuffer.isNull() || !limitsValid()) {
        paintBare(g, r);
        return;
    }
    g.painter().drawImage(r.topLeft(), mBuffer, r);
}

void SectionCanvas::DrawPlot(fw::Graphics& g)
{
    const int L = inchesToPixels(6, dpi);
    symbolSize = inchesToPixels(3, dpi);
    const int pen = static_cast<int>(std::ceil(dpi / 100.0));
    g.setPenWidth(pen);
    g.setPenHeight(pen);
    g.setTextFont(Utilities::fontmono);
    setTextSizeAt(g, 9, dpi);
    const PlotMapping map = mapping();

    // Background of the plot area.
    g.setForeColor(ColorFill);
    clippedFill(g, x_bottom, y_top, x_top, y_bottom);

    // Vertical zero line, held at the left edge when zero lies left of the plot; then the frame.
    g.setForeColor(ColorTicks);
    const int zeroX = std::max(XS(0), x_bottom);
    clippedLine(g, zeroX, y_top, zeroX, y_bottom);
    if (x_top > x_bottom && y_bottom > y_top) {
        clippedLine(g, x_bottom, y_top, x_top, y_top);
        clippedLine(g, x_top, y_top, x_top, y_bottom);
        clippedLine(g, x_top, y_bottom, x_bottom, y_bottom);
        clippedLine(g, x_bottom, y_bottom, x_bottom, y_top);
    }

    Plot_Data(g);

    // Ticks are sought only where the surface shows them: at a deep zoom the plot is millions of
    // pixels across and the tick loops would end long before they reached the part in view.
    const double margin = kClipMargin;
    double yFrom = y_Min, xFrom = x_Min;
    int yStop = y_top, xStop = x_top;
    if (map.invertible()) {
        yFrom = std::max(y_Min, map.YData(toPixel(g.height() + margin)));
        xFrom = std::max(x_Min, map.XData(toPixel(-margin)));
        yStop = std::max(y_top, toPixel(-margin));
        xStop = std::min(x_top, toPixel(g.width() + margin));
    }

    // y ticks left of the left edge.
    g.setForeColor(ColorTicks);
    for (const Tick& t : yTicks(map, yFrom, Power, yStop, 0))
        clippedLine(g, x_bottom - L, t.pixel, x_bottom, t.pixel);

    if (ShowAxisLabels) {
        const int ascent = g.textAscent();
        const int descent = g.textHeight() - ascent;
        const bool multiples = std::abs(Power) > 2;
        // Labels stacked closer than their height would touch: only the multiples of a stride
        // that leaves them apart carry one.
        const std::vector<Tick> ticks = yTicks(map, yFrom, Power, yStop, toPixel(ascent / 2.0));
        std::vector<LabelSpan> spans;
        spans.reserve(ticks.size());
        for (const Tick& t : ticks) {
            const int b = toPixel(t.pixel + ascent / 2.0);
            spans.push_back({t.k, static_cast<double>(b - ascent), static_cast<double>(b + descent)});
        }
        const std::int64_t stride = labelStride(spans, std::max(1, inchesToPixels(2, dpi)));
        int widest = 0;
        for (const Tick& t : ticks) {
            if (t.k % stride != 0)
                continue;
            const QString text = fromStd(tickLabelText(t.k, Power, multiples));
            const int w = g.stringWidth(text);
            drawTextObject(g, text, (x_bottom - L) - w / 2.0, toPixel(t.pixel + ascent / 2.0));
            widest = std::max(widest, w);
        }
        // The y title reads from bottom to top, centred on the plot's height.
        const QString title = fromStd(axisTitle(Y_Label.toStdString(), Power, multiples));
        const int tx = x_bottom - widest - L - inchesToPixels(3, dpi);
        const int ty = toPixel((static_cast<double>(y_bottom) + y_top) / 2);
        const int tw = g.stringWidth(title);
        const QColor keep = g.foreColor();
        g.setForeColor(fw::rgb(0, 0, 0));
        g.drawRotatedString(title, tx, toPixel(ty + tw / 2.0), 90);
        g.setForeColor(keep);
    }

    // Horizontal zero line, where zero falls (not held to the plot).
    clippedLine(g, x_bottom, YS(0), x_top, YS(0));

    // x ticks hang below the bottom edge, one pixel wide.
    g.setForeColor(ColorTicks);
    g.setPenWidth(1);
    g.setPenHeight(1);
    for (const Tick& t : xTicks(map, xFrom, PowerX, xStop))
        clippedLine(g, t.pixel, y_bottom + L, t.pixel, y_bottom);

    if (ShowAxisLabels) {
        const int ascent = g.textAscent();
        const bool multiples = std::abs(PowerX) > 3;
        // Labels wider than the tick spacing would run into each other: only the multiples of a
        // stride that leaves a character's width between them carry one.
        const std::vector<Tick> ticks = xTicks(map, xFrom, PowerX, xStop);
        std::vector<QString> texts;
        std::vector<LabelSpan> spans;
        texts.reserve(ticks.size());
        spans.reserve(ticks.size());
        for (const Tick& t : ticks) {
            texts.push_back(fromStd(tickLabelText(t.k, PowerX, multiples)));
            const int w = g.stringWidth(texts.back());
            const int left = toPixel(t.pixel - w / 2.0);
            spans.push_back({t.k, static_cast<double>(left), static_cast<double>(left + w)});
        }
        const std::int64_t stride = labelStride(spans, std::max(1, g.stringWidth(QStringLiteral("0"))));
        for (std::size_t i = 0; i < ticks.size(); ++i)
            if (ticks[i].k % stride == 0)
                drawTextObject(g, texts[i], ticks[i].pixel, y_bottom + L + ascent);
        const QString title = fromStd(axisTitle(X_Label.toStdString(), PowerX, multiples));
        drawTextObjectWithin(g, title, (static_cast<double>(x_top) + x_bottom) / 2,
                             y_bottom + L + 2 * g.textHeight(), m_pageLeft, m_pageRight);
    }

    // Legend above the plot: rows with kind 4 take no room. The rows are spaced by the widths of
    // their texts in the context's 12/72 inch; the texts themselves are drawn at the tick-label
    // size, which the top margin leaves room for, centred in that room. The context is left at
    // 12/72 inch.
    g.setForeColor(ColorTicks);
    setTextSizeAt(g, 12, dpi);
    const std::vector<LegendPlace> places =
        legendPlaces([&g](const QString& text) { return g.stringWidth(text); }, legendRight());
    const int lines = places.empty() ? 0 : places.back().line + 1;
    const int lineStep = g.textHeight();
    for (const LegendPlace& p : places) {
        const std::size_t i = p.row;
        const int x = p.x;
        // The last line sits 5/72 inch above the plot (clear of its frame at any resolution),
        // the ones before it stacked above that.
        const int y = y_top - inchesToPixels(5, dpi) - (lines - 1 - p.line) * lineStep;
        g.setForeColor(KeyColor[i]);
        Utilities::drawSymbol(g, KeySymbol[i], symbolSize, true, x, y - symbolSize, KeyColor[i]);
        g.setForeColor(ColorTicks);
        const int w = g.stringWidth(KeyLabel[i]);
        const int c = toPixel(x + symbolSize + w / 2.0);
        setTextSizeAt(g, 9, dpi);
        drawTextObject(g, KeyLabel[i], c, y);
        setTextSizeAt(g, 12, dpi);
    }
}

int SectionCanvas::legendRight() const
{
    return printingNow ? m_pageRight : scLeft + scWidth - 2;
}

std::vector<SectionCanvas::LegendPlace>
SectionCanvas::legendPlaces(const std::function<int(const QString&)>& widthOf, int right, bool allRows) const
{
    std::vector<LegendPlace> places;
    int x = x_bottom;
    int line = 0;
    const std::size_t rows = std::min({KeySymbol.size(), KeyLabel.size(), KeyColor.size()});
    for (std::size_t i = 1; i < rows; ++i) {
        if (KeySymbol[i] == Utilities::noSymbol && !allRows)
            continue;
        const int w = widthOf(KeyLabel[i]);
        // A row that would pass the right edge starts a new line, unless it is the line's first.
        if (x != x_bottom && x + symbolSize + w > right) {
            x = x_bottom;
            ++line;
        }
        places.push_back({i, line, x});
        x = toPixel(toPixel(x + symbolSize + w / 2.0) + w / 2.0 + 10);
    }
    return places;
}

void SectionCanvas::Plot_Data(fw::Graphics& g)
{
    const std::size_t n =
        std::min({xd_Data.size(), yd_Data.size(), pt_vis.size(), shape.size(), yd_err.size()});
    if (n < 2)
        return;
    const PlotMapping map = mapping();
    auto inside = [this](int px, int py) {
        return x_bottom <= px && px <= x_top && y_top <= py && py <= y_bottom;
    };

    if (Lines) {
        std::size_t first = 1;
        while (first < n && pt_vis[first] == 0)
            ++first;
        if (first >= n)
            return;
        g.setForeColor(ColorLine);
        int prevX = map.XS(xd_Data[first]);
        int prevY = map.YS(yd_Data[first]);
        for (std::size_t i = first + 1; i < n; ++i) {
            if (pt_vis[i] == 0)
                continue;
            const int cx = map.XS(xd_Data[i]);
            const int cy = map.YS(yd_Data[i]);
            if (inside(cx, cy) && inside(prevX, prevY))
                g.drawLine(cx, cy, prevX, prevY);
            prevX = cx;
            prevY = cy;
        }
    }

    g.setForeColor(fw::rgb(0, 0, 0));
    QImage* rasterImage = rasterTarget(g);
    if (rasterImage != nullptr) {
        stampPoints(*rasterImage, n);
        g.setForeColor(fw::rgb(0, 0, 0));
        return;
    }
    for (std::size_t i = 1; i < n; ++i) {
        if (pt_vis[i] == 0)
            continue;
        const int px = map.XS(xd_Data[i]);
        const int py = map.YS(yd_Data[i]);
        if (!inside(px, py))
            continue;
        const bool selected = pt_vis[i] == 2;
        const QColor& colour = selected ? ColorSel : ColorVis;
        const bool bar = yd_err[i] > 0 && showErrorBars;
        const int kind = shape[i];
        g.setForeColor(colour);
        if (bar)
            Utilities::drawErrorBar(g, px, py, toPixel(yd_err[i] * scale_y));
        Utilities::drawSymbol(g, kind, symbolSize, true, px, py, ColorLine);
    }
    g.setForeColor(fw::rgb(0, 0, 0));
}

// The error bars and markers of Plot_Data on a raster image, with the same pixels as drawing them
// point by point. Bars are one-pixel fills and markers stamps; a point whose bar and marker the
// next point or the one after it draws again at the same pixels (neighbouring geophones often
// fall on one pixel) leaves out its fills and the opaque part of its stamp, which that point
// replaces anyway, and blends only its stamp's edge.
void SectionCanvas::stampPoints(QImage& image, std::size_t n)
{
    const PlotMapping map = mapping();
    const RasterPixels raster(image);
    static MarkerStamps stamps;
    stamps.trim();
    // The stamps of this paint by marker kind and fill (ColorVis, ColorSel).
    const MarkerStamps::Stamp* used[8][2] = {};

    struct Draw {
        int px = 0, py = 0;
        int kind = -1; // -1: the point draws nothing
        int h = 0;
        bool selected = false;
        bool bar = false;
        bool operator==(const Draw& o) const
        {
            return kind == o.kind && px == o.px && py == o.py && selected == o.selected && bar == o.bar &&
                   (!bar || h == o.h);
        }
    };
    static std::vector<Draw> draws;
    draws.assign(n + 2, Draw{});
    for (std::size_t i = 1; i < n; ++i) {
        if (pt_vis[i] == 0)
            continue;
        Draw& d = draws[i];
        d.px = map.XS(xd_Data[i]);
        d.py = map.YS(yd_Data[i]);
        if (!(x_bottom <= d.px && d.px <= x_top && y_top <= d.py && d.py <= y_bottom))
            continue;
        d.selected = pt_vis[i] == 2;
        d.bar = yd_err[i] > 0 && showErrorBars;
        if (d.bar)
            d.h = toPixel(yd_err[i] * scale_y);
        const int kind = shape[i];
        d.kind = kind >= 0 && kind <= 7 && kind != Utilities::noSymbol ? kind : 8;
    }
    for (std::size_t i = 1; i < n; ++i) {
        const Draw& d = draws[i];
        if (d.kind < 0)
            continue;
        const bool again = draws[i + 1] == d || draws[i + 2] == d;
        const QColor& colour = d.selected ? ColorSel : ColorVis;
        if (d.bar && !again) {
            const int h = d.h;
            const QRgb c = colour.rgba();
            raster.fill(d.px, std::min(d.py - h, d.py + h), 1, std::abs(2 * h) + 1, c);
            raster.fill(d.px - 2, d.py - h, 5, 1, c);
            raster.fill(d.px - 2, d.py + h, 5, 1, c);
        }
        if (d.kind < 8) {
            const MarkerStamps::Stamp*& st = used[d.kind][d.selected ? 1 : 0];
            if (st == nullptr)
                st = &stamps.stamp(d.kind, symbolSize, colour, ColorLine);
            if (!st->image.isNull())
                raster.stamp(*st, d.px + st->dx, d.py + st->dy, !again);
        }
    }
}

void SectionCanvas::Redraw(fw::Graphics& g, int left, int top, int width, int height)
{
    const QRect r(left, top, std::max(width, 0), std::max(height, 0));
    QPainter& p = g.painter();
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Source);
    if (!offscreenPicture.isNull())
        p.drawImage(r.topLeft(), offscreenPicture, r);
    else
        p.fillRect(r, Qt::transparent);
    p.restore();

    // What this composition changes: the rectangle, and every figure drawn whole beyond it. A line
    // that touches none of it would only draw its pixels over themselves and is passed over; one
    // that does is drawn, and what it covers joins the changed area, so that every line above it
    // is drawn again too.
    QRegion changed(r);
    for (std::size_t i = 1; i < myPolygons.size(); ++i)
        if (myPolygons[i]) {
            drawPolygon(g, *myPolygons[i], dpi);
            changed = QRect(0, 0, g.width(), g.height());
        }

    if (!showLines)
        return;
    // A line fit belongs to the plot: its label disc and its handles are cut at the plot box
    // with the line itself (grown by half a handle, so that a handle on an edge shows whole).
    QPainter& painter = g.painter();
    const bool wasClipping = painter.hasClipping();
    const QRegion keptClip = painter.clipRegion();
    const int halfHandle = 4; // of the 9-pixel handles
    painter.setClipRect(QRect(QPoint(x_bottom, y_top), QPoint(x_top, y_bottom))
                            .adjusted(-halfHandle, -halfHandle, halfHandle, halfHandle),
                        wasClipping ? Qt::IntersectClip : Qt::ReplaceClip);
    g.setPenWidth(2);
    g.setPenHeight(2);
    g.setTextFont(Utilities::fontsans);
    setTextSizeAt(g, 9, dpi);
    const int ascent = g.textAscent();
    const int reach = g.textHeight() + 4; // beyond a label's disc and text
    for (std::size_t i = 1; i < mLines.size(); ++i) {
        const LineThing* l = mLines[i].get();
        if (l == nullptr)
            continue;
        const QString label = QString::fromStdString(l->label);
        const int w = stringWidthIn(Utilities::fontsans, 9.0 * dpi / 72.0, label);
        // Everything outside the rectangle is composed already: a line that draws nothing in it is
        // passed over (it would draw the same pixels over themselves).
        PixelPoint a{static_cast<double>(l->x_left), static_cast<double>(l->y_left)};
        PixelPoint b{static_cast<double>(l->x_right), static_cast<double>(l->y_right)};
        const bool lineShows = clipSegment(a, b, x_bottom, y_top, x_top, y_bottom);
        const QRect lineBox =
            lineShows ? QRect(QPoint(toPixel(std::min(a.x, b.x)) - 4, toPixel(std::min(a.y, b.y)) - 4),
                              QPoint(toPixel(std::max(a.x, b.x)) + 4, toPixel(std::max(a.y, b.y)) + 4))
                      : QRect();
        const QRect labelBox(toPixel(l->x - w / 2.0) - reach, toPixel(l->y - w / 2.0) - reach, w + 2 * reach,
                             w + 2 * reach);
        if (!changed.intersects(lineBox) && !changed.intersects(labelBox))
            continue;
        changed += lineBox;
        changed += labelBox;
        // A 2-pixel pen straddles the line here, where the original pen hung below and right of
        // it; the stored ends give the pixels that (x - 1, y - 1) gave there.
        g.setForeColor(toColor(l->myColor));
        boxedLine(g, l->x_left, l->y_left, l->x_right, l->y_right, x_bottom, y_top, x_top, y_bottom);
        if (!nearSurface(g, l->x, l->y))
            continue;
        g.setForeColor(fw::rgb(0xFF, 0xFF, 0xFF));
        g.fillOval(toPixel(l->x - w / 2.0 - 3), toPixel(l->y - w / 2.0 - 3), w + 6, w + 6);
        g.setForeColor(fw::rgb(0, 0, 0));
        g.drawString(label, toPixel(l->x - w / 2.0), toPixel(l->y + ascent / 2.0));
    }
    g.setForeColor(fw::rgb(0, 0, 0));
    for (std::size_t i = 1; i < EditHandles.size(); ++i) {
        const EditHandle* h = EditHandles[i].get();
        if (h == nullptr || !nearSurface(g, h->x, h->y))
            continue;
        g.fillRect(toPixel(h->x - (h->width - 1) / 2.0), toPixel(h->y - (h->height - 1) / 2.0), h->width,
                   h->height);
    }
    if (wasClipping)
        painter.setClipRegion(keptClip);
    else
        painter.setClipping(false);
}

bool SectionCanvas::PrepareBuffer()
{
    if (width() <= 0 || height() <= 0)
        return false;
    if (mBuffer.isNull() || mBuffer.width() != width() || mBuffer.height() != height()) {
        QImage img = newPicture(width(), height());
        if (img.isNull()) {
            // Keep running (and keep the lines): the paint is skipped and the user is told once.
            mBuffer = QImage();
            reportOutOfMemory();
            return false;
        }
        mBuffer = img;
    }
    m_reportPending = false;
    return true;
}

void SectionCanvas::reportOutOfMemory()
{
    if (m_reportPending)
        return;
    m_reportPending = true;
    // Not from inside a paint: the message box comes once the event has been handled.
    QTimer::singleShot(0, this, [] { fw::dialogs().messageBox(QStringLiteral("Out of memory.")); });
}

QRect SectionCanvas::labelDiscRect(const LineThing& line) const
{
    const int w = stringWidthIn(Utilities::fontsans, 9, QString::fromStdString(line.label));
    return QRect(toPixel(line.x - w / 2.0 - 4), toPixel(line.y - w / 2.0 - 4), w + 8, w + 8);
}

void SectionCanvas::RefreshLine(const LineThing& line)
{
    if (mBuffer.isNull())
        return;
    const PixelRect pr = refreshRect(line, EditHandles[1].get());
    const QRect r = QRect(pr.left, pr.top, pr.width, pr.height).united(labelDiscRect(line));
    {
        fw::Graphics g(&mBuffer);
        Redraw(g, r.x(), r.y(), r.width(), r.height());
    }
    showRect(r);
}

// ---------------------------------------------------------------- pictures, printing, data text

void SectionCanvas::drawFigures(fw::Graphics& g, bool, int linePen)
{
    for (std::size_t i = 1; i < myPolygons.size(); ++i)
        if (myPolygons[i])
            drawPolygon(g, *myPolygons[i], dpi);
    g.setPenWidth(linePen);
    g.setPenHeight(linePen);
    for (std::size_t i = 1; i < mLines.size(); ++i) {
        const LineThing* l = mLines[i].get();
        if (l == nullptr)
            continue;
        g.setForeColor(toColor(l->myColor));
        boxedLine(g, XS(l->x_raw_left), YS(l->y_raw_left), XS(l->x_raw_right), YS(l->y_raw_right), x_bottom,
                  y_top, x_top, y_bottom);
    }
}

std::unique_ptr<fw::Picture> SectionCanvas::MakePicture()
{
    const int ascent = measure(Utilities::fontmono, 9).ascent;
    auto pic = std::make_unique<fw::Picture>(width(), height() + 3 * ascent);
    fw::Graphics g(pic->device());
    g.setForeColor(fw::rgb(0xFF, 0xFF, 0xFF));
    g.fillRect(0, 0, pic->width(), pic->height());
    DrawPlot(g);
    drawFigures(g, true, inchesToPixels(2, dpi));
    const double cx = (static_cast<double>(x_bottom) + x_top) / 2;
    drawTextObject(g, Graph_Title, cx, y_bottom + 2 * ascent + 35);
    drawTextObject(g, ViewLine, cx, y_bottom + 3 * ascent + 38);
    return pic;
}

bool SectionCanvas::PrintPicture(fw::Graphics& g, int left, int width, int resolution)
{
    printingNow = true;
    const int keepDpi = dpi;
    const int oldTop = y_top, oldBottom = y_bottom, oldLeft = x_bottom, oldRight = x_top;
    dpi = resolution;

    g.setTextFont(Utilities::fontmono);
    setTextSizeAt(g, 12, dpi);
    const int A = g.textAscent();
    const int labelWidth = g.stringWidth(QStringLiteral("-0.00"));
    const double plotHeight = static_cast<double>(oldBottom) - oldTop;
    const double plotWidth = static_cast<double>(oldRight) - oldLeft;
    // The page keeps the proportions of the plot on the screen: one factor P scales both sides of
    // the plot rectangle from screen pixels to page dots. Above the plot stands the legend; under
    // it the tick labels, the axis title and two caption lines, all in page dots.
    // On paper narrower than the legend its rows wrap at the page's right edge, each further
    // line of it taking one more line of room above the plot. Where the plot (and with it the
    // legend's left end) lands depends on that room: lay out again until the count settles.
    m_pageLeft = left + toPixel(2.0 * dpi / 72.0);
    m_pageRight = left + width - toPixel(2.0 * dpi / 72.0);
    symbolSize = inchesToPixels(3, dpi);
    const double below = 35.0 * dpi / 72.0 + 3.0 * A;
    // The margins at the sides are lengths on the paper, like every other: in dots they grow
    // with the resolution (a tick label centred at the right edge needs them at 1200 dpi too).
    const double W = ShowAxisLabels ? (static_cast<double>(width) - 15.0 * dpi / 72.0) - 6.0 * dpi / 72.0 -
                                          labelWidth - left
                                    : static_cast<double>(width) - 30.0 * dpi / 72.0 - left;
    const double fh = plotWidth > 0 ? W / plotWidth : 0.0;
    int legendLines = 1;
    for (int pass = 0; pass < 4; ++pass) {
        const double top = A + 5.0 * dpi / 72.0 + (legendLines - 1) * g.textHeight();
        // A collapsed screen layout gives no factor (0) instead of a division by zero.
        const double fv = plotHeight > 0 ? (static_cast<double>(g.height()) - top - below) / plotHeight : 0.0;
        const double P = std::max(0.0, std::min(fv, fh));

        y_top = toPixel(top);
        y_bottom = toPixel(top + P * plotHeight);
        const int R = std::max(0, toPixel((W - P * plotWidth) / 2));
        x_bottom = ShowAxisLabels ? toPixel(6.0 * dpi / 72.0 + labelWidth + left + R)
                                  : toPixel(left + R + 15.0 * dpi / 72.0);
        x_top = toPixel(x_bottom + P * plotWidth);

        const std::vector<LegendPlace> legend =
            legendPlaces([&g](const QString& text) { return g.stringWidth(text); }, m_pageRight);
        const int needed = legend.empty() ? 1 : legend.back().line + 1;
        if (needed <= legendLines)
            break;
        legendLines = needed;
    }

    set_Scales();
    DrawPlot(g);
    drawFigures(g, true, inchesToPixels(3, dpi));

    // The caption in the font and size the page has now, in the colour of the ticks.
    g.setForeColor(ColorTicks);
    const int A2 = g.textAscent();
    const int captionY = toPixel(y_bottom + 35.0 * dpi / 72.0);
    // A caption wider than the page (a long file name) is set smaller to stay on it.
    const double cx = (static_cast<double>(x_bottom) + x_top) / 2;
    const double room = 2 * std::min(cx - m_pageLeft, m_pageRight - cx);
    for (const auto& [text, line] : {std::pair{&Graph_Title, 1}, std::pair{&ViewLine, 2}}) {
        const double keep = shrinkToFit(g, *text, room);
        const int T = g.stringWidth(*text);
        g.drawString(*text, toPixel(cx - T / 2.0), line * A2 + captionY);
        g.setTextSize(keep);
    }

    m_pageLeft = std::numeric_limits<int>::min();
    m_pageRight = std::numeric_limits<int>::max();
    x_top = oldRight;
    x_bottom = oldLeft;
    y_top = oldTop;
    y_bottom = oldBottom;
    dpi = keepDpi;
    set_Scales();
    printingNow = false;
    return true;
}

QString SectionCanvas::MakeDataText() const
{
    QString text = Graph_Title + QLatin1Char('\r') + QStringLiteral("Level") + QLatin1Char('\t') + ViewLine +
                   QLatin1Char('\r');
    const std::size_t n = std::min({xd_Data.size(), yd_Data.size(), pt_vis.size()});
    for (std::size_t i = 1; i < n; ++i) {
        if (pt_vis[i] == 0)
            continue;
        text += QLatin1Char('\t') + fromStd(numberToText(xd_Data[i])) + QLatin1Char('\t') +
                fromStd(numberToText(yd_Data[i])) + QLatin1Char('\r');
    }
    return text;
}

bool SectionCanvas::savePicture(const fw::Picture& picture, const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("svg"))
        return picture.saveSvg(path);
    if (ext == QLatin1String("pdf"))
        return picture.savePdf(path);
    return picture.savePng(path);
}

// ---------------------------------------------------------------- pointer

bool SectionCanvas::MouseDown(int x, int y)
{
    dragStartX = x;
    dragStartY = y;
    mLastX = x;
    mLastY = y;
    m_pressOnLines = showLines;
    if (!showLines) {
        // Hidden lines cannot be grabbed: the press takes neither a handle nor a line, and the
        // drag and release that follow leave the selected line alone.
        mMovingHandle = nullptr;
        return true;
    }
    mMovingHandle = HandleHit(x, y);
    if (mMovingHandle)
        return true;
    if (hitThisLine(LineEditing.get(), x, y))
        return true;
    if (LineEditing) {
        EditHandles[1] = nullptr;
        EditHandles[2] = nullptr;
        RefreshLine(*LineEditing);
    }
    LineEditing = LineHit(x, y);
    if (LineEditing) {
        EditHandles[1] = std::make_shared<EditHandle>(LineEditing->rightHandle());
        EditHandles[2] = std::make_shared<EditHandle>(LineEditing->leftHandle());
        RefreshLine(*LineEditing);
        if (BringToFrontOnClick)
            BringToFront(*LineEditing);
    }
    return true;
}

void SectionCanvas::MouseDrag(int x, int y)
{
    std::shared_ptr<EditHandle> grabbed = m_pressOnLines ? mMovingHandle : nullptr;
    // A handle that a new layout has replaced, or whose line the owner dropped, is no longer held:
    // the selected line, if any, moves whole instead.
    if (grabbed && (!LineEditing || (grabbed != EditHandles[1] && grabbed != EditHandles[2])))
        grabbed = nullptr;
    const bool lineGrabbed = m_pressOnLines && LineEditing;

    if (!grabbed && !lineGrabbed) {
        if (std::abs(dragStartX - x) + std::abs(dragStartY - y) > 3) {
            auto pic = MakePicture();
            startDragOut(pic->toImage(), MakeDataText());
            // One drag-out per press.
            dragStartX = x;
            dragStartY = y;
            m_pressOnLines = false;
            mMovingHandle = nullptr;
        }
        return;
    }
    if (x == mLastX && y == mLastY)
        return;

    LineThing& line = *LineEditing;
    // The line, its handles and its label as they are before the step and after it: the drag
    // rules' own rectangle measures from the midpoint, which can lie half a pixel off centre.
    const auto extent = [this](const LineThing& l) {
        const PixelRect r = refreshRect(l, EditHandles[1].get());
        return QRect(r.left, r.top, r.width, r.height).united(labelDiscRect(l));
    };
    const QRect before = extent(line);
    PixelRect pr;
    if (grabbed) {
        const std::shared_ptr<EditHandle>& other =
            grabbed == EditHandles[1] ? EditHandles[2] : EditHandles[1];
        const EditHandle fixed =
            other ? *other : (grabbed == EditHandles[1] ? line.leftHandle() : line.rightHandle());
        pr = dragHandleStep(line, *grabbed, fixed, x, y, mLastX, mLastY);
    } else {
        pr = dragLineStep(line, EditHandles, x, y, mLastX, mLastY);
    }
    const QRect damage = QRect(pr.left, pr.top, pr.width, pr.height).united(before).united(extent(line));
    if (PrepareBuffer()) {
        fw::Graphics g(&mBuffer);
        Redraw(g, damage.x(), damage.y(), damage.width(), damage.height());
    }
    showRect(damage);
    setLinesRawData(line);
    if (onMessage)
        onMessage(line.makeMessage(x_Max));
    mLastX = x;
    mLastY = y;
}

void SectionCanvas::MouseUp(int, int)
{
    // While the lines are hidden no release reports the selected line, not even the release of
    // a click with the zoom key, whose press never reached the plot.
    if (!m_pressOnLines || !showLines || !LineEditing)
        return;
    setLinesRawData(*LineEditing);
    if (onLinesChanged)
        onLinesChanged(*LineEditing);
    isChanged = true;
}

void SectionCanvas::Event_MouseMove(int x, int y)
{
    if (showLines) {
        if (hitThisLine(LineOver.get(), x, y))
            return;
        const bool wasOver = LineOver != nullptr;
        LineOver = LineHit(x, y);
        if (LineOver) {
            if (onMessage)
                onMessage(LineOver->makeMessage(x_Max));
        } else if (wasOver && onMessage) {
            onMessage(blankTextMessage());
        }
    }
    if (trackEdges && myPolygons.size() > 1) {
        for (std::size_t i = 1; i < myPolygons.size(); ++i) {
            const PolygonThing* poly = myPolygons[i].get();
            if (poly && poly->pointInside(x, y)) {
                if (onMessage)
                    onMessage(poly->nearestTopBottom(x, y));
                return;
            }
        }
    }
}

void SectionCanvas::Scrolled(int dx, int dy)
{
    x_bottom = toPixel(static_cast<double>(x_bottom) + dx);
    x_top = toPixel(static_cast<double>(x_top) + dx);
    y_bottom = toPixel(static_cast<double>(y_bottom) + dy);
    y_top = toPixel(static_cast<double>(y_top) + dy);
    // Lines, handles and polygons follow the plot, so the next drag keeps their data.
    if ((dx != 0 || dy != 0) && y_Min < y_Max)
        placeFigures();
}

void SectionCanvas::Resized()
{
    if (limitsValid())
        Resize_Canvas();
}

} // namespace quorvel
