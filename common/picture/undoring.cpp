/*
 * Keeps undo steps as QImages that share pixels with the edited picture, newest at the back of a
 * deque, with a running byte count that trim holds under the budget after push and setBudget.
 * Buffers from dropped steps, and those handed in through recycle, go into a short spare list.
 * makeWritable gives a shared picture its own pixels, taken first from a spare, then from the
 * buffer a worker thread is preparing, then from a fresh allocation. After each copy it starts
 * that worker on the next buffer. When memory runs out it drops steps until the copy fits.
 */
#include "common/picture/undoring.h"

#include <unistd.h>

#include <cstring>
#include <new>

namespace mirovex::picture {

namespace {
// Two spare buffers cover the picture being changed and the one an undo
// just replaced; more would only hold memory.
constexpr std::size_t kSpares = 2;
} // namespace

qint64 defaultUndoBudget()
{
    // sysconf gives -1 when it cannot tell, so either value at zero or below falls back to 1 GiB.
    // For example, 4,194,304 pages of 4096 bytes (16 GiB) give 4 GiB.
    const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page <= 0)
        return qint64(1) << 30;
    return qint64(pages) * qint64(page) / 4;
}

UndoRing::UndoRing(qint64 budgetBytes, int maxSteps)
    : allocate_([](QSize size, QImage::Format format) {
          // A failed allocation is turned into a null picture, so callers check isNull for both a
          // throw and a null result.
          try {
              return QImage(size, format);
          } catch (const std::bad_alloc&) {
              return QImage();
          }
      }),
      budget_(budgetBytes), maxSteps_(maxSteps < 1 ? 1 : maxSteps)
{
}

UndoRing::~UndoRing()
{
    settle();
}

void UndoRing::settle()
{
    // wait does not take the result, so a later takeSpare can still get the prepared buffer.
    if (pending_.valid())
        pending_.wait();
}

QImage UndoRing::takeSpare(QSize size, QImage::Format format)
{
    // Only a detached spare can be written without another copy. The match is removed from the
    // list, so it is handed out once.
    for (auto it = spare_.begin(); it != spare_.end(); ++it)
        if (it->size() == size && it->format() == format && it->isDetached()) {
            QImage found = std::move(*it);
            spare_.erase(it);
            return found;
        }
    // get blocks until the worker is done and leaves pending_ invalid, so the buffer is used once.
    // It may be null if the worker's allocation failed, and the caller then allocates.
    if (pending_.valid() && pendingSize_ == size && pendingFormat_ == format)
        return pending_.get();
    return {};
}

void UndoRing::prepareSpare(QSize size, QImage::Format format)
{
    for (const QImage& s : spare_)
        if (s.size() == size && s.format() == format)
            return;
    if (pending_.valid()) {
        if (pendingSize_ == size && pendingFormat_ == format)
            return;
        // Waits for the unwanted buffer and frees it, so only one worker runs at a time.
        pending_.get(); // another size: not wanted any more
    }
    pendingSize_ = size;
    pendingFormat_ = format;
    // The lambda holds its own copy of the allocator, so a later setAllocator does not affect a
    // buffer already being made.
    pending_ = std::async(std::launch::async, [size, format, allocate = allocate_] {
        QImage buffer = allocate(size, format);
        // Touching every page now is what makes the later copy cheap.
        if (!buffer.isNull())
            std::memset(buffer.bits(), 0, std::size_t(buffer.sizeInBytes()));
        return buffer;
    });
}

void UndoRing::setBudget(qint64 budgetBytes)
{
    budget_ = budgetBytes;
    trim();
}

void UndoRing::push(const QImage& picture)
{
    // Dropping before the push keeps count at most maxSteps.
    if (full())
        dropOldest();
    steps_.push_back(picture);
    bytes_ += picture.sizeInBytes();
    // trim stops at one step, so a single picture larger than the budget is still kept.
    trim();
}

std::optional<QImage> UndoRing::undo()
{
    if (steps_.empty())
        return std::nullopt;
    // The undone picture is returned rather than recycled. The caller may recycle the one it
    // replaces.
    QImage top = std::move(steps_.back());
    steps_.pop_back();
    bytes_ -= top.sizeInBytes();
    return top;
}

void UndoRing::clear()
{
    // Each step goes through dropOldest, so its buffer can become a spare; only the last kSpares
    // of them stay.
    while (!steps_.empty())
        dropOldest();
}

void UndoRing::dropOldest()
{
    QImage old = std::move(steps_.front());
    steps_.pop_front();
    bytes_ -= old.sizeInBytes();
    recycle(std::move(old));
}

void UndoRing::trim()
{
    // Never drops the last step, however far over the budget it is.
    while (steps_.size() > 1 && bytes_ > budget_)
        dropOldest();
}

void UndoRing::recycle(QImage&& picture)
{
    // Only a buffer nobody else holds can be written into later.
    if (picture.isNull() || !picture.isDetached())
        return;
    // The oldest spare gives way. With kSpares at 2, a third buffer evicts the first.
    if (spare_.size() >= kSpares)
        spare_.erase(spare_.begin());
    spare_.push_back(std::move(picture));
}

bool UndoRing::makeWritable(QImage& picture)
{
    // A null picture cannot be written (false). A detached one already owns its pixels (true, no
    // copy).
    if (picture.isNull() || picture.isDetached())
        return !picture.isNull();
    for (;;) {
        QImage target = takeSpare(picture.size(), picture.format());
        if (target.isNull())
            target = allocate_(picture.size(), picture.format());
        if (!target.isNull()) {
            const QImage& from = picture;
            // With equal strides the whole buffer is copied in one go. Otherwise each row is
            // copied up to the shorter stride.
            if (from.bytesPerLine() == target.bytesPerLine()) {
                std::memcpy(target.bits(), from.constBits(), std::size_t(from.sizeInBytes()));
            } else {
                const qsizetype bpl = std::min(from.bytesPerLine(), target.bytesPerLine());
                for (int y = 0; y < from.height(); ++y)
                    std::memcpy(target.scanLine(y), from.constScanLine(y), std::size_t(bpl));
            }
            // The assignment releases the reference to the shared pixels, which stay with the
            // step.
            picture = std::move(target);
            // The next step will want a buffer of this size too.
            if (!full() && bytes_ + picture.sizeInBytes() <= budget_)
                prepareSpare(picture.size(), picture.format());
            return true;
        }
        // Out of memory: older steps give their pixels back until the copy
        // fits, or until nothing shares the picture any more.
        spare_.clear();
        settle();
        if (pending_.valid())
            pending_.get();
        if (steps_.empty())
            return false;
        dropOldest();
        // A buffer dropOldest just recycled is freed too, leaving its memory for the next
        // allocation.
        spare_.clear();
        // If the dropped step was the last one sharing the pixels, no copy is needed any more.
        // With no steps left and still shared, false is returned with the picture unchanged.
        if (picture.isDetached())
            return true;
    }
}

} // namespace mirovex::picture
