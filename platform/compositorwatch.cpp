/*
 * Tracks whether a compositing manager runs. The constructor reads the state once with
 * compositorRunning(), then asks XFixes on Qt's connection to report every owner change of
 * _NET_WM_CM_S<screen>. The filter turns each such event into a queued check(), which reads the
 * state again and emits `changed` only when it differs from `running_`. Without a connection,
 * XFixes or the atom, `running_` keeps its first reading and no signal comes.
 */
#include "platform/compositorwatch.h"

#include "platform/desktopstate.h"
#include "platform/xcbutil.h"

#include <QCoreApplication>

#include <xcb/xfixes.h>

namespace mirovex::platform {

struct CompositorWatch::Filter : QAbstractNativeEventFilter {
    CompositorWatch* owner = nullptr;
    // Zero until setup succeeds; while it is zero the filter lets everything pass.
    std::uint8_t notifyType = 0;
    xcb_atom_t selection = XCB_ATOM_NONE;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t" || notifyType == 0)
            return false;
        auto* e = static_cast<xcb_generic_event_t*>(message);
        if ((e->response_type & 0x7f) != notifyType)
            return false;
        auto* n = reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(e);
        if (n->selection != selection)
            return false;
        // Qt watches selections of its own (the clipboard): ours goes no
        // further, others pass.
        QMetaObject::invokeMethod(owner, [o = owner] { o->check(); }, Qt::QueuedConnection);
        return true;
    }
};

CompositorWatch::CompositorWatch(QObject* parent) : QObject(parent), filter_(std::make_unique<Filter>())
{
    filter_->owner = this;
    running_ = compositorRunning();
    xcb_connection_t* c = xcb::qtConnection();
    if (!c)
        return;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!ext || !ext->present)
        return;
    // XFixes requests are used only after the version exchange succeeds; a failed exchange leaves
    // the watch unset.
    xcb::Reply<xcb_xfixes_query_version_reply_t> v(
        xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
    if (!v)
        return;
    // The selection's name carries the screen number of $DISPLAY.
    const QByteArray display = qgetenv("DISPLAY");
    const int dot = display.lastIndexOf('.'), colon = display.lastIndexOf(':');
    // ":0.1" gives screen 1. ":0" has no dot and gives 0. In "host.lan:0" the dot comes before the
    // colon, which also gives 0.
    const int screen = dot > colon && colon >= 0 ? display.mid(dot + 1).toInt() : 0;
    filter_->selection = xcb::atom(c, ("_NET_WM_CM_S" + QByteArray::number(screen)).constData());
    if (filter_->selection == XCB_ATOM_NONE)
        return;
    // Extension events are numbered from the extension's first event code.
    filter_->notifyType = std::uint8_t(ext->first_event + XCB_XFIXES_SELECTION_NOTIFY);
    // Covers a new owner, the owner window being destroyed and the owning client closing, so
    // starting and stopping are both seen.
    xcb_xfixes_select_selection_input(c, xcb::rootWindow(c), filter_->selection,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    xcb_flush(c);
    QCoreApplication::instance()->installNativeEventFilter(filter_.get());
}

CompositorWatch::~CompositorWatch()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(filter_.get());
}

void CompositorWatch::check()
{
    const bool now = compositorRunning();
    // Repeated notifies that leave the answer unchanged emit nothing.
    if (now == running_)
        return;
    running_ = now;
    emit changed(now);
}

} // namespace mirovex::platform
