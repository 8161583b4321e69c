// From a press on the annotation board to its pixels on the screen: the
// program in this process on the current desktop (run it under vdesk), a
// thread of its own pressing with XTest and reading the root back until the
// pen's dot shows. Prints the median and the slowest of 40 presses in ms.
#include "annotate/board/board.h"
#include "annotate/shell/annotateapp.h"
#include "annotate/shell/traybutton.h"
#include "common/settings/settingsfolder.h"
#include "platform/monitors.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using namespace mirovex;
using Clock = std::chrono::steady_clock;

namespace {

QRgb pixelAt(xcb_connection_t* c, xcb_window_t root, QPoint p)
{
    xcb_get_image_reply_t* r =
        xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, qint16(p.x()), qint16(p.y()), 1, 1, ~0u),
                            nullptr);
    if (!r)
        return 0;
    QRgb v = 0;
    if (xcb_get_image_data_length(r) >= 4)
        v = *reinterpret_cast<const quint32*>(xcb_get_image_data(r)) & 0xFFFFFF;
    free(r);
    return v;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QDir().mkpath(settingsFolder());
    annotate::AnnotateApp annotate(std::nullopt, nullptr);
    const QRect display = platform::monitors().first().root;
    annotate.finishStart();
    const QRgb colour = annotate.board().model().colourOf(annotate::PenTool) & 0xFFFFFF;
    std::vector<double> ms;
    std::atomic<bool> done{false};

    std::thread presser([&] {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // the board comes up
        for (int i = 0; i < 40; ++i) {
            const QPoint p = display.topLeft() + QPoint(300 + (i % 10) * 60, 400 + (i / 10) * 60);
            xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, qint16(p.x()), qint16(p.y()), 0);
            xcb_flush(c);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            const auto start = Clock::now();
            xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, root, 0, 0, 0);
            xcb_flush(c);
            bool seen = false;
            while (Clock::now() - start < std::chrono::seconds(2)) {
                if (pixelAt(c, root, p) == colour) {
                    seen = true;
                    break;
                }
            }
            if (seen)
                ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, root, 0, 0, 0);
            xcb_flush(c);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        xcb_disconnect(c);
        done = true;
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done)
            QApplication::exit(0); // quit() would ask the board, which refuses to close
    });
    poll.start(50);
    app.exec();
    presser.join();
    std::sort(ms.begin(), ms.end());
    if (ms.empty()) {
        std::printf("press to pixels: no dot seen\n");
        return 1;
    }
    std::printf("press to pixels (%zu of 40 presses): median %.2f ms, slowest %.2f ms\n", ms.size(), ms[ms.size() / 2],
                ms.back());
    return 0;
}
