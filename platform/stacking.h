// Keeps a program's own top-level windows in the order of their levels: a
// window of a higher level is always above every one of a lower level, and
// within a level the window raised last is on top. The program says which
// level each window has; this knows none of them by name.
//
// How the windows get there:
// - Windows the window manager manages can only be raised: it puts a raised
//   window on top of its layer (openbox ignores the sibling of a restack
//   request), so a window out of order is raised, and after it every window
//   of ours that must be above it, in order.
// - Windows the window manager does not see (override-redirect, or every
//   window when no window manager runs) are put directly below the lowest
//   window of ours that must be above them, or on top of everything when
//   there is none. A marking over the whole display, at the lowest level,
//   so lies directly below the lowest managed window of ours: it covers
//   every other program's window and none of ours. Only where another
//   program's window stands above ours on the same part of the screen (the
//   window manager puts a full-screen window over everything kept on top)
//   does it go above that window too: ours are hidden there anyway.
// The window manager restacks its windows whenever another program's window
// is raised, which can slide that window in between; every change of the
// stack on the root (not a timer) has the order looked at again.
//
// With a compositor the darkening of a marking could instead be cut away
// around our windows by their shape. Stacking is used in both cases: it
// needs nothing tracked while a window moves or changes size, so no window
// shows the marking for a moment after a move; a see-through or fading
// window shows the same darkened desktop beneath it as around it; menus and
// tooltips, mapped on top by themselves, are above it as well; and it keeps
// the dashed frame drawn without a compositor under our windows too.
#pragma once

#include <QObject>
#include <QRect>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWindow;
struct xcb_connection_t;

namespace mirovex::platform {

// A child of the root as the X server has it.
struct RootChild {
    std::uint32_t id = 0;
    QRect rect;                     // on the root
    bool mapped = true;
    bool overrideRedirect = false;  // menus, tooltips, the window manager's own
};

// One of the program's windows as the X server stacks it.
struct StackedWindow {
    std::uint32_t window = 0; // the program's own window
    std::uint32_t top = 0;    // the child of the root that holds it: a window manager's frame, or the window
    int level = 0;
    // Override-redirect, or no window manager runs: only we stack it.
    bool placedByUs = false;
    // The window manager's layer, as far as the window's state tells: a
    // managed window stays under every one of a higher layer, whatever its
    // level, and raising it cannot change that.
    enum Layer { Normal, KeptOnTop, FullScreen };
    Layer layer = KeptOnTop;
};

struct StackStep {
    enum class Kind { Raise, Below, Top };
    Kind kind = Kind::Raise;
    std::uint32_t window = 0;
    std::uint32_t sibling = 0; // Below: the child of the root it goes directly under
    bool operator==(const StackStep&) const = default;
};

// What to do so that `ours` (shown windows, any order) stand in the order of
// their levels, given every child of the root, bottom first. Managed windows
// out of order are raised first; the windows we place are placed only once
// the managed ones are in order, since where a raised window lands is the
// window manager's to say. Nothing when everything is in order. Without
// `raiseManaged` the managed windows are taken as they stand.
std::vector<StackStep> planStacking(const std::vector<RootChild>& rootChildren, const std::vector<StackedWindow>& ours,
                                    bool raiseManaged = true);

class Stacking : public QObject {
    Q_OBJECT
public:
    // The level of one of the program's shown top-level windows; none
    // leaves the window where the window manager puts it. Menus and tooltips
    // are never asked about.
    using LevelOf = std::function<std::optional<int>(QWindow&)>;
    explicit Stacking(LevelOf levelOf, QObject* parent = nullptr);
    ~Stacking() override;

    // Looks at the order now; it is also looked at whenever a window on the
    // desktop is mapped, unmapped or changes its place in the stack.
    void restack();
    // Passes that found everything in order (tests wait on this).
    int settledPasses() const { return settled_; }

protected:
    // A window we place is put at its level as it is about to be mapped, so
    // that it never shows for a moment above our windows (a marking over
    // the whole display would darken them until the next pass).
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // A pass found our windows in order.
    void settled();

private:
    struct Watch;
    void schedule();
    // `showing`: a window about to be mapped, placed alone and at once.
    void pass(QWindow* showing = nullptr);
    static void apply(xcb_connection_t* c, const std::vector<StackStep>& steps);

    LevelOf levelOf_;
    std::unique_ptr<Watch> watch_;
    bool scheduled_ = false;
    int settled_ = 0;
    // The managed windows' order when they were last raised: the window
    // manager kept them so (another layer), and asking again changes nothing.
    std::vector<std::uint32_t> lastRaised_;
};

} // namespace mirovex::platform
