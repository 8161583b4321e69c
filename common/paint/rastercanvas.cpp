/*
 * Draws aliased shapes onto an RGB32 picture in two passes. draw renders the shape's fill and
 * outline into a reused 8-bit coverage mask over the shape's clipped box, using Bresenham, direct
 * byte writes and QPainter. apply then walks the mask once and puts each covered picture pixel
 * through the pen mode with the pen or brush colour. The public shape calls only pack their
 * arguments into a Shape for draw. fillPath shares the mask and apply, while pixels writes
 * straight into the picture. The fill is laid before the outline, so pen marks win where both
 * cover.
 */
#include "common/paint/rastercanvas.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace mirovex::paint {

namespace {

// The two coverage values the mask holds; apply treats any other value, including the cleared 0,
// as untouched.
constexpr uchar kPen = 255;
constexpr uchar kBrush = 128;
constexpr QRgb kOpaque = 0xff000000u;

// The inclusive rectangle spanning both points in either order: (6,5) and (2,3) give left 2, top
// 3, right 6, bottom 5.
QRect box(QPoint a, QPoint b)
{
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

// Bresenham from a toward b; b itself is left out, as a width-1 line ends.
template <typename Plot>
void bresenham(QPoint a, QPoint b, Plot plot)
{
    // Example a=(0,0), b=(3,1): dx 3, dy −1, err 2. It plots (0,0), (1,0) and (2,1), then stops on
    // reaching (3,1). When a equals b it plots nothing.
    int x = a.x(), y = a.y();
    const int dx = std::abs(b.x() - x), dy = -std::abs(b.y() - y);
    const int sx = x < b.x() ? 1 : -1, sy = y < b.y() ? 1 : -1;
    int err = dx + dy;
    while (x != b.x() || y != b.y()) {
        plot(x, y);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

} // namespace

bool brushCovers(BrushStyle style, int x, int y)
{
    // Hatches repeat every 8 pixels; the modulo stays positive for negative
    // coordinates so the pattern is continuous across the origin.
    const int mx = x & 7, my = y & 7;
    switch (style) {
    case BrushStyle::Solid: return true;
    case BrushStyle::Clear: return false;
    case BrushStyle::Horizontal: return my == 0;
    case BrushStyle::Vertical: return mx == 0;
    // FDiagonal lines run where x and y agree modulo 8, stepping down-right. BDiagonal lines run
    // where x + y is a multiple of 8, e.g. (3,5) and (4,4).
    case BrushStyle::FDiagonal: return ((x - y) & 7) == 0;
    case BrushStyle::BDiagonal: return ((x + y) & 7) == 0;
    case BrushStyle::Cross: return mx == 0 || my == 0;
    case BrushStyle::DiagCross: return ((x - y) & 7) == 0 || ((x + y) & 7) == 0;
    }
    return false;
}

// The colour's alpha is dropped and every result is made opaque. For example, Xor of pixel
// 0xff336699 with colour 0x00ffffff gives 0xffcc9966, and a second Xor gives the pixel back.
// NotXor with that colour leaves the pixel as it was.
QRgb applyMode(PenMode mode, QRgb pixel, QRgb colour)
{
    colour &= 0x00ffffffu;
    switch (mode) {
    case PenMode::Copy: return colour | kOpaque;
    case PenMode::Xor: return (pixel ^ colour) | kOpaque;
    case PenMode::NotXor: return (~(pixel ^ colour) & 0x00ffffffu) | kOpaque;
    case PenMode::Mask: return (pixel & colour) | kOpaque;
    }
    // Reached only for a value outside the four modes.
    return pixel;
}

QRect RasterCanvas::line(QPoint a, QPoint b, const Pen& pen)
{
    // A line has no fill; the clear brush keeps draw from filling, and its colour is never used.
    return draw({Outline::Line, a, b, {}, {}}, pen, Brush{pen.colour, BrushStyle::Clear});
}

QRect RasterCanvas::rectangle(QPoint a, QPoint b, const Pen& pen, const Brush& brush)
{
    return draw({Outline::Rect, a, b, {}, {}}, pen, brush);
}

QRect RasterCanvas::ellipse(QPoint a, QPoint b, const Pen& pen, const Brush& brush)
{
    return draw({Outline::Ellipse, a, b, {}, {}}, pen, brush);
}

QRect RasterCanvas::roundRect(QPoint a, QPoint b, QSize corner, const Pen& pen, const Brush& brush)
{
    return draw({Outline::RoundRect, a, b, corner, {}}, pen, brush);
}

QRect RasterCanvas::polygon(const QPolygon& points, const Pen& pen, const Brush& brush)
{
    if (points.isEmpty())
        return {};
    // The points' bounding box is passed as a and b only so draw can size its mask; the empty-box
    // rule applies just to rectangles and ellipses.
    const QRect r = points.boundingRect();
    return draw({Outline::Polygon, r.topLeft(), r.bottomRight(), {}, points}, pen, brush);
}

QRect RasterCanvas::polyBezier(const QPolygon& points, const Pen& pen)
{
    // Fewer than four points make no whole Bezier piece.
    if (points.size() < 4)
        return {};
    const QRect r = points.boundingRect();
    return draw({Outline::Bezier, r.topLeft(), r.bottomRight(), {}, points}, pen, Brush{pen.colour, BrushStyle::Clear});
}

QRect RasterCanvas::draw(const Shape& s, const Pen& pen, const Brush& brush)
{
    if (!picture_ || picture_->isNull())
        return {};
    // Widths below 1 draw as 1.
    const int w = std::max(1, pen.width);
    const QRect shapeBox = box(s.a, s.b);
    // The exclusive right and bottom edge: shapes with no area draw nothing.
    const bool boxed = s.kind == Outline::Rect || s.kind == Outline::Ellipse || s.kind == Outline::RoundRect;
    // QRect width here is max − min + 1, so 1 means both corners share a column and the half-open
    // rule leaves no pixels.
    if (boxed && (shapeBox.width() <= 1 || shapeBox.height() <= 1))
        return {};
    if (s.kind == Outline::Line && w == 1 && s.a == s.b)
        return {};
    // A curve's controls bound it, so its box is theirs.
    const int margin = w / 2 + 2;
    // The margin leaves room for round caps reaching half the pen width past the path, plus slack:
    // width 5 gives 4. Clipping to the picture keeps every mask position on a real picture pixel.
    const QRect area = shapeBox.adjusted(-margin, -margin, margin, margin).intersected(picture_->rect());
    if (area.isEmpty())
        return {};

    // The mask image wraps mask_, so QPainter, plot and maskRow all write the same bytes.
    QImage mask = clearMask(area);
    // Points outside the clipped area are dropped, so Bresenham may run past the picture's edge.
    auto plot = [&](int x, int y) {
        if (area.contains(x, y))
            maskRow(y - area.y())[x - area.x()] = kPen;
    };

    // The last pixel inside the box on each side, the path runs through
    // these pixels' centres.
    const int l = shapeBox.left(), t = shapeBox.top();
    // Example: corners (2,3) and (6,5) give l 2, r 5, t 3, b 4, so columns 2 to 5 and rows 3 and 4
    // are covered.
    const int r = shapeBox.right() - 1, b = shapeBox.bottom() - 1;

    const bool fill = brush.style != BrushStyle::Clear && s.kind != Outline::Line;
    // A filled rectangle is set in the mask directly, row by row, over exactly l to r and t to b.
    if (fill && s.kind == Outline::Rect) {
        const QRect inner = QRect(QPoint(l, t), QPoint(r, b)).intersected(area);
        for (int y = inner.top(); y <= inner.bottom(); ++y)
            std::memset(maskRow(y - area.y()) + (inner.left() - area.x()), kBrush, std::size_t(inner.width()));
    }

    {
        // The painter lives in its own block, so it has finished with the mask before apply reads
        // it.
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.translate(-area.x(), -area.y());
        const QColor penColour(kPen, kPen, kPen), brushColour(kBrush, kBrush, kBrush);
        // Shifted by half a pixel, this spans the first to the last pixel centre: 2.5 to 5.5 for
        // columns 2 to 5.
        const QRectF centres(l, t, r - l, b - t);
        const qreal rx = s.corner.width() / 2.0, ry = s.corner.height() / 2.0;
        auto outline = [&](auto&& shape) {
            p.setBrush(Qt::NoBrush);
            // A 1-wide aliased pen is drawn at the unshifted coordinates with flat caps and mitre
            // joins. Wider pens get the half-pixel shift and round ends.
            if (w == 1) {
                p.setPen(QPen(penColour, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
                p.save();
                shape(QPointF(0, 0));
                p.restore();
            } else {
                p.setPen(QPen(penColour, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                shape(QPointF(0.5, 0.5));
            }
        };
        // The fill goes in before any outline, so pen marks drawn later replace brush marks where
        // they overlap.
        if (fill && s.kind != Outline::Rect) {
            p.setPen(Qt::NoPen);
            p.setBrush(brushColour);
            const QPointF c(0.5, 0.5);
            if (s.kind == Outline::Ellipse)
                p.drawEllipse(centres.translated(c));
            else if (s.kind == Outline::RoundRect)
                p.drawRoundedRect(centres.translated(c), rx, ry);
            else if (s.kind == Outline::Polygon)
                p.drawPolygon(QPolygonF(s.points).translated(c));
        }
        switch (s.kind) {
        case Outline::Line:
            if (w == 1) {
                // bresenham leaves out b itself, as the width-1 rule asks.
                bresenham(s.a, s.b, plot);
            } else if (s.a == s.b) {
                // A round pen's dot where a stroke starts and ends in one place.
                p.setPen(Qt::NoPen);
                p.setBrush(penColour);
                p.drawEllipse(QPointF(s.a) + QPointF(0.5, 0.5), w / 2.0, w / 2.0);
            } else {
                p.setPen(QPen(penColour, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                p.drawLine(QPointF(s.a) + QPointF(0.5, 0.5), QPointF(s.b) + QPointF(0.5, 0.5));
            }
            break;
        case Outline::Rect:
            if (w == 1) {
                // A width-1 rectangle is plotted on its four edges over l to r and t to b, so its
                // outline lies on the same pixels as the fill.
                for (int x = l; x <= r; ++x) {
                    plot(x, t);
                    plot(x, b);
                }
                for (int y = t; y <= b; ++y) {
                    plot(l, y);
                    plot(r, y);
                }
            } else {
                outline([&](QPointF o) { p.drawRect(centres.translated(o)); });
            }
            break;
        case Outline::Ellipse:
            outline([&](QPointF o) { p.drawEllipse(centres.translated(o)); });
            break;
        case Outline::RoundRect:
            outline([&](QPointF o) { p.drawRoundedRect(centres.translated(o), rx, ry); });
            break;
        case Outline::Bezier: {
            QPainterPath path(QPointF(s.points[0]) + QPointF(0.5, 0.5));
            // i steps 1, 4, 7 and so on, taking three points per piece. With six points only one
            // piece is drawn, and points 4 and 5 are ignored.
            for (int i = 1; i + 2 < s.points.size(); i += 3)
                path.cubicTo(QPointF(s.points[i]) + QPointF(0.5, 0.5), QPointF(s.points[i + 1]) + QPointF(0.5, 0.5),
                             QPointF(s.points[i + 2]) + QPointF(0.5, 0.5));
            if (w == 1)
                p.setPen(QPen(penColour, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
            else
                p.setPen(QPen(penColour, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(path);
            break;
        }
        case Outline::Polygon:
            if (w == 1) {
                // Each edge leaves out its end, which is the next edge's start, so each vertex is
                // plotted once and the last edge closes back to points[0]. A single point gives an
                // empty edge, hence the extra plot.
                for (int i = 0; i < s.points.size(); ++i)
                    bresenham(s.points[i], s.points[(i + 1) % s.points.size()], plot);
                if (s.points.size() == 1)
                    plot(s.points[0].x(), s.points[0].y());
            } else {
                outline([&](QPointF o) { p.drawPolygon(QPolygonF(s.points).translated(o)); });
            }
            break;
        }
    }
    // Only this step changes the picture; everything above wrote to the mask.
    return apply(area, pen, brush);
}

QRect RasterCanvas::fillPath(const QPainterPath& path, const Brush& brush, PenMode mode)
{
    if (!picture_ || picture_->isNull() || brush.style == BrushStyle::Clear)
        return {};
    // The path's box is grown by a pixel on each side to allow for the half-pixel shift and the
    // rounding to whole pixels.
    const QRect area = path.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1).intersected(picture_->rect());
    if (area.isEmpty())
        return {};
    QImage mask = clearMask(area);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing, false);
        // The extra half pixel puts path coordinates on pixel centres, as draw does for its
        // shapes.
        p.translate(-area.x() + 0.5, -area.y() + 0.5);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(kBrush, kBrush, kBrush));
        p.drawPath(path);
    }
    // The mask holds only brush marks, so this pen serves only to carry the mode.
    return apply(area, Pen{brush.colour, 1, mode}, brush);
}

QRect RasterCanvas::pixels(const std::vector<QPoint>& points, QRgb colour)
{
    if (!picture_ || picture_->isNull())
        return {};
    QRect dirty;
    const QRect bounds = picture_->rect();
    for (const QPoint& pt : points) {
        if (!bounds.contains(pt))
            continue;
        // Copied as is: no pen mode, no mask, alpha forced opaque.
        reinterpret_cast<QRgb*>(picture_->scanLine(pt.y()))[pt.x()] = (colour & 0x00ffffffu) | kOpaque;
        // The changed rectangle grows as a union of 1 x 1 rectangles and stays empty when no point
        // lies inside.
        dirty |= QRect(pt, QSize(1, 1));
    }
    return dirty;
}

QImage RasterCanvas::clearMask(QRect area)
{
    // The stride is rounded up to a multiple of 8, e.g. width 13 gives 16. mask_ only grows, and
    // just the bytes for this area are cleared.
    maskStride_ = (area.width() + 7) & ~7;
    const std::size_t bytes = std::size_t(maskStride_) * std::size_t(area.height());
    if (mask_.size() < bytes)
        mask_.resize(bytes);
    std::memset(mask_.data(), 0, bytes);
    // The image borrows mask_'s storage, and the next clearMask reuses it, so the image is good
    // only for the current shape.
    return QImage(mask_.data(), area.width(), area.height(), maskStride_, QImage::Format_Grayscale8);
}

QRect RasterCanvas::apply(QRect area, const Pen& pen, const Brush& brush)
{
    QRect dirty;
    // left starts past the end and right before the start, so the first covered pixel sets both.
    int top = -1, bottom = -1, left = area.width(), right = -1;
    for (int y = 0; y < area.height(); ++y) {
        const uchar* m = maskRow(y);
        auto* px = reinterpret_cast<QRgb*>(picture_->scanLine(area.y() + y)) + area.x();
        const int py = area.y() + y;
        int x = 0;
        bool any = false;
        while (x < area.width()) {
            // Outlines leave most of their box empty: skip it a word at a time.
            if (x + 8 <= area.width()) {
                std::uint64_t word;
                std::memcpy(&word, m + x, 8);
                if (word == 0) {
                    x += 8;
                    continue;
                }
            }
            const uchar v = m[x];
            if (v == kPen) {
                px[x] = applyMode(pen.mode, px[x], pen.colour);
                any = true;
                left = std::min(left, x);
                right = std::max(right, x);
            } else if (v == kBrush && brushCovers(brush.style, area.x() + x, py)) {
                px[x] = applyMode(pen.mode, px[x], brush.colour);
                any = true;
                left = std::min(left, x);
                right = std::max(right, x);
            }
            ++x;
        }
        if (any) {
            if (top < 0)
                top = y;
            bottom = y;
        }
    }
    if (top < 0)
        return {};
    // Only pixels actually changed count, so hatch gaps inside the brush area do not widen the
    // result.
    return QRect(area.x() + left, area.y() + top, right - left + 1, bottom - top + 1);
}

} // namespace mirovex::paint
