// SectionCanvas: construction, opening, the layout of the plot rectangle and legend, and scales.

#include "app/plotcanvas/sectioncanvas.h"

#include "app/plotcanvas/canvasdrawing.h"
#include "app/shell/utilities.h"
#include "framework/graphics.h"
#include "framework/imagememory.h"

#include <algorithm>

namespace quorvel {

using namespace canvasdraw;

SectionCanvas::SectionCanvas(QWidget* parent) : ScrollableCanvas(parent)
{
    // Every paint covers what it repaints, with the plot or with the bare window colour, so the
    // window does not fill its background under the canvas first.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

SectionCanvas::~SectionCanvas() = default;

QImage SectionCanvas::newPicture(int width, int height) const
{
    // Made at every resize, at the canvas's size: from memory that was written before.
    QImage img = fw::reusableImage(width, height, QImage::Format_ARGB32_Premultiplied);
    if (!img.isNull())
        setDots72(img);
    return img;
}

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
    // The error bars drawn take their room with their points.
    static const std::vector<double> noBars;
    const PlotPoints& p = *points;
    plotBounds(l, fixXlimits, fixYlimits, p.xd_Data, p.yd_Data, p.pt_vis,
               p.showErrorBars ? p.yd_err : noBars);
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
    // Room for half a marker and a pixel inside the frame, while the rectangle holds more than that.
    const int room = inchesToPixels(3, dpi) + 1;
    m_inset = roomForMarkers && x_top - x_bottom > 4 * room && y_bottom - y_top > 4 * room ? room : 0;
    scale_x = scaleOf(x_bottom + m_inset, x_top - m_inset, x_Min, x_Max);
    if (!(y_Min < y_Max)) {
        scale_y = 1;
        Power = 0;
        return true;
    }
    scale_y = scaleOf(y_top + m_inset, y_bottom - m_inset, y_Min, y_Max);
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
    const std::vector<LegendRow>& rows = points->legend;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].marker == Utilities::noSymbol && !allRows)
            continue;
        const int w = widthOf(QString::fromStdString(rows[i].label));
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
