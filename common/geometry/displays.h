// Rules about where a window stands among the displays, shared by every
// window of both programs that is placed on or dragged across them.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

namespace mirovex::geometry {

// The display a point is on: the one that contains it; when none does, the
// last whose horizontal span strictly contains its x, else display 0.
// Displays primary first.
int displayAt(QPoint point, const QList<QRect>& displays);

// The display a window is on: the display of its centre point
// (left + width / 2, top + height / 2).
int displayOf(const QRect& window, const QList<QRect>& displays);

// The window's new top-left while dragged to `window`: edges within
// `within` pixels of the edges of the work area it is over snap to them.
QPoint snapped(const QRect& window, const QList<QRect>& workAreas, int within = 40);

// The lines that keep the pointer on `primary`: every edge of it that is not
// on the outer boundary of `root`, each along its full length. Not only
// where another display touches: parts of the root that no display covers
// can be reached too. A vertical line has from.x == to.x; a line at x
// blocks the step between x - 1 and x.
struct Barrier {
    QPoint from, to;
    bool operator==(const Barrier&) const = default;
};
QList<Barrier> barriersAround(const QRect& primary, const QRect& root);

} // namespace mirovex::geometry
