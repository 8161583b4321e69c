// The board commands and the stamps at 1920 × 1080 and 3840 × 2160: Clear
// All and a blank page with the window's picture of the whole display,
// Export Sketch, the frozen page's key mapping, and the stamps' number and
// letter sources and preview rebuild.
#include "annotate/board/boardmodel.h"
#include "annotate/board/strokes.h"
#include "annotate/commands/boardcommands.h"
#include "annotate/stamps/stampsource.h"

#include <QGuiApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace mirovex;
using namespace mirovex::annotate;

namespace {

QSize sizeOf(const benchmark::State& state) { return state.range(0) == 4 ? QSize(3840, 2160) : QSize(1920, 1080); }

// Layers with some strokes on them.
void scribble(BoardModel& m)
{
    QPainter p(&m.drawing());
    p.setPen(QPen(Qt::blue, 8));
    for (int i = 0; i < 40; ++i)
        p.drawLine(20 * i, 100, 20 * i + 300, 900);
    m.drewAll();
}

void BM_ClearAll(benchmark::State& state)
{
    const QSize size = sizeOf(state);
    BoardModel m(size);
    QImage frame(size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        state.PauseTiming();
        scribble(m);
        m.pushSnapshot();
        state.ResumeTiming();
        m.clearAll();
        compose(frame, m.drawing(), m.marker(), m.takeDirty(), kMarkerAlpha);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_ClearAll)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_BlankPage(benchmark::State& state)
{
    const QSize size = sizeOf(state);
    BoardModel m(size);
    QImage frame(size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        m.clearAll();
        m.openPage(0xFFFFFF);
        compose(frame, m.drawing(), m.marker(), m.takeDirty(), 255);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_BlankPage)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_ExportSketch(benchmark::State& state)
{
    BoardModel m(sizeOf(state));
    scribble(m);
    for (auto _ : state) {
        const QImage sketch = sketchOf(m.drawing(), m.marker());
        benchmark::DoNotOptimize(sketch.constBits());
    }
}
BENCHMARK(BM_ExportSketch)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

// The captured screen made a page (the capture itself needs a display).
void BM_FrozenPage(benchmark::State& state)
{
    QImage shot(sizeOf(state), QImage::Format_RGB32);
    shot.fill(QColor(0x20, 0xA0, 0x40));
    for (auto _ : state) {
        const QImage page = frozenPage(shot);
        benchmark::DoNotOptimize(page.constBits());
    }
}
BENCHMARK(BM_FrozenPage)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

// Digits 1 … 6 ("1", "12", … "123456"); 0: one letter.
void BM_TextSource(benchmark::State& state)
{
    const QString text = state.range(0) == 0 ? QStringLiteral("W") : QStringLiteral("123456").left(int(state.range(0)));
    for (auto _ : state) {
        const QImage src = textSource(text, 0xFFFFFF);
        benchmark::DoNotOptimize(src.constBits());
    }
}
BENCHMARK(BM_TextSource)->Arg(0)->Arg(1)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond);

// One step of the size slider: recolour and scale to the new size.
void BM_PreviewRebuild(benchmark::State& state)
{
    const QImage src = textSource(QStringLiteral("98"), 0xFFFFFF);
    const int size = int(state.range(0));
    for (auto _ : state) {
        const QImage s = scaledStamp(src, 0xFFFF00, 0x0000FF, size);
        benchmark::DoNotOptimize(s.constBits());
    }
}
BENCHMARK(BM_PreviewRebuild)->Arg(20)->Arg(250)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
