/*
 * Applies the adjustment dialogs' pixel changes to 32-bit images. Brightness and contrast become
 * one 256-entry table, which applyTable runs on every channel of every pixel. Channel swaps and
 * the colour splash rewrite scanlines in place. Rotation paints into a new RGB32 picture. Every
 * pixel written here gets alpha 255, and the size helpers use 64-bit products so that large sides
 * cannot overflow.
 */
#include "common/effects/adjustments.h"

#include "common/effects/imageeffects.h"
#include "common/effects/rows.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mirovex::effects {

namespace {

constexpr QRgb kOpaque = 0xFF000000u;
constexpr int red(QRgb p) { return int((p >> 16) & 0xFF); }
constexpr int green(QRgb p) { return int((p >> 8) & 0xFF); }
constexpr int blue(QRgb p) { return int(p & 0xFF); }
constexpr QRgb pack(int r, int g, int b) { return kOpaque | QRgb(r) << 16 | QRgb(g) << 8 | QRgb(b); }

// Non-const bits() detaches a shared image, so the scanlines written afterwards belong to this
// image alone. Images of any depth other than 32 are left untouched.
bool usable(const QImage& img) { return !img.isNull() && img.depth() == 32 && img.bits() != nullptr; }

MIROVEX_ROWS void swapRow(QRgb* p, int n, int mode)
{
    const auto each = [p, n](auto f) {
        for (int x = 0; x < n; ++x) {
            const QRgb v = p[x];
            p[x] = f(red(v), green(v), blue(v));
        }
    };
    // Example for mode 1: pixel (10, 20, 30) becomes (30, 20, 10). Any mode outside 1 to 4 takes
    // the default, (r, b, g).
    switch (mode) {
    case 1:
        each([](int r, int g, int b) { return pack(b, g, r); });
        break;
    case 2:
        each([](int r, int g, int b) { return pack(g, b, r); });
        break;
    case 3:
        each([](int r, int g, int b) { return pack(g, r, b); });
        break;
    case 4:
        each([](int r, int g, int b) { return pack(b, r, g); });
        break;
    default:
        each([](int r, int g, int b) { return pack(r, b, g); });
        break;
    }
}

} // namespace

// Worked example with contrast 255, brightness 0 and last Brightness: v = 100 lies 27 below 127,
// so contrast gives 73, and brightness 0 leaves 73.
ChannelTable brightnessContrastTable(int brightness, int contrast, LastMoved last)
{
    brightness = std::clamp(brightness, -255, 255);
    contrast = std::clamp(contrast, -255, 255);
    ChannelTable t{};
    for (int v = 0; v < 256; ++v)
        t[std::size_t(v)] = uchar(last == LastMoved::Brightness ? brightnessValue(contrastValue(v, contrast), brightness)
                                                               : contrastValue(brightnessValue(v, brightness), contrast));
    return t;
}

void brightnessContrast(QImage& img, int brightness, int contrast, LastMoved last)
{
    const ChannelTable t = brightnessContrastTable(brightness, contrast, last);
    applyTable(img, t.data());
}

void swapChannels(QImage& img, int mode)
{
    if (!usable(img))
        return;
    for (int y = 0, h = img.height(); y < h; ++y)
        swapRow(reinterpret_cast<QRgb*>(img.scanLine(y)), img.width(), mode);
}

void splash(QImage& img, QRgb key, int range)
{
    if (!usable(img))
        return;
    const int kr = red(key), kg = green(key), kb = blue(key);
    // Which two channels are tested follows from the key alone.
    enum { GreenRed, RedBlue, GreenBlue } pair;
    // For a pure green key (0, 255, 0), green is not below blue but exceeds both red and blue. So
    // red and blue are the channels tested, not green.
    if (kg < kb)
        pair = GreenRed;
    else if (kr < kg && kb < kg)
        pair = RedBlue;
    else
        pair = GreenBlue;
    // Both bounds are strict, so a range of 1 keeps only exact matches, and a range of 0 or less
    // keeps no pixel, turning the whole picture grey.
    const auto near = [range](int v, int k) { return v > k - range && v < k + range; };
    for (int y = 0, h = img.height(); y < h; ++y) {
        auto* p = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0, w = img.width(); x < w; ++x) {
            const int r = red(p[x]), g = green(p[x]), b = blue(p[x]);
            const bool keep = pair == GreenRed ? near(g, kg) && near(r, kr)
                              : pair == RedBlue ? near(r, kr) && near(b, kb)
                                                : near(g, kg) && near(b, kb);
            if (!keep) {
                const int v = greyValue(r, g, b);
                p[x] = pack(v, v, v);
            }
        }
    }
}

QSize splashPreviewSize(QSize picture)
{
    constexpr int kSide = 300;
    if (picture.isEmpty())
        return {kSide, kSide};
    const qint64 w = picture.width(), h = picture.height();
    // Worked example: 600 × 400 gives 300 × 200, while 3000 × 1 gives 300 × 0, which is raised to
    // 1.
    if (w >= h)
        return {kSide, int(std::max<qint64>(1, h * kSide / w))};
    return {int(std::max<qint64>(1, w * kSide / h)), kSide};
}

QSize rotatedSize(QSize picture, double degrees, bool adjustSize)
{
    if (!adjustSize)
        return picture;
    // These are the sides of the turned rectangle's bounding box. At 45 degrees a 100 × 100
    // picture needs 141.4 per side, rounded to 141; at 90 degrees width and height swap.
    const double a = degrees * std::numbers::pi / 180.0;
    const double c = std::abs(std::cos(a)), s = std::abs(std::sin(a));
    const double w = picture.width(), h = picture.height();
    return {int(std::nearbyint(w * c + h * s)), int(std::nearbyint(w * s + h * c))};
}

std::optional<QImage> rotated(const QImage& img, double degrees, bool adjustSize, QRgb background, qint64 maxPixels)
{
    if (img.isNull())
        return std::nullopt;
    const QSize size = rotatedSize(img.size(), degrees, adjustSize);
    // The product is taken in 64 bits, so two large sides are compared with maxPixels without
    // overflow.
    if (size.isEmpty() || qint64(size.width()) * size.height() > maxPixels)
        return std::nullopt;
    QImage out(size, QImage::Format_RGB32);
    if (out.isNull())
        return std::nullopt;
    out.fill(background | kOpaque);
    // An unturned picture of unchanged size is only converted, replacing the fill above, so the
    // background plays no part in that case.
    if (degrees == 0.0 && size == img.size()) {
        out = img.convertToFormat(QImage::Format_RGB32);
        return out.isNull() ? std::nullopt : std::optional<QImage>(out);
    }
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    // Clockwise for a positive angle, about the picture's centre placed on
    // the result's centre.
    p.translate(size.width() / 2.0, size.height() / 2.0);
    p.rotate(degrees);
    p.translate(-img.width() / 2.0, -img.height() / 2.0);
    p.drawImage(QPointF(0, 0), img);
    p.end();
    return out;
}

QString digitsOnly(const QString& text)
{
    QString out;
    // Only ASCII 0 to 9 count: "1,024 px" gives "1024", and digits of other scripts are dropped.
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out += c;
    return out;
}

bool documentSizeAllowed(qint64 width, qint64 height, qint64 maxPixels)
{
    // Both sides must lie in 10 to 16384 inclusive, so zero or negative sizes fail the first
    // tests. The 64-bit product holds 16384 × 16384 without overflow.
    return width >= kMinDocumentSide && height >= kMinDocumentSide && width <= kMaxDocumentSide &&
           height <= kMaxDocumentSide && width * height <= maxPixels;
}

} // namespace mirovex::effects
