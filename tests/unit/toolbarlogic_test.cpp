// The toolbar's rules without a display.
#include "common/geometry/displays.h"
#include "display/shell/toolbarlogic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

using namespace mirovex::toolbar;
using namespace mirovex::geometry;

namespace {
// The second display is 56 pixels shorter than the primary, so below y 1024 and right of x 1920
// lies a gap on no display.
const QList<QRect> kSide{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
const QList<QRect> kPrimaryRight{QRect(0, 0, 1920, 1080), QRect(-1280, 0, 1280, 1024)};
const QList<QRect> kStacked{QRect(0, 0, 1920, 1080), QRect(0, 1080, 1920, 1080)};
// The toolbar's size with the send button shown, as layout(true) gives it.
const QSize kBar(238, 42);
} // namespace

TEST(ToolbarLayout, SendButtonShownOrHidden)
{
    const Layout shown = layout(true);
    EXPECT_EQ(shown.client, QSize(238, 42));
    EXPECT_EQ(shown.panelWidth, 233);
    // Shown, the buttons start at 11, 64, 117 and 171; hidden, sendLeft is -1, quick and run move
    // into the freed slots and the client shrinks by 55. Each panel is 5 narrower than its client.
    EXPECT_EQ((std::array{shown.menuLeft, shown.sendLeft, shown.quickLeft, shown.runLeft}), (std::array{11, 64, 117, 171}));
    const Layout hidden = layout(false);
    EXPECT_EQ(hidden.client, QSize(183, 42));
    EXPECT_EQ(hidden.panelWidth, 178);
    EXPECT_EQ((std::array{hidden.menuLeft, hidden.sendLeft, hidden.quickLeft, hidden.runLeft}), (std::array{11, -1, 64, 117}));
    // Every button lies inside its panel.
    for (const Layout& l : {shown, hidden})
        EXPECT_LE(l.runLeft + kButtonSize.width(), l.panelWidth);
}

TEST(ToolbarPosition, StoredPositionsAreKeptOrBroughtBack)
{
    // Positions on a display, or partly off the primary's left, are kept; the others come back to
    // 450, 450, among them 3150, where the bar overlaps the second display by only 50, and 2000,
    // 1040 in the gap under the shorter display. With no displays the stored spot stays.
    const struct {
        const char* name;
        QList<QRect> displays;
        QPoint stored, want;
    } cases[] = {
        {"default spot", kSide, {300, 600}, {300, 600}},
        {"on the second display", kSide, {2500, 300}, {2500, 300}},
        {"right of every display but 100", kSide, {3150, 300}, {450, 450}},
        {"partly off the left edge still meets the primary", kSide, {-100, 300}, {-100, 300}},
        {"far left of everything", kSide, {-5000, 300}, {450, 450}},
        {"below every display", kSide, {300, 5000}, {450, 450}},
        {"above every display", kSide, {300, -500}, {450, 450}},
        {"on a display left of the primary", kPrimaryRight, {-900, 200}, {-900, 200}},
        {"lower display of a stacked layout", kStacked, {300, 1500}, {300, 1500}},
        {"beyond the stacked layout's bottom", kStacked, {300, 2200}, {450, 450}},
        {"in the gap of a display smaller than its neighbour", kSide, {2000, 1040}, {450, 450}},
        {"no displays known", {}, {-5000, -5000}, {-5000, -5000}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(restoredPosition(c.stored, kBar, c.displays), c.want) << c.name;
}

TEST(ToolbarPosition, TheFallbackStaysInsideASmallPrimary)
{
    const QList<QRect> tiny{QRect(0, 0, 640, 480)};
    // The fallback 450, 450 is pulled inside: 640 - 238 = 402 and 480 - 42 = 438 on a small
    // primary, and up to 1000, 1000 when the primary starts there.
    EXPECT_EQ(restoredPosition({9000, 9000}, kBar, tiny), QPoint(402, 438));
    const QList<QRect> offset{QRect(1000, 1000, 800, 600)};
    EXPECT_EQ(restoredPosition({-9000, 0}, kBar, offset), QPoint(1000, 1000));
}

TEST(ToolbarSnap, EdgesWithin40PixelsSnap)
{
    const QList<QRect> areas{QRect(0, 0, 1920, 1050), QRect(1920, 0, 1280, 1024)};
    // Edges closer than 40 snap and 40 does not; a bar past an edge snaps back onto it. The
    // primary's area ends at 1050, so 988 snaps to 1050 - 42 = 1008; on the second display its own
    // height 1024 gives 982.
    const struct {
        const char* name;
        QPoint at, want;
    } cases[] = {
        {"free", {500, 500}, {500, 500}},
        {"near the left", {39, 500}, {0, 500}},
        {"40 away does not snap", {40, 500}, {40, 500}},
        {"past the left edge", {-30, 500}, {0, 500}},
        {"near the top", {500, 12}, {500, 0}},
        {"near the work area's bottom", {500, 1050 - 42 - 20}, {500, 1050 - 42}},
        {"near the right", {1920 - 238 - 5, 500}, {1920 - 238, 500}},
        {"corner", {10, 1000}, {0, 1050 - 42}},
        {"on the second display, its own edges", {1930, 990}, {1920, 1024 - 42}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(snapped(QRect(c.at, kBar), areas), c.want) << c.name;
    EXPECT_EQ(snapped(QRect({5, 5}, kBar), {}), QPoint(5, 5));
}

TEST(ToolbarOpacity, PointerBringsItBack)
{
    const QRect bar({300, 600}, kBar);
    const QRect display(0, 0, 1920, 1080);
    // Over the bar the opacity decides: 100 brings it back, 10 does not. The corner is 14 by 15
    // pixels from the display's top-left, 0..13 across and 0..14 down, and works at opacity 5.
    const struct {
        const char* name;
        QPoint pointer;
        int opacity;
        bool want;
    } cases[] = {
        {"over the toolbar", {310, 610}, 100, true},
        {"over a toolbar faded to 10", {310, 610}, 10, false},
        {"away", {900, 900}, 100, false},
        {"top-left corner", {0, 0}, 5, true},
        {"corner edge", {13, 14}, 5, true},
        {"just outside the corner", {14, 5}, 5, false},
        {"just below the corner", {5, 15}, 5, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(restoresOpacity(c.pointer, bar, c.opacity, display), c.want) << c.name;
    // The corner is the toolbar's display's, wherever that is.
    EXPECT_TRUE(restoresOpacity({-1280, 3}, bar, 5, QRect(-1280, 0, 1280, 1024)));
}

TEST(ToolbarTrayHint, TextsByCode)
{
    // A code with a text gives the program name and, after a newline, what it shows; other codes
    // give nullopt.
    EXPECT_EQ(trayHintText(0), QStringLiteral("Mirovex"));
    EXPECT_EQ(trayHintText(1), QStringLiteral("Mirovex\nShow desktop"));
    EXPECT_EQ(trayHintText(2), QStringLiteral("Mirovex\nShow Selected area"));
    EXPECT_EQ(trayHintText(3), QStringLiteral("Mirovex\nShow Window area"));
    EXPECT_EQ(trayHintText(4), QStringLiteral("Mirovex\nShow Clipboard"));
    EXPECT_EQ(trayHintText(5), QStringLiteral("Mirovex\nSlide Show"));
    EXPECT_EQ(trayHintText(110), QStringLiteral("Mirovex\nShow Previously selected area"));
    // Focus and clipboard commands set codes without a text: the hint stays.
    for (int code : {400, 800, 6, -1})
        EXPECT_FALSE(trayHintText(code).has_value()) << code;
}

TEST(ToolbarKeepInFront, OnlyWhenAnotherWindowCameForward)
{
    // True when both flags are set and the window in front is unknown or not 42; the same window,
    // or either flag off, gives false.
    EXPECT_TRUE(bringsToFront(true, true, 42, std::nullopt));
    EXPECT_TRUE(bringsToFront(true, true, 42, 7));
    EXPECT_FALSE(bringsToFront(true, true, 42, 42));
    EXPECT_FALSE(bringsToFront(false, true, 42, std::nullopt));
    EXPECT_FALSE(bringsToFront(true, false, 42, std::nullopt));
}

TEST(ToolbarAutoHide, FadeStaysWholeThenSettles)
{
    // A toolbar left alone: whole for 55 ticks, then down to 4..6 for good.
    int opacity = 255;
    // Opacity 255 falls one per tick, and drawnAlpha is 255 down to 200, so the ticks ending at
    // 254..200 are the 55 whole ones; by 400 ticks fadeStep returns its own input.
    int wholeTicks = 0;
    for (int tick = 0; tick < 400; ++tick) {
        opacity = fadeStep(opacity);
        if (drawnAlpha(opacity) == 255)
            ++wholeTicks;
    }
    EXPECT_EQ(wholeTicks, 55);
    EXPECT_GE(opacity, 4);
    EXPECT_LE(opacity, 6);
    EXPECT_EQ(fadeStep(opacity), opacity);
}

TEST(ToolbarAutoHide, StepsAtTheirEdges)
{
    // Each pair is one fadeStep at an edge: one down above 200, two at 200, five at 111, 110 and
    // 101, three at 100 and at 7, none at 6, 4 and 0.
    const struct {
        int from, to;
    } cases[] = {
        {255, 254}, {201, 200}, {200, 198}, {111, 106}, {110, 105}, {101, 96},
        {100, 97},  {7, 4},     {6, 6},     {4, 4},     {0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fadeStep(c.from), c.to) << c.from;
    EXPECT_EQ(drawnAlpha(200), 255);
    EXPECT_EQ(drawnAlpha(199), 199);
}

TEST(ToolbarAutoHide, PointerOverTheToolbarOrInTheCornerBringsItBack)
{
    const QRect bar(300, 600, 238, 42);
    const QRect secondBar(2300, 600, 238, 42);
    // At opacity 10 or less the bar under the pointer fades on, 10 to 7, while 11 jumps to 255, as
    // the corner of the toolbar's own display does; anywhere else one fadeStep applies, 100 to 97.
    const struct {
        const char* name;
        QPoint pointer;
        QRect toolbar;
        int opacity, want;
    } cases[] = {
        {"over the toolbar", {400, 620}, bar, 150, 255},
        {"over a faded-out toolbar", {400, 620}, bar, 10, 7},
        {"over it just above the limit", {400, 620}, bar, 11, 255},
        {"corner", {0, 0}, bar, 5, 255},
        {"corner's last pixel", {13, 14}, bar, 5, 255},
        {"right of the corner", {14, 0}, bar, 100, 97},
        {"below the corner", {0, 15}, bar, 100, 97},
        {"the corner of the other display does nothing", {1920, 0}, bar, 100, 97},
        {"the corner of the toolbar's own display", {1925, 5}, secondBar, 100, 255},
        {"elsewhere", {900, 900}, bar, 255, 254},
    };
    for (const auto& c : cases) {
        // The display is the one displayOf picks for the toolbar in kSide, so the second bar's
        // corner is at 1920, 0.
        const QRect display = kSide[displayOf(c.toolbar, kSide)];
        EXPECT_EQ(autoHideTick(c.pointer, c.toolbar, c.opacity, display), c.want) << c.name;
    }
}

TEST(ToolbarNextDisplay, SamePlaceOnTheNextDisplayKeptInside)
{
    const QList<QRect> stacked{QRect(0, 0, 1920, 1080), QRect(0, 1080, 1280, 720)};
    const QList<QRect> primaryRight{QRect(0, 0, 1920, 1080), QRect(-1280, 0, 1280, 720)};
    const QList<QRect> three{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 720), QRect(3200, 0, 800, 600)};
    // The bar keeps its offset from its display's corner on the next display, across or down as
    // the layout runs: 300, 600 becomes 2220, 600 side by side and 300, 1680 stacked. Then it is
    // clamped: 1600 + 1920 = 3520 comes to 3200 - 238 - 20 = 2942, -1380 to -1280 at the left, 290
    // to 300 at the top.
    const struct {
        const char* name;
        QList<QRect> displays;
        QPoint at, want;
    } cases[] = {
        {"side, onto the second", kSide, {300, 600}, {2220, 600}},
        {"side, back to the primary", kSide, {2220, 600}, {300, 600}},
        // The horizontal span alone put this on the lower display.
        {"stacked, onto the lower", stacked, {300, 600}, {300, 1680}},
        {"stacked, back up", stacked, {300, 1680}, {300, 600}},
        {"primary right, onto the left display", primaryRight, {300, 600}, {-980, 600}},
        {"three, wraps after the last", three, {3300, 100}, {100, 100}},
        {"clamped at the right", kSide, {1600, 100}, {3200 - 238 - 20, 100}},
        {"clamped at the bottom", stacked, {300, 1000}, {300, 1800 - 60}},
        {"clamped at the left", primaryRight, {-100, 100}, {-1280, 100}},
        {"clamped at the top", QList<QRect>{QRect(0, 0, 1920, 1080), QRect(1920, 300, 1280, 720)}, {300, -10},
         {2220, 300}},
    };
    for (const auto& c : cases) {
        const QPoint got = nextDisplayPosition(QRect(c.at, kBar), c.displays);
        EXPECT_EQ(got, c.want) << c.name;
        // Always whole on one display.
        EXPECT_TRUE(std::any_of(c.displays.begin(), c.displays.end(),
                                [&](const QRect& d) { return d.contains(QRect(got, kBar)); }))
            << c.name;
    }
    // With one display the next one is itself, so nothing moves.
    EXPECT_EQ(nextDisplayPosition(QRect(QPoint(300, 600), kBar), {QRect(0, 0, 1920, 1080)}), QPoint(300, 600));
}

TEST(ToolbarFind, StripsSwapFiveTimesThenGo)
{
    // Step 0 has the light strip on top; each later step swaps the two, and after kFindSwaps
    // steps, or below 0, there are none.
    ASSERT_TRUE(findStrips(0));
    EXPECT_EQ(findStrips(0)->top, kFindLight);
    EXPECT_EQ(findStrips(0)->bottom, kFindDark);
    for (int step = 1; step <= kFindSwaps; ++step) {
        ASSERT_TRUE(findStrips(step)) << step;
        EXPECT_EQ(findStrips(step)->top, findStrips(step - 1)->bottom) << step;
        EXPECT_EQ(findStrips(step)->bottom, findStrips(step - 1)->top) << step;
    }
    EXPECT_FALSE(findStrips(kFindSwaps + 1));
    EXPECT_FALSE(findStrips(-1));
}
