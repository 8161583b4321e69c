/*
 * Keeps a fixed strip of 24 opaque colours with the newest in front. defaults() unpacks packed
 * values with red in the low byte. push shifts the strip one place toward the end and drops the
 * last colour. click sets the primary or secondary colour and reorders the strip. Colours are made
 * opaque before they are stored or compared, so alpha never tells two swatches apart.
 */
#include "display/editor/lastcolours.h"

#include <algorithm>

namespace mirovex::editor {

namespace {
// As colour values, red in the low byte.
constexpr std::array<quint32, kLastColourCount> kDefaults = {
    255,     33023,   4194368,  8454016,  65535,    15421520, 8388672,  64,
    8404992, 16744703, 8388672, 4194432,  16753350, 9989887,  16777215, 1979903,
    15930879, 4635135, 2483967, 4194432,  8906751,  16350975, 3890431,  6747647,
};

// Forces full alpha on any colour coming in.
QRgb opaque(QRgb c) { return c | 0xff000000u; }
} // namespace

LastColours LastColours::defaults()
{
    LastColours out;
    for (std::size_t i = 0; i < out.colours.size(); ++i) {
        const quint32 v = kDefaults[i];
        // qRgb sets full alpha; the three low bytes are read as red, green and blue.
        out.colours[i] = qRgb(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
    }
    return out;
}

bool LastColours::contains(QRgb colour) const
{
    return std::find(colours.begin(), colours.end(), opaque(colour)) != colours.end();
}

void LastColours::push(QRgb colour)
{
    // Moves [0..22] to [1..23] starting from the back, so nothing is overwritten before it is
    // read.
    std::copy_backward(colours.begin(), colours.end() - 1, colours.end());
    colours[0] = opaque(colour);
}

bool LastColours::pushIfNew(QRgb colour)
{
    if (contains(colour))
        return false;
    push(colour);
    return true;
}

LastColours::Chosen LastColours::click(int index, bool rightButton, Chosen current)
{
    // An index outside 0..23 leaves both the strip and the chosen colours as they were.
    if (index < 0 || index >= kLastColourCount)
        return current;
    const QRgb picked = colours[std::size_t(index)];
    (rightButton ? current.secondary : current.primary) = picked;
    // Shifts swatches [0, index) one place back over the clicked one; index 0 shifts nothing. Left
    // click on index 2 of [A,B,C,D]: [A,A,B,D], then [C,A,B,D].
    std::copy_backward(colours.begin(), colours.begin() + index, colours.begin() + index + 1);
    colours[0] = opaque(current.primary);
    return current;
}

QString swatchHint(QRgb colour)
{
    return QStringLiteral("RGB [%1:%2:%3]").arg(qRed(colour)).arg(qGreen(colour)).arg(qBlue(colour));
}

} // namespace mirovex::editor
