/*
 * Sets, patches, shifts and drops a window's X Shape bounding region over the connection Qt
 * already uses. Each call first needs a connection, a nonzero window and the Shape extension, and
 * does nothing otherwise. Each call that sends anything flushes at once, so the server applies the
 * change now and not whenever Qt next flushes. updateWindowOutline and moveWindowOutline work on
 * the bounding region as it stands, normally the one setWindowOutline set.
 */
#include "platform/windowshape.h"

#include "platform/xcbutil.h"

#include <xcb/shape.h>

#include <vector>

namespace mirovex::platform {

namespace {
bool haveShape(xcb_connection_t* c)
{
    // xcb_get_extension_data keeps its answer per connection, so only the first call waits for the
    // server.
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_shape_id);
    return ext && ext->present;
}
} // namespace

bool setWindowOutline(std::uint32_t window, const QRegion& region)
{
    xcb_connection_t* c = xcb::qtConnection();
    if (!c || !window || !haveShape(c))
        return false;
    // An empty region gives zero rectangles, and SET with none leaves no part of the window shown.
    std::vector<xcb_rectangle_t> rects;
    rects.reserve(std::size_t(region.rectCount()));
    for (const QRect& r : region)
        rects.push_back({qint16(r.x()), qint16(r.y()), quint16(r.width()), quint16(r.height())});
    // Unsorted: QRegion's bands are y-x sorted, but saying so buys little.
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, window, 0, 0,
                         std::uint32_t(rects.size()), rects.data());
    xcb_flush(c);
    return true;
}

bool updateWindowOutline(std::uint32_t window, const QRect& area, const QRegion& painted)
{
    xcb_connection_t* c = xcb::qtConnection();
    if (!c || !window || !haveShape(c))
        return false;
    // The subtract must go before the union: the other way round it would erase `painted` again.
    // With area (0,0,100,50) and painted (10,10,20,20), only that 20×20 square stays inside the
    // area, and the outline outside it is untouched.
    const xcb_rectangle_t cut{qint16(area.x()), qint16(area.y()), quint16(area.width()), quint16(area.height())};
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SUBTRACT, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, window, 0, 0, 1,
                         &cut);
    std::vector<xcb_rectangle_t> rects;
    rects.reserve(std::size_t(painted.rectCount()));
    for (const QRect& r : painted)
        rects.push_back({qint16(r.x()), qint16(r.y()), quint16(r.width()), quint16(r.height())});
    // With nothing painted, the area simply stays a hole and the second request is skipped.
    if (!rects.empty())
        xcb_shape_rectangles(c, XCB_SHAPE_SO_UNION, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, window, 0, 0,
                             std::uint32_t(rects.size()), rects.data());
    xcb_flush(c);
    return true;
}

void moveWindowOutline(std::uint32_t window, int dx, int dy)
{
    xcb_connection_t* c = xcb::qtConnection();
    if (!c || !window || (dx == 0 && dy == 0) || !haveShape(c))
        return;
    // The offset is relative to where the outline is now, so calls add up: +5 and then −5 bring it
    // back.
    xcb_shape_offset(c, XCB_SHAPE_SK_BOUNDING, window, qint16(dx), qint16(dy));
    xcb_flush(c);
}

void clearWindowOutline(std::uint32_t window)
{
    xcb_connection_t* c = xcb::qtConnection();
    if (!c || !window || !haveShape(c))
        return;
    // SET with no mask removes the bounding shape, so the window's full rectangle shows again.
    xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, window, 0, 0, XCB_NONE);
    xcb_flush(c);
}

} // namespace mirovex::platform
