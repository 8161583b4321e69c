/*
 * Keeps one copy of the program per executable and X display by taking an flock on a file in a
 * private runtime folder, and lets a later copy find and raise the first one. The first copy
 * acquires the lock and then writes its window id into that same file with publishWindow(). A copy
 * that gets AlreadyRunning reads the id with publishedWindow() and sends a client message to that
 * window, which watchRaiseRequests() in the first copy hands to its callback.
 */
#include "platform/singleinstance.h"

#include "platform/xcbutil.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QDir>
#include <QThread>

#include <xcb/xcb.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mirovex::platform {

namespace {
// lstat makes a symbolic link fail even when it points at a fitting folder. The path must be a
// directory owned by this user, with no group or other permission bits.
bool privateFolderOfOurs(const QByteArray& path)
{
    struct stat st{};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}
} // namespace

QString runtimeFolder(const QString& program)
{
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && xdg.startsWith('/') && privateFolderOfOurs(xdg))
        return QString::fromLocal8Bit(xdg);
    // The fallback is the program's name, a dash and the user id under /tmp; a folder already
    // there is accepted only if it passes the same check.
    const QByteArray own = QStringLiteral("/tmp/%1-%2").arg(program).arg(::getuid()).toLocal8Bit();
    if (::mkdir(own.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    // Someone else's folder, a link or one others can write to is no place
    // for our lock.
    return privateFolderOfOurs(own) ? QString::fromLocal8Bit(own) : QString();
}

QString lockFilePath(const QString& folder, const QString& program, const QString& executable, const QString& display)
{
    QString server = display;
    const int colon = server.lastIndexOf(QLatin1Char(':'));
    const int dot = server.lastIndexOf(QLatin1Char('.'));
    // Drops the screen number so all screens of one server share a lock: ":0.1" becomes ":0". A
    // dot before the colon, as in a host name, is not cut.
    if (colon >= 0 && dot > colon)
        server.truncate(dot);
    const QByteArray key = (executable + QLatin1Char('\n') + server).toUtf8();
    // The first 16 hex digits of SHA-256 over executable, newline and server give a file name of
    // fixed length.
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16));
    return QDir(folder).filePath(QStringLiteral("%1-%2.lock").arg(program, hash));
}

SingleInstance::Outcome SingleInstance::acquire(const QString& path)
{
    release();
    path_ = path;
    const QByteArray p = QFile::encodeName(path);
    // O_NOFOLLOW refuses a link placed at the path; a missing file is created with mode 0600.
    const int fd = ::open(p.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return Outcome::NoLock;
    // The lock does not block: a lock already held gives EWOULDBLOCK, read as another copy
    // running, and any other error gives NoLock.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return busy ? Outcome::AlreadyRunning : Outcome::NoLock;
    }
    fd_ = fd;
    // What an earlier copy published is stale now; if it cannot be cleared,
    // a later copy only raises a window that is gone.
    [[maybe_unused]] const int cleared = ::ftruncate(fd_, 0);
    return Outcome::First;
}

bool SingleInstance::publishWindow(std::uint32_t window)
{
    if (fd_ < 0)
        return false;
    const QByteArray text = QByteArray::number(window) + '\n';
    // Truncating first keeps a shorter id from leaving digits of an older one behind; this
    // succeeds only when every byte was written.
    return ::ftruncate(fd_, 0) == 0 && ::pwrite(fd_, text.constData(), size_t(text.size()), 0) == text.size();
}

void SingleInstance::release()
{
    if (fd_ >= 0) {
        ::close(fd_); // closing drops the flock
        fd_ = -1;
    }
}

std::optional<std::uint32_t> SingleInstance::publishedWindow(const QString& path, int waitMs)
{
    const QByteArray p = QFile::encodeName(path);
    // Retries every 50 ms until a nonzero id parses, since the first copy may hold the lock before
    // it has published. waitMs 120 gives four tries, the last after about 150 ms; waitMs 0 tries
    // once.
    for (int waited = 0;; waited += 50) {
        const int fd = ::open(p.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd >= 0) {
            char buf[32] = {};
            const ssize_t n = ::read(fd, buf, sizeof buf - 1);
            ::close(fd);
            bool ok = false;
            // publishWindow() writes a decimal id and a newline; trimming removes the newline
            // before parsing.
            const uint id = n > 0 ? QByteArray(buf, int(n)).trimmed().toUInt(&ok) : 0;
            if (ok && id != 0)
                return id;
        }
        if (waited >= waitMs)
            return std::nullopt;
        QThread::msleep(50);
    }
}

bool sendRaiseRequest(std::uint32_t window, std::uint32_t command)
{
    // Uses a short-lived connection of its own, so the sending copy needs no window.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    const xcb_atom_t type = xcb::atom(c, kRaiseRequestAtom);
    bool ok = false;
    // Sent with an empty event mask, which X delivers to the client that created the window; the
    // command rides in the first data word.
    if (type != XCB_ATOM_NONE) {
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = window;
        ev.type = type;
        ev.data.data32[0] = command;
        // A window id that no longer exists is an error, not a crash.
        ok = !xcb_request_check(c, xcb_send_event_checked(c, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                                          reinterpret_cast<const char*>(&ev)));
    }
    xcb_disconnect(c);
    return ok;
}

namespace {
// Owns the client-message filter for as long as the watch lives; a message not in 32-bit format
// passes 0 as the command.
class RaiseFilter : public RaiseRequestWatch {
public:
    RaiseFilter(xcb_atom_t type, std::function<void(std::uint32_t)> onRaise)
        : filter_(type, [onRaise = std::move(onRaise)](const xcb_client_message_event_t& ev) {
              onRaise(ev.format == 32 ? ev.data.data32[0] : 0u);
          })
    {
    }

private:
    xcb::ClientMessageFilter filter_;
};
} // namespace

std::unique_ptr<RaiseRequestWatch> watchRaiseRequests(std::function<void(std::uint32_t)> onRaise)
{
    // The filter listens on Qt's own X connection; without that connection or the atom, no watch
    // is made and nullptr comes back.
    xcb_connection_t* c = xcb::qtConnection();
    const xcb_atom_t type = c ? xcb::atom(c, kRaiseRequestAtom) : xcb_atom_t(XCB_ATOM_NONE);
    if (type == XCB_ATOM_NONE)
        return nullptr;
    return std::make_unique<RaiseFilter>(type, std::move(onRaise));
}

} // namespace mirovex::platform
