/*
 * Reads other programs' top-level windows from the X server over connections of its own.
 * listWindows takes the window manager's client list, or without one the root's children that
 * carry WM_STATE, and reads each with readWindow: title, class, process, state flags,
 * resizability, desktop, icon and frame. isApplicationWindow then filters such a list by type,
 * taskbar flag, our own process and desktop. WindowTracker follows one window: it selects
 * structure and property events at construction, and each look() drains them, reading the window
 * again only after an event or after enough quiet looks, else returning its last result.
 */
#include "platform/windowlist.h"

#include "platform/windowread.h"
#include "platform/xcbutil.h"

#include <QFileInfo>
#include <QHash>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace mirovex::platform {

namespace {

using xcb::Connection;
using xcb::Reply;

// No icon side beyond this is believed, and no property beyond this is read.
constexpr std::uint32_t kMaxIconSide = 1024;
// A count of 32-bit values, not bytes: the largest _NET_WM_ICON read.
constexpr std::uint32_t kMaxIconLongs = 1u << 20;
// Even without events, a followed window is looked at again this often.
constexpr int kRecheckLooks = 30;

} // namespace

namespace detail {

// An empty string when the name cannot be had; readWindow then takes a pid only from windows that
// name no machine.
QString hostName()
{
    char buf[256] = {};
    // The buffer is zeroed and one byte is held back, so a truncated name still ends in a NUL.
    if (::gethostname(buf, sizeof buf - 1) != 0)
        return {};
    return QString::fromLocal8Bit(buf);
}

// Both properties list left, right, top, bottom, while QMargins takes left, top, right, bottom,
// hence the index order e[0], e[2], e[1], e[3]. A frame with any side of 4096 or more is ignored
// as a whole; a shadow's sides are clamped to 4096 instead.
Decoration decoration(Connection& c, xcb_window_t w)
{
    Decoration d;
    // A frame of the window manager's around it...
    if (const auto e = c.longs(w, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL, 4); e.size() == 4 && e[0] < 4096 &&
                                                                              e[1] < 4096 && e[2] < 4096 && e[3] < 4096)
        d.wmFrame = QMargins(int(e[0]), int(e[2]), int(e[1]), int(e[3]));
    // ...or a shadow of its own inside it, which nobody counts as the window.
    if (const auto e = c.longs(w, "_GTK_FRAME_EXTENTS", XCB_ATOM_CARDINAL, 4); e.size() == 4) {
        const auto side = [](std::uint32_t v) { return int(std::min<std::uint32_t>(v, 4096)); };
        d.shadow = QMargins(side(e[0]), side(e[2]), side(e[1]), side(e[3]));
    }
    return d;
}

// Both requests go out before either reply is read, so the two cost one round trip. The client
// area in root coordinates is grown by the frame, then shrunk by the shadow unless that would
// leave nothing. Example: a window at (100,50), 800x600, with a frame of 2, 24, 2, 2 gives
// (98,26), 804x626.
std::optional<QRect> frameBounds(Connection& c, xcb_window_t w, const Decoration& d)
{
    xcb_connection_t* x = c.get();
    auto geo = xcb_get_geometry(x, w);
    auto tr = xcb_translate_coordinates(x, w, c.root(), 0, 0);
    Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(x, geo, nullptr));
    Reply<xcb_translate_coordinates_reply_t> t(xcb_translate_coordinates_reply(x, tr, nullptr));
    if (!g || !t)
        return std::nullopt;
    QRect r = QRect(t->dst_x, t->dst_y, g->width, g->height).marginsAdded(d.wmFrame);
    const QRect inner = r.marginsRemoved(d.shadow);
    if (inner.width() > 0 && inner.height() > 0)
        r = inner;
    return r;
}

std::optional<QRect> frameBounds(Connection& c, xcb_window_t w) { return frameBounds(c, w, decoration(c, w)); }


std::optional<WindowInfo> readWindow(Connection& c, xcb_window_t w, const QString& host, bool withIcon)
{
    xcb_connection_t* x = c.get();
    Reply<xcb_get_window_attributes_reply_t> attrs(
        xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, w), nullptr));
    if (!attrs)
        return std::nullopt; // gone
    WindowInfo info;
    info.id = w;
    info.viewable = attrs->map_state == XCB_MAP_STATE_VIEWABLE;

    // Up to four bytes per character in UTF-8; the Latin-1 WM_NAME is only the fallback when this
    // is empty.
    QByteArray title = c.bytes(w, c.atom("_NET_WM_NAME"), c.atom("UTF8_STRING"), kMaxTitle * 4);
    info.title = QString::fromUtf8(title);
    if (info.title.isEmpty())
        info.title = QString::fromLatin1(c.bytes(w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, kMaxTitle));
    info.title.truncate(kMaxTitle);
    // WM_CLASS holds the instance, a NUL, then the class; the class is set only when a NUL is
    // found.
    const QByteArray cls = c.bytes(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 512);
    const QString instance = QString::fromLatin1(cls.left(cls.indexOf('\0')));
    if (const int nul = cls.indexOf('\0'); nul >= 0)
        info.wmClass = QString::fromLatin1(cls.mid(nul + 1)).section(QLatin1Char('\0'), 0, 0);

    const QString machine = QString::fromLatin1(c.bytes(w, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 256));
    // The pid is believed only when the window names no machine or our own host, since a pid of
    // another machine means nothing in our /proc. The executable is empty when the link cannot be
    // read.
    if (const auto pid = c.longs(w, "_NET_WM_PID", XCB_ATOM_CARDINAL, 1); pid.size() == 1 && (machine.isEmpty() || machine == host)) {
        info.pid = int(pid[0]);
        info.executable = QFileInfo(QStringLiteral("/proc/%1/exe").arg(info.pid)).symLinkTarget();
    }
    // A window that names no process (or one of another machine) still
    // names its program in WM_CLASS.
    info.program = !info.executable.isEmpty() ? info.executable : !instance.isEmpty() ? instance : info.wmClass;
    // Maximized needs both directions; partlyMaximized either one.
    int maximizedWays = 0;
    for (const std::uint32_t a : c.longs(w, "_NET_WM_STATE", XCB_ATOM_ATOM, 64)) {
        const QString n = c.atomName(a);
        if (n == QLatin1String("_NET_WM_STATE_HIDDEN"))
            info.minimized = true;
        else if (n == QLatin1String("_NET_WM_STATE_SKIP_TASKBAR"))
            info.skipTaskbar = true;
        else if (n == QLatin1String("_NET_WM_STATE_MAXIMIZED_VERT") || n == QLatin1String("_NET_WM_STATE_MAXIMIZED_HORZ"))
            ++maximizedWays;
        else if (n == QLatin1String("_NET_WM_STATE_FULLSCREEN"))
            info.fullScreen = true;
        else if (n == QLatin1String("_NET_WM_STATE_ABOVE"))
            info.above = true;
    }
    info.maximized = maximizedWays == 2;
    info.partlyMaximized = maximizedWays > 0;
    // A window whose smallest and largest sizes are one, or that the window
    // manager will not resize, keeps its size.
    if (const auto h = c.longs(w, "WM_NORMAL_HINTS", XCB_ATOM_WM_SIZE_HINTS, 18); h.size() >= 9) {
        constexpr std::uint32_t kMinSize = 16, kMaxSize = 32;
        if ((h[0] & kMinSize) && (h[0] & kMaxSize) && h[5] == h[7] && h[6] == h[8])
            info.resizable = false;
    }
    // An empty or absent list of allowed actions leaves resizable as it was.
    if (const auto actions = c.longs(w, "_NET_WM_ALLOWED_ACTIONS", XCB_ATOM_ATOM, 64); !actions.empty()) {
        const xcb_atom_t resize = c.atom("_NET_WM_ACTION_RESIZE");
        if (std::find(actions.begin(), actions.end(), resize) == actions.end())
            info.resizable = false;
    }
    if (const auto s = c.longs(w, "WM_STATE", c.atom("WM_STATE"), 2); !s.empty() && s[0] == 3)
        info.minimized = true; // IconicState
    // The prefix is dropped, so _NET_WM_WINDOW_TYPE_DOCK is stored as DOCK, the form
    // isApplicationWindow compares against.
    for (const std::uint32_t a : c.longs(w, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM, 16))
        info.types << c.atomName(a).remove(QStringLiteral("_NET_WM_WINDOW_TYPE_"));
    if (const auto d = c.longs(w, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL, 1); d.size() == 1)
        info.desktop = d[0];
    if (withIcon)
        info.icon = iconFromProperty(c.longs(w, "_NET_WM_ICON", XCB_ATOM_CARDINAL, kMaxIconLongs));
    const Decoration decor = decoration(c, w);
    info.wmFrame = decor.wmFrame;
    info.shadow = decor.shadow;
    // A window whose geometry can no longer be read is dropped as a whole.
    const auto frame = frameBounds(c, w, decor);
    if (!frame)
        return std::nullopt;
    info.frame = *frame;
    return info;
}


} // namespace detail

namespace {
using detail::frameBounds;
using detail::hostName;
using detail::readWindow;
} // namespace

// The property is a run of entries, each a width, a height and width times height ARGB pixels. The
// smallest icon at least 32 wide is wanted: its score is w - 32, while a narrower one scores 10000
// + (32 - w), so any wide enough beats any narrower one, and among the narrower the widest wins.
// Example: widths 16, 48 and 256 score 10016, 16 and 224, and 48 is taken. On equal scores the
// first is kept.
QImage iconFromProperty(const std::vector<std::uint32_t>& data)
{
    std::size_t best = 0, bestW = 0, bestH = 0;
    long bestScore = -1;
    for (std::size_t i = 0; i + 2 <= data.size();) {
        const std::uint32_t w = data[i], h = data[i + 1];
        // Sides of at most 1024 keep w * h below 2^20, and the remaining size check keeps every
        // pixel read inside data. A bad entry ends the scan, but a best found before it is still
        // used.
        if (w == 0 || h == 0 || w > kMaxIconSide || h > kMaxIconSide || data.size() - i - 2 < std::size_t(w) * h)
            break; // a damaged list ends here
        const long score = w >= 32 ? long(w) - 32 : 10000 + (32 - long(w));
        if (bestScore < 0 || score < bestScore) {
            bestScore = score;
            best = i + 2;
            bestW = w;
            bestH = h;
        }
        i += 2 + std::size_t(w) * h;
    }
    if (bestScore < 0)
        return {};
    QImage img(int(bestW), int(bestH), QImage::Format_ARGB32);
    for (std::size_t y = 0; y < bestH; ++y)
        std::memcpy(img.scanLine(int(y)), data.data() + best + y * bestW, bestW * 4);
    return img;
}


// A fresh connection for each call; an empty list when none can be opened. At most 4096 ids are
// read from the client list.
QList<WindowInfo> listWindows()
{
    Connection c;
    QList<WindowInfo> out;
    if (!c.ok())
        return out;
    std::vector<std::uint32_t> ids = c.longs(c.root(), "_NET_CLIENT_LIST", XCB_ATOM_WINDOW, 4096);
    if (ids.empty()) {
        // No window manager: the root's children that are client windows.
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c.get(), xcb_query_tree(c.get(), c.root()), nullptr));
        if (tree) {
            const xcb_window_t* kids = xcb_query_tree_children(tree.get());
            for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
                if (!c.longs(kids[i], "WM_STATE", c.atom("WM_STATE"), 2).empty())
                    ids.push_back(kids[i]);
        }
    }
    const QString host = hostName();
    for (const std::uint32_t id : ids)
        if (auto info = readWindow(c, id, host, true))
            out.append(std::move(*info));
    return out;
}

// Not an application: a window kept off the taskbar, one of our own process (only when ourPid is
// positive), or one whose types include any in the list. Otherwise it counts when either desktop
// is unknown (negative), when it is on every desktop (0xFFFFFFFF), or when it is on the current
// one.
bool isApplicationWindow(const WindowInfo& w, std::int64_t currentDesktop, int ourPid)
{
    static const QStringList notApplications = {
        QStringLiteral("DESKTOP"), QStringLiteral("DOCK"),          QStringLiteral("MENU"),
        QStringLiteral("DROPDOWN_MENU"), QStringLiteral("POPUP_MENU"), QStringLiteral("TOOLTIP"),
        QStringLiteral("NOTIFICATION"), QStringLiteral("SPLASH"),   QStringLiteral("COMBO"),
        QStringLiteral("DND"),
    };
    if (w.skipTaskbar || (ourPid > 0 && w.pid == ourPid))
        return false;
    for (const QString& t : w.types)
        if (notApplications.contains(t))
            return false;
    return currentDesktop < 0 || w.desktop < 0 || w.desktop == 0xFFFFFFFFLL || w.desktop == currentDesktop;
}

// -1 when there is no connection or no such property.
std::int64_t currentDesktop()
{
    Connection c;
    if (!c.ok())
        return -1;
    const auto d = c.longs(c.root(), "_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL, 1);
    return d.size() == 1 ? std::int64_t(d[0]) : -1;
}

std::optional<QRect> visibleFrameBounds(std::uint32_t window)
{
    Connection c;
    if (!c.ok())
        return std::nullopt;
    return frameBounds(c, window);
}

// dirty starts true, so the first look reads the window. looksSinceRead counts the looks answered
// from last since the last read.
struct WindowTracker::Impl {
    Connection c;
    bool watching = false;
    bool dirty = true;
    bool gone = false;
    int looksSinceRead = 0;
    Look last;
};

WindowTracker::WindowTracker(std::uint32_t window) : d(std::make_unique<Impl>()), window_(window)
{
    if (!d->c.ok()) {
        d->gone = true;
        return;
    }
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    // A checked request, so a window already destroyed marks the tracker gone at once instead of
    // failing later.
    d->gone = xcb_request_check(d->c.get(), xcb_change_window_attributes_checked(d->c.get(), window, XCB_CW_EVENT_MASK, &mask)) !=
              nullptr;
    d->watching = !d->gone;
}

WindowTracker::~WindowTracker() = default;

WindowTracker::Look WindowTracker::look()
{
    if (d->gone || xcb_connection_has_error(d->c.get()))
        return {State::Gone, {}};
    // Every queued event is drained first; any event but this window's destruction only marks the
    // state as stale.
    while (Reply<xcb_generic_event_t> e{xcb_poll_for_event(d->c.get())}) {
        const int type = e->response_type & 0x7f;
        if (type == XCB_DESTROY_NOTIFY && reinterpret_cast<xcb_destroy_notify_event_t*>(e.get())->window == window_) {
            d->gone = true;
            return {State::Gone, {}};
        }
        d->dirty = true; // moved, resized, mapped, unmapped, a property
    }
    // With kRecheckLooks at 30, looksSinceRead counts up from 0 after a read, 29 looks return the
    // cached result, and the 30th reads again.
    if (!d->dirty && ++d->looksSinceRead < kRecheckLooks)
        return d->last;
    d->dirty = false;
    d->looksSinceRead = 0;
    Connection& c = d->c;
    Reply<xcb_get_window_attributes_reply_t> attrs(
        xcb_get_window_attributes_reply(c.get(), xcb_get_window_attributes(c.get(), window_), nullptr));
    if (!attrs) {
        d->gone = true;
        return {State::Gone, {}};
    }
    bool minimized = false;
    if (const auto s = c.longs(window_, "WM_STATE", c.atom("WM_STATE"), 2); !s.empty() && s[0] == 3)
        minimized = true;
    for (const std::uint32_t a : c.longs(window_, "_NET_WM_STATE", XCB_ATOM_ATOM, 64))
        minimized = minimized || c.atomName(a) == QLatin1String("_NET_WM_STATE_HIDDEN");
    if (minimized || attrs->map_state != XCB_MAP_STATE_VIEWABLE) {
        // The frame of the last shown look is kept, so the window's last place stays known while
        // it is minimized or unmapped.
        d->last = {State::Minimized, d->last.frame};
        return d->last;
    }
    const auto frame = frameBounds(c, window_);
    if (!frame) {
        d->gone = true;
        return {State::Gone, {}};
    }
    d->last = {State::Shown, *frame};
    return d->last;
}

} // namespace mirovex::platform
