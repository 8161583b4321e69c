/*
 * Builds and tears down a pointer lock on Qt's own X connection. unavailableReason() tells whether
 * barriers can work here at all. hold() moves the pointer onto the primary rectangle, then creates
 * a blocking XFixes barrier for each barrier that geometry::barriersAround returns. release()
 * deletes every barrier id recorded in barriers_. held_ and barriers_ are the state the two share,
 * and hold() always begins with release(), so a second hold() replaces the first set of barriers
 * rather than adding to it.
 */
#include "platform/pointerlock.h"

#include "common/geometry/displays.h"
#include "platform/xcbutil.h"

#include <xcb/xfixes.h>

#include <algorithm>
#include <cstring>

namespace mirovex::platform {

namespace {
// Asks the server for the extension by name and waits for the answer; false when no reply comes or
// the reply says it is absent.
bool hasExtension(xcb_connection_t* c, const char* name)
{
    xcb::Reply<xcb_query_extension_reply_t> r(
        xcb_query_extension_reply(c, xcb_query_extension(c, std::uint16_t(std::strlen(name)), name), nullptr));
    return r && r->present;
}
} // namespace

QString PointerLock::unavailableReason()
{
    xcb_connection_t* c = xcb::qtConnection();
    if (!c)
        return QStringLiteral("The mouse can be held only on an X11 desktop.");
    // XWayland takes barriers without complaint and ignores them.
    if (hasExtension(c, "XWAYLAND"))
        return QStringLiteral("This desktop runs on Wayland, which does not let programs hold the mouse.");
    xcb::Reply<xcb_xfixes_query_version_reply_t> v(
        xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 6, 0), nullptr));
    // Version 6.0 is offered, and any reply with a major version below 5 counts as having no
    // barriers.
    if (!v || v->major_version < 5)
        return QStringLiteral("The X server has no pointer barriers (XFixes 5), which holding the mouse needs.");
    return QString();
}

bool PointerLock::hold(const QRect& primary)
{
    release();
    xcb_connection_t* c = xcb::qtConnection();
    if (!c || primary.isEmpty())
        return false;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const QRect root(0, 0, screen->width_in_pixels, screen->height_in_pixels);

    // Barriers do not move the pointer: it is brought onto the primary first.
    xcb::Reply<xcb_query_pointer_reply_t> p(xcb_query_pointer_reply(c, xcb_query_pointer(c, screen->root), nullptr));
    if (p && !primary.contains(p->root_x, p->root_y)) {
        // Example: with a primary at 0,0 sized 1920x1080 and the pointer at 2500,300, right() is
        // 1919, so the pointer lands at 1919,300, the nearest point inside.
        const int x = std::clamp<int>(p->root_x, primary.left(), primary.right());
        const int y = std::clamp<int>(p->root_y, primary.top(), primary.bottom());
        xcb_warp_pointer(c, XCB_NONE, screen->root, 0, 0, 0, 0, std::int16_t(x), std::int16_t(y));
    }
    bool refused = false;
    for (const geometry::Barrier& b : geometry::barriersAround(primary, root)) {
        const std::uint32_t id = xcb_generate_id(c);
        // No directions let through: it blocks both ways.
        xcb::Reply<xcb_generic_error_t> e(xcb_request_check(
            c, xcb_xfixes_create_pointer_barrier_checked(c, id, screen->root, std::uint16_t(b.from.x()),
                                                         std::uint16_t(b.from.y()), std::uint16_t(b.to.x()),
                                                         std::uint16_t(b.to.y()), 0, 0, nullptr)));
        // Each creation is checked at once, so a refusal stops the loop with the barriers made so
        // far still recorded in barriers_.
        if (e) {
            refused = true;
            break;
        }
        barriers_.push_back(id);
    }
    // Set even on a refusal, so that the release() below runs and deletes the barriers already
    // created.
    held_ = true;
    if (refused) {
        // Never half-locked.
        release();
        return false;
    }
    xcb_flush(c);
    return true;
}

void PointerLock::release()
{
    // When nothing is held, no barriers are recorded and there is nothing to delete.
    if (!held_)
        return;
    held_ = false;
    xcb_connection_t* c = xcb::qtConnection();
    if (c) {
        for (const std::uint32_t id : barriers_)
            xcb_xfixes_delete_pointer_barrier(c, id);
        xcb_flush(c);
    }
    barriers_.clear();
}

} // namespace mirovex::platform
