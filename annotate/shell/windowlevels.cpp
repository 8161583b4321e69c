#include "annotate/shell/windowlevels.h"

#include <array>

namespace mirovex::annotate::levels {

namespace {
constexpr std::array kTable{
    Entry{"mirovex::annotate::TStartForm", Level::Board},
    Entry{"mirovex::annotate::TfBoard", Level::Board},
    Entry{"mirovex::annotate::TPassThrough", Level::Board},
    Entry{"mirovex::annotate::TfIzrez", Level::BoardMarks},
    Entry{"mirovex::annotate::TFloat", Level::Toolbar},
    Entry{"mirovex::annotate::TfMinimal", Level::Toolbar},
    Entry{"mirovex::annotate::TfMenu", Level::Toolbar},
    Entry{"mirovex::annotate::TfAll", Level::ToolPanel},
    Entry{"mirovex::annotate::TfPicker", Level::ToolPanel},
    Entry{"mirovex::annotate::Tfprev", Level::Preview},
    Entry{"mirovex::annotate::TfSettings", Level::Window},
    Entry{"mirovex::annotate::TfTisk", Level::Window},
    // Every message box and dialog: ui::ask and ui::runModal show them all,
    // kept on top, and each is a QDialog.
    Entry{"QDialog", Level::Dialog},
};
} // namespace

std::span<const Entry> table() { return kTable; }

std::optional<Level> levelOf(const std::vector<std::string>& classes) { return ui::levelInTable(table(), classes); }

} // namespace mirovex::annotate::levels
