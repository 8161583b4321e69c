// Settings files: small INI files that each feature opens, reads or writes the
// keys it needs in, and closes again. Nothing here caches a file unless the
// program asks for it (holdInMemory): a key written by one window or by the
// other program is seen at the next read.
#pragma once

#include <QColor>
#include <QString>

#include <climits>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/ini/inidoc.h"

namespace mirovex {

// Files larger than this are read for their first part only and never
// rewritten: a settings file that big is not ours, and rewriting it would
// throw away what we did not read.
inline constexpr qint64 kSettingsFileCap = 1 << 20;

// Typed keys. One table per file lists each key with its default; reading
// through a key applies its default to a missing, unparsable or out-of-range
// value.
struct IntKey {
    const char* section;
    const char* key;
    int def;
    int min = INT_MIN;
    int max = INT_MAX;
    bool (*allowed)(int) = nullptr; // further restriction, e.g. a set of codes
};
struct BoolKey {
    const char* section;
    const char* key;
    bool def;
};
// A colour value: 0x00BBGGRR, red in the low byte.
struct ColourKey {
    const char* section;
    const char* key;
    quint32 def;
};
// A string whose default depends on where it is read (a folder, say) carries
// none; the reader passes it.
struct StringKey {
    const char* section;
    const char* key;
    const char* def = "";
};

QColor colourFromValue(quint32 value);
quint32 colourValue(const QColor& colour);

// One reading of a settings file. A missing or unreadable file reads as empty.
class SettingsFile {
public:
    explicit SettingsFile(const QString& path);
    // A file's bytes, read as the file would be (the same cap): for readers
    // of a presenter's documents in this format that are fuzzed apart from
    // the disk.
    static SettingsFile fromBytes(QByteArray bytes);

    bool exists() const { return exists_; }
    bool oversized() const { return oversized_; }

    std::optional<QString> raw(const char* section, const char* key) const;

    int readInt(const char* section, const char* key, int def) const;
    // Any integer other than 0 is true.
    bool readBool(const char* section, const char* key, bool def) const;
    QString readString(const char* section, const char* key, const QString& def) const;

    int read(const IntKey& k) const;
    bool read(const BoolKey& k) const;
    quint32 read(const ColourKey& k) const;
    QString read(const StringKey& k) const;
    QString read(const StringKey& k, const QString& def) const;

private:
    SettingsFile() = default;
    void load(const QByteArray& bytes, bool exists, bool oversized);

    ini::Document doc_;
    bool exists_ = false;
    bool oversized_ = false;
};

// A batch of writes to one settings file, applied in one rewrite by commit().
// Keys not named keep their lines byte for byte, and so do comments and lines
// we do not understand; keys are added in the order they were set.
class SettingsEdit {
public:
    explicit SettingsEdit(QString path);

    SettingsEdit& setString(const char* section, const char* key, const QString& value);
    SettingsEdit& setInt(const char* section, const char* key, int value);
    SettingsEdit& setBool(const char* section, const char* key, bool value);

    SettingsEdit& set(const IntKey& k, int value) { return setInt(k.section, k.key, value); }
    SettingsEdit& set(const BoolKey& k, bool value) { return setBool(k.section, k.key, value); }
    SettingsEdit& set(const ColourKey& k, quint32 value);
    SettingsEdit& set(const StringKey& k, const QString& value) { return setString(k.section, k.key, value); }

    // Re-reads the file under the folder lock, applies the batch and replaces
    // the file atomically. False, with the file as it was, when a value cannot
    // be stored (it holds a line break), the file is oversized, or the write
    // fails. A batch that changes nothing writes nothing. With `error` the
    // caller is told why and says so itself (a presenter's document written
    // in this format); without it a failed write is a settings failure, for
    // the one notice of reportSettingsFailure.
    bool commit(QString* error = nullptr);
    // Applies the batch to the copy held in memory only (see holdInMemory):
    // for a value that changes many times in a row, a slider being dragged,
    // which reaches the disk once it settles (restoreHeldCopy). A file that
    // is not held is committed at once instead.
    bool commitInMemory();

private:
    // Applies the batch to the held copy; false when the file is not held.
    bool applyToHeld() const;
    struct Change {
        std::string section, key, value;
    };
    QString path_;
    std::vector<Change> changes_;
};

// Keeps the settings file `path` in memory from now on: it is read once, and
// every later reading of it in this process is of the copy, which every
// SettingsEdit of the file changes too, whether or not the disk takes the
// write. For the file only this program writes: its settings stay as they are
// in the program when the file is deleted or cannot be written, and the save
// at exit writes them from there.
void holdInMemory(const QString& path);
// Ends the hold (tests).
void releaseFromMemory(const QString& path);
// Writes the copy held in memory to the disk where the file no longer holds
// the same (it was deleted, or a write failed); true when the disk holds it
// now. For the save at exit.
bool restoreHeldCopy(const QString& path);

// Told once per folder and process when a settings file or object stream
// in it could not be written, with the folder and the reason. Settings fail
// silently otherwise: the program shows one notice, never a box per write.
using SettingsFailureNotice = std::function<void(const QString& folder, const QString& reason)>;
void setSettingsFailureNotice(SettingsFailureNotice notice);
// Reports a failed write of `path` (the notice runs on the UI thread).
void reportSettingsFailure(const QString& path, const QString& reason);

// One key, written at once: for settings stored in the same action
// that changes them.
bool writeSetting(const QString& path, const char* section, const char* key, const QString& value);
bool writeSetting(const QString& path, const IntKey& k, int value);
bool writeSetting(const QString& path, const BoolKey& k, bool value);
bool writeSetting(const QString& path, const ColourKey& k, quint32 value);
bool writeSetting(const QString& path, const StringKey& k, const QString& value);

} // namespace mirovex
