// What each of the annotation program's hotkey slots runs, and when a press
// acts: plain data and functions; the shell hands in what they work on.
#pragma once

#include <functional>
#include <optional>

namespace mirovex::annotate {

enum class HotkeyAction {
    Stamp,       // opens the Stamps window
    ClearAll,
    Undo,
    DrawOnce,    // toggles
    ToggleTool,  // the tool, or Desktop when it is the tool already
    Tool,        // the tool
    ShowToolbar, // board start, toolbar to the front
    Grid,        // toggles
    Desktop,
    Settings,
    Freeze,      // on/off
};

struct HotkeyCommand {
    HotkeyAction action;
    int tool = -1;       // for the tool actions
    bool always = false; // acts while the toolbar is put away too
};

// The command of a slot (in the file's order); nothing for an unknown slot.
std::optional<HotkeyCommand> hotkeyCommand(int slot);

// Whether a press acts: never while a dialog is open; only while the
// toolbar shows unless the command acts always.
bool hotkeyActs(const HotkeyCommand& c, bool toolbarVisible, bool dialogOpen);

// The tool a toggle hotkey leaves current: the toggled tool when another one
// is current, Desktop (pointer through to the windows) when it already is.
int toggledTool(int current, int tool);

// What the commands act on.
struct HotkeyTarget {
    std::function<int()> tool;
    std::function<void(int)> chooseTool;
    std::function<void()> openStamps;
    std::function<void()> clearAll;
    std::function<void()> undo;
    std::function<void()> toggleDrawOnce;
    std::function<void()> showToolbar;
    std::function<void()> toggleGrid;
    std::function<void()> openSettings;
    std::function<void()> toggleFreeze;
};

// Runs `c` (already known to act); an empty target entry does nothing.
void runHotkey(const HotkeyCommand& c, const HotkeyTarget& t);

} // namespace mirovex::annotate
