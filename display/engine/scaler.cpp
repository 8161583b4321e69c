#include "display/engine/scaler.h"

#include "display/engine/vectorstate.h"

#include <pixman.h>

#ifdef __SSE2__
#include <immintrin.h>
#endif

namespace mirovex {

namespace {

// 3:2 down, bilinear, sampled as pixman samples it: target pixel t reads the
// source at 1.5 t + 0.25, so each pair of target pixels comes from three
// source pixels, the first with the weights 3/4 and 1/4 of pixels 0 and 1,
// the second 1/4 and 3/4 of pixels 1 and 2, and the same down the rows.
// pixman's 7-bit weights hold these exactly and it truncates the sum, so
// (9a + 3b + 3c + d) >> 4 per channel is its result to the bit.
//
// The near source row and column of target index t (weight 3/4), and the
// far one (weight 1/4).
inline int nearOf(int t) { return 3 * (t >> 1) + ((t & 1) ? 2 : 0); }
inline int farOf(int t) { return 3 * (t >> 1) + 1; }

inline uint32_t threeToTwoPixel(const uchar* nearRow, const uchar* farRow, int tx)
{
    const int n = nearOf(tx) * 4, f = farOf(tx) * 4;
    uint32_t out = 0xFF000000u;
    for (int c = 0; c < 3; ++c) {
        const unsigned vn = 3u * nearRow[n + c] + farRow[n + c];
        const unsigned vf = 3u * nearRow[f + c] + farRow[f + c];
        out |= ((3u * vn + vf) >> 4) << (8 * c);
    }
    return out;
}

#if defined(__SSE2__) && defined(__GNUC__)
#define MIROVEX_AVX2 1
// Two halves of a register from two places of a row, and 3 near + far per
// 16-bit channel.
#define MIROVEX_LOAD2(row, at, next)                                                                                   \
    _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>((row) + (at)))),     \
                            _mm_loadu_si128(reinterpret_cast<const __m128i*>((row) + (next))), 1)
#define MIROVEX_LOADL2(row, at, next)                                                                                  \
    _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>((row) + (at)))),     \
                            _mm_loadl_epi64(reinterpret_cast<const __m128i*>((row) + (next))), 1)
#define MIROVEX_DOWN(n, f) _mm256_add_epi16(_mm256_add_epi16((n), _mm256_add_epi16((n), (n))), (f))
// Target pixels 0 and 1 of each half are 3 p0 + p1 and 3 p2 + p1 across the
// columns, 2 and 3 are 3 p3 + p4 and 3 p5 + p4; stored opaque.
#define MIROVEX_ACROSS(v01, v23, v45, out)                                                                             \
    _mm256_storeu_si256(                                                                                               \
        reinterpret_cast<__m256i*>(out),                                                                               \
        _mm256_or_si256(                                                                                               \
            _mm256_packus_epi16(                                                                                       \
                _mm256_srli_epi16(MIROVEX_DOWN(_mm256_unpacklo_epi64(v01, v23), _mm256_unpackhi_epi64(v01, v01)), 4), \
                _mm256_srli_epi16(MIROVEX_DOWN(_mm256_unpackhi_epi64(v23, v45), _mm256_unpacklo_epi64(v45, v45)), 4)),\
            opaque))
// Eight target pixels at a time, from two groups of six source pixels, one
// in each half of the registers; otherwise the same steps as the SSE2 loop
// below. Row 0 is near and row 1 far for target row 0; with `Pair`, target
// row 1 (row 2 near, row 1 far) comes at once, so each source row is read
// once: the frame comes fresh from the X server and reading it is most of
// the cost. Returns where it stopped.
template <bool Pair>
__attribute__((target("avx2"))) int threeToTwoAvx2(const uchar* row0, const uchar* row1, const uchar* row2,
                                                   uint32_t* out0, uint32_t* out1, int x, int x1)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i opaque = _mm256_set1_epi32(int(0xFF000000u));
    for (; x + 8 <= x1; x += 8) {
        const int s = (x >> 1) * 3 * 4;
        const __m256i b0 = MIROVEX_LOAD2(row1, s, s + 24), b1 = MIROVEX_LOADL2(row1, s + 16, s + 40);
        const __m256i b01 = _mm256_unpacklo_epi8(b0, zero), b23 = _mm256_unpackhi_epi8(b0, zero),
                      b45 = _mm256_unpacklo_epi8(b1, zero);
        for (int r = 0; r < (Pair ? 2 : 1); ++r) {
            const uchar* nearRow = r ? row2 : row0;
            const __m256i n0 = MIROVEX_LOAD2(nearRow, s, s + 24), n1 = MIROVEX_LOADL2(nearRow, s + 16, s + 40);
            const __m256i v01 = MIROVEX_DOWN(_mm256_unpacklo_epi8(n0, zero), b01);
            const __m256i v23 = MIROVEX_DOWN(_mm256_unpackhi_epi8(n0, zero), b23);
            const __m256i v45 = MIROVEX_DOWN(_mm256_unpacklo_epi8(n1, zero), b45);
            MIROVEX_ACROSS(v01, v23, v45, (r ? out1 : out0) + x);
        }
    }
#undef MIROVEX_LOAD2
#undef MIROVEX_LOADL2
#undef MIROVEX_DOWN
#undef MIROVEX_ACROSS
    return x;
}

const bool haveAvx2 = __builtin_cpu_supports("avx2");
#endif

// Target columns [x0, x1) of one target row (rows `nearRow`, `farRow` of the
// source) into `out`, which is the row's first pixel.
void threeToTwoRow(const uchar* nearRow, const uchar* farRow, uint32_t* out, int x0, int x1)
{
    int x = x0;
    if (x < x1 && (x & 1))
        out[x] = threeToTwoPixel(nearRow, farRow, x), ++x;
#ifdef MIROVEX_AVX2
    if (haveAvx2)
        x = threeToTwoAvx2<false>(nearRow, farRow, nullptr, out, nullptr, x, x1);
#endif
#ifdef __SSE2__
    // Four target pixels from six source pixels of each row at a time.
    const __m128i zero = _mm_setzero_si128();
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    for (; x + 4 <= x1; x += 4) {
        const int s = (x >> 1) * 3 * 4;
        const __m128i n0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(nearRow + s));
        const __m128i n1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(nearRow + s + 16));
        const __m128i f0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(farRow + s));
        const __m128i f1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(farRow + s + 16));
        const auto down = [&](__m128i n, __m128i f) { // 3 near + far, per 16-bit channel
            return _mm_add_epi16(_mm_add_epi16(n, _mm_add_epi16(n, n)), f);
        };
        const __m128i v01 = down(_mm_unpacklo_epi8(n0, zero), _mm_unpacklo_epi8(f0, zero));
        const __m128i v23 = down(_mm_unpackhi_epi8(n0, zero), _mm_unpackhi_epi8(f0, zero));
        const __m128i v45 = down(_mm_unpacklo_epi8(n1, zero), _mm_unpacklo_epi8(f1, zero));
        // Target pixels 0 and 1 are 3 p0 + p1 and 3 p2 + p1; 2 and 3 are
        // 3 p3 + p4 and 3 p5 + p4.
        const __m128i o01 = _mm_srli_epi16(down(_mm_unpacklo_epi64(v01, v23), _mm_unpackhi_epi64(v01, v01)), 4);
        const __m128i o23 = _mm_srli_epi16(down(_mm_unpackhi_epi64(v23, v45), _mm_unpacklo_epi64(v45, v45)), 4);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(_mm_packus_epi16(o01, o23), opaque));
    }
#endif
    for (; x < x1; ++x)
        out[x] = threeToTwoPixel(nearRow, farRow, x);
}

// `inside` (target pixels) of the 3:2 scaling of `source` into `fitted`.
void threeToTwo(const QImage& source, uchar* target, qsizetype targetStride, const QRect& fitted, const QRect& inside)
{
    const int x0 = inside.left() - fitted.left(), x1 = x0 + inside.width();
    const auto rowOut = [&](int y) { return reinterpret_cast<uint32_t*>(target + qsizetype(y) * targetStride) + fitted.left(); };
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const int ty = y - fitted.top();
#ifdef MIROVEX_AVX2
        if (haveAvx2 && !(ty & 1) && y < inside.bottom() && x1 - x0 >= 16) {
            // Rows ty and ty + 1 together; the odd first column and the
            // last few go the one-row way.
            const uchar* r0 = source.constScanLine(nearOf(ty));
            const uchar* r1 = source.constScanLine(farOf(ty));
            const uchar* r2 = source.constScanLine(nearOf(ty + 1));
            const int start = x0 + (x0 & 1);
            const int end = threeToTwoAvx2<true>(r0, r1, r2, rowOut(y), rowOut(y + 1), start, x1);
            for (const int x : {x0, end}) {
                const int until = x == x0 ? start : x1;
                threeToTwoRow(r0, r1, rowOut(y), x, until);
                threeToTwoRow(r2, r1, rowOut(y + 1), x, until);
            }
            ++y;
            continue;
        }
#endif
        threeToTwoRow(source.constScanLine(nearOf(ty)), source.constScanLine(farOf(ty)), rowOut(y), x0, x1);
    }
}

} // namespace

FrameScaler::~FrameScaler() { forget(); }

void FrameScaler::forget()
{
    if (src_)
        pixman_image_unref(src_);
    if (dst_)
        pixman_image_unref(dst_);
    src_ = dst_ = nullptr;
    srcBits_ = dstBits_ = nullptr;
}

void FrameScaler::setFilter(Filter f)
{
    if (f != filter_) {
        filter_ = f;
        filterChanged_ = true;
    }
}

void FrameScaler::scale(const QImage& source, QImage& target, const QRect& fitted, const QRect& only)
{
    if (source.isNull() || target.isNull() || fitted.isEmpty())
        return;
    const QRect inside = fitted.intersected(target.rect()).intersected(only.isNull() ? target.rect() : only);
    if (inside.isEmpty())
        return;

    if (fixedRatios_ && source.format() == QImage::Format_RGB32) {
        if (filter_ == Filter::Bilinear && source.width() * 2 == fitted.width() * 3 &&
            source.height() * 2 == fitted.height() * 3) {
            // bits() detaches only if shared, which the presenter's buffer never is.
            threeToTwo(source, target.bits(), target.bytesPerLine(), fitted, inside);
            return;
        }
    }

    // constBits(): the frame buffer wraps memory we own, and a non-const
    // bits() would make QImage copy it.
    const uchar* sb = source.constBits();
    const uchar* db = target.constBits();
    const bool newSource = !src_ || sb != srcBits_ || source.size() != srcSize_;
    const bool newTarget = !dst_ || db != dstBits_ || target.size() != dstSize_;
    if (newSource) {
        if (src_)
            pixman_image_unref(src_);
        src_ = pixman_image_create_bits(PIXMAN_x8r8g8b8, source.width(), source.height(),
                                        reinterpret_cast<uint32_t*>(const_cast<uchar*>(sb)), int(source.bytesPerLine()));
        // Edge pixels repeat outward, so the rim is not blended with black.
        pixman_image_set_repeat(src_, PIXMAN_REPEAT_PAD);
        srcBits_ = sb;
        srcSize_ = source.size();
    }
    if (newTarget) {
        if (dst_)
            pixman_image_unref(dst_);
        uchar* bits = target.bits(); // detaches only if shared, which the presenter's buffer never is
        dst_ = pixman_image_create_bits(PIXMAN_x8r8g8b8, target.width(), target.height(),
                                        reinterpret_cast<uint32_t*>(bits), int(target.bytesPerLine()));
        dstBits_ = target.constBits();
        dstSize_ = target.size();
    }
    if (newSource || fitted != fitted_ || filterChanged_) {
        pixman_transform_t t;
        pixman_transform_init_scale(&t, pixman_double_to_fixed(double(source.width()) / fitted.width()),
                                    pixman_double_to_fixed(double(source.height()) / fitted.height()));
        pixman_image_set_transform(src_, &t);
        const bool same = source.size() == fitted.size();
        pixman_image_set_filter(src_, same || filter_ == Filter::Nearest ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR,
                                nullptr, 0);
        fitted_ = fitted;
        filterChanged_ = false;
    }
    // The painter may have run on this thread just before.
    cleanVectorState();
    pixman_image_composite32(PIXMAN_OP_SRC, src_, nullptr, dst_, inside.x() - fitted.x(), inside.y() - fitted.y(), 0, 0,
                             inside.x(), inside.y(), inside.width(), inside.height());
}

} // namespace mirovex
