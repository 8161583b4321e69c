// The geometry of the board's marks and actions, as plain functions: where
// arrowheads end, how a curve is padded, where spray lands, the widths a
// tablet gives, the zoom view's offsets, the picture a selection cuts out,
// where a print goes, and the quick-save name.
#pragma once

#include "common/paint/shapes.h"

#include <QColor>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace mirovex::annotate {

// The colour every see-through window of the program leaves out, 0x00BBGGRR.
inline constexpr std::uint32_t kKeyColour = 4802631;
// The same as a picture pixel (0xRRGGBB, no alpha).
inline constexpr QRgb kKeyRgb = 0x474849;
// What a tool colour equal to the key draws instead: it must stay visible.
inline constexpr std::uint32_t kNearKeyColour = 4802632;

// A stored colour (0x00BBGGRR) as an opaque picture pixel; the key colour
// becomes its neighbour, so nothing drawn ever turns see-through.
QRgb toolPixel(std::uint32_t bgr);
// A picture pixel back to the stored form.
std::uint32_t storedColour(QRgb rgb);
inline bool isKey(QRgb pixel) { return (pixel & 0xFFFFFFu) == kKeyRgb; }

// The two ends of a head's strokes, both drawn from `tip`.
using HeadEnds = std::array<QPoint, 2>;
// A straight arrow from `from` to `tip`, width w: strokes of 4w at 30°.
HeadEnds arrowHeadEnds(QPoint from, QPoint tip, int w);
// A freehand arrow's head: from the first to the last of `path` (already cut
// to its last 10 points), strokes of 5w at 25°.
HeadEnds freehandHeadEnds(const std::vector<QPoint>& path, int w);
// A freehand path cut to its last 10 points.
std::vector<QPoint> lastTen(std::vector<QPoint> path);

// Whether a "Curved Lines" point is kept: more than 6 pixels from the last
// kept one in x or in y.
bool keepsCurvePoint(QPoint last, QPoint p);
// The kept points of a curve with the release point added, at least twice,
// until the count is one more than a multiple of three.
std::vector<QPoint> padCurve(std::vector<QPoint> kept, QPoint release);

// One spray: 10w + 1 pixels at angle 2πu and distance w·v from the centre
// (one pixel at the centre for w 0).
std::vector<QPoint> sprayPixels(QPoint centre, int w, const paint::Random& random);

// A tablet segment's width for pressure p (0 ... 1): round(2·w·p), kept
// within 1 ... 2w.
int pressureWidth(int w, double pressure);

// Rounds halves up, as every zoom figure does.
int roundHalfUp(double v);
// The zoom view at level (10 = 1:1) around the pointer (x, y): its scale and
// the offsets that keep the pointed-at pixel in place.
struct ZoomView {
    double scale = 1.0;
    int dx = 0;
    int dy = 0;
};
ZoomView zoomAt(double level, QPoint at);
// The zoom level after one wheel step; the same level when the step goes
// past its limits (10 below, 1000 above).
double wheelZoom(double level, bool up);

// The selection from press to release, normalised.
QRect selectionRect(QPoint press, QPoint release);
// The picture a selection keeps: 3 pixels off the left and top and 5 off the
// width and height, which leaves the red frame out. Empty for a selection
// under 6 pixels either way.
QRect selectionCrop(const QRect& selection);
// The read-out beside a selection as it is dragged.
QString selectionReadout(QPoint press, QPoint pointer, const QString& lastRatio, QString* ratio);

// Where a picture goes on a page: scaled by the smaller ratio, rounded, and
// centred (offsets rounded toward zero). Empty for an empty picture or page.
struct PrintPlace {
    double scale = 0;
    QRect target;
};
PrintPlace printPlace(QSize picture, QSize page);

// Where a right click on the board puts the toolbar (size `bar`): beside
// the pointer, to its right near the board's left edge (under 40 pixels),
// else 50 to its left; above it in the lower half of the display, else at
// its height. `pointer` and `board` in the same coordinates.
QPoint toolbarAtPointer(QPoint pointer, const QRect& board, QSize bar);

// The quick-save file name: folder + name + counter + the format's
// extension.
QString quickSaveName(const QString& folder, const QString& name, int counter, int imgType);

} // namespace mirovex::annotate
