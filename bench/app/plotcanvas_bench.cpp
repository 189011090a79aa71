// Speed of the plot canvas: a full paint of a large plot, and one drag step of a line fit, which
// recomposes only the damaged rectangle.
#include "app/plotcanvas/sectioncanvas.h"
#include "app/shell/utilities.h"
#include "framework/graphics.h"

#include <QImage>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace quorvel {
namespace {

// Exposes the canvas's paint and mouse handlers to the benchmarks, on a 1000 by 700 plot of 40,000
// points and eight fitted lines.
class BenchCanvas : public SectionCanvas {
  public:
    BenchCanvas()
    {
        // Fonts are set only once, when no mono font has been chosen yet.
        if (Utilities::fontmono.isEmpty())
            Utilities::SetFonts();
        resize(1000, 700);
        open();
        const int n = 40000;
        auto data = std::make_shared<PlotPoints>();
        std::vector<double>& xd_Data = data->xd_Data;
        std::vector<double>& yd_Data = data->yd_Data;
        std::vector<int>& shape = data->shape;
        std::vector<int>& pt_vis = data->pt_vis;
        std::vector<double>& yd_err = data->yd_err;
        // The arrays hold n + 1 entries because points run from index 1; entry 0 is hidden through
        // pt_vis.
        xd_Data.assign(n + 1, 0);
        yd_Data.assign(n + 1, 0);
        pt_vis.assign(n + 1, 1);
        shape.assign(n + 1, Utilities::circleSymbol);
        yd_err.assign(n + 1, -1);
        pt_vis[0] = 0;
        for (int i = 1; i <= n; ++i) {
            const double x = i * 0.5;
            xd_Data[i] = x;
            // Odd points follow min(2x, 30 + x/2) and even points a sloped sine; for i = 3, x =
            // 1.5 and y = min(3, 30.75) = 3.
            yd_Data[i] = i % 2 ? std::min(x / 0.5, 30 + x / 2.0) : 20 + 0.3 * x + std::sin(i * 0.01) * 50;
            shape[i] = i % 2 ? Utilities::circleSymbol : Utilities::upTriangle;
            pt_vis[i] = 1 + i % 2;
            // Every seventh point gets an error of 5; all others keep -1.
            if (i % 7 == 0)
                yd_err[i] = 5;
        }
        ShowAxisLabels = true;
        showLines = true;
        Lines = false;
        data->legend = {{"Forward Calc.", Utilities::circleSymbol, 1},
                        {"Forward Obs.", Utilities::upTriangle, 2}};
        points = data;
        DataChanged();
        for (int i = 1; i <= 8; ++i) {
            auto l = std::make_shared<LineThing>();
            // Labels pair up as forward and reverse: i = 1 gives "1F", i = 2 "1R", i = 3 "2F".
            l->label = std::to_string((i + 1) / 2) + (i % 2 ? "F" : "R");
            l->x_raw_left = 0;
            l->y_raw_left = 10.0 * i;
            l->x_raw_right = 20000;
            l->y_raw_right = 10.0 * i + 5000;
            mLines.push_back(l);
            SetLinesLimits(*l);
        }
    }

    // One full paint as the screen gets it: the static plot and the composition of the figures.
    void fullPaint(QImage& screen)
    {
        fw::Graphics g(&screen);
        Event_Paint(g);
    }
    bool press(int x, int y) { return MouseDown(x, y); }
    void drag(int x, int y) { MouseDrag(x, y); }
};

void BM_FullPaint40kPoints(benchmark::State& state)
{
    BenchCanvas c;
    // The image matches the canvas size set in the constructor.
    QImage screen(1000, 700, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        c.fullPaint(screen);
        benchmark::DoNotOptimize(screen.bits());
    }
}
BENCHMARK(BM_FullPaint40kPoints)->Unit(benchmark::kMillisecond);

void BM_LineDragStep(benchmark::State& state)
{
    BenchCanvas c;
    QImage screen(1000, 700, QImage::Format_ARGB32_Premultiplied);
    // One full paint first, so the loop times only the drag steps.
    c.fullPaint(screen);
    // The fourth line, labelled "2R".
    const LineThing& l = *c.mLines[3];
    c.press(l.x, l.y);
    int step = 0;
    for (auto _ : state) {
        ++step;
        // Offsets alternate between (+2, +1) and (-2, -1): step 1 moves to (x + 2, y + 1), step 2
        // to (x - 2, y - 1).
        c.drag(l.x + (step % 2 ? 2 : -2), l.y + (step % 2 ? 1 : -1));
    }
}
BENCHMARK(BM_LineDragStep)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace quorvel
