#include "sampleplot.h"
#include "support/screenshot.h"

#include "app/shell/utilities.h"
#include "framework/graphics.h"
#include "framework/picture.h"
#include "framework/printing.h"

#include "framework/scripteddialogs.h"
#include <QPrinter>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace quorvel::test {
namespace {

QImage shot(SectionCanvas& c)
{
    return c.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The colour at (x, y) or a pixel next to it: lines of two pixels straddle their ideal place.
bool colourNear(const QImage& img, int x, int y, const QColor& colour)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (img.valid(x + dx, y + dy) && img.pixelColor(x + dx, y + dy) == colour)
                return true;
    return false;
}

TEST(SectionCanvas, OpenSetsDefaultsThenTheOwnerThenLinksTheBars)
{
    PlotHost host;
    SectionCanvas& c = *host.canvas;
    EXPECT_EQ(c.ZoomKey, kZoomKey);
    EXPECT_EQ(c.dpi, 72);
    EXPECT_EQ(c.Graph_Title, "Model Crosssection");
    EXPECT_EQ(c.ColorTicks, fw::rgb(0xBB, 0xBB, 0xBB));
    EXPECT_FALSE(c.AspectFixed); // the owner's choice stands
    ASSERT_EQ(host.hBar->mCanvas.size(), 2u);
    EXPECT_EQ(host.hBar->mCanvas[1], &c);
    EXPECT_TRUE(host.vBar->mIsVertival);
    EXPECT_FALSE(host.hBar->mIsVertival);
    EXPECT_FALSE(c.limitsValid()); // nothing laid out before the first load
    EXPECT_TRUE(c.unzoomed);
}

TEST(SectionCanvas, LoadingLaysOutAndPaints)
{
    PlotHost host;
    SectionCanvas& c = *host.canvas;
    loadTravelTimes(c);
    EXPECT_DOUBLE_EQ(c.x_Min, 0);
    EXPECT_DOUBLE_EQ(c.x_Max, 130);
    EXPECT_DOUBLE_EQ(c.y_Min, 0);
    EXPECT_DOUBLE_EQ(c.y_Max, 90);
    EXPECT_EQ(c.y_bottom, 345 - 35);
    EXPECT_EQ(c.x_top, 573 - 10);
    EXPECT_EQ(c.XS(0), c.x_bottom);
    EXPECT_EQ(c.YS(90), c.y_top);
    EXPECT_EQ(c.Power, 1);
    EXPECT_EQ(c.PowerX, 1);

    const QImage img = shot(c);
    // Plot background, a forward point in ColorVis, a reverse point in ColorSel, the line fits.
    EXPECT_EQ(img.pixelColor(c.XS(65), c.YS(10)), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(c.XS(50), c.YS(55)), QColor(0xFF, 0x20, 0x20));
    EXPECT_EQ(img.pixelColor(c.XS(100), c.YS(45)), QColor(0x20, 0x20, 0xFF));
    const LineThing& f = *c.mLines[1];
    EXPECT_EQ(img.pixelColor(f.x_left + 10,
                             toPixel(f.y_left + 10.0 * (f.y_right - f.y_left) / (f.x_right - f.x_left))),
              QColor(0xFF, 0x20, 0x20));
    // The legend rows are spaced by their texts' widths at 12/72 inch: the second row's marker
    // (the first row's text is "Forward Calc.") is centred 3 + w + 10 pixels right of the first.
    QImage scratch(1, 1, QImage::Format_RGB32);
    scratch.setDotsPerMeterX(2835);
    scratch.setDotsPerMeterY(2835);
    fw::Graphics m(&scratch);
    m.setTextFont(Utilities::fontmono);
    m.setTextSize(12);
    const int second = c.x_bottom + 3 + m.stringWidth(QStringLiteral("Forward Calc.")) + 10;
    EXPECT_EQ(img.pixelColor(second, c.y_top - 5 - 3), QColor(0x20, 0x20, 0xFF));
    // A hidden point is neither drawn nor counted.
    ownPoints(c).pt_vis[1] = 0;
    c.DataChanged();
    EXPECT_EQ(shot(c).pixelColor(c.XS(10), c.YS(20)), QColor(Qt::white));
}

TEST(SectionCanvas, PointsAndSegmentsStopAtThePlotEdges)
{
    PlotHost host(false, 300, 250);
    SectionCanvas& c = *host.canvas;
    c.fixXlimits = c.fixYlimits = true;
    c.x_Min = c.y_Min = 0;
    c.x_Max = c.y_Max = 100;
    c.Resize_Canvas();
    const double outsideRight = c.XData(c.x_top + 1); // one pixel right of the plot
    // Points in index order: a pair joined across the right edge, then a pair on the edges.
    const std::vector<std::pair<double, double>> pts = {{20, 20}, {outsideRight, 20}, {0, 55}, {50, 100}};
    const std::size_t n = pts.size();
    PlotPoints& d = ownPoints(c);
    d.xd_Data.assign(n + 1, 0);
    d.yd_Data.assign(n + 1, 0);
    d.pt_vis.assign(n + 1, 1);
    d.shape.assign(n + 1, Utilities::squareSymbol);
    d.yd_err.assign(n + 1, 0); // 0 is no error bar
    for (std::size_t i = 0; i < n; ++i) {
        d.xd_Data[i + 1] = pts[i].first;
        d.yd_Data[i + 1] = pts[i].second;
    }
    c.Lines = true;
    c.ColorVis = fw::rgb(0xFF, 0x20, 0x20);
    c.Resize_Canvas();
    c.Refresh(true);
    const QImage img = shot(c);

    // On the left and top edges: markers; one pixel outside: none.
    EXPECT_EQ(img.pixelColor(c.x_bottom, c.YS(55)), c.ColorVis);
    EXPECT_EQ(img.pixelColor(c.XS(50), c.y_top), c.ColorVis);
    EXPECT_NE(img.pixelColor(c.x_top + 1, c.YS(20)), c.ColorVis);
    // The segment between the edge points is drawn; the one reaching outside is not, though
    // its other end is inside, and the outside point's next segment is not either.
    EXPECT_TRUE(colourNear(img, c.XS(25), c.YS(77.5), QColor(Qt::black)));
    EXPECT_FALSE(colourNear(img, c.XS(60), c.YS(20), QColor(Qt::black)));
    EXPECT_FALSE(colourNear(img, c.XS(50), c.YS(55 - 35 * 50 / outsideRight), QColor(Qt::black)));
    // No error bar for an error of 0 (the square marker is 7 pixels high).
    EXPECT_EQ(img.pixelColor(c.XS(20), c.YS(20) - 6), c.ColorFill);
}

TEST(SectionCanvas, ComposingFiguresOverTheStaticPlot)
{
    PlotHost host(false, 200, 150);
    SectionCanvas& c = *host.canvas;
    c.fixXlimits = c.fixYlimits = true;
    c.x_Min = c.y_Min = 0;
    c.x_Max = c.y_Max = 100;
    c.Resize_Canvas(); // laid out but never painted: there is no static plot yet
    ASSERT_TRUE(c.offscreenPicture.isNull());
    const QColor red(0xFF, 0x20, 0x20), blue(0x20, 0x20, 0xFF), sand(0xE8, 0xD9, 0xA8);
    auto addLine = [&c](const char* label, std::uint32_t colour) {
        auto l = std::make_shared<LineThing>();
        l->label = label;
        l->myColor = Rgb::hex(colour);
        l->x_raw_left = 0;
        l->y_raw_left = 0;
        l->x_raw_right = 100;
        l->y_raw_right = 100;
        c.mLines.push_back(l);
        c.SetLinesLimits(*l);
        return l;
    };
    const auto first = addLine("1F", 0xFF2020);
    addLine("", 0x2020FF); // the same place, later in the list, no label
    c.showLines = true;
    c.LineEditing = first;
    c.EditHandles[1] = std::make_shared<EditHandle>(first->rightHandle());
    c.EditHandles[2] = std::make_shared<EditHandle>(first->leftHandle());
    auto addPolygon = [&c](std::uint32_t colour, std::vector<std::pair<double, double>> vertices) {
        auto p = std::make_shared<PolygonThing>();
        c.connectPolygon(*p);
        p->myColor = Rgb::hex(colour);
        for (const auto& [x, y] : vertices)
            p->appendRawPoint(x, y);
        c.myPolygons.push_back(p);
    };
    addPolygon(0xE8D9A8, {{60, 10}, {95, 10}, {95, 45}});
    addPolygon(0x00FF00, {{5, 60}, {40, 95}}); // two vertices: no figure

    auto compose = [&c](int left, int width) {
        QImage img(200, 150, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::green);
        fw::Graphics g(&img);
        c.Redraw(g, left, 0, width, 150);
        return img;
    };
    QImage img = compose(0, 100);
    // Without a static plot the rectangle is cleared; outside it the surface is untouched.
    EXPECT_EQ(qAlpha(img.pixel(30, 5)), 0);
    EXPECT_EQ(img.pixelColor(150, 5), QColor(Qt::green));
    // Figures are drawn whole, beyond the rectangle too; the later line covers the earlier one.
    const LineThing& l = *first;
    EXPECT_TRUE(colourNear(img, c.XS(80), c.YS(80), blue));
    EXPECT_FALSE(colourNear(img, c.XS(80), c.YS(80), red));
    EXPECT_EQ(img.pixelColor(c.XS(75), c.YS(25)), sand);
    EXPECT_NE(img.pixelColor(c.XS(10), c.YS(70)), QColor(0, 0xFF, 0));
    // The label-less line still gets its white disc, over the first line's label.
    EXPECT_EQ(img.pixelColor(l.x, l.y), QColor(Qt::white));
    // The selected line's handles: black squares 9 pixels across on its ends.
    EXPECT_EQ(img.pixelColor(l.x_right - 4, l.y_right + 4), QColor(Qt::black));
    EXPECT_NE(img.pixelColor(l.x_right - 5, l.y_right + 5), QColor(Qt::black));

    // With the lines hidden only the polygons are composed: no line and no handle.
    c.showLines = false;
    img = compose(0, 200);
    EXPECT_FALSE(colourNear(img, c.XS(80), c.YS(80), blue));
    EXPECT_NE(img.pixelColor(l.x_right - 4, l.y_right + 4), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(c.XS(75), c.YS(25)), sand);

    // The buffer is remade only when the canvas's size changes.
    ASSERT_TRUE(c.PrepareBuffer());
    const qint64 key = c.mBuffer.cacheKey();
    ASSERT_TRUE(c.PrepareBuffer());
    EXPECT_EQ(c.mBuffer.cacheKey(), key);
    host.canvas->setFixedSize(220, 150);
    ASSERT_TRUE(c.PrepareBuffer());
    EXPECT_EQ(c.mBuffer.width(), 220);
}

TEST(SectionCanvas, DrawPlotAtPrinterResolution)
{
    PlotHost host;
    SectionCanvas& c = *host.canvas;
    loadTravelTimes(c);
    const int keepLeft = c.x_bottom, keepTop = c.y_top, keepBottom = c.y_bottom, keepRight = c.x_top;
    const LineThing before = *c.mLines[1];

    // A letter page at 300 dpi.
    QImage page(2550, 3300, QImage::Format_RGB32);
    page.setDotsPerMeterX(11811);
    page.setDotsPerMeterY(11811);
    page.fill(Qt::white);
    {
        fw::Graphics g(&page);
        EXPECT_TRUE(c.PrintPicture(g, 0, page.width(), 300));
        // Texts follow the resolution as every other length: the page's context ends at the
        // legend's 12/72 inch, 50 pixels at 300 dpi (the tick labels' 9/72 inch is 37.5).
        EXPECT_NEAR(g.textSize(), 50, 0.5);
    }
    EXPECT_EQ(c.symbolSize, 13); // 3/72 inch at 300 dpi, kept until the next paint
    // The screen layout, scales and lines come back.
    EXPECT_EQ(c.dpi, 72);
    EXPECT_EQ(c.x_bottom, keepLeft);
    EXPECT_EQ(c.x_top, keepRight);
    EXPECT_EQ(c.y_top, keepTop);
    EXPECT_EQ(c.y_bottom, keepBottom);
    EXPECT_EQ(c.mLines[1]->x_left, before.x_left);
    EXPECT_EQ(c.mLines[1]->y_right, before.y_right);
    EXPECT_FALSE(c.printingNow);
    // Something of the plot reached the page: the forward line's colour somewhere on it.
    bool red = false;
    for (int y = 0; y < page.height() && !red; y += 3)
        for (int x = 0; x < page.width() && !red; x += 3)
            red = page.pixelColor(x, y) == QColor(0xFF, 0x20, 0x20);
    EXPECT_TRUE(red);
}

TEST(SectionCanvas, ScrollingDoesNotChangeThePrintedPage)
{
    PlotHost host;
    SectionCanvas& c = *host.canvas;
    loadTravelTimes(c);
    c.lastUpTicks = -1000;
    press(host.canvas, 100, 100, Qt::ControlModifier);
    release(host.canvas, 300, 250, Qt::ControlModifier);
    ASSERT_FALSE(c.unzoomed);
    auto printPage = [&c] {
        QImage page(850, 1100, QImage::Format_RGB32);
        page.setDotsPerMeterX(3937);
        page.setDotsPerMeterY(3937);
        page.fill(Qt::white);
        fw::Graphics g(&page);
        c.PrintPicture(g, 0, page.width(), 100);
        return page;
    };
    const QImage before = printPage();
    host.hBar->setValue(host.hBar->value() + 50);
    host.vBar->setValue(host.vBar->value() + 70);
    EXPECT_EQ(printPage(), before);
}

TEST(SectionCanvas, PrintingToPdfThroughTheDialogService)
{
    fw::ScriptedDialogs script;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("canvas_print.pdf"));
    script.setPrintOutput(pdf);
    script.answerPrint(300);
    PlotHost host;
    loadTravelTimes(*host.canvas);
    fw::PrinterSetup setup;
    ASSERT_TRUE(fw::dialogs().printDialog(setup));
    {
        fw::Graphics g(&setup.printer());
        EXPECT_TRUE(host.canvas->PrintPicture(g, 0, g.width(), setup.horizontalResolution));
    }
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    keepFile(pdf, QStringLiteral("canvas_print.pdf"));
    EXPECT_EQ(host.canvas->x_top, 563);
}

TEST(SectionCanvas, PicturesAndDataText)
{
    PlotHost host;
    SectionCanvas& c = *host.canvas;
    loadTravelTimes(c);
    c.showLines = false; // hidden line fits still appear on pictures
    auto pic = c.MakePicture();
    EXPECT_EQ(pic->width(), 573);
    EXPECT_GT(pic->height(), 345 + 20);
    const QImage img = pic->toImage();
    const LineThing& f = *c.mLines[1];
    EXPECT_EQ(img.pixelColor(f.x, f.y), QColor(0xFF, 0x20, 0x20));

    // The picture's texts are the size of the screen's: the ink of the tick labels and the x
    // title under the plot covers the same rows and columns.
    auto ink = [&c](const QImage& im) {
        QRect box;
        for (int y = c.y_bottom + 8; y < 345; ++y)
            for (int x = 0; x < 573; ++x)
                if (qGray(im.pixel(x, y)) < 100)
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    EXPECT_EQ(ink(img), ink(shot(c)));

    QTemporaryDir saved;
    const QString dir = saved.path();
    for (const char* name : {"/canvas_picture.png", "/canvas_picture.svg", "/canvas_picture.pdf"}) {
        QString error;
        EXPECT_TRUE(SectionCanvas::savePicture(*pic, dir + name, error)) << name;
        keepFile(dir + name, QString::fromLatin1(name + 1));
    }
    QFile svg(dir + "/canvas_picture.svg");
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    EXPECT_TRUE(svg.readAll().contains("<svg"));
    QFile pdf(dir + "/canvas_picture.pdf");
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");

    c.Graph_Title = QStringLiteral("Plot");
    PlotPoints& d = ownPoints(c);
    d.pt_vis.assign(d.pt_vis.size(), 0);
    d.pt_vis[3] = 1;
    d.xd_Data[3] = 20;
    d.yd_Data[3] = 0.1;
    EXPECT_EQ(c.MakeDataText(), QStringLiteral("Plot\rLevel\t\r\t20\t0.1\r"));
    d.pt_vis[3] = 0;
    EXPECT_EQ(c.MakeDataText(), QStringLiteral("Plot\rLevel\t\r"));
}

TEST(SectionCanvas, SelectingAndDraggingLines)
{
    PlotHost host;
    SectionCanvas& c = *host.canvas;
    loadTravelTimes(c);
    shot(c); // the first paint makes the buffer
    LineThing& f = *c.mLines[1];
    const double slopeBefore = f.trueSlope();

    // A press on the line selects it and puts handles on its ends.
    press(host.canvas, f.x, f.y);
    ASSERT_EQ(c.LineEditing, c.mLines[1]);
    ASSERT_TRUE(c.EditHandles[1]);
    EXPECT_EQ(c.EditHandles[1]->x, f.x_right);
    EXPECT_EQ(c.EditHandles[2]->y, f.y_left);
    // Dragging the whole line moves its data ends, not its slope; the readout follows.
    dragTo(host.canvas, f.x, f.y - 20);
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_NEAR(f.y_raw_left, 30 + 20 / c.scale_y, 1e-9);
    EXPECT_NEAR(f.trueSlope(), slopeBefore, 0.02);
    EXPECT_DOUBLE_EQ(host.messages.back().number("Intercept"), f.TrueIntercept(0));
    // The same position again does nothing.
    dragTo(host.canvas, f.x, f.y);
    EXPECT_EQ(host.messages.size(), 1u);
    c.lastUpTicks = -1000;
    release(host.canvas, f.x, f.y);
    EXPECT_EQ(host.linesChanged, 1);
    EXPECT_TRUE(c.isChanged);
    // The screen shows the line at its new place (partial recomposition).
    const QImage moved = shot(c);
    EXPECT_TRUE(colourNear(moved, f.x + 30,
                           toPixel(f.y + 30.0 * (f.y_right - f.y_left) / (f.x_right - f.x_left)),
                           QColor(0xFF, 0x20, 0x20)));
    EXPECT_FALSE(colourNear(moved, f.x + 30,
                            toPixel(f.y + 20 + 30.0 * (f.y_right - f.y_left) / (f.x_right - f.x_left)),
                            QColor(0xFF, 0x20, 0x20)));

    // Grab the right end and drag it past the left end: the ends swap.
    const int rx = c.EditHandles[1]->x, ry = c.EditHandles[1]->y;
    const int lx = f.x_left;
    press(host.canvas, rx + 3, ry - 3);
    ASSERT_EQ(c.mMovingHandle, c.EditHandles[1]);
    dragTo(host.canvas, lx - 40 + 3, ry + 50 - 3);
    EXPECT_EQ(f.x_left, lx - 40);
    EXPECT_EQ(f.x_right, lx);
    c.lastUpTicks = -1000;
    release(host.canvas, lx - 37, ry + 47);
    EXPECT_EQ(host.linesChanged, 2);

    // A press on empty space drops the selection and its handles.
    press(host.canvas, 300, 300);
    EXPECT_FALSE(c.LineEditing);
    EXPECT_FALSE(c.EditHandles[1]);
    c.lastUpTicks = -1000;
    release(host.canvas, 300, 300);
    EXPECT_EQ(host.linesChanged, 2);
}

TEST(SectionCanvas, HiddenLinesCannotBeGrabbedOrMoved)
{
    PlotHost host;
    SectionCanvas& c = *host.canvas;
    loadTravelTimes(c);
    shot(c);
    LineThing& f = *c.mLines[1];
    press(host.canvas, f.x, f.y);
    c.lastUpTicks = -1000;
    release(host.canvas, f.x, f.y);
    ASSERT_EQ(c.LineEditing, c.mLines[1]);
    c.isChanged = false;
    const int changes = host.linesChanged;
    const double yl = f.y_raw_left;

    c.showLines = false;
    // A click with the zoom key reaches the plot as a release although its press did not; with
    // the lines hidden it reports nothing.
    c.lastUpTicks = -1000;
    press(host.canvas, f.x, f.y, Qt::ControlModifier);
    release(host.canvas, f.x + 1, f.y, Qt::ControlModifier);
    EXPECT_EQ(host.linesChanged, changes);
    EXPECT_FALSE(c.isChanged);

    int drags = 0;
    fw::CanvasWidget::setDragHandler([&](const QImage&, const QMimeData&) { ++drags; });
    press(host.canvas, f.x, f.y);
    dragTo(host.canvas, f.x, f.y - 40);
    c.lastUpTicks = -1000;
    release(host.canvas, f.x, f.y - 40);
    fw::CanvasWidget::setDragHandler(nullptr);
    EXPECT_DOUBLE_EQ(f.y_raw_left, yl);
    EXPECT_EQ(host.linesChanged, changes);
    EXPECT_FALSE(c.isChanged);
    EXPECT_EQ(drags, 1); // the drag carried the plot out instead
}

TEST(SectionCanvas, HoverReportsLinesOnceAndPolygonEdges)
{
    PlotHost host;
    SectionCanvas& c = *host.canvas;
    loadTravelTimes(c);
    const LineThing& f = *c.mLines[1];
    const LineThing& r = *c.mLines[2];
    hover(host.canvas, 300, 330);
    EXPECT_TRUE(host.messages.empty());
    hover(host.canvas, f.x_left + 5, f.y_left - 2);
    hover(host.canvas, f.x_left + 6, f.y_left - 2);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_TRUE(host.messages[0].has("App Vel"));
    hover(host.canvas, 300, 330);
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[1].text("text"), "");
    EXPECT_EQ(host.messages[1].count(), 1u);
    // A reverse line reports its time at the right edge of the data.
    hover(host.canvas, r.x_right - 3, r.y_right);
    ASSERT_EQ(host.messages.size(), 3u);
    EXPECT_NEAR(host.messages[2].number("Intercept"), r.TrueIntercept(c.x_Max), 1e-9);

    PlotHost section(false);
    section.canvas->trackEdges = true;
    loadSection(*section.canvas);
    SectionCanvas& s = *section.canvas;
    hover(section.canvas, s.XS(65), s.YS(-2));
    ASSERT_EQ(section.messages.size(), 1u);
    EXPECT_EQ(section.messages[0].text("ID"), "Top of 500");
    EXPECT_NEAR(section.messages[0].number("Y raw"), 0, 1e-9);
    hover(section.canvas, s.XS(65), s.YS(-12));
    EXPECT_EQ(section.messages.back().text("ID"), "Base of 500");
    hover(section.canvas, s.XS(65), s.YS(-41));
    EXPECT_EQ(section.messages.size(), 2u); // below every polygon
}

TEST(SectionCanvas, DragOutNeedsMoreThanThreePixels)
{
    PlotHost host;
    loadTravelTimes(*host.canvas);
    std::vector<QString> texts;
    QImage picture;
    QImage pixmap;
    fw::CanvasWidget::setDragHandler([&](const QImage& p, const QMimeData& data) {
        pixmap = p;
        picture = qvariant_cast<QImage>(data.imageData());
        texts.push_back(data.text());
    });
    host.canvas->grab(); // painted, as a canvas on the screen is
    press(host.canvas, 300, 300);
    dragTo(host.canvas, 302, 301);
    EXPECT_TRUE(texts.empty());
    dragTo(host.canvas, 302, 302);
    fw::CanvasWidget::setDragHandler(nullptr);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], host.canvas->MakeDataText());
    EXPECT_TRUE(texts[0].startsWith("Travel times\rLevel\t\r\t10\t"));
    EXPECT_EQ(picture.width(), 573);
    // What is dropped is the plot's picture, made when the drop asks for it.
    EXPECT_EQ(picture, host.canvas->MakePicture()->toImage());
    // The pixmap under the pointer is the picture at a glance, composed from the painted plot.
    const QImage glance = picture.scaled(160, 160, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    ASSERT_EQ(pixmap.size(), glance.size());
    int worst = 0;
    for (int y = 0; y < glance.height(); ++y)
        for (int x = 0; x < glance.width(); ++x) {
            const QRgb p = pixmap.pixel(x, y), q = glance.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    EXPECT_LE(worst, 24);
}

// The sketch under the pointer is composed in memory kept from the last drag-out (and written
// ahead while the program idles): each drag shows the plot as it is now, the same pixels as a
// canvas that never dragged out before.
TEST(SectionCanvas, DragOutSketchShowsThePlotAsItIsNow)
{
    std::vector<QImage> pixmaps;
    fw::CanvasWidget::setDragHandler([&](const QImage& p, const QMimeData&) { pixmaps.push_back(p); });
    const auto dragOut = [](SectionCanvas& c) {
        // Painted, as a canvas on the screen is, then idle for a while.
        c.grab();
        for (int k = 0; k < 40; ++k)
            QCoreApplication::processEvents();
        press(&c, 300, 300);
        dragTo(&c, 305, 300);
        release(&c, 305, 300);
        c.lastUpTicks = 0; // no double click
    };
    PlotHost host;
    loadTravelTimes(*host.canvas);
    dragOut(*host.canvas);
    host.canvas->Graph_Title = QStringLiteral("Another title");
    host.canvas->ViewLine = QStringLiteral("A level");
    dragOut(*host.canvas);

    PlotHost fresh;
    loadTravelTimes(*fresh.canvas);
    fresh.canvas->Graph_Title = QStringLiteral("Another title");
    fresh.canvas->ViewLine = QStringLiteral("A level");
    dragOut(*fresh.canvas);
    fw::CanvasWidget::setDragHandler(nullptr);

    ASSERT_EQ(pixmaps.size(), 3u);
    EXPECT_NE(pixmaps[1], pixmaps[0]); // the captions changed
    EXPECT_EQ(pixmaps[1], pixmaps[2]);
}

TEST(SectionCanvas, ZoomScrollAndUnzoom)
{
    PlotHost host;
    SectionCanvas& c = *host.canvas;
    loadTravelTimes(c);
    shot(c);
    c.lastUpTicks = -1000;
    const int unzoomedLeft = c.x_bottom;

    // A zoom-key press released within 5 pixels is a plain release.
    press(host.canvas, 100, 100, Qt::ControlModifier);
    release(host.canvas, 104, 103, Qt::ControlModifier);
    EXPECT_TRUE(c.unzoomed);
    // Alt (what desktops use to move windows) does not zoom.
    c.lastUpTicks = -1000;
    press(host.canvas, 100, 100, Qt::AltModifier);
    release(host.canvas, 200, 200, Qt::AltModifier);
    EXPECT_TRUE(c.unzoomed);

    c.lastUpTicks = -1000;
    press(host.canvas, 100, 100, Qt::ControlModifier);
    dragTo(host.canvas, 200, 150, Qt::ControlModifier);
    release(host.canvas, 200, 150, Qt::ControlModifier);
    ASSERT_FALSE(c.unzoomed);
    EXPECT_EQ(c.scWidth, toPixel(573 * 573 / 100.0));
    EXPECT_EQ(c.scHeight, toPixel(345 * 345 / 50.0));
    EXPECT_EQ(host.hBar->maximum(), c.scWidth - 573);
    EXPECT_EQ(host.hBar->value(), -c.scLeft);
    // The layout follows the content rectangle.
    EXPECT_EQ(c.y_bottom, c.scTop + c.scHeight - 35);

    // Scrolling shifts the plot and re-places the lines, so a click on a line keeps its data.
    const LineThing& f = *c.mLines[1];
    const double yl = f.y_raw_left, yr = f.y_raw_right;
    const int xb = c.x_bottom;
    host.hBar->setValue(host.hBar->value() + 120);
    EXPECT_EQ(c.x_bottom, xb - 120);
    EXPECT_EQ(f.x_left, c.XS(f.x_raw_left));
    EXPECT_EQ(f.y_right, c.YS(f.y_raw_right));
    c.lastUpTicks = -1000;
    const int px = c.XS(60), py = c.YS(f.TrueIntercept(60));
    ASSERT_TRUE(c.hitThisLine(&f, px, py));
    press(host.canvas, px, py);
    release(host.canvas, px, py);
    EXPECT_NEAR(f.y_raw_left, yl, 1 / c.scale_y);
    EXPECT_NEAR(f.y_raw_right, yr, 1 / c.scale_y);

    // A double click unzooms.
    c.lastUpTicks = -1000;
    press(host.canvas, 300, 300);
    release(host.canvas, 300, 300);
    press(host.canvas, 301, 301);
    release(host.canvas, 301, 301);
    EXPECT_TRUE(c.unzoomed);
    EXPECT_EQ(c.scWidth, 573);
    EXPECT_EQ(c.scLeft, 0);
    EXPECT_EQ(host.hBar->maximum(), 0);
    EXPECT_EQ(c.x_bottom, unzoomedLeft);
}

TEST(SectionCanvas, DeepZoomKeepsWorking)
{
    PlotHost host;
    SectionCanvas& c = *host.canvas;
    loadTravelTimes(c);
    press(host.canvas, c.mLines[1]->x, c.mLines[1]->y); // a selected line with handles
    c.lastUpTicks = -1000;
    release(host.canvas, c.mLines[1]->x, c.mLines[1]->y);
    for (int i = 0; i < 12; ++i) {
        c.lastUpTicks = -1000;
        press(host.canvas, 60, 300, Qt::ControlModifier);
        release(host.canvas, 66, 306, Qt::ControlModifier);
    }
    EXPECT_EQ(c.scWidth, kContentLimit);
    EXPECT_EQ(c.scHeight, kContentLimit);
    // Scroll to the middle of the y axis, millions of pixels from either end.
    host.hBar->setValue(0);
    host.vBar->setValue(host.vBar->maximum() / 2);
    const QImage img = shot(c);
    EXPECT_EQ(c.x_bottom, c.scLeft + 43);
    // The y axis shows tick marks, sought where the surface is.
    int ticks = 0;
    for (int y = 0; y < img.height(); ++y)
        ticks += img.pixelColor(c.x_bottom - 3, y) == c.ColorTicks;
    EXPECT_GT(ticks, 2);
    auto pic = c.MakePicture();
    EXPECT_FALSE(pic->toImage().isNull());
}

TEST(SectionCanvas, ReleasesSoonAfterAnotherAreKeptByTheCanvas)
{
    PlotHost host(false); // no scroll bars: zooming works all the same
    SectionCanvas& c = *host.canvas;
    loadTravelTimes(c);
    shot(c);
    const LineThing& f = *c.mLines[1];
    // The first release of a new canvas reaches the plot, however early in the run it comes.
    EXPECT_GT(fw::tickCount() - c.lastUpTicks, c.doubleClickTime);
    // (A line changes only when it is dragged.)
    press(host.canvas, f.x, f.y);
    dragTo(host.canvas, f.x, f.y + 4);
    release(host.canvas, f.x, f.y + 4);
    ASSERT_EQ(host.linesChanged, 1);
    // Soon after and far away: neither a double click nor a release reaches the plot...
    press(host.canvas, f.x, f.y);
    dragTo(host.canvas, f.x + 20, f.y);
    release(host.canvas, f.x + 20, f.y);
    EXPECT_EQ(host.linesChanged, 1);
    EXPECT_EQ(c.lastUpX, f.x + 20); // ...but it is remembered
    EXPECT_TRUE(c.unzoomed);

    c.lastUpTicks = -1000;
    press(host.canvas, 100, 100, Qt::ControlModifier);
    release(host.canvas, 200, 200, Qt::ControlModifier);
    EXPECT_FALSE(c.unzoomed);
    EXPECT_GT(c.scWidth, 573);
    // A double click made with the zoom key held unzooms as well.
    press(host.canvas, 150, 150, Qt::ControlModifier);
    release(host.canvas, 150, 150, Qt::ControlModifier);
    press(host.canvas, 150, 150, Qt::ControlModifier);
    release(host.canvas, 151, 151, Qt::ControlModifier);
    EXPECT_TRUE(c.unzoomed);
    EXPECT_EQ(c.scWidth, 573);
}

TEST(SectionCanvas, CollapsedOrDegenerateLayoutsStayResponsive)
{
    PlotHost host(true, 30, 20); // smaller than its margins
    SectionCanvas& c = *host.canvas;
    loadTravelTimes(c);
    EXPECT_LE(c.x_top - c.x_bottom, 0);
    shot(c); // paints and returns
    LineThing& f = *c.mLines[1];
    const double yl = f.y_raw_left;
    press(host.canvas, f.x, f.y);
    dragTo(host.canvas, f.x + 3, f.y + 3);
    c.lastUpTicks = -1000;
    release(host.canvas, f.x + 3, f.y + 3);
    EXPECT_TRUE(std::isfinite(f.y_raw_left));
    EXPECT_DOUBLE_EQ(f.y_raw_left, yl);

    // Equal fixed limits laid out after the first computation: the canvas shows nothing, and
    // a later repaint of part of it does not bring the old plot back.
    PlotHost section(false);
    loadSection(*section.canvas);
    const QPoint middle(section.canvas->width() / 2, section.canvas->height() / 2);
    const QColor layer = shot(*section.canvas).pixelColor(middle);
    section.canvas->y_Min = section.canvas->y_Max = -5;
    section.canvas->Resize_Canvas();
    EXPECT_EQ(section.canvas->Power, 0);
    section.canvas->Refresh(true);
    EXPECT_NE(shot(*section.canvas).pixelColor(middle), layer);
    EXPECT_NE(shot(*section.canvas).pixelColor(middle), layer);
    // A page too small for the plot.
    QImage tiny(40, 30, QImage::Format_RGB32);
    tiny.fill(Qt::white);
    fw::Graphics g(&tiny);
    EXPECT_TRUE(c.PrintPicture(g, 0, 40, 2400));
}

class NoMemoryCanvas : public SectionCanvas {
  protected:
    QImage newPicture(int, int) const override { return {}; }
};

TEST(SectionCanvas, OutOfMemoryIsReportedAndTheProgramGoesOn)
{
    fw::ScriptedDialogs script;
    script.answerOk();
    NoMemoryCanvas canvas;
    canvas.resize(200, 150);
    canvas.open();
    canvas.show();
    loadTravelTimes(canvas);
    canvas.grab();
    canvas.grab();
    QCoreApplication::processEvents();
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_EQ(script.asked()[0].text, "Out of memory.");
    EXPECT_EQ(canvas.mLines.size(), 3u); // the line fits are kept
    EXPECT_TRUE(canvas.isVisible());
}

TEST(CanvasScrollBar, LinksScrollAndRescale)
{
    struct Recorder : ScrollableCanvas {
        std::vector<std::pair<int, int>> scrolled;
        void Scrolled(int dx, int dy) override { scrolled.emplace_back(dx, dy); }
    };
    CanvasScrollBar bar(Qt::Vertical);
    bar.setMaximum(100);
    int changed = 0;
    bar.ValueChanged = [&] { ++changed; };
    bar.setValue(10); // no links: only the event
    EXPECT_EQ(changed, 1);

    Recorder a, b;
    bar.LinkTo(true, &a);
    bar.LinkTo(true, &a);
    bar.setValue(40);
    ASSERT_EQ(a.scrolled.size(), 2u);
    EXPECT_EQ(a.scTop, -40);
    EXPECT_EQ(a.scrolled[0], std::make_pair(0, -40));

    bar.LinkTo(false, &b); // the last link decides the orientation for all
    bar.setValue(50);
    EXPECT_EQ(a.scLeft, -50);
    EXPECT_EQ(b.scLeft, -50);

    a.unzoomed = true;
    bar.PassOnRescale(900, &a); // never back to the sender
    EXPECT_TRUE(a.unzoomed);
    b.hScrollBar = &bar;
    bar.PassOnRescale(900, &a);
    EXPECT_EQ(b.scWidth, 900);
    EXPECT_FALSE(b.unzoomed);

    bar.Unlink(&a);
    ASSERT_EQ(bar.mCanvas.size(), 3u);
    EXPECT_EQ(bar.mCanvas[1], &a); // the second link of a stays
}

} // namespace
} // namespace quorvel::test

namespace quorvel::test {
namespace {

TEST(SectionCanvas, StampedMarkersMatchDrawnOnes)
{
    PlotHost host;
    SectionCanvas& c = *host.canvas;
    loadTravelTimes(c);
    PlotPoints& d = ownPoints(c);
    for (std::size_t i = 1; i < d.shape.size(); ++i)
        d.shape[i] = static_cast<int>(i % 8); // every kind, with and without error bars
    auto paint = [&c](bool clipped) {
        QImage img(573, 345, QImage::Format_ARGB32_Premultiplied);
        img.setDotsPerMeterX(2835);
        img.setDotsPerMeterY(2835);
        img.fill(Qt::white);
        fw::Graphics g(&img);
        if (clipped) // a clip sends the drawing through the painter, marker by marker
            g.painter().setClipRect(img.rect());
        c.symbolSize = 3;
        c.Plot_Data(g);
        return img;
    };
    const QImage stamped = paint(false);
    const QImage drawn = paint(true);
    int differing = 0;
    for (int y = 0; y < stamped.height(); ++y)
        for (int x = 0; x < stamped.width(); ++x) {
            const QColor a = stamped.pixelColor(x, y), b = drawn.pixelColor(x, y);
            if (std::abs(a.red() - b.red()) > 2 || std::abs(a.green() - b.green()) > 2 ||
                std::abs(a.blue() - b.blue()) > 2)
                ++differing;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_NE(stamped, QImage(573, 345, QImage::Format_ARGB32_Premultiplied)); // something was drawn
}

} // namespace
} // namespace quorvel::test
