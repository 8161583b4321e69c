/*
 * Copies a stamp's picture onto the drawing layer with its bottom-left corner at the given point:
 * a two-pixel frame is painted in the background colour, key-coloured pixels inside become the
 * near-key colour, and the clipped rectangle is reported to the model.
 */
#include "annotate/board/stampplace.h"

#include "annotate/board/boardmodel.h"
#include "annotate/board/strokes.h"

#include <QPainter>

namespace mirovex::annotate {

QRect placeStamp(BoardModel& model, QPoint bottomLeft, const BoardStamp& stamp)
{
    if (stamp.image.isNull())
        return {};
    QImage img = stamp.image.convertToFormat(QImage::Format_RGB32);
    // The outermost two pixels in the background colour; nothing drawn may
    // be the key colour.
    const QRgb bg = 0xFF000000u | (isKey(stamp.background) ? toolPixel(kNearKeyColour) : stamp.background);
    const QRgb nearKey = 0xFF000000u | toolPixel(kNearKeyColour);
    for (int y = 0; y < img.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        const bool edgeRow = y < 2 || y >= img.height() - 2;
        for (int x = 0; x < img.width(); ++x) {
            if (edgeRow || x < 2 || x >= img.width() - 2)
                row[x] = bg;
            else if (isKey(row[x]))
                row[x] = nearKey;
        }
    }
    // Top = bottom - height + 1: a 20-pixel stamp at y 100 covers rows 81 to 100.
    const QRect area = QRect(QPoint(bottomLeft.x(), bottomLeft.y() - img.height() + 1), img.size())
                           .intersected(model.drawing().rect());
    if (area.isEmpty())
        return {};
    QPainter p(&model.drawing());
    // Source mode copies the pixels as they are, with no blending.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(bottomLeft.x(), bottomLeft.y() - img.height() + 1), img);
    p.end();
    model.drew(Layer::Drawing, area);
    return area;
}

} // namespace mirovex::annotate
