// The annotation board's per-event work at 1920 × 1080 (the pen also at
// 3840 × 2160): a pen move with the window's picture of its box, a press,
// the undo snapshot, the memory of 50 snapshots, a fill of an empty layer in
// every style, the outline without a compositor (changed where drawn, and
// rebuilt whole), and a zoom view repaint at the highest level.
#include "annotate/board/boardmodel.h"
#include "annotate/board/tools.h"
#include "common/paint/floodfill.h"

#include <QPainter>

#include <benchmark/benchmark.h>

using namespace mirovex;
using namespace mirovex::annotate;

namespace {

struct NoHost : ToolHost {};
struct NoHooks : BoardHooks {};

QSize sizeOf(const benchmark::State& state) { return state.range(0) == 4 ? QSize(3840, 2160) : QSize(1920, 1080); }

void setPen(BoardModel& m, int width)
{
    auto& h = m.holders()[std::size_t(*holderOf(PenTool))];
    h.width = width;
    h.colour = 255;
}

// One pen move: the segment on the layer, and the window's picture of the
// segment's box (no whole-layer copy).
void BM_PenMove(benchmark::State& state)
{
    const QSize size = sizeOf(state);
    BoardModel m(size);
    setPen(m, 12);
    BoardInput in(m);
    NoHost host;
    NoHooks hooks;
    QImage frame(size, QImage::Format_ARGB32_Premultiplied);
    in.press(host, hooks, PointerEvent{{100, 100}, Qt::LeftButton, Qt::LeftButton, {}});
    int i = 0;
    for (auto _ : state) {
        // A hand's move between two events: a few pixels.
        const QPoint p(100 + (i % 1600), 100 + ((i / 1600) % 800) + (i % 7));
        in.move(host, PointerEvent{p, Qt::NoButton, Qt::LeftButton, {}});
        const QRect dirty = m.takeDirty();
        compose(frame, m.drawing(), m.marker(), dirty, kMarkerAlpha);
        benchmark::DoNotOptimize(frame.constBits());
        ++i;
    }
}
BENCHMARK(BM_PenMove)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

// A press: the snapshot of both layers, the dot, its picture.
void BM_PenPress(benchmark::State& state)
{
    const QSize size = sizeOf(state);
    BoardModel m(size);
    setPen(m, 12);
    BoardInput in(m);
    NoHost host;
    NoHooks hooks;
    QImage frame(size, QImage::Format_ARGB32_Premultiplied);
    int i = 0;
    for (auto _ : state) {
        const QPoint p(100 + (i * 37) % 1700, 100 + (i * 53) % 900);
        in.press(host, hooks, PointerEvent{p, Qt::LeftButton, Qt::LeftButton, {}});
        compose(frame, m.drawing(), m.marker(), m.takeDirty(), kMarkerAlpha);
        in.release(host, PointerEvent{p, Qt::LeftButton, Qt::NoButton, {}});
        ++i;
    }
}
BENCHMARK(BM_PenPress)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

// The snapshot a press pushes after a stroke of 40 segments.
void BM_SnapshotPush(benchmark::State& state)
{
    BoardModel m(QSize(1920, 1080));
    setPen(m, 12);
    BoardInput in(m);
    NoHost host;
    NoHooks hooks;
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int x = 50 + (i * 31) % 1800;
        in.press(host, hooks, PointerEvent{{x, 50}, Qt::LeftButton, Qt::LeftButton, {}});
        for (int k = 1; k <= 40; ++k)
            in.move(host, PointerEvent{{x + k, 50 + k * 24}, Qt::NoButton, Qt::LeftButton, {}});
        in.release(host, PointerEvent{{x + 40, 1010}, Qt::LeftButton, Qt::NoButton, {}});
        state.ResumeTiming();
        m.pushSnapshot();
        ++i;
    }
}
BENCHMARK(BM_SnapshotPush)->Unit(benchmark::kMicrosecond);

// What 50 snapshots hold after 50 strokes across the display.
void BM_FiftySnapshotsMemory(benchmark::State& state)
{
    std::size_t bytes = 0;
    for (auto _ : state) {
        BoardModel m(QSize(1920, 1080));
        setPen(m, 12);
        BoardInput in(m);
        NoHost host;
        NoHooks hooks;
        for (int s = 0; s < 50; ++s) {
            const QPoint a(50 + s * 36, 60), b(1870 - s * 36, 1020);
            in.press(host, hooks, PointerEvent{a, Qt::LeftButton, Qt::LeftButton, {}});
            for (int k = 1; k <= 20; ++k)
                in.move(host, PointerEvent{a + (b - a) * k / 20, Qt::NoButton, Qt::LeftButton, {}});
            in.release(host, PointerEvent{b, Qt::LeftButton, Qt::NoButton, {}});
        }
        bytes = m.history().bytesHeld();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["MB"] = double(bytes) / (1 << 20);
}
BENCHMARK(BM_FiftySnapshotsMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// Filling the whole empty layer, by brush style.
void BM_FillEmptyLayer(benchmark::State& state)
{
    QImage layer(1920, 1080, QImage::Format_RGB32);
    const paint::Brush brush{qRgb(255, 0, 0), paint::BrushStyle(state.range(0))};
    for (auto _ : state) {
        state.PauseTiming();
        layer.fill(QColor::fromRgb(kKeyRgb));
        state.ResumeTiming();
        benchmark::DoNotOptimize(paint::floodFill(layer, {960, 540}, brush));
    }
}
BENCHMARK(BM_FillEmptyLayer)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

// Layers with 50 strokes on them, as the outline sees them.
BoardModel& strokedBoard()
{
    static BoardModel m = [] {
        BoardModel b(QSize(1920, 1080));
        setPen(b, 8);
        BoardInput in(b);
        NoHost host;
        NoHooks hooks;
        for (int s = 0; s < 50; ++s) {
            const QPoint a(50 + s * 36, 60), c(1870 - s * 36, 1020);
            in.press(host, hooks, PointerEvent{a, Qt::LeftButton, Qt::LeftButton, {}});
            for (int k = 1; k <= 20; ++k)
                in.move(host, PointerEvent{a + (c - a) * k / 20, Qt::NoButton, Qt::LeftButton, {}});
            in.release(host, PointerEvent{c, Qt::LeftButton, Qt::NoButton, {}});
        }
        return b;
    }();
    return m;
}

// The outline changed where a pen segment went: its painted runs, and the
// outline kept in step (the two X requests are not counted).
void BM_OutlineUpdate(benchmark::State& state)
{
    BoardModel& m = strokedBoard();
    QRegion outline = paintedRegion(m.drawing(), m.marker(), m.drawing().rect());
    int i = 0;
    for (auto _ : state) {
        const QRect dirty(400 + (i % 900), 300 + (i % 400), 20, 20);
        const QRegion painted = paintedRegion(m.drawing(), m.marker(), dirty);
        outline = (outline - dirty) + painted;
        benchmark::DoNotOptimize(outline.rectCount());
        ++i;
    }
}
BENCHMARK(BM_OutlineUpdate)->Unit(benchmark::kMicrosecond);

// The whole outline again (undo, fill, clear, page, grid).
void BM_OutlineRebuild(benchmark::State& state)
{
    BoardModel& m = strokedBoard();
    for (auto _ : state) {
        const QRegion r = paintedRegion(m.drawing(), m.marker(), m.drawing().rect()) + gridRegion({1920, 1080}, {40, 40});
        benchmark::DoNotOptimize(r.rectCount());
    }
}
BENCHMARK(BM_OutlineRebuild)->Unit(benchmark::kMillisecond);

// A full repaint of the zoom view at level 1000 (100 × 100 pixels each).
void BM_ZoomRepaint(benchmark::State& state)
{
    QImage screen(1920, 1080, QImage::Format_RGB32);
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            screen.setPixel(x, y, qRgb(x & 255, y & 255, (x ^ y) & 255));
    QImage window(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    const ZoomView z = zoomAt(double(state.range(0)), {960, 540});
    for (auto _ : state) {
        QPainter p(&window);
        paintZoomView(p, screen, z, window.rect());
        p.end();
        benchmark::DoNotOptimize(window.constBits());
    }
}
BENCHMARK(BM_ZoomRepaint)->Arg(20)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
