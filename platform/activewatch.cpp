/*
 * Follows the root window's _NET_ACTIVE_WINDOW property on Qt's own xcb connection: the
 * constructor adds property changes to the root's event mask and installs a native event filter,
 * and the filter queues a `changed` signal carrying the active window read afresh. Without a
 * connection the filter is never installed and no signal comes. `frameRect` walks a window's
 * ancestors to the one just below the root and returns that window's geometry.
 */
#include "platform/activewatch.h"

#include "platform/desktopstate.h"
#include "platform/xcbutil.h"

#include <QCoreApplication>

namespace mirovex::platform {

struct ActiveWindowWatch::Filter : QAbstractNativeEventFilter {
    ActiveWindowWatch* owner = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_atom_t active = XCB_ATOM_NONE;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        auto* e = static_cast<xcb_generic_event_t*>(message);
        // The 0x7f mask drops the bit that marks events sent with SendEvent, so those notifies are
        // taken like any other.
        if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
        // Queued, so the signal fires from the event loop after Qt has finished with this event;
        // the window is read again through activeWindow() rather than taken from the event.
        if (p->window == root && p->atom == active)
            QMetaObject::invokeMethod(owner, [o = owner] { emit o->changed(activeWindow()); }, Qt::QueuedConnection);
        // Qt may watch root properties too: the event goes on.
        return false;
    }
};

ActiveWindowWatch::ActiveWindowWatch(QObject* parent) : QObject(parent), filter_(std::make_unique<Filter>())
{
    filter_->owner = this;
    xcb_connection_t* c = xcb::qtConnection();
    if (!c)
        return;
    filter_->root = xcb::rootWindow(c);
    filter_->active = xcb::atom(c, "_NET_ACTIVE_WINDOW");
    // Our connection's mask on the root, with property changes added: what
    // Qt selected there stays.
    xcb::Reply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, filter_->root), nullptr));
    // If the attribute query fails, only property changes are selected.
    const std::uint32_t mask = (a ? a->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, filter_->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    QCoreApplication::instance()->installNativeEventFilter(filter_.get());
}

ActiveWindowWatch::~ActiveWindowWatch()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(filter_.get());
}

std::optional<QRect> frameRect(std::uint32_t window)
{
    xcb_connection_t* c = xcb::qtConnection();
    if (!c || !window)
        return std::nullopt;
    const xcb_window_t root = xcb::rootWindow(c);
    xcb_window_t w = window;
    // At most eight steps up. For a client inside a frame, the first query gives the frame and the
    // second finds the root as its parent, so the frame's rectangle is measured.
    for (int depth = 0; depth < 8; ++depth) {
        xcb::Reply<xcb_query_tree_reply_t> t(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
        if (!t)
            return std::nullopt;
        if (t->parent == root || t->parent == XCB_WINDOW_NONE)
            break;
        w = t->parent;
    }
    xcb::Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
    if (!g)
        return std::nullopt;
    // Geometry is relative to the parent; for a child of the root, that is root coordinates.
    return QRect(g->x, g->y, g->width, g->height);
}

} // namespace mirovex::platform
