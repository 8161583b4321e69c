/*
 * Holds the picture being edited and turns board-coordinate mouse events into calls on the current
 * Tool object, undo steps, a selection, a pending text and a pasted image being placed. press,
 * move and release map view points to picture points with the view scale, keep the Stroke record
 * and pass the point to the tool, which changes pixels through canvas() or writablePicture().
 * Changes here report their rectangle through addDirty, which the view drains with takeDirty.
 * Whole-picture commands go through changePicture, which replaces the picture only when the work
 * succeeds. onStateChanged tells the window about tool, selection and text changes.
 */
#include "display/editor/board.h"

#include "display/editor/boardgeometry.h"

#include "common/effects/imageeffects.h"

#include <QPainter>

#include <algorithm>
#include <cstring>
#include <random>

namespace mirovex::editor {

namespace {

// Copies the rows of `from` outside `keep` into `to` (same size): what lies
// outside a selection comes back from its snapshot.
void copyOutside(const QImage& from, QImage& to, QRect keep)
{
    // Four bytes per pixel: both images are Format_RGB32 and of one size. With width 10 and keep
    // spanning columns 3 to 5, a row inside keep copies pixels 0–2, then right = 6 copies pixels
    // 6–9, leaving 3–5 as they were.
    const int bpp = 4;
    for (int y = 0; y < to.height(); ++y) {
        const uchar* src = from.constScanLine(y);
        uchar* dst = to.scanLine(y);
        // Rows above or below the kept rectangle, and every row when it is empty, come whole from
        // the snapshot.
        if (y < keep.top() || y > keep.bottom() || keep.isEmpty()) {
            std::memcpy(dst, src, std::size_t(to.width()) * bpp);
            continue;
        }
        std::memcpy(dst, src, std::size_t(keep.left()) * bpp);
        const int right = keep.right() + 1;
        std::memcpy(dst + right * bpp, src + right * bpp, std::size_t(to.width() - right) * bpp);
    }
}

} // namespace

// The effects generator gets a 64-bit seed built from two 32-bit random_device draws, the first in
// the high half.
Board::Board(qint64 undoBudget)
    : undo_(undoBudget), tool_(makeTool(ToolId::None)),
      effectsRng_((quint64(std::random_device{}()) << 32) | std::random_device{}())
{
    // The generator sits behind a shared_ptr so the std::function stays copyable and its copies
    // draw from one state; each call gives a value in [0, 1).
    auto gen = std::make_shared<std::mt19937>(std::random_device{}());
    random_ = [gen] { return std::uniform_real_distribution<double>(0.0, 1.0)(*gen); };
}

Board::~Board() = default;

void Board::stateChanged()
{
    if (onStateChanged)
        onStateChanged();
}

void Board::start(const QImage& source)
{
    // The old stroke is cancelled against the old picture before that picture is replaced.
    endStroke();
    // Undo steps of the previous picture do not belong to the new one.
    undo_.clear();
    selection_ = {};
    placement_ = {};
    textState_ = TextState::None;
    drawOnce_ = false;
    // Shared with the source until the first change copies it.
    picture_ = source.isNull() ? QImage() : source.convertToFormat(QImage::Format_RGB32);
    // The whole new picture must be repainted; chooseTool below also fires stateChanged.
    addDirty(picture_.rect());
    chooseTool(ToolId::None);
}

void Board::replacePicture(const QImage& source)
{
    // A null source changes nothing, not even the tool or the selection.
    if (source.isNull())
        return;
    endStroke();
    selection_ = {};
    placement_ = {};
    picture_ = source.convertToFormat(QImage::Format_RGB32);
    addDirty(picture_.rect());
    chooseTool(ToolId::None);
}

void Board::chooseTool(ToolId id)
{
    // The old tool cancels its stroke before its object is destroyed by the assignment below.
    endStroke();
    toolId_ = id;
    tool_ = makeTool(id);
    // The slider takes the size remembered for the new tool; a tool without a size leaves the
    // slider where it was.
    if (ToolSettings::hasSize(id))
        size_ = toolSize(id);
    // Choosing Arrow pushes an undo step at once and forces a solid brush; Fill forces a solid
    // brush too.
    if (id == ToolId::Arrow) {
        pushUndo();
        brush_ = paint::BrushStyle::Solid;
    } else if (id == ToolId::Fill) {
        brush_ = paint::BrushStyle::Solid;
    }
    // Only Text waits for a press; any other tool drops a text that is placed but not committed.
    textState_ = id == ToolId::Text ? TextState::Waiting : TextState::None;
    // chooseTool clears a pending placement, so startPlacement must call it before setting
    // placement_.
    placement_ = {};
    stateChanged();
}

void Board::setSize(int size)
{
    // The value is clamped first and then stored under the current tool, whether or not that tool
    // has a size.
    size_ = std::clamp(size, ToolSettings::kMinSize, ToolSettings::kMaxSize);
    settings_.setSize(toolId_, size_);
}

void Board::setToolSize(ToolId id, int size)
{
    settings_.setSize(id, size);
    // The slider is read back from the settings, so it shows whatever value they kept.
    if (id == toolId_ && ToolSettings::hasSize(id))
        size_ = settings_.size(id);
}

void Board::setToolSettings(const ToolSettings& settings)
{
    settings_ = settings;
    if (ToolSettings::hasSize(toolId_))
        size_ = settings_.size(toolId_);
}

void Board::setArrowStyle(const paint::ArrowHeadStyle& style)
{
    settings_.setArrowLength(style.length);
    settings_.setArrowWidth(style.width);
    // Only the head count lives on the board; arrowStyle() combines it with the settings' length
    // and width.
    twoHeads_ = style.twoHeads;
}

QRgb Board::strokeColour() const
{
    // A stroke started with the right button uses the secondary colour; any other button uses the
    // primary.
    return stroke_.button == Qt::RightButton ? secondary_ : primary_;
}

QRgb Board::heldColour() const
{
    // The left button wins when both are held; with none held the stroke's starting button
    // decides.
    if (stroke_.held & Qt::LeftButton)
        return primary_;
    if (stroke_.held & Qt::RightButton)
        return secondary_;
    return strokeColour();
}

paint::RasterCanvas* Board::canvas()
{
    // The canvas is pointed at picture_ on each call, after the pixels have been made writable.
    if (!writablePicture())
        return nullptr;
    canvas_.setPicture(&picture_);
    return &canvas_;
}

QImage* Board::writablePicture()
{
    // Null when there is no picture or when the undo ring cannot give picture_ pixels of its own
    // before a write.
    if (picture_.isNull() || !undo_.makeWritable(picture_))
        return nullptr;
    return &picture_;
}

void Board::pushUndo()
{
    if (hasPicture())
        undo_.push(picture_);
}

void Board::takeSample(QPoint p)
{
    // A drag past the board maps outside the picture: nothing to sample.
    if (picture_.rect().contains(p))
        sample_ = picture_.pixel(p);
}

void Board::press(QPoint view, Qt::MouseButton button)
{
    if (!hasPicture())
        return;
    // A second button pressed during a stroke starts a new one: the old
    // one's preview goes first.
    endStroke();
    // With Draw Once down, each press first takes one undo step back, so the previous stroke
    // disappears and only the newest stays.
    if (drawOnce_)
        undo();
    // Under a selection no step is pushed per stroke: the step pushed when the selection began
    // covers them all.
    if (!selection_.active)
        pushUndo();
    pressView_ = view;
    // Board point times scale, rounded half to even: at scale 2, board (3, 5) becomes picture (6,
    // 10).
    const QPoint p = toPicture(view, scale_);
    stroke_.start = stroke_.end = p;
    status_ = pressStatus(p);
    stroke_.drawing = true;
    stroke_.button = button;
    stroke_.held = button;
    // The pick tool samples before its own press handler runs.
    if (toolId_ == ToolId::Pick)
        takeSample(p);
    tool_->press(*this, p);
}

void Board::move(QPoint view, Qt::MouseButtons held)
{
    if (!hasPicture())
        return;
    const QPoint p = toPicture(view, scale_);
    // Held buttons are tracked only during a stroke; hovering leaves the last stroke's record
    // alone.
    if (stroke_.drawing)
        stroke_.held = held;
    if (!stroke_.drawing) {
        status_ = hoverStatus(p);
    } else {
        // While drawing, the tool decides the status: the point alone, the span from the start
        // with its size, or the text unchanged.
        switch (tool_->status()) {
        case StrokeStatus::Point: status_ = pointStatus(p); break;
        case StrokeStatus::Span: status_ = spanStatus(stroke_.start, p); break;
        case StrokeStatus::Keep: break;
        }
    }
    if (toolId_ == ToolId::Pick)
        takeSample(p);
    // stroke_.end is updated after tool_->move, so during the call the tool still sees the
    // previous point in stroke().end.
    if (stroke_.drawing) {
        tool_->move(*this, p);
        stroke_.end = p;
    }
}

void Board::release(QPoint view, Qt::MouseButton button)
{
    // Only the release of the button that started the stroke ends it; other releases are ignored.
    if (!hasPicture() || !stroke_.drawing || button != stroke_.button)
        return;
    const QPoint p = toPicture(view, scale_);
    stroke_.held = Qt::NoButton;
    tool_->release(*this, p);
    stroke_.end = p;
    status_.clear();
    stroke_.drawing = false;
}

void Board::endStroke()
{
    if (!stroke_.drawing)
        return;
    // The tool is cancelled while drawing is still true, so it sees the stroke it is removing.
    tool_->cancel(*this);
    stroke_.drawing = false;
}

void Board::undo()
{
    endStroke();
    std::optional<QImage> previous = undo_.undo();
    // An empty ring leaves the picture, the selection and the dirty area as they were.
    if (!previous)
        return;
    // Measured before the move below leaves picture_ empty.
    const bool resized = previous->size() != picture_.size();
    // The current buffer goes back to the ring for reuse rather than being freed.
    undo_.recycle(std::move(picture_));
    picture_ = std::move(*previous);
    // A selection's snapshot of another size no longer fits the picture.
    if (resized && selection_.active)
        endSelection(false);
    addDirty(picture_.rect());
    stateChanged();
}

bool Board::setDrawOnce(bool down)
{
    // Going down without a picture returns false and leaves Draw Once up.
    if (down && !hasPicture())
        return drawOnce_ = false;
    // Only the change from up to down pushes a step, so a repeated down does not add another.
    if (down && !drawOnce_)
        pushUndo();
    drawOnce_ = down;
    stateChanged();
    return drawOnce_;
}

void Board::setSelecting(bool down)
{
    // Setting the state it already has, or going down without a picture, changes nothing.
    if (down == selection_.active || (down && !hasPicture()))
        return;
    if (down) {
        pushUndo();
        selection_ = {};
        selection_.active = true;
        // QImage is implicitly shared: the snapshot and the picture share pixels until either is
        // written.
        selection_.snapshot = picture_;
        chooseTool(ToolId::Select);
    } else {
        // Ending copies the snapshot back outside the rectangle, so only changes inside it stay.
        endSelection(true);
        chooseTool(ToolId::None);
    }
    addDirty(picture_.rect());
    stateChanged();
}

QImage Board::shownPicture() const
{
    // A snapshot of another size cannot be laid over the picture, so the picture is shown as it
    // is.
    if (!selection_.active || selection_.snapshot.size() != picture_.size())
        return picture_;
    QImage shown = picture_.copy();
    copyOutside(selection_.snapshot, shown, selection().intersected(shown.rect()));
    return shown;
}

QRect Board::selection() const
{
    if (!selection_.active)
        return {};
    const QPoint a = selection_.a, b = selection_.b;
    // Width and height are the plain differences, without the +1 of an inclusive span: a = (2, 3),
    // b = (7, 5) gives QRect(2, 3, 5, 2), whose right is 6 and bottom 4, so b's own column and row
    // lie outside.
    return QRect(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(a.x() - b.x()), std::abs(a.y() - b.y()));
}

void Board::endSelection(bool keepChanges)
{
    if (!selection_.active)
        return;
    // Skipped when the sizes differ or the picture cannot be made writable; the selection still
    // ends.
    if (keepChanges && selection_.snapshot.size() == picture_.size()) {
        if (QImage* pic = writablePicture())
            copyOutside(selection_.snapshot, *pic, selection().intersected(pic->rect()));
    }
    selection_ = {};
    addDirty(picture_.rect());
}

void Board::selectFrom(QPoint p)
{
    const QRect before = selection();
    selection_.dragging = true;
    selection_.a = selection_.b = p;
    // What was drawn outside the last rectangle stays from here on.
    selection_.snapshot = picture_;
    // The old rectangle grown by 2 clears its dashed outline; the new one starts as the single
    // pixel at p.
    addDirty(before.adjusted(-2, -2, 2, 2) | QRect(p, QSize(1, 1)));
}

void Board::selectTo(QPoint p)
{
    const QRect before = selection();
    selection_.b = p;
    // The outline is drawn in board pixels, each `scale` picture pixels wide: scale 3 gives a
    // margin of 7, scale 0.5 the minimum of 2.
    const int m = std::max(2, int(scale_ * 2) + 1);
    addDirty((before | selection()).adjusted(-m, -m, m, m));
}

void Board::selectEnd(QPoint p)
{
    selectTo(p);
    const QRect r = selection();
    // a and b are rewritten as top-left and top-left plus size: a = (7, 5), b = (2, 3) becomes a =
    // (2, 3), b = (7, 5), the same rectangle.
    selection_.a = r.topLeft();
    selection_.b = r.topLeft() + QPoint(r.width(), r.height());
    selection_.dragging = false;
    stateChanged();
}

void Board::placeText(const TextLabel& label, QPoint view)
{
    if (!hasPicture())
        return;
    // The step is pushed before the text appears; commitText draws without pushing another.
    pushUndo();
    text_ = label;
    textAt_ = view;
    textState_ = TextState::Placed;
    stateChanged();
}

void Board::commitText()
{
    if (textState_ != TextState::Placed)
        return;
    if (QImage* pic = writablePicture()) {
        // The stored position is in board coordinates and is mapped with the scale at commit time,
        // so a zoom change in between moves where the text lands.
        const QPoint at = toPicture(textAt_, scale_);
        addDirty(drawLabel(*pic, at, text_));
    }
    textState_ = TextState::None;
    // State and tool are reset even when the picture could not be written and nothing was drawn.
    chooseTool(ToolId::None);
}

void Board::startPlacement(const QImage& image)
{
    if (!hasPicture() || image.isNull())
        return;
    // Must come before placement_ is set, because chooseTool clears it.
    chooseTool(ToolId::None);
    placement_ = image.convertToFormat(QImage::Format_RGB32);
    stateChanged();
}

void Board::confirmPlacement(QRect panel)
{
    if (placement_.isNull())
        return;
    // The panel's 3-pixel frame: the image fills what is inside it.
    const QSize client = panel.size() - QSize(6, 6);
    // Panel size and position are board coordinates turned into picture pixels: a 106 × 56 panel
    // at (10, 20) with scale 2 gives client 100 × 50, size 200 × 100 and at = (22, 42).
    const QSize size(paint::roundEven(client.width() * scale_), paint::roundEven(client.height() * scale_));
    const QPoint at(paint::roundEven(panel.left() * scale_ + 2), paint::roundEven(panel.top() * scale_ + 2));
    // An empty size draws nothing, but the placement is still dropped below.
    QImage* pic = size.isEmpty() ? nullptr : writablePicture();
    if (pic) {
        const QImage scaled = placement_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The colour of the image's bottom-left pixel counts as transparent.
        const QRgb key = placement_.pixel(0, placement_.height() - 1);
        // Clipped to the picture, so rows and columns past its edge are skipped; every (x − at.x,
        // y − at.y) then lies inside `scaled`.
        const QRect area = QRect(at, size).intersected(pic->rect());
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const auto* src = reinterpret_cast<const QRgb*>(scaled.constScanLine(y - at.y()));
            auto* dst = reinterpret_cast<QRgb*>(pic->scanLine(y));
            for (int x = area.left(); x <= area.right(); ++x)
                if (src[x - at.x()] != key)
                    dst[x] = src[x - at.x()];
        }
        addDirty(area);
    }
    placement_ = {};
    stateChanged();
}

bool Board::changePicture(const std::function<bool(QImage&)>& work, bool undoStep)
{
    if (!hasPicture())
        return false;
    endStroke();
    // The work gets a picture sharing the pixels, which it copies as it
    // first writes: whatever it leaves half done when it fails never reaches
    // the picture.
    // Under a selection it works on the picture as the view shows it: what
    // was drawn outside the rectangle never comes back through a command.
    QImage result = shownPicture();
    // Failing work or a null result returns false with the picture and the undo steps untouched.
    if (!work(result) || result.isNull())
        return false;
    // Later pixel code (copyOutside, the placement loop) assumes 4-byte RGB32 rows.
    result = result.convertToFormat(QImage::Format_RGB32);
    // Measured before the picture's buffer is handed to the undo steps,
    // which may leave it empty: a picture put back at its own size keeps
    // the selection.
    const bool resized = result.size() != picture_.size();
    // With undoStep the old picture becomes an undo step; without it the old buffer is only
    // recycled and this change has no step of its own.
    if (undoStep)
        undo_.push(picture_);
    else
        undo_.recycle(std::move(picture_));
    picture_ = std::move(result);
    // A selection's snapshot of another size no longer fits the picture.
    if (resized && selection_.active)
        endSelection(false);
    addDirty(picture_.rect());
    stateChanged();
    return true;
}

bool Board::putPicture(const QImage& picture, bool undoStep)
{
    return changePicture(
        [&picture](QImage& img) {
            img = picture;
            return true;
        },
        undoStep);
}

bool Board::applyEffect(const QString& name, int p)
{
    // The board's generator is passed by reference, so a fixed seed from setEffectsSeed repeats
    // the same results.
    return changePicture([&](QImage& img) { return effects::applyEffect(img, name, p, effectsRng_); },
                         !selection_.active);
}

bool Board::flip(Qt::Orientation direction)
{
    return changePicture(
        [direction](QImage& img) {
            if (direction == Qt::Horizontal)
                effects::flipHorizontally(img);
            else
                effects::flipVertically(img);
            return true;
        },
        true);
}

QRect Board::takeDirty()
{
    // Clipped to the current picture and reset, so each change is reported once; a rectangle
    // wholly outside the picture comes back empty.
    const QRect d = dirty_.intersected(picture_.rect());
    dirty_ = {};
    return d;
}

} // namespace mirovex::editor
