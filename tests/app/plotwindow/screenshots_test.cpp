// What the plot window shows: the start model, a dipping three-layer model, reduced times in km
// and s, a dragged line fit with its readout, and observed times with error bars.
#include "plotfixture.h"

#include "app/datawindow/datawindow.h"
#include "support/screenshot.h"

#include <QImage>
#include <QLabel>

#include <cmath>

using namespace quorvel;
using quorvel::test::PlotWindowTest;

namespace {

const QColor kForward(0xFF, 0x20, 0x20);
const QColor kReverse(0x20, 0x20, 0xFF);

// The canvas's part of a picture of the plot window.
QImage canvasPart(const QImage& window, PlotWindow* plot, SectionCanvas& c)
{
    return window.copy(QRect(c.mapTo(plot, QPoint(0, 0)), c.size())).convertToFormat(QImage::Format_RGB32);
}

// The colour at (x, y) or within two pixels of it.
bool colourNear(const QImage& img, int x, int y, const QColor& colour)
{
    return test::pixelsNear(img, colour, 8, QRect(x - 2, y - 2, 5, 5)) > 0;
}

// How many points of the given kind (1 forward, 2 reverse) inside the plot are not marked in its
// colour; points under a line's label disc are passed by.
int unmarkedPoints(const QImage& img, const SectionCanvas& c, int kind, const QColor& colour)
{
    int missing = 0;
    int seen = 0;
    for (std::size_t i = 1; i < c.points->xd_Data.size(); ++i) {
        if (c.points->pt_vis[i] != kind || c.points->shape[i] == Utilities::noSymbol ||
            c.points->shape[i] == Utilities::starSymbol)
            continue;
        const int x = c.XS(c.points->xd_Data[i]);
        const int y = c.YS(c.points->yd_Data[i]);
        if (x < c.x_bottom || x > c.x_top || y < c.y_top || y > c.y_bottom)
            continue;
        bool underLabel = false;
        for (const auto& line : c.mLines)
            underLabel = underLabel || (line && std::abs(line->x - x) < 12 && std::abs(line->y - y) < 12);
        if (underLabel)
            continue;
        ++seen;
        missing += !colourNear(img, x, y, colour);
    }
    return seen == 0 ? -1 : missing;
}

} // namespace

TEST_F(PlotWindowTest, PicturesShowTheModelTimesLinesAndObservations)
{
    openPlot();
    SectionCanvas& c = canvas();
    const QImage start = canvasPart(test::grabToPng(plot, QStringLiteral("plotwindow-start")), plot, c);
    EXPECT_LE(unmarkedPoints(start, c, 1, kForward), 0) << "forward model times";
    EXPECT_LE(unmarkedPoints(start, c, 2, kReverse), 0) << "reverse model times";

    dippingModel();
    model->calculateTimes();
    const QImage dipping = canvasPart(test::grabToPng(plot, QStringLiteral("plotwindow-dipping")), plot, c);
    EXPECT_EQ(unmarkedPoints(dipping, c, 1, kForward), 0);
    EXPECT_EQ(unmarkedPoints(dipping, c, 2, kReverse), 0);
    EXPECT_NE(dipping, start);

    Utilities::UseReduction = true;
    Utilities::ReductionVelocity = 5000;
    plot->runMenuHandler("Unitskilometers");
    plot->runMenuHandler("Unitssecondss");
    plot->runMenuHandler("Unitskms");
    model->calculateTimes();
    const QImage reduced =
        canvasPart(test::grabToPng(plot, QStringLiteral("plotwindow-reduced-km-s")), plot, c);
    EXPECT_EQ(unmarkedPoints(reduced, c, 1, kForward), 0);
    EXPECT_EQ(unmarkedPoints(reduced, c, 2, kReverse), 0);

    // A dragged line is drawn where it now lies, and a full repaint draws the same picture.
    LineThing& line = *c.mLines[3];
    dragLine(line, 10, -25);
    mouse(&c, QEvent::MouseMove, line.x, line.y, Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(plot->InfoText()->text().startsWith(QStringLiteral("App. Vel.=")));
    const QImage dragged = canvasPart(test::grabToPng(plot, QStringLiteral("plotwindow-dragged")), plot, c);
    const QColor lineColour(line.myColor.r, line.myColor.g, line.myColor.b);
    int onLine = 0;
    for (double t : {0.15, 0.3, 0.7, 0.85}) {
        const int x = static_cast<int>(std::lround(line.x_left + t * (line.x_right - line.x_left)));
        const int y = static_cast<int>(std::lround(line.y_left + t * (line.y_right - line.y_left)));
        onLine += x > c.x_bottom && x < c.x_top && y > c.y_top && y < c.y_bottom &&
                  colourNear(dragged, x, y, lineColour);
    }
    EXPECT_GE(onLine, 2) << "the dragged line in its colour";
    c.Refresh(true);
    const QImage repainted =
        canvasPart(test::grabToPng(plot, QStringLiteral("plotwindow-dragged-repainted")), plot, c);
    EXPECT_EQ(test::pixelsNear(repainted, lineColour, 8), test::pixelsNear(dragged, lineColour, 8))
        << "the drag leaves no trace a repaint would not draw";

    // Observed times with error bars beside the model's, back in m and ms.
    Utilities::UseReduction = false;
    plot->runMenuHandler("Unitsmetersm");
    plot->runMenuHandler("Unitsmillisecondsms");
    model->calculateTimes(); // what confirming the preferences does
    Utilities::useErrorBars = true;
    model->OpenDataWindow();
    DataWindow* data = model->myDataWindow;
    ASSERT_NE(data, nullptr);
    data->changeErrorsView();
    for (int r = 0; r < 10; ++r) {
        const geophone& g = model->model.phones[static_cast<std::size_t>(r + 1)];
        data->DataListBox()->setCell(r, 1, QString::number(g.forwardTime * 1000 + (r % 3 - 1) * 1.5));
        data->DataListBox()->setCell(r, 2, QStringLiteral("2"));
        if (r != 4)
            data->DataListBox()->setCell(r, data->revTimeColumn, QString::number(g.reverseTime * 1000 + 1));
        data->DataListBox()->setCell(r, 4, QStringLiteral("1.5"));
    }
    data->DataListBox_Change();
    plot->bringToFront();
    EXPECT_EQ(c.points->xd_Data.size(), 43u);
    const QImage observed = canvasPart(test::grabToPng(plot, QStringLiteral("plotwindow-observed")), plot, c);
    EXPECT_LE(unmarkedPoints(observed, c, 1, kForward), 0) << "forward model and observed times";
    EXPECT_LE(unmarkedPoints(observed, c, 2, kReverse), 0) << "reverse model and observed times";
    // Each observed forward time carries a bar of 2 ms each way, in the marker's colour.
    int barred = 0;
    for (std::size_t i = 1; i < c.points->xd_Data.size(); ++i) {
        if (c.points->yd_err[i] <= 0 || c.points->pt_vis[i] != 1)
            continue;
        const int x = c.XS(c.points->xd_Data[i]);
        const int top = c.YS(c.points->yd_Data[i] + c.points->yd_err[i]);
        const QRect cap(x - 3, top - 1, 7, 3);
        barred += test::pixelsNear(observed, Qt::white, 0, cap) < cap.width() * cap.height();
    }
    EXPECT_GE(barred, 9) << "error bars on the forward observations";
    script.answerButton(QStringLiteral("Don't Save"));
}
