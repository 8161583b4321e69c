// A window's C++ class and its base classes, as a program's table of window
// levels names them, and the lookup a program's stacking asks with. Each
// program keeps its own table; this knows none of its windows.
#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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

// One row of a program's table: a window class, as C++ names it without
// anonymous namespaces, and its level.
template <typename Level>
struct LevelEntry {
    std::string_view windowClass;
    Level level;
};

// The level of a window whose class and base classes are `classes`, most
// derived first: the first one the table names decides, so a dialog of any
// kind comes in as a dialog. None for a window of no class in the table.
template <typename Level>
std::optional<Level> levelInTable(std::span<const LevelEntry<Level>> table, const std::vector<std::string>& classes)
{
    for (const std::string& name : classes) {
        const auto it = std::find_if(table.begin(), table.end(), [&](const LevelEntry<Level>& e) { return e.windowClass == name; });
        if (it != table.end())
            return it->level;
    }
    return std::nullopt;
}

// What a program's stacking asks with, by its table.
template <typename Level>
std::function<std::optional<int>(QWindow&)> levelsByTable(std::span<const LevelEntry<Level>> table, const char* program)
{
    return levelsByClass(
        [table](const std::vector<std::string>& classes) -> std::optional<int> {
            if (const std::optional<Level> level = levelInTable(table, classes))
                return int(*level);
            return std::nullopt;
        },
        program);
}

} // namespace mirovex::ui
