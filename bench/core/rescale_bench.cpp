// A time-unit change of a full data table: 10,000 geophones of forward and reverse times and their errors,
// each cell's decimal point moved on its text, from milliseconds to seconds and back.
#include "core/data/observationtable.h"
#include "core/text/numbertext.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace quorvel;

ObservationTable fullTable(int geophones)
{
    ObservationTable table;
    table.revTimeColumn = 3;
    for (int p = 1; p <= geophones; ++p) {
        // Computed times carry up to 17 significant digits, the errors a few.
        const double forward = 1.25 * p / 3.0;
        const double reverse = 1.25 * (geophones + 1 - p) / 7.0;
        table.rows.push_back(
            {std::to_string(p), numberToText(forward), "0.5", numberToText(reverse), "0.25"});
    }
    return table;
}

void BM_RescaleFullTable(benchmark::State& state)
{
    ObservationTable table = fullTable(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        rescaleTimes(table, true, 0.001, 1);
        rescaleTimes(table, true, 1, 0.001);
        benchmark::DoNotOptimize(table.rows.back().back().data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 8);
}
BENCHMARK(BM_RescaleFullTable)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
