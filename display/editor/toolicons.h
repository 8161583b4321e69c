// The toolbox's pictures: one small drawing per tool, each telling its tool
// apart at a glance (the board cursors are too alike for that: several are
// the same cross with a small mark).
#pragma once

#include "display/editor/tools.h"

#include <QIcon>

namespace mirovex::editor {

// The size the pictures are drawn at, the toolbox buttons' icon size.
constexpr int kToolIconSize = 26;

// The tool's picture; "no tool" is the plain pointer.
QIcon toolIcon(ToolId id);

} // namespace mirovex::editor
