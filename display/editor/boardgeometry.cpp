/*
 * Arithmetic linking a picture's size to the board that shows it: units are the board's size at
 * level 1, the board is units times level, and the view scale, picture width ÷ board width, maps
 * board points to picture points with half-to-even rounding. Grid lines are laid in board pixels
 * from that scale, and the status strings format picture coordinates.
 */
#include "display/editor/boardgeometry.h"

#include "common/paint/shapes.h"

#include <algorithm>
#include <cstdlib>

namespace mirovex::editor {

using paint::roundEven;

int unitsHolding(QSize picture, int widthUnits)
{
    // An empty picture gets one unit so the board never has a zero side.
    if (picture.isEmpty())
        return 1;
    // The view scales both sides by picture width ÷ board width: the board
    // must be at least the picture's height at that scale, or its last rows
    // could be neither seen nor reached.
    return std::max(1, int((qint64(picture.height()) * widthUnits + picture.width() - 1) / picture.width()));
}

QSize startUnits(QSize picture)
{
    const int w = std::max(1, roundEven(picture.width() / 10.0));
    // For 1366 × 768: width 137, a tenth of the height rounds to 77, but holding the picture needs
    // 78, so 78 wins.
    return QSize(w, std::max(roundEven(picture.height() / 10.0), unitsHolding(picture, w)));
}

QSize reshapedUnits(QSize picture, QSize documentSize, QSize documentUnits)
{
    if (picture == documentSize)
        return documentUnits;
    if (picture.isEmpty())
        return QSize(1, 1);
    const int w = std::max(1, roundEven(picture.width() / 10.0));
    return QSize(w, unitsHolding(picture, w));
}

QSize boardSize(QSize units, int level)
{
    return QSize(units.width() * level, units.height() * level);
}

double viewScale(QSize picture, QSize board)
{
    // A zero-width board gives 1.0 instead of dividing by zero.
    return board.width() > 0 ? double(picture.width()) / board.width() : 1.0;
}

QPoint boardOrigin(QSize board, QSize box)
{
    // Halves are taken separately: client 101 and board 50 give 50 − 25 = 25.
    auto side = [](int b, int client) { return b >= client ? 0 : client / 2 - b / 2; };
    return QPoint(side(board.width(), box.width()), side(board.height(), box.height()));
}

QPoint toPicture(QPoint view, double scale)
{
    return QPoint(roundEven(view.x() * scale), roundEven(view.y() * scale));
}

QPointF toView(QPoint picture, double scale)
{
    return QPointF(picture.x() / scale, picture.y() / scale);
}

Grid grid(QSize board, double scale)
{
    Grid g;
    // At zooms above 2000 % a tenth of a pixel rounds to 0: keep a step.
    const int step = std::max(1, roundEven(10.0 / scale));
    for (int x = step; x <= board.width(); x += step)
        g.columns.push_back(x);
    for (int y = step; y <= board.height(); y += step)
        g.rows.push_back(y);
    g.middleX = board.width() / 2;
    g.middleY = board.height() / 2;
    return g;
}

QString pressStatus(QPoint p)
{
    return QStringLiteral("[ %1 , %2 : %1 , %2]").arg(p.x()).arg(p.y());
}

QString hoverStatus(QPoint p)
{
    return QStringLiteral("%1 : %2").arg(p.x()).arg(p.y());
}

QString pointStatus(QPoint p)
{
    return QStringLiteral("[ %1 , %2]").arg(p.x()).arg(p.y());
}

QString spanStatus(QPoint start, QPoint p)
{
    return QStringLiteral("[ %1 , %2 : %3 , %4]  [ %5 x %6 ]")
        .arg(start.x())
        .arg(start.y())
        .arg(p.x())
        .arg(p.y())
        .arg(std::abs(p.x() - start.x()))
        .arg(std::abs(p.y() - start.y()));
}

} // namespace mirovex::editor
