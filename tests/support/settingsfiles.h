// What the programs left in the settings folder that a reset would not
// remove: every settings writer must use a name on the reset list, so that
// a reset leaves no stale settings and deletes nothing of the presenter's.
#pragma once

#include "common/settings/settingsfile.h"
#include "common/settings/settingsfolder.h"
#include "common/settings/settingsreset.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace mirovex::test {

// The settings file at `path` as the disk has it, not the program's copy.
inline SettingsFile diskSettings(const QString& path)
{
    QFile f(path);
    return SettingsFile::fromBytes(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
}

// The files in the settings folder whose names are not ours.
inline QStringList foreignSettingsFiles()
{
    QStringList foreign;
    for (const QString& name : QDir(settingsFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (!isOwnSettingsFile(name))
            foreign << name;
    return foreign;
}

} // namespace mirovex::test
