/*
 * Lets a clipboard manager keep a copied picture, working on a connection of its own. It checks
 * that CLIPBOARD_MANAGER has an owner, creates a hidden input-only window and gets a server
 * timestamp from a property write. It then takes CLIPBOARD at that time and asks the manager to
 * convert SAVE_TARGETS. Next it serves TARGETS and image/png requests until the manager replies,
 * the clipboard is taken over, or `timeoutMs` passes. One clock bounds both waits.
 */
#include "platform/clipboardhandover.h"

#include "platform/xcbutil.h"

#include <QElapsedTimer>

#include <poll.h>

#include <cstring>

namespace mirovex::platform {

namespace {

// Replies to a selection request with a SelectionNotify sent to the requestor; a `property` of
// NONE tells it the request was refused.
void answer(xcb_connection_t* c, const xcb_selection_request_event_t& req, xcb_atom_t property)
{
    xcb_selection_notify_event_t n;
    std::memset(&n, 0, sizeof n);
    n.response_type = XCB_SELECTION_NOTIFY;
    n.time = req.time;
    n.requestor = req.requestor;
    n.selection = req.selection;
    n.target = req.target;
    n.property = property;
    xcb_send_event(c, false, req.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
}

} // namespace

HandOver handClipboardToManager(const QByteArray& png, int timeoutMs)
{
    xcb::Connection conn;
    if (!conn.ok())
        return HandOver::Failed;
    xcb_connection_t* c = conn.get();
    const xcb_atom_t manager = conn.atom("CLIPBOARD_MANAGER");
    const xcb_atom_t clipboard = conn.atom("CLIPBOARD");
    const xcb_atom_t saveTargets = conn.atom("SAVE_TARGETS");
    const xcb_atom_t targets = conn.atom("TARGETS");
    const xcb_atom_t pngType = conn.atom("image/png");
    const xcb_atom_t result = conn.atom("MIROVEX_SAVE_TARGETS");
    xcb::Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, manager), nullptr));
    if (!owner || owner->owner == XCB_WINDOW_NONE)
        return HandOver::NoManager;

    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // The window is never mapped. It selects property changes so that our own write comes back as
    // a PropertyNotify carrying a timestamp.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, conn.root(), -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    // A property write gives us a server time to own the selection at.
    xcb_change_property(c, XCB_PROP_MODE_APPEND, window, result, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(c);
    xcb_timestamp_t now = XCB_CURRENT_TIME;
    QElapsedTimer clock;
    clock.start();
    // If the clock runs out first, `now` stays XCB_CURRENT_TIME and the selection is taken with
    // that.
    while (now == XCB_CURRENT_TIME && clock.elapsed() < timeoutMs) {
        xcb::Reply<xcb_generic_event_t> e(xcb_wait_for_event(c));
        // A null event here means the connection has broken.
        if (!e)
            return HandOver::Failed;
        if ((e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY)
            now = reinterpret_cast<xcb_property_notify_event_t*>(e.get())->time;
    }
    xcb_set_selection_owner(c, window, clipboard, now);
    xcb_convert_selection(c, window, manager, saveTargets, result, now);
    xcb_flush(c);

    // A picture larger than one request could not be served whole; the
    // manager then gets a refusal for it.
    const std::uint64_t maxBytes = std::uint64_t(xcb_get_maximum_request_length(c)) * 4 - 64;
    // Stays TimedOut when the loop ends because the clock ran out. The byte cap above converts the
    // maximum request length from 4-byte units to bytes and leaves 64 for the request header, for
    // example 262143 units give 1048508 bytes.
    HandOver outcome = HandOver::TimedOut;
    const int fd = xcb_get_file_descriptor(c);
    while (clock.elapsed() < timeoutMs) {
        xcb::Reply<xcb_generic_event_t> e(xcb_poll_for_event(c));
        if (!e) {
            if (xcb_connection_has_error(c))
                return HandOver::Failed;
            // Nothing is queued, so the loop sleeps on the socket until data arrives or the
            // remaining time passes. The wait is at least 1 ms so that the loop does not spin.
            pollfd p{fd, POLLIN, 0};
            ::poll(&p, 1, int(std::max<qint64>(1, timeoutMs - clock.elapsed())));
            continue;
        }
        const int type = e->response_type & 0x7f;
        if (type == XCB_SELECTION_REQUEST) {
            const auto& req = *reinterpret_cast<xcb_selection_request_event_t*>(e.get());
            // A requestor that names no property gets the reply in a property named after the
            // target, as old clients expect.
            const xcb_atom_t property = req.property == XCB_ATOM_NONE ? req.target : req.property;
            xcb_atom_t served = XCB_ATOM_NONE;
            if (req.selection == clipboard && req.target == targets) {
                const xcb_atom_t list[] = {targets, pngType};
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, req.requestor, property, XCB_ATOM_ATOM, 32, 2, list);
                served = property;
            } else if (req.selection == clipboard && req.target == pngType && std::uint64_t(png.size()) <= maxBytes) {
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, req.requestor, property, pngType, 8,
                                    std::uint32_t(png.size()), png.constData());
                served = property;
            }
            // Every request gets an answer, refused ones included, so no requestor is left
            // waiting.
            answer(c, req, served);
            xcb_flush(c);
        } else if (type == XCB_SELECTION_NOTIFY) {
            const auto& n = *reinterpret_cast<xcb_selection_notify_event_t*>(e.get());
            // The manager's own answer to SAVE_TARGETS. NONE means it did not save.
            if (n.selection == manager) {
                outcome = n.property == XCB_ATOM_NONE ? HandOver::Failed : HandOver::Saved;
                break;
            }
        } else if (type == XCB_SELECTION_CLEAR) {
            // The manager (or anyone) took the clipboard: nothing left to give.
            outcome = HandOver::Saved;
            break;
        }
    }
    // Destroying the owner window also gives up any CLIPBOARD ownership that is still held.
    xcb_destroy_window(c, window);
    xcb_flush(c);
    return outcome;
}

} // namespace mirovex::platform
