/*
 * Grabs screen pixels into one reused buffer owned by Impl. The constructor connects to the X
 * display, checks that the root's pixel layout equals Format_RGB32 and probes for MIT-SHM. frame()
 * sizes the buffer through allocate(), which prefers a SysV segment attached to the server and
 * otherwise falls back to malloc. capture() fills the whole frame, either from a PipeWireStream
 * set with setStream() or from the root. captureParts() refreshes chosen rectangles of the frame
 * the last capture left, and sends all its requests before reading any reply.
 */
#include "platform/screencapture.h"

#include "platform/pipewirestream.h"

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace mirovex::platform {

namespace {
// Deleter for xcb replies and errors, which are allocated with malloc and released with free.
struct Free {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, Free>;
} // namespace

// XOR with 0x00FFFFFF flips the three colour bytes and keeps the top byte, e.g. 0x00102030 becomes
// 0x00EFDFCF. target_clones builds an AVX2 version and a default version, and the CPU picks
// between them at load time.
__attribute__((target_clones("avx2", "default"))) void invertPixels(uint32_t* pixels, qsizetype count)
{
    for (qsizetype i = 0; i < count; ++i)
        pixels[i] ^= 0x00FFFFFFu;
}

// State shared by every ScreenCapture call. memory, capacity, shmId and seg describe the single
// buffer that image points into, so image has to be dropped before memory is freed, as release()
// does.
struct ScreenCapture::Impl {
    xcb_connection_t* conn = nullptr;
    xcb_window_t root = 0;
    QSize rootSize;
    QString error;
    // Not owned; while it is set, capture() reads from it instead of the root.
    const PipeWireStream* stream = nullptr;
    // Where the stream's picture lies on the root; capture() shifts the requested rectangle by its
    // top-left corner.
    QRect streamPlace;
    bool formatOk = false;
    bool shm = false;

    // The frame buffer: a shared segment when the server has MIT-SHM, else
    // plain memory.
    uchar* memory = nullptr;
    // The bytes available at memory; frame() reallocates only when a frame needs more than this.
    std::size_t capacity = 0;
    // -1 when memory came from malloc; release() uses it to choose between shmdt and free.
    int shmId = -1;
    // The server's id for the attached segment; 0 when no segment is attached.
    xcb_shm_seg_t seg = 0;
    QImage image;

    ~Impl()
    {
        release();
        if (conn)
            xcb_disconnect(conn);
    }

    void release()
    {
        // The image points into memory, so it is dropped before the memory goes.
        image = QImage();
        // The server is told to detach and the request is flushed, so that the request leaves
        // before our own mapping is removed.
        if (shm && seg) {
            xcb_shm_detach(conn, seg);
            xcb_flush(conn);
            seg = 0;
        }
        if (shmId >= 0) {
            shmdt(memory);
            shmId = -1;
        } else {
            std::free(memory);
        }
        memory = nullptr;
        capacity = 0;
    }

    // Replaces the buffer with one of `bytes` bytes. With shm, the segment is created, mapped here
    // and attached on the server. A failure at any stage undoes what was already done and turns
    // shm off for good, so later frames use GetImage into malloc'd memory. Returns false only when
    // malloc fails, and then no buffer is left.
    bool allocate(std::size_t bytes)
    {
        release();
        if (shm) {
            shmId = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
            if (shmId >= 0) {
                void* p = shmat(shmId, nullptr, 0);
                // shmat reports failure as (void*)-1, not as null.
                if (p != reinterpret_cast<void*>(-1)) {
                    memory = static_cast<uchar*>(p);
                    seg = xcb_generate_id(conn);
                    Reply<xcb_generic_error_t> err(xcb_request_check(conn, xcb_shm_attach_checked(conn, seg, uint32_t(shmId), 0)));
                    // Marked for removal at once: the kernel frees it when both
                    // sides have detached, also when this process crashes.
                    shmctl(shmId, IPC_RMID, nullptr);
                    if (!err) {
                        capacity = bytes;
                        return true;
                    }
                    seg = 0;
                    shmdt(memory);
                    memory = nullptr;
                } else {
                    shmctl(shmId, IPC_RMID, nullptr);
                }
                shmId = -1;
            }
            // The server cannot reach our segment (another host, a container):
            // plain requests work everywhere.
            shm = false;
        }
        // This point is reached either with shm off or after shm failed. The old buffer is already
        // released, so a failed malloc leaves memory null and capacity 0.
        memory = static_cast<uchar*>(std::malloc(bytes));
        if (!memory)
            return false;
        capacity = bytes;
        return true;
    }
};

ScreenCapture::ScreenCapture() : d(std::make_unique<Impl>())
{
    int screenNumber = 0;
    // screenNumber comes back from the screen part of $DISPLAY, and the roots iterator is walked
    // that many steps to reach it.
    d->conn = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(d->conn)) {
        d->error = QStringLiteral("cannot connect to the X display");
        return;
    }
    const xcb_setup_t* setup = xcb_get_setup(d->conn);
    auto it = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        d->error = QStringLiteral("the X display has no screen %1").arg(screenNumber);
        return;
    }
    const xcb_screen_t* screen = it.data;
    d->root = screen->root;
    d->rootSize = QSize(screen->width_in_pixels, screen->height_in_pixels);

    // The frame buffer is QImage's RGB32, which is what a 24-bit true-colour
    // root in 32-bit pixels, least significant byte first, sends as it is.
    int bpp = 0;
    // The bits per pixel of the pixmap format for the root's depth; when several formats match,
    // the last one wins.
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == screen->root_depth)
            bpp = f.data->bits_per_pixel;
    const xcb_visualtype_t* visual = nullptr;
    for (auto dp = xcb_screen_allowed_depths_iterator(screen); dp.rem; xcb_depth_next(&dp))
        for (auto v = xcb_depth_visuals_iterator(dp.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == screen->root_visual)
                visual = v.data;
    // Only 32-bit pixels with red, green and blue in the low three bytes, sent least significant
    // byte first, equal RGB32 byte for byte. The server's image can then land in the frame with no
    // conversion.
    d->formatOk = bpp == 32 && (screen->root_depth == 24 || screen->root_depth == 32) && visual
        && visual->red_mask == 0xff0000 && visual->green_mask == 0xff00 && visual->blue_mask == 0xff
        && setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    if (!d->formatOk) {
        d->error = QStringLiteral("the X display's pixel format (depth %1, %2 bits per pixel) cannot be captured")
                       .arg(screen->root_depth)
                       .arg(bpp);
        return;
    }

    Reply<xcb_shm_query_version_reply_t> shmVersion(
        xcb_shm_query_version_reply(d->conn, xcb_shm_query_version(d->conn), nullptr));
    // Any reply to the version query means the extension exists; allocate() may still turn shm off
    // later if attaching fails.
    d->shm = shmVersion != nullptr;
}

ScreenCapture::~ScreenCapture() = default;

void ScreenCapture::setStream(const PipeWireStream* stream, const QRect& place)
{
    d->stream = stream;
    d->streamPlace = place;
}

bool ScreenCapture::streaming() const { return d->stream != nullptr; }

bool ScreenCapture::ok() const
{
    // A stream counts as usable even when the X connection failed, because reading from it needs
    // no X requests.
    return d->stream || (d->error.isEmpty() && !xcb_connection_has_error(d->conn));
}
QString ScreenCapture::error() const { return d->error; }
bool ScreenCapture::usesSharedMemory() const { return d->shm; }
QSize ScreenCapture::rootSize() const { return d->rootSize; }

QImage& ScreenCapture::frame(QSize size)
{
    // Frames are at least 1x1, so an empty rectangle still gets a non-null image.
    size = size.expandedTo(QSize(1, 1));
    if (d->image.size() == size)
        return d->image;
    // Twice the frame: the parts of a partial copy land after the frame
    // first, since the server writes each part's rows packed.
    const std::size_t bytes = std::size_t(size.width()) * std::size_t(size.height()) * 4 * 2;
    // A buffer that is large enough is reused even when the size shrinks; only growth reallocates.
    // A failed allocation leaves a null image, which capture() reports as Transient.
    if (bytes > d->capacity && !d->allocate(bytes)) {
        d->image = QImage();
        return d->image;
    }
    // The stride is width*4 with no padding, which the row arithmetic in capture() and
    // captureParts() relies on.
    d->image = QImage(d->memory, size.width(), size.height(), size.width() * 4, QImage::Format_RGB32);
    return d->image;
}

ScreenCapture::Result ScreenCapture::capture(const QRect& rootRect, bool invert)
{
    if (!ok())
        return Result::Fatal;
    // May reallocate, so base is read only after this call.
    QImage& img = frame(rootRect.size());
    if (img.isNull())
        return Result::Transient;
    const int stride = img.width() * 4;
    uchar* base = d->memory;

    if (d->stream) {
        // The stream shows its display only: the rest of the rectangle is
        // black, as beyond the root.
        if (!d->stream->copy(rootRect.translated(-d->streamPlace.topLeft()), base, stride))
            return Result::Transient;
        if (invert)
            invertPixels(reinterpret_cast<uint32_t*>(base), qsizetype(img.width()) * img.height());
        return Result::Ok;
    }

    // The server refuses any request that reaches outside the root: copy the
    // part on it and paint the rest black.
    const QRect part = rootRect.intersected(QRect(QPoint(0, 0), d->rootSize));
    // The frame is cleared only when some of it lies off the root; otherwise the copy overwrites
    // every byte anyway.
    if (part != rootRect)
        std::memset(base, 0, std::size_t(stride) * std::size_t(img.height()));
    if (part.isEmpty())
        return Result::Ok;
    const QPoint at = part.topLeft() - rootRect.topLeft();
    uchar* dst = base + std::size_t(at.y()) * std::size_t(stride) + std::size_t(at.x()) * 4;
    const int rowBytes = part.width() * 4;

    if (d->shm) {
        // The server writes part.height() packed rows of rowBytes each, starting at dst's offset
        // in the segment.
        auto cookie = xcb_shm_get_image(d->conn, d->root, int16_t(part.x()), int16_t(part.y()), uint16_t(part.width()),
                                        uint16_t(part.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, d->seg,
                                        uint32_t(dst - base));
        xcb_generic_error_t* rawError = nullptr;
        Reply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(d->conn, cookie, &rawError));
        Reply<xcb_generic_error_t> error(rawError);
        // With no reply, a broken connection means the display is gone; any other error, such as a
        // refused request, costs only this frame.
        if (!reply)
            return xcb_connection_has_error(d->conn) ? Result::Fatal : Result::Transient;
        // The server wrote the rows packed; spread them to the frame's stride,
        // last first, as each moves to a place at or after its own.
        if (rowBytes != stride) {
            // Row 0 is already in place. Each later row moves from y*rowBytes to y*stride, which
            // is never before its source, so working from the last row down never overwrites a row
            // that has not yet moved. memmove covers rows whose old and new places overlap.
            for (int y = part.height() - 1; y > 0; --y)
                std::memmove(dst + std::size_t(y) * std::size_t(stride), dst + std::size_t(y) * std::size_t(rowBytes),
                             std::size_t(rowBytes));
            // What the packed rows left in the margins beside the part goes
            // back to black.
            const std::size_t left = std::size_t(at.x()) * 4;
            // Example: a stride of 1600 bytes, left of 400 and rowBytes of 800 give a right margin
            // of 400 bytes.
            const std::size_t right = std::size_t(stride) - left - std::size_t(rowBytes);
            for (int y = 0; y < part.height(); ++y) {
                uchar* row = dst + std::size_t(y) * std::size_t(stride);
                std::memset(row - left, 0, left);
                std::memset(row + rowBytes, 0, right);
            }
        }
    } else {
        auto cookie = xcb_get_image(d->conn, XCB_IMAGE_FORMAT_Z_PIXMAP, d->root, int16_t(part.x()), int16_t(part.y()),
                                    uint16_t(part.width()), uint16_t(part.height()), ~0u);
        xcb_generic_error_t* rawError = nullptr;
        Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(d->conn, cookie, &rawError));
        Reply<xcb_generic_error_t> error(rawError);
        if (!reply)
            return xcb_connection_has_error(d->conn) ? Result::Fatal : Result::Transient;
        // A reply with fewer bytes than the rows asked for fails this frame instead of being read
        // past its end.
        if (xcb_get_image_data_length(reply.get()) < rowBytes * part.height())
            return Result::Transient;
        const uint8_t* src = xcb_get_image_data(reply.get());
        // GetImage returns packed rows of rowBytes; each is copied to its own row of the frame.
        for (int y = 0; y < part.height(); ++y)
            std::memcpy(dst + std::size_t(y) * std::size_t(stride), src + std::size_t(y) * std::size_t(rowBytes),
                        std::size_t(rowBytes));
    }

    if (invert) {
        // When the part is the whole frame it is inverted in one run; otherwise it is inverted row
        // by row, so the black margins stay black.
        if (part == rootRect)
            invertPixels(reinterpret_cast<uint32_t*>(base), qsizetype(img.width()) * img.height());
        else
            for (int y = 0; y < part.height(); ++y)
                invertPixels(reinterpret_cast<uint32_t*>(dst + std::size_t(y) * std::size_t(stride)), part.width());
    }
    return Result::Ok;
}

// Falls back to a full capture() whenever the frame is not the one the last capture left: when a
// stream is set, when there is no image, when the size differs, or when the image no longer points
// into the buffer.
ScreenCapture::Result ScreenCapture::captureParts(const QRect& rootRect, const QVector<QRect>& parts, bool invert)
{
    if (!ok())
        return Result::Fatal;
    QImage& img = d->image;
    // A stream's new picture counts as changed everywhere.
    if (d->stream || img.isNull() || img.size() != rootRect.size() || img.constBits() != d->memory)
        return capture(rootRect, invert);
    const int stride = img.width() * 4;
    const std::size_t frameBytes = std::size_t(stride) * std::size_t(img.height());
    const QRect rootArea(QPoint(0, 0), d->rootSize);

    // One request per part: where the part lies in the frame, where the server is asked to write
    // it, and the cookie of whichever request kind was sent.
    struct Job {
        QRect part;         // in the frame
        std::size_t offset; // where the server writes it
        bool inPlace;       // whole rows: written straight into the frame
        xcb_shm_get_image_cookie_t shmCookie;
        xcb_get_image_cookie_t cookie;
    };
    std::vector<Job> jobs;
    jobs.reserve(std::size_t(parts.size()));
    // Scratch space starts right after the frame, in the second half that frame() reserves. Parts
    // that are not whole rows are written there packed, and are copied into place when their reply
    // arrives.
    std::size_t scratch = frameBytes;
    for (const QRect& p : parts) {
        // Off the root the frame is black from the whole copy and stays so.
        const QRect onRoot = p.intersected(img.rect()).translated(rootRect.topLeft()).intersected(rootArea);
        if (onRoot.isEmpty())
            continue;
        Job job{onRoot.translated(-rootRect.topLeft()), 0, false, {}, {}};
        // A part as wide as the frame has packed rows exactly the size of the frame's rows, so the
        // server can write it straight into its place.
        job.inPlace = job.part.width() == img.width();
        const std::size_t bytes = std::size_t(onRoot.width()) * std::size_t(onRoot.height()) * 4;
        if (job.inPlace) {
            job.offset = std::size_t(job.part.y()) * std::size_t(stride);
        } else {
            if (scratch + bytes > d->capacity) // overlapping parts: not worth sorting out
                return capture(rootRect, invert);
            job.offset = scratch;
            scratch += bytes;
        }
        // With shm, the offset tells the server where in the segment to write the part.
        if (d->shm)
            job.shmCookie = xcb_shm_get_image(d->conn, d->root, int16_t(onRoot.x()), int16_t(onRoot.y()),
                                              uint16_t(onRoot.width()), uint16_t(onRoot.height()), ~0u,
                                              XCB_IMAGE_FORMAT_Z_PIXMAP, d->seg, uint32_t(job.offset));
        else
            job.cookie = xcb_get_image(d->conn, XCB_IMAGE_FORMAT_Z_PIXMAP, d->root, int16_t(onRoot.x()),
                                       int16_t(onRoot.y()), uint16_t(onRoot.width()), uint16_t(onRoot.height()), ~0u);
        jobs.push_back(job);
    }
    // Every request is on its way before the first answer is waited for.
    Result result = Result::Ok;
    // Replies are read in request order. A failed part records the result and the loop moves on,
    // so the other parts are still refreshed.
    for (const Job& job : jobs) {
        const std::size_t rowBytes = std::size_t(job.part.width()) * 4;
        uchar* dst = d->memory + std::size_t(job.part.y()) * std::size_t(stride) + std::size_t(job.part.x()) * 4;
        xcb_generic_error_t* rawError = nullptr;
        if (d->shm) {
            Reply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(d->conn, job.shmCookie, &rawError));
            Reply<xcb_generic_error_t> error(rawError);
            if (!reply) {
                result = xcb_connection_has_error(d->conn) ? Result::Fatal : Result::Transient;
                continue;
            }
            // In-place parts are already in the frame; the others are copied out of their packed
            // scratch rows.
            if (!job.inPlace)
                for (int y = 0; y < job.part.height(); ++y)
                    std::memcpy(dst + std::size_t(y) * std::size_t(stride),
                                d->memory + job.offset + std::size_t(y) * rowBytes, rowBytes);
        } else {
            Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(d->conn, job.cookie, &rawError));
            Reply<xcb_generic_error_t> error(rawError);
            if (!reply || std::size_t(xcb_get_image_data_length(reply.get())) < rowBytes * std::size_t(job.part.height())) {
                // A short reply, or an error on a live connection, is Transient; only a missing
                // reply on a broken connection is Fatal.
                result = reply || !xcb_connection_has_error(d->conn) ? Result::Transient : Result::Fatal;
                continue;
            }
            const uint8_t* src = xcb_get_image_data(reply.get());
            for (int y = 0; y < job.part.height(); ++y)
                std::memcpy(dst + std::size_t(y) * std::size_t(stride), src + std::size_t(y) * rowBytes, rowBytes);
        }
        // Only the refreshed part is inverted; the rest of the frame is left as it is.
        if (invert)
            for (int y = 0; y < job.part.height(); ++y)
                invertPixels(reinterpret_cast<uint32_t*>(dst + std::size_t(y) * std::size_t(stride)), job.part.width());
    }
    // Ok only when every part succeeded; otherwise the kind of the last failure.
    return result;
}

} // namespace mirovex::platform
