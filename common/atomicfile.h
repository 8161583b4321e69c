#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace mirovex {

// Every file either program writes goes through here. The bytes go to a file
// that has no name while it is written (where the file system cannot make
// one, a hidden temporary name in the same folder), are flushed to disk, and
// only then does the file take `path`. A full disk, a read-only folder or a
// process killed mid-write therefore leaves the old file as it was and no
// file under the new name: never half a file, never an empty one.
enum class IfExists {
    Replace, // an existing file is swapped for the new one in one step
    Refuse,  // the name must still be free when the file is whole
};

struct WriteOutcome {
    bool ok = false;
    // Refuse found the name taken: nothing was written; try another name.
    bool taken = false;
    // Why it failed, as the system says it ("No space left on device").
    QString error;
};

WriteOutcome writeFile(const QString& path, const QByteArray& bytes, IfExists ifExists);

// writeFile(path, bytes, IfExists::Replace).ok.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// A replacement links the finished file under a side name
// ("<name>.XXXXXX") and renames that over the old file: a process killed
// between the two steps leaves the side name behind. This removes such
// leftovers of `path`; only for a writer holding the folder's lock, so that
// no other writer of the file is between its two steps.
void removeLeftovers(const QString& path);

// How many files this process has written through here: every one costs a
// disk sync, so tests use this to keep writes off hot paths.
int atomicWriteCount();

// For tests of interrupted and overlapping writes: called on the writing
// thread once half of a file's bytes are written, with the file's final path.
// A hook that blocks holds the write there. Null (the default) for none.
// Setting another waits until every running call of the old hook returned.
using WriteHook = std::function<void(const QString& path)>;
void setWriteHookForTests(WriteHook hook);

// Holds an exclusive advisory lock on a folder for its lifetime, so that two
// processes that read, change and rewrite files of that folder take turns.
class FolderLock {
public:
    explicit FolderLock(const QString& folder, int timeoutMs = 2000);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool locked() const { return fd_ >= 0; }
    // Why the lock was not taken.
    QString error() const { return error_; }

private:
    int fd_ = -1;
    QString error_;
};

} // namespace mirovex
