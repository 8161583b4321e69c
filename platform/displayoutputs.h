// The graphics card's outputs as RandR lists them, connected or not, with
// what each shows: for the presenter's list of displays.
#pragma once

#include <QList>
#include <QSize>
#include <QString>

namespace mirovex::platform {

struct DisplayOutput {
    QString name;         // "HDMI-1"
    QString description;  // the monitor's own name (EDID), when it gives one
    bool active = false;  // shows part of the desktop
    QSize resolution;     // empty when not active
    int depth = 0;        // bits per pixel; 0 when not known
};

// Empty without an X server or RandR.
QList<DisplayOutput> displayOutputs();

} // namespace mirovex::platform
