// Where each window of the display program stands among the others: one
// table of window classes and their levels, lowest first. A window of a
// higher level is always above every one of a lower level (see
// platform/stacking.h); the marking of a mirrored area lies under all of
// them, so nothing of ours is ever drawn darkened or crossed by its border.
#pragma once

#include "common/ui/windowclasses.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mirovex::levels {

enum class Level : int {
    Marking,       // the marking around a mirrored area
    Target,        // the target window
    Picture,       // pictures shown over the target or a display: scrolling text, display numbers, full view
    Toolbar,       // the toolbar, the tray's stand-in, Window Management
    ControlPanel,  // the control panel and the windows of the features
    ImageWindow,   // "Preview"
    WindowPicker,  // the window picker, its Find outline, the area selection
    CaptureWindow, // "Capture an Image"
    Dialog,        // dialogs, message boxes, hints, the splash
};

using Entry = ui::LevelEntry<Level>;

// Every window class of the display program, once each.
std::span<const Entry> table();

// The level of a window whose class and base classes are `classes`, most
// derived first (ui::levelInTable).
std::optional<Level> levelOf(const std::vector<std::string>& classes);

} // namespace mirovex::levels
