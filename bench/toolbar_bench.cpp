// What a tool click and a colour choice cost on the UI thread: every tool
// icon painted again from its 26 x 26 picture (the toolbar does all of them
// on a click), and the nine holder files written (after every colour
// change and when the panel hides), into a real folder.
#include "annotate/settings/toolholders.h"
#include "annotate/toolbar/toolbarlogic.h"

#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace mirovex;
using namespace mirovex::annotate;

namespace {

void BM_RecolourEveryToolIcon(benchmark::State& state)
{
    QImage picture(26, 26, QImage::Format_ARGB32);
    picture.fill(0xFF505050);
    for (int y = 4; y < 22; ++y)
        for (int x = 4; x < 22; ++x)
            picture.setPixel(x, y, 0xFF3070E0);
    QRgb paint = 0x102030;
    for (auto _ : state) {
        for (int i = 0; i < 11; ++i)
            benchmark::DoNotOptimize(bar::recolour(picture, {12, 8}, paint + QRgb(i)));
        ++paint;
    }
}
BENCHMARK(BM_RecolourEveryToolIcon)->Unit(benchmark::kMicrosecond);

void BM_SaveNineHolders(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    notel::Holders h = notel::builtInHolders();
    for (auto _ : state) {
        h[0].colour = (h[0].colour + 1) & 0xFFFFFF;
        if (!notel::saveHolders(folder, h))
            state.SkipWithError("holders not written");
    }
}
BENCHMARK(BM_SaveNineHolders)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
