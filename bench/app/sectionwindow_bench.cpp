// Rebuilding the cross-section (limits, markers, layer polygons) and painting it once, at the
// largest spread and a deep model: the section is rebuilt after every calculation, so it should
// stay well inside one frame (16 ms).
#include <benchmark/benchmark.h>

#include "benchmodel.h"

#include "app/modelwindow/modeltable.h"
#include "app/plotcanvas/sectioncanvas.h"
#include "app/sectionwindow/sectionwindow.h"
#include "app/shell/app.h"
#include "core/model/constants.h"

#include <QImage>

namespace {

void BM_SectionLoadAndPaint(benchmark::State& state)
{
    using namespace quorvel;
    App app;
    app.setTerminateFunction([] {});
    auto* window = new ModelTable();
    window->open();
    bench::setBenchModel(window->model, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    auto* section = new SectionWindow();
    section->open();
    section->resize(800, 500);
    section->show();
    QImage target(800, 500, QImage::Format_RGB32);
    for (auto _ : state) {
        section->loadModelData(window);
        section->mySectionCanvas()->render(&target);
        benchmark::DoNotOptimize(target.bits());
    }
    delete section;
    delete window;
}
BENCHMARK(BM_SectionLoadAndPaint)
    ->Args({10, 3})
    ->Args({quorvel::maxGeophoneCount, 10})
    ->Unit(benchmark::kMillisecond);

} // namespace
