// SectionCanvas off the screen: pictures, printed pages and the data text of the plot.

#include "app/plotcanvas/sectioncanvas.h"

#include "app/plotcanvas/canvasdrawing.h"
#include "app/shell/utilities.h"
#include "core/text/numbertext.h"
#include "framework/dialogs.h"
#include "framework/graphics.h"
#include "framework/imagememory.h"
#include "framework/picture.h"

#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quorvel {

using namespace canvasdraw;

std::size_t SectionCanvas::countPolygons() const
{
    return static_cast<std::size_t>(
        std::count_if(myPolygons.begin() + (myPolygons.empty() ? 0 : 1), myPolygons.end(),
                      [](const std::shared_ptr<PolygonThing>& p) { return p != nullptr; }));
}

void SectionCanvas::drawPolygons(fw::Graphics& g)
{
    for (std::size_t i = 1; i < myPolygons.size(); ++i)
        if (myPolygons[i])
            drawPolygon(g, *myPolygons[i], dpi);
}

void SectionCanvas::drawFigures(fw::Graphics& g, bool withPolygons, int linePen)
{
    if (withPolygons)
        drawPolygons(g);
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

QSize SectionCanvas::sketchSize() const
{
    return QSize(width(), height() + 3 * measure(Utilities::fontmono, 9).ascent);
}

QImage SectionCanvas::pictureSketch()
{
    // What MakePicture shows, composed from the static plot as last painted instead of drawn
    // afresh: a glance at the picture (a drag shows it under the pointer) in a few milliseconds
    // where recording the plot takes seconds.
    if (offscreenPicture.size() != size())
        return {};
    const int ascent = measure(Utilities::fontmono, 9).ascent;
    QImage sketch;
    if (m_sketchMemory.size() == sketchSize() && m_sketchMemory.isDetached()) {
        sketch = std::exchange(m_sketchMemory, QImage());
        if (m_sketchWriter)
            m_sketchWriter->stop();
    } else {
        sketch = fw::reusableImage(width(), height() + 3 * ascent, QImage::Format_ARGB32_Premultiplied);
    }
    if (sketch.isNull())
        return {};
    sketch.fill(Qt::white);
    fw::Graphics g(&sketch);
    g.painter().drawImage(QPoint(0, 0), offscreenPicture);
    g.setTextFont(Utilities::fontmono);
    setTextSizeAt(g, 12, dpi);
    // The static plot holds the layers already.
    drawFigures(g, false, inchesToPixels(2, dpi));
    const double cx = (static_cast<double>(x_bottom) + x_top) / 2;
    drawTextObject(g, Graph_Title, cx, y_bottom + 2 * ascent + 35);
    drawTextObject(g, ViewLine, cx, y_bottom + 3 * ascent + 38);
    return sketch;
}

void SectionCanvas::keepSketchMemory(QImage memory)
{
    // Written whole by the sketch just made; an image still shared or of another size is let go.
    if (m_sketchMemory.isNull() && memory.isDetached() && memory.size() == sketchSize() &&
        memory.format() == QImage::Format_ARGB32_Premultiplied)
        m_sketchMemory = std::move(memory);
}

void SectionCanvas::prepareSketchMemory()
{
    const QSize want = sketchSize();
    if (m_sketchMemory.size() == want || want.isEmpty())
        return;
    m_sketchMemory = QImage(); // its memory may serve the new one
    m_sketchMemory = fw::reusableImage(want.width(), want.height(), QImage::Format_ARGB32_Premultiplied);
    m_sketchRowsWritten = 0;
    if (m_sketchMemory.isNull())
        return;
    if (!m_sketchWriter) {
        m_sketchWriter = new QTimer(this);
        m_sketchWriter->setInterval(0);
        connect(m_sketchWriter, &QTimer::timeout, this, [this] { writeSketchMemoryAhead(); });
    }
    m_sketchWriter->start();
}

void SectionCanvas::writeSketchMemoryAhead()
{
    // A few hundred KB a turn: each turn stays at a millisecond or two while the pages are
    // faulted in, and the program keeps answering the window system.
    constexpr int kRowsPerTurn = 64;
    if (m_sketchMemory.isNull() || !m_sketchMemory.isDetached() ||
        m_sketchRowsWritten >= m_sketchMemory.height()) {
        m_sketchWriter->stop();
        return;
    }
    const int last = std::min(m_sketchRowsWritten + kRowsPerTurn, m_sketchMemory.height());
    const auto bytes = static_cast<std::size_t>(m_sketchMemory.bytesPerLine());
    for (int y = m_sketchRowsWritten; y < last; ++y)
        std::memset(m_sketchMemory.scanLine(y), 0xFF, bytes);
    m_sketchRowsWritten = last;
}

bool SectionCanvas::PrintPicture(fw::Graphics& g, int left, int width, int resolution)
{
    printingNow = true;
    const int keepDpi = dpi;
    const PlotRect screen{x_bottom, x_top, y_bottom, y_top};
    dpi = resolution;

    layOutPage(g, left, width, screen);
    set_Scales();
    DrawPlot(g);
    drawFigures(g, true, inchesToPixels(3, dpi));
    drawPageCaption(g);

    m_pageLeft = std::numeric_limits<int>::min();
    m_pageRight = std::numeric_limits<int>::max();
    x_top = screen.x_top;
    x_bottom = screen.x_bottom;
    y_top = screen.y_top;
    y_bottom = screen.y_bottom;
    dpi = keepDpi;
    set_Scales();
    printingNow = false;
    return true;
}

void SectionCanvas::layOutPage(fw::Graphics& g, int left, int width, const PlotRect& screen)
{
    g.setTextFont(Utilities::fontmono);
    setTextSizeAt(g, 12, dpi);
    const int A = g.textAscent();
    int labelWidth = g.stringWidth(QStringLiteral("-0.00"));
    // The tick labels and the turned y title are drawn at 9/72 inch: the room for them and the gap between
    // them, where the labels' room at this size leaves too little.
    setTextSizeAt(g, 9, dpi);
    const int titleRoom =
        g.stringWidth(QStringLiteral("-0.00")) + inchesToPixels(yTitleGap, dpi) + g.textHeight();
    setTextSizeAt(g, 12, dpi);
    labelWidth = std::max(labelWidth, titleRoom);
    const double plotHeight = static_cast<double>(screen.y_bottom) - screen.y_top;
    const double plotWidth = static_cast<double>(screen.x_top) - screen.x_bottom;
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
}

void SectionCanvas::drawPageCaption(fw::Graphics& g)
{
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
}

QString SectionCanvas::MakeDataText() const
{
    QString text = Graph_Title + QLatin1Char('\r') + QStringLiteral("Level") + QLatin1Char('\t') + ViewLine +
                   QLatin1Char('\r');
    const PlotPoints& p = *points;
    const std::size_t n = std::min({p.xd_Data.size(), p.yd_Data.size(), p.pt_vis.size()});
    for (std::size_t i = 1; i < n; ++i) {
        if (p.pt_vis[i] == 0)
            continue;
        text += QLatin1Char('\t') + fromStd(numberToText(p.xd_Data[i])) + QLatin1Char('\t') +
                fromStd(numberToText(p.yd_Data[i])) + QLatin1Char('\r');
    }
    return text;
}

bool SectionCanvas::savePicture(const fw::Picture& picture, const QString& path, QString& error)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    const fw::Picture::Format format = ext == QLatin1String("svg")   ? fw::Picture::Format::Svg
                                       : ext == QLatin1String("pdf") ? fw::Picture::Format::Pdf
                                                                     : fw::Picture::Format::Png;
    return picture.save(path, format, error);
}

bool SectionCanvas::exportPicture(const fw::Picture& picture, const QString& defaultName,
                                  const QString& failure)
{
    using Format = fw::Picture::Format;
    static const std::vector<fw::FileType> types{
        {QStringLiteral("PNG image"), {QStringLiteral(".png")}, QStringLiteral("PNGf")},
        {QStringLiteral("PDF document"), {QStringLiteral(".pdf")}, QStringLiteral("PDF ")},
        {QStringLiteral("SVG drawing"), {QStringLiteral(".svg")}, QStringLiteral("SVG ")},
    };
    static const Format formats[] = {Format::Png, Format::Pdf, Format::Svg};
    const std::optional<fw::SaveFileChoice> choice = fw::dialogs().getSaveFileOfType(types, defaultName);
    if (!choice)
        return false;
    // The dialog gave the file that will be written, with its type: a name that ends in the extension of one
    // of the types is written in that type, any other (one with a dot in it, "survey.2024", too) got the
    // chosen type's extension before the dialog asked about replacing a file.
    const QString& path = choice->path;
    const Format format =
        formats[static_cast<std::size_t>(std::clamp(choice->type, 0, static_cast<int>(types.size()) - 1))];
    // Written whole beside the chosen file and renamed over it: a failed save keeps the old file.
    QString error;
    if (!picture.save(path, format, error)) {
        fw::dialogs().messageBox(failure + QLatin1Char('"') + path + QStringLiteral("\": ") + error);
        return false;
    }
    return true;
}

} // namespace quorvel
