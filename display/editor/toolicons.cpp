/*
 * Draws every tool's icon by hand on a transparent square pixmap kToolIconSize pixels wide, with
 * one private drawing function per picture. toolIcon picks the function for each ToolId. The
 * shared colours and the round-capped ink pen keep the icons alike in weight. The rectangle, the
 * rounded rectangle and the selection all use one drawing, changed only by corner radius and dash
 * style.
 */
#include "display/editor/toolicons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace mirovex::editor {

namespace {

const QColor kInk(0x20, 0x20, 0x20);
const QColor kWood(0xf0, 0xc0, 0x40);
const QColor kHighlight(0xf5, 0xe6, 0x00);
const QColor kPaint(0x30, 0x70, 0xe0);

// Round caps and joins keep short, thick strokes smooth at this small size.
QPen ink(qreal width, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(kInk, width, style, Qt::RoundCap, Qt::RoundJoin);
    return pen;
}

void pointer(QPainter& p)
{
    QPainterPath arrow;
    arrow.moveTo(8, 3);
    arrow.lineTo(8, 20);
    arrow.lineTo(12, 16);
    arrow.lineTo(15, 22);
    arrow.lineTo(17, 21);
    arrow.lineTo(14, 15);
    arrow.lineTo(19, 15);
    arrow.closeSubpath();
    // The only icon outlined in pure black with a white fill rather than in kInk.
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPath(arrow);
}

void straightArrow(QPainter& p)
{
    // Level, where the line lies across: the two stay apart at a glance.
    p.setPen(ink(2));
    // The shaft ends at x 15, just past the head's base at x 14, so the head covers the end of the
    // line.
    p.drawLine(QPointF(2, 13), QPointF(15, 13));
    p.setPen(ink(1));
    p.setBrush(kInk);
    p.drawPolygon(QPolygonF({QPointF(24, 13), QPointF(14, 7), QPointF(14, 19)}));
}

void curvedArrow(QPainter& p)
{
    QPainterPath bow;
    bow.moveTo(5, 21);
    // The curve ends at (19, 14), under the head, which points down to (19, 21).
    bow.cubicTo(3, 5, 19, 3, 19, 14);
    p.setPen(ink(2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(bow);
    p.setPen(ink(1));
    p.setBrush(kInk);
    p.drawPolygon(QPolygonF({QPointF(14, 13), QPointF(24, 13), QPointF(19, 21)}));
}

void pencil(QPainter& p)
{
    p.setPen(ink(1.2));
    p.setBrush(kWood);
    // The body, then the white cone, then the dark tip, each painted over the edge of the one
    // before.
    p.drawPolygon(QPolygonF({QPointF(8, 15), QPointF(18, 5), QPointF(22, 9), QPointF(12, 19)}));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({QPointF(8, 15), QPointF(12, 19), QPointF(4, 22)}));
    p.setBrush(kInk);
    p.drawPolygon(QPolygonF({QPointF(5.5, 19), QPointF(7, 20.5), QPointF(4, 22)}));
}

void line(QPainter& p)
{
    p.setPen(ink(2));
    p.drawLine(QPointF(4, 22), QPointF(22, 4));
}

void airbrush(QPainter& p)
{
    // A spray's dots, scattered as the airbrush puts them: within a circle.
    static const QPointF dots[] = {{13, 13}, {9, 10},  {17, 9},  {12, 6},  {7, 15}, {19, 15}, {14, 19}, {10, 18},
                                   {16, 13}, {11, 12}, {5, 11},  {21, 11}, {13, 3}, {8, 6},   {18, 20}, {15, 16},
                                   {6, 19},  {20, 6},  {13, 23}, {3, 14},  {23, 16}};
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    for (const QPointF& d : dots)
        p.drawEllipse(d, 1.1, 1.1);
}

void marker(QPainter& p)
{
    // A highlighter's broad stroke under its chisel tip.
    p.setPen(Qt::NoPen);
    p.setBrush(kHighlight);
    // The band is painted first so that the marker's body and tip lie over it.
    p.drawRect(QRectF(2, 18, 16, 6));
    p.setPen(ink(1.2));
    p.setBrush(QColor(0x60, 0x60, 0x60));
    p.drawPolygon(QPolygonF({QPointF(11, 13), QPointF(19, 3), QPointF(24, 8), QPointF(16, 17)}));
    p.setBrush(kHighlight);
    p.drawPolygon(QPolygonF({QPointF(11, 13), QPointF(16, 17), QPointF(10, 19), QPointF(9, 17)}));
}

void rectangle(QPainter& p, qreal radius, Qt::PenStyle style = Qt::SolidLine)
{
    // A dashed outline gets the thinner 1.5 pen so that its gaps stay visible.
    p.setPen(ink(style == Qt::SolidLine ? 2 : 1.5, style));
    p.setBrush(Qt::NoBrush);
    // All three box variants share this 19 × 13 box and differ only in radius and style.
    p.drawRoundedRect(QRectF(3.5, 6.5, 19, 13), radius, radius);
}

void ellipse(QPainter& p)
{
    p.setPen(ink(2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(2.5, 6.5, 21, 13));
}

void dropper(QPainter& p)
{
    p.setPen(ink(3));
    p.drawLine(QPointF(5, 21), QPointF(14, 12));
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    // The bulb is at the top right, and the drop of paint sits below the tip at the bottom left.
    p.drawEllipse(QPointF(18, 8), 4.5, 4.5);
    p.setBrush(kPaint);
    p.drawEllipse(QPointF(3.5, 23), 1.8, 1.8);
}

void bucket(QPainter& p)
{
    p.setPen(ink(1.5));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({QPointF(3, 12), QPointF(11, 4), QPointF(19, 12), QPointF(11, 20)}));
    p.setPen(Qt::NoPen);
    p.setBrush(kPaint);
    // The paint pouring off its lip.
    QPainterPath drop;
    drop.moveTo(21, 12);
    drop.cubicTo(24, 17, 24, 21, 21, 21);
    drop.cubicTo(18, 21, 18, 17, 21, 12);
    p.drawPath(drop);
    // The lower half of the diamond, inset from its corners, so that the ink outline drawn before
    // still shows around the paint.
    p.drawPolygon(QPolygonF({QPointF(5, 12), QPointF(19, 12), QPointF(11, 20)}));
}

void letter(QPainter& p)
{
    p.setPen(ink(2.5));
    p.drawPolyline(QPolygonF({QPointF(5, 23), QPointF(13, 3), QPointF(21, 23)}));
    p.drawLine(QPointF(8.5, 15.5), QPointF(17.5, 15.5));
}

} // namespace

QIcon toolIcon(ToolId id)
{
    QPixmap pm(kToolIconSize, kToolIconSize);
    // A transparent start means only the strokes show on the button.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // There is no default case, so an unlisted ToolId gives an empty, transparent icon.
    switch (id) {
    case ToolId::None: pointer(p); break;
    case ToolId::Arrow: straightArrow(p); break;
    case ToolId::CurvedArrow: curvedArrow(p); break;
    case ToolId::Pencil: pencil(p); break;
    case ToolId::Line: line(p); break;
    case ToolId::Airbrush: airbrush(p); break;
    case ToolId::Marker: marker(p); break;
    case ToolId::Rectangle: rectangle(p, 0); break;
    case ToolId::RoundRect: rectangle(p, 5); break;
    case ToolId::Ellipse: ellipse(p); break;
    case ToolId::Pick: dropper(p); break;
    case ToolId::Fill: bucket(p); break;
    case ToolId::Text: letter(p); break;
    case ToolId::Select: rectangle(p, 0, Qt::DashLine); break;
    }
    // Painting is ended before the pixmap is handed to the icon.
    p.end();
    return QIcon(pm);
}

} // namespace mirovex::editor
