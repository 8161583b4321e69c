/*
 * Picks the display a point or window belongs to, the work area a dragged window snaps within, and
 * the pointer barriers around the primary display, all as plain rectangle arithmetic over lists
 * the caller passes in.
 */
#include "common/geometry/displays.h"

#include <cstdlib>

namespace mirovex::geometry {

int displayAt(QPoint point, const QList<QRect>& displays)
{
    for (int i = 0; i < displays.size(); ++i)
        if (displays[i].contains(point))
            return i;
    // Off every display: the horizontal rule alone, which cannot tell two
    // stacked displays apart and so only serves where containment fails.
    for (int i = int(displays.size()) - 1; i >= 0; --i) {
        const QRect& d = displays[i];
        // Strict on both sides: an x equal to d.left() does not count, so a point exactly on a
        // shared vertical seam matches neither neighbour here.
        if (point.x() > d.left() && point.x() < d.left() + d.width())
            return i;
    }
    // Also returned for an empty list, where 0 indexes nothing.
    return 0;
}

int displayOf(const QRect& window, const QList<QRect>& displays)
{
    // Integer halves rather than QRect::center(): for left 0 and width 100 this gives x 50, where
    // center(), used by snapped, gives 49.
    return displayAt(QPoint(window.left() + window.width() / 2, window.top() + window.height() / 2), displays);
}

QPoint snapped(const QRect& window, const QList<QRect>& workAreas, int within)
{
    if (workAreas.isEmpty())
        return window.topLeft();
    // The work area under the window's centre, else the nearest one.
    const QPoint c = window.center();
    const QRect* area = &workAreas.first();
    long best = -1;
    for (const QRect& a : workAreas) {
        const long dx = c.x() < a.left() ? a.left() - c.x() : c.x() > a.right() ? c.x() - a.right() : 0;
        const long dy = c.y() < a.top() ? a.top() - c.y() : c.y() > a.bottom() ? c.y() - a.bottom() : 0;
        const long d = dx * dx + dy * dy;
        // Squared distance from the centre to each area is 0 when the centre is inside it; the
        // strict < keeps the earlier area on a tie.
        if (best < 0 || d < best) {
            best = d;
            area = &a;
        }
    }
    int x = window.left();
    int y = window.top();
    // Right and bottom are one past the last pixel, matching the window's own left + width.
    const int right = area->left() + area->width();
    const int bottom = area->top() + area->height();
    // The left edge is tried before the right and the top before the bottom, and the gap must be
    // strictly under within; e.g. within 40, area left 100, window left 130 gives x 100.
    if (std::abs(window.left() - area->left()) < within)
        x = area->left();
    else if (std::abs(window.left() + window.width() - right) < within)
        x = right - window.width();
    if (std::abs(window.top() - area->top()) < within)
        y = area->top();
    else if (std::abs(window.top() + window.height() - bottom) < within)
        y = bottom - window.height();
    return QPoint(x, y);
}

QList<Barrier> barriersAround(const QRect& primary, const QRect& root)
{
    QList<Barrier> out;
    const int left = primary.left(), top = primary.top();
    const int right = primary.left() + primary.width(), bottom = primary.top() + primary.height();
    // Edges are appended left, right, top, bottom; right and bottom lie one past primary's last
    // column and row, so each blocks the step out of it.
    if (left > root.left())
        out.append({{left, top}, {left, bottom}});
    if (right < root.left() + root.width())
        out.append({{right, top}, {right, bottom}});
    if (top > root.top())
        out.append({{left, top}, {right, top}});
    if (bottom < root.top() + root.height())
        out.append({{left, bottom}, {right, bottom}});
    return out;
}

} // namespace mirovex::geometry
