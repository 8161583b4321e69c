// The display program's windows in the order of the level table
// (display/shell/windowlevels.h), kept so by platform/stacking.h.
#pragma once

#include "display/shell/windowlevels.h"
#include "platform/stacking.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QObject;
class QWidget;

namespace mirovex {

// The level of one of the program's windows by its class (ui::windowClasses).
std::optional<levels::Level> levelOfWindow(const QWidget& window);

// Stacks every top-level window of the program by its level from now on.
// A window of a class the table does not name is said once on stderr and
// left where the window manager puts it.
std::unique_ptr<platform::Stacking> stackByLevels(QObject* parent = nullptr);

} // namespace mirovex
