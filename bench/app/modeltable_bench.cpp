// The model window's calculation with its times-table refresh, at the largest spread the program
// accepts: it should take less than one frame (16 ms).
#include <benchmark/benchmark.h>

#include "benchmodel.h"

#include "app/modelwindow/modeltable.h"
#include "app/shell/app.h"
#include "framework/listbox.h"

namespace {

void BM_CalculateTimesWithTableRefresh(benchmark::State& state)
{
    using namespace quorvel;
    App app;
    app.setTerminateFunction([] {});
    auto* window = new ModelTable();
    window->open();
    window->show();
    ModelDocument& model = window->model;
    bench::setBenchModel(model, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    window->calculateTimes(); // the table gets its rows once, as after the spread was changed
    const bool newSpread = state.range(2) != 0;
    for (auto _ : state) {
        if (newSpread) {
            // A changed spacing: every distance of the table is written anew.
            model.spacing = model.spacing == 10 ? 11 : 10;
            model.updatePhones();
        }
        window->calculateTimes();
        benchmark::DoNotOptimize(window->TimesListBox()->cell(0, 2));
    }
    state.SetLabel(std::to_string(window->TimesListBox()->rowCount()) + " rows");
    delete window;
}

} // namespace

// Args: geophones, layers, whether the spread changes between calculations.
BENCHMARK(BM_CalculateTimesWithTableRefresh)
    ->Args({10000, 20, 0})
    ->Args({10000, 20, 1})
    ->Unit(benchmark::kMillisecond);
