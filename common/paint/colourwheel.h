// The colour wheel of the paint editor and of the colour-splash dialogs: hue
// around the circle (red at the top, growing counter-clockwise), saturation
// from grey at the centre to full at the rim, one brightness for the whole
// picture. Integer HSV, so that every program draws the same pixels.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRgb>

#include <cstdint>
#include <optional>
#include <vector>

namespace mirovex::paint {

inline constexpr int kWheelSide = 133;

// Hue 0 … 360 (360 counts as 0), saturation and value 0 … 255, to an opaque
// colour, in whole numbers throughout.
QRgb hsvColour(int hue, int saturation, int value);

// Whether a mouse position on a wheel picture of `side` pixels may pick a
// colour: (R − x)² + (R − y)² ≤ R² − 10 with R = side / 2, a hair inside the
// drawn rim so that a press never lands on its ragged edge.
bool insideWheel(QPoint p, int side = kWheelSide);

// Builds wheel pictures for any brightness. Hue and saturation of every
// pixel are worked out once, so a brightness step costs only the integer
// conversion (the slider is dragged through many of them).
class ColourWheel {
public:
    explicit ColourWheel(int side = kWheelSide);

    int side() const { return side_; }
    // The wheel at `brightness` (clamped to 0 … 255); transparent outside
    // the circle.
    QImage picture(int brightness) const;
    // The same into `into`, reusing its pixels when it has the right size.
    void render(int brightness, QImage& into) const;

    // Hue and saturation of a pixel inside the circle; none outside it.
    struct HueSaturation {
        int hue;
        int saturation;
    };
    std::optional<HueSaturation> at(QPoint p) const;

private:
    static constexpr std::uint16_t kOutside = 0xFFFF;
    int side_;
    std::vector<std::uint16_t> hue_; // kOutside outside the circle
    std::vector<std::uint8_t> saturation_;
};

// One wheel picture, for callers that draw it once.
QImage colourWheel(int side, int brightness);

// The colour of a wheel picture's pixel; none outside the picture (a drag
// that left it), so the caller keeps what it showed.
std::optional<QRgb> wheelPixel(const QImage& wheel, QPoint p);

} // namespace mirovex::paint
