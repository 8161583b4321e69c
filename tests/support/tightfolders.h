// For the tests of saves the disk refuses, run under tightfolders.sh: its
// folders, a disk filled to the last byte, pictures that do not shrink, and
// a folder's listing with its hidden files (where a temporary file would
// be left).
#pragma once

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <optional>

namespace mirovex::test {

struct TightFolders {
    QString full;     // 384 KiB in all
    QString writable; // the read-only folder's files, written from here
    QString readOnly; // what no one, root included, can write into
};

// The wrapper's folders; nothing when the test does not run under it.
inline std::optional<TightFolders> tightFolders()
{
    const TightFolders f{qEnvironmentVariable("MIROVEX_FULL_FOLDER"), qEnvironmentVariable("MIROVEX_WRITABLE_FOLDER"),
                         qEnvironmentVariable("MIROVEX_READONLY_FOLDER")};
    if (f.full.isEmpty() || f.writable.isEmpty() || f.readOnly.isEmpty())
        return std::nullopt;
    return f;
}

// The system's words for the two refusals, as the programs pass them on.
inline QString noSpace() { return QString::fromLocal8Bit(std::strerror(ENOSPC)); }
inline QString readOnlyFolder() { return QString::fromLocal8Bit(std::strerror(EROFS)); }

// Fills the disk under `folder` with one file of zeros, `name`, until the
// disk takes no more; true when it is full.
inline bool fillUp(const QString& folder, const QString& name = QStringLiteral("filler"))
{
    QFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, '\0');
    while (file.write(block) == block.size()) {
    }
    // The last part page by page, so that not one page is left over.
    const QByteArray byte(1, '\0');
    while (file.write(byte) == 1) {
    }
    return file.error() != QFileDevice::NoError;
}

// Every name in `folder`, hidden ones included, sorted.
inline QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Random pixels: no encoder makes them much smaller than width x height x 3.
inline QImage noise(QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            line[x] = 0xff000000u | (QRandomGenerator::global()->generate() & 0xffffffu);
    }
    return img;
}

// Puts `bytes` under `name` into the full folder, or into the read-only one
// through its writable view; the path as the program sees it.
inline QString placeOld(const TightFolders& f, bool full, const QString& name, const QByteArray& bytes)
{
    QFile file(QDir(full ? f.full : f.writable).filePath(name));
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return QDir(full ? f.full : f.readOnly).filePath(name);
}

// Empties both folders again, for the next case.
inline void emptyBoth(const TightFolders& f)
{
    for (const QString& folder : {f.full, f.writable})
        for (const QString& name : entries(folder))
            QFile::remove(QDir(folder).filePath(name));
}

// One refused save's stage: the presenter's earlier picture under `name` in
// the full or the read-only folder, the full one filled up for an icon (256
// x 256 at most, which would still fit), and what the folder holds before
// the save. Both folders are emptied again when it goes.
struct RefusedSave {
    RefusedSave(const TightFolders& f, const QString& name, bool full)
        : tight(f), folder(full ? f.full : f.readOnly), target(placeOld(f, full, name, old))
    {
        ready = !(full && name.endsWith(QLatin1String(".ico"))) || fillUp(folder);
        before = entries(folder);
    }
    ~RefusedSave() { emptyBoth(tight); }
    RefusedSave(const RefusedSave&) = delete;
    RefusedSave& operator=(const RefusedSave&) = delete;

    const TightFolders& tight;
    const QByteArray old{"the presenter's earlier picture"};
    const QString folder;
    const QString target;
    QStringList before;
    bool ready = true; // false when the folder could not be filled
};

inline QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace mirovex::test
