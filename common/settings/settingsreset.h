#pragma once

#include <QString>
#include <QStringList>

namespace mirovex {

// Every file the two programs keep in the settings folder, by its exact
// name: the display program's settings, stored area, hotkeys, slideshow
// start list, editor settings, colour dialogs and home-page background; the
// annotation program's settings, hotkeys, tool holders, window objects, text
// dialog state and printer memory, and the one picture it writes there, the
// e-mail attachment. Nothing else is ours: the folder may also hold a
// presenter's captures, lists and texts (an image folder that is, or was
// once stored as, the settings folder), and those are theirs.
const QStringList& ownSettingsFiles();

// Whether `name` (a bare file name) is one of ownSettingsFiles() or the
// name such a file has for a moment while it is rewritten.
bool isOwnSettingsFile(const QString& name);

// Whether `folder` is a folder a reset may touch: an existing folder named
// "Mirovex".
bool isResettableFolder(const QString& folder);

// The part of "Reset All Settings" both programs share: deletes the files of
// ownSettingsFiles() from the settings folder, and nothing else (no pattern
// that could match a presenter's file, no sub-folder, no link's target).
// Refuses, deleting nothing, unless the folder is really ours. Returns false
// when anything could not be deleted or the folder was refused.
bool removeSettingsFiles(const QString& folder);

} // namespace mirovex
