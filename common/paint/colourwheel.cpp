/*
 * Turns hue, saturation and brightness into RGB and draws a circular colour picker from them.
 * ColourWheel works out, once per side length, a hue and saturation for every pixel inside the
 * disk and kOutside elsewhere; render colours those tables for a given brightness, and at reads
 * them back for a point. colourWheel and wheelPixel are one-shot helpers that build a wheel
 * picture and read a pixel from one.
 */
#include "common/paint/colourwheel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mirovex::paint {

QRgb hsvColour(int hue, int saturation, int value)
{
    const int v = std::clamp(value, 0, 255);
    const int s = std::clamp(saturation, 0, 255);
    if (s == 0)
        return qRgb(v, v, v);
    // Hue outside 0..359 becomes 0; 15300 is 255 × 60, turning s × rest into the fraction through
    // the sector. For hue 90, s 255, v 255: sector 1, rest 30, q = 255 - 1950750 / 15300 = 128,
    // giving (128, 255, 0).
    const int h = hue >= 360 || hue < 0 ? 0 : hue;
    const int sector = h / 60;
    const int rest = h % 60;
    const int p = v - (s * v) / 255;
    const int q = v - (s * v * rest) / 15300;
    const int t = v - (s * v * (60 - rest)) / 15300;
    switch (sector) {
    case 0:
        return qRgb(v, t, p);
    case 1:
        return qRgb(q, v, p);
    case 2:
        return qRgb(p, v, t);
    case 3:
        return qRgb(p, q, v);
    case 4:
        return qRgb(t, p, v);
    default:
        return qRgb(v, p, q);
    }
}

bool insideWheel(QPoint p, int side)
{
    // Measured from (side/2, side/2) with y unflipped and a bound of r * r - 10, so it need not
    // agree pixel for pixel with the constructor's disk.
    const int r = side / 2;
    const int dx = r - p.x();
    const int dy = r - p.y();
    return dx * dx + dy * dy <= r * r - 10;
}

// Side is at least 1; side 1 gives r 0, where every pixel stays kOutside.
ColourWheel::ColourWheel(int side) : side_(std::max(side, 1))
{
    const int r = side_ / 2;
    const std::size_t n = std::size_t(side_) * std::size_t(side_);
    hue_.assign(n, kOutside);
    saturation_.assign(n, 0);
    for (int y = 0; y < side_; ++y) {
        for (int x = 0; x < side_; ++x) {
            const int u = x - r;
            const int v = (side_ - 1 - y) - r; // upward
            if (u * u + v * v > r * r || r == 0)
                continue;
            // The upward angle maps to h0 in 0..360; adding 90 and wrapping puts hue 0 at the top,
            // 90 on the left, 180 at the bottom and 270 on the right. E.g. straight up: atan2
            // gives π/2, h0 = 270, h = 360, folded to 0.
            const int h0 = int(std::lround((std::atan2(double(v), double(u)) / std::numbers::pi + 1.0) * 180.0));
            int h = h0 + 90 > 360 ? h0 - 270 : h0 + 90;
            if (h == 360)
                h = 0;
            const std::size_t i = std::size_t(y) * std::size_t(side_) + std::size_t(x);
            hue_[i] = std::uint16_t(h);
            // Distance over radius scaled to 255; it cannot exceed 255 because points beyond r
            // were skipped.
            saturation_[i] = std::uint8_t(std::lround(std::sqrt(double(u * u + v * v)) * 255.0 / r));
        }
    }
}

void ColourWheel::render(int brightness, QImage& into) const
{
    // Reuses the caller's buffer when it already fits, so repeated renders as the brightness
    // changes allocate nothing.
    if (into.size() != QSize(side_, side_) || into.format() != QImage::Format_ARGB32_Premultiplied)
        into = QImage(side_, side_, QImage::Format_ARGB32_Premultiplied);
    const int v = std::clamp(brightness, 0, 255);
    // The six sectors' colours for this brightness, per hue and saturation,
    // would be a 92 000-entry table; the arithmetic is cheaper than its
    // cache misses.
    for (int y = 0; y < side_; ++y) {
        auto* line = reinterpret_cast<QRgb*>(into.scanLine(y));
        const std::size_t row = std::size_t(y) * std::size_t(side_);
        for (int x = 0; x < side_; ++x) {
            const std::uint16_t h = hue_[row + std::size_t(x)];
            // Outside pixels are 0, fully transparent; inside ones come from qRgb and so are
            // opaque.
            line[x] = h == kOutside ? 0u : hsvColour(h, saturation_[row + std::size_t(x)], v);
        }
    }
}

QImage ColourWheel::picture(int brightness) const
{
    QImage img;
    render(brightness, img);
    return img;
}

std::optional<ColourWheel::HueSaturation> ColourWheel::at(QPoint p) const
{
    if (p.x() < 0 || p.y() < 0 || p.x() >= side_ || p.y() >= side_)
        return std::nullopt;
    const std::size_t i = std::size_t(p.y()) * std::size_t(side_) + std::size_t(p.x());
    // A point in the square but off the disk gives no value, like one outside the square.
    if (hue_[i] == kOutside)
        return std::nullopt;
    return HueSaturation{hue_[i], saturation_[i]};
}

// Rebuilds the hue and saturation tables on every call; keep a ColourWheel to render repeatedly.
QImage colourWheel(int side, int brightness) { return ColourWheel(side).picture(brightness); }

std::optional<QRgb> wheelPixel(const QImage& wheel, QPoint p)
{
    // Only the image bounds are checked, so a transparent corner pixel still comes back as a
    // value.
    if (!wheel.valid(p))
        return std::nullopt;
    return wheel.pixel(p);
}

} // namespace mirovex::paint
