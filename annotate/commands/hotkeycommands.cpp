/*
 * Maps each hotkey slot to a command through a fixed table keyed by slot name, decides whether a
 * press acts, and runs the command against callbacks the caller supplies. hotkeyCommand turns a
 * slot index into its name through notel::hotkeySlots and looks that name up in kTable. The caller
 * then checks hotkeyActs with the toolbar and dialog state before calling runHotkey. No state is
 * kept between calls.
 */
#include "annotate/commands/hotkeycommands.h"

#include "annotate/board/boardmodel.h"
#include "annotate/settings/notelhotkeys.h"

#include <cstring>

namespace mirovex::annotate {

namespace {
struct Entry {
    const char* key;
    HotkeyCommand command;
};
using A = HotkeyAction;
// Looked up by exact name, so a slot whose name is absent here has no command. Two names may share
// one command, as HotKey9 and HotKey19 both toggle the marker. Entries without a third field act
// only while the toolbar shows.
constexpr Entry kTable[] = {
    {"HotKey1", {A::Stamp}},
    {"HotKey2", {A::ClearAll}},
    {"HotKey3", {A::Undo}},
    {"HotKey4", {A::DrawOnce}},
    {"HotKey5", {A::ToggleTool, SelectAreaTool}},
    {"HotKey6", {A::ToggleTool, PenTool}},
    {"HotKey7", {A::ToggleTool, FreehandArrowTool}},
    // Spray acts only while the toolbar shows, its switch to Desktop first
    // included: a put-away program changes nothing on a press.
    {"HotKey8", {A::Tool, SprayTool}},
    {"HotKey9", {A::ToggleTool, MarkerTool}},
    {"HotKey19", {A::ToggleTool, MarkerTool}},
    {"HotKey10", {A::ToggleTool, RectangleTool}},
    {"HotKey11", {A::Tool, EllipseTool}},
    {"HotKey12", {A::Tool, LineTool}},
    {"HotKey13", {A::Tool, ArrowTool}},
    {"HotKey14", {A::Tool, TextTool}},
    {"HotKey15", {A::ToggleTool, EraserTool}},
    {"HotKey16", {A::ShowToolbar, -1, true}},
    {"HotKey17", {A::Grid, -1, true}},
    {"HotKey18", {A::Desktop, -1, true}},
    {"HotKey210", {A::Tool, FloodFillTool}},
    {"HotKey220", {A::Settings, -1, true}},
    {"HotKey300", {A::Freeze, -1, true}},
};
} // namespace

std::optional<HotkeyCommand> hotkeyCommand(int slot)
{
    if (slot < 0 || slot >= notel::kHotkeySlots)
        return std::nullopt;
    // The range check above keeps this index inside the slot list.
    const char* key = notel::hotkeySlots()[std::size_t(slot)].key;
    // Linear scan with strcmp; the first entry with a matching name wins.
    for (const Entry& e : kTable)
        if (std::strcmp(e.key, key) == 0)
            return e.command;
    return std::nullopt;
}

bool hotkeyActs(const HotkeyCommand& c, bool toolbarVisible, bool dialogOpen)
{
    // Example: a Grid press, which acts always, with the toolbar hidden and no dialog acts; a Pen
    // toggle with the toolbar hidden does not; any command with a dialog open does not.
    return !dialogOpen && (c.always || toolbarVisible);
}

// Example: with Pen current, the Pen toggle gives DesktopTool; with Marker current, it gives Pen.
int toggledTool(int current, int tool) { return current == tool ? int(DesktopTool) : tool; }

void runHotkey(const HotkeyCommand& c, const HotkeyTarget& t)
{
    // Skips an unset target callback instead of invoking an empty std::function.
    auto call = [](const std::function<void()>& f) {
        if (f)
            f();
    };
    switch (c.action) {
    case A::Stamp: call(t.openStamps); break;
    case A::ClearAll: call(t.clearAll); break;
    case A::Undo: call(t.undo); break;
    case A::DrawOnce: call(t.toggleDrawOnce); break;
    // Needs both the getter and the setter; if either is unset, the press does nothing.
    case A::ToggleTool:
        if (t.chooseTool && t.tool)
            t.chooseTool(toggledTool(t.tool(), c.tool));
        break;
    case A::Tool:
        if (t.chooseTool)
            t.chooseTool(c.tool);
        break;
    case A::ShowToolbar: call(t.showToolbar); break;
    case A::Grid: call(t.toggleGrid); break;
    // Chooses DesktopTool directly, whatever tool is current.
    case A::Desktop:
        if (t.chooseTool)
            t.chooseTool(DesktopTool);
        break;
    case A::Settings: call(t.openSettings); break;
    case A::Freeze: call(t.toggleFreeze); break;
    }
}

} // namespace mirovex::annotate
