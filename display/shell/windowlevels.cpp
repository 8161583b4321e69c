#include "display/shell/windowlevels.h"

#include <array>

namespace mirovex::levels {

namespace {
// One entry per window class, grouped from the lowest level to the highest in the order of the
// Level enum. Only class names matter for the lookup, not the order of the entries.
constexpr std::array kTable{
    Entry{"mirovex::MarkingOverlay", Level::Marking},
    Entry{"mirovex::TFmonitor", Level::Target},
    Entry{"mirovex::TFloatTXT", Level::Picture},
    Entry{"mirovex::DisplayLabel", Level::Picture},
    Entry{"mirovex::editor::TFFullView", Level::Picture},
    Entry{"mirovex::TMainForm", Level::Toolbar},
    Entry{"mirovex::TrayStandIn", Level::Toolbar},
    Entry{"mirovex::TfGrid", Level::Toolbar},
    Entry{"mirovex::TfReferWin", Level::Toolbar},
    Entry{"mirovex::TFoptions", Level::ControlPanel},
    Entry{"mirovex::THotkeyEditor", Level::ControlPanel},
    Entry{"mirovex::Tfscrolset", Level::ControlPanel},
    Entry{"mirovex::slides::Tfss", Level::ControlPanel},
    Entry{"mirovex::editor::Tfdraw", Level::ControlPanel},
    Entry{"mirovex::TFslika", Level::ImageWindow},
    Entry{"mirovex::TFselectWindow", Level::WindowPicker},
    Entry{"mirovex::FrameFlash", Level::WindowPicker},
    Entry{"mirovex::TfGrab", Level::WindowPicker},
    Entry{"mirovex::TFsave", Level::CaptureWindow},
    Entry{"mirovex::TSplashScreen", Level::Dialog},
    // Every message box and dialog: ui::ask and ui::runModal show them all,
    // kept on top, and each is a QDialog.
    Entry{"QDialog", Level::Dialog},
};
} // namespace

std::span<const Entry> table() { return kTable; }

std::optional<Level> levelOf(const std::vector<std::string>& classes) { return ui::levelInTable(table(), classes); }

} // namespace mirovex::levels
