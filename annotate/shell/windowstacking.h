// The annotation program's windows in the order of its level table
// (annotate/shell/windowlevels.h), kept so by platform/stacking.h.
#pragma once

#include "annotate/shell/windowlevels.h"
#include "platform/stacking.h"

#include <memory>
#include <optional>

class QObject;
class QWidget;

namespace mirovex::annotate {

std::optional<levels::Level> levelOfWindow(const QWidget& window);

// Stacks every top-level window of the program by its level from now on.
std::unique_ptr<platform::Stacking> stackByLevels(QObject* parent = nullptr);

} // namespace mirovex::annotate
