// The stamps' pictures as plain functions: the symbols, the generated number
// and letter sources, recolouring, scaling, the letter sequence's rules and
// the recent colour lists.
#pragma once

#include <QImage>
#include <QString>

#include <array>
#include <cstdint>

namespace mirovex::annotate {

enum StampKind { PictureStamp = 300, NumberStamp = 306, LetterStamp = 406 };

inline constexpr int kSymbolCount = 10;
inline constexpr int kSourceSize = 135;
inline constexpr int kMinStampSize = 5;
inline constexpr int kMaxStampSize = 250;
inline constexpr int kMaxNumberDigits = 6;

// Symbol i (0 ... 9): black on white, from the program's resources.
QImage symbolSource(int index);

// The first letter of a sequence or the next one: below "A" → "A"; "Z" …
// "`" → "a"; above "y" → "A". So letters run A … Y, a … y, A …
int normaliseLetter(int code);
inline int nextLetter(int code) { return normaliseLetter(code + 1); }

// A 135 × 135 source: `text` in black bold on `background`, at the largest
// size (125 points down) whose width and height fit, centred. `pointSize`,
// when given, receives the size used.
QImage textSource(const QString& text, QRgb background, int* pointSize = nullptr);
// The same size found by stepping down one point at a time (for checking
// the bisection).
int textPointSizeByStepping(const QString& text);

// Recolours a source: its background (the colour of pixel (1, 1)) becomes
// `background`, black becomes `stamp`. Each pixel is mapped once, from the
// source's colour, so neither replacement undoes the other.
QImage recolour(const QImage& source, QRgb background, QRgb stamp);
// The preview and held stamp: recoloured, scaled to (size − 1)² smoothly.
QImage scaledStamp(const QImage& source, QRgb background, QRgb stamp, int size);
// What the board places: `scaled` with the colour of its pixel (1, 1)
// replaced by `background`.
QImage stampImage(const QImage& scaled, QRgb background);

// A chosen colour goes to the front of the recent list; one already there
// moves to the front, else the last drops out.
void pushRecent(std::array<std::uint32_t, 5>& recent, std::uint32_t colour);

} // namespace mirovex::annotate
