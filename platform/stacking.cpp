#include "platform/stacking.h"

#include "platform/xcbutil.h"

#include <QGuiApplication>
#include <QHash>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace mirovex::platform {

namespace {
bool neverStackedType(Qt::WindowType type)
{
    // Menus and tooltips are mapped on top of everything as they open, and
    // close again; the desktop's own windows are not ours to move.
    return type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop || type == Qt::ForeignWindow;
}
} // namespace

std::vector<StackStep> planStacking(const std::vector<RootChild>& rootChildren, const std::vector<StackedWindow>& ours,
                                    bool raiseManaged)
{
    std::vector<std::uint32_t> order;
    for (const RootChild& c : rootChildren)
        order.push_back(c.id);
    const auto childOf = [&](std::uint32_t id) {
        return std::find_if(rootChildren.begin(), rootChildren.end(), [id](const RootChild& c) { return c.id == id; });
    };
    const auto isOurs = [&](std::uint32_t id) {
        return std::any_of(ours.begin(), ours.end(), [id](const StackedWindow& w) { return w.top == id; });
    };
    const auto indexOf = [&order](std::uint32_t top) {
        const auto it = std::find(order.begin(), order.end(), top);
        return it == order.end() ? -1 : int(it - order.begin());
    };
    std::vector<StackedWindow> shown;
    for (const StackedWindow& w : ours)
        if (indexOf(w.top) >= 0)
            shown.push_back(w);
    std::stable_sort(shown.begin(), shown.end(),
                     [&](const StackedWindow& a, const StackedWindow& b) { return indexOf(a.top) < indexOf(b.top); });

    std::vector<StackStep> steps;
    std::vector<StackedWindow> managed;
    std::copy_if(shown.begin(), shown.end(), std::back_inserter(managed), [](const StackedWindow& w) { return !w.placedByUs; });
    std::vector<StackedWindow> wanted = managed;
    std::stable_sort(wanted.begin(), wanted.end(), [](const StackedWindow& a, const StackedWindow& b) {
        return std::pair(a.layer, a.level) < std::pair(b.layer, b.level);
    });
    // Each raised window lands on top of its layer: the first k wanted stay
    // where they are when, without the rest, they already stand in order;
    // the rest go up one after another. The most that can stay, stay.
    std::size_t keep = wanted.size();
    for (;; --keep) {
        std::vector<std::uint32_t> staying;
        for (const StackedWindow& w : managed)
            if (std::any_of(wanted.begin(), wanted.begin() + std::ptrdiff_t(keep),
                            [&](const StackedWindow& k) { return k.window == w.window; }))
                staying.push_back(w.window);
        if (std::equal(staying.begin(), staying.end(), wanted.begin(),
                       [](std::uint32_t a, const StackedWindow& b) { return a == b.window; }) ||
            keep == 0)
            break;
    }
    if (raiseManaged && keep < wanted.size()) {
        for (std::size_t i = keep; i < wanted.size(); ++i)
            steps.push_back({StackStep::Kind::Raise, wanted[i].window, 0});
        return steps;
    }

    // Highest first, so that a window placed under another of ours finds
    // that one where it will stay.
    std::vector<StackedWindow> placed;
    std::copy_if(shown.rbegin(), shown.rend(), std::back_inserter(placed), [](const StackedWindow& w) { return w.placedByUs; });
    std::stable_sort(placed.begin(), placed.end(), [](const StackedWindow& a, const StackedWindow& b) { return a.level > b.level; });
    for (const StackedWindow& u : placed) {
        const int at = indexOf(u.top);
        const QRect area = childOf(u.top)->rect;
        // Above every other program's window on its part of the screen.
        int floor = -1;
        for (const RootChild& c : rootChildren)
            if (c.mapped && !c.overrideRedirect && c.id != u.top && !isOurs(c.id) && c.rect.intersects(area))
                floor = std::max(floor, indexOf(c.id));
        // The lowest of ours above that which must be above it: a higher
        // level, or the same level and above it already.
        int anchor = -1;
        for (const StackedWindow& w : shown) {
            if (w.top == u.top)
                continue;
            const int wi = indexOf(w.top);
            if (wi > floor && (w.level > u.level || (w.level == u.level && wi > at)) && (anchor < 0 || wi < anchor))
                anchor = wi;
        }
        if (anchor >= 0) {
            if (at == anchor - 1)
                continue;
            const std::uint32_t sibling = order[std::size_t(anchor)];
            steps.push_back({StackStep::Kind::Below, u.top, sibling});
            order.erase(order.begin() + at);
            order.insert(order.begin() + indexOf(sibling), u.top);
        } else if (at != int(order.size()) - 1) {
            steps.push_back({StackStep::Kind::Top, u.top, 0});
            order.erase(order.begin() + at);
            order.push_back(u.top);
        }
    }
    return steps;
}

// The stack on the root, watched on a connection of our own: Qt's
// connection keeps its own mask on the root and reads its own events.
struct Stacking::Watch {
    xcb::Connection conn;
    QSocketNotifier* notifier = nullptr;
    // Each child's sibling below it as last seen: a window dragged about
    // sends a configure event for every step, and only a new neighbour is a
    // change of the stack.
    QHash<xcb_window_t, xcb_window_t> below;
};

Stacking::Stacking(LevelOf levelOf, QObject* parent) : QObject(parent), levelOf_(std::move(levelOf)), watch_(std::make_unique<Watch>())
{
    if (!xcb::qtConnection() || !watch_->conn.ok())
        return;
    xcb_connection_t* c = watch_->conn.get();
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, watch_->conn.root(), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    watch_->notifier = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, this);
    connect(watch_->notifier, &QSocketNotifier::activated, this, [this] {
        xcb_connection_t* conn = watch_->conn.get();
        bool changed = false;
        while (xcb::Reply<xcb_generic_event_t> e{xcb_poll_for_event(conn)}) {
            switch (e->response_type & 0x7f) {
            case XCB_CONFIGURE_NOTIFY: {
                const auto* ev = reinterpret_cast<const xcb_configure_notify_event_t*>(e.get());
                if (ev->event != watch_->conn.root())
                    break;
                const auto it = watch_->below.find(ev->window);
                if (it == watch_->below.end() || *it != ev->above_sibling) {
                    watch_->below.insert(ev->window, ev->above_sibling);
                    changed = true;
                }
                break;
            }
            case XCB_DESTROY_NOTIFY:
                watch_->below.remove(reinterpret_cast<const xcb_destroy_notify_event_t*>(e.get())->window);
                break;
            case XCB_MAP_NOTIFY:
            case XCB_UNMAP_NOTIFY:
            case XCB_CIRCULATE_NOTIFY:
            case XCB_REPARENT_NOTIFY: changed = true; break;
            default: break;
            }
        }
        if (xcb_connection_has_error(conn))
            watch_->notifier->setEnabled(false);
        if (changed)
            schedule();
    });
    // A window's show event comes before it is mapped.
    QGuiApplication::instance()->installEventFilter(this);
    schedule();
}

bool Stacking::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watch_->notifier)
        if (auto* window = qobject_cast<QWindow*>(watched); window && window->handle() && !neverStackedType(window->type()))
            pass(window);
    return QObject::eventFilter(watched, event);
}

Stacking::~Stacking() = default;

void Stacking::restack() { pass(); }

void Stacking::schedule()
{
    // Events come in bursts (a raise moves several windows): one look after
    // the burst, once the event loop has handled it.
    if (scheduled_)
        return;
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        scheduled_ = false;
        pass();
    });
}


void Stacking::apply(xcb_connection_t* c, const std::vector<StackStep>& steps)
{
    for (const StackStep& s : steps) {
        // A window closed since the look is no error worth a word.
        xcb_void_cookie_t cookie;
        if (s.kind == StackStep::Kind::Below) {
            const std::uint32_t values[] = {s.sibling, XCB_STACK_MODE_BELOW};
            cookie = xcb_configure_window_checked(c, s.window, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
        } else {
            const std::uint32_t values[] = {XCB_STACK_MODE_ABOVE};
            cookie = xcb_configure_window_checked(c, s.window, XCB_CONFIG_WINDOW_STACK_MODE, values);
        }
        xcb_discard_reply(c, cookie.sequence);
    }
    xcb_flush(c);
}

void Stacking::pass(QWindow* showing)
{
    xcb_connection_t* c = xcb::qtConnection();
    if (!c)
        return;
    const xcb_window_t root = xcb::rootWindow(c);
    // Without a window manager nobody else stacks our windows.
    const bool managed = [&] {
        xcb::Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
            c, xcb_get_property(c, 0, root, xcb::atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1), nullptr));
        return r && r->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(r.get()) == 4;
    }();
    const xcb_window_t showingId = showing ? xcb_window_t(showing->winId()) : XCB_WINDOW_NONE;
    if (showingId != XCB_WINDOW_NONE && managed) {
        // About to be mapped: one the window manager places is looked at
        // once it has done so, by the pass its map brings.
        xcb::Reply<xcb_get_window_attributes_reply_t> own(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, showingId), nullptr));
        if (!own || !own->override_redirect)
            return;
    }
    struct Candidate {
        xcb_window_t window;
        int level;
        StackedWindow::Layer layer;
    };
    std::vector<Candidate> candidates;
    for (QWindow* w : QGuiApplication::topLevelWindows()) {
        if ((!w->isVisible() && w != showing) || !w->handle() || neverStackedType(w->type()))
            continue;
        const std::optional<int> level = levelOf_(*w);
        if (!level)
            continue;
        // A window full screen is put over those kept on top (openbox does
        // so at least while another display has the focus).
        const auto layer = w->windowStates().testFlag(Qt::WindowFullScreen) ? StackedWindow::FullScreen
                           : w->flags().testFlag(Qt::WindowStaysOnTopHint)  ? StackedWindow::KeptOnTop
                                                                            : StackedWindow::Normal;
        candidates.push_back({xcb_window_t(w->winId()), *level, layer});
    }
    if (candidates.empty())
        return;

    xcb::Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (!tree)
        return;
    const auto* kids = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    // Asked all at once, answered in one round trip.
    std::vector<xcb_get_window_attributes_cookie_t> attributes;
    std::vector<xcb_get_geometry_cookie_t> geometries;
    for (int i = 0; i < count; ++i) {
        attributes.push_back(xcb_get_window_attributes(c, kids[i]));
        geometries.push_back(xcb_get_geometry(c, kids[i]));
    }
    std::vector<RootChild> children;
    for (int i = 0; i < count; ++i) {
        xcb::Reply<xcb_get_window_attributes_reply_t> a(xcb_get_window_attributes_reply(c, attributes[std::size_t(i)], nullptr));
        xcb::Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, geometries[std::size_t(i)], nullptr));
        if (!a || !g)
            continue; // gone meanwhile
        children.push_back({kids[i], QRect(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width),
                            a->map_state == XCB_MAP_STATE_VIEWABLE, bool(a->override_redirect)});
    }

    std::vector<StackedWindow> ours;
    for (const Candidate& k : candidates) {
        xcb::Reply<xcb_get_window_attributes_reply_t> own(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, k.window), nullptr));
        if (!own)
            continue;
        xcb_window_t top = k.window;
        for (int depth = 0; depth < 8; ++depth) {
            xcb::Reply<xcb_query_tree_reply_t> t(xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr));
            if (!t || t->parent == root || t->parent == XCB_WINDOW_NONE)
                break;
            top = t->parent;
        }
        xcb::Reply<xcb_get_window_attributes_reply_t> shown(
            top == k.window ? nullptr : xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, top), nullptr));
        const auto& mapped = shown ? shown : own;
        const bool placedByUs = bool(own->override_redirect) || !managed;
        // Minimised, or not mapped by the window manager yet.
        if (mapped->map_state != XCB_MAP_STATE_VIEWABLE && k.window != showingId)
            continue;
        ours.push_back({k.window, top, k.level, placedByUs, k.layer});
    }

    std::vector<StackStep> steps;
    if (showingId != XCB_WINDOW_NONE) {
        // Only the window being shown, around the others as they stand.
        for (const StackStep& s : planStacking(children, ours, false))
            if (s.window == showingId)
                steps.push_back(s);
        apply(c, steps);
        return;
    }
    steps = planStacking(children, ours);
    const bool raising = !steps.empty() && steps.front().kind == StackStep::Kind::Raise;
    std::vector<std::uint32_t> observed;
    for (const RootChild& child : children)
        for (const StackedWindow& w : ours)
            if (w.top == child.id && !w.placedByUs)
                observed.push_back(w.window);
    if (raising && observed == lastRaised_) {
        // The same order as the last time we raised: the window manager
        // keeps it so. Ours that we place go around it as it stands.
        steps = planStacking(children, ours, false);
    } else if (raising) {
        lastRaised_ = observed;
    } else {
        lastRaised_.clear();
    }
    if (steps.empty()) {
        ++settled_;
        emit settled();
        return;
    }
    apply(c, steps);
}

} // namespace mirovex::platform
