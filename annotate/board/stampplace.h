// Placing a stamp on the board: the picture the Stamps window made, framed
// in its background colour, with its bottom-left corner at the press.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

namespace mirovex::annotate {

class BoardModel;

struct BoardStamp {
    QImage image;
    QRgb background = 0xFFFFFF;
    // A number or letter: placing it advances the sequence, and the next
    // may follow only after the re-arm.
    bool sequence = false;
};

// How long a sequence stamp waits before the next may be placed.
inline constexpr int kStampRearmMs = 500;

// Draws `stamp` onto the drawing layer; the rectangle written (empty when
// nothing was).
QRect placeStamp(BoardModel& model, QPoint bottomLeft, const BoardStamp& stamp);

} // namespace mirovex::annotate
