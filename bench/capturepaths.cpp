// What one 1920x1080 frame costs Mirovex on each capture path:
//   capturepaths x11               MIT-SHM copies of the root at 60 Hz
//                                  (under a private desktop)
//   capturepaths pipewire NODE     the frames of a PipeWire node, each
//                                  copied into the frame buffer as it comes
// Prints frames, this process's CPU per frame (PipeWire's thread included)
// and, for X11, the X server's CPU per frame, which does the copy there.
#include "bench/cputime.h"
#include "platform/pipewirestream.h"
#include "platform/screencapture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

using namespace mirovex;

namespace {
constexpr int kSeconds = 10;
const QRect kRect(0, 0, 1920, 1080);
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool x11 = args.value(1) == QLatin1String("x11");
    if (!x11 && !(args.value(1) == QLatin1String("pipewire") && args.size() > 2)) {
        std::fprintf(stderr, "usage: capturepaths x11 | pipewire NODE_NAME\n");
        return 2;
    }
    platform::ScreenCapture capture;
    platform::PipeWireStream stream;
    quint64 copied = 0, failed = 0;
    double cpu0 = 0, server0 = 0;
    QElapsedTimer clock;
    quint64 received0 = 0;
    auto begin = [&] {
        cpu0 = bench::selfCpuMs();
        server0 = bench::serverCpuMs();
        received0 = stream.framesReceived();
        copied = 0;
        clock.start();
    };
    auto copyOne = [&] {
        if (capture.capture(kRect, false) == platform::ScreenCapture::Result::Ok)
            ++copied;
        else
            ++failed;
    };
    QTimer tick;
    if (x11) {
        if (!capture.ok()) {
            std::fprintf(stderr, "capturepaths: %s\n", qPrintable(capture.error()));
            return 1;
        }
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(16);
        QObject::connect(&tick, &QTimer::timeout, copyOne);
        tick.start();
        begin();
    } else {
        if (!stream.open(-1, 0, args.value(2))) {
            std::fprintf(stderr, "capturepaths: %s\n", qPrintable(stream.error()));
            return 1;
        }
        capture.setStream(&stream, kRect);
        // The first frames link the stream; counting starts after them.
        bool counting = false;
        QObject::connect(&stream, &platform::PipeWireStream::frameArrived, [&] {
            if (!counting && stream.framesReceived() > 30) {
                counting = true;
                begin();
            }
            copyOne();
        });
        QObject::connect(&stream, &platform::PipeWireStream::ended, [](const QString& why) {
            std::fprintf(stderr, "capturepaths: %s\n", qPrintable(why));
            QCoreApplication::exit(1);
        });
        clock.start();
    }
    QTimer::singleShot((kSeconds + (x11 ? 0 : 2)) * 1000, [&] { QCoreApplication::quit(); });
    const int status = app.exec();
    if (status != 0)
        return status;
    const double ms = double(clock.elapsed());
    const double cpu = bench::selfCpuMs() - cpu0;
    if (copied == 0) {
        std::fprintf(stderr, "capturepaths: no frame copied\n");
        return 1;
    }
    if (x11) {
        const double server = bench::serverCpuMs() - server0;
        std::printf("  MIT-SHM   1920x1080: %llu frames in %.1f s (%.1f fps), Mirovex CPU/frame %.3f ms, "
                    "X server CPU/frame %.3f ms\n",
                    copied, ms / 1000, copied * 1000.0 / ms, cpu / double(copied), server / double(copied));
    } else {
        const quint64 received = stream.framesReceived() - received0;
        std::printf("  PipeWire  1920x1080: %llu frames arrived, %llu copied in %.1f s (%.1f fps), "
                    "Mirovex CPU/frame %.3f ms\n",
                    received, copied, ms / 1000, received * 1000.0 / ms, cpu / double(copied));
    }
    return 0;
}
