// "Update Times and Plots" with the plot window open, at the largest spread the program accepts:
// the model points reloaded, the line fits laid again and the plot repainted, within one frame.
#include <benchmark/benchmark.h>

#include "app/modelwindow/modeltable.h"
#include "app/plotcanvas/sectioncanvas.h"
#include "app/plotwindow/plotwindow.h"
#include "app/shell/app.h"
#include "core/model/constants.h"

namespace {

void BM_CalculateWithPlotOpen(benchmark::State& state)
{
    using namespace quorvel;
    App app;
    app.setTerminateFunction([] {});
    auto* window = new ModelTable();
    window->open();
    window->show();
    ModelDocument& model = window->model;
    const int layers = static_cast<int>(state.range(1));
    model.layers.resize(static_cast<std::size_t>(layers) + 1);
    for (int k = 1; k <= layers; ++k)
        model.layers[static_cast<std::size_t>(k)] =
            layer{k == layers ? halfSpaceThickness : 5.0, 300.0 * k, 0.5};
    model.resizePhones(static_cast<int>(state.range(0)));
    model.updatePhones();
    PlotWindow* plot = window->OpenPlotWindow();
    for (auto _ : state) {
        window->calculateTimes();
        plot->myPlotCanvas()->repaint();
        benchmark::DoNotOptimize(plot->myPlotCanvas()->y_Max);
    }
    state.SetLabel(std::to_string(plot->myPlotCanvas()->mLines.size() - 1) + " line fits");
    plot->closeWindow();
    delete window;
}

} // namespace

// Args: geophones, layers.
BENCHMARK(BM_CalculateWithPlotOpen)->Args({10, 3})->Args({10000, 20})->Unit(benchmark::kMillisecond);
