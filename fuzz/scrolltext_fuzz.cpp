// Any bytes as a scrolling text's ".sct" file and as a text file opened
// into it: reading never crashes, every value lands in its range, the text is
// one line of at most 400 characters, a ".sct" that was read saves and reads
// back the same, and a text file in UTF-8 is never taken for Latin-1 because
// the read bound cuts it.
#include "common/settings/settingsfile.h"
#include "display/scrolltext/scrolltextfile.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using namespace mirovex;
using namespace mirovex::scrolltext;

namespace {
void require(bool ok)
{
    if (!ok)
        std::abort();
}

bool oneLine(const QString& text)
{
    return text.size() <= kMaxTextLength && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')) &&
           !text.contains(QLatin1Char('\t')) && !(text.size() > 0 && text.back().isHighSurrogate());
}

void checkSettings(const Settings& s, int displayHeight)
{
    const int maxHeight = std::max(displayHeight, kMinHeight);
    require(oneLine(s.text));
    require(s.interval >= kMinStep && s.interval <= kMaxStep);
    require(s.step >= kMinStep && s.step <= kMaxStep);
    for (const int h : {s.backgroundHeight, s.textHeight, s.previewHeight})
        require(h >= kMinHeight && h <= maxHeight);
    require(s.background <= 0xFFFFFF && s.fontColour <= 0xFFFFFF);
    require(s.direction == Direction::LeftToRight || s.direction == Direction::RightToLeft);
    require(s.position == Position::Top || s.position == Position::Center || s.position == Position::Bottom);
    require(!s.fontName.trimmed().isEmpty());
}

// A save goes through the real writer, into a folder of this run's own; in
// memory where there is such a folder, so that the writer's syncs cost
// nothing.
QString scratchFile()
{
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/scrolltext_fuzz-XXXXXX")
                                                                       : QDir::tempPath() + QStringLiteral("/scrolltext_fuzz-XXXXXX"));
    require(dir.isValid());
    return dir.filePath(QStringLiteral("f.sct"));
}

void checkText(const QByteArray& whole)
{
    const bool cut = whole.size() > kTextReadBound;
    const QByteArray head = whole.left(kTextReadBound);
    const QString text = textFromBytes(head, cut);
    require(oneLine(text));
    // A file that is UTF-8 throughout reads as UTF-8, wherever the bound
    // falls: what is read is the start of the whole text.
    QByteArray body = whole;
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString all = utf8(body);
    if (!utf8.hasError())
        require(cleanText(all).startsWith(text));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The input is the file as it is, so that the seeds are real files; its
    // size picks the display's height, small ones included, and its hash
    // whether it is also saved: a save costs a file, a lock and a rename,
    // and one in eight keeps the reading quick.
    static const int heights[] = {0, 6, 7, 480, 1080, 2160, 100000, -1};
    const int displayHeight = heights[size % 8];
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const bool save = qHash(bytes) % 8 == 0;

    checkText(bytes);

    const SettingsFile file = SettingsFile::fromBytes(bytes);
    if (file.oversized())
        return 0;
    const Settings s = settingsFrom(file, displayHeight);
    checkSettings(s, displayHeight);
    if (!save)
        return 0;

    // Saved over the same file: read back, every value is as it was, the
    // blanks at the text's ends too.
    const QString path = scratchFile();
    {
        QFile out(path);
        require(out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size());
    }
    if (!writeSettings(path, s, 0xC0C0C0))
        return 0; // a file whose other lines cannot be kept is refused whole
    const std::optional<Settings> back = readSettings(path, displayHeight);
    require(back.has_value());
    require(*back == s);
    return 0;
}
