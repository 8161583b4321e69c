// The desktop's own display settings program, for "Select Display Options"
// and "Change Display Options": the one of the desktop the session names,
// else a RandR tool that works anywhere.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace mirovex::platform {

struct ProgramCall {
    QString program; // the full path found on the search path
    QStringList arguments;
};

// The program for `desktops` (XDG_CURRENT_DESKTOP: names separated by
// colons, any of them may match), found in the folders of `searchPath`
// (PATH's form). `select` asks for the quick choice of layouts where the
// desktop has one. None when nothing fitting is installed.
std::optional<ProgramCall> displaySettingsProgram(bool select, const QString& desktops, const QString& searchPath);

// Starts the program for this session. False when there is none or it
// could not be started.
bool openDisplaySettings(bool select);

} // namespace mirovex::platform
