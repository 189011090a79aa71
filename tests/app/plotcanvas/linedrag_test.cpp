// What a line drag leaves on the screen: the partial recomposition of each drag step must give
// the same picture as a full repaint, whatever odd sizes the line and the steps have.
#include "sampleplot.h"

#include "framework/picture.h"

#include <QImage>
#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

QImage shot(SectionCanvas& c)
{
    return c.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Pixels where the two pictures differ.
int differingPixels(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

TEST(LineDrag, StepsLeaveNothingOfTheLineOrItsHandlesBehind)
{
    struct Case {
        const char* what;
        bool byHandle;
        std::vector<std::pair<int, int>> steps; // pointer movement of each drag step
    };
    const Case cases[] = {
        {"whole line, up and right", false, {{5, -12}, {5, -13}, {3, -7}}},
        {"whole line, down and left", false, {{-7, 9}, {-1, 11}, {-9, 1}}},
        {"right handle", true, {{7, -5}, {-3, -11}, {13, 3}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        PlotHost host;
        SectionCanvas& c = *host.canvas;
        loadTravelTimes(c);
        // An odd pixel width makes the midpoint a half pixel off the true centre.
        LineThing& f = *c.mLines[1];
        f.x_raw_right = c.XData(f.x_left + 101);
        c.SetLinesLimits(f);
        shot(c); // the first paint makes the buffer
        press(host.canvas, f.x, f.y);
        ASSERT_EQ(c.LineEditing, c.mLines[1]);
        int x = k.byHandle ? c.EditHandles[1]->x : f.x;
        int y = k.byHandle ? c.EditHandles[1]->y : f.y;
        if (k.byHandle)
            press(host.canvas, x, y);
        for (auto [dx, dy] : k.steps) {
            x += dx;
            y += dy;
            dragTo(host.canvas, x, y);
        }
        const QImage composed = shot(c);
        c.Refresh(true);
        EXPECT_EQ(differingPixels(composed, shot(c)), 0);
    }
}

// Rows of the picture, from top to bottom, that hold a pixel of the colour.
std::vector<int> rowsWith(const QImage& img, QRgb colour)
{
    std::vector<int> rows;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) {
                rows.push_back(y);
                break;
            }
    return rows;
}

TEST(LineDrag, LineFitsAreDrawnInsideThePlotBoxOnly)
{
    PlotHost host;
    SectionCanvas& c = *host.canvas;
    loadTravelTimes(c);
    // The reverse line starts above the top of the plot (as a dragged line may) and runs down
    // and to the right past the right edge.
    LineThing& r = *c.mLines[2];
    r.myColor = Rgb::hex(0x00A000);
    r.x_raw_left = 10;
    r.y_raw_left = c.y_Max + 40 / c.scale_y;
    r.x_raw_right = c.x_Max + 30 / c.scale_x;
    r.y_raw_right = 30;
    c.SetLinesLimits(r);
    c.Refresh(true);
    const QRgb green = qRgb(0x00, 0xA0, 0x00);

    const QImage screen = shot(c);
    const std::vector<int> rows = rowsWith(screen, green);
    ASSERT_FALSE(rows.empty());
    EXPECT_GE(rows.front(), c.y_top - 1); // the 2-pixel pen straddles the box's top edge
    for (int y = 0; y < screen.height(); ++y)
        for (int x = c.x_top + 2; x < screen.width(); ++x)
            ASSERT_NE(screen.pixel(x, y) & 0xFFFFFF, green & 0xFFFFFF) << x << "," << y;

    const QImage picture = c.MakePicture()->toImage().convertToFormat(QImage::Format_RGB32);
    const std::vector<int> pictureRows = rowsWith(picture, green);
    ASSERT_FALSE(pictureRows.empty());
    EXPECT_GE(pictureRows.front(), c.y_top - 1);
}

} // namespace
} // namespace quorvel::test
