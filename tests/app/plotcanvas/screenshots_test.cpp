// What the canvas shows: a travel-time plot plain, with a line selected, while zooming, zoomed
// and scrolled, on a printed page, and a cross-section on screen and as a picture.
#include "sampleplot.h"
#include "support/screenshot.h"

#include "framework/graphics.h"
#include "framework/picture.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace quorvel::test {
namespace {

const QColor kForward(0xFF, 0x20, 0x20);
const QColor kReverse(0x20, 0x20, 0xFF);

QImage picture(const QImage& image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

// The colour at (x, y) or a pixel next to it: lines of two pixels straddle their ideal place.
bool colourNear(const QImage& img, int x, int y, const QColor& colour)
{
    return pixelsNear(img, colour, 8, QRect(x - 1, y - 1, 3, 3)) > 0;
}

// Points along a drawn line, away from its ends and from the label disc at its middle.
std::vector<QPoint> alongLine(const LineThing& l)
{
    std::vector<QPoint> points;
    for (double t : {0.1, 0.2, 0.3, 0.7, 0.8})
        points.emplace_back(static_cast<int>(std::lround(l.x_left + t * (l.x_right - l.x_left))),
                            static_cast<int>(std::lround(l.y_left + t * (l.y_right - l.y_left))));
    return points;
}

void expectLineDrawn(const QImage& img, const LineThing& l, const QColor& colour, const char* when)
{
    for (const QPoint& p : alongLine(l))
        EXPECT_TRUE(colourNear(img, p.x(), p.y(), colour))
            << when << ": line " << l.label << " at " << p.x() << "," << p.y();
}

TEST(CanvasPictures, TravelTimePlotShowsItsLinesHandlesBandAndZoom)
{
    PlotHost host;
    loadTravelTimes(*host.canvas);
    SectionCanvas& c = *host.canvas;
    const LineThing& f = *c.mLines[1];
    const LineThing& r = *c.mLines[2];

    // Both line fits in their colours, each with its label on a white disc at its middle.
    const QImage plain = picture(grabToPng(&host.window, QStringLiteral("canvas_plot")));
    expectLineDrawn(plain, f, kForward, "plain");
    expectLineDrawn(plain, r, kReverse, "plain");
    for (const LineThing* l : {&f, &r}) {
        EXPECT_EQ(plain.pixelColor(l->x - 5, l->y - 5), QColor(Qt::white)) << l->label;
        EXPECT_FALSE(inkBox(plain, QRect(l->x - 8, l->y - 8, 17, 17)).isEmpty()) << l->label << " is written";
    }
    // The forward times' markers in the forward colour, the axes' labels under the plot.
    EXPECT_TRUE(colourNear(plain, c.XS(50), c.YS(55), kForward));
    EXPECT_FALSE(inkBox(plain, QRect(0, c.y_bottom + 4, 573, 345 - c.y_bottom - 4)).isEmpty());

    // Selected: a black handle over each end of the line.
    press(host.canvas, f.x + 20, toPixel(f.y + 20.0 * (f.y_right - f.y_left) / (f.x_right - f.x_left)));
    release(host.canvas, f.x + 20, f.y);
    ASSERT_EQ(c.LineEditing, c.mLines[1]);
    const QImage selected = picture(grabToPng(&host.window, QStringLiteral("canvas_plot_selected")));
    for (std::size_t i = 1; i < c.EditHandles.size(); ++i) {
        ASSERT_NE(c.EditHandles[i], nullptr);
        const EditHandle& h = *c.EditHandles[i];
        EXPECT_EQ(selected.pixelColor(h.x, h.y), QColor(Qt::black)) << "handle " << i;
        EXPECT_NE(plain.pixelColor(h.x, h.y), QColor(Qt::black)) << "no handle before the click " << i;
    }

    // Zooming into the lower left with the zoom key: a band outlines the chosen rectangle.
    c.lastUpTicks = -1000;
    const int spanBefore = c.XS(100) - c.XS(0);
    press(host.canvas, 60, 150, Qt::ControlModifier);
    dragTo(host.canvas, 250, 300, Qt::ControlModifier);
    const QImage band = picture(grabToPng(&host.window, QStringLiteral("canvas_plot_band")));
    int outlined = 0;
    for (int x = 70; x <= 240; x += 10)
        outlined += pixelsNear(band, Qt::black, 0, QRect(x, 148, 1, 5)) > 0 &&
                    pixelsNear(band, Qt::black, 0, QRect(x, 298, 1, 5)) > 0;
    EXPECT_EQ(outlined, 18) << "top and bottom edges of the band";
    EXPECT_GT(pixelsNear(band, Qt::black, 0, QRect(58, 160, 5, 130)), 120) << "left edge of the band";

    release(host.canvas, 250, 300, Qt::ControlModifier);
    EXPECT_FALSE(c.unzoomed);
    EXPECT_GT(c.XS(100) - c.XS(0), spanBefore) << "100 m take more pixels";
    const QImage zoomed = picture(grabToPng(&host.window, QStringLiteral("canvas_plot_zoomed")));
    EXPECT_LT(pixelsNear(zoomed, Qt::black, 0, QRect(70, 148, 171, 5)), 171) << "the band is gone";
    EXPECT_GT(pixelsNear(zoomed, kForward, 8, QRect(0, 0, 573, 345)), 50) << "the forward line, larger";

    // Scrolled right: the plot moves left under the window by the scroll.
    const int leftBefore = c.x_bottom;
    host.hBar->setValue(host.hBar->value() + 300);
    const QImage scrolled = picture(grabToPng(&host.window, QStringLiteral("canvas_plot_scrolled")));
    EXPECT_EQ(c.x_bottom, leftBefore - 300);
    EXPECT_NE(scrolled, zoomed);

    // A printed page (a letter page at 100 dpi) from the zoomed canvas shows the whole plot: both
    // lines in their colours, and everything drawn within the page.
    QImage page(850, 1100, QImage::Format_RGB32);
    page.setDotsPerMeterX(3937);
    page.setDotsPerMeterY(3937);
    page.fill(Qt::white);
    {
        fw::Graphics g(&page);
        EXPECT_TRUE(c.PrintPicture(g, 0, page.width(), 100));
    }
    keepPicture(page, QStringLiteral("canvas_plot_page"));
    EXPECT_GT(pixelsNear(page, kForward, 8), 100);
    EXPECT_GT(pixelsNear(page, kReverse, 8), 100);
    const QRect ink = inkBox(page);
    EXPECT_GT(ink.width(), page.width() / 2) << "the plot takes the page's width";
}

TEST(CanvasPictures, CrossSectionShowsItsLayersInOrderOnScreenAndInItsPicture)
{
    PlotHost host(false);
    host.canvas->trackEdges = true;
    loadSection(*host.canvas);
    SectionCanvas& c = *host.canvas;
    const QColor layers[] = {QColor(0xE8, 0xD9, 0xA8), QColor(0xB9, 0xD7, 0xA5), QColor(0x9F, 0xB8, 0xD6)};

    // Down the middle of the section the three layers follow one another, top to bottom.
    const auto check = [&](const QImage& img, const char* what) {
        const int x = c.XS(65);
        int last = -1;
        for (int i = 0; i < 3; ++i) {
            int first = -1;
            for (int y = 0; y < img.height() && first < 0; ++y)
                if (pixelsNear(img, layers[i], 2, QRect(x, y, 1, 1)) > 0)
                    first = y;
            EXPECT_GT(first, last) << what << ": layer " << i + 1;
            last = first;
            EXPECT_GT(pixelsNear(img, layers[i], 2), 1000) << what << ": layer " << i + 1;
        }
        EXPECT_TRUE(pixelsNear(img, layers[0], 2, QRect(x, c.YS(-5), 1, 1)) > 0) << what;
        EXPECT_TRUE(pixelsNear(img, layers[2], 2, QRect(x, c.YS(-35), 1, 1)) > 0) << what;
    };
    check(picture(grabToPng(&host.window, QStringLiteral("canvas_section"))), "screen");

    auto pic = c.MakePicture();
    const QImage made = picture(pic->toImage());
    keepPicture(made, QStringLiteral("canvas_section_picture"));
    check(made, "picture");
    EXPECT_GT(made.height(), c.height()) << "room for the caption under the section";
    EXPECT_FALSE(inkBox(made, QRect(0, c.height(), made.width(), made.height() - c.height()), 200).isEmpty())
        << "the caption is written";
}

} // namespace
} // namespace quorvel::test
