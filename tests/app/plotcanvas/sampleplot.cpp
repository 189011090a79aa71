/*
 * Builds the fixtures the canvas tests share. PlotHost lays a SectionCanvas, and optionally two
 * scroll bars, into a margin-free grid, records the canvas's messages and line changes, then opens
 * and shows it. loadTravelTimes and loadSection swap in a private copy of the points through
 * ownPoints, fill arrays indexed from 1, set captions and figures, and end with a full Refresh.
 * The pointer helpers hand synthetic mouse events to a widget synchronously, so each call's effect
 * is done when it returns.
 */
#include "sampleplot.h"

#include "app/shell/utilities.h"
#include "framework/graphics.h"

#include <QCoreApplication>

namespace quorvel::test {

PlotHost::PlotHost(bool withBars, int width, int height)
{
    // Fonts are set only once per process, on the first host made.
    if (Utilities::fontmono.isEmpty())
        Utilities::SetFonts();
    auto* grid = new QGridLayout(&window);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    canvas = new SectionCanvas(&window);
    canvas->setFixedSize(width, height);
    grid->addWidget(canvas, 0, 0);
    if (withBars) {
        hBar = new CanvasScrollBar(Qt::Horizontal, &window);
        vBar = new CanvasScrollBar(Qt::Vertical, &window);
        grid->addWidget(hBar, 1, 0);
        grid->addWidget(vBar, 0, 1);
    }
    // The bars are linked inside the open callback, which is installed before open() is called at
    // the end of the constructor.
    canvas->onOpen = [this, withBars] {
        if (withBars) {
            canvas->hScrollBar = hBar;
            canvas->vScrollBar = vBar;
            canvas->AspectFixed = false;
        }
    };
    canvas->onMessage = [this](const CanvasMessage& m) { messages.push_back(m); };
    canvas->onLinesChanged = [this](LineThing&) { ++linesChanged; };
    canvas->open();
    window.show();
}

// Copies what c.points holds into a new shared object and points the canvas at it, so the test's
// edits leave the previous shared object alone; c.points must not be null.
PlotPoints& ownPoints(SectionCanvas& c)
{
    auto points = std::make_shared<PlotPoints>(*c.points);
    c.points = points;
    return *points;
}

void loadTravelTimes(SectionCanvas& c)
{
    PlotPoints& d = ownPoints(c);
    const int n = 12;
    // Each geophone has a forward and a reverse time, plus one entry for each shot: 2*12+2 = 26
    // points, with arrays one longer because index 0 stays unused.
    const int points = 2 * n + 2;
    d.xd_Data.assign(points + 1, 0);
    d.yd_Data.assign(points + 1, 0);
    d.pt_vis.assign(points + 1, 0);
    d.shape.assign(points + 1, 0);
    d.yd_err.assign(points + 1, -1);
    // 10 + 110 + 10 = 130 m, the far shot's position, from which reverse distances are measured.
    const double spread = 10 + (n - 1) * 10 + 10;
    for (int i = 1; i <= n; ++i) {
        const double x = 10 + (i - 1) * 10.0;
        // A direct wave at 500 m/s over a refractor at 2000 m/s with a 30 ms intercept.
        const double fwd = std::min(x / 0.5, 30 + x / 2.0);
        // For example at x = 100 the reverse time is min(30/0.5, 30 + 30/2) = 45, and at x = 50
        // the forward time is min(100, 55) = 55.
        const double rev = std::min((spread - x) / 0.5, 30 + (spread - x) / 2.0);
        // Odd indices hold forward times with pt_vis 1 and even ones reverse times with pt_vis 2,
        // the same 1 and 2 the legend rows carry.
        d.xd_Data[2 * i - 1] = x;
        d.yd_Data[2 * i - 1] = fwd;
        d.pt_vis[2 * i - 1] = 1;
        d.shape[2 * i - 1] = Utilities::circleSymbol;
        d.xd_Data[2 * i] = x;
        d.yd_Data[2 * i] = rev;
        d.pt_vis[2 * i] = 2;
        d.shape[2 * i] = Utilities::circleSymbol;
        // Only reverse points at i = 3, 6, 9 and 12 get an error of 4; every other point keeps -1.
        if (i % 3 == 0)
            d.yd_err[2 * i] = 4;
    }
    // The shots lie at x = 0 and x = spread with time 0, drawn as stars.
    d.xd_Data[2 * n + 1] = 0;
    d.pt_vis[2 * n + 1] = 1;
    d.shape[2 * n + 1] = Utilities::starSymbol;
    d.xd_Data[2 * n + 2] = spread;
    d.pt_vis[2 * n + 2] = 1;
    d.shape[2 * n + 2] = Utilities::starSymbol;

    c.ColorVis = fw::rgb(0xFF, 0x20, 0x20);
    c.ColorSel = fw::rgb(0x20, 0x20, 0xFF);
    c.showLines = true;
    c.Lines = false;
    c.ShowAxisLabels = true;
    c.X_Label = QStringLiteral("Distance (m)");
    c.Y_Label = QStringLiteral("Time (ms)");
    c.Graph_Title = QStringLiteral("Travel times");
    d.legend = {{"Forward Calc.", Utilities::circleSymbol, 1},
                {"Reverse Calc.", Utilities::circleSymbol, 2},
                {"Forward Obs.", Utilities::noSymbol, 1}, // no observations shown
                {"Reverse Obs.", Utilities::downTriangle, 2}};
    c.DataChanged();

    auto fwd = std::make_shared<LineThing>();
    fwd->label = "1F";
    fwd->myColor = Rgb::hex(0xFF2020);
    fwd->x_raw_left = 0;
    fwd->y_raw_left = 30;
    fwd->x_raw_right = 120;
    fwd->y_raw_right = 90;
    auto rev = std::make_shared<LineThing>();
    rev->label = "1R";
    rev->myColor = Rgb::hex(0x2020FF);
    rev->x_raw_left = 10;
    rev->y_raw_left = 95;
    rev->x_raw_right = 130;
    rev->y_raw_right = 30;
    // Slot 0 of mLines is empty so lines are numbered from 1; each line's limits are set before
    // the Refresh.
    c.mLines = {nullptr, fwd, rev};
    for (std::size_t i = 1; i < c.mLines.size(); ++i)
        c.SetLinesLimits(*c.mLines[i]);
    c.Refresh(true);
}

void loadSection(SectionCanvas& c)
{
    c.ShowAxisLabels = true;
    // The fixed limits must be in place before Resize_Canvas at the end of the point setup, or the
    // layout would follow the data.
    c.fixXlimits = true;
    c.fixYlimits = true;
    c.x_Min = 0;
    c.x_Max = 130;
    c.y_Min = -44;
    c.y_Max = 0;
    c.X_Label = QStringLiteral("Distance (m)");
    c.Y_Label = QStringLiteral("Depth (m)");
    PlotPoints& d = ownPoints(c);
    const int n = 12;
    d.xd_Data.assign(n + 3, 0);
    d.yd_Data.assign(n + 3, 0);
    d.pt_vis.assign(n + 3, 1);
    d.pt_vis[0] = 0;
    d.shape.assign(n + 3, Utilities::upBaseTriangle);
    d.yd_err.assign(n + 3, -1);
    for (int i = 1; i <= n; ++i)
        d.xd_Data[i] = 10 + (i - 1) * 10.0;
    d.xd_Data[n + 1] = 0;
    d.shape[n + 1] = Utilities::starSymbol;
    d.xd_Data[n + 2] = 130;
    d.shape[n + 2] = Utilities::starSymbol;
    c.Resize_Canvas();

    const struct {
        double topLeft, topRight, baseLeft, baseRight;
        const char* label;
        std::uint32_t colour;
    } layers[] = {
        {0, 0, -10, -16, "500", 0xE8D9A8},
        {-10, -16, -28, -22, "2000", 0xB9D7A5},
        {-28, -22, -40, -40, "5000", 0x9FB8D6},
    };
    // As with the lines, slot 0 holds a null placeholder.
    c.myPolygons = {nullptr};
    for (const auto& l : layers) {
        auto p = std::make_shared<PolygonThing>();
        c.connectPolygon(*p);
        // Vertices go top left, top right, base right, base left, walking once round the layer's
        // outline.
        p->appendRawPoint(0, l.topLeft);
        p->appendRawPoint(130, l.topRight);
        p->myColor = Rgb::hex(l.colour);
        p->appendRawPoint(130, l.baseRight);
        p->appendRawPoint(0, l.baseLeft);
        p->label = l.label;
        c.myPolygons.push_back(p);
    }
    c.Graph_Title = QStringLiteral("Model Crosssection");
    c.Refresh(true);
}

namespace {

void send(QWidget* w, QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons buttons,
          Qt::KeyboardModifiers m)
{
    const QPointF p(x, y);
    QMouseEvent e(type, p, w->mapToGlobal(p), button, buttons, m);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

void press(QWidget* w, int x, int y, Qt::KeyboardModifiers m)
{
    send(w, QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton, m);
}

void dragTo(QWidget* w, int x, int y, Qt::KeyboardModifiers m)
{
    // A move carries no button of its own but reports the left button as held, which makes it a
    // drag; hover reports none held.
    send(w, QEvent::MouseMove, x, y, Qt::NoButton, Qt::LeftButton, m);
}

void release(QWidget* w, int x, int y, Qt::KeyboardModifiers m)
{
    send(w, QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton, m);
}

void hover(QWidget* w, int x, int y)
{
    send(w, QEvent::MouseMove, x, y, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
}

} // namespace quorvel::test
