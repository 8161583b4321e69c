// Where each window of the annotation program stands among the others: one
// table of window classes and their levels, lowest first. A window of a
// higher level is always above every one of a lower level (see
// platform/stacking.h): the board lies under everything of ours, and the
// toolbar, kept above other programs' windows, never covers a window the
// presenter opened from it.
#pragma once

#include "common/ui/windowclasses.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mirovex::annotate::levels {

enum class Level : int {
    Board,      // the board, its stand-ins in Desktop mode, the never shown control window
    BoardMarks, // the cut-out frame drawn over the board while an area is chosen
    Toolbar,    // the toolbar, the minimal strip, the tray button
    ToolPanel,  // the tool panel and its colour picker
    Preview,    // "Mirovex - Vidizizu - Preview"
    Window,     // the settings window and the Stamps window
    Dialog,     // dialogs and message boxes
};

using Entry = ui::LevelEntry<Level>;

// Every window class of the annotation program, once each.
std::span<const Entry> table();

// The level of a window whose class and base classes are `classes`, most
// derived first (ui::levelInTable).
std::optional<Level> levelOf(const std::vector<std::string>& classes);

} // namespace mirovex::annotate::levels
