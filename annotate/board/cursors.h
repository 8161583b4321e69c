// The board's own cursor pictures, by the ids the board names them with.
#pragma once

#include <QCursor>

namespace mirovex::annotate {

// The cursor for `id` (BoardCursor); the arrow for an id with no picture.
QCursor boardCursor(int id);

} // namespace mirovex::annotate
