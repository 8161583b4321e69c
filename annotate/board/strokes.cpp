/*
 * Stateless geometry and formatting helpers for the board's tools and actions; each takes its
 * inputs and returns a result. Colours convert between the stored 0x00BBGGRR order and picture
 * pixels, strokes and spray round through paint::roundEven, and zoom figures round halves up.
 */
#include "annotate/board/strokes.h"

#include "annotate/settings/notelsettings.h"

#include <algorithm>
#include <cmath>

namespace mirovex::annotate {

namespace {
constexpr double kArrowHalfAngle = 0.5235987755982988;    // 30°
constexpr double kFreehandHalfAngle = 0.4363323129985824; // 25°
constexpr double kTwoPi = 6.283185307179586;

// phi is the direction from `from` to the tip; each end lies `length` back from the tip, turned by
// plus or minus halfAngle. E.g. from (0,0) to (10,0), length 8 at 30°: ends (3,-4) and (3,4).
HeadEnds head(QPoint from, QPoint tip, double length, double halfAngle)
{
    const double phi = std::atan2(double(tip.y() - from.y()), double(tip.x() - from.x()));
    auto end = [&](double a) {
        return QPoint(paint::roundEven(tip.x() - length * std::cos(a)), paint::roundEven(tip.y() - length * std::sin(a)));
    };
    return {end(phi + halfAngle), end(phi - halfAngle)};
}
} // namespace

QRgb toolPixel(std::uint32_t bgr)
{
    // Only the low 24 bits are compared, so a high byte does not hide the key.
    if ((bgr & 0xFFFFFFu) == kKeyColour)
        bgr = kNearKeyColour;
    // The low byte is red, the next green, the third blue.
    return qRgb(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

std::uint32_t storedColour(QRgb rgb) { return std::uint32_t(qRed(rgb)) | std::uint32_t(qGreen(rgb)) << 8 | std::uint32_t(qBlue(rgb)) << 16; }

HeadEnds arrowHeadEnds(QPoint from, QPoint tip, int w) { return head(from, tip, 4.0 * w, kArrowHalfAngle); }

HeadEnds freehandHeadEnds(const std::vector<QPoint>& path, int w)
{
    if (path.empty())
        return {};
    return head(path.front(), path.back(), 5.0 * w, kFreehandHalfAngle);
}

std::vector<QPoint> lastTen(std::vector<QPoint> path)
{
    // Keeps the newest ten by dropping from the front; shorter paths come back unchanged.
    if (path.size() > 10)
        path.erase(path.begin(), path.end() - 10);
    return path;
}

bool keepsCurvePoint(QPoint last, QPoint p) { return std::abs(p.x() - last.x()) > 6 || std::abs(p.y() - last.y()) > 6; }

std::vector<QPoint> padCurve(std::vector<QPoint> kept, QPoint release)
{
    // The release point is added once, then again until the size is 3k+1, the count a poly-Bézier
    // takes. E.g. 2 kept points give 3, then 4; 4 kept give 5, 6, 7.
    kept.push_back(release);
    do
        kept.push_back(release);
    while (kept.size() % 3 != 1);
    return kept;
}

std::vector<QPoint> sprayPixels(QPoint centre, int w, const paint::Random& random)
{
    std::vector<QPoint> out;
    if (w <= 0) {
        out.push_back(centre);
        return out;
    }
    // random() is called twice per pixel, angle first and then distance.
    const int count = 10 * w + 1;
    out.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const double a = kTwoPi * random();
        const double r = w * random();
        out.emplace_back(paint::roundEven(centre.x() + r * std::cos(a)), paint::roundEven(centre.y() + r * std::sin(a)));
    }
    return out;
}

int pressureWidth(int w, double pressure)
{
    // E.g. w 3: pressure 0.5 gives 3, 0 gives 1, and 1.4 is clamped to 1 and gives 6. For w 0 the
    // width is always 1.
    const int wide = std::max(1, 2 * w);
    const int width = int(std::lround(2.0 * w * std::clamp(pressure, 0.0, 1.0)));
    return std::clamp(width, 1, wide);
}

int roundHalfUp(double v) { return int(std::floor(v + 0.5)); }

ZoomView zoomAt(double level, QPoint at)
{
    ZoomView z;
    // The level is rounded first, so 15.5 shows at scale 1.6; at x 100, dx = 100 - 160 = -60 keeps
    // that pixel under the pointer.
    z.scale = roundHalfUp(level) / 10.0;
    z.dx = roundHalfUp(at.x() - at.x() * z.scale);
    z.dy = roundHalfUp(at.y() - at.y() * z.scale);
    return z;
}

double wheelZoom(double level, bool up)
{
    // The limits are checked on the rounded level: up stops once it is past 1000, down stops at 10
    // or below.
    const int whole = roundHalfUp(level);
    if (up)
        return whole <= 1000 ? level + 0.5 : level;
    return whole > 10 ? level - 0.5 : level;
}

QRect selectionRect(QPoint press, QPoint release)
{
    // Width and height are the plain differences, not +1, so a press and release on one point give
    // an empty rectangle.
    return QRect(QPoint(std::min(press.x(), release.x()), std::min(press.y(), release.y())),
                 QSize(std::abs(release.x() - press.x()), std::abs(release.y() - press.y())));
}

QRect selectionCrop(const QRect& s)
{
    if (s.width() < 6 || s.height() < 6)
        return {};
    // E.g. a 100x50 selection at (10,10) keeps 95x45 at (13,13).
    return QRect(s.x() + 3, s.y() + 3, s.width() - 5, s.height() - 5);
}

QString selectionReadout(QPoint press, QPoint pointer, const QString& lastRatio, QString* ratio)
{
    const int w = std::abs(pointer.x() - press.x()), h = std::abs(pointer.y() - press.y());
    QString r = lastRatio;
    // A zero width or height keeps the previous ratio rather than dividing by zero.
    if (w != 0 && h != 0)
        r = QString::asprintf("%.2f)", double(w) / double(h));
    if (ratio)
        *ratio = r;
    return QString::asprintf(" (%d,%d ", press.x(), press.y()) + QStringLiteral(" : ") +
           QString::asprintf(" %d,%d)", pointer.x(), pointer.y()) + QStringLiteral(" ") +
           QString::asprintf("(%d x %d Pixels ", w, h) + QStringLiteral(", ") + r + QStringLiteral(" ");
}

PrintPlace printPlace(QSize picture, QSize page)
{
    if (picture.isEmpty() || page.isEmpty())
        return {};
    PrintPlace p;
    p.scale = std::min(double(page.width()) / picture.width(), double(page.height()) / picture.height());
    const int w = paint::roundEven(picture.width() * p.scale), h = paint::roundEven(picture.height() * p.scale);
    p.target = QRect((page.width() - w) / 2, (page.height() - h) / 2, w, h);
    return p;
}

QPoint toolbarAtPointer(QPoint pointer, const QRect& board, QSize bar)
{
    const int x = pointer.x() - board.left() < 40 ? pointer.x() + 20 : pointer.x() - 50;
    const int y = pointer.y() - board.top() > board.height() / 2 ? pointer.y() - bar.height() : pointer.y();
    return {x, y};
}

QString quickSaveName(const QString& folder, const QString& name, int counter, int imgType)
{
    // Joined as they are, with no separator put between folder and name.
    return folder + notel::safeImageName(name) + QString::number(counter) + notel::imageExtension(imgType);
}

} // namespace mirovex::annotate
