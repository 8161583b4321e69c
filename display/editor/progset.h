// "progset.cfg", the paint editor's settings file: the window's place, the
// tool settings and the last-used colours. Read and written whole through
// the INI store; every value read is checked, so a damaged file gives
// defaults and clamped sizes, never a broken editor.
#pragma once

#include "display/editor/lastcolours.h"
#include "display/editor/toolsettings.h"

#include <QList>
#include <QRect>
#include <QRgb>
#include <QString>

namespace mirovex::editor {

inline const QString kProgsetFile = QStringLiteral("progset.cfg");

// The window's normal rectangle (neither minimised nor maximised) and its
// state: 0 normal, 1 minimised, 2 maximised.
struct WindowPlace {
    QRect normal;
    int status = 0;
    bool stored = false; // any of the four edges was in the file
};

struct Progset {
    WindowPlace place;
    ToolSettings tools;
    LastColours colours = LastColours::defaults();
    QRgb secondary = qRgb(255, 128, 0); // X25: written, never read
};

// The sizes and the arrowhead under [Pensize] (`LoadSettings`), each clamped.
ToolSettings readToolSettings(const QString& path);
// X1 … X24 under [LastColor] (`loadColors`), masked to 24 bits.
LastColours readLastColours(const QString& path);
// The placement under [Velikost]; missing keys take `own` and state 0.
WindowPlace readWindowPlace(const QString& path, const QRect& own);

// `SaveSettings`: every key at once, in one atomic rewrite. False, with the
// file as it was, when it cannot be written.
bool writeProgset(const QString& path, const Progset& settings);

// Where the editor opens: the stored rectangle, unless it has no area or
// shows less than 40 × 40 pixels on every one of `displays`; then `own`'s size, centred on `home` (the
// display the toolbar is on).
QRect editorPlacement(const QRect& stored, const QRect& own, const QList<QRect>& displays, const QRect& home);

} // namespace mirovex::editor
