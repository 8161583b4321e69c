// The per-frame work without a display: scaling, inversion and the memcpy
// floor they are measured against, on 1920x1080 frames.
#include "common/geometry/aspectfit.h"
#include "display/engine/scaler.h"
#include "platform/screencapture.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <cstring>

using namespace mirovex;

namespace {

// Builds a 1920x1080-style test frame in which neighbouring pixels differ: red is x mod 256, green
// is y mod 256 and blue is (x xor y) mod 256. For example, pixel (300, 10) gets red 44, green 10
// and blue 38, since 300 xor 10 is 294.
QImage frame(QSize s)
{
    QImage img(s, QImage::Format_RGB32);
    for (int y = 0; y < s.height(); ++y) {
        // Each row is fetched with scanLine, so any row padding in the image is skipped rather
        // than written over.
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < s.width(); ++x)
            line[x] = qRgb(x & 255, y & 255, (x ^ y) & 255);
    }
    return img;
}

void BM_Memcpy1080p(benchmark::State& state)
{
    const QImage a = frame({1920, 1080});
    QImage b(a.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        // b has the same size and format as a, so it holds exactly sizeInBytes bytes: 1920 × 1080
        // × 4 = 8,294,400.
        std::memcpy(b.bits(), a.constBits(), std::size_t(a.sizeInBytes()));
        // ClobberMemory forces the copy to count as observed, so the compiler cannot drop it.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Memcpy1080p)->Unit(benchmark::kMillisecond);

void BM_Invert1080p(benchmark::State& state)
{
    // Inverted in place, so each pass undoes the previous one; every pass still touches all
    // 2,073,600 pixels.
    QImage a = frame({1920, 1080});
    for (auto _ : state) {
        platform::invertPixels(reinterpret_cast<uint32_t*>(a.bits()), qsizetype(a.width()) * a.height());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Invert1080p)->Unit(benchmark::kMillisecond);

// The scaler, its settings and the fitted rectangle are all set up before the loop, so only
// scale() is timed.
void scaleTo(benchmark::State& state, QSize target, FrameScaler::Filter filter, bool fixedRatios = true)
{
    const QImage src = frame({1920, 1080});
    QImage dst(target, QImage::Format_RGB32);
    FrameScaler scaler;
    scaler.setFilter(filter);
    scaler.setFixedRatios(fixedRatios);
    const QRect fitted = aspectFit(src.size(), dst.size());
    for (auto _ : state) {
        scaler.scale(src, dst, fitted);
        benchmark::ClobberMemory();
    }
}
void BM_Scale1080To720Bilinear(benchmark::State& s) { scaleTo(s, {1280, 720}, FrameScaler::Filter::Bilinear); }
void BM_Scale1080To720Nearest(benchmark::State& s) { scaleTo(s, {1280, 720}, FrameScaler::Filter::Nearest); }
void BM_Scale1080To1080(benchmark::State& s) { scaleTo(s, {1920, 1080}, FrameScaler::Filter::Bilinear); }
// The same shapes through pixman alone, as before our own paths.
void BM_Scale1080To720BilinearPixman(benchmark::State& s)
{
    // Differs from BM_Scale1080To720Bilinear only in fixedRatios being false, so the two figures
    // compare directly.
    scaleTo(s, {1280, 720}, FrameScaler::Filter::Bilinear, false);
}
void BM_Scale1080To1080Pixman(benchmark::State& s) { scaleTo(s, {1920, 1080}, FrameScaler::Filter::Bilinear, false); }
// The benchmarks run in the order they are registered here, so the pixman figures print first.
BENCHMARK(BM_Scale1080To720BilinearPixman)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scale1080To1080Pixman)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scale1080To720Bilinear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scale1080To720Nearest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scale1080To1080)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
