// The floating toolbar's rules without a window: layouts from the "Vidno"
// keys, icon colours, where the strip and the tool panel go, recent colours
// and the auto-hide counter on a fake clock.
#include "annotate/board/boardmodel.h"
#include "annotate/panel/tfall.h"
#include "annotate/panel/tfpicker.h"
#include "annotate/toolbar/toolbarlogic.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace mirovex;
using namespace mirovex::annotate;
using namespace mirovex::annotate::bar;

namespace {

notel::Buttons allKeys(bool on)
{
    notel::Buttons b;
    b.fill(on);
    return b;
}

// Lists, in table order, each button whose top is not negative; a negative top marks a hidden
// button.
std::vector<std::pair<Button, int>> shownTops(const std::array<int, ButtonCount>& tops)
{
    std::vector<std::pair<Button, int>> out;
    for (int i = 0; i < ButtonCount; ++i)
        if (tops[i] >= 0)
            out.emplace_back(Button(i), tops[i]);
    return out;
}

} // namespace

TEST(ToolbarLayout, TopsFromTheVidnoKeys)
{
    using Tops = std::vector<std::pair<Button, int>>;
    struct Case {
        const char* what;
        notel::Buttons keys;
        bool minimal;
        Button current;
        Tops tops;
    };
    notel::Buttons onlyUndoAndArrow = allKeys(false);
    // Entries are indexed by the button's vidno number minus kFirstButton.
    onlyUndoAndArrow[9 - notel::kFirstButton] = true;  // Undo
    onlyUndoAndArrow[7 - notel::kFirstButton] = true;  // Arrow
    // Desktop, the current drawing tool and Settings are shown whatever the keys say, and the
    // shown buttons stack 30 apart, starting at 30.
    const Case cases[] = {
        {"every key 0, full", allKeys(false), false, Pen, Tops{{Desktop, 30}, {Pen, 60}, {Settings, 90}}},
        {"every key 0, minimal", allKeys(false), true, Pen, Tops{{Desktop, 30}, {Pen, 60}, {Settings, 90}}},
        {"two keys, full", onlyUndoAndArrow, false, Pen,
         Tops{{Desktop, 30}, {Pen, 60}, {Arrow, 90}, {Undo, 120}, {Settings, 150}}},
        {"minimal: the current drawing tool at 60, whatever its key", allKeys(false), true, Ellipse,
         Tops{{Desktop, 30}, {Ellipse, 60}, {Settings, 90}}},
        {"minimal, every key 1", allKeys(true), true, Pen,
         Tops{{Desktop, 30}, {Pen, 60}, {Eraser, 90}, {Undo, 120}, {ClearAll, 150}, {DrawOnce, 180},
              {SelectArea, 210}, {AdditionalMenu, 240}, {Settings, 270}}},
    };
    for (const Case& c : cases) {
        const auto tops = layoutTops(c.keys, c.minimal, c.current);
        EXPECT_EQ(shownTops(tops), c.tops) << c.what;
        // The column ends one button size below the last shown top.
        EXPECT_EQ(columnHeight(tops), c.tops.back().second + kButtonSize) << c.what;
    }
    // Full, every key 1: all nineteen, 30 apart in the table's order.
    const auto full = layoutTops(allKeys(true), false, Pen);
    // With every key set in the full layout, button i sits at 30 + 30i, so the nineteenth is at
    // 570.
    for (int i = 0; i < ButtonCount; ++i)
        EXPECT_EQ(full[i], 30 + 30 * i) << buttonTable()[i].hint;
}

TEST(ToolbarLayout, ButtonTableNamesTheTools)
{
    EXPECT_EQ(buttonOfTool(PenTool), Pen);
    EXPECT_EQ(buttonOfTool(DesktopTool), Desktop);
    EXPECT_EQ(buttonOfTool(SelectAreaTool), SelectArea);
    // A tool with no button gives ButtonCount.
    EXPECT_EQ(buttonOfTool(2), ButtonCount);
    // The hints are matched character for character, spacing and capitals included.
    EXPECT_STREQ(buttonTable()[AdditionalMenu].hint, "Additional Menu ");
    EXPECT_STREQ(buttonTable()[Marker].hint, "MArker");
    EXPECT_EQ(buttonTable()[DrawOnce].vidno, 8);
    EXPECT_EQ(buttonTable()[FloodFill].vidno, 17);
}

TEST(ToolbarIcons, BrightnessEdgeAndThemePaint)
{
    // Grey levels: brightness of grey g is g (the weights sum to 1).
    EXPECT_TRUE(isDark(qRgb(160, 160, 160)));
    // Grey 160 counts as dark and 161 does not, so dark ends at a brightness of 160.
    EXPECT_FALSE(isDark(qRgb(161, 161, 161)));
    EXPECT_TRUE(isDark(0x535453)); // the dark theme's toolbar
    EXPECT_FALSE(isDark(0xFFFFFF));

    const QRgb tool = 0x4080FF;
    const QRgb user = 0x123456;
    struct Case {
        int theme;
        bool current;
        QRgb paint;
    };
    // When not current, the Dark and Light themes use their fixed greys, Custom uses the tool
    // colour and UserDefined uses the user colour. A current tool takes the tool colour under Dark
    // and Light too.
    const Case cases[] = {
        {notel::Dark, false, 0xC2C2C2},  {notel::Light, false, 0xF5F5F5}, {notel::Custom, false, tool},
        {notel::UserDefined, false, user}, {notel::Dark, true, tool},       {notel::Light, true, tool},
    };
    for (const Case& c : cases)
        EXPECT_EQ(iconPaint(c.theme, c.current, tool, user), c.paint) << c.theme << ' ' << c.current;
}

TEST(ToolbarIcons, RecolourReplacesTheMarkerColourOnly)
{
    QImage icon(4, 2, QImage::Format_ARGB32);
    icon.fill(qRgba(0, 0, 0, 0));
    icon.setPixel(0, 0, 0xFF3070E0);
    icon.setPixel(3, 1, 0xFF3070E0);
    icon.setPixel(1, 0, 0xFF505050);
    // The pixel at the marker position names the colour to replace. Both pixels of that colour
    // become opaque red; the grey pixel and the transparent ones stay as they were.
    const QImage out = recolour(icon, {0, 0}, 0xFF0000);
    EXPECT_EQ(out.pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(out.pixel(3, 1), 0xFFFF0000u);
    EXPECT_EQ(out.pixel(1, 0), 0xFF505050u);
    EXPECT_EQ(qAlpha(out.pixel(2, 0)), 0);
    // A marker outside the picture changes nothing.
    EXPECT_EQ(recolour(icon, {9, 9}, 0xFF0000), icon.convertToFormat(QImage::Format_ARGB32));
}

TEST(ToolbarIcons, KeyColourIsNeverStored)
{
    // One value is moved to the next one up; that value and the other value shown pass unchanged.
    EXPECT_EQ(avoidKey(4802631), 4802632u);
    EXPECT_EQ(avoidKey(4802632), 4802632u);
    EXPECT_EQ(avoidKey(255), 255u);
}

TEST(ToolbarPlacement, BesideTheToolbar)
{
    const QSize panel(493, 419);
    struct Case {
        const char* what;
        QRect toolbar;
        QSize size;
        int offset;
        QPoint at;
        QRect monitor = QRect(0, 0, 1920, 1080);
    };
    // With room, the panel goes right: x is the toolbar's x + width + 1 (100 + 32 + 1 = 133) and y
    // is its top plus the offset. y is pulled up when the panel would end below the toolbar: in
    // the first case 160 + 419 > 491, so y = 491 − 419 = 72. The panel goes right only while it
    // ends 20 short of the monitor's right: 1374 + 33 + 493 = 1900 fits, while 1375 gives 1901 and
    // the panel goes left, at x − width. A left or top below 0 becomes 5.
    const Case cases[] = {
        {"room on the right", QRect(100, 100, 32, 391), panel, 60, {133, 100 + 391 - 419}},
        {"offset fits", QRect(100, 100, 32, 600), panel, 60, {133, 160}},
        {"no room: directly left", QRect(1600, 100, 32, 600), panel, 60, {1600 - 493, 160}},
        {"the edge of the rule", QRect(1375, 100, 32, 600), panel, 0, {1375 - 493, 100}},
        {"just inside the rule", QRect(1374, 100, 32, 600), panel, 0, {1407, 100}},
        {"bottom clamp to the toolbar's bottom", QRect(100, 500, 32, 120), QSize(330, 30), 90, {133, 590}},
        {"negative left and top become 5", QRect(300, -13, 32, 100), panel, 0, {5, 5}, QRect(0, 0, 400, 1080)},
        {"second monitor: room measured from its left", QRect(3000, 100, 32, 600), panel, 0, {3000 - 493, 100},
         QRect(1920, 0, 1280, 720)},
        {"the strip at +33, +60", QRect(100, 100, 32, 300), QSize(330, 30), 60, {133, 160}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(besideToolbar(c.toolbar, c.monitor, c.size, c.offset), c.at) << c.what;
}

TEST(ToolbarPlacement, ToolbarLimitAndPointer)
{
    // Each coordinate is kept at −13 or more, independently of the other.
    EXPECT_EQ(clampToolbar({-50, 40}), QPoint(-13, 40));
    EXPECT_EQ(clampToolbar({40, -100}), QPoint(40, -13));
    EXPECT_EQ(clampToolbar({-13, -12}), QPoint(-13, -12));

    const QRect monitor(0, 0, 1920, 1080);
    const QSize panel(333, 200);
    // In the upper half the panel opens at the pointer; in the lower half it opens at 900 − 200 =
    // 700. At the right it is pulled back to 1920 − 333, and negative values become 5.
    EXPECT_EQ(atPointer({300, 200}, monitor, panel), QPoint(300, 200));
    // In the lower half the panel opens above the pointer.
    EXPECT_EQ(atPointer({300, 900}, monitor, panel), QPoint(300, 700));
    // Kept on the monitor at the right; never negative.
    EXPECT_EQ(atPointer({1900, 100}, monitor, panel), QPoint(1920 - 333, 100));
    EXPECT_EQ(atPointer({-40, -3}, monitor, panel), QPoint(5, 5));
}

TEST(RecentColours, MoveToFront)
{
    std::array<quint32, 16> v;
    for (int i = 0; i < 16; ++i)
        v[i] = quint32(100 + i);
    // V5 to the front: V1 ... V4 move one place back, V6 ... V16 stay.
    auto a = v;
    // toFront works in place on a copy, so v stays as the reference.
    toFront(a, 104);
    EXPECT_EQ(a[0], 104u);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(a[i], quint32(100 + i - 1));
    for (int i = 5; i < 16; ++i)
        EXPECT_EQ(a[i], quint32(100 + i));
    // A 17th colour drops V16.
    auto b = v;
    toFront(b, 7);
    EXPECT_EQ(b[0], 7u);
    for (int i = 1; i < 16; ++i)
        EXPECT_EQ(b[i], quint32(100 + i - 1));
    // V1 again changes nothing.
    auto c = v;
    toFront(c, 100);
    EXPECT_EQ(c, v);
}

TEST(AutoHide, CounterOnAFakeClock)
{
    // A fresh counter starts at kFull with full alpha. Each tick with a false first argument and a
    // true second argument steps it toward collapse.
    AutoHide h;
    int ms = 0;
    while (h.alpha() == 255) {
        h.tick(false, true);
        ms += kAutoHideTickMs;
    }
    // About 11 s opaque after the pointer leaves.
    EXPECT_NEAR(ms, 11250, 150);
    const int fadeStart = ms;
    while (!h.collapsed()) {
        h.tick(false, true);
        ms += kAutoHideTickMs;
    }
    // Then about 18 s of fading before it collapses.
    EXPECT_NEAR(ms - fadeStart, 18450, 300);
    // It stays collapsed until the pointer comes back.
    const int counter = h.counter;
    h.tick(false, true);
    EXPECT_EQ(h.counter, counter);
    h.tick(true, true);
    EXPECT_EQ(h.alpha(), 255);
    EXPECT_EQ(h.counter, AutoHide::kFull);

    // Not fading: the counter stays.
    AutoHide still;
    for (int i = 0; i < 500; ++i)
        still.tick(false, false);
    EXPECT_EQ(still.counter, AutoHide::kFull);

    // A press on the board: transparent at once, and no fading meanwhile.
    AutoHide press;
    // pressOnBoard drops alpha and the counter to 0 and sets hiddenByPress. Ticks leave it there
    // until the pointer returns, which clears the flag.
    press.pressOnBoard();
    EXPECT_EQ(press.alpha(), 0);
    press.tick(false, true);
    EXPECT_EQ(press.counter, 0);
    press.tick(true, true);
    EXPECT_EQ(press.alpha(), 255);
    EXPECT_FALSE(press.hiddenByPress);
}

TEST(AutoHide, RollOutEdgeAndCorner)
{
    const QRect monitor(1920, 0, 1280, 720);
    struct Case {
        int x;
        bool in;
    };
    // On a monitor whose left is 1920, the edge runs from 1919, one pixel outside, to 1933,
    // fourteen pixels in.
    for (const Case c : {Case{1918, false}, Case{1919, true}, Case{1920, true}, Case{1933, true}, Case{1934, false}})
        EXPECT_EQ(inRollOutEdge(c.x, monitor), c.in) << c.x;
    // The corner spans x 1920 to 1933 and y below 15; the pixel outside the monitor, which counts
    // for the edge, is not in the corner.
    EXPECT_TRUE(inShowCorner({1920, 14}, monitor));
    EXPECT_FALSE(inShowCorner({1920, 15}, monitor));
    EXPECT_FALSE(inShowCorner({1919, 0}, monitor));
    EXPECT_FALSE(inShowCorner({1934, 0}, monitor));
}

TEST(ToolPanel, ContentsAndWidthHolders)
{
    struct Case {
        int tool;
        bool width, fill, clearFill, curved;
    };
    // Every tool here has a width except flood fill; rectangle, ellipse and flood fill take a
    // fill; only pen and freehand arrow offer curved.
    const Case cases[] = {
        {PenTool, true, false, true, true},        {FreehandArrowTool, true, false, true, true},
        {MarkerTool, true, false, true, false},    {ArrowTool, true, false, true, false},
        {SprayTool, true, false, true, false},     {LineTool, true, false, true, false},
        {RectangleTool, true, true, true, false},  {EllipseTool, true, true, true, false},
        {FloodFillTool, false, true, false, false},
    };
    for (const Case& c : cases) {
        const panel::Contents got = panel::contentsFor(c.tool);
        EXPECT_EQ(got.width, c.width) << c.tool;
        EXPECT_EQ(got.fill, c.fill) << c.tool;
        EXPECT_EQ(got.clearFill, c.clearFill) << c.tool;
        EXPECT_EQ(got.curved, c.curved) << c.tool;
        // The panel's width holder must agree with holderOf for each tool listed.
        EXPECT_EQ(panel::widthHolderOf(c.tool), holderOf(c.tool)) << c.tool;
    }
    // The eraser's width is never committed (it would become the marker's).
    EXPECT_EQ(panel::widthHolderOf(EraserTool), std::nullopt);
    EXPECT_EQ(panel::widthHolderOf(TextTool), std::nullopt);
}

TEST(ToolPanel, PaletteHoldsTheTablesColours)
{
    const auto& p = panel::paletteColours();
    // The palette has 38 entries, with black at 15 and white at 33.
    EXPECT_EQ(p.size(), 38u);
    EXPECT_EQ(p[0], 7828595u);   // as1
    EXPECT_EQ(p[15], 0u);        // as17, black
    EXPECT_EQ(p[33], 16777215u); // as132, white
    EXPECT_EQ(p[37], 16570589u); // as172
}

TEST(ColourPicker, NameOrHex)
{
    // Named colours come back by name and the top byte is ignored, so 0xFFFFFFFF is still white.
    // Any other colour is # followed by six upper-case hex digits, leading zeros kept.
    EXPECT_EQ(colourName(0xFF0000), QStringLiteral("clRed"));
    EXPECT_EQ(colourName(0xFFFFFFFF), QStringLiteral("clWhite"));
    EXPECT_EQ(colourName(0x12AB0F), QStringLiteral("#12AB0F"));
    EXPECT_EQ(colourName(0x000001), QStringLiteral("#000001"));
}
