/*
 * Reads and writes the slideshow's plain-text list files. readListFile decodes bytes into
 * non-blank lines with splitLines, and parseList turns those lines into a SlideList according to
 * the format. writeListFile checks every path, builds the text with listText and writes the file
 * atomically, so a file written here reads back into the same list, with the duration clamped.
 */
#include "display/slideshow/slidelist.h"

#include "common/atomicfile.h"
#include "common/settings/settingsfolder.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace mirovex::slides {

namespace {
// A list file is a few thousand lines at most; anything far larger is not
// one, and is not read into memory.
constexpr qint64 kMaxListBytes = 64ll << 20;
} // namespace

QStringList splitLines(const QByteArray& bytes)
{
    QByteArray body = bytes;
    // Drops a UTF-8 byte-order mark so it does not become part of the first line.
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(body);
    // On any invalid UTF-8 the whole body is decoded again as Latin-1; encodings are never mixed
    // within one file.
    if (utf8.hasError())
        text = QString::fromLatin1(body);
    QStringList out;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Lines holding only whitespace are dropped, while kept lines keep their surrounding
        // spaces.
        if (!line.trimmed().isEmpty())
            out.append(line);
    }
    return out;
}

int parseDuration(const QString& line)
{
    bool ok = false;
    const qlonglong n = line.trimmed().toLongLong(&ok);
    if (!ok)
        return kDefaultDuration;
    // Examples: "0" gives 1, "999" gives 300, "-3" gives 1, "abc" gives 5.
    return int(std::clamp<qlonglong>(n, kMinDuration, kMaxDuration));
}

SlideList parseList(const QStringList& lines, ListFormat format)
{
    SlideList list;
    if (lines.isEmpty())
        return list;
    bool numeric = false;
    lines[0].trimmed().toLongLong(&numeric);
    // A start-up list whose first line is not a number is the older form: "C:/a.jpg" on the first
    // line makes every line a path.
    if (format == ListFormat::AutoStart && !numeric) {
        // The older start-up list: one picture per line, nothing else.
        list.paths = lines;
        return list;
    }
    if (format == ListFormat::Project) {
        // Project: only "1" means loop. Slideshow: "on" in any case means loop. Any other value
        // means no loop. Example: ["10","On","a.jpg"] gives duration 10, loop on, paths [a.jpg].
        list.loop = lines[0].trimmed() == QLatin1String("1");
        if (lines.size() > 1)
            list.duration = parseDuration(lines[1]);
    } else {
        list.duration = parseDuration(lines[0]);
        if (lines.size() > 1)
            list.loop = lines[1].trimmed().toUpper() == QLatin1String("ON");
    }
    // The first two lines are always taken as the header, so a one-line file has no paths.
    list.paths = lines.mid(2);
    return list;
}

QByteArray listText(const SlideList& list, ListFormat format)
{
    QStringList lines;
    // Clamped on writing too, so a duration of 0 is stored as 1.
    const QString duration = QString::number(std::clamp(list.duration, kMinDuration, kMaxDuration));
    if (format == ListFormat::Project)
        lines << (list.loop ? QStringLiteral("1") : QStringLiteral("0")) << duration;
    else
        lines << duration << (list.loop ? QStringLiteral("On") : QStringLiteral("Off"));
    lines << list.paths;
    // The final newline ends the last path line; splitLines ignores the empty line that follows
    // it.
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

std::optional<SlideList> readListFile(const QString& path, ListFormat format)
{
    QFile f(path);
    // Checks the size before reading, so an oversized file is never loaded.
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxListBytes)
        return std::nullopt;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return std::nullopt;
    return parseList(splitLines(bytes), format);
}

bool writeListFile(const QString& path, const SlideList& list, ListFormat format, QString* error)
{
    // A path with a line break would become two entries on reading.
    for (const QString& p : list.paths) {
        // Stops at the first bad path, so `error` names only that one; simplified() turns the line
        // break into a space for the message.
        if (storablePath(p))
            continue;
        if (error)
            *error = p.trimmed().isEmpty() ? QStringLiteral("a picture without a name is in the list")
                                           : QStringLiteral("a picture's name holds a line break: %1").arg(p.simplified());
        return false;
    }
    return writeFileAtomically(path, listText(list, format), error);
}

EntryKind entryKind(const QString& path)
{
    // Compared in upper case, so "photo.JpEg" is a Picture; a name with no suffix is Refused.
    const QString suffix = QFileInfo(path).suffix().toUpper();
    if (suffix == QLatin1String("JPG") || suffix == QLatin1String("JPEG") || suffix == QLatin1String("PNG") ||
        suffix == QLatin1String("BMP"))
        return EntryKind::Picture;
    if (suffix == QLatin1String("RTF") || suffix == QLatin1String("TXT"))
        return EntryKind::Text;
    return EntryKind::Refused;
}

bool storablePath(const QString& path)
{
    return !path.trimmed().isEmpty() && !path.contains(QLatin1Char('\n')) && !path.contains(QLatin1Char('\r'));
}

QString autoStartPath() { return settingsPath(QStringLiteral("fssAutoStart.idx")); }

} // namespace mirovex::slides
