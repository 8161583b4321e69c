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
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(QPen(Qt::black, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
}

QCursor make(int id)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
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
        hot = QPoint(16, 16);
        path.addRect(4, 8, 24, 16);
        path.moveTo(12, 8);
        path.lineTo(12, 24);
        break;
    case SprayStartCursor:
    case SprayingCursor:
        hot = QPoint(16, 16);
        for (const QPoint d : {QPoint(16, 16), QPoint(10, 12), QPoint(22, 11), QPoint(12, 22), QPoint(21, 21),
                               QPoint(16, 8), QPoint(7, 18), QPoint(25, 17)})
            path.addEllipse(QPointF(d), 1.2, 1.2);
        break;
    case SelectCursor:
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
    default:
        return QCursor(Qt::ArrowCursor);
    }
    outlined(p, path);
    p.end();
    return QCursor(pm, hot.x(), hot.y());
}

} // namespace

QCursor boardCursor(int id)
{
    static std::map<int, QCursor> made;
    auto it = made.find(id);
    if (it == made.end())
        it = made.emplace(id, make(id)).first;
    return it->second;
}

} // namespace mirovex::annotate
