/*
 * Reads and writes INI settings through ini::Document, each read taking at most kSettingsFileCap
 * bytes cut back to whole lines. A process-wide table under one mutex maps absolute paths to held
 * documents. A SettingsFile reads the held copy first when there is one. SettingsEdit::commit
 * updates the held copy first, then re-reads the disk under a FolderLock, applies its changes and
 * replaces the file atomically. restoreHeldCopy writes a held copy back. Write failures go to
 * reportSettingsFailure, which posts the notice to the application's thread once per folder.
 */
#include "common/settings/settingsfile.h"

#include "common/atomicfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

namespace mirovex {
namespace {

// exists stays false when the path is not a regular file or cannot be opened, and bytes is then
// empty.
struct FileBytes {
    QByteArray bytes;
    bool exists = false;
    bool oversized = false;
};

// The part of a file's bytes that is read: all of it, or the whole lines
// within the cap.
FileBytes capped(QByteArray bytes)
{
    FileBytes out;
    out.exists = true;
    out.bytes = std::move(bytes);
    // For example, a 1,048,600-byte file is cut to 1,048,576 bytes, then back to just after its
    // last newline. With no newline in the first MiB, lastIndexOf gives -1, so nothing is kept.
    if (out.bytes.size() > kSettingsFileCap) {
        out.oversized = true;
        // Keep whole lines only: a line cut in two could read as another value.
        out.bytes.truncate(kSettingsFileCap);
        out.bytes.truncate(out.bytes.lastIndexOf('\n') + 1);
    }
    return out;
}

FileBytes readCapped(const QString& path)
{
    QFile file(path);
    // The isFile check makes directories and other non-files read as missing.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    // One byte past the cap is enough for capped to mark the file oversized.
    return capped(file.read(kSettingsFileCap + 1));
}

std::string_view view(const QByteArray& bytes) { return {bytes.constData(), std::size_t(bytes.size())}; }

// Files we write are UTF-8; older or hand-edited ones may be Latin-1.
QString decode(std::string_view bytes)
{
    // One invalid UTF-8 sequence anywhere makes the whole value read as Latin-1, which maps every
    // byte and cannot fail. For example, a lone 0xE9 byte reads as "é".
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

// docs is keyed by absolute path. noticed holds the folders already reported since the notice was
// last set.
struct HeldFiles {
    std::mutex mutex;
    std::map<QString, ini::Document> docs;
    SettingsFailureNotice notice;
    std::set<QString> noticed;
};

HeldFiles& held()
{
    // A function-local static, built on first use with thread-safe initialisation.
    static HeldFiles h;
    return h;
}

// An absolute path makes a relative and a full spelling of one file share an entry.
QString heldName(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

std::optional<ini::Document> heldCopy(const QString& path)
{
    HeldFiles& h = held();
    std::lock_guard<std::mutex> lock(h.mutex);
    // Skips building the QFileInfo on every read in the usual case where nothing is held.
    if (h.docs.empty())
        return std::nullopt;
    const auto it = h.docs.find(heldName(path));
    if (it == h.docs.end())
        return std::nullopt;
    // Returns a copy, so callers use it after the lock is released.
    return it->second;
}

} // namespace

void holdInMemory(const QString& path)
{
    // Read outside the lock. A missing file is held as an empty document, and holding again
    // replaces the copy with what the disk holds now.
    const FileBytes file = readCapped(path);
    HeldFiles& h = held();
    std::lock_guard<std::mutex> lock(h.mutex);
    h.docs[heldName(path)] = ini::Document::parse(view(file.bytes));
}

void releaseFromMemory(const QString& path)
{
    HeldFiles& h = held();
    std::lock_guard<std::mutex> lock(h.mutex);
    h.docs.erase(heldName(path));
}

bool restoreHeldCopy(const QString& path)
{
    const std::optional<ini::Document> copy = heldCopy(path);
    if (!copy)
        return false;
    const std::string text = copy->serialize();
    const FileBytes file = readCapped(path);
    // Nothing is written when the disk already matches, or when an empty copy meets a missing
    // file.
    if (file.exists && view(file.bytes) == text)
        return true;
    if (text.empty() && !file.exists)
        return true;
    // Written under the same folder lock commit uses. A lock failure's message is what gets
    // reported.
    FolderLock lock(QFileInfo(path).absolutePath());
    QString error = lock.error();
    if (lock.locked() && writeFileAtomically(path, QByteArray(text.data(), qsizetype(text.size())), &error))
        return true;
    reportSettingsFailure(path, error);
    return false;
}

void setSettingsFailureNotice(SettingsFailureNotice notice)
{
    HeldFiles& h = held();
    std::lock_guard<std::mutex> lock(h.mutex);
    h.notice = std::move(notice);
    // A new notice starts afresh, so every folder can be reported again.
    h.noticed.clear();
}

void reportSettingsFailure(const QString& path, const QString& reason)
{
    const QString folder = QFileInfo(path).absolutePath();
    HeldFiles& h = held();
    SettingsFailureNotice notice;
    {
        std::lock_guard<std::mutex> lock(h.mutex);
        // Silent without a notice or an application object, or for a folder already reported; the
        // insert marks the folder as reported.
        if (!h.notice || !QCoreApplication::instance() || !h.noticed.insert(folder).second)
            return;
        // Copied under the lock, so the notice runs without the mutex held.
        notice = h.notice;
    }
    // Queued on the application object, so it runs from that object's event loop even when the
    // failure happened on another thread.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [notice, folder, reason] { notice(folder, reason); }, Qt::QueuedConnection);
}

QColor colourFromValue(quint32 value)
{
    // For example, 0x0080FF gives red 255, green 128, blue 0.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

quint32 colourValue(const QColor& colour)
{
    // toRgb converts colours held in other specs before the channels are read. Alpha is not
    // stored.
    const QColor rgb = colour.toRgb();
    return quint32(rgb.red()) | (quint32(rgb.green()) << 8) | (quint32(rgb.blue()) << 16);
}

SettingsFile::SettingsFile(const QString& path)
{
    // A held copy wins: exists_ is true even if the file has gone from the disk, and oversized_
    // stays false.
    if (std::optional<ini::Document> copy = heldCopy(path)) {
        doc_ = std::move(*copy);
        exists_ = true;
        return;
    }
    const FileBytes file = readCapped(path);
    load(file.bytes, file.exists, file.oversized);
}

SettingsFile SettingsFile::fromBytes(QByteArray bytes)
{
    // capped marks any given bytes as an existing file, even empty ones.
    const FileBytes file = capped(std::move(bytes));
    SettingsFile out;
    out.load(file.bytes, file.exists, file.oversized);
    return out;
}

void SettingsFile::load(const QByteArray& bytes, bool exists, bool oversized)
{
    doc_ = ini::Document::parse(view(bytes));
    exists_ = exists;
    oversized_ = oversized;
}

std::optional<QString> SettingsFile::raw(const char* section, const char* key) const
{
    auto value = doc_.value(section, key);
    if (!value)
        return std::nullopt;
    return decode(*value);
}

int SettingsFile::readInt(const char* section, const char* key, int def) const
{
    auto value = doc_.value(section, key);
    if (!value)
        return def;
    return ini::parseInt(*value).value_or(def);
}

bool SettingsFile::readBool(const char* section, const char* key, bool def) const
{
    auto value = doc_.value(section, key);
    if (!value)
        return def;
    auto number = ini::parseInt(*value);
    // A value that is not an integer, such as "abc", gives def; "2" gives true.
    return number ? *number != 0 : def;
}

QString SettingsFile::readString(const char* section, const char* key, const QString& def) const
{
    return raw(section, key).value_or(def);
}

int SettingsFile::read(const IntKey& k) const
{
    const int v = readInt(k.section, k.key, k.def);
    // A value out of range or not allowed gives def and is not clamped. For example, with min 0
    // and max 10, a stored 12 reads as def.
    if (v < k.min || v > k.max || (k.allowed && !k.allowed(v)))
        return k.def;
    return v;
}

bool SettingsFile::read(const BoolKey& k) const { return readBool(k.section, k.key, k.def); }

quint32 SettingsFile::read(const ColourKey& k) const
{
    // Negative values and values above 24 bits are not colours we wrote.
    const int v = readInt(k.section, k.key, -1);
    // A missing key also reads as -1 here, so it falls to k.def as well.
    return (v < 0 || v > 0xFFFFFF) ? k.def : quint32(v);
}

QString SettingsFile::read(const StringKey& k) const { return readString(k.section, k.key, QString::fromUtf8(k.def)); }

QString SettingsFile::read(const StringKey& k, const QString& def) const { return readString(k.section, k.key, def); }

SettingsEdit::SettingsEdit(QString path) : path_(std::move(path)) {}

SettingsEdit& SettingsEdit::setString(const char* section, const char* key, const QString& value)
{
    // Stored as UTF-8, which decode tries first when reading.
    changes_.push_back({section, key, value.toStdString()});
    return *this;
}

SettingsEdit& SettingsEdit::setInt(const char* section, const char* key, int value)
{
    changes_.push_back({section, key, std::to_string(value)});
    return *this;
}

SettingsEdit& SettingsEdit::setBool(const char* section, const char* key, bool value)
{
    // "1" and "0" read back through parseInt in readBool.
    changes_.push_back({section, key, value ? "1" : "0"});
    return *this;
}

SettingsEdit& SettingsEdit::set(const ColourKey& k, quint32 value)
{
    // Masking to 24 bits keeps the value positive as an int and inside the range that
    // read(ColourKey) accepts.
    return setInt(k.section, k.key, int(value & 0xFFFFFF));
}

bool SettingsEdit::applyToHeld() const
{
    HeldFiles& h = held();
    std::lock_guard<std::mutex> lock(h.mutex);
    const auto it = h.docs.find(heldName(path_));
    if (it == h.docs.end())
        return false;
    // Changes go to a copy, which replaces the held one only when every change was accepted, so a
    // batch is never half applied in memory.
    ini::Document doc = it->second;
    bool ok = true;
    for (const Change& c : changes_)
        ok = ok && doc.set(c.section, c.key, c.value);
    if (ok)
        it->second = std::move(doc);
    return true;
}

// A held file only changes in memory; any other file is written now.
bool SettingsEdit::commitInMemory() { return applyToHeld() || commit(); }

bool SettingsEdit::commit(QString* error)
{
    // The copy in memory takes the change first: it holds what the program
    // uses, whatever the disk does.
    applyToHeld();
    // With error set, the reason goes to the caller and nothing is reported. Without it, only lock
    // and write failures are reported, not problems with the file's contents.
    const auto fail = [&](const QString& why, bool settingsFailure) {
        if (error)
            *error = why;
        else if (settingsFailure)
            reportSettingsFailure(path_, why);
        return false;
    };

    const QFileInfo info(path_);
    FolderLock lock(info.absolutePath());
    // The re-read, the changes and the replacement all happen while this lock is held.
    if (!lock.locked())
        return fail(lock.error(), true);

    FileBytes file = readCapped(path_);
    // An existing path that is not a regular file is refused; a directory gets the system's EISDIR
    // message.
    if (info.exists() && !info.isFile())
        return fail(info.isDir() ? QString::fromLocal8Bit(std::strerror(EISDIR)) : QStringLiteral("it is not a file"), false);
    // Rewriting would lose the part past the cap that was never read.
    if (file.oversized)
        return fail(QStringLiteral("the file there is too large to be rewritten"), false);
    ini::Document doc = ini::Document::parse(view(file.bytes));
    // The first value the document refuses stops the commit before anything is written.
    for (const Change& c : changes_)
        if (!doc.set(c.section, c.key, c.value))
            return fail(QStringLiteral("a value holds a character the file cannot keep"), false);

    const std::string text = doc.serialize();
    // A batch that leaves the text as it was returns true without a write.
    if (file.exists && view(file.bytes) == text)
        return true;
    QString why;
    if (writeFileAtomically(path_, QByteArray(text.data(), qsizetype(text.size())), &why)) {
        // Under the lock: what a writer killed mid-replacement left goes.
        removeLeftovers(path_);
        return true;
    }
    return fail(why, true);
}

bool writeSetting(const QString& path, const char* section, const char* key, const QString& value)
{
    // Each writeSetting makes its own commit: one lock, one re-read and one rewrite per key.
    return SettingsEdit(path).setString(section, key, value).commit();
}
bool writeSetting(const QString& path, const IntKey& k, int value) { return SettingsEdit(path).set(k, value).commit(); }
bool writeSetting(const QString& path, const BoolKey& k, bool value) { return SettingsEdit(path).set(k, value).commit(); }
bool writeSetting(const QString& path, const ColourKey& k, quint32 value) { return SettingsEdit(path).set(k, value).commit(); }
bool writeSetting(const QString& path, const StringKey& k, const QString& value)
{
    return SettingsEdit(path).set(k, value).commit();
}

} // namespace mirovex
