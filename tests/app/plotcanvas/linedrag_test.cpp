// What a line drag leaves on the screen: the partial recomposition of each drag step must give
// the same picture as a full repaint, whatever odd sizes the line and the steps have.
#include "sampleplot.h"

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

} // namespace
} // namespace quorvel::test
