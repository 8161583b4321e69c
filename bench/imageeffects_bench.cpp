// The editors' picture effects and the adjustment dialogs' work, each on a
// 1080p and a 12-megapixel picture (4000 × 3000): every effect of the list
// at value 1 (and the heavy ones at 10), the flips, both turns, and each
// dialog's apply and its preview step. Each run starts from a fresh copy of
// the picture, made outside the timing.
#include "common/effects/adjustments.h"
#include "common/effects/imageeffects.h"

#include <QImage>

#include <benchmark/benchmark.h>

using namespace mirovex;

namespace {

// Builds a deterministic picture with varied pixels. It multiplies x and y by large odd constants,
// with unsigned arithmetic wrapping, and uses the top bits as jitter: 0..7 for red, 0..15 for
// green and 0..31 for blue. That jitter is added to gradients that step every 7, 5 and 11 pixels.
// At (0, 0) the hash is 0, so the pixel is black.
QImage photo(QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const unsigned h = unsigned(x) * 2654435761u ^ unsigned(y) * 40503u;
            line[x] = qRgb((x / 7 + (h >> 29)) & 255, (y / 5 + (h >> 28)) & 255, ((x + y) / 11 + (h >> 27)) & 255);
        }
    }
    return img;
}

// Both pictures are built once, on first use, and shared by every benchmark. The 12 MP one alone
// takes 4000 × 3000 × 4 = 48,000,000 bytes. A which of 0 selects 1080p; any other value selects 12
// MP.
const QImage& picture(int which)
{
    static const QImage hd = photo({1920, 1080});
    static const QImage mp12 = photo({4000, 3000});
    return which == 0 ? hd : mp12;
}

// Runs `work` on a fresh copy of picture `range(0)` each time.
template <class Work>
void onCopy(benchmark::State& state, Work work)
{
    const QImage& source = picture(int(state.range(0)));
    for (auto _ : state) {
        // The copy happens with timing paused, so only work() is measured and the shared source is
        // never changed between passes.
        state.PauseTiming();
        QImage img = source.copy();
        state.ResumeTiming();
        work(img);
        // Marks the result as used, so the compiler cannot discard the effect.
        benchmark::DoNotOptimize(img.constBits());
    }
    // The label is chosen from the width, so it matches whichever picture range(0) selected.
    state.SetLabel(source.width() == 1920 ? "1080p" : "12MP");
}

void effect(benchmark::State& state, const char* name, int value)
{
    // Seeded once per benchmark rather than per pass. Noise effects therefore draw new numbers on
    // every pass, but a run repeats the same sequence as any other run.
    effects::Rng rng(1);
    // The Latin-1 conversion of the name happens inside the timed part, on every pass.
    onCopy(state, [&](QImage& img) { effects::applyEffect(img, QString::fromLatin1(name), value, rng); });
}

// Registers effect under the given label for picture 0 and picture 1. Wall time, not CPU time, is
// the reported figure.
#define EFFECT(label, name, value) \
    BENCHMARK_CAPTURE(effect, label, name, value)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()

EFFECT(AntiAlias, "Anti Alias", 1);
EFFECT(ColorNoise, "Color Noise", 1);
EFFECT(Emboss, "Emboss", 1);
EFFECT(FishEye, "Fish Eye", 1);
EFFECT(GaussianBlur1, "Gaussian Blur", 1);
EFFECT(GaussianBlur10, "Gaussian Blur", 10);
EFFECT(Gray, "Gray", 1);
EFFECT(Invert, "Invert", 1);
EFFECT(KeepBlue, "Keep Blue", 2);
EFFECT(KeepGreen, "Keep Green", 2);
EFFECT(KeepRed, "Keep Red", 2);
EFFECT(Lightness, "Lightness", 1);
EFFECT(MonoNoise, "Mono Noise", 1);
EFFECT(Mosaic, "Mosaic", 5);
EFFECT(Posterize, "Posterize", 1);
EFFECT(Saturation, "Saturation", 1);
EFFECT(Seamless10, "Seamless", 10);
EFFECT(ShadowDownLeft, "Shadow Down Left", 1);
EFFECT(ShadowDownRight, "Shadow Down Right", 1);
EFFECT(ShadowUpLeft, "Shadow Up Left", 1);
EFFECT(ShadowUpRight, "Shadow Up Right", 1);
EFFECT(SmoothResize, "Smooth Resize", 1);
EFFECT(Solorize, "Solorize", 1);
EFFECT(SplitBlur, "Split Blur", 1);
EFFECT(SplitLight10, "Split Light", 10);
EFFECT(Spray10, "Spray", 10);
EFFECT(Trace1, "Trace", 1);
EFFECT(Trace10, "Trace", 10);
EFFECT(Turn, "Turn", 1);
EFFECT(Twist, "Twist", 1);

void BM_TurnRight(benchmark::State& state) { onCopy(state, [](QImage& img) { effects::turnRight(img); }); }
BENCHMARK(BM_TurnRight)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// The flips are passed as plain functions, so they must accept a QImage&.
void BM_FlipHorizontally(benchmark::State& state) { onCopy(state, effects::flipHorizontally); }
BENCHMARK(BM_FlipHorizontally)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_FlipVertically(benchmark::State& state) { onCopy(state, effects::flipVertically); }
BENCHMARK(BM_FlipVertically)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---------------------------------------------------------------- the dialogs' apply

void BM_BrightnessContrast(benchmark::State& state)
{
    onCopy(state, [](QImage& img) { effects::brightnessContrast(img, 40, 60, effects::LastMoved::Contrast); });
}
BENCHMARK(BM_BrightnessContrast)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SwapColors(benchmark::State& state) { onCopy(state, [](QImage& img) { effects::swapChannels(img, 2); }); }
BENCHMARK(BM_SwapColors)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Splash(benchmark::State& state)
{
    onCopy(state, [](QImage& img) { effects::splash(img, qRgb(200, 40, 30), 40); });
}
BENCHMARK(BM_Splash)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Rotate30(benchmark::State& state)
{
    const QImage& source = picture(int(state.range(0)));
    for (auto _ : state) {
        // Works from the shared source without a copy, because the result comes back as a new
        // value. The last argument, 8192 × 8192 = 67,108,864, is computed in long long.
        auto r = effects::rotated(source, 30, state.range(1) != 0, qRgb(0, 0, 0), 8192ll * 8192);
        benchmark::DoNotOptimize(r);
    }
    state.SetLabel(std::string(source.width() == 1920 ? "1080p" : "12MP") + (state.range(1) ? " adjust size" : ""));
}
// All four combinations of picture (1080p or 12 MP) and adjust size (off or on).
BENCHMARK(BM_Rotate30)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

// A dialog's slider step: the preview copy (the splash's 300 pixels, the
// brightness dialog's fitted image, the rotation's preview) worked again.
void BM_PreviewStep(benchmark::State& state)
{
    // The preview is scaled from the 12 MP picture once, before timing, to splashPreviewSize, or
    // to twice that when range(0) is 1.
    const QImage preview = picture(1).scaled(effects::splashPreviewSize(picture(1).size()) * (state.range(0) ? 2 : 1),
                                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The step number changes the input on every pass: brightness takes step % 255, the splash red
    // takes step % 255 and the angle takes step % 360.
    int step = 0;
    for (auto _ : state) {
        ++step;
        if (state.range(1) == 0) {
            QImage img = preview.copy();
            effects::brightnessContrast(img, step % 255, 30, effects::LastMoved::Brightness);
            benchmark::DoNotOptimize(img.constBits());
        } else if (state.range(1) == 1) {
            QImage img = preview.copy();
            effects::splash(img, qRgb(step % 255, 40, 30), 30);
            benchmark::DoNotOptimize(img.constBits());
        } else {
            auto r = effects::rotated(preview, step % 360, true, 0, 8192ll * 8192);
            benchmark::DoNotOptimize(r);
        }
    }
    // Indexed by range(1). Only 0, 1 and 2 are registered, which keeps the index in range.
    const char* what[] = {"brightness", "splash", "rotate"};
    state.SetLabel(std::string(what[state.range(1)]) + (state.range(0) ? " 600 px" : " 300 px"));
}
// Brightness and rotate run at both preview sizes; the splash runs only at the smaller one. This
// group reports CPU time, since it does not use UseRealTime.
BENCHMARK(BM_PreviewStep)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({0, 2})
    ->Args({1, 2})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
