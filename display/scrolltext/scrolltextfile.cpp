/*
 * Holds the rules behind the scrolling text as free functions with no state of their own.
 * cleanText makes any incoming text one line; travelled and textLeft turn elapsed time into the
 * text's left edge; readTextFile and textFromBytes read the start of a plain text file.
 * readSettings, settingsFrom and writeSettings map Settings to and from keys of the "scroll"
 * section of an ".sct" file. Every read path ends in cleanText, and settingsFrom clamps each
 * number it reads.
 */
#include "display/scrolltext/scrolltextfile.h"

#include "common/atomicfile.h"
#include "common/settings/settingsfile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>

namespace mirovex::scrolltext {

namespace {
// Every key below is read and written in this one section.
constexpr const char* kSection = "scroll";

// The text height is a pixel size; files keep it three ways so that readers
// of the font size and of the font height find it too.
constexpr const char* kTextHeight = "XiPos";
constexpr const char* kFontSize = "fsize";
constexpr const char* kFontHeight = "fheight";
constexpr const char* kStyles[] = {"fs1", "fs2", "fs3", "fs4"};
} // namespace

QString cleanText(const QString& text)
{
    // Twice the limit is taken first, so that after CR LF pairs shrink to one blank up to 400
    // characters can still remain, while a very long input is never scanned whole.
    QString out = text.left(kMaxTextLength * 2);
    // A CR LF pair is one break, so one blank.
    out.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (QChar& c : out)
        if (c == u'\r' || c == u'\n' || c == u'\t')
            c = u' ';
    // For example, 450 characters after replacing are cut to 400, or to 399 when the 400th is a
    // high surrogate.
    if (out.size() > kMaxTextLength) {
        out.truncate(kMaxTextLength);
        // Never half of a character beyond the basic plane.
        if (out.back().isHighSurrogate())
            out.chop(1);
    }
    return out;
}

qint64 travelled(int step, int intervalMs, qint64 elapsedMs)
{
    // Zero or negative elapsed time means no movement.
    if (elapsedMs <= 0)
        return 0;
    // Step 2 every 10 ms after 55 ms gives 2 * 55 / 10 = 11 pixels; a negative step counts as 0
    // and an interval below 1 as 1, so there is never a division by zero.
    return qint64(std::max(step, 0)) * elapsedMs / std::max(intervalMs, 1);
}

int textLeft(Direction direction, int controlWidth, int textWidth, qint64 travelled)
{
    controlWidth = std::max(controlWidth, 0);
    textWidth = std::max(textWidth, 0);
    // One full pass is the control's width plus the text's: the text travels across the control
    // and then out of it.
    const qint64 period = qint64(controlWidth) + textWidth;
    if (period <= 0)
        return 0;
    // The double remainder keeps d within 0..period-1 even when travelled is negative: -10 with
    // period 140 gives 130.
    const qint64 d = ((travelled % period) + period) % period;
    // Control 100, text 40: at 0 right to left gives 100, just past the right edge, and at 150
    // gives 100 - 10 = 90; left to right at 0 gives -40.
    if (direction == Direction::RightToLeft)
        return int(controlWidth - d);
    return int(d - textWidth);
}

std::optional<QString> readTextFile(const QString& path)
{
    QFile file(path);
    // Directories and other non-files are refused before opening.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.read(kTextReadBound);
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    // Bytes left unread mean the read stopped at the bound, which textFromBytes treats as a cut.
    return textFromBytes(bytes, !file.atEnd());
}

QString textFromBytes(QByteArray bytes, bool cut)
{
    // A UTF-8 byte order mark is dropped, not turned into a character.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return cleanText(text);
    // A cut at the read bound may split the last character, leaving one to
    // three of its bytes; that alone is no reason to take the file for
    // Latin-1. Only those bytes go: dropping more could split the letter
    // before them.
    for (qsizetype drop = 1; cut && drop <= 3 && drop < bytes.size(); ++drop) {
        QStringDecoder again(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString head = again(QByteArrayView(bytes).chopped(drop));
        if (!again.hasError())
            return cleanText(head);
    }
    // Latin-1 decodes any bytes, so this never fails.
    return cleanText(QString::fromLatin1(bytes));
}

bool writeTextFile(const QString& path, const QString& text, QString* error)
{
    return writeFileAtomically(path, text.toUtf8(), error);
}

std::optional<Settings> readSettings(const QString& path, int displayHeight)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return std::nullopt;
    const SettingsFile file(path);
    if (!file.exists() || file.oversized())
        return std::nullopt;
    return settingsFrom(file, displayHeight);
}

QString quoted(const QString& text)
{
    const bool padded = !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
    const bool enclosed = text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'));
    return padded || enclosed ? QLatin1Char('"') + text + QLatin1Char('"') : text;
}

QString unquoted(const QString& value)
{
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        return value.mid(1, value.size() - 2);
    return value;
}

int pixelsOfPoints(double points, double dpi) { return int(std::lround(points * dpi / 72.0)); }

double pointsOfPixels(int pixels, double dpi) { return pixels * 72.0 / dpi; }

Settings settingsFrom(const SettingsFile& file, int displayHeight)
{
    // At least kMinHeight, so every clamp below has lo <= hi: a display height of 0 gives 6.
    const int maxHeight = std::max(displayHeight, kMinHeight);
    const auto clampedInt = [&file](const char* key, int def, int lo, int hi) {
        return std::clamp(file.readInt(kSection, key, def), lo, hi);
    };
    const auto colour = [&file](const char* key, quint32 def) {
        // Only the low 24 bits are kept, whatever higher bits the file holds.
        return quint32(file.readInt(kSection, key, int(def))) & 0xFFFFFF;
    };

    Settings s;
    // Quotes are stripped before cleaning, the reverse of the order in writeSettings.
    s.text = cleanText(unquoted(file.readString(kSection, "text", QString())));
    s.interval = clampedInt("xinterval", 10, kMinStep, kMaxStep);
    s.step = clampedInt("xstep", 1, kMinStep, kMaxStep);
    s.backgroundHeight = clampedInt("xHeight", 180, kMinHeight, maxHeight);
    int textHeight = 30;
    // Text height comes from XiPos when the file has that entry, even if its value does not parse
    // (then 30); else from fsize when positive; else from fheight when nonzero.
    if (file.raw(kSection, kTextHeight)) {
        textHeight = file.readInt(kSection, kTextHeight, 30);
    } else if (const int size = file.readInt(kSection, kFontSize, 0); size > 0) {
        textHeight = size;
    } else if (const int height = file.readInt(kSection, kFontHeight, 0); height != 0) {
        // The lowest int has no positive int of its size: sized in 64 bits,
        // it is held to the display like any other tall text.
        textHeight = int(std::min<qint64>(std::abs(qint64(height)), maxHeight));
    }
    s.textHeight = std::clamp(textHeight, kMinHeight, maxHeight);
    s.background = colour("backcolor", 0xFFFFFF);
    s.previewHeight = clampedInt("height", 36, kMinHeight, maxHeight);
    s.transparent = file.readBool(kSection, "transparent", false);
    s.direction = file.readInt(kSection, "direction", 1) == 0 ? Direction::LeftToRight : Direction::RightToLeft;
    s.floating = file.readBool(kSection, "floating", false);
    const int position = file.readInt(kSection, "position", 1);
    // Only 2 and 3 name Center and Bottom; 1 and any other value give Top.
    s.position = (position == 2 || position == 3) ? Position(position) : Position::Top;
    s.fontColour = colour("fcolor", 0);
    // A name of blanks only counts as missing.
    s.fontName = file.readString(kSection, "fname", QStringLiteral("MS Sans Serif")).trimmed();
    if (s.fontName.isEmpty())
        s.fontName = QStringLiteral("MS Sans Serif");
    // Every style that is on, not only the last one found.
    bool* styles[] = {&s.bold, &s.italic, &s.underline, &s.strikeOut};
    for (int i = 0; i < 4; ++i)
        *styles[i] = file.readInt(kSection, kStyles[i], 0) == 1;
    return s;
}

bool writeSettings(const QString& path, const Settings& s, quint32 panelColour, QString* error)
{
    SettingsEdit edit(path);
    edit.setString(kSection, "text", quoted(cleanText(s.text)))
        .setInt(kSection, "gb2", int(panelColour & 0xFFFFFF))
        .setInt(kSection, "xinterval", s.interval)
        .setInt(kSection, "xstep", s.step)
        .setInt(kSection, "xHeight", s.backgroundHeight)
        .setInt(kSection, kTextHeight, s.textHeight)
        .setInt(kSection, "backcolor", int(s.background & 0xFFFFFF))
        .setInt(kSection, "height", s.previewHeight)
        .setBool(kSection, "transparent", s.transparent)
        .setInt(kSection, "direction", s.direction == Direction::RightToLeft ? 1 : 0)
        .setBool(kSection, "floating", s.floating)
        .setInt(kSection, "position", int(s.position))
        .setInt(kSection, "fcolor", int(s.fontColour & 0xFFFFFF))
        .setInt(kSection, kFontHeight, -s.textHeight)
        .setString(kSection, "fname", s.fontName)
        .setInt(kSection, "fpitch", int(s.fontColour & 0xFFFFFF))
        .setInt(kSection, kFontSize, s.textHeight);
    const bool styles[] = {s.bold, s.italic, s.underline, s.strikeOut};
    for (int i = 0; i < 4; ++i)
        edit.setInt(kSection, kStyles[i], styles[i] ? 1 : 0);
    // A ".sct" file is the presenter's document: the reason comes back to
    // the one message the window shows.
    QString why;
    // error is set only when the commit fails, never cleared on success.
    if (edit.commit(&why))
        return true;
    if (error)
        *error = why;
    return false;
}

} // namespace mirovex::scrolltext
