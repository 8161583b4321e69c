/*
 * Reads and writes the editor's settings file one section at a time: tool sizes and the arrowhead
 * under the pens section, the last-used colours under their own section, and the window placement
 * under the place section. Each reader opens its own SettingsFile and falls back key by key. The
 * writer gathers every value into one SettingsEdit and commits it once. editorPlacement then
 * decides whether the stored rectangle can still be used on the current displays.
 */
#include "display/editor/progset.h"

#include "common/settings/settingsfile.h"

#include <algorithm>
#include <array>

namespace mirovex::editor {

namespace {

// The three section names; readers and writer must use the same strings, or a written value is
// never read back.
constexpr const char* kPlace = "Velikost";
constexpr const char* kPens = "Pensize";
constexpr const char* kColours = "LastColor";

// Pairs a tool with its key, so reading and writing walk the same table.
struct SizeKey {
    ToolId tool;
    const char* key;
};
// Each key where the tool table names it, in the order of the file.
constexpr std::array<SizeKey, 9> kSizeKeys = {{
    {ToolId::Arrow, "XarrowSize"},
    {ToolId::CurvedArrow, "XBezit"},
    {ToolId::Pencil, "Xsvincnik"},
    {ToolId::Line, "XLine"},
    {ToolId::Airbrush, "xSpraj"},
    {ToolId::Rectangle, "Xkvadrat"},
    {ToolId::RoundRect, "Xoglat"},
    {ToolId::Ellipse, "Xkrog"},
    {ToolId::Marker, "Xmark"},
}};
constexpr const char* kArrowLength = "XarrowLength";
constexpr const char* kArrowWidth = "XarrowWidth";

// Index 0 gives "X1" and index 23 gives "X24", so X25 stays free for the secondary colour.
QByteArray colourKey(int index) { return "X" + QByteArray::number(index + 1); }

quint32 valueOf(QRgb c) { return colourValue(QColor::fromRgb(c)); }
// Only the low 24 bits are kept, so a stored value's top byte never reaches the colour.
QRgb rgbOf(quint32 v) { return colourFromValue(v & 0xFFFFFF).rgb(); }

} // namespace

ToolSettings readToolSettings(const QString& path)
{
    const SettingsFile f(path);
    ToolSettings t;
    for (const SizeKey& k : kSizeKeys)
        t.setSize(k.tool, f.readInt(kPens, k.key, 1));
    // These defaults match ToolSettings' own starting values; the setters clamp to 1 … 7 and 1 …
    // 30.
    t.setArrowLength(f.readInt(kPens, kArrowLength, 1));
    t.setArrowWidth(f.readInt(kPens, kArrowWidth, 4));
    return t;
}

LastColours readLastColours(const QString& path)
{
    const SettingsFile f(path);
    // Starting from the defaults means a missing or unparsable key keeps its default colour.
    LastColours out = LastColours::defaults();
    for (int i = 0; i < kLastColourCount; ++i) {
        const QByteArray key = colourKey(i);
        // Masked rather than refused: a system colour constant (negative)
        // still gives a colour, as the swatch would have shown it.
        if (const std::optional<QString> raw = f.raw(kColours, key.constData()))
            if (const std::optional<int> v = ini::parseInt(raw->toStdString()))
                out.colours[std::size_t(i)] = rgbOf(quint32(*v));
    }
    return out;
}

WindowPlace readWindowPlace(const QString& path, const QRect& own)
{
    const SettingsFile f(path);
    WindowPlace p;
    // Each edge falls back to `own` on its own, so a file holding only some of the keys mixes
    // stored values with `own`'s.
    p.normal = QRect(f.readInt(kPlace, "Levo", own.left()), f.readInt(kPlace, "Gor", own.top()),
                     f.readInt(kPlace, "Sirina", own.width()), f.readInt(kPlace, "Visina", own.height()));
    // Counts a key as stored when it is present at all, whatever its value.
    for (const char* key : {"Levo", "Gor", "Sirina", "Visina"})
        p.stored = p.stored || f.raw(kPlace, key).has_value();
    p.status = f.readInt(kPlace, "Status", 0);
    // Any state outside 0 … 2 is treated as normal.
    if (p.status < 0 || p.status > 2)
        p.status = 0;
    return p;
}

bool writeProgset(const QString& path, const Progset& s)
{
    SettingsEdit e(path);
    e.setInt(kPlace, "Sirina", s.place.normal.width())
        .setInt(kPlace, "Visina", s.place.normal.height())
        .setInt(kPlace, "Levo", s.place.normal.left())
        .setInt(kPlace, "Gor", s.place.normal.top())
        .setInt(kPlace, "Status", s.place.status);
    e.setInt(kPens, "XarrowSize", s.tools.size(ToolId::Arrow))
        .setInt(kPens, kArrowLength, s.tools.arrowLength())
        .setInt(kPens, kArrowWidth, s.tools.arrowWidth());
    // Arrow was written above together with the head settings, so it is skipped here to avoid
    // writing it twice.
    for (const SizeKey& k : kSizeKeys)
        if (k.tool != ToolId::Arrow)
            e.setInt(kPens, k.key, s.tools.size(k.tool));
    for (int i = 0; i < kLastColourCount; ++i)
        e.setInt(kColours, colourKey(i).constData(), int(valueOf(s.colours.colours[std::size_t(i)])));
    e.setInt(kColours, "X25", int(valueOf(s.secondary)));
    // Nothing reaches the file before this call, and its result is what the function returns.
    return e.commit();
}

QRect editorPlacement(const QRect& stored, const QRect& own, const QList<QRect>& displays, const QRect& home)
{
    // Enough of it on a display to be seen and taken hold of; a sliver at
    // the edge of a display no longer there does not count.
    if (stored.width() > 0 && stored.height() > 0) {
        // The rectangle needs 40 × 40 pixels on screen, or its whole side where that side is
        // shorter: a 30 × 100 window needs 30 × 40 visible.
        const QSize enough(std::min(40, stored.width()), std::min(40, stored.height()));
        for (const QRect& d : displays) {
            const QRect seen = d.intersected(stored);
            if (seen.width() >= enough.width() && seen.height() >= enough.height())
                return stored;
        }
    }
    // Uses 1100 × 760 when `own` has no size; with an empty `home` the rectangle stays at the
    // origin.
    QRect r(QPoint(0, 0), own.size().isEmpty() ? QSize(1100, 760) : own.size());
    if (!home.isEmpty())
        r.moveCenter(home.center());
    return r;
}

} // namespace mirovex::editor
