#include "common/effects/imageeffects.h"

#include "common/effects/rows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <numbers>
#include <system_error>
#include <thread>
#include <vector>

namespace mirovex::effects {

namespace {

constexpr QRgb kOpaque = 0xFF000000u;
constexpr QRgb kBlack = 0xFF000000u;
// Red and blue, and green on its own: sums of up to four channels fit in the
// sixteen-bit lanes these leave, so one add serves two channels.
constexpr QRgb kRedBlue = 0x00FF00FFu;
constexpr QRgb kGreen = 0x0000FF00u;

constexpr int red(QRgb p) { return int((p >> 16) & 0xFF); }
constexpr int green(QRgb p) { return int((p >> 8) & 0xFF); }
constexpr int blue(QRgb p) { return int(p & 0xFF); }
constexpr QRgb pack(int r, int g, int b) { return kOpaque | QRgb(r) << 16 | QRgb(g) << 8 | QRgb(b); }
constexpr QRgb packLow(int r, int g, int b) { return pack(r & 0xFF, g & 0xFF, b & 0xFF); }
constexpr int clampByte(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// q = round(n / d) for n >= 0, d > 0, halves to even, in integers.
constexpr int roundDiv(int n, int d)
{
    const int q = n / d, rest = n - q * d;
    return (2 * rest > d || (2 * rest == d && (q & 1))) ? q + 1 : q;
}

// (r + g + b) div 3: 21846 / 2^16 exceeds a third by 2 / 196608, which stays
// below the 1/3 gap to the next integer for every sum a pixel can have.
constexpr int third(int sum) { return (sum * 21846) >> 16; }

// The frame effects' posterize step, in bytes so that the loop works on
// bytes: the number of halfway points passed, 25, 125 and 225 rounding down.
constexpr uchar posterized50(uchar c)
{
    const auto steps = uchar((c > 25) + (c > 74) + (c > 125) + (c > 174) + (c > 225));
    return uchar(steps * 50);
}

constexpr bool fastFormsMatch()
{
    for (int s = 0; s <= 3 * 255; ++s)
        if (third(s) != s / 3)
            return false;
    for (int c = 0; c < 256; ++c)
        if (posterized50(uchar(c)) != ((50 * roundDiv(c, 50)) & 0xFF))
            return false;
    return true;
}
static_assert(fastFormsMatch());

constexpr bool greyMatches()
{
    for (int s = 0; s <= 25500; ++s) {
        const unsigned q = (unsigned(s) * 5243u) >> 19;
        if (int(q) != s / 100)
            return false;
    }
    return greyValue(5, 0, 0) == 2 && greyValue(15, 0, 0) == 4 && greyValue(255, 0, 0) == 76;
}
static_assert(greyMatches());
static_assert(roundDiv(251, 20) * 20 % 256 == 4 && roundDiv(249, 20) * 20 == 240 && roundDiv(250, 20) * 20 == 240);

bool usable(const QImage& img)
{
    return !img.isNull() && img.depth() == 32 && img.width() > 0 && img.height() > 0;
}

// Detaches once up front, so that every row pointer below points into the
// picture's own buffer.
bool prepare(QImage& img)
{
    if (!usable(img))
        return false;
    return img.bits() != nullptr;
}

QRgb* line(QImage& img, int y) { return reinterpret_cast<QRgb*>(img.scanLine(y)); }
const QRgb* cline(const QImage& img, int y) { return reinterpret_cast<const QRgb*>(img.constScanLine(y)); }

template <class Row>
void eachRow(QImage& img, Row row)
{
    if (!prepare(img))
        return;
    for (int y = 0, h = img.height(); y < h; ++y)
        row(line(img, y), img.width());
}

// Rows [from, to) of a result worked on every core: for the operations that
// read only a copy, where the order of the rows does not matter.
void rowsOnCores(int h, const std::function<void(int, int)>& work)
{
    const int cores = int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    if (cores == 1 || h < 2 * cores) {
        work(0, h);
        return;
    }
    const int chunk = (h + cores - 1) / cores;
    std::vector<std::thread> helpers;
    int done = chunk; // the first chunk is this thread's
    try {
        for (int from = chunk; from < h; from += chunk) {
            helpers.emplace_back(work, from, std::min(h, from + chunk));
            done = std::min(h, from + chunk);
        }
    } catch (const std::system_error&) {
        // No thread to be had: what was not handed out is done here.
    }
    work(0, chunk);
    if (done < h)
        work(done, h);
    for (std::thread& t : helpers)
        t.join();
}

// ---------------------------------------------------------------- point rows

MIROVEX_ROWS void tableRow(QRgb* p, int n, const unsigned char* t)
{
    for (int x = 0; x < n; ++x) {
        const QRgb v = p[x];
        p[x] = pack(t[red(v)], t[green(v)], t[blue(v)]);
    }
}

// greyValue spelt out in unsigned lanes, without branches or narrowing, so
// that the loop vectorises (a whole picture is 12 MP in the editors).
MIROVEX_ROWS void greyRow(QRgb* p, int n)
{
    for (int x = 0; x < n; ++x) {
        const unsigned v = p[x];
        const unsigned s = 30u * ((v >> 16) & 0xFFu) + 59u * ((v >> 8) & 0xFFu) + 11u * (v & 0xFFu);
        const unsigned q = (s * 5243u) >> 19;
        const unsigned rest = s - 100u * q;
        const unsigned up = unsigned(rest > 50u) | (unsigned(rest == 50u) & q);
        p[x] = kOpaque | (q + (up & 1u)) * 0x010101u;
    }
}

MIROVEX_ROWS void invertRow(QRgb* p, int n)
{
    for (int x = 0; x < n; ++x)
        p[x] = (p[x] ^ 0x00FFFFFFu) | kOpaque;
}

// Byte by byte, alpha included, then alpha put back: sixteen or thirty-two
// channels to a vector instead of four or eight.
MIROVEX_ROWS void posterize50Row(QRgb* p, int n)
{
    auto* bytes = reinterpret_cast<uchar*>(p);
    for (int i = 0; i < 4 * n; ++i)
        bytes[i] = posterized50(bytes[i]);
    for (int x = 0; x < n; ++x)
        p[x] |= kOpaque;
}

// a × d div 255, truncated toward zero, for d = c - m in -255 .. 255, as a
// multiply and a shift: `mul` / 2^16 is a / 255 close enough that no d
// reaches the next integer (checked for every d before it is used); the bias
// makes the shift truncate negative values toward zero, as the division does.
struct SaturationForm {
    std::int64_t mul = 0;
    bool exact = false;
    int delta(int d) const { return int((d * mul + ((d >> 31) & 0xFFFF)) >> 16); }
};

SaturationForm saturationForm(int amount)
{
    SaturationForm f;
    f.mul = (std::int64_t(amount) * 65536 + 254) / 255;
    f.exact = amount >= 0 && amount <= 65535;
    for (int d = -255; d <= 255 && f.exact; ++d)
        f.exact = f.delta(d) == int(std::int64_t(amount) * d / 255);
    return f;
}

MIROVEX_ROWS void saturateRow(QRgb* p, int n, int mul)
{
    for (int x = 0; x < n; ++x) {
        const QRgb v = p[x];
        const int r = red(v), g = green(v), b = blue(v);
        const int m = third(r + g + b);
        const auto delta = [mul](int d) { return (d * mul + ((d >> 31) & 0xFFFF)) >> 16; };
        p[x] = pack(clampByte(m + delta(r - m)), clampByte(m + delta(g - m)), clampByte(m + delta(b - m)));
    }
}

void saturateRowExact(QRgb* p, int n, std::int64_t amount)
{
    for (int x = 0; x < n; ++x) {
        const QRgb v = p[x];
        const int r = red(v), g = green(v), b = blue(v);
        const int m = (r + g + b) / 3;
        const auto ch = [&](int c) { return int(std::clamp<std::int64_t>(m + amount * (c - m) / 255, 0, 255)); };
        p[x] = pack(ch(r), ch(g), ch(b));
    }
}

MIROVEX_ROWS void solarizeRow(QRgb* p, int n, int least)
{
    for (int x = 0; x < n; ++x) {
        const QRgb v = p[x];
        p[x] = red(v) + green(v) + blue(v) >= least ? v ^ 0x00FFFFFFu : v;
    }
}

// ---------------------------------------------------------------- neighbourhoods

// Channels of four pixels averaged with >> 2, two lanes at a time.
inline QRgb average4(QRgb a, QRgb b, QRgb c, QRgb d)
{
    const QRgb rb = (((a & kRedBlue) + (b & kRedBlue) + (c & kRedBlue) + (d & kRedBlue)) >> 2) & kRedBlue;
    const QRgb g = (((a & kGreen) + (b & kGreen) + (c & kGreen) + (d & kGreen)) >> 2) & kGreen;
    return kOpaque | rb | g;
}

MIROVEX_ROWS void embossRow(QRgb* __restrict cur, const QRgb* __restrict below, int n)
{
    for (int x = 0; x < n; ++x) {
        const QRgb p = cur[x], q = below[x + 3];
        // 255 - c' per lane never borrows, and c + (255 - c') <= 510 stays in its lane.
        const QRgb rb = (((kRedBlue - (q & kRedBlue)) + (p & kRedBlue)) >> 1) & kRedBlue;
        const QRgb g = (((kGreen - (q & kGreen)) + (p & kGreen)) >> 1) & kGreen;
        cur[x] = kOpaque | rb | g;
    }
}

// The columns whose both neighbours lie inside the row, rows above and below
// being other rows than this one.
MIROVEX_ROWS void splitBlurMiddle(QRgb* __restrict cur, const QRgb* __restrict up, const QRgb* __restrict down, int from,
                                  int to, int a)
{
    for (int x = from; x < to; ++x)
        cur[x] = average4(up[x - a], down[x - a], up[x + a], down[x + a]);
}

// The frame effects' amount, with its offsets known to the compiler.
MIROVEX_ROWS void splitBlurMiddle1(QRgb* __restrict cur, const QRgb* __restrict up, const QRgb* __restrict down, int w)
{
    for (int x = 1; x < w - 1; ++x)
        cur[x] = average4(up[x - 1], down[x - 1], up[x + 1], down[x + 1]);
}

// The trace palette is a direct 3-3-2 index (r >> 5, g >> 5, b >> 6); two
// pixels share an index exactly when these bits agree.
MIROVEX_ROWS void traceIndexRow(std::uint8_t* __restrict out, const QRgb* __restrict in, int n)
{
    for (int x = 0; x < n; ++x) {
        const QRgb p = in[x];
        out[x] = std::uint8_t(((p >> 16) & 0xE0) | ((p >> 11) & 0x1C) | ((p >> 6) & 0x03));
    }
}


// The channels of (1 - e) × into + e × from, rounded.
inline QRgb blend(QRgb into, QRgb from, double e)
{
    const auto ch = [e](int a, int b) { return clampByte(int(std::nearbyint((1.0 - e) * a + e * b))); };
    return pack(ch(red(into), red(from)), ch(green(into), green(from)), ch(blue(into), blue(from)));
}

} // namespace

// ---------------------------------------------------------------- point operations

void applyTable(QImage& img, const unsigned char table[256])
{
    eachRow(img, [table](QRgb* p, int n) { tableRow(p, n, table); });
}

void grey(QImage& img) { eachRow(img, greyRow); }

void invert(QImage& img) { eachRow(img, invertRow); }

void keepChannel(QImage& img, Channel ch, int factor)
{
    const int shift = ch == Channel::Red ? 16 : ch == Channel::Green ? 8 : 0;
    eachRow(img, [shift, factor](QRgb* p, int n) {
        for (int x = 0; x < n; ++x)
            p[x] = kOpaque | QRgb((int((p[x] >> shift) & 0xFF) * factor) & 0xFF) << shift;
    });
}

void lightness(QImage& img, int amount)
{
    unsigned char t[256];
    for (int c = 0; c < 256; ++c)
        t[c] = uchar(clampByte(int(c + std::int64_t(amount) * (255 - c) / 255)));
    applyTable(img, t);
}

void saturation(QImage& img, int amount)
{
    const SaturationForm f = saturationForm(amount);
    if (f.exact)
        eachRow(img, [mul = int(f.mul)](QRgb* p, int n) { saturateRow(p, n, mul); });
    else
        eachRow(img, [amount](QRgb* p, int n) { saturateRowExact(p, n, amount); });
}

void posterize(QImage& img, int step)
{
    if (step <= 0)
        return;
    if (step == 50) {
        eachRow(img, posterize50Row);
        return;
    }
    unsigned char t[256];
    for (int c = 0; c < 256; ++c)
        t[c] = uchar((step * roundDiv(c, step)) & 0xFF);
    applyTable(img, t);
}

void solarize(QImage& img, int threshold)
{
    // (r + g + b) div 3 > t exactly when the sum reaches 3 (t + 1).
    const int least = int(std::clamp<std::int64_t>(3 * (std::int64_t(threshold) + 1), 0, 766));
    eachRow(img, [least](QRgb* p, int n) { solarizeRow(p, n, least); });
}

void splitLight(QImage& img, int passes)
{
    if (passes <= 0)
        return;
    // Each pass is a table of its own; the passes compose into one.
    std::array<int, 256> once{};
    for (int c = 0; c < 256; ++c)
        once[std::size_t(c)] = clampByte(int(std::nearbyint(255.0 * std::sin(c / 255.0 * std::numbers::pi / 2.0))));
    unsigned char t[256];
    for (int c = 0; c < 256; ++c) {
        int v = c;
        // Past 255 passes nothing moves any more (every value has reached its
        // fixed point long before).
        for (int i = 0; i < std::min(passes, 255); ++i)
            v = once[std::size_t(v)];
        t[c] = uchar(v);
    }
    applyTable(img, t);
}

void colourNoise(QImage& img, int amount, Rng& rng)
{
    if (amount <= 0 || !prepare(img))
        return;
    const int half = amount / 2;
    const auto range = std::uint32_t(amount);
    Rng local = rng;
    for (int y = 0, h = img.height(), w = img.width(); y < h; ++y) {
        QRgb* p = line(img, y);
        for (int x = 0; x < w; ++x) {
            const int nb = int(local.below(range)), ng = int(local.below(range)), nr = int(local.below(range));
            const QRgb v = p[x];
            p[x] = pack(clampByte(red(v) + nr - half), clampByte(green(v) + ng - half), clampByte(blue(v) + nb - half));
        }
    }
    rng = local;
}

namespace {

// Inlined into each caller, so that a constant amount (the frame effects')
// folds into the draws.
[[gnu::always_inline]] inline void monoNoiseRows(QImage& img, std::uint32_t range, Rng& rng)
{
    const int half = int(range / 2);
    // The draws chain one into the next and set the pace; a local copy, not
    // captured anywhere, keeps the state in a register rather than in memory.
    Rng local = rng;
    for (int y = 0, h = img.height(), w = img.width(); y < h; ++y) {
        QRgb* p = line(img, y);
        for (int x = 0; x < w; ++x) {
            const int d = int(local.below(range)) - half;
            const QRgb v = p[x];
            p[x] = pack(clampByte(red(v) + d), clampByte(green(v) + d), clampByte(blue(v) + d));
        }
    }
    rng = local;
}

} // namespace

void monoNoise(QImage& img, int amount, Rng& rng)
{
    if (amount <= 0 || !prepare(img))
        return;
    if (amount == 50)
        monoNoiseRows(img, 50, rng);
    else
        monoNoiseRows(img, std::uint32_t(amount), rng);
}

int brightnessValue(int v, int b)
{
    if (b > 0)
        return clampByte(v + b * (255 - v) / 255);
    if (b < 0)
        return clampByte(v - (-b) * v / 255);
    return v;
}

int contrastValue(int v, int c)
{
    const int d = std::abs(127 - v) * c / 255;
    return clampByte(v > 127 ? v + d : v - d);
}

// ---------------------------------------------------------------- neighbourhoods

void antiAlias(QImage& img)
{
    if (!prepare(img))
        return;
    const int w = img.width(), h = img.height();
    // Left and above are read back after they were smoothed: the recursion is
    // what gives this effect its smear, so it stays a walk in place. The left
    // neighbour is carried in its lanes, so that only an add, a shift and a
    // mask wait for the pixel before.
    for (int y = 1; y < h - 1; ++y) {
        const QRgb* up = line(img, y - 1);
        QRgb* cur = line(img, y);
        const QRgb* down = line(img, y + 1);
        QRgb rb = cur[0] & kRedBlue, g = cur[0] & kGreen;
        for (int x = 1; x < w - 1; ++x) {
            const QRgb a = up[x], b = down[x], c = cur[x + 1];
            const QRgb rbRest = (a & kRedBlue) + (b & kRedBlue) + (c & kRedBlue);
            const QRgb gRest = (a & kGreen) + (b & kGreen) + (c & kGreen);
            rb = ((rbRest + rb) >> 2) & kRedBlue;
            g = ((gRest + g) >> 2) & kGreen;
            cur[x] = kOpaque | rb | g;
        }
    }
}

void emboss(QImage& img)
{
    if (!prepare(img))
        return;
    const int w = img.width(), h = img.height();
    // Row y + 1 is still untouched when row y is worked, so no copy is needed.
    for (int y = 0; y < h - 1; ++y)
        embossRow(line(img, y), line(img, y + 1), w - 3);
}

void mosaic(QImage& img, int block)
{
    if (block <= 1 || !prepare(img))
        return;
    const int w = img.width(), h = img.height();
    // A block's top-left pixel is the first of it to be visited and keeps its
    // colour, so the walk reads it unchanged.
    for (int y = 0; y < h; ++y) {
        const QRgb* top = line(img, y - y % block);
        QRgb* p = line(img, y);
        for (int x = 0; x < w; x += block) {
            const QRgb c = top[x];
            for (int i = x, end = std::min(w, x + block); i < end; ++i)
                p[i] = c;
        }
    }
}

// Edges: a point `a` rows above the top is this row itself, as is one below
// the bottom, and likewise for the columns (a neighbour is never read from
// outside the picture, whatever the amount). The walk is in place, top to
// bottom and left to right, and every read sees the picture as it is at that
// moment: rows above are already blurred, and a row that stands in for its
// own neighbour shows its left part already blurred.
void splitBlur(QImage& img, int a)
{
    if (a <= 0 || !prepare(img))
        return;
    const int w = img.width(), h = img.height();
    for (int y = 0; y < h; ++y) {
        QRgb* cur = line(img, y);
        const QRgb* up = y - a >= 0 ? line(img, y - a) : cur;
        const QRgb* down = y + a < h ? line(img, y + a) : cur;
        const auto edge = [&](int x) {
            const int l = x - a >= 0 ? x - a : x, r = x + a < w ? x + a : x;
            cur[x] = average4(up[l], down[l], up[r], down[r]);
        };
        if (up != cur && down != cur && w > 2 * a) {
            for (int x = 0; x < a; ++x)
                edge(x);
            if (a == 1)
                splitBlurMiddle1(cur, up, down, w);
            else
                splitBlurMiddle(cur, up, down, a, w - a, a);
            for (int x = w - a; x < w; ++x)
                edge(x);
            continue;
        }
        for (int x = 0; x < w; ++x)
            edge(x);
    }
}

void gaussianBlur(QImage& img, int times)
{
    for (int i = 0; i < times; ++i)
        splitBlur(img, 3);
}

void spray(QImage& img, int amount, Rng& rng)
{
    if (!prepare(img))
        return;
    const int w = img.width(), h = img.height();
    // Columns first, each top to bottom: a pixel may take the colour of one
    // that was itself already sprayed.
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            const int b = rng.random(amount);
            const int c = rng.random(2 * b);
            const int d = rng.random(2 * b);
            const int sx = x + b - c, sy = y + b - d;
            if (sx >= 0 && sx < w && sy >= 0 && sy < h)
                line(img, y)[x] = line(img, sy)[sx];
        }
}

void shadow(QImage& img, Shadow direction)
{
    if (!prepare(img))
        return;
    const int w = img.width(), h = img.height();
    if (w < 5 || h < 5)
        return;
    const bool down = direction == Shadow::DownLeft || direction == Shadow::DownRight;
    const bool left = direction == Shadow::UpLeft || direction == Shadow::DownLeft;
    const int dx = left ? 4 : -4, dy = down ? -4 : 4;
    const int x0 = left ? 0 : 4, x1 = left ? w - 4 : w;
    // Every comparison sees the picture as it was: the rows read four away
    // are visited after the row that reads them (bottom up when the shadow
    // falls down), and a row never reads itself.
    for (int i = 0; i < h - 4; ++i) {
        const int y = down ? h - 1 - i : i;
        QRgb* p = line(img, y);
        const QRgb* n = line(img, y + dy);
        for (int x = x0; x < x1; ++x) {
            const QRgb q = n[x + dx];
            if (blue(q) < blue(p[x]))
                p[x] = packLow(red(q) + 1, green(q) + 1, blue(q) + 1);
        }
    }
}

void trace(QImage& img, int passes)
{
    if (passes <= 0 || !prepare(img))
        return;
    const int w = img.width(), h = img.height();
    if (w < 3 || h < 2)
        return;
    // One comparison: the first place that differs fixes the first index;
    // from then on a pixel of that index paints its differing neighbour, any
    // other pixel paints itself. The index is a local of its own, so that it
    // stays in a register while pixels are written.
    int first = -1;
    const auto compare = [&first](QRgb& p, int pi, QRgb& q, int qi) {
        if (pi == qi)
            return;
        if (first < 0) {
            p = kBlack;
            first = qi;
        } else if (pi == first) {
            q = kBlack;
        } else {
            p = kBlack;
        }
    };
    if (passes == 1) {
        // Painting reaches only the row scanned and the one below it, so two
        // rows of indices of the picture as it was, filled ahead, are enough.
        std::vector<std::uint8_t> rows(std::size_t(2) * std::size_t(w));
        std::uint8_t* idx[2] = {rows.data(), rows.data() + w};
        traceIndexRow(idx[0], line(img, 0), w);
        traceIndexRow(idx[1], line(img, 1), w);
        for (int y = 0; y < h - 1; ++y) {
            const std::uint8_t* ci = idx[y & 1];
            const std::uint8_t* bi = idx[(y + 1) & 1];
            QRgb* cur = line(img, y);
            QRgb* below = line(img, y + 1);
            for (int x = 0; x < w - 2; ++x) {
                compare(cur[x], ci[x], cur[x + 1], ci[x + 1]);
                compare(cur[x], ci[x], below[x], bi[x]);
            }
            if (y + 2 < h)
                traceIndexRow(idx[y & 1], line(img, y + 2), w);
        }
        return;
    }
    // Later passes compare the indices of the picture as it was before the
    // first: painting black never changes what a comparison sees.
    std::vector<std::uint8_t> index(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y)
        traceIndexRow(index.data() + std::size_t(y) * std::size_t(w), line(img, y), w);
    const auto at = [&](int y) { return index.data() + std::size_t(y) * std::size_t(w); };
    for (int pass = 1; pass <= passes; ++pass) {
        for (int y = 0; y < h - 1; ++y) {
            const std::uint8_t *ci = at(y), *bi = at(y + 1);
            QRgb* cur = line(img, y);
            QRgb* below = line(img, y + 1);
            for (int x = 0; x < w - 2; ++x) {
                compare(cur[x], ci[x], cur[x + 1], ci[x + 1]);
                compare(cur[x], ci[x], below[x], bi[x]);
            }
        }
        if (pass == 1)
            continue;
        for (int y = h - 1; y >= 1; --y) {
            const std::uint8_t *ci = at(y), *ai = at(y - 1);
            QRgb* cur = line(img, y);
            QRgb* above = line(img, y - 1);
            for (int x = w - 1; x >= 2; --x) {
                compare(cur[x], ci[x], cur[x - 1], ci[x - 1]);
                compare(cur[x], ci[x], above[x], ai[x]);
            }
        }
    }
}

void seamless(QImage& img, int band)
{
    if (!prepare(img))
        return;
    const int w = img.width(), h = img.height();
    // A band as wide as the picture would read columns and rows past it.
    const int k = std::min(band, std::min(w, h) - 1);
    if (k <= 0)
        return;
    for (int i = 0; i <= k; ++i) {
        const double e = 1.0 - double(i) / k;
        QRgb* t = line(img, i);
        QRgb* b = line(img, h - 1 - i);
        for (int x = i; x <= w - 1 - i; ++x)
            b[x] = blend(b[x], t[x], e);
        for (int j = 0; j <= i; ++j) {
            const double g = 1.0 - double(j) / k;
            t[w - 1 - j] = blend(t[w - 1 - j], t[j], g);
            b[w - 1 - j] = blend(b[w - 1 - j], b[j], g);
        }
    }
    if (h - k - 1 >= k) {
        for (int y = k; y <= h - 1 - k; ++y) {
            QRgb* p = line(img, y);
            for (int j = 0; j <= k; ++j)
                p[w - 1 - j] = blend(p[w - 1 - j], p[j], 1.0 - double(j) / k);
        }
    }
}

// ---------------------------------------------------------------- geometry

bool smoothResize(QImage& img)
{
    if (!usable(img))
        return false;
    const int w = img.width(), h = img.height();
    QImage out(w, h, QImage::Format_RGB32);
    if (out.isNull())
        return false;
    const std::int64_t stepx = (std::int64_t(w - 1) << 15) / w;
    const std::int64_t stepy = (std::int64_t(h - 1) << 15) / h;
    const QImage& src = img;
    uchar* const outBits = out.bits();
    const qsizetype outStride = out.bytesPerLine();
    rowsOnCores(h, [&](int from, int to) {
        for (int y = from; y < to; ++y) {
            const std::int64_t sy = y * stepy;
            const int r0 = int(sy >> 15);
            // One row or one column high: its own neighbour.
            const int r1 = std::min(r0 + 1, h - 1);
            const std::uint32_t fy = std::uint32_t(sy & 32767);
            const QRgb* row0 = cline(src, r0);
            const QRgb* row1 = cline(src, r1);
            auto* o = reinterpret_cast<QRgb*>(outBits + y * outStride);
            for (int x = 0; x < w; ++x) {
                const std::int64_t sx = x * stepx;
                const int c0 = int(sx >> 15);
                const int c1 = std::min(c0 + 1, w - 1);
                const std::uint32_t fx = std::uint32_t(sx & 32767);
                const std::uint32_t w01 = (fx * (32768 - fy)) >> 15;
                const std::uint32_t w00 = 32768 - fy - w01;
                const std::uint32_t w11 = (fy * fx) >> 15;
                const std::uint32_t w10 = fy - w11;
                const QRgb a = row0[c0], b = row0[c1], c = row1[c0], d = row1[c1];
                const auto ch = [&](int shift) {
                    return int((w00 * ((a >> shift) & 0xFF) + w01 * ((b >> shift) & 0xFF) + w10 * ((c >> shift) & 0xFF) +
                                w11 * ((d >> shift) & 0xFF)) >>
                               15);
                };
                o[x] = pack(ch(16), ch(8), ch(0));
            }
        }
    });
    img = std::move(out);
    return true;
}

QRgb bilinear(const QImage& img, float sx, float sy)
{
    const int w = img.width(), h = img.height();
    // Far beyond any picture (and never past what an int holds): still
    // folded back into it below.
    constexpr float kFar = 1 << 30;
    sx = std::isfinite(sx) ? std::clamp(sx, -kFar, kFar) : 0.0f;
    sy = std::isfinite(sy) ? std::clamp(sy, -kFar, kFar) : 0.0f;
    int ix = int(sx), iy = int(sy);
    float wx0, wx1, wy0, wy1;
    if (sx >= 0) {
        wx1 = sx - float(ix);
        wx0 = 1.0f - wx1;
    } else {
        wx0 = float(ix) - sx;
        wx1 = 1.0f - wx0;
    }
    if (sy >= 0) {
        wy1 = sy - float(iy);
        wy0 = 1.0f - wy1;
    } else {
        wy0 = float(iy) - sy;
        wy1 = 1.0f - wy0;
    }
    if (ix < 0)
        ix = w - ((-ix) % w) - 1;
    else if (ix > w - 1)
        ix %= w;
    if (iy < 0)
        iy = h - ((-iy) % h) - 1;
    else if (iy > h - 1)
        iy %= h;
    const int ix1 = ix + 1 == w ? 0 : ix + 1;
    const int iy1 = iy + 1 == h ? 0 : iy + 1;
    const QRgb* r0 = cline(img, iy);
    const QRgb* r1 = cline(img, iy1);
    const QRgb a = r0[ix], b = r0[ix1], c = r1[ix], d = r1[ix1];
    const float w00 = wx0 * wy0, w10 = wx1 * wy0, w01 = wx0 * wy1, w11 = wx1 * wy1;
    const auto ch = [&](int shift) {
        const float v = w00 * float((a >> shift) & 0xFF) + w10 * float((b >> shift) & 0xFF) +
                        w01 * float((c >> shift) & 0xFF) + w11 * float((d >> shift) & 0xFF);
        return clampByte(int(std::nearbyint(v)));
    };
    return pack(ch(16), ch(8), ch(0));
}

namespace {

// A new picture of the same size, each pixel sampled from the old one at the
// point `from` gives for it.
template <class From>
bool resample(QImage& img, From from)
{
    if (!usable(img))
        return false;
    QImage out(img.size(), QImage::Format_RGB32);
    if (out.isNull())
        return false;
    const QImage& src = img;
    // Row addresses are worked out here: scanLine() on the shared result
    // would count a detach from every thread at once.
    uchar* const outBits = out.bits();
    const qsizetype outStride = out.bytesPerLine();
    rowsOnCores(img.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            auto* o = reinterpret_cast<QRgb*>(outBits + y * outStride);
            for (int x = 0, w = src.width(); x < w; ++x) {
                const auto [sx, sy] = from(x, y);
                o[x] = bilinear(src, sx, sy);
            }
        }
    });
    img = std::move(out);
    return true;
}

struct PointF {
    float x, y;
};

// A new picture `turned` of the picture's height by its width, written in
// tiles so that both the reads and the writes stay within the cache.
template <class Place>
bool turn(QImage& img, Place place)
{
    if (!usable(img))
        return false;
    const int w = img.width(), h = img.height();
    QImage out(h, w, QImage::Format_RGB32);
    if (out.isNull())
        return false;
    const QImage& src = img;
    uchar* const outBits = out.bits();
    const qsizetype outStride = out.bytesPerLine();
    constexpr int kTile = 64;
    rowsOnCores((h + kTile - 1) / kTile, [&](int t0, int t1) {
        for (int ty = t0 * kTile; ty < std::min(h, t1 * kTile); ty += kTile)
            for (int tx = 0; tx < w; tx += kTile)
                for (int y = ty; y < std::min(h, ty + kTile); ++y) {
                    const QRgb* s = cline(src, y);
                    for (int x = tx; x < std::min(w, tx + kTile); ++x) {
                        const QPoint d = place(x, y, w, h);
                        reinterpret_cast<QRgb*>(outBits + d.y() * outStride)[d.x()] = s[x];
                    }
                }
    });
    img = std::move(out);
    return true;
}

} // namespace

bool fishEye(QImage& img, int amount)
{
    if (amount <= 0)
        return usable(img);
    const float cx = float(img.width()) / 2.0f, cy = float(img.height()) / 2.0f;
    const float r = float(amount) * float(img.width());
    return resample(img, [=](int x, int y) {
        const float dx = float(x) - cx, dy = float(y) - cy;
        const float rho = std::sqrt(dx * dx + dy * dy);
        if (rho == 0.0f)
            return PointF{cx, cy};
        const float k = (1.0f / (1.0f - rho / r) - 1.0f) * r / 2.0f;
        return PointF{cx + dx * k / rho, cy + dy * k / rho};
    });
}

bool twist(QImage& img, int amount)
{
    if (amount <= 0)
        return usable(img);
    const float cx = float(img.width() - 1) / 2.0f, cy = float(img.height() - 1) / 2.0f;
    const float a = float(amount);
    constexpr float kQuarter = float(std::numbers::pi / 2.0);
    return resample(img, [=](int x, int y) {
        const float dx = float(x) - cx, dy = float(y) - cy;
        const float rho = std::sqrt(dx * dx + dy * dy);
        if (rho == 0.0f)
            return PointF{cx, cy};
        const float phi = std::atan2(dy, dx) - rho / a + kQuarter;
        return PointF{cx + rho * std::cos(phi), cy + rho * std::sin(phi)};
    });
}

bool turnLeft(QImage& img)
{
    return turn(img, [](int x, int y, int w, int) { return QPoint(y, w - 1 - x); });
}

bool turnRight(QImage& img)
{
    return turn(img, [](int x, int y, int, int h) { return QPoint(h - 1 - y, x); });
}

void flipHorizontally(QImage& img)
{
    eachRow(img, [](QRgb* p, int n) { std::reverse(p, p + n); });
}

void flipVertically(QImage& img)
{
    if (!prepare(img))
        return;
    const int h = img.height();
    const std::size_t bytes = std::size_t(img.width()) * 4;
    std::vector<QRgb> keep(std::size_t(img.width()));
    for (int y = 0; y < h / 2; ++y) {
        std::memcpy(keep.data(), line(img, y), bytes);
        std::memcpy(line(img, y), line(img, h - 1 - y), bytes);
        std::memcpy(line(img, h - 1 - y), keep.data(), bytes);
    }
}

// ---------------------------------------------------------------- the effects list

namespace {

using Effect = std::function<bool(QImage&, int, Rng&)>;

template <class F>
Effect inPlace(F f)
{
    return [f](QImage& img, int p, Rng& rng) {
        f(img, p, rng);
        return true;
    };
}

const std::map<QString, Effect>& effectTable()
{
    static const std::map<QString, Effect> table = {
        {QStringLiteral("Anti Alias"), inPlace([](QImage& i, int, Rng&) { antiAlias(i); })},
        {QStringLiteral("Color Noise"), inPlace([](QImage& i, int p, Rng& r) { colourNoise(i, 10 * p, r); })},
        {QStringLiteral("Emboss"), inPlace([](QImage& i, int, Rng&) { emboss(i); })},
        {QStringLiteral("Fish Eye"), [](QImage& i, int p, Rng&) { return fishEye(i, 50 * p); }},
        {QStringLiteral("Gaussian Blur"), inPlace([](QImage& i, int p, Rng&) { gaussianBlur(i, p + 1); })},
        {QStringLiteral("Gray"), inPlace([](QImage& i, int, Rng&) { grey(i); })},
        {QStringLiteral("Invert"), inPlace([](QImage& i, int, Rng&) { invert(i); })},
        {QStringLiteral("Keep Blue"), inPlace([](QImage& i, int p, Rng&) { keepChannel(i, Channel::Blue, p); })},
        {QStringLiteral("Keep Green"), inPlace([](QImage& i, int p, Rng&) { keepChannel(i, Channel::Green, p); })},
        {QStringLiteral("Keep Red"), inPlace([](QImage& i, int p, Rng&) { keepChannel(i, Channel::Red, p); })},
        {QStringLiteral("Lightness"), inPlace([](QImage& i, int p, Rng&) { lightness(i, 5 * p); })},
        {QStringLiteral("Mono Noise"), inPlace([](QImage& i, int p, Rng& r) { monoNoise(i, 10 * p, r); })},
        {QStringLiteral("Mosaic"), inPlace([](QImage& i, int p, Rng&) { mosaic(i, p); })},
        {QStringLiteral("Posterize"), inPlace([](QImage& i, int p, Rng&) { posterize(i, 10 * p); })},
        {QStringLiteral("Saturation"), inPlace([](QImage& i, int p, Rng&) { saturation(i, p); })},
        {QStringLiteral("Seamless"), inPlace([](QImage& i, int p, Rng&) { seamless(i, p); })},
        {QStringLiteral("Shadow Down Left"), inPlace([](QImage& i, int, Rng&) { shadow(i, Shadow::DownLeft); })},
        {QStringLiteral("Shadow Down Right"), inPlace([](QImage& i, int, Rng&) { shadow(i, Shadow::DownRight); })},
        {QStringLiteral("Shadow Up Left"), inPlace([](QImage& i, int, Rng&) { shadow(i, Shadow::UpLeft); })},
        {QStringLiteral("Shadow Up Right"), inPlace([](QImage& i, int, Rng&) { shadow(i, Shadow::UpRight); })},
        {QStringLiteral("Smooth Resize"), [](QImage& i, int, Rng&) { return smoothResize(i); }},
        {QStringLiteral("Solorize"), inPlace([](QImage& i, int p, Rng&) { solarize(i, 10 * p); })},
        {QStringLiteral("Split Blur"), inPlace([](QImage& i, int p, Rng&) { splitBlur(i, p); })},
        {QStringLiteral("Split Light"), inPlace([](QImage& i, int p, Rng&) { splitLight(i, p); })},
        {QStringLiteral("Spray"), inPlace([](QImage& i, int p, Rng& r) { spray(i, p, r); })},
        {QStringLiteral("Trace"), inPlace([](QImage& i, int p, Rng&) { trace(i, 5 * p); })},
        {QStringLiteral("Turn"), [](QImage& i, int, Rng&) { return turnLeft(i); }},
        {QStringLiteral("Twist"), [](QImage& i, int p, Rng&) { return twist(i, 90 * p); }},
    };
    return table;
}

} // namespace

const QStringList& effectNames()
{
    static const QStringList names = [] {
        QStringList n;
        for (const auto& [name, effect] : effectTable())
            n << name;
        n.sort(Qt::CaseInsensitive);
        return n;
    }();
    return names;
}

bool applyEffect(QImage& img, const QString& name, int p, Rng& rng)
{
    const auto& table = effectTable();
    const auto it = table.find(name);
    if (it == table.end() || !usable(img))
        return false;
    return it->second(img, std::max(p, 1), rng);
}

} // namespace mirovex::effects
