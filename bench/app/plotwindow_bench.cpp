// "Update Times and Plots" with the plot window open, at the largest spread the program accepts:
// the model points reloaded, the line fits laid again and the plot repainted, within one frame; with a
// data window open, its observations are read and plotted with them.
#include <benchmark/benchmark.h>

#include "benchmodel.h"

#include "app/datawindow/datawindow.h"
#include "app/modelwindow/modeltable.h"
#include "app/plotcanvas/sectioncanvas.h"
#include "app/plotwindow/plotwindow.h"
#include "app/shell/app.h"

namespace {

void BM_CalculateWithPlotOpen(benchmark::State& state)
{
    using namespace quorvel;
    App app;
    app.setTerminateFunction([] {});
    auto* window = new ModelTable();
    window->open();
    window->show();
    bench::setBenchModel(window->model, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (state.range(2) != 0)
        window->OpenDataWindow();
    PlotWindow* plot = window->OpenPlotWindow();
    for (auto _ : state) {
        window->calculateTimes();
        plot->myPlotCanvas()->repaint();
        benchmark::DoNotOptimize(plot->myPlotCanvas()->y_Max);
    }
    state.SetLabel(std::to_string(plot->myPlotCanvas()->mLines.size() - 1) + " line fits");
    delete window->myDataWindow.data();
    plot->closeWindow();
    delete window;
}

} // namespace

// Args: geophones, layers, a data window open (1) or not (0).
BENCHMARK(BM_CalculateWithPlotOpen)
    ->Args({10, 3, 0})
    ->Args({10000, 20, 0})
    ->Args({10000, 20, 1})
    ->Unit(benchmark::kMillisecond);
