// Any bytes as a slideshow list (".TSS", ".mef", "fssAutoStart.idx"):
// reading never crashes and always gives a list in range, and a list that
// was read is written and read back the same in each format.
#include "display/slideshow/slidelist.h"

#include <cstdint>
#include <cstdlib>

using namespace mirovex::slides;

namespace {
void require(bool ok)
{
    if (!ok)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList lines = splitLines(bytes);
    for (const QString& line : lines)
        require(!line.trimmed().isEmpty() && !line.contains(QLatin1Char('\n')));

    for (const ListFormat format : {ListFormat::Slideshow, ListFormat::Project, ListFormat::AutoStart}) {
        const SlideList list = parseList(lines, format);
        require(list.duration >= kMinDuration && list.duration <= kMaxDuration);
        require(list.paths.size() <= lines.size());
        for (const QString& path : list.paths)
            entryKind(path);

        // Only what writeListFile takes goes to a file.
        bool storable = true;
        for (const QString& path : list.paths)
            storable = storable && storablePath(path);
        if (!storable)
            continue;
        for (const ListFormat to : {ListFormat::Slideshow, ListFormat::Project, ListFormat::AutoStart})
            require(parseList(splitLines(listText(list, to)), to) == list);
    }
    return 0;
}
