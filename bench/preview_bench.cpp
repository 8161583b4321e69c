// The preview at 3840 x 2160: a repaint of the view after a zoom step and
// after a scroll (the visible part stretched by the painter, no zoomed
// copy), the turns and flips, an undo snapshot, and the JPEG encoding that
// saving, mail and the viewer do off the UI thread. The view paints into a
// 1600 x 900 area on the offscreen platform.
#include "annotate/preview/previewmodel.h"
#include "annotate/preview/previewview.h"
#include "common/effects/imageeffects.h"
#include "common/picture/undoring.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QScrollBar>

#include <benchmark/benchmark.h>

using namespace mirovex;
using namespace mirovex::annotate::preview;

namespace {

QImage picture4k()
{
    QImage img(3840, 2160, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            line[x] = qRgb(x & 255, y & 255, (x ^ y) & 255);
    }
    return img;
}

struct View {
    PreviewView view;
    QImage target{1600, 900, QImage::Format_RGB32};
    View()
    {
        view.resize(1600 + view.verticalScrollBar()->sizeHint().width() + 4,
                     900 + view.horizontalScrollBar()->sizeHint().height() + 4);
        view.setPicture(picture4k());
    }
    void paint() { view.viewport()->render(&target); }
};

// Zoom steps between the fit (z = 2.4) and 100 % and beyond, each repainted.
void BM_ZoomStepRepaint(benchmark::State& state)
{
    View v;
    double z = 2.4;
    bool in = true;
    for (auto _ : state) {
        z = in ? z / kZoomStep : z * kZoomStep;
        if (z < 0.5)
            in = false;
        if (z > 2.4)
            in = true;
        v.view.setDivisor(z, QPoint(800, 450));
        v.paint();
        benchmark::DoNotOptimize(v.target.constBits());
    }
}
BENCHMARK(BM_ZoomStepRepaint)->Unit(benchmark::kMillisecond);

// A scroll by 40 pixels at 100 % and at 50 % (z = 2), repainted.
void BM_ScrollRepaint(benchmark::State& state)
{
    View v;
    v.view.setDivisor(state.range(0) == 100 ? 1.0 : 2.0);
    int step = 40;
    for (auto _ : state) {
        QScrollBar* bar = v.view.horizontalScrollBar();
        if (bar->value() + step > bar->maximum() || bar->value() + step < 0)
            step = -step;
        bar->setValue(bar->value() + step);
        v.paint();
        benchmark::DoNotOptimize(v.target.constBits());
    }
}
BENCHMARK(BM_ScrollRepaint)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_Turn(benchmark::State& state)
{
    QImage img = picture4k();
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0: effects::turnRight(img); break;
        case 1: effects::turnLeft(img); break;
        case 2: effects::flipHorizontally(img); break;
        default: effects::flipVertically(img); break;
        }
        benchmark::DoNotOptimize(img.constBits());
    }
    static const char* names[] = {"turn right", "turn left", "flip left-right", "flip top-bottom"};
    state.SetLabel(names[state.range(0)]);
}
BENCHMARK(BM_Turn)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// A snapshot before an effect: a reference to the picture.
void BM_SnapshotPush(benchmark::State& state)
{
    picture::UndoRing ring(qint64(1) << 34, kUndoSteps);
    const QImage img = picture4k();
    for (auto _ : state)
        ring.push(img);
}
BENCHMARK(BM_SnapshotPush)->Unit(benchmark::kMicrosecond);

void BM_EncodeJpeg(benchmark::State& state)
{
    const QImage img = picture4k();
    for (auto _ : state) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        img.save(&buffer, "JPEG", 90);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_EncodeJpeg)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
