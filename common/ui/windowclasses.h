// A window's C++ class and its base classes, as a program's table of window
// levels names them, and the lookup a program's stacking asks with. Each
// program keeps its own table; this knows none of its windows.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;
class QWindow;

namespace mirovex::ui {

// The class and its base classes, most derived first; a class of one file
// only is named as any other (no anonymous namespace).
std::vector<std::string> windowClasses(const QWidget& window);

// The level of a top-level window by the program's table (`levelOf` takes
// the classes, most derived first). A window of a class the table does not
// name is said once on stderr under `program`'s name and left where the
// window manager puts it.
using ClassLevel = std::function<std::optional<int>(const std::vector<std::string>& classes)>;
std::function<std::optional<int>(QWindow&)> levelsByClass(ClassLevel levelOf, const char* program);

} // namespace mirovex::ui
