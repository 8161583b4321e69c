// The editor's documents on a private desktop: what "Save" and "QuickSave"
// cost the window's thread and the writer beside it on a 1080p and a
// 12-megapixel picture, as JPEG and PNG; what one send of the editor's
// picture to the target's picture view costs (the view scales it once);
// how soon a stroke reaches the target while the editor's picture runs;
// and the resident memory a 1000 % zoom of a 4000 x 3000 picture adds.
#include "display/editor/board.h"
#include "display/editor/boardview.h"
#include "display/editor/drawlink.h"
#include "display/editor/drawwindow.h"
#include "display/editor/documents.h"
#include "display/editor/quicksave.h"
#include "display/engine/mirrorcontroller.h"
#include "display/engine/targetwindow.h"
#include "common/picture/picturefile.h"
#include "common/ui/colordialog.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace mirovex;
using namespace mirovex::editor;

namespace {

QImage photo(QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb((x >> 3) & 255, (y >> 3) & 255, ((x * 7 + y * 3) >> 2) & 255);
    }
    return img;
}

const QImage& picture(int which)
{
    static const QImage hd = photo({1920, 1080});
    static const QImage mp12 = photo({4000, 3000});
    return which == 0 ? hd : mp12;
}

long rssKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

ui::ColorDialog& colours()
{
    static ui::ColorDialog d(QStringLiteral("ColorDialog1"));
    return d;
}

Tfdraw& editorWindow()
{
    static Tfdraw e(colours());
    return e;
}

QTemporaryDir& folder()
{
    static QTemporaryDir d;
    return d;
}

// The writer's own work: encoding and writing the file. args: picture, PNG.
void BM_WriterEncodeAndWrite(benchmark::State& state)
{
    const QImage& pic = picture(int(state.range(0)));
    const bool png = state.range(1) != 0;
    const QString path = folder().filePath(png ? QStringLiteral("w.png") : QStringLiteral("w.jpg"));
    for (auto _ : state)
        benchmark::DoNotOptimize(writeDocument(path, pic));
}
BENCHMARK(BM_WriterEncodeAndWrite)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"12mp", "png"})->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// "Save": what the window's thread spends before the writer takes over.
void BM_SaveWindowThread(benchmark::State& state)
{
    Tfdraw& e = editorWindow();
    e.start(picture(int(state.range(0))));
    const QString path = folder().filePath(state.range(1) ? QStringLiteral("s.png") : QStringLiteral("s.jpg"));
    for (auto _ : state) {
        e.saveTo(path);
        state.PauseTiming();
        e.waitForWrites();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SaveWindowThread)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"12mp", "png"})->Unit(benchmark::kMillisecond)->Iterations(10);

// "QuickSave": the window's thread takes the number (creating the file)
// and hands the picture over.
void BM_QuickSaveWindowThread(benchmark::State& state)
{
    Tfdraw& e = editorWindow();
    e.start(picture(int(state.range(0))));
    TfSpeedSave* d = e.quickSaveDialog();
    const QString dir = folder().filePath(QStringLiteral("quick%1/").arg(state.range(0)));
    QDir().mkpath(dir);
    d->folderEdit()->setText(dir);
    d->accept();
    for (auto _ : state) {
        e.quickSave();
        state.PauseTiming();
        e.waitForWrites();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_QuickSaveWindowThread)->Arg(0)->Arg(1)->ArgName("12mp")->Unit(benchmark::kMillisecond)->Iterations(10);

// One send: the editor's picture fitted into a 1920 x 1080 picture view by
// the engine's scaler.
void BM_SendToPictureView(benchmark::State& state)
{
    static PictureView view;
    view.resize(1920, 1080);
    QImage pic = picture(int(state.range(0))).copy();
    int n = 0;
    for (auto _ : state) {
        // A changed picture each time, as after a stroke (not timed).
        state.PauseTiming();
        ++n;
        pic.setPixel(n % pic.width(), 0, 0xff000000u | quint32(n));
        state.ResumeTiming();
        view.setPicture(pic);
    }
}
BENCHMARK(BM_SendToPictureView)->Arg(0)->Arg(1)->ArgName("12mp")->Unit(benchmark::kMillisecond);

// From a stroke on the board to the picture view holding it, with the
// editor's picture running, in milliseconds and frames of 16.7 ms.
void strokeLatency(int which)
{
    MirrorController mirror;
    DrawLink link(mirror, colours(), {});
    mirror.showTargetOnStoredDisplay();
    link.draw();
    Tfdraw* e = link.editor();
    e->start(picture(which));
    mirror.session().toggle(); // Run
    if (!mirror.session().running()) {
        std::printf("stroke latency: the session did not run\n");
        return;
    }
    Board& b = e->board();
    b.chooseTool(ToolId::Pencil);
    std::vector<double> ms;
    QElapsedTimer wait;
    for (int i = 0; i < 60; ++i) {
        // The next tick comes at any time after a stroke, as with the mouse.
        wait.start();
        while (wait.elapsed() < (i * 7) % 17)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const int before = mirror.editorPicturesShown();
        QElapsedTimer t;
        t.start();
        const int y = 20 + i * 5;
        b.press(QPoint(10, y), Qt::LeftButton);
        b.move(QPoint(200, y), Qt::LeftButton);
        b.release(QPoint(200, y), Qt::LeftButton);
        while (mirror.editorPicturesShown() == before && t.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    const double frame = 1000.0 / 60;
    std::printf("stroke to target (%s, 60 strokes): median %.1f ms, 95th %.1f ms, max %.1f ms; within two frames: %.0f %%\n",
                which ? "12 MP" : "1080p", ms[ms.size() / 2], ms[ms.size() * 95 / 100], ms.back(),
                100.0 * double(std::count_if(ms.begin(), ms.end(), [&](double v) { return v <= 2 * frame; })) / double(ms.size()));
    mirror.session().toggle();
    e->close();
}

// 1000 % of a 4000 x 3000 picture, painted in a 1600 x 900 view.
void zoomMemory()
{
    Tfdraw& e = editorWindow();
    e.resize(1800, 1000);
    e.show();
    e.start(picture(1));
    QCoreApplication::processEvents();
    e.view().viewport()->repaint();
    const long before = rssKiB();
    e.setZoom(100);
    QCoreApplication::processEvents();
    e.view().viewport()->repaint();
    const long after = rssKiB();
    std::printf("zoom 1000 %% on 4000 x 3000 (board %d x %d, view %d x %d): resident memory %+ld KiB (%ld -> %ld KiB)\n",
                e.view().boardSize().width(), e.view().boardSize().height(), e.view().viewport()->width(),
                e.view().viewport()->height(), after - before, before, after);
    e.setZoom(10);
    e.hide();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    zoomMemory();
    strokeLatency(0);
    strokeLatency(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
