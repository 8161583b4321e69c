// The pointer's shape as the X server shows it, compared with a cursor of
// ours by its two-colour outline: what a person would tell apart, not the
// exact pixels a server's cursor scaling or blending leaves.
#pragma once

#include "platform/systemcursor.h"

#include <QCursor>
#include <QImage>
#include <QPixmap>

namespace mirovex::test {

inline bool cursorIs(platform::SystemCursor& shown, const QCursor& want)
{
    const platform::CursorPicture* now = shown.current();
    const QImage wantImage = want.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    if (!now || now->hotspot != want.hotSpot() || now->image.size() != wantImage.size())
        return false;
    const QImage nowImage = now->image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < wantImage.height(); ++y)
        for (int x = 0; x < wantImage.width(); ++x) {
            const QRgb w = wantImage.pixel(x, y), n = nowImage.pixel(x, y);
            const bool opaque = qAlpha(w) >= 128;
            if (opaque != (qAlpha(n) >= 128))
                return false;
            if (opaque && (qGray(w) < 128) != (qGray(n) < 128))
                return false;
        }
    return true;
}

} // namespace mirovex::test
