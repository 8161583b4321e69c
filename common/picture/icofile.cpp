/*
 * Reads and writes icon files. decodeIcon checks the directory header and scores each entry that
 * lies inside the file by the width times height its own header gives, with more bits breaking
 * ties. The winner is decoded either as an embedded PNG through decodeFile or by decodeDib, which
 * reads uncompressed 1-, 4-, 8-, 24- and 32-bit bitmaps with their 1-bit masks. A result with
 * alpha is flattened onto white, so callers get RGB32. encodeIcon writes one 32-bit entry, scaled
 * down by iconSize, using the bottom-left pixel's colour as the see-through key.
 */
#include "common/picture/icofile.h"

#include "common/picture/picturefile.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace mirovex::picture {

namespace {

constexpr int kDirHeader = 6;
constexpr int kDirEntry = 16;
constexpr int kInfoHeader = 40;

void fail(QString* error, const QString& why)
{
    // error may be null, and then the reason is dropped.
    if (error)
        *error = why;
}

quint16 le16(const uchar* p) { return qFromLittleEndian<quint16>(p); }
quint32 le32(const uchar* p) { return qFromLittleEndian<quint32>(p); }

struct Entry {
    quint32 offset = 0, length = 0;
    int bits = 0;
};

// The area an entry's own header gives (the directory's bytes may lie).
qint64 entryArea(const QByteArray& bytes, const Entry& e, int* bits)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData()) + e.offset;
    // The 24-byte minimum covers the PNG signature and the first chunk's width and height, which
    // are read big-endian at offsets 16 and 20.
    if (e.length >= 24 && std::memcmp(p, "\x89PNG\r\n\x1a\n", 8) == 0) {
        *bits = 32;
        const quint32 w = qFromBigEndian<quint32>(p + 16), h = qFromBigEndian<quint32>(p + 20);
        if (w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff)
            return -1;
        return qint64(w) * qint64(h);
    }
    if (e.length < kInfoHeader || le32(p) < kInfoHeader)
        return -1;
    *bits = le16(p + 14);
    const auto w = qint32(le32(p + 4)), h = qint32(le32(p + 8));
    if (w <= 0 || h <= 0)
        return -1;
    // A bitmap's height counts colour rows and mask rows together, so it is halved: a header of 32
    // by 64 gives an area of 1024.
    return qint64(w) * (h / 2);
}

QImage overWhite(const QImage& argb)
{
    QImage flat(argb.size(), QImage::Format_RGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* s = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        auto* d = reinterpret_cast<QRgb*>(flat.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const int a = qAlpha(s[x]);
            // A rounded blend with white: alpha 0 gives 255, alpha 255 keeps c, and alpha 128 on c
            // = 0 gives 127.
            const auto mix = [a](int c) { return (c * a + 255 * (255 - a) + 127) / 255; };
            d[x] = qRgb(mix(qRed(s[x])), mix(qGreen(s[x])), mix(qBlue(s[x])));
        }
    }
    return flat;
}

// A bitmap entry: the colour bits bottom-up, then the 1-bit mask.
QImage decodeDib(const uchar* p, qint64 length, qint64 maxPixels, QString* error)
{
    const quint32 header = le32(p);
    const auto w = qint32(le32(p + 4)), h2 = qint32(le32(p + 8));
    const int bits = le16(p + 14);
    const quint32 compression = le32(p + 16);
    const int h = h2 / 2;
    if (w <= 0 || h <= 0 || w > 65535 || h > 65535 || qint64(w) * h > maxPixels) {
        fail(error, QStringLiteral("damaged or too large icon picture"));
        return {};
    }
    if (compression != 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)) {
        fail(error, QStringLiteral("a kind of icon picture that is not read"));
        return {};
    }
    qint64 at = header;
    std::vector<QRgb> palette;
    if (bits <= 8) {
        quint32 used = le32(p + 32);
        // With 4 bits, 0 colours used means all 16. With 5 used, 5 are read and the resize fills
        // the rest with black, so any index in the pixel data finds an entry.
        const quint32 count = used == 0 || used > (1u << bits) ? (1u << bits) : used;
        if (at + qint64(count) * 4 > length) {
            fail(error, QStringLiteral("truncated"));
            return {};
        }
        for (quint32 i = 0; i < count; ++i)
            palette.push_back(qRgb(p[at + 4 * i + 2], p[at + 4 * i + 1], p[at + 4 * i]));
        palette.resize(std::size_t(1) << bits, qRgb(0, 0, 0));
        at += qint64(count) * 4;
    }
    // Rows are padded to 4 bytes: width 10 at 24 bits needs 30 bytes and takes 32, and its mask
    // rows take 4.
    const qint64 stride = (qint64(w) * bits + 31) / 32 * 4;
    const qint64 maskStride = (qint64(w) + 31) / 32 * 4;
    if (at + stride * h > length) {
        fail(error, QStringLiteral("truncated"));
        return {};
    }
    // A missing mask is not an error; the picture is then opaque apart from its own alpha.
    const bool hasMask = at + stride * h + maskStride * h <= length;
    QImage out(w, h, QImage::Format_ARGB32);
    if (out.isNull()) {
        fail(error, QStringLiteral("out of memory"));
        return {};
    }
    bool anyAlpha = false;
    for (int y = 0; y < h; ++y) {
        // Rows are stored bottom-up, so the file's first row becomes the picture's last.
        const uchar* src = p + at + stride * (h - 1 - y);
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            switch (bits) {
            case 32:
                dst[x] = qRgba(src[4 * x + 2], src[4 * x + 1], src[4 * x], src[4 * x + 3]);
                anyAlpha = anyAlpha || src[4 * x + 3] != 0;
                break;
            case 24: dst[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]); break;
            case 8: dst[x] = palette[src[x]]; break;
            // In 4-bit data the left pixel is the high nibble; in 1-bit data the leftmost pixel is
            // bit 7.
            case 4: dst[x] = palette[(src[x / 2] >> (x % 2 ? 0 : 4)) & 15]; break;
            default: dst[x] = palette[(src[x / 8] >> (7 - x % 8)) & 1]; break;
            }
        }
    }
    // Without an alpha channel of its own the mask says what is see-through.
    if (bits == 32 && !anyAlpha) {
        for (int y = 0; y < h; ++y) {
            auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < w; ++x)
                dst[x] |= 0xff000000u;
        }
    }
    // The mask is applied to palette and 24-bit pictures and to 32-bit ones whose alpha was all
    // zero. A set bit makes the pixel fully transparent black.
    if (hasMask && (bits != 32 || !anyAlpha)) {
        const uchar* mask = p + at + stride * h;
        for (int y = 0; y < h; ++y) {
            const uchar* m = mask + maskStride * (h - 1 - y);
            auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < w; ++x)
                if ((m[x / 8] >> (7 - x % 8)) & 1)
                    dst[x] = 0;
        }
    }
    return out;
}

} // namespace

bool looksLikeIcon(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    // Reserved word 0, type 1 and at least one entry.
    return bytes.size() >= kDirHeader && le16(p) == 0 && le16(p + 2) == 1 && le16(p + 4) > 0;
}

QImage decodeIcon(const QByteArray& bytes, QString* error, qint64 maxPixels)
{
    if (!looksLikeIcon(bytes)) {
        fail(error, QStringLiteral("not an icon"));
        return {};
    }
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const int count = le16(p + 4);
    Entry best;
    qint64 bestArea = -1;
    int bestBits = -1;
    for (int i = 0; i < count; ++i) {
        const qint64 at = kDirHeader + qint64(i) * kDirEntry;
        // Reading stops at the end of the file even when the count promises more entries.
        if (at + kDirEntry > bytes.size())
            break;
        Entry e;
        e.length = le32(p + at + 8);
        e.offset = le32(p + at + 12);
        // Entries pointing into the header or past the end of the file are skipped.
        if (e.offset < kDirHeader || qint64(e.offset) + e.length > bytes.size() || e.length < 8)
            continue;
        int bits = 0;
        const qint64 area = entryArea(bytes, e, &bits);
        if (area <= 0)
            continue;
        // A 48 x 48 entry at 8 bits beats a 32 x 32 one at 32 bits. Of two 32 x 32 entries the one
        // with more bits wins, and on a full tie the first one is kept.
        if (area > bestArea || (area == bestArea && bits > bestBits)) {
            best = e;
            bestArea = area;
            bestBits = bits;
        }
    }
    if (bestArea <= 0) {
        fail(error, QStringLiteral("an icon without a readable picture"));
        return {};
    }
    const uchar* data = p + best.offset;
    QImage picture;
    if (std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0)
        picture = decodeFile(bytes.mid(best.offset, best.length), error, maxPixels);
    else
        picture = decodeDib(data, best.length, maxPixels, error);
    if (picture.isNull())
        return {};
    // A pixel with half alpha comes out halfway to white; pictures without alpha are only
    // converted.
    return picture.hasAlphaChannel() ? overWhite(picture.convertToFormat(QImage::Format_ARGB32)) : picture.convertToFormat(QImage::Format_RGB32);
}

QSize iconSize(QSize picture)
{
    const int w = picture.width(), h = picture.height();
    // Pictures within the limit pass through unchanged.
    if (w <= kMaxIconSide && h <= kMaxIconSide)
        return picture;
    // Rounded, not cut: 257 x 100 becomes 256 x 100.
    if (w >= h)
        return QSize(kMaxIconSide, std::max(1, int(std::lround(double(h) * kMaxIconSide / w))));
    return QSize(std::max(1, int(std::lround(double(w) * kMaxIconSide / h))), kMaxIconSide);
}

QByteArray encodeIcon(const QImage& source, QString* error)
{
    if (source.isNull()) {
        fail(error, QStringLiteral("no picture"));
        return {};
    }
    const QImage rgb = source.convertToFormat(QImage::Format_RGB32);
    // The key comes from the unscaled picture; after smooth scaling, only pixels that still have
    // exactly this colour become see-through.
    const QRgb key = rgb.pixel(0, rgb.height() - 1) | 0xff000000u;
    const QSize size = iconSize(rgb.size());
    const QImage picture = size == rgb.size() ? rgb : rgb.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const int w = picture.width(), h = picture.height();
    const qint64 maskStride = (qint64(w) + 31) / 32 * 4;
    const qint64 pixels = qint64(w) * h * 4 + maskStride * h;
    // The buffer starts zero-filled, so reserved fields, the compression field and the mask begin
    // at 0.
    QByteArray out(qsizetype(kDirHeader + kDirEntry + kInfoHeader + pixels), '\0');
    auto* p = reinterpret_cast<uchar*>(out.data());
    const auto put16 = [](uchar* at, quint32 v) { qToLittleEndian<quint16>(quint16(v), at); };
    const auto put32 = [](uchar* at, quint32 v) { qToLittleEndian<quint32>(v, at); };
    put16(p + 2, 1);
    put16(p + 4, 1);
    uchar* e = p + kDirHeader;
    // A side of kMaxIconSide is stored as 0 in these one-byte fields.
    e[0] = uchar(w == kMaxIconSide ? 0 : w);
    e[1] = uchar(h == kMaxIconSide ? 0 : h);
    put16(e + 4, 1);
    put16(e + 6, 32);
    put32(e + 8, quint32(kInfoHeader + pixels));
    put32(e + 12, kDirHeader + kDirEntry);
    uchar* info = e + kDirEntry;
    put32(info, kInfoHeader);
    put32(info + 4, quint32(w));
    // The height is doubled for colour plus mask rows, which entryArea and decodeDib halve when
    // reading.
    put32(info + 8, quint32(2 * h));
    put16(info + 12, 1);
    put16(info + 14, 32);
    put32(info + 20, quint32(pixels));
    uchar* colour = info + kInfoHeader;
    uchar* mask = colour + qint64(w) * h * 4;
    for (int y = 0; y < h; ++y) {
        const auto* s = reinterpret_cast<const QRgb*>(picture.constScanLine(h - 1 - y));
        // At 4 bytes per pixel, colour rows need no padding.
        uchar* d = colour + qint64(y) * w * 4;
        uchar* m = mask + maskStride * y;
        for (int x = 0; x < w; ++x) {
            // Key pixels get a mask bit and all-zero bytes, alpha included, while every other
            // pixel gets alpha 255. decodeDib then finds alpha and uses it instead of the mask. A
            // picture made only of the key colour has no alpha, so it is made opaque and then
            // cleared by the mask.
            if ((s[x] | 0xff000000u) == key) {
                m[x / 8] |= uchar(0x80 >> (x % 8));
                continue; // all four bytes stay 0
            }
            d[4 * x] = uchar(qBlue(s[x]));
            d[4 * x + 1] = uchar(qGreen(s[x]));
            d[4 * x + 2] = uchar(qRed(s[x]));
            d[4 * x + 3] = 255;
        }
    }
    return out;
}

} // namespace mirovex::picture
