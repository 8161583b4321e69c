// Small pictures for the drawing and effect tests: one where neighbouring
// pixels all differ, so a stray change shows, one of a single colour, and
// one written out pixel by pixel.
#pragma once

#include <QImage>

#include <cstddef>
#include <vector>

namespace mirovex::test {

using Pixels = std::vector<QRgb>;

// Row by row, exactly as given (the alpha byte too).
inline QImage picture(int w, int h, const Pixels& px)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<QRgb*>(img.scanLine(y))[x] = px[std::size_t(y * w + x)];
    return img;
}

inline QImage gradient(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 37) & 255, (y * 53) & 255, ((x ^ y) * 29) & 255));
    return img;
}

inline QImage filled(int w, int h, QRgb c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

} // namespace mirovex::test
