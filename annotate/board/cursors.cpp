/*
 * Draws the board's cursors on demand as 32 × 32 pictures and keeps each one once made. make()
 * builds one path per id, with a hot spot that is (1, 30) unless the case moves it, and strokes it
 * twice through outlined(). boardCursor() is the only way in: it looks in a static map first, so
 * each id is drawn at most once. An id with no case gets the plain arrow, and that arrow is then
 * cached under the id as well.
 */
#include "annotate/board/cursors.h"

#include "annotate/board/tools.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <map>

namespace mirovex::annotate {

namespace {

// Black shapes with a white edge read on any background.
void outlined(QPainter& p, const QPainterPath& path)
{
    // The 3-pixel white stroke goes first, and the 1.2-pixel black one goes on top of it. That
    // leaves a white rim of about 0.9 pixels on each side of the black line.
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(QPen(Qt::black, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
}

// A small cross-hair at the top-left, its centre the hot spot, with the
// tool's sign beside it.
void crossHair(QPainterPath& path)
{
    // The centre is at (8, 8). Each arm stops 3 pixels short of it (at 5 and at 11), so the pixel
    // at the hot spot stays uncovered.
    path.moveTo(8, 1);
    path.lineTo(8, 5);
    path.moveTo(8, 11);
    path.lineTo(8, 15);
    path.moveTo(1, 8);
    path.lineTo(5, 8);
    path.moveTo(11, 8);
    path.lineTo(15, 8);
}

QCursor make(int id)
{
    // The pixmap starts fully transparent, so the cursor shows only where the path is stroked.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    // This is the default hot spot. The pen, freehand, marker and dropper paths start their tip at
    // (1, 30), and the stamp's corner is there too. Every other case sets its own hot spot.
    QPoint hot(1, 30);
    QPainterPath path;
    switch (id) {
    case PenCursor:
    case FreehandCursor: {
        // A pencil from the bottom-left tip.
        path.moveTo(1, 30);
        path.lineTo(5, 21);
        path.lineTo(22, 4);
        path.lineTo(27, 9);
        path.lineTo(10, 26);
        path.closeSubpath();
        path.moveTo(5, 21);
        path.lineTo(10, 26);
        // The freehand cursor is the pencil plus a small arrow pointing right along y = 28.
        if (id == FreehandCursor) {
            path.moveTo(18, 28);
            path.lineTo(30, 28);
            path.moveTo(26, 24);
            path.lineTo(30, 28);
            path.lineTo(26, 32);
        }
        break;
    }
    case MarkerCursor:
        path.addRect(6, 12, 20, 10);
        path.moveTo(1, 30);
        path.lineTo(6, 22);
        path.lineTo(12, 22);
        path.closeSubpath();
        break;
    case EraserCursor:
        // This is the centre of the 24 × 16 body, which spans x 4–28 and y 8–24: (4 + 28) / 2 = 16
        // and (8 + 24) / 2 = 16.
        hot = QPoint(16, 16);
        path.addRect(4, 8, 24, 16);
        path.moveTo(12, 8);
        path.lineTo(12, 24);
        break;
    case SprayStartCursor:
    case SprayingCursor:
        hot = QPoint(16, 16);
        // The first of the eight dots sits at the hot spot itself. The other seven are scattered
        // within about 9 pixels of it.
        for (const QPoint d : {QPoint(16, 16), QPoint(10, 12), QPoint(22, 11), QPoint(12, 22), QPoint(21, 21),
                               QPoint(16, 8), QPoint(7, 18), QPoint(25, 17)})
            path.addEllipse(QPointF(d), 1.2, 1.2);
        break;
    case SelectCursor:
        // This is the centre of this larger cross. Its arms stop at 12 and start again at 18, so
        // the gap around (15, 15) is 6 pixels.
        hot = QPoint(15, 15);
        path.moveTo(15, 2);
        path.lineTo(15, 12);
        path.moveTo(15, 18);
        path.lineTo(15, 28);
        path.moveTo(2, 15);
        path.lineTo(12, 15);
        path.moveTo(18, 15);
        path.lineTo(28, 15);
        break;
    case DropperCursor:
        // A pipette with its tip at the bottom-left.
        path.moveTo(1, 30);
        path.lineTo(4, 23);
        path.lineTo(17, 10);
        path.lineTo(21, 14);
        path.lineTo(8, 27);
        path.closeSubpath();
        path.addEllipse(QPointF(23, 8), 5, 5);
        break;
    case FillCursor:
        // A tipped bucket and the drop that falls from it at the hot spot.
        hot = QPoint(4, 29);
        path.moveTo(10, 8);
        path.lineTo(24, 14);
        path.lineTo(18, 28);
        path.lineTo(4, 22);
        path.closeSubpath();
        path.moveTo(4, 22);
        path.lineTo(4, 26);
        path.addEllipse(QPointF(4, 28), 1.5, 1.5);
        break;
    case StampChosenCursor:
        // The stamp's bottom-left corner at the hot spot, and a tick.
        path.moveTo(1, 18);
        path.lineTo(1, 30);
        path.lineTo(13, 30);
        path.moveTo(12, 12);
        path.lineTo(17, 18);
        path.lineTo(29, 4);
        break;
    case TextCursor:
        hot = QPoint(16, 16);
        path.moveTo(12, 4);
        path.lineTo(20, 4);
        path.moveTo(16, 4);
        path.lineTo(16, 28);
        path.moveTo(12, 28);
        path.lineTo(20, 28);
        break;
    case ArrowToolCursor:
    case LineCursor:
    case RectangleCursor:
    case EllipseCursor:
        // The four shape tools share the small cross-hair, with its centre (8, 8) as the hot spot.
        // Each tool's sign is drawn in the lower-right area, x 17–30 and y 17–29, so it stays
        // clear of the point being aimed at.
        hot = QPoint(8, 8);
        crossHair(path);
        if (id == RectangleCursor)
            path.addRect(17, 19, 13, 10);
        else if (id == EllipseCursor)
            path.addEllipse(17, 19, 13, 10);
        else {
            path.moveTo(17, 29);
            path.lineTo(29, 17);
            if (id == ArrowToolCursor) {
                path.moveTo(23, 17);
                path.lineTo(29, 17);
                path.lineTo(29, 23);
            }
        }
        break;
    default:
        // The arrow is returned before anything is stroked. boardCursor() still stores it under
        // this id.
        return QCursor(Qt::ArrowCursor);
    }
    // The brush was set to NoBrush above, so closed shapes such as the pencil body and the
    // rectangles come out as outlines only.
    outlined(p, path);
    p.end();
    return QCursor(pm, hot.x(), hot.y());
}

} // namespace

QCursor boardCursor(int id)
{
    // Function-local static cache, keyed by id. A cursor is made on the first request for its id,
    // and every later request returns a copy of the stored one.
    static std::map<int, QCursor> made;
    auto it = made.find(id);
    if (it == made.end())
        it = made.emplace(id, make(id)).first;
    return it->second;
}

} // namespace mirovex::annotate
