// The rules of the scrolling text as plain functions: where the moving text
// stands at a given time, what a text may hold, and the ".sct" files in which
// a presenter keeps a prepared text with its look.
#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace mirovex {
class SettingsFile;
}

namespace mirovex::scrolltext {

enum class Direction { LeftToRight = 0, RightToLeft = 1 };
// As ".sct" files store it.
enum class Position { Top = 1, Center = 2, Bottom = 3 };

inline constexpr int kMaxTextLength = 400;
inline constexpr int kMinStep = 1, kMaxStep = 300;        // also the interval's range
inline constexpr int kMinHeight = 6;

// One line of at most 400 characters: line breaks and tabs become blanks,
// whatever the text came from (typing, the clipboard, a text file, ".sct").
QString cleanText(const QString& text);

// How far the text has moved after `elapsedMs`, at `step` pixels every
// `intervalMs`: worked out from the time, so a late repaint never slows it.
qint64 travelled(int step, int intervalMs, qint64 elapsedMs);

// The left edge of the text in a control `controlWidth` wide. The text
// enters at one edge, leaves at the other and starts again, whatever its
// width: right to left it starts just past the right edge, left to right
// just before the left edge.
int textLeft(Direction direction, int controlWidth, int textWidth, qint64 travelled);

// "Open Text": the start of a text file (a file of any size is read up to a
// bound), UTF-8 or else Latin-1, cleaned as above. Nothing when it cannot be
// read.
std::optional<QString> readTextFile(const QString& path);
// Four bytes a character at most, and a little for line breaks.
inline constexpr qint64 kTextReadBound = kMaxTextLength * 4 + 64;
// The text of a file's first `bytes` (at most kTextReadBound), `cut` when
// the file goes on past them.
QString textFromBytes(QByteArray bytes, bool cut);
// "Save Text": UTF-8, replaced atomically; false, with the file as it was
// and the system's reason in `error`, when the write fails.
bool writeTextFile(const QString& path, const QString& text, QString* error = nullptr);

// One ".sct" file, as it reads.
struct Settings {
    QString text;
    int interval = 10;
    int step = 1;
    int backgroundHeight = 180;
    int textHeight = 30; // pixels
    quint32 background = 0xFFFFFF;
    int previewHeight = 36;
    bool transparent = false;
    Direction direction = Direction::RightToLeft;
    bool floating = false;
    Position position = Position::Top;
    quint32 fontColour = 0;
    QString fontName = QStringLiteral("MS Sans Serif");
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool operator==(const Settings&) const = default;
};

// Missing or unparsable keys give the defaults above; the interval and step
// are clamped to 1..300, the heights to 6..`displayHeight`, colours to 24
// bits. Nothing for a file that cannot be read.
std::optional<Settings> readSettings(const QString& path, int displayHeight);

// The text as a settings value: a text with leading or trailing blanks (a
// ticker spaced by padding), or one that starts and ends with a quote, is
// written in double quotes, so the blanks survive the reader's trimming;
// reading strips one pair of enclosing quotes again. Files written without
// quotes read as they always did.
QString quoted(const QString& text);
QString unquoted(const QString& value);

// "Text Height" is in pixels, a font dialog's size in points.
int pixelsOfPoints(double points, double dpi);
double pointsOfPixels(int pixels, double dpi);
// The same from a file already read.
Settings settingsFrom(const SettingsFile& file, int displayHeight);

// Writes every key (the text without blanks at its ends, which the file
// format cannot keep) into the file's other lines, which stay as they were;
// `panelColour` is the preview panel's colour, written for other readers.
// False, with the file as it was and the reason in `error`, when the write
// fails.
bool writeSettings(const QString& path, const Settings& settings, quint32 panelColour, QString* error = nullptr);

} // namespace mirovex::scrolltext
