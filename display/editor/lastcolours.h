// The strip of the 24 last-used colours (`B1` … `B24`, B1 the newest) and
// what the presenter does to it: colours pushed in front, swatches clicked
// with either button. Plain data; the colour panel shows it.
#pragma once

#include <QRgb>
#include <QString>

#include <array>

namespace mirovex::editor {

inline constexpr int kLastColourCount = 24;

struct LastColours {
    // Opaque colours; [0] is B1.
    std::array<QRgb, kLastColourCount> colours;

    // The strip of a fresh installation (red, orange, …).
    static LastColours defaults();

    // `GetLastColors`: whether one of the 24 swatches has the colour.
    bool contains(QRgb colour) const;
    // `DrawlASTcOLOR`: every swatch takes its neighbour's colour towards
    // the end (B24's is lost) and B1 the new one.
    void push(QRgb colour);
    // The push of a colour the presenter chose: only when it is not in the
    // strip already, so the strip holds no duplicates of its own making.
    bool pushIfNew(QRgb colour);

    // A click on swatch `index` (0 for B1) armed by `button`: the left
    // button makes its colour the primary, the right the secondary; then
    // the swatches before it shift one place back over it and B1 takes the
    // primary colour.
    struct Chosen {
        QRgb primary;
        QRgb secondary;
    };
    Chosen click(int index, bool rightButton, Chosen current);

    bool operator==(const LastColours&) const = default;
};

// The hover hint of a swatch: "RGB [r:g:b]".
QString swatchHint(QRgb colour);

} // namespace mirovex::editor
