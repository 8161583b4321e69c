// Icon files, for the editors: the largest picture an icon holds, and an
// icon made of one picture. The icon directory keeps each side in one
// byte (0 meaning 256), so no icon picture is larger than 256 x 256: a
// larger picture is scaled down to fit, keeping its proportions, before it
// is written.
#pragma once

#include "common/picture/decode.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace mirovex::picture {

inline constexpr int kMaxIconSide = 256;

// Whether the bytes begin like an icon file.
bool looksLikeIcon(const QByteArray& bytes);

// The largest picture in the icon, its transparent parts laid over white,
// as Format_RGB32; null with `error` set when it does not decode.
QImage decodeIcon(const QByteArray& bytes, QString* error = nullptr, qint64 maxPixels = kMaxPixels);

// The picture as a one-picture icon (32-bit with its mask), the colour of
// its bottom-left pixel transparent; fitted into 256 x 256 first when
// larger. Empty with `error` set for a null picture.
QByteArray encodeIcon(const QImage& picture, QString* error = nullptr);

// The size an icon of `picture` is written at.
QSize iconSize(QSize picture);

} // namespace mirovex::picture
