#pragma once

// The plotting surface of the travel-time plot and the cross-section: points with markers and
// error bars, axes, ticks, titles and legend, the draggable lines and their handles, the filled
// polygons, pictures, printed pages and the data text of the plot.
//
//   auto* canvas = new SectionCanvas(window);            // with two CanvasScrollBars, or none
//   canvas->onOpen = [&] { canvas->hScrollBar = hBar; canvas->vScrollBar = vBar;
//                          canvas->AspectFixed = false; };
//   canvas->onMessage = [&](const CanvasMessage& m) { ... m.number("App Vel") ... };
//   canvas->onLinesChanged = [&](LineThing& line) { ... };
//   canvas->open();                                      // (or the first show) before loading
//   canvas->points = std::make_shared<PlotPoints>(...);  // the owner's points and legend, drawn as they are
//   canvas->DataChanged();                               // free limits: lay out and repaint
//   // or: fixXlimits = fixYlimits = true; x_Min = ...; Resize_Canvas(); Refresh();
//   canvas->mLines.push_back(line); canvas->SetLinesLimits(*line);
//   auto pic = canvas->MakePicture();  SectionCanvas::savePicture(*pic, "plot.pdf", error);
//   fw::Clipboard::setPicture(pic->toImage());
//   canvas->PrintPicture(pageGraphics, 0, pageGraphics.width(), resolution);
//
// The class's definitions are spread over sectioncanvas*.cpp by topic, with its drawing helpers
// in canvasdrawing.h and its marker stamps in markerstamps.h.
//
// Polygons convert through their owner; connectPolygon() answers their conversions with this
// canvas's XS, YS, XData and YData before the vertices are appended.

#include "app/plotcanvas/scrollablecanvas.h"
#include "core/plot/canvasmessage.h"
#include "core/plot/lineediting.h"
#include "core/plot/linething.h"
#include "core/plot/plotgeometry.h"
#include "core/plot/plotpoints.h"
#include "core/plot/polygonthing.h"

#include <QColor>
#include <QImage>
#include <QRegion>
#include <QString>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace quorvel {

namespace fw {
class Picture;
}

class SectionCanvas : public ScrollableCanvas {
    Q_OBJECT
  public:
    explicit SectionCanvas(QWidget* parent = nullptr);
    ~SectionCanvas() override;

    // ---- Properties, in their declared order ----
    int Power = 0; // the y tick step is 10^Power data units
    bool Lines = false;
    int x_bottom = 0; // plot rectangle: left, right, bottom, top edges in canvas pixels
    int x_top = 0;
    int y_bottom = 0;
    int y_top = 0;
    QString Graph_Title;
    QString X_Label;
    QString Y_Label;
    double x_Max = 0; // data limits; no valid range before the first load
    double x_Min = 0;
    double y_Max = 0;
    double y_Min = 0;
    // The points and the legend, the owner's: drawn as they are whenever the canvas paints (pt_vis 1 in
    // ColorVis, 2 in ColorSel). Never null.
    std::shared_ptr<const PlotPoints> points = std::make_shared<PlotPoints>();
    double scale_x = 0;
    bool boundsSet = false;
    QColor ColorSel;
    QColor ColorVis;
    QString ViewLine;
    QColor ColorLine;
    QColor ColorFill;
    QColor ColorTicks;
    double scale_y = 0;
    bool fixXlimits = false;
    int dpi = 0;
    bool ShowAxisLabels = false;
    int symbolSize = 0;
    int PowerX = 0;
    HandleArray EditHandles{}; // 1: right end of LineEditing, 2: its left end
    std::shared_ptr<LineThing> LineEditing;
    QImage mBuffer; // null = none
    LineList mLines{nullptr};
    std::shared_ptr<EditHandle> mMovingHandle;
    int mLastX = 0;
    int mLastY = 0;
    QImage offscreenPicture; // null = none
    bool isChanged = false;
    std::shared_ptr<LineThing> LineOver;
    bool showLines = false;
    std::vector<std::shared_ptr<PolygonThing>> myPolygons{nullptr};
    bool fixYlimits = false;
    bool trackEdges = false;
    bool BringToFrontOnClick = false;
    bool printingNow = false;
    // The limits map a marker's half-size (and a pixel) inside the plot rectangle on every side, so a
    // marker at the largest or smallest value is drawn whole within the frame. Off: the limits lie on
    // the frame (a section's layers reach it).
    bool roomForMarkers = false;

    // ---- Events raised to the owner ----
    std::function<void()> onOpen;
    std::function<void(fw::Graphics&)> onPaint; // over the static plot, before it is composed
    // Every full paint composed in a turn of its own, however quick (for tests; otherwise only
    // those whose last one took a fifth of a frame).
    static inline bool composeAheadAlways = false;
    // A plot of at least this many points composed in a turn of its own gives the event loop a turn
    // halfway through its points (the window system is answered); tests lower it.
    static inline std::size_t turnInComposeFrom = 8192;
    // A section of at least this many layer polygons composed in a turn of its own gives the event
    // loop a turn before its polygons; tests lower it.
    static inline std::size_t turnBeforePolygonsFrom = 32;
    std::function<void(bool)> onResize; // True: the y range is not valid
    std::function<void(LineThing&)> onLinesChanged;
    std::function<void(const CanvasMessage&)> onMessage;

    // ---- Operations ----
    int XS(double x) const { return mapping().XS(x); }
    int YS(double y) const { return mapping().YS(y); }
    bool plot_bounds();
    void Plot_Data(fw::Graphics& g);
    void Resize_Canvas();
    bool set_Scales();
    std::unique_ptr<fw::Picture> MakePicture();
    void DrawPlot(fw::Graphics& g);
    void DataChanged();
    bool PrintPicture(fw::Graphics& g, int left, int width, int resolution);
    QString MakeDataText() const;
    std::shared_ptr<LineThing> LineHit(int x, int y) const { return lineHit(mLines, x, y); }
    bool hitThisLine(const LineThing* line, int x, int y) const { return quorvel::hitThisLine(line, x, y); }
    std::shared_ptr<EditHandle> HandleHit(int x, int y) const { return handleHit(EditHandles, x, y); }
    void BringToFront(LineThing&) {}
    void RefreshLine(const LineThing& line);
    void Redraw(fw::Graphics& g, int left, int top, int width, int height);
    double XData(int px) const { return mapping().XData(px); }
    double YData(int py) const { return mapping().YData(py); }
    void setLinesRawData(LineThing& line) const { quorvel::setLinesRawData(line, mapping()); }
    void SetLinesLimits(LineThing& line) const { setLinesLimits(line, mapping()); }
    bool PrepareBuffer();
    void setPolygonsRawData(PolygonThing& polygon) const { quorvel::setPolygonsRawData(polygon, mapping()); }

    // Sends the owner's readout again for what it last reported (the line fit under the pointer or being
    // dragged, or the layer under the pointer), as it stands now: a readout shown then follows a change
    // of units, digits or layout at once. Nothing when the readout was cleared or its line is gone.
    void repeatLastReport();
    // The readout has been cleared by its owner (the pointer left the canvas): nothing to repeat.
    void forgetLastReport();

    // Hooks a polygon's conversions to this canvas (what the section window's polygons answer).
    void connectPolygon(PolygonThing& polygon);
    // Writes a picture to a file in the format of its extension: .png, .svg or .pdf (else PNG), whole
    // or not at all; a failure keeps the old file and gives the reason in `error`.
    static bool savePicture(const fw::Picture& picture, const QString& path, QString& error);
    // Save As of a picture: asks for the file, offering PNG, PDF and SVG, and writes the picture whole in
    // the type chosen; a name without an extension gets that type's, and a name that ends in the extension
    // of another of the types is written in that one. A failure is told in a message that starts with
    // `failure` and goes on with the file's path in quotes and the reason. False when cancelled or failed.
    static bool exportPicture(const fw::Picture& picture, const QString& defaultName, const QString& failure);

    PlotMapping mapping() const
    {
        return {x_bottom + m_inset, y_bottom - m_inset, x_Min, y_Min, scale_x, scale_y};
    }
    bool limitsValid() const { return y_Min < y_Max && x_Min < x_Max; }

  protected:
    void Open() override;
    void Resized() override;
    bool MouseDown(int x, int y) override;
    void MouseDrag(int x, int y) override;
    void MouseUp(int x, int y) override;
    void Paint(fw::Graphics& g) override;
    bool ComposesAhead() override;
    void ComposeAhead() override;
    bool PaintWhileComposing(fw::Graphics& g) override;
    void Scrolled(int dx, int dy) override;
    void Event_MouseMove(int x, int y) override;
    void leaveEvent(QEvent* event) override;
    void paintDamaged(fw::Graphics& g, const QRect& r) override;

    // A new 32-bit picture (null when it cannot be made); tests make it fail.
    virtual QImage newPicture(int width, int height) const;
    // DrawPlot at the given size into offscreenPicture; false when there is no memory for it. With
    // `withTurn`, a large plot gives the event loop a turn halfway through its points; when the canvas
    // is resized or asked to paint again in it, the picture is not kept (offscreenPicture is then null).
    bool composePicture(int width, int height, bool withTurn = false);
    // How long the last composePicture took, in ms.
    double m_lastComposeMs = 0;

  private:
    // Where the tick loops start and stop: only the part of the plot the surface shows.
    struct TickReach {
        double yFrom;
        double xFrom;
        int yStop;
        int xStop;
    };
    // The steps of DrawPlot, in the order it takes them.
    void drawPlotArea(fw::Graphics& g);
    TickReach tickReach(const fw::Graphics& g) const;
    void drawYAxis(fw::Graphics& g, const TickReach& reach);
    void drawXAxis(fw::Graphics& g, const TickReach& reach);
    void drawLegend(fw::Graphics& g);
    // The line fits, their labels and the handles over the composed plot; `changed` is what the
    // composition has changed so far.
    void drawLineFits(fw::Graphics& g, QRegion changed);
    // The plot rectangle on a page `width` dots wide from `left`, in the proportions of the
    // `screen` one, with room above it for the legend's lines.
    void layOutPage(fw::Graphics& g, int left, int width, const PlotRect& screen);
    void drawPageCaption(fw::Graphics& g);

    void placeFigures();
    void paintBare(fw::Graphics& g, const QRect& r);
    void fillMargins(QImage& pic) const;
    void stampPoints(QImage& image, std::size_t n);
    void drawErrorBarWithin(fw::Graphics& g, int x, int y, int halfLength) const;
    // The layer polygons (with `withPolygons`) and the line fits, as a picture shows them.
    void drawFigures(fw::Graphics& g, bool withPolygons, int linePen);
    void drawPolygons(fw::Graphics& g);
    std::size_t countPolygons() const;
    // The sketch is composed in m_sketchMemory when it has the sketch's size; the drag gives it
    // back (keepSketchMemory) once it has made its pixmap.
    QImage pictureSketch();
    QSize sketchSize() const;
    void keepSketchMemory(QImage memory);
    void prepareSketchMemory();
    void writeSketchMemoryAhead();
    QRect labelDiscRect(const LineThing& line) const;
    void reportOutOfMemory();
    void reportLine(const LineThing& line);
    void reportPolygonAt(int x, int y);
    void reportBlank();
    int m_inset = 0; // pixels between the plot rectangle and where the limits map (roomForMarkers)
    std::weak_ptr<const LineThing> m_reportedLine; // the line the readout shows
    std::optional<QPoint> m_reportedPointer;       // where the layer the readout shows was found
    struct LegendPlace {
        std::size_t row; // index into points->legend
        int line;        // 0 the top line of the legend
        int x;           // left end: the marker's centre
    };
    // The shown legend rows (every row with `allRows`) laid left to right from x_bottom, a row
    // that would pass `right` starting a new line; `widthOf` measures a row's text at 12/72 inch.
    std::vector<LegendPlace> legendPlaces(const std::function<int(const QString&)>& widthOf, int right,
                                          bool allRows = false) const;
    // Where the legend wraps: the page's right edge while printing, else the content's.
    int legendRight() const;

    // The page's left and right edges while printing (the legend wraps at the right one, long
    // titles shrink to fit between them), else none.
    int m_pageLeft = std::numeric_limits<int>::min();
    int m_pageRight = std::numeric_limits<int>::max();
    bool m_pressOnLines = false; // the last press was made while the lines were shown
    bool m_lineDragged = false;  // a line or handle has moved since the last press
    // The line being moved whole in this press, and that line as it was before the move: its data ends
    // move by the pixels the line moved, never taken back from its rounded pixel ends, so it keeps its
    // slope however far it goes.
    std::shared_ptr<LineThing> m_translatedLine;
    LineThing m_translatedFrom;
    bool m_reportPending = false;
    // Memory for the sketch a drag-out shows, written ahead in idle turns after a paint at a new
    // size: memory written for the first time costs a page fault a page, tens of ms for an image
    // the size of a screen, which the first drag-out would otherwise spend in one turn.
    QImage m_sketchMemory;
    bool m_turnHalfway = false; // stampPoints gives a turn halfway (composePicture)
    int m_sketchRowsWritten = 0;
    QTimer* m_sketchWriter = nullptr;
};

} // namespace quorvel
