/*
 * Keeps the board's two layers (drawing over marker, both RGB32 in the key colour where nothing is
 * painted), their undo history and a dirty rectangle, and gives the free functions that turn the
 * layers into window pixels and window shapes. Tools paint through canvas() and report each change
 * with drew(); the board then calls takeDirty(), compose() copies that area into its ARGB frame,
 * and paintedRegion() gives the shape when no compositor runs. Page mode repaints the marker layer
 * as an opaque page, so erasing and clearing there go back to the page and not to the key colour.
 */
#include "annotate/board/boardmodel.h"

#include <QPainter>

#include <random>

namespace mirovex::annotate {

namespace {
// A layer of `size`, all `colour` (see-through by default).
QImage keyLayer(QSize size, QRgb colour = kKeyRgb)
{
    // Expanded to at least 1x1, so an empty size still gives a usable image.
    QImage img(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    img.fill(QColor::fromRgb(colour));
    return img;
}
} // namespace

// Only the nine drawing tools below have a holder with width, colour and fill; every other tool
// gets nullopt, and widthOf, colourOf and fillOf fall back.
std::optional<int> holderOf(int tool)
{
    switch (tool) {
    case PenTool: return 0;
    case FreehandArrowTool: return 1;
    case SprayTool: return 2;
    case MarkerTool: return 3;
    case RectangleTool: return 4;
    case FloodFillTool: return 5;
    case LineTool: return 6;
    case EllipseTool: return 7;
    case ArrowTool: return 8;
    default: return std::nullopt;
    }
}

BoardModel::BoardModel(QSize size)
    : drawing_(keyLayer(size)), marker_(keyLayer(size)), drawingCanvas_(&drawing_), markerCanvas_(&marker_),
      history_(&drawing_, &marker_), holders_(notel::builtInHolders())
{
    // The engine is held by a shared_ptr so the lambda stays copyable; it is seeded once, and each
    // call to random draws from [0, 1).
    auto engine = std::make_shared<std::mt19937>(std::random_device{}());
    random = [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
}

void BoardModel::resize(QSize size)
{
    // The same size keeps the layers and their undo steps untouched.
    if (size == drawing_.size())
        return;
    // The board moved to a monitor of another size: what the presenter drew
    // stays where it was, from the top-left, and a page covers the new area
    // too. Undo steps were of the old size; they go.
    auto grown = [&](const QImage& old, QRgb fill) {
        QImage img = keyLayer(size, fill);
        QPainter p(&img);
        // Source mode copies the old pixels, key colour included, over the new fill; a smaller
        // display crops them at the right and bottom.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, old);
        return img;
    };
    drawing_ = grown(drawing_, kKeyRgb);
    marker_ = grown(marker_, pageMode_ ? pageColour_ : kKeyRgb);
    history_.reset();
    drewAll();
}

paint::RasterCanvas& BoardModel::canvas(Layer l) { return l == Layer::Drawing ? drawingCanvas_ : markerCanvas_; }

void BoardModel::drew(Layer l, const QRect& area)
{
    // An empty area records nothing in the history and leaves the dirty rectangle as it is.
    if (area.isEmpty())
        return;
    (l == Layer::Drawing ? history_.drawing() : history_.marker()).touched(area);
    // The dirty rectangle is the bounding box of every area since the last takeDirty.
    dirty_ |= area;
}

void BoardModel::drewAll()
{
    history_.drawing().touchedAll();
    history_.marker().touchedAll();
    dirty_ = drawing_.rect();
    dirtyWhole_ = true;
}

QRect BoardModel::takeDirty(bool* whole)
{
    // Clipped to the layer: a dirty (-5,-5 20x20) on 1920x1080 comes back as (0,0 15x15); both the
    // rectangle and the whole flag reset.
    const QRect d = dirty_.intersected(drawing_.rect());
    if (whole)
        *whole = dirtyWhole_;
    dirty_ = QRect();
    dirtyWhole_ = false;
    return d;
}

int BoardModel::widthOf(int tool) const
{
    if (tool == EraserTool)
        return kEraserPressWidth;
    if (tool == SelectAreaTool)
        return kSelectionWidth;
    // Holder widths are held to 1..50: a stored 80 gives 50, a stored 0 gives 1.
    if (const auto h = holderOf(tool))
        return std::clamp(holders_[std::size_t(*h)].width, 1, 50);
    return 1;
}

QRgb BoardModel::colourOf(int tool) const
{
    if (tool == EraserTool)
        return kKeyRgb;
    if (tool == SelectAreaTool)
        return kSelectionRed;
    if (const auto h = holderOf(tool))
        return toolPixel(holders_[std::size_t(*h)].colour);
    return 0;
}

int BoardModel::width() const { return widthOf(tool_); }
QRgb BoardModel::colour() const { return colourOf(tool_); }

paint::BrushStyle BoardModel::fillOf(int tool) const
{
    if (const auto h = holderOf(tool)) {
        const auto& fill = holders_[std::size_t(*h)].fill;
        // A digit '0'..'7' picks the brush style by its value ('3' gives BrushStyle(3)); anything
        // else falls back to Solid for flood fill and Clear for the rest.
        if (fill && *fill >= '0' && *fill <= '7')
            return paint::BrushStyle(*fill - '0');
    }
    return tool == FloodFillTool ? paint::BrushStyle::Solid : paint::BrushStyle::Clear;
}

void BoardModel::openPage(QRgb colour, const QImage* picture)
{
    pageMode_ = true;
    // A page in the key colour would be a hole: its neighbour shows instead.
    pageColour_ = isKey(colour) ? toolPixel(kNearKeyColour) & 0xFFFFFFu : colour & 0xFFFFFFu;
    // A picture of another size is not drawn; the page colour fills the marker instead.
    if (picture && picture->size() == marker_.size()) {
        QPainter p(&marker_);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, *picture);
    } else {
        marker_.fill(QColor::fromRgb(pageColour_));
    }
    drewAll();
}

void BoardModel::closePage()
{
    pageMode_ = false;
    marker_.fill(QColor::fromRgb(kKeyRgb));
    drewAll();
}

QRgb BoardModel::eraseColour(Layer l) const
{
    // Erasing on the marker in page mode restores the page colour, so no see-through hole opens in
    // the page.
    if (l == Layer::Marker && pageMode_)
        return pageColour_;
    return kKeyRgb;
}

void BoardModel::pushSnapshot() { history_.push(); }

bool BoardModel::undo()
{
    if (!history_.undo())
        return false;
    // What came back is not known tile by tile here: the window takes all.
    dirty_ = drawing_.rect();
    dirtyWhole_ = true;
    return true;
}

void BoardModel::clearAll()
{
    drawing_.fill(QColor::fromRgb(kKeyRgb));
    // In page mode the page stays; only the strokes and the undo history go.
    if (!pageMode_)
        marker_.fill(QColor::fromRgb(kKeyRgb));
    markerUsed = false;
    history_.clear();
    drewAll();
}

QImage frozenPage(QImage shot)
{
    shot = std::move(shot).convertToFormat(QImage::Format_RGB32);
    const QRgb nearKey = 0xFF000000u | toolPixel(kNearKeyColour);
    for (int y = 0; y < shot.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(shot.scanLine(y));
        for (int x = 0; x < shot.width(); ++x)
            if (isKey(row[x]))
                row[x] = nearKey;
    }
    return shot;
}

void compose(QImage& frame, const QImage& drawing, const QImage& marker, const QRect& area, int markerAlpha)
{
    const QRect a = area.intersected(drawing.rect()).intersected(frame.rect());
    const QRgb ma = QRgb(std::clamp(markerAlpha, 0, 255));
    for (int y = a.top(); y <= a.bottom(); ++y) {
        const QRgb* d = reinterpret_cast<const QRgb*>(drawing.constScanLine(y));
        const QRgb* m = reinterpret_cast<const QRgb*>(marker.constScanLine(y));
        QRgb* out = reinterpret_cast<QRgb*>(frame.scanLine(y));
        for (int x = a.left(); x <= a.right(); ++x) {
            const QRgb dp = d[x] & 0xFFFFFFu;
            // A drawing pixel hides the marker below it; only where the drawing is key colour does
            // the marker count.
            if (dp != kKeyRgb) {
                out[x] = 0xFF000000u | dp;
                continue;
            }
            const QRgb mp = m[x] & 0xFFFFFFu;
            if (mp == kKeyRgb) {
                out[x] = 0;
            } else if (ma == 255) {
                out[x] = 0xFF000000u | mp;
            } else {
                // Premultiplied: each channel scaled by the alpha.
                const QRgb r = (qRed(mp) * ma + 127) / 255, g = (qGreen(mp) * ma + 127) / 255,
                           b = (qBlue(mp) * ma + 127) / 255;
                out[x] = ma << 24 | r << 16 | g << 8 | b;
            }
        }
    }
}

QRegion paintedRegion(const QImage& drawing, const QImage& marker, const QRect& area)
{
    const QRect a = area.intersected(drawing.rect());
    QList<QRect> runs;
    for (int y = a.top(); y <= a.bottom(); ++y) {
        const QRgb* d = reinterpret_cast<const QRgb*>(drawing.constScanLine(y));
        const QRgb* m = reinterpret_cast<const QRgb*>(marker.constScanLine(y));
        int start = -1;
        // The loop runs one step past the right edge so a run reaching it is closed; painted x
        // 3..5 on row y gives QRect(3, y, 3, 1).
        for (int x = a.left(); x <= a.right() + 1; ++x) {
            const bool painted = x <= a.right() && (!isKey(d[x]) || !isKey(m[x]));
            if (painted && start < 0)
                start = x;
            else if (!painted && start >= 0) {
                runs.append(QRect(start, y, x - start, 1));
                start = -1;
            }
        }
    }
    QRegion r;
    // The runs are added row by row and left to right within a row.
    r.setRects(runs.constData(), int(runs.size()));
    return r;
}

void paintZoomView(QPainter& p, const QImage& picture, const ZoomView& zoom, const QRect& area)
{
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(area, Qt::black);
    p.setClipRect(area);
    p.translate(zoom.dx, zoom.dy);
    p.scale(zoom.scale, zoom.scale);
    // The source pixels that reach `area`, one more on each side for the
    // partly covered ones.
    const QRectF target = QRectF(area).translated(-zoom.dx, -zoom.dy);
    const QRectF source(target.x() / zoom.scale - 1, target.y() / zoom.scale - 1, target.width() / zoom.scale + 2,
                        target.height() / zoom.scale + 2);
    const QRectF inside = source.intersected(QRectF(picture.rect()));
    if (!inside.isEmpty())
        p.drawImage(inside, picture, inside);
    p.restore();
}

QRegion gridRegion(QSize size, QSize cell)
{
    QRegion r;
    // A zero or negative cell would never advance the loops below; it gives an empty region.
    if (cell.width() <= 0 || cell.height() <= 0)
        return r;
    QList<QRect> lines;
    // Lines sit at whole multiples of the cell and never at 0 or the far edge: width 100 with cell
    // 40 gives x = 40 and 80.
    for (int x = cell.width(); x < size.width(); x += cell.width())
        lines.append(QRect(x, 0, 1, size.height()));
    for (int y = cell.height(); y < size.height(); y += cell.height())
        lines.append(QRect(0, y, size.width(), 1));
    for (const QRect& l : lines)
        r += l;
    return r;
}

} // namespace mirovex::annotate
