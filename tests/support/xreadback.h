#pragma once

#include "tests/support/desktop.h"

#include <QImage>
#include <QRect>
#include <QStringList>

#include <functional>
#include <optional>

namespace mirovex::test {

// The pixels the X server shows in rootRect (root coordinates), as
// Format_RGB32, read with GetImage on a connection of its own to $DISPLAY, so
// what comes back is what a person would see: other windows on top, and the
// compositor's blended picture when one runs. The rectangle is clipped to the
// root; the image is null when nothing of it is on the root or the read fails.
//
// The server serves each client in turn, so pixels that the program under
// test has just asked for may not be there yet: poll with waitUntil.
QImage grabRoot(QRect rootRect);
// One pixel of the root as grabRoot reads it, without alpha; 0 when it
// cannot be read.
QRgb rootPixel(QPoint rootPoint);
// Whether each channel of the two colours differs by at most `tolerance`.
bool nearColour(QRgb a, QRgb b, int tolerance);
// "#rrggbb", for failure messages.
QString hexColour(QRgb c);
// With MIROVEX_SHOTS set to a folder, what the root shows of `rootArea` is
// kept there as NAME.png, for a person to look at.
void keepShot(const QRect& rootArea, const QString& name);

// Polls cond, handling Qt events in between, until it holds or timeoutMs has
// passed; true when it held. cond is checked once more at the deadline.
bool waitUntil(std::function<bool()> cond, int timeoutMs);

// What the root shows of `rootRect` once two reads 100 ms apart agree: a
// fade of the compositor, a restack or a repaint under way has ended by
// then. Null when it never settles within 8 s.
QImage steadyRoot(const QRect& rootRect);
// Empty when both pictures are the same (alpha aside), else the first pixel
// that is not, for a failure message. Pixels where `want` has the colour
// `skip` are not compared (a backdrop that shows through a window).
QString imageDifference(const QImage& want, const QImage& got, std::optional<QRgb> skip = std::nullopt);


// A modal dialog that the test's input never reached is closed after
// `timeoutMs`, for as long as the guard lives: a lost click fails the test
// instead of hanging it.
class ModalGuard {
public:
    explicit ModalGuard(int timeoutMs);
    ~ModalGuard();
    ModalGuard(const ModalGuard&) = delete;
    ModalGuard& operator=(const ModalGuard&) = delete;

private:
    void* timer_;
};

}  // namespace mirovex::test
