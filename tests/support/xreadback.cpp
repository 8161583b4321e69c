/*
 * Reads the pixels the X server shows on the root window into a QImage, and builds test helpers on
 * that read: one pixel, colour comparison, optional screenshots, polling and a read that waits for
 * the screen to stop changing. grabRoot opens a connection of its own on each call, asks for a
 * Z-pixmap GetImage of the clipped area, finds the pixmap format and visual of the reply's depth,
 * and turns each pixel into RGB32, copying rows as they are when the server's layout already
 * matches. rootPixel, keepShot and steadyRoot all read through grabRoot, and steadyRoot polls with
 * waitUntil. ModalGuard owns one single-shot QTimer that closes whichever modal widget is active
 * when it fires.
 */
#include "tests/support/xreadback.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace mirovex::test {
namespace {

// Deleter, so the connection is closed on every return from grabRoot, the early error returns
// included.
struct Disconnect {
    void operator()(xcb_connection_t *c) const { xcb_disconnect(c); }
};
// Deleter for the reply and the error, which xcb hands back for the caller to release with free.
struct Free {
    void operator()(void *p) const { std::free(p); }
};

// Searches every allowed depth of the screen for the visual with this id; nullptr when none
// matches, which grabRoot reports as unreadable pixels.
const xcb_visualtype_t *findVisual(const xcb_screen_t *screen, xcb_visualid_t id)
{
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d)) {
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
            if (v.data->visual_id == id)
                return v.data;
        }
    }
    return nullptr;
}

// One colour channel of a pixel value, widened to 8 bits.
int channel(uint32_t pixel, uint32_t mask)
{
    // A channel with no bits reads as 0; this also keeps countr_zero away from a zero mask.
    if (mask == 0)
        return 0;
    // Example with a 5-bit mask 0xf800: shift 11, bits 5, and a value of 16 widens to 16 × 255 /
    // 31 = 131, while 31 gives 255. An 8-bit mask returns the value as is, and a 10-bit one drops
    // its two low bits.
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const uint32_t value = (pixel & mask) >> shift;
    if (bits >= 8)
        return int(value >> (bits - 8));
    return int(value * 255 / ((1u << bits) - 1));
}

}  // namespace

QImage grabRoot(QRect rootRect)
{
    int screenNumber = 0;
    // A null display name makes xcb use $DISPLAY and fill screenNumber with its screen part.
    std::unique_ptr<xcb_connection_t, Disconnect> conn(xcb_connect(nullptr, &screenNumber));
    if (xcb_connection_has_error(conn.get())) {
        qWarning("grabRoot: cannot connect to the X display \"%s\"", qgetenv("DISPLAY").constData());
        return {};
    }
    const xcb_setup_t *setup = xcb_get_setup(conn.get());
    auto it = xcb_setup_roots_iterator(setup);
    // Steps through the roots list to that screen; a list shorter than the number leaves rem at 0.
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem)
        return {};
    const xcb_screen_t *screen = it.data;

    // Clipped to the root so GetImage is asked only for pixels that exist: (1900, 0, 100, 50) on a
    // root 1920 wide becomes (1900, 0, 20, 50).
    const QRect area = rootRect.intersected(QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels));
    if (area.isEmpty())
        return {};

    xcb_generic_error_t *rawError = nullptr;
    // The plane mask ~0u asks for every plane; the coordinates are narrowed to the request's
    // 16-bit fields.
    const auto cookie = xcb_get_image(conn.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, int16_t(area.x()),
                                      int16_t(area.y()), uint16_t(area.width()), uint16_t(area.height()), ~0u);
    std::unique_ptr<xcb_get_image_reply_t, Free> reply(xcb_get_image_reply(conn.get(), cookie, &rawError));
    // Owned apart from the reply so it is freed whether or not the reply came back.
    std::unique_ptr<xcb_generic_error_t, Free> error(rawError);
    if (!reply) {
        qWarning("grabRoot: GetImage failed (X error %d)", error ? int(error->error_code) : -1);
        return {};
    }

    // The loop goes on after a match, so the last format with the reply's depth is the one kept.
    const xcb_format_t *format = nullptr;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
        if (f.data->depth == reply->depth)
            format = f.data;
    }
    const xcb_visualtype_t *visual = findVisual(screen, reply->visual);
    // Only pixels of two, three or four whole bytes are converted below.
    if (!format || !visual || format->bits_per_pixel % 8 != 0 || format->bits_per_pixel < 16 ||
        format->bits_per_pixel > 32) {
        qWarning("grabRoot: cannot read pixels of depth %d", int(reply->depth));
        return {};
    }

    const int width = area.width();
    const int height = area.height();
    const int bytesPerPixel = format->bits_per_pixel / 8;
    const int pad = format->scanline_pad;
    // Row bits rounded up to the scanline pad, then in bytes: width 3 at 24 bits with a pad of 32
    // gives 72 bits, rounded to 96, so 12 bytes per row.
    const qsizetype stride = (qsizetype(width) * format->bits_per_pixel + pad - 1) / pad * pad / 8;
    const uint8_t *data = xcb_get_image_data(reply.get());
    // Every row must be present before any is read through data.
    if (xcb_get_image_data_length(reply.get()) < stride * height) {
        qWarning("grabRoot: GetImage returned too little data");
        return {};
    }

    const bool lsbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    QImage image(width, height, QImage::Format_RGB32);
    // Four-byte pixels, little-endian on both ends, with the masks QImage's RGB32 uses, need no
    // per-channel work.
    if (bytesPerPixel == 4 && lsbFirst && std::endian::native == std::endian::little &&
        visual->red_mask == 0xff0000 && visual->green_mask == 0xff00 && visual->blue_mask == 0xff) {
        // The server's layout is already QImage's, but for the padding byte.
        for (int y = 0; y < height; ++y) {
            // The copied top byte is the server's padding; RGB32 expects 0xff there, hence the OR
            // below.
            auto *out = reinterpret_cast<uint32_t *>(image.scanLine(y));
            std::memcpy(out, data + y * stride, size_t(width) * 4);
            for (int x = 0; x < width; ++x)
                out[x] |= 0xff000000u;
        }
        return image;
    }
    for (int y = 0; y < height; ++y) {
        const uint8_t *in = data + y * stride;
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x, in += bytesPerPixel) {
            // Bytes are gathered into one value by the server's byte order: with MSB first, the
            // bytes 0xf8 0x00 of a two-byte pixel give 0xf800.
            uint32_t pixel = 0;
            for (int b = 0; b < bytesPerPixel; ++b) {
                const int byte = lsbFirst ? b : bytesPerPixel - 1 - b;
                pixel |= uint32_t(in[byte]) << (8 * b);
            }
            out[x] = qRgb(channel(pixel, visual->red_mask), channel(pixel, visual->green_mask),
                          channel(pixel, visual->blue_mask));
        }
    }
    return image;
}

QRgb rootPixel(QPoint rootPoint)
{
    // A 1 × 1 read; the mask drops alpha, so an unreadable root and a black pixel both give 0.
    const QImage img = grabRoot(QRect(rootPoint, QSize(1, 1)));
    return img.isNull() ? 0 : img.pixel(0, 0) & 0xFFFFFF;
}

bool nearColour(QRgb a, QRgb b, int tolerance)
{
    // Each channel is tested on its own: with tolerance 2, (10, 10, 10) is near (12, 8, 11).
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Alpha is masked off and the number zero-padded to six hex digits: qRgb(0, 0, 255) gives
// "#0000ff".
QString hexColour(QRgb c) { return QStringLiteral("#%1").arg(c & 0xffffff, 6, 16, QLatin1Char('0')); }

void keepShot(const QRect& rootArea, const QString& name)
{
    // With the variable unset or empty no read is made at all.
    const QString folder = qEnvironmentVariable("MIROVEX_SHOTS");
    if (!folder.isEmpty())
        grabRoot(rootArea).save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

bool waitUntil(std::function<bool()> cond, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        // The condition is tested before the deadline, so it gets one more try after time has run
        // out.
        if (cond())
            return true;
        if (timer.hasExpired(timeoutMs))
            return false;
        // Events are pumped only when an application object exists, so plain unit tests without
        // one can poll too.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

QImage steadyRoot(const QRect& rootRect)
{
    QImage last = grabRoot(rootRect);
    QImage now;
    // Each poll waits about 100 ms through a nested waitUntil, which keeps events flowing, then
    // reads again and compares with the previous read; two equal, non-null reads in a row end the
    // wait.
    const bool settled = waitUntil([&] {
        QElapsedTimer pause;
        pause.start();
        waitUntil([&] { return pause.hasExpired(100); }, 1000);
        now = grabRoot(rootRect);
        const bool same = now == last;
        last = now;
        return same && !now.isNull();
    }, 8000);
    return settled ? now : QImage();
}

QString imageDifference(const QImage& want, const QImage& got, std::optional<QRgb> skip)
{
    // Alpha is forced on both sides so an RGB32 picture and an ARGB one compare by colour alone.
    const auto opaque = [](QRgb c) { return c | 0xff000000u; };
    // A null `want` is reported as a size difference, even when `got` is null too.
    if (want.size() != got.size() || want.isNull())
        return QStringLiteral("sizes %1x%2 and %3x%4").arg(want.width()).arg(want.height()).arg(got.width()).arg(got.height());
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x) {
            const QRgb w = opaque(want.pixel(x, y));
            // `skip` is matched against the wanted colour only; what `got` shows there is ignored.
            if (w != opaque(got.pixel(x, y)) && !(skip && w == opaque(*skip)))
                return QStringLiteral("pixel %1,%2 is %3, not %4").arg(x).arg(y).arg(hexColour(got.pixel(x, y)), hexColour(w));
        }
    return {};
}

}  // namespace mirovex::test

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace mirovex::test {

ModalGuard::ModalGuard(int timeoutMs) : timer_(new QTimer)
{
    // timer_ is stored untyped and cast back here and in the destructor.
    auto* t = static_cast<QTimer*>(timer_);
    t->setSingleShot(true);
    // Runs from the event loop when the timer expires, such as the one a modal dialog's exec runs;
    // with no modal widget active it does nothing.
    QObject::connect(t, &QTimer::timeout, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    t->start(timeoutMs);
}

// Deleting the timer stops it, so it cannot close a dialog after the guard is gone.
ModalGuard::~ModalGuard() { delete static_cast<QTimer*>(timer_); }

}  // namespace mirovex::test
