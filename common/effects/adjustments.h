// The picture work of the image adjustment dialogs, apart from their
// windows: brightness and contrast tables, channel swaps, the colour splash,
// rotation, and the size rules of their previews and of a new document.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <array>
#include <optional>

namespace mirovex::effects {

// ---------------------------------------------------------------- brightness and contrast
// Which slider moved last decides the order: the one moved is applied last.
enum class LastMoved { Brightness, Contrast };
using ChannelTable = std::array<unsigned char, 256>;
ChannelTable brightnessContrastTable(int brightness, int contrast, LastMoved last);
void brightnessContrast(QImage& img, int brightness, int contrast, LastMoved last);

// ---------------------------------------------------------------- channel swaps
// The five swap buttons `r1` … `r5`, by index 0 … 4 (others count as 0):
// new (red, green, blue) = (r,b,g), (b,g,r), (g,b,r), (g,r,b), (b,r,g).
void swapChannels(QImage& img, int mode);

// ---------------------------------------------------------------- colour splash
// Pixels near `key` (two of their channels strictly within `range` of the
// key's) keep their colour, all others turn grey.
void splash(QImage& img, QRgb key, int range);
// The splash preview: the longer side 300, the other scaled and at least 1.
QSize splashPreviewSize(QSize picture);

// ---------------------------------------------------------------- rotation
// The picture turned by `degrees` clockwise about its centre onto a picture
// filled with `background`: of the picture's own size (corners cut), or,
// with `adjustSize`, large enough for all of it. Nothing when the result
// would be over `maxPixels` or cannot be allocated.
QSize rotatedSize(QSize picture, double degrees, bool adjustSize);
std::optional<QImage> rotated(const QImage& img, double degrees, bool adjustSize, QRgb background, qint64 maxPixels);

// ---------------------------------------------------------------- new document
inline constexpr int kMinDocumentSide = 10;
inline constexpr int kMaxDocumentSide = 16384;
// What a size field keeps of typed text: its digits.
QString digitsOnly(const QString& text);
// Whether a document of this size may be made within `maxPixels`.
bool documentSizeAllowed(qint64 width, qint64 height, qint64 maxPixels);

} // namespace mirovex::effects
