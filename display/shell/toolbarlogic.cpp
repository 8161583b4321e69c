/*
 * Holds the toolbar's geometry and timing rules as pure functions of their inputs, with no window
 * state: the toolbar window passes in its position, opacity, pointer and display list and applies
 * what comes back. Auto-hide calls autoHideTick on each timer tick, which either restores full
 * opacity through restoresOpacity or lowers it through fadeStep. Menu texts carry a hotkey after a
 * tab, and shortcutSlot, captionOf and withShortcutText convert between caption, slot and shown
 * text.
 */
#include "display/shell/toolbarlogic.h"

#include "common/geometry/displays.h"

#include <algorithm>

namespace mirovex::toolbar {

Layout layout(bool showSendButton)
{
    // Hiding the send button takes 55 pixels off the width, and the quick and run buttons move
    // into the places the send and quick buttons had.
    if (showSendButton)
        return {QSize(238, 42), 233, 11, 64, 117, 171};
    return {QSize(183, 42), 178, 11, -1, 64, 117};
}

QPoint restoredPosition(QPoint stored, QSize size, const QList<QRect>& displays)
{
    // Without displays the stored spot is used as it is.
    if (displays.isEmpty())
        return stored;
    int widths = 0;
    for (const QRect& d : displays)
        widths += d.width();
    const QRect placed(stored, size);
    const bool reachable = std::any_of(displays.begin(), displays.end(),
                                       [&](const QRect& d) { return d.intersects(placed); });
    // Kept only if it lies no further right than the summed display widths less 100 and still
    // overlaps some display; displays 1920 and 1280 wide allow x up to 3100.
    if (stored.x() <= widths - 100 && reachable)
        return stored;
    // The usual spot, kept inside the primary.
    const QRect& primary = displays.first();
    // The fallback 450 is clamped into the primary; the max keeps the upper bound from dropping
    // below the left edge when the toolbar is wider than the display, as std::clamp needs. A
    // primary starting at x 1920 gives x 1920.
    const int x = std::clamp(450, primary.left(), std::max(primary.left(), primary.right() + 1 - size.width()));
    const int y = std::clamp(450, primary.top(), std::max(primary.top(), primary.bottom() + 1 - size.height()));
    return QPoint(x, y);
}

bool restoresOpacity(QPoint pointer, const QRect& toolbar, int opacity, const QRect& display)
{
    // Hovering the toolbar restores it only while its opacity is above 10; once it has settled
    // lower, only the corner brings it back.
    if (toolbar.contains(pointer) && opacity > 10)
        return true;
    // The corner is x from the display's left edge to 13 pixels right of it, and y anywhere above
    // top + 15.
    return pointer.y() < display.top() + 15 && pointer.x() > display.left() - 1 && pointer.x() < display.left() + 14;
}

int fadeStep(int opacity)
{
    // Full opacity loses 1 a tick down to 200, then 2 a tick, and a further 3 from 110 down to 7:
    // 150 goes to 148, 105 to 103 then 100, and 9 to 6, after which values under 7 no longer
    // change.
    if (opacity > 200)
        opacity -= 1;
    else if (opacity > 100)
        opacity -= 2;
    if (opacity >= 7 && opacity <= 110)
        opacity -= 3;
    return opacity;
}

int autoHideTick(QPoint pointer, const QRect& toolbar, int opacity, const QRect& display)
{
    // Returning 255 is full opacity; with kWholeFrom at 200 the toolbar stays drawn whole until
    // fadeStep takes it below 200.
    return restoresOpacity(pointer, toolbar, opacity, display) ? 255 : fadeStep(opacity);
}

QPoint nextDisplayPosition(const QRect& toolbar, const QList<QRect>& displays)
{
    // With one display or none the toolbar stays where it is.
    if (displays.size() < 2)
        return toolbar.topLeft();
    const int current = geometry::displayOf(toolbar, displays);
    const QRect& from = displays[current];
    const QRect& to = displays[(current + 1) % displays.size()];
    // Shifted by the offset between the two displays' top-left corners, which keeps its relative
    // place.
    QPoint p = toolbar.topLeft() + (to.topLeft() - from.topLeft());
    // Kept whole on the next display: what sticks out on the far side goes
    // back by the usual margins, what sticks out on the near side to the edge.
    const int right = to.left() + to.width(), bottom = to.top() + to.height();
    // A 183-wide toolbar at x 1800 on a 1920 display, moving to one at x 1920 that is 1280 wide,
    // gets p.x 3720, passes the right edge 3200 and becomes 2997. A bottom overflow puts the top
    // 60 above the bottom edge whatever the height.
    if (p.x() + toolbar.width() > right)
        p.setX(right - toolbar.width() - 20);
    if (p.y() + toolbar.height() > bottom)
        p.setY(bottom - 60);
    // The near-side clamps come last, so they win when the display is smaller than the toolbar
    // plus its margin.
    p.setX(std::max(p.x(), to.left()));
    p.setY(std::max(p.y(), to.top()));
    return p;
}

std::optional<FindStrips> findStrips(int step)
{
    // Steps 0 to kFindSwaps give six frames; even steps put the light strip on top, and odd ones
    // swap the two.
    if (step < 0 || step > kFindSwaps)
        return std::nullopt;
    return step % 2 == 0 ? FindStrips{kFindLight, kFindDark} : FindStrips{kFindDark, kFindLight};
}

std::optional<QString> trayHintText(int code)
{
    // Codes 0 to 5 and 110 have a text; any other code yields nothing.
    switch (code) {
    case 0: return QStringLiteral("Mirovex");
    case 1: return QStringLiteral("Mirovex\nShow desktop");
    case 2: return QStringLiteral("Mirovex\nShow Selected area");
    case 3: return QStringLiteral("Mirovex\nShow Window area");
    case 4: return QStringLiteral("Mirovex\nShow Clipboard");
    case 5: return QStringLiteral("Mirovex\nSlide Show");
    case 110: return QStringLiteral("Mirovex\nShow Previously selected area");
    default: return std::nullopt;
    }
}

std::optional<hotkeys::Slot> shortcutSlot(const QString& caption)
{
    using hotkeys::Slot;
    static const struct {
        const char* caption;
        Slot slot;
    } kItems[] = {
        {"Select Desktop Area", Slot::SelectArea},
        {"Previously Selected Desktop Area", Slot::PreviousArea},
        {"Desktop", Slot::Desktop},
        {"Window Area", Slot::WindowArea},
        {"Focus", Slot::Focus},
        {"Vidizizu", Slot::Annotate},
        {"Window Management", Slot::WindowGrid},
        {"Preview", Slot::ShowPreview},
        {"Transparent Toolbar", Slot::TransparentBar},
        {"Copy Displayed To Clipboard", Slot::CopyDisplayed},
        {"Stop All", Slot::StopAll},
        {"Lock the Mouse on Primary Display", Slot::LockMouse},
        {"Show Toolbar", Slot::ShowToolbar},
        {"Find Toolbar", Slot::FindToolbar},
    };
    // Linear search for an exact, case-sensitive caption; the first match wins.
    for (const auto& item : kItems)
        if (caption == QLatin1String(item.caption))
            return item.slot;
    return std::nullopt;
}

// The text up to the first tab, or all of it when there is no tab.
QString captionOf(const QString& text) { return text.section(QLatin1Char('\t'), 0, 0); }

QString withShortcutText(const QString& caption, const std::optional<hotkey::Shortcut>& key)
{
    return key ? caption + QLatin1Char('\t') + hotkey::toText(*key) : caption;
}

bool bringsToFront(bool visible, bool allowed, std::uint32_t foreground, std::optional<std::uint32_t> atMenu)
{
    // Without a recorded window the rule reduces to visible and allowed.
    return visible && allowed && (!atMenu || foreground != *atMenu);
}

} // namespace mirovex::toolbar
