/*
 * Maps a window to its level through its class names, and hands the same level table, tagged
 * "annotate", to platform stacking.
 */
#include "annotate/shell/windowstacking.h"

#include "common/ui/windowclasses.h"

namespace mirovex::annotate {

std::optional<levels::Level> levelOfWindow(const QWidget& window) { return levels::levelOf(ui::windowClasses(window)); }

std::unique_ptr<platform::Stacking> stackByLevels(QObject* parent)
{
    return std::make_unique<platform::Stacking>(ui::levelsByTable(levels::table(), "annotate"), parent);
}

} // namespace mirovex::annotate
