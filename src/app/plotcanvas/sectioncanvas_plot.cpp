// SectionCanvas drawing the plot: area and frame, data points, axes with ticks and titles, legend.

#include "app/plotcanvas/sectioncanvas.h"

#include "app/plotcanvas/canvasdrawing.h"
#include "app/plotcanvas/markerstamps.h"
#include "app/shell/utilities.h"
#include "framework/graphics.h"
#include "framework/inputorder.h"
#include "framework/window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace quorvel {

using namespace canvasdraw;

void SectionCanvas::DrawPlot(fw::Graphics& g)
{
    symbolSize = inchesToPixels(3, dpi);
    const int pen = static_cast<int>(std::ceil(dpi / 100.0));
    g.setPenWidth(pen);
    g.setPenHeight(pen);
    g.setTextFont(Utilities::fontmono);
    setTextSizeAt(g, 9, dpi);

    drawPlotArea(g);
    Plot_Data(g);
    const TickReach reach = tickReach(g);
    drawYAxis(g, reach);
    drawXAxis(g, reach);
    drawLegend(g);
}

void SectionCanvas::drawPlotArea(fw::Graphics& g)
{
    // Background of the plot area.
    g.setForeColor(ColorFill);
    if (QImage* target = rasterTarget(g); target != nullptr && ColorFill.alpha() == 255) {
        // The pixels of the painter's fill, written directly: a fill this tall would wait on Qt's
        // painting threads.
        const int l = std::max(x_bottom, -1), t = std::max(y_top, -1);
        const int r = std::min(x_top, target->width() + 1), b = std::min(y_bottom, target->height() + 1);
        if (r >= l && b >= t)
            RasterPixels(*target).fill(l, t, r - l + 1, b - t + 1, ColorFill.rgba());
    } else {
        clippedFill(g, x_bottom, y_top, x_top, y_bottom);
    }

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
}

SectionCanvas::TickReach SectionCanvas::tickReach(const fw::Graphics& g) const
{
    // Ticks are sought only where the surface shows them: at a deep zoom the plot is millions of
    // pixels across and the tick loops would end long before they reached the part in view.
    const PlotMapping map = mapping();
    const double margin = kClipMargin;
    TickReach reach{y_Min, x_Min, y_top, x_top};
    if (map.invertible()) {
        reach.yFrom = std::max(y_Min, map.YData(toPixel(g.height() + margin)));
        reach.xFrom = std::max(x_Min, map.XData(toPixel(-margin)));
        reach.yStop = std::max(y_top, toPixel(-margin));
        reach.xStop = std::min(x_top, toPixel(g.width() + margin));
    }
    return reach;
}

void SectionCanvas::drawYAxis(fw::Graphics& g, const TickReach& reach)
{
    const int L = inchesToPixels(6, dpi);
    const PlotMapping map = mapping();

    // y ticks left of the left edge.
    g.setForeColor(ColorTicks);
    for (const Tick& t : yTicks(map, reach.yFrom, Power, reach.yStop, 0))
        clippedLine(g, x_bottom - L, t.pixel, x_bottom, t.pixel);
    if (!ShowAxisLabels)
        return;

    const int ascent = g.textAscent();
    const int descent = g.textHeight() - ascent;
    const bool multiples = std::abs(Power) > 2;
    // Labels stacked closer than their height would touch: only the multiples of a stride
    // that leaves them apart carry one.
    const std::vector<Tick> ticks = yTicks(map, reach.yFrom, Power, reach.yStop, toPixel(ascent / 2.0));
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
    // The y title reads from bottom to top, centred on the plot's height. Its glyphs hang from the
    // baseline toward the labels by the font's descent: its box stands clear of the widest label by the
    // gap, or by what the margin left of the labels has beside the title.
    const QString title = fromStd(axisTitle(Y_Label.toStdString(), Power, multiples));
    const int labelsLeft = x_bottom - widest - L;
    const int marginLeft = printingNow ? m_pageLeft - inchesToPixels(2, dpi) : scLeft;
    const int gap =
        std::clamp(labelsLeft - marginLeft - (ascent + descent), 0, inchesToPixels(yTitleGap, dpi));
    const int tx = labelsLeft - gap - descent;
    const int ty = toPixel((static_cast<double>(y_bottom) + y_top) / 2);
    const int tw = g.stringWidth(title);
    const QColor keep = g.foreColor();
    g.setForeColor(fw::rgb(0, 0, 0));
    g.drawRotatedString(title, tx, toPixel(ty + tw / 2.0), 90);
    g.setForeColor(keep);
}

void SectionCanvas::drawXAxis(fw::Graphics& g, const TickReach& reach)
{
    const int L = inchesToPixels(6, dpi);
    const PlotMapping map = mapping();

    // Horizontal zero line, where zero falls (not held to the plot), in the pen of the frame.
    clippedLine(g, x_bottom, YS(0), x_top, YS(0));

    // x ticks hang below the bottom edge, one pixel wide. A tick on the right edge itself (a
    // section whose spread ends on a multiple of the step) is the last, marked and labelled as the
    // one on the left edge is.
    g.setForeColor(ColorTicks);
    g.setPenWidth(1);
    g.setPenHeight(1);
    const int xStop = reach.xStop == x_top ? x_top + 1 : reach.xStop;
    for (const Tick& t : xTicks(map, reach.xFrom, PowerX, xStop))
        clippedLine(g, t.pixel, y_bottom + L, t.pixel, y_bottom);
    if (!ShowAxisLabels)
        return;

    const int ascent = g.textAscent();
    const bool multiples = std::abs(PowerX) > 3;
    // Labels wider than the tick spacing would run into each other: only the multiples of a
    // stride that leaves a character's width between them carry one.
    const std::vector<Tick> ticks = xTicks(map, reach.xFrom, PowerX, xStop);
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
    // A label at the edge of the plot is drawn whole: one that would pass the edge of the content (of the
    // page, when printing) is moved in just far enough to be read whole.
    const double rightEdge = printingNow ? m_pageRight : static_cast<double>(scLeft) + scWidth;
    const double leftEdge = printingNow ? m_pageLeft : static_cast<double>(scLeft);
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        if (ticks[i].k % stride != 0)
            continue;
        const double half = (spans[i].high - spans[i].low) / 2.0;
        double centre = ticks[i].pixel;
        if (centre + half > rightEdge - 1)
            centre = rightEdge - 1 - half;
        if (centre - half < leftEdge)
            centre = leftEdge + half;
        drawTextObject(g, texts[i], centre, y_bottom + L + ascent);
    }
    const QString title = fromStd(axisTitle(X_Label.toStdString(), PowerX, multiples));
    drawTextObjectWithin(g, title, (static_cast<double>(x_top) + x_bottom) / 2,
                         y_bottom + L + 2 * g.textHeight(), m_pageLeft, m_pageRight);
}

void SectionCanvas::drawLegend(fw::Graphics& g)
{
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
        const LegendRow& row = points->legend[p.row];
        const QString label = QString::fromStdString(row.label);
        const QColor& colour = row.colour == 2 ? ColorSel : ColorVis;
        const int x = p.x;
        // The last line sits 5/72 inch above the plot (clear of its frame at any resolution),
        // the ones before it stacked above that.
        const int y = y_top - inchesToPixels(5, dpi) - (lines - 1 - p.line) * lineStep;
        g.setForeColor(colour);
        Utilities::drawSymbol(g, row.marker, symbolSize, true, x, y - symbolSize, colour);
        g.setForeColor(ColorTicks);
        const int w = g.stringWidth(label);
        const int c = toPixel(x + symbolSize + w / 2.0);
        setTextSizeAt(g, 9, dpi);
        drawTextObject(g, label, c, y);
        setTextSizeAt(g, 12, dpi);
    }
}

void SectionCanvas::Plot_Data(fw::Graphics& g)
{
    const PlotPoints& d = *points;
    const std::size_t n = d.slotCount();
    if (n < 2)
        return;
    const PlotMapping map = mapping();
    auto inside = [this](int px, int py) {
        return x_bottom <= px && px <= x_top && y_top <= py && py <= y_bottom;
    };

    if (Lines) {
        std::size_t first = 1;
        while (first < n && d.pt_vis[first] == 0)
            ++first;
        if (first >= n)
            return;
        g.setForeColor(ColorLine);
        int prevX = map.XS(d.xd_Data[first]);
        int prevY = map.YS(d.yd_Data[first]);
        for (std::size_t i = first + 1; i < n; ++i) {
            if (d.pt_vis[i] == 0)
                continue;
            const int cx = map.XS(d.xd_Data[i]);
            const int cy = map.YS(d.yd_Data[i]);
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
        if (d.pt_vis[i] == 0)
            continue;
        const int px = map.XS(d.xd_Data[i]);
        const int py = map.YS(d.yd_Data[i]);
        if (!inside(px, py))
            continue;
        const bool selected = d.pt_vis[i] == 2;
        const QColor& colour = selected ? ColorSel : ColorVis;
        const bool bar = d.yd_err[i] > 0 && d.showErrorBars;
        const int kind = d.shape[i];
        g.setForeColor(colour);
        if (bar)
            drawErrorBarWithin(g, px, py, toPixel(d.yd_err[i] * scale_y));
        Utilities::drawSymbol(g, kind, symbolSize, true, px, py, ColorLine);
    }
    g.setForeColor(fw::rgb(0, 0, 0));
}

// An error bar inside the frame: whole when it fits (the limits leave it room), else cut at the
// frame's edge, where it has no cap.
void SectionCanvas::drawErrorBarWithin(fw::Graphics& g, int x, int y, int halfLength) const
{
    const std::optional<ErrorBarSpan> s = errorBarWithin(y, halfLength, y_top, y_bottom);
    if (!s)
        return;
    if (s->capFrom && s->capTo) {
        Utilities::drawErrorBar(g, x, y, halfLength);
        return;
    }
    const int penWidth = g.penWidth();
    const int penHeight = g.penHeight();
    g.setPenHeight(1);
    g.setPenWidth(1);
    g.fillRect(x, s->from, 1, s->to - s->from + 1);
    if (s->capFrom)
        g.fillRect(x - 2, s->from, 5, 1);
    if (s->capTo)
        g.fillRect(x - 2, s->to, 5, 1);
    g.setPenWidth(penWidth);
    g.setPenHeight(penHeight);
}

// The error bars and markers of Plot_Data on a raster image, with the same pixels as drawing them
// point by point. Bars are one-pixel fills and markers stamps; a point whose bar and marker the
// next point or the one after it draws again at the same pixels (neighbouring geophones often
// fall on one pixel) leaves out its fills and the opaque part of its stamp, which that point
// replaces anyway, and blends only its stamp's edge.
void SectionCanvas::stampPoints(QImage& image, std::size_t n)
{
    const PlotMapping map = mapping();
    // Every point is read into `draws` below before the turn halfway, and none after it: in that turn
    // the owner may rebuild its points in place or give the canvas others, and a change made there
    // drops this picture (changeCount). The points are held only for the reads before the turn.
    const std::shared_ptr<const PlotPoints> held = points;
    const PlotPoints& data = *held;
    const RasterPixels raster(image);
    static MarkerStamps stamps;
    // Stamps in use by a stamping that gave a turn stay: a canvas that composes in that turn adds
    // its own to them.
    static int stampings = 0;
    if (stampings == 0)
        stamps.trim();
    struct Stamping {
        Stamping() { ++stampings; }
        ~Stamping() { --stampings; }
        Stamping(const Stamping&) = delete;
        Stamping& operator=(const Stamping&) = delete;
    } const stamping;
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
    // The draws of the outermost stamping kept from paint to paint (a new vector as large as the
    // points for every paint would be memory written for the first time); one in a turn it gives
    // has its own.
    static std::vector<Draw> kept;
    std::vector<Draw> own;
    std::vector<Draw>& draws = stampings == 1 ? kept : own;
    draws.assign(n + 2, Draw{});
    for (std::size_t i = 1; i < n; ++i) {
        if (data.pt_vis[i] == 0)
            continue;
        Draw& d = draws[i];
        d.px = map.XS(data.xd_Data[i]);
        d.py = map.YS(data.yd_Data[i]);
        if (!(x_bottom <= d.px && d.px <= x_top && y_top <= d.py && d.py <= y_bottom))
            continue;
        d.selected = data.pt_vis[i] == 2;
        d.bar = data.yd_err[i] > 0 && data.showErrorBars;
        if (d.bar)
            d.h = toPixel(data.yd_err[i] * scale_y);
        const int kind = data.shape[i];
        d.kind = kind >= 0 && kind <= 7 && kind != Utilities::noSymbol ? kind : 8;
    }
    const std::size_t halfway = m_turnHalfway && n >= turnInComposeFrom ? n / 2 : n;
    const int changes = changeCount();
    for (std::size_t i = 1; i < n; ++i) {
        if (i == halfway) {
            // The points so far are drawn in a picture not yet shown: the window system is answered
            // before the rest. A canvas resized or changed in the turn draws anew; this picture is let
            // go (composePicture).
            m_turnHalfway = false;
            fw::answerWindowSystem();
            if (changeCount() != changes)
                return;
        }
        const Draw& d = draws[i];
        if (d.kind < 0)
            continue;
        const bool again = draws[i + 1] == d || draws[i + 2] == d;
        const QColor& colour = d.selected ? ColorSel : ColorVis;
        if (d.bar && !again) {
            if (const std::optional<ErrorBarSpan> s = errorBarWithin(d.py, d.h, y_top, y_bottom)) {
                const QRgb c = colour.rgba();
                raster.fill(d.px, s->from, 1, s->to - s->from + 1, c);
                if (s->capFrom)
                    raster.fill(d.px - 2, s->from, 5, 1, c);
                if (s->capTo)
                    raster.fill(d.px - 2, s->to, 5, 1, c);
            }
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

} // namespace quorvel
