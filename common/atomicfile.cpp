#include "common/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mirovex {
namespace {
std::atomic<int> g_writes{0};

// Held shared while a hook runs: replacing the hook waits for every call of
// the old one to return.
std::shared_mutex g_hookMutex;
WriteHook g_hook;

void runHook(const QString& path)
{
    std::shared_lock<std::shared_mutex> lock(g_hookMutex);
    if (g_hook)
        g_hook(path);
}

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// An unnamed file is given its name through /proc; without /proc the hidden
// temporary name is used instead.
bool canLinkUnnamed()
{
    static const bool yes = ::access("/proc/self/fd", X_OK) == 0;
    return yes;
}

bool writeAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// Writes and flushes the bytes; errno says why when false.
bool fill(int fd, const QByteArray& bytes, const QString& path)
{
    const qint64 half = bytes.size() / 2;
    if (!writeAll(fd, bytes.constData(), half))
        return false;
    runHook(path);
    if (!writeAll(fd, bytes.constData() + half, bytes.size() - half))
        return false;
    return ::fdatasync(fd) == 0;
}

// A name next to `path` that nothing has yet, for the moment before a rename.
QByteArray sideName(const QByteArray& path)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name = path + '.';
    for (int i = 0; i < 6; ++i)
        name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return name;
}

struct Failure {
    int error = 0;
    bool taken = false;
};

// Gives the unnamed file `fd` the name `path`. A link never replaces a
// name, so Refuse is the link itself; Replace links under a side name first
// and renames that over the old file.
Failure nameUnnamed(int fd, const QByteArray& path, IfExists ifExists)
{
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    if (ifExists == IfExists::Refuse) {
        if (::linkat(AT_FDCWD, self, AT_FDCWD, path.constData(), AT_SYMLINK_FOLLOW) == 0)
            return {};
        return {errno, errno == EEXIST};
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray side = sideName(path);
        if (::linkat(AT_FDCWD, self, AT_FDCWD, side.constData(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST)
                continue;
            return {errno};
        }
        if (::rename(side.constData(), path.constData()) == 0)
            return {};
        const int error = errno;
        ::unlink(side.constData());
        return {error};
    }
    return {EEXIST};
}

// Gives the temporary file `temp` the name `path`, or removes it.
Failure nameTemporary(const QByteArray& temp, const QByteArray& path, IfExists ifExists)
{
    if (ifExists == IfExists::Replace) {
        if (::rename(temp.constData(), path.constData()) == 0)
            return {};
    } else {
        if (::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, path.constData(), RENAME_NOREPLACE) == 0)
            return {};
        // A file system without the flag: a link refuses a taken name too.
        if ((errno == EINVAL || errno == ENOSYS) && ::link(temp.constData(), path.constData()) == 0) {
            ::unlink(temp.constData());
            return {};
        }
    }
    const Failure failure{errno, errno == EEXIST};
    ::unlink(temp.constData());
    return failure;
}

mode_t processUmask()
{
    static const mode_t mask = [] {
        const mode_t m = ::umask(022);
        ::umask(m);
        return m;
    }();
    return mask;
}

} // namespace

WriteOutcome writeFile(const QString& path, const QByteArray& bytes, IfExists ifExists)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    // A replaced file keeps its permissions; a new one gets the usual ones.
    mode_t mode = 0666 & ~processUmask();
    struct stat old {};
    if (ifExists == IfExists::Replace && ::stat(target.constData(), &old) == 0)
        mode = old.st_mode & 07777;

    int fd = -1;
    QByteArray temp;
    if (canLinkUnnamed())
        fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0 && (!canLinkUnnamed() || errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        temp = folder + "/." + QFileInfo(path).fileName().toLocal8Bit() + ".XXXXXX";
        fd = ::mkostemp(temp.data(), O_CLOEXEC);
    }
    WriteOutcome out;
    if (fd < 0) {
        out.error = systemError(errno);
        return out;
    }
    Failure failure;
    if (::fchmod(fd, mode) != 0 || !fill(fd, bytes, path))
        failure.error = errno;
    if (failure.error == 0)
        failure = temp.isEmpty() ? nameUnnamed(fd, target, ifExists) : nameTemporary(temp, target, ifExists);
    else if (!temp.isEmpty())
        ::unlink(temp.constData());
    ::close(fd);
    if (failure.error != 0) {
        out.taken = failure.taken;
        out.error = systemError(failure.error);
        return out;
    }
    ++g_writes;
    out.ok = true;
    return out;
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    const WriteOutcome out = writeFile(path, bytes, IfExists::Replace);
    if (!out.ok && error)
        *error = out.error;
    return out.ok;
}

void removeLeftovers(const QString& path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const QDir folder = info.absoluteDir();
    static const QRegularExpression side(QStringLiteral("^\\.[A-Za-z0-9]{6}$"));
    for (const QString& entry : folder.entryList({name + QStringLiteral(".??????")}, QDir::Files | QDir::Hidden | QDir::System))
        if (side.match(entry.mid(name.size())).hasMatch())
            QFile::remove(folder.filePath(entry));
}

int atomicWriteCount() { return g_writes.load(); }

void setWriteHookForTests(WriteHook hook)
{
    std::unique_lock<std::shared_mutex> lock(g_hookMutex);
    g_hook = std::move(hook);
}

FolderLock::FolderLock(const QString& folder, int timeoutMs)
{
    int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error_ = systemError(errno);
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            return;
        }
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
            error_ = errno == EWOULDBLOCK ? QStringLiteral("another program holds the folder") : systemError(errno);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::close(fd);
}

FolderLock::~FolderLock()
{
    if (fd_ >= 0)
        ::close(fd_); // closing the last descriptor releases the lock
}

} // namespace mirovex
