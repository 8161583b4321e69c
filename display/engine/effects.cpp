#include "display/engine/effects.h"

#include "common/effects/adjustments.h"
#include "common/effects/imageeffects.h"
#include "common/effects/rows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace mirovex::fx {

namespace {

constexpr QRgb kOpaque = 0xFF000000u;
constexpr QRgb kWhite = 0xFFFFFFFFu;
constexpr QRgb kGreen = 0x0000FF00u;

// Where red and blue lie within a pixel's four bytes in memory.
constexpr int kRedByte = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 2 : 1;
constexpr int kBlueByte = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 0 : 3;

constexpr int red(QRgb p) { return int((p >> 16) & 0xFF); }
constexpr int green(QRgb p) { return int((p >> 8) & 0xFF); }
constexpr int blue(QRgb p) { return int(p & 0xFF); }
constexpr QRgb pack(int r, int g, int b) { return kOpaque | QRgb(r) << 16 | QRgb(g) << 8 | QRgb(b); }
constexpr QRgb grey(int v) { return kOpaque | QRgb(v) * 0x010101u; }
constexpr int clampByte(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// The rules as the effects define them, and the forms the loops use instead,
// checked against them for every value a channel can take: no division, no
// table and no branch that would keep the loops from vectorising.

// (r + g + b) div 3: 21846 / 2^16 exceeds a third by 2 / 196608, which stays
// below the 1/3 gap to the next integer for every sum a pixel can have.
constexpr int third(int sum) { return (sum * 21846) >> 16; }

constexpr int contrastRule(int c)
{
    constexpr int kAmount = 255;
    const int d = (c > 127 ? c - 127 : 127 - c) * kAmount / 255;
    return clampByte(c > 127 ? c + d : c - d);
}
constexpr int contrasted(int c) { return clampByte(2 * c - 127); }

constexpr bool fastFormsMatch()
{
    for (int s = 0; s <= 3 * 255; ++s)
        if (third(s) != s / 3)
            return false;
    for (int c = 0; c < 256; ++c)
        if (contrasted(c) != contrastRule(c))
            return false;
    return true;
}
static_assert(fastFormsMatch());

constexpr QRgb average(QRgb p) { return grey(third(red(p) + green(p) + blue(p))); }

// The products rounded from a double, as nearbyint does it with halves to
// even: these differ from exact rounding for a few values (45 * 0.7, 55 * 1.1,
// ...), so they are taken once into tables rather than rewritten in integers.
struct Tables {
    std::array<QRgb, 256> dimmed{};             // grey(round(v * 0.7))
    std::array<QRgb, 256> dayRed{}, nightRed{}; // opaque, red in place
    std::array<QRgb, 256> dayBlue{}, nightBlue{};
};

int scaled(int c, double factor) { return int(std::min(255L, std::lrint(c * factor))); }

Tables makeTables()
{
    Tables t;
    for (int c = 0; c < 256; ++c) {
        t.dimmed[c] = grey(int(std::lrint(c * 0.7)));
        t.dayRed[c] = kOpaque | QRgb(scaled(c, 0.9)) << 16;
        t.nightRed[c] = kOpaque | QRgb(scaled(c, 1.2)) << 16;
        t.dayBlue[c] = QRgb(scaled(c, 1.1));
        t.nightBlue[c] = QRgb(scaled(c, 0.8));
    }
    return t;
}

const Tables& tables()
{
    static const Tables t = makeTables();
    return t;
}

bool usable(const QImage& img) { return !img.isNull() && img.depth() == 32 && img.width() > 0 && img.height() > 0; }

QRgb* line(QImage& img, int y) { return reinterpret_cast<QRgb*>(img.scanLine(y)); }
const QRgb* cline(const QImage& img, int y) { return reinterpret_cast<const QRgb*>(img.constScanLine(y)); }

// dst := row(src) over the area both share; src may be dst itself.
template <class Row>
void fromRows(QImage& dst, const QImage& src, Row row)
{
    if (!usable(dst) || !usable(src))
        return;
    const int w = std::min(dst.width(), src.width());
    const int h = std::min(dst.height(), src.height());
    for (int y = 0; y < h; ++y) {
        QRgb* out = line(dst, y);
        row(out, &src == &dst ? out : cline(src, y), w);
    }
}

template <class Row>
void inPlaceRows(QImage& img, Row row)
{
    for (int y = 0, h = img.height(); y < h; ++y)
        row(line(img, y), img.width());
}

// ---------------------------------------------------------------- point rows

MIROVEX_ROWS void greyRow(QRgb* out, const QRgb* in, int n)
{
    for (int x = 0; x < n; ++x)
        out[x] = average(in[x]);
}

MIROVEX_ROWS void isolateRow(QRgb* out, const QRgb* in, int n, int r0, int g0, int b0)
{
    for (int x = 0; x < n; ++x) {
        const QRgb p = in[x];
        const int dr = red(p) - r0, dg = green(p) - g0, db = blue(p) - b0;
        const bool far = (dr > 50) | (dr < -50) | (dg > 50) | (dg < -50) | (db > 50) | (db < -50);
        out[x] = far ? average(p) : (p | kOpaque);
    }
}

void tintRow(QRgb* out, const QRgb* in, int n, const std::array<QRgb, 256>& reds, const std::array<QRgb, 256>& blues)
{
    // The indices are loaded as bytes, which spares a shift and a mask each.
    const auto* bytes = reinterpret_cast<const uchar*>(in);
    for (int x = 0; x < n; ++x)
        out[x] = reds[bytes[4 * x + kRedByte]] | (in[x] & kGreen) | blues[bytes[4 * x + kBlueByte]];
}

MIROVEX_ROWS void luminance(const QRgb* p, std::uint8_t* lum, int n)
{
    for (int x = 0; x < n; ++x)
        lum[x] = std::uint8_t((red(p[x]) * 77 + green(p[x]) * 150 + blue(p[x]) * 29) >> 8);
}

// The luminance is worked out for a stretch of pixels first, so that those
// sums run in vectors and only the table look-ups go one by one.
void dimSpan(QRgb* p, std::int64_t from, std::int64_t to, const std::array<QRgb, 256>& dimmed)
{
    constexpr int kStretch = 256;
    std::uint8_t lum[kStretch];
    for (auto x = from; x < to; x += kStretch) {
        const int n = int(std::min<std::int64_t>(kStretch, to - x));
        luminance(p + x, lum, n);
        for (int i = 0; i < n; ++i)
            p[x + i] = dimmed[lum[i]];
    }
}

MIROVEX_ROWS void contrastRow(QRgb* p, int n)
{
    for (int x = 0; x < n; ++x) {
        const QRgb v = p[x];
        p[x] = pack(contrasted(red(v)), contrasted(green(v)), contrasted(blue(v)));
    }
}

MIROVEX_ROWS void extractRow(QRgb* p, int n, int shift, bool keepOthers)
{
    const QRgb channel = 0xFFu << shift;
    const QRgb kept = keepOthers ? ~channel : kOpaque;
    for (int x = 0; x < n; ++x) {
        const QRgb v = p[x];
        const QRgb c = (v >> shift) & 0xFF;
        p[x] = (v & kept) | ((c - 11u < 139u) ? channel : 0u);
    }
}

// ---------------------------------------------------------------- spotlight

std::int64_t isqrt(std::int64_t n)
{
    auto k = std::int64_t(std::sqrt(double(n)));
    while (k > 0 && k * k > n)
        --k;
    while ((k + 1) * (k + 1) <= n)
        ++k;
    return k;
}

// The clear disc is the region of the square (mx-100, my-100)..(mx+100,
// my+100), right and bottom edges excluded, whose pixel centres lie strictly
// inside the circle of radius 100 around the square's centre (mx, my). In
// doubled coordinates the centres are odd, so none lies exactly on the circle.
constexpr int kDisc = 100;

void copyDisc(QImage& dst, const QImage& raw, QPoint mouse)
{
    const std::int64_t mx = mouse.x(), my = mouse.y();
    const int w = std::min(dst.width(), raw.width());
    const int h = std::min(dst.height(), raw.height());
    const std::int64_t x0 = std::max<std::int64_t>(mx - kDisc, 0), x1 = std::min<std::int64_t>(mx + kDisc, w);
    const std::int64_t y0 = std::max<std::int64_t>(my - kDisc, 0), y1 = std::min<std::int64_t>(my + kDisc, h);
    constexpr std::int64_t kDiameter2 = std::int64_t(2 * kDisc) * (2 * kDisc);
    for (auto y = y0; y < y1; ++y) {
        const std::int64_t ey = 2 * (y - my) + 1;
        const std::int64_t room = kDiameter2 - ey * ey;
        QRgb* out = line(dst, int(y));
        const QRgb* in = cline(raw, int(y));
        for (auto x = x0; x < x1; ++x) {
            const std::int64_t ex = 2 * (x - mx) + 1;
            if (ex * ex < room)
                out[x] = in[x];
        }
    }
}

// Bytes, alpha included: 5 * 255 - 4 * 255 leaves an opaque alpha opaque.
MIROVEX_ROWS void sharpenRow(uchar* __restrict out, const uchar* __restrict up, const uchar* __restrict mid,
                             const uchar* __restrict down, int bytes)
{
    for (int i = 4; i < bytes - 4; ++i) {
        const int v = 5 * mid[i] - mid[i - 4] - mid[i + 4] - up[i] - down[i];
        out[i] = uchar(clampByte(v));
    }
}

void sharpen(QImage& img, Scratch& scratch)
{
    const int w = img.width(), h = img.height();
    if (w < 3 || h < 3)
        return;
    // Only the original rows y - 1 and y are needed once row y is written, so
    // the copy holds two rows in turn instead of the whole frame: the frame
    // stays in one pass through memory.
    QImage& keep = scratch.copy;
    if (keep.width() != w || keep.height() != 2 || keep.format() != QImage::Format_RGB32) {
        keep = QImage(w, 2, QImage::Format_RGB32);
        if (keep.isNull())
            return;
    }
    const std::size_t rowBytes = std::size_t(w) * 4;
    std::memcpy(keep.scanLine(0), img.constScanLine(0), rowBytes);
    for (int y = 1; y < h - 1; ++y) {
        uchar* mid = keep.scanLine(y & 1);
        std::memcpy(mid, img.constScanLine(y), rowBytes);
        sharpenRow(img.scanLine(y), keep.constScanLine((y - 1) & 1), mid, img.constScanLine(y + 1), w * 4);
    }
}

void wavy(QImage& img, Rng& rng)
{
    if (rng.below(10) != 5)
        return;
    const int amplitude = int(rng.below(3));
    const int period = 30 + int(rng.below(2));
    if (amplitude == 0)
        return;
    const int w = img.width();
    for (int y = 0, h = img.height(); y < h; ++y) {
        const int shift = int(std::lrint(std::sin(y / double(period)) * amplitude));
        const int n = w - std::abs(shift);
        if (shift == 0 || n <= 0)
            continue;
        // Every pixel reads the same row `shift` columns away; memmove gives
        // each the unshifted value, as a copy of the row would.
        QRgb* p = line(img, y);
        if (shift > 0)
            std::memmove(p, p + shift, std::size_t(n) * 4);
        else
            std::memmove(p - shift, p, std::size_t(n) * 4);
    }
}

void semiOpaque(QImage& img)
{
    // The picture shows through a uniform white background on every other
    // pixel, a checkerboard with white where x + y is even.
    const int w = img.width();
    for (int y = 0, h = img.height(); y < h; ++y) {
        QRgb* p = line(img, y);
        for (int x = y & 1; x < w; x += 2)
            p[x] = kWhite;
    }
}

} // namespace

void greyscale(QImage& dst, const QImage& raw) { fromRows(dst, raw, greyRow); }

void isolate(QImage& dst, const QImage& raw, QRgb reference)
{
    const int r0 = red(reference), g0 = green(reference), b0 = blue(reference);
    fromRows(dst, raw, [=](QRgb* out, const QRgb* in, int n) { isolateRow(out, in, n, r0, g0, b0); });
}

void spotlight(QImage& dst, const QImage* raw, QPoint mouse, int radius)
{
    if (!usable(dst))
        return;
    (void)dst.bits();
    const auto& dimmed = tables().dimmed;
    const int w = dst.width(), h = dst.height();
    const std::int64_t mx = mouse.x(), my = mouse.y();
    // A negative radius lights nothing but the pointer's own pixel, as 0 does.
    const std::int64_t r = std::max(radius, 0);
    const std::int64_t r2 = r * r;
    for (int y = 0; y < h; ++y) {
        QRgb* p = line(dst, y);
        const std::int64_t dy = y - my;
        const std::int64_t room = r2 - dy * dy;
        if (room < 0) {
            dimSpan(p, 0, w, dimmed);
            continue;
        }
        // The lit pixels of this row are those with |x - mx| <= k; working
        // from the span keeps every square within 64 bits whatever the
        // pointer's distance.
        const std::int64_t k = isqrt(room);
        const std::int64_t litFrom = std::clamp<std::int64_t>(mx - k, 0, w);
        const std::int64_t litTo = std::clamp<std::int64_t>(mx + k + 1, 0, w);
        dimSpan(p, 0, litFrom, dimmed);
        dimSpan(p, litTo, w, dimmed);
    }
    if (raw && usable(*raw))
        copyDisc(dst, *raw, mouse);
}

void tint(QImage& dst, const QImage& raw, Tint t)
{
    if (t != Tint::Day && t != Tint::Night)
        return;
    const auto& tab = tables();
    const auto& reds = t == Tint::Day ? tab.dayRed : tab.nightRed;
    const auto& blues = t == Tint::Day ? tab.dayBlue : tab.nightBlue;
    fromRows(dst, raw, [&](QRgb* out, const QRgb* in, int n) { tintRow(out, in, n, reds, blues); });
}

void applyCode(int code, QImage& picture, Rng& rng, Scratch& scratch)
{
    if (!usable(picture))
        return;
    // Detach once up front, so that every row pointer below points into the
    // picture's own buffer.
    (void)picture.bits();
    const auto extract = [&picture](int shift, bool keepOthers) {
        inPlaceRows(picture, [=](QRgb* p, int n) { extractRow(p, n, shift, keepOthers); });
    };
    switch (code) {
    case kSmoothing:
        effects::antiAlias(picture);
        break;
    case kContrast:
        inPlaceRows(picture, contrastRow);
        break;
    case kEmboss:
        effects::emboss(picture);
        break;
    case kExtractBlue:
        extract(0, false);
        break;
    case kExtractGreen:
        extract(8, false);
        break;
    case kExtractRed:
        extract(16, false);
        break;
    case kExtractXBlue:
        extract(0, true);
        break;
    case kExtractXGreen:
        extract(8, true);
        break;
    case kExtractXRed:
        extract(16, true);
        break;
    case kMonoNoise:
        effects::monoNoise(picture, 50, rng);
        break;
    case kSaturation:
        effects::saturation(picture, 2500);
        break;
    case kSharpen:
        sharpen(picture, scratch);
        break;
    case kSplitBlur:
        effects::splitBlur(picture, 1);
        break;
    case kTrace:
        effects::trace(picture, 1);
        break;
    case kWavy:
        wavy(picture, rng);
        break;
    case kPosterize:
        effects::posterize(picture, 50);
        break;
    case kSemiOpaque:
        semiOpaque(picture);
        break;
    case kSolarize:
        effects::solarize(picture, 250);
        break;
    default:
        break;
    }
}

void swapChannels(QImage& picture, int mode)
{
    if (usable(picture))
        effects::swapChannels(picture, mode);
}

bool EffectState::worksOnParts() const
{
    switch (code) {
    case kSmoothing:
    case kEmboss:
    case kMonoNoise:
    case kSharpen:
    case kSplitBlur:
    case kTrace:
    case kWavy:
    case kSemiOpaque: // its checkerboard counts from the frame's corner
        return false;
    default:
        return true;
    }
}

void applyEffects(const EffectState& state, Frame& frame, Rng& rng, Scratch& scratch)
{
    if (!frame.pixels)
        return;
    QImage& pixels = *frame.pixels;
    // Without a captured copy the picture itself is the best source there is:
    // right whenever nothing inverted it.
    const QImage& source = frame.raw ? *frame.raw : pixels;
    // Isolation rewrites every pixel from the capture, so greyscale under it
    // would only be overwritten.
    if (state.greyscale && !state.isolation)
        greyscale(pixels, source);
    if (state.isolation)
        isolate(pixels, source, frame.underMouse);
    if (state.spotlight)
        spotlight(pixels, frame.raw, frame.mouse, state.spotRadius);
    if (!state.invert && !state.greyscale && !state.isolation && !state.spotlight)
        tint(pixels, source, state.tint);
    applyCode(state.code, pixels, rng, scratch);
    if (state.swap)
        swapChannels(pixels, state.swapMode);
}

} // namespace mirovex::fx
