// The floating toolbar's rules as plain functions: which buttons show and
// where, how icons are coloured, where the strip and the tool panel go
// beside the toolbar, and the auto-hide counter. The windows only apply
// what these say.
#pragma once

#include "annotate/settings/notelsettings.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>

#include <array>
#include <cstdint>
#include <vector>

namespace mirovex::annotate::bar {

// The toolbar's buttons in the full layout's order.
enum Button {
    Desktop, Pen, Marker, Arrow, Spray, FloodFill, Rectangle, Ellipse, Line, FreehandArrow, Text, Stamp, Eraser,
    Undo, ClearAll, DrawOnce, SelectArea, AdditionalMenu, Settings, ButtonCount
};

struct ButtonInfo {
    const char* name;  // the object name
    const char* hint;
    int tool;          // the tool code it makes current; -1 for commands
    int vidno;         // its "Vidno" key; 0 when always shown
};
const std::array<ButtonInfo, ButtonCount>& buttonTable();

inline constexpr int kButtonSize = 30;
// The eleven buttons that live in the strip in the minimal layout, in its
// order.
inline constexpr std::array<Button, 11> kStripButtons = {Pen, Marker, Arrow, Spray, FloodFill, Rectangle,
                                                         Ellipse, Line, FreehandArrow, Text, Stamp};
bool inStrip(Button b);
Button buttonOfTool(int tool); // ButtonCount for none

// The tops of the buttons in the column (-1: not in the column). In the
// minimal layout `current` is the drawing-tool button shown at 60.
std::array<int, ButtonCount> layoutTops(const notel::Buttons& vidno, bool minimal, Button current);
// The column's height: the grip and the buttons shown.
int columnHeight(const std::array<int, ButtonCount>& tops);

// Dark or light by the perceived brightness of `panel` (0xRRGGBB): at most
// 160 counts as dark.
double brightness(QRgb panel);
bool isDark(QRgb panel);
// The colour a tool's icon is painted in (0xRRGGBB): the tool's own for the
// current tool and under the custom theme, else the theme's.
QRgb iconPaint(int theme, bool current, QRgb toolColour, QRgb userIcon);
// Every pixel of `icon` equal to the one at `marker` takes `paint`.
QImage recolour(const QImage& icon, QPoint marker, QRgb paint);
// A colour (0x00BBGGRR) that would be the see-through key is stored one off,
// as the board draws it.
std::uint32_t avoidKey(std::uint32_t bgr);

// A window of `size` beside the toolbar: 33 right of its left edge when
// there is room on `monitor`, else directly left of it; at the toolbar's top
// + `offset`, moved up so its bottom does not pass the toolbar's bottom;
// never at a negative left or top (5 instead).
QPoint besideToolbar(const QRect& toolbar, const QRect& monitor, QSize size, int offset);
// The toolbar never goes further left or higher than -13.
inline constexpr int kToolbarLimit = -13;
QPoint clampToolbar(QPoint wanted);
// At the pointer (the board's right click): the panel's top-left so that it
// stays on `monitor`, above the pointer when it is in the lower half.
QPoint atPointer(QPoint pointer, const QRect& monitor, QSize size);

// V1 ... V16: `colour` to the front.
void toFront(std::array<quint32, 16>& recent, quint32 colour);

// The roll-out edge: x in [left - 1, left + 14).
bool inRollOutEdge(int x, const QRect& monitor);
// The top-left corner that shows the toolbar.
bool inShowCorner(QPoint p, const QRect& monitor);

// The auto-hide counter, one tick at a time.
struct AutoHide {
    static constexpr int kFull = 405;
    int counter = kFull;
    bool hiddenByPress = false;
    // What the toolbar shows now.
    int alpha() const { return counter >= 255 ? 255 : counter < 0 ? 0 : counter; }
    bool collapsed() const { return counter < 10; }
    void show()
    {
        counter = kFull;
        hiddenByPress = false;
    }
    // `fading`: "After a Few Seconds" applies now.
    void tick(bool pointerOverOrCorner, bool fading)
    {
        if (pointerOverOrCorner) {
            show();
            return;
        }
        if (fading && !hiddenByPress && counter >= 10)
            counter -= 2;
    }
    void pressOnBoard()
    {
        counter = 0;
        hiddenByPress = true;
    }
};
inline constexpr int kAutoHideTickMs = 150;
inline constexpr int kRollOutFirstMs = 250;
inline constexpr int kRollOutStep = 5;
// The height a smooth toolbar unrolls from at board start.
inline constexpr int kRollOutStartHeight = 32;

} // namespace mirovex::annotate::bar
