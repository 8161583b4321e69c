// The colour wheel: one brightness step (what dragging the slider costs,
// with the per-pixel hue and saturation worked out once), the table itself,
// and a wheel made from nothing for comparison.
#include "common/paint/colourwheel.h"

#include <QImage>

#include <benchmark/benchmark.h>

using namespace mirovex::paint;

namespace {

void BM_WheelBrightnessStep(benchmark::State& state)
{
    const ColourWheel wheel;
    QImage into = wheel.picture(255);
    int v = 1;
    for (auto _ : state) {
        wheel.render(v, into);
        benchmark::DoNotOptimize(into.constBits());
        v = v % 255 + 1;
    }
    state.SetItemsProcessed(state.iterations() * kWheelSide * kWheelSide);
}
BENCHMARK(BM_WheelBrightnessStep)->Unit(benchmark::kMicrosecond);

void BM_WheelTable(benchmark::State& state)
{
    for (auto _ : state) {
        ColourWheel wheel;
        benchmark::DoNotOptimize(&wheel);
    }
}
BENCHMARK(BM_WheelTable)->Unit(benchmark::kMicrosecond);

void BM_WheelFromNothing(benchmark::State& state)
{
    int v = 1;
    for (auto _ : state) {
        QImage img = colourWheel(kWheelSide, v);
        benchmark::DoNotOptimize(img.constBits());
        v = v % 255 + 1;
    }
}
BENCHMARK(BM_WheelFromNothing)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
