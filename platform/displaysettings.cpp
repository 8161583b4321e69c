/*
 * Finds the display settings program by first trying a tool tied to one of the session's desktop
 * names, then a RandR tool that works anywhere, and searches for each only in the folders given.
 * openDisplaySettings feeds in this process's XDG_CURRENT_DESKTOP and PATH and starts the result
 * detached.
 */
#include "platform/displaysettings.h"

#include <QProcess>
#include <QStandardPaths>

namespace mirovex::platform {

namespace {
struct DesktopTool {
    const char* desktop;
    const char* program;
    const char* arguments;       // separated by blanks
    const char* selectArguments; // null: the same as `arguments`
};

// Matched against each name of XDG_CURRENT_DESKTOP without regard to case.
const DesktopTool kTools[] = {
    {"GNOME", "gnome-control-center", "display", nullptr},
    {"KDE", "kcmshell5", "kcm_kscreen", nullptr},
    {"XFCE", "xfce4-display-settings", "", "--minimal"},
    {"X-Cinnamon", "cinnamon-settings", "display", nullptr},
    {"Cinnamon", "cinnamon-settings", "display", nullptr},
    {"MATE", "mate-display-properties", "", nullptr},
    {"LXQt", "lxqt-config-monitor", "", nullptr},
    {"LXDE", "lxrandr", "", nullptr},
};
// Work on any desktop.
const char* const kAnywhere[] = {"arandr", "lxrandr"};

// Splits a blank-separated argument string, so an empty string gives no arguments at all rather
// than one empty argument.
QStringList words(const char* text) { return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts); }
} // namespace

std::optional<ProgramCall> displaySettingsProgram(bool select, const QString& desktops, const QString& searchPath)
{
    const QStringList folders = searchPath.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // An empty list would make the lookup search the real PATH.
    if (folders.isEmpty())
        return std::nullopt;
    const auto find = [&folders](const char* program) {
        return QStandardPaths::findExecutable(QString::fromLatin1(program), folders);
    };
    // Desktop names are tried in the session's order, and the table rows in order within each
    // name, so the first installed match wins. A name whose program is missing falls through to
    // the next one.
    for (const QString& name : desktops.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        for (const DesktopTool& t : kTools) {
            if (name.compare(QLatin1String(t.desktop), Qt::CaseInsensitive) != 0)
                continue;
            if (const QString path = find(t.program); !path.isEmpty())
                return ProgramCall{path, words(select && t.selectArguments ? t.selectArguments : t.arguments)};
        }
    }
    // Fallback tools are started with no arguments.
    for (const char* program : kAnywhere)
        if (const QString path = find(program); !path.isEmpty())
            return ProgramCall{path, {}};
    return std::nullopt;
}

bool openDisplaySettings(bool select)
{
    const auto call = displaySettingsProgram(select, qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
                                             qEnvironmentVariable("PATH"));
    return call && QProcess::startDetached(call->program, call->arguments);
}

} // namespace mirovex::platform
