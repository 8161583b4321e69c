/*
 * Puts an input-only, override-redirect X window on Qt's connection, shapes its input to the
 * covered area minus the holes, and keeps it stacked just above the covered window's top-level
 * frame. A native event filter catches this window's presses, releases and motion and hands them
 * to the owner's handler in root coordinates, consuming them so Qt never processes them. The
 * stacking is kept by a 300 ms timer and, once a frame is known, by ConfigureNotify events from
 * that frame. The cursor is either a cursor-font glyph or a two-colour cursor built from a QImage
 * as bitmaps in the server's layout.
 */
#include "platform/inputcatcher.h"

#include "platform/xcbutil.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <xcb/shape.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace mirovex::platform {

namespace {
// The top-level ancestor of `w` (its window manager frame when managed).
xcb_window_t frameOf(xcb_connection_t* c, xcb_window_t w)
{
    const xcb_window_t root = xcb::rootWindow(c);
    // Climbs through parents until the next one is the root. Eight levels bound the walk, and a
    // failed query returns the window reached so far.
    for (int depth = 0; depth < 8 && w != XCB_WINDOW_NONE; ++depth) {
        xcb::Reply<xcb_query_tree_reply_t> t(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
        if (!t || t->parent == root || t->parent == XCB_WINDOW_NONE)
            return w;
        w = t->parent;
    }
    return w;
}

// One of the X cursor font's pictures (glyph and its mask, the next one).
void setGlyphCursor(xcb_connection_t* c, xcb_window_t window, std::uint16_t glyph)
{
    // The window keeps the cursor and the cursor keeps what it needs from the font, so both ids
    // can be freed right after use.
    const xcb_font_t font = xcb_generate_id(c);
    xcb_open_font(c, font, 6, "cursor");
    const xcb_cursor_t cursor = xcb_generate_id(c);
    // Foreground is black and background white, with each channel at full 16-bit intensity.
    xcb_create_glyph_cursor(c, cursor, font, font, glyph, glyph + 1, 0, 0, 0, 0xffff, 0xffff, 0xffff);
    xcb_change_window_attributes(c, window, XCB_CW_CURSOR, &cursor);
    xcb_free_cursor(c, cursor);
    xcb_close_font(c, font);
    xcb_flush(c);
}

// A 1-bit picture in the server's bitmap layout: rows padded to its
// scanline pad, bits within each scanline unit in its bit order, the unit's
// bytes in its byte order.
std::vector<std::uint8_t> serverBitmap(const xcb_setup_t* setup, int width, int height,
                                       const std::function<bool(int, int)>& set)
{
    // A scanline unit below 8 bits is raised to 8, and the pad is raised to at least one unit.
    const int unit = std::max<int>(8, setup->bitmap_format_scanline_unit);
    const int pad = std::max<int>(unit, setup->bitmap_format_scanline_pad);
    // Bytes per row come from the width rounded up to the pad: for example, width 20 with a 32-bit
    // pad gives 32 bits, which is 4 bytes.
    const int stride = (width + pad - 1) / pad * pad / 8;
    const bool lsbBits = setup->bitmap_format_bit_order == XCB_IMAGE_ORDER_LSB_FIRST;
    const bool lsbBytes = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    std::vector<std::uint8_t> data(std::size_t(stride) * std::size_t(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (!set(x, y))
                continue;
            const int inUnit = x % unit;
            // Significance of the pixel's bit within its unit.
            const int bit = lsbBits ? inUnit : unit - 1 - inUnit;
            // For example, with a 32-bit unit, MSB-first bits and LSB-first bytes, x = 3 gives bit
            // 28, which lands in byte 3 of the unit at bit 4.
            const int byteInUnit = lsbBytes ? bit / 8 : unit / 8 - 1 - bit / 8;
            data[std::size_t(y) * std::size_t(stride) + std::size_t(x / unit * (unit / 8) + byteInUnit)] |=
                std::uint8_t(1u << (bit % 8));
        }
    return data;
}

xcb_pixmap_t bitmapPixmap(xcb_connection_t* c, int width, int height, const std::vector<std::uint8_t>& data)
{
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    // Depth 1 makes the pixmap a bitmap, as cursor source and mask must be; the root window only
    // chooses the screen.
    xcb_create_pixmap(c, 1, pixmap, xcb::rootWindow(c), std::uint16_t(width), std::uint16_t(height));
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    // XY_PIXMAP format with left pad 0 and depth 1 matches the layout serverBitmap builds.
    xcb_put_image(c, XCB_IMAGE_FORMAT_XY_PIXMAP, pixmap, gc, std::uint16_t(width), std::uint16_t(height), 0, 0, 0,
                  1, std::uint32_t(data.size()), data.data());
    // Only the GC is freed here, and the caller owns the pixmap.
    xcb_free_gc(c, gc);
    return pixmap;
}

// Maps core pointer state to Qt buttons; wheel buttons 4 and 5 never show up as held.
Qt::MouseButtons buttonsOf(std::uint16_t state)
{
    Qt::MouseButtons b;
    if (state & XCB_BUTTON_MASK_1)
        b |= Qt::LeftButton;
    if (state & XCB_BUTTON_MASK_2)
        b |= Qt::MiddleButton;
    if (state & XCB_BUTTON_MASK_3)
        b |= Qt::RightButton;
    return b;
}
} // namespace

struct InputCatcher::Impl : QAbstractNativeEventFilter {
    InputCatcher* owner = nullptr;
    Handler handler;
    xcb_connection_t* c = nullptr;
    xcb_window_t window = XCB_WINDOW_NONE;
    xcb_window_t below = XCB_WINDOW_NONE;
    QPointer<QWindow> belowWindow;
    QTimer restackTimer;
    // A window manager's frame around the covered window, whose stacking
    // changes are watched (never the covered window itself, whose event
    // mask is its toolkit's).
    xcb_window_t watchedFrame = XCB_WINDOW_NONE;

    // Runs for every event on Qt's connection, but looks only at events for this window or the
    // watched frame.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        auto* e = static_cast<xcb_generic_event_t*>(message);
        // The high bit marks events delivered through SendEvent, so it is masked off before the
        // type is compared.
        switch (e->response_type & 0x7f) {
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE: {
            auto* b = reinterpret_cast<xcb_button_press_event_t*>(e);
            if (b->event != window)
                return false;
            const bool press = (e->response_type & 0x7f) == XCB_BUTTON_PRESS;
            handler({press ? Kind::Press : Kind::Release, QPoint(b->root_x, b->root_y), b->detail, buttonsOf(b->state),
                     b->time});
            // Returning true keeps Qt from processing the event, since the window does not belong
            // to Qt.
            return true;
        }
        case XCB_CONFIGURE_NOTIFY: {
            // The covered window's frame was raised or moved: the window
            // follows it at once, or presses would reach the windows
            // underneath until the next timed restack.
            auto* n = reinterpret_cast<xcb_configure_notify_event_t*>(e);
            if (watchedFrame != XCB_WINDOW_NONE && n->window == watchedFrame)
                owner->restack();
            // Not consumed, so the event still reaches Qt.
            return false;
        }
        case XCB_MOTION_NOTIFY: {
            auto* m = reinterpret_cast<xcb_motion_notify_event_t*>(e);
            if (m->event != window)
                return false;
            handler({Kind::Move, QPoint(m->root_x, m->root_y), 0, buttonsOf(m->state), m->time});
            return true;
        }
        default:
            return false;
        }
    }
};

InputCatcher::InputCatcher(Handler handler, QObject* parent) : QObject(parent), d(std::make_unique<Impl>())
{
    d->owner = this;
    d->handler = std::move(handler);
    // Without a connection from Qt no window is made, ok() stays false and every other call does
    // nothing.
    d->c = xcb::qtConnection();
    if (!d->c)
        return;
    d->window = xcb_generate_id(d->c);
    // Override-redirect keeps the window manager from framing or moving the window. The values
    // follow the mask's bit order, with override-redirect before the event mask.
    const std::uint32_t mask = XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK;
    const std::uint32_t values[] = {1, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                           XCB_EVENT_MASK_POINTER_MOTION};
    // Starts at 1x1 until show() sets the real geometry.
    xcb_create_window(d->c, 0, d->window, xcb::rootWindow(d->c), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, mask, values);
    // A pencil over the board until the owner names its cursor.
    constexpr std::uint16_t kPencil = 86;
    setGlyphCursor(d->c, d->window, kPencil);
    // The filter is installed before the window can receive events and removed in the destructor
    // before the window is destroyed.
    QCoreApplication::instance()->installNativeEventFilter(d.get());
    // This timer drives restack() while shown and puts the window back over anything else raised
    // in between.
    d->restackTimer.setInterval(300);
    connect(&d->restackTimer, &QTimer::timeout, this, &InputCatcher::restack);
}

InputCatcher::~InputCatcher()
{
    // The application may already be gone if this object outlives it.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(d.get());
    if (d->c && d->window) {
        xcb_destroy_window(d->c, d->window);
        xcb_flush(d->c);
    }
}

bool InputCatcher::ok() const { return d->c && d->window; }
std::uint32_t InputCatcher::window() const { return d->window; }

void InputCatcher::show(const QRect& root, QWindow* below)
{
    if (!ok() || !below)
        return;
    d->belowWindow = below;
    const std::uint32_t geo[] = {std::uint32_t(root.x()), std::uint32_t(root.y()),
                                 std::uint32_t(std::max(1, root.width())), std::uint32_t(std::max(1, root.height()))};
    xcb_configure_window(d->c, d->window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         geo);
    area_ = root;
    // Holes are shaped before mapping, so the window does not take input over its holes even
    // briefly.
    applyHoles();
    xcb_map_window(d->c, d->window);
    shown_ = true;
    // Restacking right after mapping places the window over the frame at once instead of waiting
    // for the timer.
    restack();
    d->restackTimer.start();
}

void InputCatcher::setHoles(const QRegion& holes)
{
    if (holes == holes_)
        return;
    holes_ = holes;
    applyHoles();
}

void InputCatcher::applyHoles()
{
    // Before the first show() there is no area, so holes set earlier are applied by show().
    if (!ok() || area_.isEmpty())
        return;
    // Window coordinates are used, and holes covering the whole area leave an empty region that
    // takes no input anywhere.
    const QRegion input = QRegion(QRect(QPoint(0, 0), area_.size())) - holes_;
    std::vector<xcb_rectangle_t> rects;
    for (const QRect& r : input)
        rects.push_back({qint16(r.x()), qint16(r.y()), quint16(r.width()), quint16(r.height())});
    // SO_SET replaces the previous input shape rather than adding to it.
    xcb_shape_rectangles(d->c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, d->window, 0, 0,
                         std::uint32_t(rects.size()), rects.data());
    xcb_flush(d->c);
}

void InputCatcher::setCursor(const QImage& picture, QPoint hotspot)
{
    if (!ok())
        return;
    if (picture.isNull()) {
        constexpr std::uint16_t kArrow = 68;
        setGlyphCursor(d->c, d->window, kArrow);
        return;
    }
    // Core cursors are two colours with a mask; a cursor larger than the
    // server allows would be refused, so the picture is cut to 64x64.
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    // Larger pictures are cropped from the top-left corner, not scaled.
    const int w = std::min(argb.width(), 64);
    const int h = std::min(argb.height(), 64);
    const xcb_setup_t* setup = xcb_get_setup(d->c);
    // Pixels at least half opaque are shown, and the rest are see-through.
    const auto mask = serverBitmap(setup, w, h, [&](int x, int y) { return qAlpha(argb.pixel(x, y)) >= 128; });
    // The source bit picks the foreground colour, black.
    const auto source = serverBitmap(setup, w, h, [&](int x, int y) {
        const QRgb p = argb.pixel(x, y);
        return qAlpha(p) >= 128 && qGray(p) < 128;
    });
    const xcb_pixmap_t sourcePixmap = bitmapPixmap(d->c, w, h, source);
    const xcb_pixmap_t maskPixmap = bitmapPixmap(d->c, w, h, mask);
    const xcb_cursor_t cursor = xcb_generate_id(d->c);
    // The hotspot is clamped into the cropped picture, since X refuses a hotspot outside the
    // cursor's pixmap.
    xcb_create_cursor(d->c, cursor, sourcePixmap, maskPixmap, 0, 0, 0, 0xffff, 0xffff, 0xffff,
                      std::uint16_t(std::clamp(hotspot.x(), 0, w - 1)), std::uint16_t(std::clamp(hotspot.y(), 0, h - 1)));
    xcb_change_window_attributes(d->c, d->window, XCB_CW_CURSOR, &cursor);
    // The window keeps the cursor, so the cursor and both pixmaps are freed at once.
    xcb_free_cursor(d->c, cursor);
    xcb_free_pixmap(d->c, sourcePixmap);
    xcb_free_pixmap(d->c, maskPixmap);
    xcb_flush(d->c);
}

void InputCatcher::hide()
{
    // The timer is stopped even when hide() returns early, so no restacking keeps running.
    d->restackTimer.stop();
    if (!ok() || !shown_)
        return;
    shown_ = false;
    xcb_unmap_window(d->c, d->window);
    xcb_flush(d->c);
}

void InputCatcher::restack()
{
    // `belowWindow` is a QPointer, so restacking stops once the covered window is destroyed.
    if (!ok() || !shown_ || !d->belowWindow)
        return;
    // The window manager may have framed the covered window since it was
    // shown: its frame is asked each time.
    const xcb_window_t client = xcb_window_t(d->belowWindow->winId());
    const xcb_window_t frame = frameOf(d->c, client);
    // Only a frame distinct from the client is watched, and its mask is set once per new frame. X
    // event masks are per client, so this adds StructureNotify for this connection alone and
    // leaves others' masks untouched.
    if (frame != client && frame != d->watchedFrame) {
        const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(d->c, frame, XCB_CW_EVENT_MASK, &events);
        d->watchedFrame = frame;
    }
    // Stacking Above with the frame as sibling places the window just over the frame and beneath
    // anything stacked higher.
    const std::uint32_t stack[] = {frame, XCB_STACK_MODE_ABOVE};
    xcb_configure_window(d->c, d->window, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, stack);
    xcb_flush(d->c);
}

} // namespace mirovex::platform
