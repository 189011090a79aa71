// calculateTimes against the floor of its work: for every geophone, one multiply-add per layer and shot and a
// running minimum. The engine should stay within twice the floor at 10,000 geophones by 100 layers.
#include "core/model/constants.h"
#include "core/model/traveltimes.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace quorvel;

// Velocities increasing downward and gentle dips, so every layer below the first carries a head wave.
ModelDocument benchModel(int geophones, int layers)
{
    ModelDocument model;
    // The placeholder at index 0 puts the real layers at indices 1 to layers, which the head-wave
    // count below reads from index 2 onward.
    model.layers.push_back(ModelDocument::placeholderLayer());
    for (int k = 1; k <= layers; ++k) {
        layer l;
        // Every layer but the last is 5 to 11 units thick (k = 3 gives 8); the last takes
        // halfSpaceThickness and no dip.
        l.thickness = k == layers ? halfSpaceThickness : 5.0 + k % 7;
        // Velocity grows 3% per layer: k = 1 gives 515, k = 2 about 530.45.
        l.velocity = 500.0 * std::pow(1.03, k);
        l.dip = k == layers ? 0 : 0.5 * std::sin(k);
        model.layers.push_back(l);
    }
    model.shotOffset = 5;
    model.spacing = 2;
    model.resizePhones(geophones);
    model.updatePhones();
    return model;
}

void BM_CalculateTimes(benchmark::State& state)
{
    // The model is built outside the timed loop, so only calculateTimes is measured.
    ModelDocument model = benchModel(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        calculateTimes(model);
        benchmark::DoNotOptimize(model.phones.data());
        benchmark::ClobberMemory();
    }
    // Items are geophones times layers, as in BM_Floor, so the two rates compare directly.
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
    // Reads the intercepts left by the last timed calculation.
    int headWaves = 0;
    for (int k = 2; k <= model.layerCount(); ++k)
        headWaves += model.layers[k].forwardIntercept > 0 ? 1 : 0;
    state.counters["headWaves"] = headWaves;
}

void BM_Floor(benchmark::State& state)
{
    const auto geophones = static_cast<std::size_t>(state.range(0));
    const auto layers = static_cast<std::size_t>(state.range(1));
    std::vector<double> x(geophones), forward(geophones), reverse(geophones);
    std::vector<double> forwardSlope(layers), forwardIntercept(layers), reverseSlope(layers),
        reverseIntercept(layers);
    // Positions use the offset 5 and spacing 2 that benchModel sets.
    for (std::size_t i = 0; i < geophones; ++i)
        x[i] = 5.0 + 2.0 * static_cast<double>(i);
    for (std::size_t k = 0; k < layers; ++k) {
        forwardSlope[k] = 1.0 / (500.0 + 40.0 * static_cast<double>(k));
        reverseSlope[k] = 1.0 / (510.0 + 40.0 * static_cast<double>(k));
        forwardIntercept[k] = 0.001 * static_cast<double>(k);
        reverseIntercept[k] = 0.0011 * static_cast<double>(k);
    }
    for (auto _ : state) {
        // Marks x as possibly changed on each pass, so the work cannot be lifted out of the loop.
        benchmark::DoNotOptimize(x.data());
        for (std::size_t i = 0; i < geophones; ++i) {
            double f = noArrivalTime;
            double r = noArrivalTime;
            for (std::size_t k = 0; k < layers; ++k) {
                const double tf = x[i] * forwardSlope[k] + forwardIntercept[k];
                const double tr = x[i] * reverseSlope[k] + reverseIntercept[k];
                f = tf < f ? tf : f;
                r = tr < r ? tr : r;
            }
            forward[i] = f;
            reverse[geophones - 1 - i] = r;
        }
        benchmark::DoNotOptimize(forward.data());
        benchmark::DoNotOptimize(reverse.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}

// Both benchmarks run the same three shapes, reported in microseconds.
void sizes(benchmark::internal::Benchmark* b)
{
    b->Args({10, 3})->Args({1000, 10})->Args({10000, 100})->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_CalculateTimes)->Apply(sizes);
BENCHMARK(BM_Floor)->Apply(sizes);

} // namespace
