/*
 * Watches the X server on a connection of its own and turns its events into flags that take(),
 * takeMotion() and quiet() read and clear. The constructor finds the root of the display's screen
 * and subscribes to each of DAMAGE, XFIXES compositor-selection changes, RandR, root structure
 * changes and XInput2 raw motion that the server offers. It then hands the socket to a
 * QSocketNotifier whose reads call readEvents() and emit activity(). readEvents() only sets
 * pending flags; take() is where damage is fetched and where the probe is started and timed out.
 * Once followStream() is given a stream, the stream's generation replaces the X server's reports
 * and its frames drive activity().
 */
#include "platform/screendamage.h"

#include "platform/pipewirestream.h"
#include "platform/xcbutil.h"

#include <QByteArray>
#include <QSocketNotifier>

#include <xcb/damage.h>
#include <xcb/randr.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>

#include <chrono>
#include <cstdio>

namespace mirovex::platform {

namespace {
using Clock = std::chrono::steady_clock;
// Long enough for a loaded machine and a compositor's next paint.
constexpr auto kProbeWait = std::chrono::seconds(3);
} // namespace

// All of the watcher's state. readEvents() sets the pending flags and take() or takeMotion()
// clears them, while broken, refused, probing and probeWanted together decide trusted().
struct ScreenDamage::Impl {
    xcb_connection_t* conn = nullptr;
    xcb_window_t root = 0;
    QSize rootSize;
    int screenNumber = 0;
    // Each event base is the extension's first_event as the server gave it, so event types are
    // compared as base plus the extension's own event number; xinputOpcode is a major opcode,
    // matched against a generic event's extension field instead.
    uint8_t damageEvent = 0, randrEvent = 0, xfixesEvent = 0, xinputOpcode = 0;
    bool haveDamage = false, haveRandr = false, haveMotion = false;
    bool broken = false;  // the connection failed: never trusted again
    bool refused = false; // the probe failed: never trusted this session
    // The damage object is created on the root with the NON_EMPTY level, so a notify comes when
    // the damage turns from empty to non-empty; region receives the damage each time take()
    // subtracts it.
    xcb_damage_damage_t damage = 0;
    xcb_xfixes_region_t region = 0;

    bool damagePending = false;
    bool allPending = true; // the first question always gets everything
    bool motion = false;

    // The probe: a window of one pixel, mapped and waited for.
    xcb_window_t probe = 0;
    // probeRect is the one-pixel square at the root's bottom-right corner, and probeDeadline lies
    // kProbeWait after the probe was mapped.
    QRect probeRect;
    Clock::time_point probeDeadline;
    bool probing = false;
    bool probeWanted = true; // made when first asked, not before anything is mirrored

    QSocketNotifier* notifier = nullptr;

    const PipeWireStream* stream = nullptr;
    quint64 streamSeen = 0; // the stream's generation last taken
    QPoint streamPointer;
    bool streamPointerKnown = false;

    // True when the stream has delivered a picture that take() has not yet counted; always false
    // with no stream.
    bool streamNews() const { return stream && stream->generation() != streamSeen; }

    ~Impl()
    {
        // Disconnecting lets the server free the damage object, the region and any probe window
        // made on this connection.
        if (conn)
            xcb_disconnect(conn);
    }

    void say(const char* why)
    {
        std::fprintf(stderr, "Mirovex: %s; every frame is copied whole\n", why);
    }

    // Reports only the first failure; later calls return at once, so a lost connection prints one
    // line however many paths notice it.
    void fail(const char* why)
    {
        if (broken)
            return;
        broken = true;
        say(why);
    }

    // With no probe window this only clears probing; after it, a late report over the corner pixel
    // changes nothing.
    void endProbe()
    {
        if (probe) {
            xcb_destroy_window(conn, probe);
            xcb_flush(conn);
            probe = 0;
        }
        probing = false;
    }

    // Any earlier probe is removed first, so a repeat request restarts the deadline. Without
    // damage, or once broken or refused, nothing is mapped and probing stays false, which leaves
    // trusted() false for good.
    void startProbe()
    {
        endProbe();
        if (broken || refused || !haveDamage)
            return;
        // The corner pixel's own colour: mapping the window changes nothing
        // anybody sees, but the server reports the area as drawn.
        const int16_t x = int16_t(rootSize.width() - 1), y = int16_t(rootSize.height() - 1);
        // Reads the corner's single pixel; when the reply is missing or shorter than four bytes,
        // the window's background stays 0.
        xcb::Reply<xcb_get_image_reply_t> px(
            xcb_get_image_reply(conn, xcb_get_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP, root, x, y, 1, 1, ~0u), nullptr));
        uint32_t colour = 0;
        if (px && xcb_get_image_data_length(px.get()) >= 4) {
            const uint8_t* b = xcb_get_image_data(px.get());
            colour = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16;
        }
        probe = xcb_generate_id(conn);
        // The values follow the mask's bit order: background pixel first, then override-redirect
        // 1, so no window manager takes over the probe window.
        const uint32_t values[] = {colour, 1};
        xcb_create_window(conn, XCB_COPY_FROM_PARENT, probe, root, x, y, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(conn, probe);
        xcb_flush(conn);
        // Example: on a 1920 by 1080 root the probe sits at (1919, 1079), and any reported area
        // that touches that pixel ends it.
        probeRect = QRect(x, y, 1, 1);
        probeDeadline = Clock::now() + kProbeWait;
        probing = true;
    }

    // Called with each notify's area in readEvents() and with the fetched region's extents in
    // take().
    void probeSeen(const QRect& drawn)
    {
        if (probing && drawn.intersects(probeRect))
            endProbe();
    }
};

ScreenDamage::ScreenDamage(QObject* parent) : QObject(parent), d(std::make_unique<Impl>())
{
    int number = 0;
    d->conn = xcb_connect(nullptr, &number);
    if (xcb_connection_has_error(d->conn)) {
        d->fail("cannot watch the screen for changes");
        return;
    }
    d->screenNumber = number;
    auto it = xcb_setup_roots_iterator(xcb_get_setup(d->conn));
    // xcb_connect fills number with the screen named in $DISPLAY; the loop steps the roots
    // iterator that many times, and a number beyond the listed screens fails the watcher.
    for (int i = 0; i < number && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        d->fail("cannot watch the screen for changes");
        return;
    }
    d->root = it.data->root;
    d->rootSize = QSize(it.data->width_in_pixels, it.data->height_in_pixels);

    // Prefetching all four sends the extension queries together, so the xcb_get_extension_data
    // calls below wait for one round trip rather than four.
    xcb_prefetch_extension_data(d->conn, &xcb_damage_id);
    xcb_prefetch_extension_data(d->conn, &xcb_xfixes_id);
    xcb_prefetch_extension_data(d->conn, &xcb_randr_id);
    xcb_prefetch_extension_data(d->conn, &xcb_input_id);

    const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(d->conn, &xcb_xfixes_id);
    const xcb_query_extension_reply_t* dmg = xcb_get_extension_data(d->conn, &xcb_damage_id);
    if (fixes && fixes->present && dmg && dmg->present) {
        // Both versions must be asked before the requests are used.
        xcb::Reply<xcb_xfixes_query_version_reply_t> fv(
            xcb_xfixes_query_version_reply(d->conn, xcb_xfixes_query_version(d->conn, 5, 0), nullptr));
        xcb::Reply<xcb_damage_query_version_reply_t> dv(
            xcb_damage_query_version_reply(d->conn, xcb_damage_query_version(d->conn, 1, 1), nullptr));
        // Regions need XFIXES 2. When either version reply is missing, damage stays off and every
        // take() answers everything.
        if (fv && dv && fv->major_version >= 2) {
            d->damageEvent = dmg->first_event;
            d->xfixesEvent = fixes->first_event;
            d->damage = xcb_generate_id(d->conn);
            xcb_damage_create(d->conn, d->damage, d->root, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            d->region = xcb_generate_id(d->conn);
            xcb_xfixes_create_region(d->conn, d->region, 0, nullptr);
            d->haveDamage = true;
            // A compositor starting or stopping repaints everything its own
            // way; the probe must show again that its drawing reaches us.
            const QByteArray cm = "_NET_WM_CM_S" + QByteArray::number(d->screenNumber);
            // When no atom comes back (zero), the selection watch is skipped and only the initial
            // probe vouches for damage.
            if (const xcb_atom_t sel = xcb::atom(d->conn, cm.constData()))
                xcb_xfixes_select_selection_input(d->conn, d->root, sel,
                                                  XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                                      XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                                      XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        }
    }
    if (!d->haveDamage)
        d->say("the X server does not report screen changes (no DAMAGE extension)");

    // Monitors and the root's size: pixels move without being drawn.
    const uint32_t rootMask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // Structure notify on the root brings ConfigureNotify on a resize, which readEvents() uses to
    // keep rootSize current for the probe's corner.
    xcb_change_window_attributes(d->conn, d->root, XCB_CW_EVENT_MASK, &rootMask);
    if (const auto* rr = xcb_get_extension_data(d->conn, &xcb_randr_id); rr && rr->present) {
        xcb::Reply<xcb_randr_query_version_reply_t> rv(
            xcb_randr_query_version_reply(d->conn, xcb_randr_query_version(d->conn, 1, 5), nullptr));
        // Any version reply turns RandR on; screen, CRTC and output changes all mark everything as
        // changed.
        if (rv) {
            d->randrEvent = rr->first_event;
            d->haveRandr = true;
            xcb_randr_select_input(d->conn, d->root,
                                   XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                       XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
        }
    }

    // Pointer motion anywhere, without taking it from anyone.
    if (const auto* xi = xcb_get_extension_data(d->conn, &xcb_input_id); xi && xi->present) {
        xcb::Reply<xcb_input_xi_query_version_reply_t> iv(
            xcb_input_xi_query_version_reply(d->conn, xcb_input_xi_query_version(d->conn, 2, 0), nullptr));
        if (iv && iv->major_version >= 2) {
            // The XI2 event mask as it is laid out on the wire: the header with a mask length of
            // 1, followed directly by one 32-bit mask word.
            struct {
                xcb_input_event_mask_t head;
                uint32_t mask;
            } sel{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_MOTION};
            // The checked request brings the server's answer here; haveMotion stays false when the
            // server refuses the selection.
            xcb::Reply<xcb_generic_error_t> err(
                xcb_request_check(d->conn, xcb_input_xi_select_events_checked(d->conn, d->root, 1, &sel.head)));
            d->xinputOpcode = xi->major_opcode;
            d->haveMotion = !err;
        }
    }
    xcb_flush(d->conn);
    // Catches any request above that broke the connection before a notifier is made for it.
    if (xcb_connection_has_error(d->conn)) {
        d->fail("lost the connection that watches the screen");
        return;
    }

    d->notifier = new QSocketNotifier(xcb_get_file_descriptor(d->conn), QSocketNotifier::Read, this);
    // activity() fires on every readable socket, even when the events drained set no flag.
    connect(d->notifier, &QSocketNotifier::activated, this, [this] {
        readEvents();
        emit activity();
    });
}

ScreenDamage::~ScreenDamage()
{
    // The probe is destroyed only over a working connection; Impl's destructor then disconnects.
    if (d->conn && !d->broken)
        d->endProbe();
}

bool ScreenDamage::trusted() const
{
    if (d->stream)
        return true;
    // With a stream the answer is always true. Otherwise there must be no probe in flight and none
    // still to start; since probeWanted starts true, nothing is trusted until the first take() has
    // mapped a probe and its report has come back.
    return d->haveDamage && !d->broken && !d->refused && !d->probing && !d->probeWanted;
}

// A stream counts as reporting motion because its cursor data sets the motion flag on frames.
bool ScreenDamage::reportsMotion() const { return d->stream || (d->haveMotion && !d->broken); }

// Drops the signals from the previous stream and marks everything as changed once. It starts from
// the new stream's current generation, so only later pictures count as news.
void ScreenDamage::followStream(const PipeWireStream* stream)
{
    if (d->stream)
        disconnect(d->stream, nullptr, this, nullptr);
    d->stream = stream;
    d->allPending = true;
    if (stream) {
        d->streamSeen = stream->generation();
        connect(stream, &PipeWireStream::frameArrived, this, [this] {
            // The pointer's news ride on the frames' buffers.
            QPoint p;
            const bool known = d->stream && d->stream->pointer(&p);
            // Motion is flagged only when the position, or whether it is known at all, changes; a
            // frame with the same pointer still fires activity().
            if (known != d->streamPointerKnown || p != d->streamPointer) {
                d->streamPointer = p;
                d->streamPointerKnown = known;
                d->motion = true;
            }
            emit activity();
        });
        // Clears the pointer when the stream dies, so streamNews() and take() stop reading a
        // destroyed object.
        connect(stream, &QObject::destroyed, this, [this] { d->stream = nullptr; });
    }
}

void ScreenDamage::readEvents()
{
    if (d->broken)
        return;
    while (xcb_generic_event_t* e = xcb_poll_for_event(d->conn)) {
        // The high bit marks events sent with SendEvent; masking it lets those match as well.
        const uint8_t type = e->response_type & 0x7f;
        if (d->haveDamage && type == d->damageEvent + XCB_DAMAGE_NOTIFY) {
            const auto* n = reinterpret_cast<const xcb_damage_notify_event_t*>(e);
            // Only a flag is set here; take() fetches the area later, but the notify's area is
            // checked against the probe at once.
            d->damagePending = true;
            d->probeSeen(QRect(n->area.x, n->area.y, n->area.width, n->area.height));
        } else if (d->haveDamage && type == d->xfixesEvent + XCB_XFIXES_SELECTION_NOTIFY) {
            // The compositor selection changed owner: everything counts as changed and the next
            // take() maps a fresh probe, so damage is not believed until it reports again.
            d->allPending = true;
            d->probeWanted = true;
        } else if (d->haveRandr && (type == d->randrEvent + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                                    type == d->randrEvent + XCB_RANDR_NOTIFY)) {
            d->allPending = true;
        } else if (type == XCB_CONFIGURE_NOTIFY) {
            const auto* c = reinterpret_cast<const xcb_configure_notify_event_t*>(e);
            if (c->window == d->root) {
                d->allPending = true;
                d->rootSize = QSize(c->width, c->height);
            }
        } else if (type == XCB_GE_GENERIC) {
            // XI2 raw motion arrives as a generic event; any generic event of the input extension
            // is taken as motion.
            const auto* g = reinterpret_cast<const xcb_ge_generic_event_t*>(e);
            if (g->extension == d->xinputOpcode)
                d->motion = true;
        }
        std::free(e);
    }
    if (xcb_connection_has_error(d->conn)) {
        d->fail("lost the connection that watches the screen");
        if (d->notifier)
            d->notifier->setEnabled(false);
    }
}

ScreenDamage::Changes ScreenDamage::take(int maxRects)
{
    Changes out;
    readEvents();
    if (d->stream) {
        // What the X server says was drawn is not on the stream's picture.
        d->damagePending = false;
        // Only the all flag is used with a stream. It is set when a picture came since the last
        // call or everything was marked, and the generation is then brought up to date.
        out.all = d->allPending || d->streamNews();
        d->streamSeen = d->stream->generation();
        d->allPending = false;
        return out;
    }
    // The first call, and the first after a compositor change, maps the probe; until the probe's
    // report arrives, trusted() is false and the answer is everything.
    if (d->probeWanted) {
        d->probeWanted = false;
        d->startProbe();
    }
    if (!d->broken && d->haveDamage && d->damagePending) {
        d->damagePending = false;
        // Moves what was drawn into our region and empties the damage, so the
        // next drawing is reported again.
        xcb_damage_subtract(d->conn, d->damage, XCB_NONE, d->region);
        xcb::Reply<xcb_xfixes_fetch_region_reply_t> r(
            xcb_xfixes_fetch_region_reply(d->conn, xcb_xfixes_fetch_region(d->conn, d->region), nullptr));
        if (!r) {
            // A failed fetch marks the connection broken, so trusted() stays false from then on.
            d->fail("the X server stopped reporting screen changes");
        } else {
            const int n = xcb_xfixes_fetch_region_rectangles_length(r.get());
            const xcb_rectangle_t* rects = xcb_xfixes_fetch_region_rectangles(r.get());
            const QRect extents(r->extents.x, r->extents.y, r->extents.width, r->extents.height);
            // The extents cover every rectangle, so the probe is tested once instead of once per
            // rectangle.
            d->probeSeen(extents);
            out.reported = n;
            // Example: with maxRects 32, 500 reported rectangles come back as one extents
            // rectangle with reported 500, while 20 come back as 20.
            if (n > maxRects) {
                // A storm: one rectangle around it all, never a loop over it.
                out.rects.append(extents);
            } else {
                out.rects.reserve(n);
                for (int i = 0; i < n; ++i)
                    out.rects.append(QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height));
            }
        }
    }
    // A probe still unseen after kProbeWait refuses damage for the rest of the session, and every
    // later answer is everything.
    if (d->probing && Clock::now() > d->probeDeadline) {
        d->endProbe();
        d->refused = true;
        d->say("changes on the screen are not reported reliably here");
    }
    out.all = d->allPending || !trusted();
    d->allPending = false;
    // Rectangles are dropped whenever all is set; the damage fetched above has still been cleared
    // on the server.
    if (out.all)
        out.rects.clear();
    return out;
}

bool ScreenDamage::takeMotion()
{
    // Drains events first, so motion that came in since the notifier last fired still counts.
    readEvents();
    const bool moved = d->motion;
    d->motion = false;
    return moved;
}

bool ScreenDamage::quiet()
{
    readEvents();
    if (d->stream)
        return !d->streamNews() && !d->allPending && !d->motion;
    // A broken connection fires no activity(), and a probe's deadline passes without any event, so
    // both of these answer false.
    return !d->broken && !d->damagePending && !d->allPending && !d->motion && !d->probing;
}

void ScreenDamage::invalidate() { d->allPending = true; }

} // namespace mirovex::platform
