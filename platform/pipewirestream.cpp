/*
 * Receives a screen's video from PipeWire on a thread loop of its own and hands the newest picture
 * to Qt-side readers. open connects, through a given fd or the default socket, and asks for raw
 * BGRx or BGRA video from a node chosen by id or by name. It then starts the loop and a link
 * timer, and close tears all of this down. On the PipeWire thread, process keeps only the newest
 * filled buffer as held and returns the rest, while the format and buffer-removal callbacks update
 * the size or keep a copy; readers copy out of held or kept under the mutex. frameArrived and
 * ended reach the object's thread as queued calls: a burst of frames posts one frameArrived, and
 * ended goes at most once per open.
 */
#include "platform/pipewirestream.h"

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include <unistd.h>

namespace mirovex::platform {

namespace {
// The largest pointer picture the cursor data may carry; only its position
// is read, but a producer sends the picture whether or not it is wanted.
constexpr int kCursorSide = 384;
// Bytes of cursor meta for a side by side pointer picture: the cursor header, the bitmap header
// and 4 bytes per pixel; side 64 adds 16384 bytes of pixels.
constexpr std::size_t cursorMetaSize(int side)
{
    return sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap) + std::size_t(side) * std::size_t(side) * 4;
}
// A stream that has not linked by then never will (no such node, a format
// nobody offers).
constexpr int kLinkTimeoutMs = 10000;
} // namespace

// State shared by the PipeWire callbacks, which get this as their data pointer, and by the
// reader-side methods; q leads back to the owning object for its signals.
struct PipeWireStream::Impl {
    PipeWireStream* q = nullptr;
    pw_thread_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    pw_stream* stream = nullptr;
    pw_registry* registry = nullptr;
    // Hooks that tie this Impl to each proxy's events; teardown removes each hook before its proxy
    // is destroyed.
    spa_hook coreListener{};
    spa_hook streamListener{};
    spa_hook registryListener{};
    // The producer: the node asked for by id, or every node of the name
    // asked for. A link that loses its producer is not an error of the
    // stream (it waits to be linked again), so the producer's going is
    // watched here. PipeWire thread only.
    quint32 targetId = 0;
    // Set only when no node id was given, so onGlobal collects producers by name only in that
    // case.
    QByteArray targetName;
    std::vector<quint32> producers;
    // Reason for the last failed open, as error() returns it.
    QString error;
    // Single-shot; a successful open starts it and teardown stops it.
    QTimer linkTimer;

    // Owned by the PipeWire thread, read by the reader under the mutex.
    mutable std::mutex mutex;
    pw_buffer* held = nullptr; // the newest picture, kept from the producer
    QImage kept;               // the last picture, once its buffer went back
    // The negotiated picture size and a packed row length of width times 4, both set in
    // onParamChanged; stride is the fallback when a chunk reports none.
    QSize size;
    int stride = 0;
    // Counts every buffer with a picture, including ones dropped for a newer one in the same
    // batch.
    std::atomic<quint64> frames{0};
    // Changes only when a new buffer becomes held.
    std::atomic<quint64> generation{0};
    // True while a frameArrived is queued and not yet emitted.
    std::atomic<bool> notifyPending{false};
    std::atomic<bool> streamed{false};
    // Lets ended go out at most once per open; open clears it.
    std::atomic<bool> endSent{false};
    // Last valid cursor position from the cursor meta, in stream pixels, written by the PipeWire
    // thread without the mutex.
    std::atomic<bool> pointerValid{false};
    std::atomic<int> pointerX{0}, pointerY{0};

    // From the PipeWire thread: tell the reader once.
    void notifyFrame()
    {
        // exchange returns the previous value: if a notification is already queued, it covers this
        // frame too.
        if (notifyPending.exchange(true))
            return;
        QMetaObject::invokeMethod(
            q,
            [this] {
                // Cleared before emitting, so a frame that arrives while the slot runs queues a
                // fresh notification.
                notifyPending = false;
                emit q->frameArrived();
            },
            Qt::QueuedConnection);
    }

    void sendEnded(const QString& why)
    {
        // Only the first reason is reported; later failures within the same open are dropped.
        if (endSent.exchange(true))
            return;
        QMetaObject::invokeMethod(q, [this, why] { emit q->ended(why); }, Qt::QueuedConnection);
    }

    // Reaching the streaming state marks the link as made for the link timer; an error, or a fall
    // back to unconnected, reports the end.
    static void onStateChanged(void* data, pw_stream_state old, pw_stream_state state, const char* err)
    {
        auto* self = static_cast<Impl*>(data);
        if (state == PW_STREAM_STATE_STREAMING) {
            self->streamed = true;
        } else if (state == PW_STREAM_STATE_ERROR) {
            self->sendEnded(QStringLiteral("The screen's stream failed: %1").arg(QString::fromUtf8(err ? err : "unknown error")));
        } else if (state == PW_STREAM_STATE_UNCONNECTED && old != PW_STREAM_STATE_UNCONNECTED) {
            self->sendEnded(QStringLiteral("The screen's stream was closed."));
        }
    }

    // On a negotiated raw video format, records the size and a packed stride, then answers with
    // buffer and meta requirements sized for that format.
    static void onParamChanged(void* data, uint32_t id, const spa_pod* param)
    {
        auto* self = static_cast<Impl*>(data);
        if (id != SPA_PARAM_Format || !param)
            return;
        uint32_t mediaType = 0, mediaSubtype = 0;
        if (spa_format_parse(param, &mediaType, &mediaSubtype) < 0 || mediaType != SPA_MEDIA_TYPE_video ||
            mediaSubtype != SPA_MEDIA_SUBTYPE_raw)
            return;
        spa_video_info_raw info{};
        if (spa_format_video_raw_parse(param, &info) < 0)
            return;
        // Only the two 4-byte formats offered at open are read; any other negotiated format ends
        // the stream.
        if (info.format != SPA_VIDEO_FORMAT_BGRx && info.format != SPA_VIDEO_FORMAT_BGRA) {
            self->sendEnded(QStringLiteral("The screen's stream offers no picture format Mirovex reads."));
            return;
        }
        {
            std::lock_guard lock(self->mutex);
            self->size = QSize(int(info.size.width), int(info.size.height));
            // A width of 1920 gives a stride of 7680 bytes.
            self->stride = int(info.size.width) * 4;
        }
        const int stride = int(info.size.width) * 4;
        uint8_t buffer[1024];
        spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
        // Three params answer the format: buffers, 8 preferred and 3 to 16, each one block of
        // stride times height bytes (7680 x 1080 = 8294400 for 1920x1080); a header meta; and a
        // cursor meta.
        const spa_pod* params[3];
        // Shared memory only: the picture is read by the processor, and a
        // GPU buffer would have to be mapped and converted first.
        params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &b, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
            SPA_POD_CHOICE_RANGE_Int(8, 3, 16), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1), SPA_PARAM_BUFFERS_size,
            SPA_POD_Int(stride * int(info.size.height)), SPA_PARAM_BUFFERS_stride, SPA_POD_Int(stride),
            SPA_PARAM_BUFFERS_dataType, SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr))));
        params[1] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Header),
            SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_header))));
        // Cursor meta sized for a 64x64 picture by preference, from 1x1 up to kCursorSide squared,
        // so a producer's larger pointer picture still fits.
        params[2] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Cursor),
            SPA_PARAM_META_size,
            SPA_POD_CHOICE_RANGE_Int(int(cursorMetaSize(64)), int(cursorMetaSize(1)), int(cursorMetaSize(kCursorSide)))));
        pw_stream_update_params(self->stream, params, 3);
    }

    // Only the held buffer matters here: readers copy from it, so its picture must survive the
    // producer taking it back.
    static void onRemoveBuffer(void* data, pw_buffer* buffer)
    {
        auto* self = static_cast<Impl*>(data);
        std::lock_guard lock(self->mutex);
        if (self->held != buffer)
            return;
        // The producer takes its buffers back when it goes away or changes
        // the format: the last picture is kept as a copy of our own.
        self->kept = QImage(self->size, QImage::Format_RGB32);
        if (!self->copyHeld(QRect(QPoint(0, 0), self->size), self->kept.bits(), self->kept.bytesPerLine()))
            self->kept = QImage();
        self->held = nullptr;
    }

    // Under the mutex.
    bool copyHeld(const QRect& rect, uchar* dst, qsizetype dstStride) const
    {
        // Reads from held when there is one, else from kept, and returns false only when neither
        // exists; any part of rect outside the readable picture comes out as zero bytes.
        const uchar* src = nullptr;
        int srcStride = 0;
        QRect picture;
        if (held) {
            const spa_data& data = held->buffer->datas[0];
            // A chunk stride of zero or less falls back to the packed stride from the format.
            srcStride = data.chunk->stride > 0 ? data.chunk->stride : stride;
            // The offset is wrapped into maxsize (1 when maxsize is 0), so it is always below
            // maxsize.
            const std::size_t offset = std::size_t(data.chunk->offset) % std::max<std::size_t>(data.maxsize, 1);
            src = static_cast<const uchar*>(data.data) + offset;
            // Only whole lines that the chunk really holds are read.
            const int lines = srcStride > 0
                                  ? int(std::min<std::size_t>(data.chunk->size, data.maxsize - offset) / std::size_t(srcStride))
                                  : 0;
            // The readable picture is the format size clipped to the chunk's pixels per row and
            // its whole lines; a chunk of 7680000 bytes at stride 7680 gives 1000 lines, so rows
            // from 1000 down of a 1080-line picture read as zeros.
            picture = QRect(QPoint(0, 0), size).intersected(QRect(0, 0, srcStride / 4, lines));
        } else if (!kept.isNull()) {
            src = kept.constBits();
            srcStride = int(kept.bytesPerLine());
            picture = kept.rect();
        } else {
            return false;
        }
        const QRect part = rect.intersected(picture);
        const std::size_t rowBytes = std::size_t(rect.width()) * 4;
        // Zeroing is done only when rect reaches outside the picture: every row of rect is
        // cleared, then the covered part is copied over it.
        if (part != rect)
            for (int y = 0; y < rect.height(); ++y)
                std::memset(dst + qsizetype(y) * dstStride, 0, rowBytes);
        if (part.isEmpty())
            return true;
        // at is the part's offset inside dst: rect at (-10, 0) with part at (0, 0) gives at = (10,
        // 0), so each row's copy starts 40 bytes in.
        const QPoint at = part.topLeft() - rect.topLeft();
        for (int y = 0; y < part.height(); ++y)
            std::memcpy(dst + qsizetype(at.y() + y) * dstStride + at.x() * 4,
                        src + std::size_t(part.y() + y) * std::size_t(srcStride) + std::size_t(part.x()) * 4,
                        std::size_t(part.width()) * 4);
        return true;
    }

    // Drains every queued buffer: cursor meta updates the pointer, buffers without a usable
    // picture go straight back, and among the pictures only the newest is kept.
    static void onProcess(void* data)
    {
        auto* self = static_cast<Impl*>(data);
        pw_buffer* newest = nullptr;
        bool pointerNews = false;
        while (pw_buffer* b = pw_stream_dequeue_buffer(self->stream)) {
            spa_buffer* sb = b->buffer;
            if (auto* cursor = static_cast<spa_meta_cursor*>(spa_buffer_find_meta_data(sb, SPA_META_Cursor, sizeof(spa_meta_cursor)))) {
                // Id 0: no news about the pointer in this buffer.
                if (spa_meta_cursor_is_valid(cursor) &&
                    (!self->pointerValid || self->pointerX != cursor->position.x || self->pointerY != cursor->position.y)) {
                    self->pointerX = cursor->position.x;
                    self->pointerY = cursor->position.y;
                    self->pointerValid = true;
                    pointerNews = true;
                }
            }
            const spa_data& d = sb->datas[0];
            // A buffer with only the pointer's news carries no picture.
            const bool picture = sb->n_datas > 0 && d.data && d.chunk && d.chunk->size > 0 &&
                                 !(d.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED);
            if (!picture) {
                pw_stream_queue_buffer(self->stream, b);
                continue;
            }
            // The newest wins: an older one goes back unread.
            if (newest)
                pw_stream_queue_buffer(self->stream, newest);
            newest = b;
            ++self->frames;
        }
        if (!newest) {
            // The pointer moved over a still picture.
            if (pointerNews)
                self->notifyFrame();
            return;
        }
        // held is swapped under the mutex and the old buffer is returned after unlocking; kept is
        // dropped because the held buffer is newer.
        pw_buffer* old = nullptr;
        {
            std::lock_guard lock(self->mutex);
            old = self->held;
            self->held = newest;
            self->kept = QImage();
            ++self->generation;
        }
        if (old)
            pw_stream_queue_buffer(self->stream, old);
        self->notifyFrame();
    }

    // Runs for each registry object: when a name was asked for, every node whose node name equals
    // it is recorded as a producer, so several nodes with the same name all count.
    static void onGlobal(void* data, uint32_t id, uint32_t /*permissions*/, const char* type, uint32_t /*version*/,
                         const spa_dict* props)
    {
        auto* self = static_cast<Impl*>(data);
        if (self->targetName.isEmpty() || std::strcmp(type, PW_TYPE_INTERFACE_Node) != 0 || !props)
            return;
        const char* name = spa_dict_lookup(props, PW_KEY_NODE_NAME);
        if (name && self->targetName == name)
            self->producers.push_back(id);
    }

    // A removed object ends the stream if it is the id asked for or any producer recorded by name;
    // other removals are ignored.
    static void onGlobalRemove(void* data, uint32_t id)
    {
        auto* self = static_cast<Impl*>(data);
        const bool producer = id == self->targetId ||
                              std::find(self->producers.begin(), self->producers.end(), id) != self->producers.end();
        // The desktop ended the share, or the source closed.
        if (producer)
            self->sendEnded(QStringLiteral("The screen's stream ended: its source went away."));
    }

    // Only errors on the core object end the stream: -EPIPE means the connection closed, and any
    // other code reports PipeWire's message.
    static void onCoreError(void* data, uint32_t id, int /*seq*/, int res, const char* message)
    {
        auto* self = static_cast<Impl*>(data);
        if (id == PW_ID_CORE && res == -EPIPE)
            self->sendEnded(QStringLiteral("The connection to PipeWire was closed."));
        else if (id == PW_ID_CORE)
            self->sendEnded(QStringLiteral("PipeWire failed: %1").arg(QString::fromUtf8(message ? message : "")));
    }

    // Stops the timer and the loop first, so no callback runs while held and kept are cleared and
    // objects are destroyed; hooks go before their proxies, and the loop goes last. Each step
    // checks its pointer, so teardown after a partial open or a previous close does only what is
    // left.
    void teardown()
    {
        linkTimer.stop();
        if (loop)
            pw_thread_loop_stop(loop);
        {
            std::lock_guard lock(mutex);
            held = nullptr;
            kept = QImage();
            size = QSize();
        }
        if (stream) {
            spa_hook_remove(&streamListener);
            pw_stream_destroy(stream);
            stream = nullptr;
        }
        if (registry) {
            spa_hook_remove(&registryListener);
            pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry));
            registry = nullptr;
        }
        producers.clear();
        targetId = 0;
        targetName.clear();
        if (core) {
            spa_hook_remove(&coreListener);
            pw_core_disconnect(core);
            core = nullptr;
        }
        if (context) {
            pw_context_destroy(context);
            context = nullptr;
        }
        if (loop) {
            pw_thread_loop_destroy(loop);
            loop = nullptr;
        }
        // Reset for the next open; endSent and frames are reset by open instead.
        streamed = false;
        notifyPending = false;
        pointerValid = false;
    }
};

namespace {
// Event tables built once with only the callbacks used; the rest stay null from
// value-initialisation.
const pw_stream_events kStreamEvents = [] {
    pw_stream_events e{};
    e.version = PW_VERSION_STREAM_EVENTS;
    e.state_changed = &PipeWireStream::Impl::onStateChanged;
    e.param_changed = &PipeWireStream::Impl::onParamChanged;
    e.remove_buffer = &PipeWireStream::Impl::onRemoveBuffer;
    e.process = &PipeWireStream::Impl::onProcess;
    return e;
}();
const pw_registry_events kRegistryEvents = [] {
    pw_registry_events e{};
    e.version = PW_VERSION_REGISTRY_EVENTS;
    e.global = &PipeWireStream::Impl::onGlobal;
    e.global_remove = &PipeWireStream::Impl::onGlobalRemove;
    return e;
}();
const pw_core_events kCoreEvents = [] {
    pw_core_events e{};
    e.version = PW_VERSION_CORE_EVENTS;
    e.error = &PipeWireStream::Impl::onCoreError;
    return e;
}();
} // namespace

PipeWireStream::PipeWireStream(QObject* parent) : QObject(parent), d(std::make_unique<Impl>())
{
    d->q = this;
    d->linkTimer.setSingleShot(true);
    d->linkTimer.setInterval(kLinkTimeoutMs);
    // Ends the stream only if it never reached the streaming state and no picture arrived; a
    // stream that streamed but delivered no frame stays open.
    connect(&d->linkTimer, &QTimer::timeout, this, [this] {
        if (!d->streamed && d->frames == 0)
            d->sendEnded(QStringLiteral("The screen's stream did not start."));
    });
}

PipeWireStream::~PipeWireStream() { close(); }

// Closes any previous stream, then creates the loop, context, core, registry and stream in that
// order; each failure sets error, tears down what exists and returns false. fd is closed here on
// the two failures that come before any connection is tried.
bool PipeWireStream::open(int fd, quint32 node, const QString& nodeName)
{
    close();
    d->error.clear();
    d->endSent = false;
    d->frames = 0;
    pw_init(nullptr, nullptr);
    d->loop = pw_thread_loop_new("mirovex-cast", nullptr);
    if (!d->loop) {
        if (fd >= 0)
            ::close(fd);
        d->error = QStringLiteral("PipeWire could not start a thread.");
        return false;
    }
    d->context = pw_context_new(pw_thread_loop_get_loop(d->loop), nullptr, 0);
    if (!d->context) {
        if (fd >= 0)
            ::close(fd);
        d->error = QStringLiteral("PipeWire could not be set up.");
        d->teardown();
        return false;
    }
    // The loop lock is held while objects are created and listeners added, and released before the
    // loop thread starts.
    pw_thread_loop_lock(d->loop);
    d->core = fd >= 0 ? pw_context_connect_fd(d->context, fd, nullptr, 0) : pw_context_connect(d->context, nullptr, 0);
    if (!d->core) {
        pw_thread_loop_unlock(d->loop);
        d->error = QStringLiteral("PipeWire is not running.");
        d->teardown();
        return false;
    }
    pw_core_add_listener(d->core, &d->coreListener, &kCoreEvents, d.get());
    d->targetId = node;
    // With node 0 the stream targets by name; a nonzero id ignores nodeName.
    d->targetName = node == 0 ? nodeName.toUtf8() : QByteArray();
    d->registry = pw_core_get_registry(d->core, PW_VERSION_REGISTRY, 0);
    if (d->registry)
        pw_registry_add_listener(d->registry, &d->registryListener, &kRegistryEvents, d.get());

    pw_properties* props = pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                             PW_KEY_MEDIA_ROLE, "Screen", nullptr);
    if (node == 0 && !nodeName.isEmpty())
        pw_properties_set(props, PW_KEY_TARGET_OBJECT, nodeName.toUtf8().constData());
    d->stream = pw_stream_new(d->core, "Mirovex", props);
    if (!d->stream) {
        pw_thread_loop_unlock(d->loop);
        d->error = QStringLiteral("PipeWire refused the stream.");
        d->teardown();
        return false;
    }
    pw_stream_add_listener(d->stream, &d->streamListener, &kStreamEvents, d.get());

    uint8_t buffer[1024];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    spa_rectangle defSize = SPA_RECTANGLE(1920, 1080), minSize = SPA_RECTANGLE(1, 1),
                  maxSize = SPA_RECTANGLE(16384, 16384);
    spa_fraction defRate = SPA_FRACTION(60, 1), minRate = SPA_FRACTION(0, 1), maxRate = SPA_FRACTION(1000, 1);
    // The formats by name: a stream that takes any format never links.
    const spa_pod* params[1];
    // Offers BGRx as the default with BGRx and BGRA as choices, any size from 1x1 to 16384x16384
    // (default 1920x1080) and a rate from 0 to 1000 (default 60).
    params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
        SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
        SPA_POD_CHOICE_ENUM_Id(3, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA),
        SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&defSize, &minSize, &maxSize),
        SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(&defRate, &minRate, &maxRate)));
    // With only a name, the stream connects to any node and relies on the target object property
    // set above; mapped buffers give onProcess a CPU pointer in data.
    const uint32_t target = node != 0 ? node : PW_ID_ANY;
    const int res = pw_stream_connect(d->stream, PW_DIRECTION_INPUT, target,
                                      pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS),
                                      params, 1);
    if (res < 0) {
        pw_thread_loop_unlock(d->loop);
        d->error = QStringLiteral("PipeWire refused the stream: %1").arg(QString::fromUtf8(strerror(-res)));
        d->teardown();
        return false;
    }
    pw_thread_loop_unlock(d->loop);
    if (pw_thread_loop_start(d->loop) < 0) {
        d->error = QStringLiteral("PipeWire could not start a thread.");
        d->teardown();
        return false;
    }
    // The timer starts only once the thread is running, so a failed start never leaves it armed.
    d->linkTimer.start();
    return true;
}

void PipeWireStream::close() { d->teardown(); }
void PipeWireStream::setLinkTimeout(int ms) { d->linkTimer.setInterval(ms); }

bool PipeWireStream::isOpen() const { return d->stream != nullptr; }
QString PipeWireStream::error() const { return d->error; }
quint64 PipeWireStream::framesReceived() const { return d->frames; }
quint64 PipeWireStream::generation() const { return d->generation; }

QSize PipeWireStream::frameSize() const
{
    std::lock_guard lock(d->mutex);
    return d->size;
}

// Yields false, leaving at untouched, before any valid cursor meta or when the position lies
// outside the current frame size.
bool PipeWireStream::pointer(QPoint* at) const
{
    if (!d->pointerValid)
        return false;
    const QPoint p(d->pointerX, d->pointerY);
    std::lock_guard lock(d->mutex);
    if (!QRect(QPoint(0, 0), d->size).contains(p))
        return false;
    *at = p;
    return true;
}

bool PipeWireStream::copy(const QRect& rect, uchar* dst, qsizetype dstStride) const
{
    std::lock_guard lock(d->mutex);
    return d->copyHeld(rect, dst, dstStride);
}

// Copies the whole current picture into a new RGB32 image; an empty size or nothing to copy yields
// a null image. frameSize and copy each take the mutex separately.
QImage PipeWireStream::snapshot() const
{
    const QSize size = frameSize();
    if (size.isEmpty())
        return {};
    QImage out(size, QImage::Format_RGB32);
    if (!copy(out.rect(), out.bits(), out.bytesPerLine()))
        return {};
    return out;
}

} // namespace mirovex::platform
