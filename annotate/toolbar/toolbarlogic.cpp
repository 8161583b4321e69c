/*
 * The floating toolbar's rules as stateless functions: a button table indexed by `Button`, the
 * column layout worked out from the "Vidno" keys, icon colouring by theme, placement of windows
 * against the monitor's edges, the order of recent colours, and the hit tests for the roll-out
 * edge and the show corner. The table is built once, on the first call.
 */
#include "annotate/toolbar/toolbarlogic.h"

#include "annotate/board/boardmodel.h"
#include "annotate/board/strokes.h"

#include <algorithm>
#include <cmath>

namespace mirovex::annotate::bar {

const std::array<ButtonInfo, ButtonCount>& buttonTable()
{
    // Entries must stay in the order of the `Button` enum, because callers index the table by a
    // `Button` value. A `vidno` of 0 means the button is shown whatever the keys say.
    static const std::array<ButtonInfo, ButtonCount> table = {{
        {"sv20", "Desktop", DesktopTool, 0},
        {"sv1A", "Pen", PenTool, 0},
        {"sv1M", "MArker", MarkerTool, 14},
        {"sv6", "Arrow", ArrowTool, 7},
        {"sv1C", "Spray", SprayTool, 3},
        {"sv200", "Flood Fill", FloodFillTool, 17},
        {"sv3", "Rectangle", RectangleTool, 4},
        {"sv4", "Ellipse", EllipseTool, 5},
        {"sv5", "Line", LineTool, 6},
        {"sv1b", "Freehand Arrow", FreehandArrowTool, 2},
        {"sv50", "Text", TextTool, 13},
        {"sv66", "Stamp", StampTool, 12},
        {"sv30", "Eraser", EraserTool, 10},
        {"sbUndo", "Undo", -1, 9},
        {"svKanta", "Clear All", -1, 15},
        {"xflash", "Draw Once", -1, 8},
        {"sv13", "Select Area", SelectAreaTool, 11},
        {"svDialog", "Additional Menu ", -1, 16},
        {"sv110", "Settings", -1, 0},
    }};
    return table;
}

bool inStrip(Button b) { return std::find(kStripButtons.begin(), kStripButtons.end(), b) != kStripButtons.end(); }

Button buttonOfTool(int tool)
{
    // Linear search in which the first entry with the code wins. It returns `ButtonCount` when no
    // button carries that code.
    for (int i = 0; i < ButtonCount; ++i)
        if (buttonTable()[i].tool == tool)
            return Button(i);
    return ButtonCount;
}

namespace {
bool shown(const notel::Buttons& vidno, Button b)
{
    const int key = buttonTable()[b].vidno;
    // A key is turned into an index into `vidno` by subtracting `kFirstButton`. Key 0 returns
    // before the array is read.
    return key == 0 || vidno[key - notel::kFirstButton];
}
} // namespace

std::array<int, ButtonCount> layoutTops(const notel::Buttons& vidno, bool minimal, Button current)
{
    std::array<int, ButtonCount> tops;
    tops.fill(-1);
    // The first top is 30 because the grip takes the first 30 pixels. So Desktop, which is always
    // shown, sits at 30 and the next shown button at 60.
    int top = kButtonSize;
    for (int i = 0; i < ButtonCount; ++i) {
        const Button b = Button(i);
        if (minimal && inStrip(b)) {
            // The current drawing tool holds its place at 60, right after
            // Desktop, whatever its key says.
            if (b != current)
                continue;
        } else if (!shown(vidno, b)) {
            continue;
        }
        tops[i] = top;
        top += kButtonSize;
    }
    return tops;
}

int columnHeight(const std::array<int, ButtonCount>& tops)
{
    // Hidden buttons hold -1, so the largest top belongs to the lowest shown button. For example,
    // a last top of 90 gives a height of 120.
    return *std::max_element(tops.begin(), tops.end()) + kButtonSize;
}

double brightness(QRgb panel)
{
    const double r = qRed(panel), g = qGreen(panel), b = qBlue(panel);
    // White gives sqrt(0.241 + 0.691 + 0.068) × 255 = 255. Pure red gives about 0.491 × 255 ≈ 125,
    // which `isDark` counts as dark.
    return std::sqrt(0.241 * r * r + 0.691 * g * g + 0.068 * b * b);
}

bool isDark(QRgb panel) { return brightness(panel) <= 160.0; }

QRgb iconPaint(int theme, bool current, QRgb toolColour, QRgb userIcon)
{
    if (current)
        return toolColour & 0xFFFFFF;
    switch (theme) {
    case notel::Dark:
        return toolPixel(notel::kDarkIcon) & 0xFFFFFF;
    case notel::Light:
        return toolPixel(notel::kLightIcon) & 0xFFFFFF;
    case notel::UserDefined:
        return userIcon & 0xFFFFFF;
    default:
        return toolColour & 0xFFFFFF;
    }
}

QImage recolour(const QImage& icon, QPoint marker, QRgb paint)
{
    // Converting to ARGB32 lets each scan line be read as `QRgb` words. A marker outside the image
    // returns the converted copy unchanged.
    QImage out = icon.convertToFormat(QImage::Format_ARGB32);
    if (!out.rect().contains(marker))
        return out;
    const QRgb from = out.pixel(marker);
    // Pixels must match `from` exactly, alpha included, and every replaced pixel becomes fully
    // opaque.
    const QRgb to = 0xFF000000u | (paint & 0xFFFFFF);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if (row[x] == from)
                row[x] = to;
    }
    return out;
}

std::uint32_t avoidKey(std::uint32_t bgr)
{
    bgr &= 0xFFFFFFu;
    return bgr == kKeyColour ? kNearKeyColour : bgr;
}

QPoint besideToolbar(const QRect& toolbar, const QRect& monitor, QSize size, int offset)
{
    const int right = toolbar.x() + toolbar.width();
    // The window goes to the right while the toolbar's right edge, measured from the monitor's
    // left, is less than the monitor width minus the window width minus 20. For example, a toolbar
    // at 0 with width 30, a monitor of 1920 and a size of 300 give 30 < 1600, so the left is 33.
    int left = (right - monitor.left()) < (monitor.width() - size.width() - 20) ? toolbar.left() + 33
                                                                                   : toolbar.left() - size.width();
    int top = toolbar.top() + offset;
    const int bottom = toolbar.top() + toolbar.height();
    if (top + size.height() > bottom)
        top = bottom - size.height();
    // These checks run after the bottom clamp, so a top of 5 can still pass the toolbar's bottom.
    if (left < 0)
        left = 5;
    if (top < 0)
        top = 5;
    return {left, top};
}

QPoint clampToolbar(QPoint wanted) { return {std::max(wanted.x(), kToolbarLimit), std::max(wanted.y(), kToolbarLimit)}; }

QPoint atPointer(QPoint pointer, const QRect& monitor, QSize size)
{
    int left = pointer.x();
    int top = pointer.y();
    // In the lower half, the window's bottom is placed at the pointer.
    if (pointer.y() > monitor.center().y())
        top = pointer.y() - size.height();
    left = std::min(left, monitor.left() + monitor.width() - size.width());
    top = std::min(top, monitor.top() + monitor.height() - size.height());
    // Clamping to 5 comes last, so it wins over the right and bottom limits on a window larger
    // than the monitor.
    return {std::max(left, 5), std::max(top, 5)};
}

void toFront(std::array<quint32, 16>& recent, quint32 colour)
{
    auto it = std::find(recent.begin(), recent.end(), colour);
    if (it == recent.end())
        it = recent.end() - 1;
    // The colour is moved to the front and the colours before it shift down one place, so [a, b,
    // c] with c becomes [c, a, b]. An absent colour replaces the last one, which drops out.
    std::rotate(recent.begin(), it, it + 1);
    recent[0] = colour;
}

bool inRollOutEdge(int x, const QRect& monitor) { return x >= monitor.left() - 1 && x < monitor.left() + 14; }

bool inShowCorner(QPoint p, const QRect& monitor)
{
    // Only an upper bound is set on y, so points above the monitor's top also count.
    return p.x() > monitor.left() - 1 && p.x() < monitor.left() + 14 && p.y() < monitor.top() + 15;
}

} // namespace mirovex::annotate::bar
