/*
 * Links the program's windows to the level table: a window's class chain gives its level, and
 * stackByLevels gives platform::Stacking a lookup that turns each level into an int.
 */
#include "display/shell/windowstacking.h"

#include "common/ui/windowclasses.h"

namespace mirovex {

std::vector<std::string> windowClasses(const QWidget& window) { return ui::windowClasses(window); }

std::optional<levels::Level> levelOfWindow(const QWidget& window) { return levels::levelOf(windowClasses(window)); }

std::unique_ptr<platform::Stacking> stackByLevels(QObject* parent)
{
    return std::make_unique<platform::Stacking>(
        ui::levelsByClass(
            [](const std::vector<std::string>& classes) -> std::optional<int> {
                if (const std::optional<levels::Level> level = levels::levelOf(classes))
                    return int(*level);
                return std::nullopt;
            },
            "Mirovex"),
        parent);
}

} // namespace mirovex
