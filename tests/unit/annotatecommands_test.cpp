// The board commands' pictures and the hotkeys' rules, without a display.
#include "annotate/board/boardmodel.h"
#include "annotate/board/strokes.h"
#include "annotate/commands/boardcommands.h"
#include "annotate/commands/hotkeycommands.h"
#include "annotate/commands/menus.h"
#include "annotate/settings/notelhotkeys.h"
#include "display/settings/hotkeyslots.h"
#include "tests/unit/testfolder.h"

#include <gtest/gtest.h>

using namespace mirovex;
using namespace mirovex::annotate;

namespace {

// Builds an opaque RGB32 image of one colour. Filled with kKeyRgb it stands for a layer with
// nothing on it, since such pixels come out white in the sketch below.
QImage layer(QSize size, QRgb fill)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(QColor::fromRgb(fill));
    return img;
}

// Turns a hotkey's stored key name into its slot index, so the tables below can be written by
// name.
int slotOf(const char* key) { return notel::hotkeySlot(key); }

} // namespace

TEST(AnnotateCommands, SketchOfSmallLayers)
{
    // Drawing over marker over white; the layers stay as they were, the
    // top-left corner included.
    QImage drawing = layer({3, 2}, kKeyRgb);
    QImage marker = layer({3, 2}, kKeyRgb);
    // (0,0) is set in both layers, and the expected red there shows the drawing covers the marker.
    drawing.setPixel(0, 0, 0xFFFF0000);
    marker.setPixel(0, 0, 0xFF00FF00);
    marker.setPixel(1, 0, 0xFF00FF00);
    // A pixel drawn in the near-key colour must show as 0x484849 in the sketch, not as a hole to
    // the white below.
    drawing.setPixel(1, 1, 0xFF000000 | toolPixel(kNearKeyColour));
    // Deep copies are taken before the call, so the equality checks after it catch any write
    // sketchOf makes to its inputs.
    const QImage drawingBefore = drawing.copy();
    const QImage markerBefore = marker.copy();
    const QImage s = sketchOf(drawing, marker);
    ASSERT_EQ(s.size(), QSize(3, 2));
    // Row 0: red from the drawing, green from the marker alone, white where both layers hold the
    // key colour. Row 1: only the near-key pixel differs from white.
    const QRgb expected[2][3] = {{0xFF0000, 0x00FF00, 0xFFFFFF}, {0xFFFFFF, 0x484849, 0xFFFFFF}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(s.pixel(x, y) & 0xFFFFFF, expected[y][x]) << x << "," << y;
    EXPECT_EQ(drawing, drawingBefore);
    EXPECT_EQ(marker, markerBefore);
    // Layers of different sizes give nothing rather than a wrong picture.
    EXPECT_TRUE(sketchOf(layer({2, 2}, kKeyRgb), layer({3, 2}, kKeyRgb)).isNull());
}

TEST(AnnotateCommands, FrozenPageHasNoHoles)
{
    QImage shot = layer({4, 1}, 0x102030);
    // The one key-coloured pixel of the shot is what frozenPage must replace; (0,0) keeps its
    // colour.
    shot.setPixel(1, 0, 0xFF000000 | kKeyRgb);
    const QImage page = frozenPage(shot);
    EXPECT_EQ(page.pixel(0, 0) & 0xFFFFFF, 0x102030u);
    EXPECT_EQ(page.pixel(1, 0) & 0xFFFFFF, 0x484849u); // 4802632 as stored
    EXPECT_EQ(storedColour(page.pixel(1, 0)), kNearKeyColour);
    // A page chosen in the key colour is not a hole either.
    BoardModel m({4, 4});
    // Opening a page in the key colour stores the near-key colour instead, and fills the marker
    // layer with it too, as the pixel at (2,2) shows.
    m.openPage(kKeyRgb);
    EXPECT_EQ(m.pageColour(), 0x484849u);
    EXPECT_EQ(m.marker().pixel(2, 2) & 0xFFFFFF, 0x484849u);
}

TEST(AnnotateCommands, HotkeyTable)
{
    // tool is -1 for commands that name no tool. always marks the commands that act even with the
    // toolbar put away.
    struct Case {
        const char* key;
        HotkeyAction action;
        int tool;
        bool always;
    };
    // HotKey9 and HotKey19 both toggle the marker. The ToggleTool and Tool rows differ in what a
    // second press does, as ToggleOutcomes shows.
    const Case cases[] = {
        {"HotKey1", HotkeyAction::Stamp, -1, false},
        {"HotKey2", HotkeyAction::ClearAll, -1, false},
        {"HotKey3", HotkeyAction::Undo, -1, false},
        {"HotKey4", HotkeyAction::DrawOnce, -1, false},
        {"HotKey5", HotkeyAction::ToggleTool, SelectAreaTool, false},
        {"HotKey6", HotkeyAction::ToggleTool, PenTool, false},
        {"HotKey7", HotkeyAction::ToggleTool, FreehandArrowTool, false},
        {"HotKey8", HotkeyAction::Tool, SprayTool, false},
        {"HotKey9", HotkeyAction::ToggleTool, MarkerTool, false},
        {"HotKey19", HotkeyAction::ToggleTool, MarkerTool, false},
        {"HotKey10", HotkeyAction::ToggleTool, RectangleTool, false},
        {"HotKey11", HotkeyAction::Tool, EllipseTool, false},
        {"HotKey12", HotkeyAction::Tool, LineTool, false},
        {"HotKey13", HotkeyAction::Tool, ArrowTool, false},
        {"HotKey14", HotkeyAction::Tool, TextTool, false},
        {"HotKey15", HotkeyAction::ToggleTool, EraserTool, false},
        {"HotKey16", HotkeyAction::ShowToolbar, -1, true},
        {"HotKey17", HotkeyAction::Grid, -1, true},
        {"HotKey18", HotkeyAction::Desktop, -1, true},
        {"HotKey210", HotkeyAction::Tool, FloodFillTool, false},
        {"HotKey220", HotkeyAction::Settings, -1, true},
        {"HotKey300", HotkeyAction::Freeze, -1, true},
    };
    // Every slot has its command.
    ASSERT_EQ(std::size(cases), std::size_t(notel::kHotkeySlots));
    for (const Case& c : cases) {
        const auto cmd = hotkeyCommand(slotOf(c.key));
        ASSERT_TRUE(cmd) << c.key;
        EXPECT_EQ(cmd->action, c.action) << c.key;
        EXPECT_EQ(cmd->tool, c.tool) << c.key;
        EXPECT_EQ(cmd->always, c.always) << c.key;
    }
    // -1 and kHotkeySlots lie just outside the slot range, and each gives no command.
    EXPECT_FALSE(hotkeyCommand(-1));
    EXPECT_FALSE(hotkeyCommand(notel::kHotkeySlots));
}

TEST(AnnotateCommands, WhenAPressActs)
{
    struct Case {
        const char* key;
        bool toolbarVisible;
        bool dialogOpen;
        bool acts;
    };
    // Rows without always act only while the toolbar is visible. Rows with always act with it
    // hidden. An open dialog stops every press, HotKey16 included.
    const Case cases[] = {
        {"HotKey6", true, false, true},
        {"HotKey6", false, false, false}, // put away: the pen waits
        {"HotKey8", false, false, false}, // Spray too, Desktop switch included
        {"HotKey16", false, false, true}, // "Show Toolbar" brings it back
        {"HotKey300", false, false, true},
        {"HotKey16", false, true, false}, // a dialog is open
        {"HotKey2", true, true, false},
    };
    // The result of hotkeyCommand is dereferenced directly, which relies on HotkeyTable having
    // shown that each key here has a command.
    for (const Case& c : cases)
        EXPECT_EQ(hotkeyActs(*hotkeyCommand(slotOf(c.key)), c.toolbarVisible, c.dialogOpen), c.acts)
            << c.key << " " << c.toolbarVisible << c.dialogOpen;
}

TEST(AnnotateCommands, ToggleOutcomes)
{
    struct Case {
        const char* key;
        int current;
        int after;
    };
    const Case cases[] = {
        {"HotKey6", PenTool, DesktopTool},     // the current tool: back to Desktop
        {"HotKey6", MarkerTool, PenTool},      // another: selected
        {"HotKey6", DesktopTool, PenTool},
        {"HotKey15", EraserTool, DesktopTool},
        {"HotKey11", EllipseTool, EllipseTool}, // not a toggle: stays
        {"HotKey8", SprayTool, SprayTool},
        {"HotKey18", PenTool, DesktopTool},
    };
    for (const Case& c : cases) {
        // The target's tool and chooseTool both capture this local, so whatever runHotkey chooses
        // is read back from it.
        int tool = c.current;
        HotkeyTarget t;
        t.tool = [&] { return tool; };
        t.chooseTool = [&](int code) { tool = code; };
        runHotkey(*hotkeyCommand(slotOf(c.key)), t);
        EXPECT_EQ(tool, c.after) << c.key << " from " << c.current;
    }
    // Each command reaches its own entry, and an empty entry is harmless.
    int ran = 0;
    HotkeyTarget t;
    t.clearAll = [&] { ran = 2; };
    t.toggleFreeze = [&] { ran = 300; };
    runHotkey(*hotkeyCommand(slotOf("HotKey2")), t);
    EXPECT_EQ(ran, 2);
    runHotkey(*hotkeyCommand(slotOf("HotKey300")), t);
    EXPECT_EQ(ran, 300);
    runHotkey(*hotkeyCommand(slotOf("HotKey3")), t);
    EXPECT_EQ(ran, 300);
}

TEST(AnnotateCommands, SelectionStates)
{
    struct Case {
        int stored, tickedBefore;
        int ticked;
        bool preview;
    };
    const Case cases[] = {
        {notel::Preview, 0, notel::Clipboard, true}, // preview from the start: copy comes back
        {notel::Preview, notel::Print, notel::Print, true},
        {notel::Preview, notel::Preview, notel::Clipboard, true},
        {notel::Save, 0, notel::Save, false},
        {notel::Email, notel::Print, notel::Email, false},
        {99, 0, notel::Clipboard, true}, // outside the five: preview
        {0, notel::Save, notel::Save, true},
    };
    for (const Case& c : cases) {
        // Stored Preview keeps the earlier ticked action, except that 0 or Preview become
        // Clipboard. Save and Email tick themselves with preview off. 99 falls back to Clipboard
        // with preview on. Stored 0 keeps Save ticked and turns preview on.
        const SelectionState s = selectionStateFor(c.stored, c.tickedBefore);
        EXPECT_EQ(s.ticked, c.ticked) << c.stored << "," << c.tickedBefore;
        EXPECT_EQ(s.preview, c.preview) << c.stored << "," << c.tickedBefore;
        // Switched off, the ticked action is what is stored.
        EXPECT_EQ(selectTypeOf({s.ticked, false}), c.ticked);
        // With preview on, the stored type is Preview whatever is ticked.
        EXPECT_EQ(selectTypeOf(s), c.preview ? int(notel::Preview) : c.ticked);
    }
}

TEST(AnnotateCommands, PrintedHotkeyListShowsWhatAnnotateWrote)
{
    test::TestFolder t;
    const QString path = t.path("NotelHOT.cfg");
    notel::Hotkeys keys;
    // Only two slots are assigned, so every other slot is unassigned when printed.
    keys.keys[std::size_t(notel::hotkeySlot("HotKey300"))] = hotkey::parse(QStringLiteral("Ctrl+Alt+F"));
    keys.keys[std::size_t(notel::hotkeySlot("HotKey6"))] = hotkey::parse(QStringLiteral("Shift+F6"));
    ASSERT_TRUE(notel::saveHotkeys(path, keys));
    // The printed list is read back from the file just written, so Pen shows Shift+F6, and Desktop
    // (HotKey18, not assigned) shows None.
    const QStringList lines = hotkeys::printLines({}, path, QStringLiteral("x"));
    EXPECT_TRUE(lines.contains(QStringLiteral(" Pen :  Shift+F6")));
    EXPECT_TRUE(lines.contains(QStringLiteral(" Desktop :  None")));
}
