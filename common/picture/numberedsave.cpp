/*
 * Hands out numbered file names and writes pictures under them on a small worker pool.
 * saveNumbered holds a name in the shared multiset g_held under g_heldMutex before queueing the
 * work, so nameFree skips names that other saves of this process are still writing. write encodes
 * the picture and publishes it through writeFile; when another program took the name meanwhile, it
 * moves its hold to the next free number and tries again. Every path out of write drops the hold
 * it ended with, and the `done` callback is posted to the application object's thread.
 */
#include "common/picture/numberedsave.h"

#include "common/atomicfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include <mutex>
#include <set>

#include <unistd.h>

namespace mirovex::picture {
namespace {

// A folder with this many taken names in a row is not worth searching on.
constexpr int kMaxTries = 100000;

// Guards g_held and is kept across a whole search and insert, so two saves never pick the same
// free number.
std::mutex g_heldMutex;
// A multiset because Replace inserts its name unchecked, so two Replace saves of one number hold
// it twice; release removes a single copy.
std::multiset<QString> g_held; // names held by saves under way

QThreadPool& writers()
{
    // Never destroyed: a save may still be writing while statics go.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        // At most two saves encode and write at once; the others wait in the pool's queue.
        p->setMaxThreadCount(2);
        return p;
    }();
    return *pool;
}

bool nameFree(const QString& path)
{
    // A name is taken when held here, when anything exists at it, or when it is a symlink; the
    // symlink test catches a dangling link, which exists() reports as absent because it follows
    // the link.
    return g_held.count(path) == 0 && !QFileInfo::exists(path) && !QFileInfo(path).isSymLink();
}

// The first number from `from` on whose name is free, held; caller holds the
// mutex.
std::optional<int> holdFreeFrom(const NumberedRequest& r, int from)
{
    const QString ext = extension(r.type);
    // Gives up after kMaxTries names; a negative `from` finds nothing, since the loop never runs.
    for (int i = 0, n = from; i < kMaxTries && n >= 0; ++i, ++n) {
        const QString path = numberedName(r.folder, r.base, n, ext);
        if (nameFree(path)) {
            g_held.insert(path);
            return n;
        }
    }
    return std::nullopt;
}

void release(const QString& path)
{
    std::lock_guard<std::mutex> lock(g_heldMutex);
    if (const auto it = g_held.find(path); it != g_held.end())
        g_held.erase(it);
}

// Encodes and publishes; runs on a worker with `number` held.
SaveOutcome write(const QImage& picture, const NumberedRequest& r, int number)
{
    SaveOutcome out;
    out.number = number;
    out.path = numberedName(r.folder, r.base, number, extension(r.type));
    const QByteArray bytes = encodeFile(picture, r.type, &out.error);
    if (bytes.isEmpty()) {
        // A picture that does not encode frees its number, and no file is written.
        release(out.path);
        return out;
    }
    // With Refuse, writeFile reports a name that appeared since it was held as taken instead of
    // overwriting it.
    const IfExists ifExists = r.whenTaken == WhenTaken::Replace ? IfExists::Replace : IfExists::Refuse;
    for (int tries = 0; tries < kMaxTries; ++tries) {
        const WriteOutcome w = writeFile(out.path, bytes, ifExists);
        // Only a taken name is retried; success and every other failure end the loop.
        if (w.ok || !w.taken) {
            out.ok = w.ok;
            out.error = w.error;
            break;
        }
        // Another program took the name while the picture was written.
        std::lock_guard<std::mutex> lock(g_heldMutex);
        g_held.erase(g_held.find(out.path));
        // The search resumes one past the lost number: held 7, another program made 7, so 8 is
        // tried next.
        const std::optional<int> next = holdFreeFrom(r, out.number + 1);
        if (!next) {
            out.error = QStringLiteral("No free number is left for this name.");
            return out;
        }
        out.number = *next;
        out.path = numberedName(r.folder, r.base, out.number, extension(r.type));
    }
    // Once published, the file itself keeps the name from being chosen, so the hold is no longer
    // needed.
    release(out.path);
    return out;
}

} // namespace

QString numberedName(const QString& folder, const QString& base, int number, const QString& ext)
{
    QString dir = folder;
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    // No padding of the number: "shots", "cap", 3, ".png" gives "shots/cap3.png"; an empty folder
    // gives the bare relative name.
    return dir + base + QString::number(number) + ext;
}

bool writableFolder(const QString& folder)
{
    const QFileInfo info(folder);
    // Making a file needs both write and search permission on the folder.
    return !folder.isEmpty() && info.isDir() && ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

std::optional<int> saveNumbered(const QImage& picture, const NumberedRequest& request, QObject* context,
                                std::function<void(const SaveOutcome&)> done, QString* error)
{
    // A slash would put the file outside `folder`.
    if (request.base.contains(QLatin1Char('/'))) {
        if (error)
            *error = QStringLiteral("The file name may not contain \"/\".");
        return std::nullopt;
    }
    std::optional<int> number;
    {
        std::lock_guard<std::mutex> lock(g_heldMutex);
        // Replace holds `from` even when a file already has that name; the write then replaces it.
        if (request.whenTaken == WhenTaken::Replace) {
            number = request.from;
            g_held.insert(numberedName(request.folder, request.base, request.from, extension(request.type)));
        } else {
            number = holdFreeFrom(request, request.from);
        }
    }
    if (!number) {
        if (error)
            *error = QStringLiteral("No free number is left for this name.");
        return std::nullopt;
    }
    QPointer<QObject> target(context);
    // The task copies the picture and request, so the caller may change or drop its own right
    // away.
    writers().start([picture, request, held = *number, target, done = std::move(done)] {
        const SaveOutcome out = write(picture, request, held);
        // Checked on the UI thread: a window closed meanwhile hears nothing.
        if (done)
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [target, out, done] {
                    // A QPointer turns null when its object is destroyed, and it is tested on the
                    // UI thread, where that destruction happens.
                    if (target)
                        done(out);
                },
                Qt::QueuedConnection);
    });
    // The outcome in `done` may report a later number than this one when the name was taken
    // meanwhile.
    return number;
}

void waitForNumberedSaves() { writers().waitForDone(); }

} // namespace mirovex::picture
