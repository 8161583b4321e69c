// The control panel's rules without a display.
#include "display/shell/panellogic.h"

#include <gtest/gtest.h>

using namespace mirovex;
using namespace mirovex::panel;

namespace {
// Display layouts for the placement table: kSide puts a 1280×720 display to the right of the
// primary, kStacked puts it below, and kPrimaryRight puts it left of the primary at negative x.
const QList<QRect> kSide{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 720)};
const QList<QRect> kStacked{QRect(0, 0, 1920, 1080), QRect(0, 1080, 1280, 720)};
const QList<QRect> kPrimaryRight{QRect(0, 0, 1920, 1080), QRect(-1280, 0, 1280, 720)};
// With this size, a panel at x 1920 + 850 ends at 3628, past the side display's right edge at
// 3200.
const QSize kPanel(858, 607);
} // namespace

TEST(PanelStartup, OneBoxAtMost)
{
    // Each row checks one box change against the stored choice. The rows show Desktop as 1,
    // PreviousArea 2, Clipboard 3, Slideshow 4 and Focus 5. Checking a box stores its number,
    // clearing the stored box stores 0, clearing another box keeps the stored value, and the
    // numbers 0 and 6 change nothing.
    const struct {
        int stored, box;
        bool checked;
        int want;
    } rows[] = {
        {0, Desktop, true, 1},
        {1, Slideshow, true, 4},      // Desktop, then Slideshow: only Slideshow
        {4, Slideshow, false, 0},     // the checked one cleared: none
        {4, Desktop, false, 4},       // clearing a box that is off changes nothing
        {2, Focus, true, 5},
        {5, PreviousArea, true, 2},
        {3, Clipboard, false, 0},
        {3, 0, true, 3},              // no such box
        {3, 6, true, 3},
    };
    for (const auto& r : rows)
        EXPECT_EQ(autoStartAfter(r.stored, r.box, r.checked), r.want) << r.stored << " " << r.box << " " << r.checked;
}

TEST(PanelPlace, KeptOnItsDisplay)
{
    // Centre of the primary display: (1920 − 858) / 2 = 531 and (1080 − 607) / 2 = 236; a panel on
    // no display is centred on the first rectangle.
    const int cx = (1920 - 858) / 2, cy = (1080 - 607) / 2;
    const struct {
        const char* name;
        QList<QRect> displays;
        QPoint at, want;
    } rows[] = {
        {"inside the primary", kSide, {300, 300}, {300, 300}},
        // Measured from the display's own left: stays where it was put.
        {"right of the primary", kSide, {2000, 50}, {2000, 50}},
        {"past the right of its display", kSide, {1920 + 850, 50}, {1920 + (1280 - 858) / 2, 50}},
        {"left of the primary", kSide, {-100, 300}, {cx, 300}},
        {"top too high", kSide, {300, 2}, {300, cy}},
        {"top too low", kSide, {300, 1010}, {300, cy}},
        {"on the lower of stacked displays", kStacked, {100, 1100}, {100, 1100}},
        {"too high on the lower display", kStacked, {100, 1082}, {100, 1080 + (720 - 607) / 2}},
        {"display left of the primary", kPrimaryRight, {-1200, 40}, {-1200, 40}},
        {"off every display", kSide, {5000, 5000}, {cx, cy}},
        {"far above", kSide, {300, -3000}, {300, cy}},
    };
    // Each axis is judged alone: "left of the primary" keeps y 300 and recentres only x, while the
    // top rows keep x 300. Tops at 2 and 1082, just below a display's top edge, are recentred on
    // their own display, giving 1080 + 56 = 1136 for the lower one.
    for (const auto& r : rows)
        EXPECT_EQ(keptOnDisplay(QRect(r.at, kPanel), r.displays), r.want) << r.name;
    // With no displays the position comes back unchanged.
    EXPECT_EQ(keptOnDisplay(QRect(QPoint(7, 8), kPanel), {}), QPoint(7, 8));
}

TEST(PanelDisplays, AvailableDisplaysText)
{
    Output hdmi;
    hdmi.name = QStringLiteral("HDMI-1");
    hdmi.description = QStringLiteral("DELL U2412M");
    hdmi.active = true;
    hdmi.resolution = QSize(1920, 1200);
    hdmi.depth = 24;
    Output dp;
    dp.name = QStringLiteral("DP-2");
    Output edp;
    edp.name = QStringLiteral("eDP-1");
    edp.active = true;
    edp.resolution = QSize(1366, 768);
    // Each output gives a block headed "Monitor N", counted from 1 and ended by a blank line. An
    // inactive output gets "Monitor isn't active" before its name, and the description, resolution
    // and depth lines appear only when set, as the DP and eDP blocks show.
    EXPECT_EQ(availableDisplaysText({hdmi, dp, edp}),
              QStringLiteral("Monitor 1\nHDMI-1\nDELL U2412M\nResolution 1920 x 1200\nBits per pixels 24\n\n"
                             "Monitor 2\nMonitor isn't active\nDP-2\n\n"
                             "Monitor 3\neDP-1\nResolution 1366 x 768\n\n"));
    EXPECT_EQ(availableDisplaysText({}), QString());
}

TEST(PanelDisplays, DetectLabels)
{
    const struct {
        int index, primary, target;
        const char* want;
    } rows[] = {
        {0, 0, 1, "1 - Source"},
        {1, 0, 1, "2 - Target"},
        {2, 0, 1, "3"},
        {0, 0, 0, "1 - Source/Target"},
        {4, 0, 4, "5 - Target"},
    };
    // Indexes are shown from 1. The source suffix goes on the primary index and the target suffix
    // on the target index; when one index is both, it reads "Source/Target".
    for (const auto& r : rows)
        EXPECT_EQ(detectLabel(r.index, r.primary, r.target), QLatin1String(r.want));
}

TEST(PanelMarker, FollowsTheSource)
{
    const struct {
        int kind, hint;
        const char* want;
    } rows[] = {
        {0, 0, "Stop projection"},  {2, 1, "Desktop"},   {2, 2, "Select area"}, {2, 110, "Selected area"},
        {3, 3, "Window area"},      {4, 400, "Clipboard"}, {5, 5, "Slide Show"},  {8, 800, "Focus"},
        {20, 0, "Draw"},            {1002, 0, "Vidizizu"}, {77, 0, "Stop projection"},
    };
    // Only kind 2 looks at the hint, where 1, 2 and 110 give three captions; kind 0 and an unknown
    // kind such as 77 both read "Stop projection".
    for (const auto& r : rows)
        EXPECT_EQ(markerCaption(r.kind, r.hint), QLatin1String(r.want)) << r.kind;
}

TEST(PanelColours, ButtonOutcome)
{
    using K = std::pair<QString, quint32>;
    const auto writes = [](const ColourOutcome& o) {
        QList<K> out;
        for (const auto& [key, value] : o.writes)
            out.append({QString::fromLatin1(key.key), value});
        return out;
    };
    const struct {
        const char* name;
        ColourButton button;
        std::optional<quint32> chosen;
        quint32 current;
        std::optional<quint32> apply;
        QList<K> keys;
    } rows[] = {
        {"background OK", ColourButton::Background, 0x00FF00, 0x123456, 0x00FF00, {{"PanelIMGColor", 0x00FF00}}},
        // Cancel keeps the picture and every key.
        {"background cancelled", ColourButton::Background, std::nullopt, 0x123456, std::nullopt, {}},
        {"dot OK", ColourButton::Dot, 0xFF0000, 255, 0xFF0000, {{"SelectDotColor", 0xFF0000}}},
        {"dot cancelled", ColourButton::Dot, std::nullopt, 0x00AA00, std::nullopt, {{"SelectDotColor", 0x00AA00}}},
        {"cross OK", ColourButton::Cross, 0, 255, 0, {{"SelectCrossColor", 0}}},
        {"cross cancelled", ColourButton::Cross, std::nullopt, 255, std::nullopt, {{"SelectCrossColor", 255}}},
    };
    for (const auto& r : rows) {
        // Background writes only on OK, while the dot and cross buttons always write their key:
        // the chosen colour on OK and the current one on cancel. apply holds a colour only on OK,
        // and the 0 on the cross row is a real colour, not none.
        const ColourOutcome o = colourOutcome(r.button, r.chosen, r.current);
        EXPECT_EQ(o.apply, r.apply) << r.name;
        EXPECT_EQ(writes(o), r.keys) << r.name;
    }
}
