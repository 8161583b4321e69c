/*
 * Small desktop queries and requests made on Qt's own xcb connection: whether a compositor owns
 * its selection, which window the root names active, asking the window manager to activate a
 * window, and suspending the screen saver. Each one answers false or 0 when there is no connection
 * or the atom is missing.
 */
#include "platform/desktopstate.h"

#include "platform/xcbutil.h"

#include <QByteArray>
#include <QGuiApplication>

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace mirovex::platform {

namespace {
using xcb::Reply;
using xcb::atom;
using xcb::qtConnection;
using xcb::rootWindow;

// Qt's screen number for its default screen: the selection names carry it.
int defaultScreenNumber()
{
    const QByteArray display = qgetenv("DISPLAY");
    const int dot = display.lastIndexOf('.');
    const int colon = display.lastIndexOf(':');
    // For example, "localhost:10.0" gives 0 and ":1.2" gives 2.
    return dot > colon && colon >= 0 ? display.mid(dot + 1).toInt() : 0;
}
} // namespace

bool compositorRunning()
{
    xcb_connection_t* c = qtConnection();
    if (!c)
        return false;
    const xcb_atom_t sel = atom(c, ("_NET_WM_CM_S" + QByteArray::number(defaultScreenNumber())).constData());
    if (sel == XCB_ATOM_NONE)
        return false;
    Reply<xcb_get_selection_owner_reply_t> r(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, sel), nullptr));
    // Any owner counts as running. A failed reply counts as not running.
    return r && r->owner != XCB_WINDOW_NONE;
}

bool requestActivation(std::uint32_t window)
{
    xcb_connection_t* c = qtConnection();
    if (!c || !window)
        return false;
    const xcb_atom_t type = atom(c, "_NET_ACTIVE_WINDOW");
    if (type == XCB_ATOM_NONE)
        return false;
    // Value-initialised, so the unused data words are sent as zero.
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = window;
    e.type = type;
    e.data.data32[0] = 2; // a pager: the presenter asked for it
    e.data.data32[1] = XCB_CURRENT_TIME;
    // The message goes to the root with substructure masks so the window manager receives it. True
    // only means it was sent, not that the window was activated.
    xcb_send_event(c, 0, rootWindow(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
    xcb_flush(c);
    return true;
}

std::uint32_t activeWindow()
{
    xcb_connection_t* c = qtConnection();
    if (!c)
        return 0;
    const xcb_atom_t prop = atom(c, "_NET_ACTIVE_WINDOW");
    if (prop == XCB_ATOM_NONE)
        return 0;
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
        c, xcb_get_property(c, 0, rootWindow(c), prop, XCB_ATOM_WINDOW, 0, 1), nullptr));
    // Exactly one 32-bit item is asked for; fewer than 4 bytes means no window is named.
    if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) < 4)
        return 0;
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
}

bool ScreenSaverHold::set(bool held)
{
    // An unchanged request returns true without asking the server.
    if (held == held_)
        return true;
    held_ = held;
    xcb_connection_t* c = qtConnection();
    if (!c)
        return false;
    // A request of an extension the server lacks (XWayland has no screen
    // saver) closes the whole connection: asked only where it exists.
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_screensaver_id);
    if (!ext || !ext->present)
        return false;
    Reply<xcb_screensaver_query_version_reply_t> v(
        xcb_screensaver_query_version_reply(c, xcb_screensaver_query_version(c, 1, 1), nullptr));
    // Suspend came with version 1.1 of the extension.
    if (!v || (v->server_major_version == 1 && v->server_minor_version < 1))
        return false;
    // The checked form waits for the server's verdict, so an error returns false instead of
    // arriving later as an event.
    const bool ok = !xcb_request_check(c, xcb_screensaver_suspend_checked(c, held ? 1 : 0));
    xcb_flush(c);
    return ok;
}

} // namespace mirovex::platform
