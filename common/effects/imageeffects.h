// Whole-picture operations of both programs' editors, and the routines of
// the display program's frame effects that are the same: plain functions on
// QImage::Format_RGB32 pictures (alpha stays opaque), no widgets, no display.
//
// Rules shared by all: round() goes halves to even; values "kept in their
// low eight bits" wrap instead of clamping; the in-place operations walk in
// the order their result depends on (rows top to bottom, columns left to
// right, unless said otherwise) and stay on one thread; the operations that
// build a new picture from a copy split their rows across the cores.
//
// A picture that is null or not 32 bits deep is left alone. Operations that
// need a second picture return false when it cannot be allocated, with the
// picture unchanged; all others always succeed.
#pragma once

#include "common/effects/random.h"

#include <QImage>
#include <QString>
#include <QStringList>

namespace mirovex::effects {

// ---------------------------------------------------------------- point operations
// round(0.3 r + 0.59 g + 0.11 b), halves to even, in whole numbers: the
// hundredfold sum divided by 100 as a multiply and a shift (exact for every
// sum a pixel can have), so that the loops using it vectorise.
constexpr int greyValue(int r, int g, int b)
{
    const unsigned s = unsigned(30 * r + 59 * g + 11 * b);
    const unsigned q = (s * 5243u) >> 19;
    const unsigned rest = s - 100u * q;
    return int(q + ((rest > 50u) | ((rest == 50u) & (q & 1u))));
}
void grey(QImage& img);                       // round(0.3 r + 0.59 g + 0.11 b) in all three
void invert(QImage& img);                     // 255 - c
enum class Channel { Red, Green, Blue };
void keepChannel(QImage& img, Channel ch, int factor); // named := low 8 bits of factor × c, others 0
void lightness(QImage& img, int amount);      // clamp(c + a × (255 - c) div 255)
void saturation(QImage& img, int amount);     // m := (r+g+b) div 3; clamp(m + a × (c - m) div 255)
void posterize(QImage& img, int step);        // low 8 bits of step × round(c / step)
void solarize(QImage& img, int threshold);    // inverts pixels whose (r+g+b) div 3 > threshold
void splitLight(QImage& img, int passes);     // round(255 sin(c / 255 × π/2)), passes times
void colourNoise(QImage& img, int amount, Rng& rng); // three draws per pixel (blue, green, red)
void monoNoise(QImage& img, int amount, Rng& rng);   // one draw per pixel for all channels
// Brightness and contrast of the adjustment dialog, v in 0..255 per channel.
int brightnessValue(int v, int amount);
int contrastValue(int v, int amount);
// A channel table applied to red, green and blue alike.
void applyTable(QImage& img, const unsigned char table[256]);

// ---------------------------------------------------------------- neighbourhoods, in place
void antiAlias(QImage& img);                  // mean of the four neighbours, the outer ring kept
void emboss(QImage& img);                     // ((255 - c(x+3, y+1)) + c) shr 1
void mosaic(QImage& img, int block);          // each block takes its top-left pixel
void splitBlur(QImage& img, int amount);      // mean of the four diagonal points `amount` away
void gaussianBlur(QImage& img, int times);    // split blur with amount 3, `times` times
void spray(QImage& img, int amount, Rng& rng);
enum class Shadow { UpLeft, UpRight, DownLeft, DownRight };
void shadow(QImage& img, Shadow direction);
void trace(QImage& img, int passes);
void seamless(QImage& img, int band);

// ---------------------------------------------------------------- geometry, from a copy
bool smoothResize(QImage& img);
bool fishEye(QImage& img, int amount);
bool twist(QImage& img, int amount);
bool turnLeft(QImage& img);
bool turnRight(QImage& img);
void flipHorizontally(QImage& img);
void flipVertically(QImage& img);
// The bilinear sample of fish eye and twist, folding points outside the
// picture back into it.
QRgb bilinear(const QImage& img, float sx, float sy);

// ---------------------------------------------------------------- the editor's effects list
// The names of the "Effects" list, sorted.
const QStringList& effectNames();
// Runs the named effect with the "Value" p (below 1 counts as 1); false
// for an unknown name, a picture it cannot work on, or a failed allocation
// (the picture is then as it was).
bool applyEffect(QImage& img, const QString& name, int p, Rng& rng);

} // namespace mirovex::effects
