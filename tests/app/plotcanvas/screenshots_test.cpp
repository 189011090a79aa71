// Pictures of the canvas to look at: a travel-time plot plain, with a line selected, zoomed and
// scrolled, and a cross-section.
#include "sampleplot.h"
#include "support/screenshot.h"

#include "framework/graphics.h"
#include "framework/picture.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

TEST(CanvasScreenshots, TravelTimePlot)
{
    PlotHost host;
    loadTravelTimes(*host.canvas);
    EXPECT_FALSE(grabToPng(&host.window, QStringLiteral("canvas_plot")).isEmpty());

    // Select the forward line: handles at both ends.
    SectionCanvas& c = *host.canvas;
    const LineThing& f = *c.mLines[1];
    press(host.canvas, f.x + 20, toPixel(f.y + 20.0 * (f.y_right - f.y_left) / (f.x_right - f.x_left)));
    release(host.canvas, f.x + 20, f.y);
    ASSERT_EQ(c.LineEditing, c.mLines[1]);
    grabToPng(&host.window, QStringLiteral("canvas_plot_selected"));

    // Zoom into the lower left with the zoom key, then scroll right.
    c.lastUpTicks = -1000;
    press(host.canvas, 60, 150, Qt::ControlModifier);
    dragTo(host.canvas, 250, 300, Qt::ControlModifier);
    grabToPng(&host.window, QStringLiteral("canvas_plot_band"));
    release(host.canvas, 250, 300, Qt::ControlModifier);
    EXPECT_FALSE(c.unzoomed);
    grabToPng(&host.window, QStringLiteral("canvas_plot_zoomed"));
    host.hBar->setValue(host.hBar->value() + 300);
    grabToPng(&host.window, QStringLiteral("canvas_plot_scrolled"));

    // A printed page (a letter page at 100 dpi), from the zoomed canvas: the whole plot.
    QImage page(850, 1100, QImage::Format_RGB32);
    page.setDotsPerMeterX(3937);
    page.setDotsPerMeterY(3937);
    page.fill(Qt::white);
    {
        fw::Graphics g(&page);
        c.PrintPicture(g, 0, page.width(), 100);
    }
    QDir().mkpath(QStringLiteral(QUORVEL_SCREENSHOT_DIR));
    EXPECT_TRUE(page.save(QStringLiteral(QUORVEL_SCREENSHOT_DIR "/canvas_plot_page.png")));
}

TEST(CanvasScreenshots, CrossSection)
{
    PlotHost host(false);
    host.canvas->trackEdges = true;
    loadSection(*host.canvas);
    grabToPng(&host.window, QStringLiteral("canvas_section"));
    auto pic = host.canvas->MakePicture();
    QDir().mkpath(QStringLiteral(QUORVEL_SCREENSHOT_DIR));
    EXPECT_TRUE(pic->savePng(QStringLiteral(QUORVEL_SCREENSHOT_DIR "/canvas_section_picture.png")));
}

} // namespace
} // namespace quorvel::test
