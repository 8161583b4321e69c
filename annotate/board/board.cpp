#include "annotate/board/board.h"

#include "annotate/board/cursors.h"
#include "annotate/board/cutoutframe.h"
#include "annotate/board/passthrough.h"
#include "annotate/board/textlabel.h"
#include "common/settings/settingsfolder.h"
#include "common/ui/dialogs.h"
#include "common/ui/textdialog.h"
#include "platform/activewatch.h"
#include "platform/compositorwatch.h"
#include "platform/desktopstate.h"
#include "platform/inputcatcher.h"
#include "platform/windowshape.h"
#include "platform/windowstate.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTabletEvent>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

namespace mirovex::annotate {

namespace {
enum PointerKind { Press, Move, Release };

Qt::MouseButton qtButton(int x)
{
    switch (x) {
    case 1: return Qt::LeftButton;
    case 2: return Qt::MiddleButton;
    case 3: return Qt::RightButton;
    default: return Qt::NoButton;
    }
}
} // namespace

TfBoard::TfBoard() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TfBoard"));
    setWindowTitle(QStringLiteral("Mirovex Vidizizu"));
    // The visual is fixed when the native window is made: ARGB from the
    // start, so the board can be see-through whenever a compositor runs.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TabletTracking);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    winId();
    watch_ = std::make_unique<platform::CompositorWatch>();
    compositing_ = watch_->running();
    connect(watch_.get(), &platform::CompositorWatch::changed, this, [this](bool on) { setCompositing(on); });
    catcher_ = std::make_unique<platform::InputCatcher>([this](const platform::InputCatcher::Event& e) {
        const QPoint local = e.root - geometry().topLeft();
        const Qt::MouseButton b = qtButton(e.button);
        if (e.kind == platform::InputCatcher::Kind::Press && (e.button == 4 || e.button == 5)) {
            if (!desktopMode()) {
                zoomLevel_ = wheelZoom(zoomLevel_, e.button == 4);
                zoomAtPoint(local);
            }
            return;
        }
        if (e.button >= 4)
            return;
        Qt::MouseButtons held = e.buttons;
        if (e.kind == platform::InputCatcher::Kind::Press)
            held |= b;
        else if (e.kind == platform::InputCatcher::Kind::Release)
            held &= ~Qt::MouseButtons(b);
        const int kind = e.kind == platform::InputCatcher::Kind::Press  ? Press
                         : e.kind == platform::InputCatcher::Kind::Move ? Move
                                                                         : Release;
        pointer(kind, PointerEvent{local, b, held, std::nullopt}, e.root);
    });
    activeWatch_ = std::make_unique<platform::ActiveWindowWatch>();
    connect(activeWatch_.get(), &platform::ActiveWindowWatch::changed, this, &TfBoard::activeWindowChanged);
    passThrough_ = std::make_unique<TPassThrough>(&frame_);
    cutOut_ = std::make_unique<TfIzrez>();
    textLabel_ = new TextLabelWidget(this);
    connect(textLabel_, &TextLabelWidget::confirmed, this, &TfBoard::confirmText);
    connect(textLabel_, &TextLabelWidget::cancelled, this, &TfBoard::cancelText);
    connect(textLabel_, &TextLabelWidget::moved, this, [this] {
        updateInputCatcher();
        if (!compositing_)
            rebuildOutline();
    });
    setTool(PenTool);
}

TfBoard::~TfBoard() = default;

QWidget* TfBoard::passThrough() const { return passThrough_.get(); }

void TfBoard::updatePassThrough()
{
    // In Desktop mode the strokes show in the pass-through window, and the
    // board itself shows nothing (alpha or marker would count twice).
    if (isVisible() && desktopMode()) {
        if (!compositing_)
            platform::setWindowOutline(std::uint32_t(winId()), QRegion());
        passThrough_->showOver(geometry(), compositing_, outline_);
    } else {
        passThrough_->dismiss();
        if (!compositing_ && isVisible())
            platform::setWindowOutline(std::uint32_t(winId()), outline_);
    }
    update();
}

void TfBoard::showOver(const QRect& display)
{
    setGeometry(display);
    // The layers follow the board's display, whichever it is.
    model_.resize(display.size());
    if (frame_.size() != display.size()) {
        frame_ = QImage(display.size(), QImage::Format_ARGB32_Premultiplied);
        frame_.fill(Qt::transparent);
        model_.drewAll();
    }
    platform::keepOffTaskbar(windowHandle());
    show();
    applySeeThrough();
    raise();
    // Over a focused full-screen window only an activation request puts the
    // board above it (_NET_ACTIVE_WINDOW through the window manager).
    activateWindow();
    updateInputCatcher();
}

void TfBoard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateInputCatcher();
    updatePassThrough();
}

void TfBoard::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    catcher_->hide();
    passThrough_->dismiss();
    cutOut_->dismiss();
    cancelText();
}

void TfBoard::setTool(int code)
{
    const bool wasDesktop = desktopMode();
    // A label waiting for its confirm would keep every press from the new
    // tool: it goes, unless Text is chosen again.
    if (code != TextTool)
        cancelText();
    input_.setTool(code);
    // The tool's cursor shows as soon as it is chosen, not only at a press.
    setBoardCursor(toolCursor(code));
    // These tools never look through the zoom view.
    if (code == EraserTool || code == SelectAreaTool || code == DesktopTool || code == 2 || code == 9)
        resetZoom();
    const bool desktop = desktopMode();
    if (desktop != wasDesktop && windowHandle()) {
        // Flags of the QWindow change the input region in place; the widget's
        // window flags would make a new native window.
        windowHandle()->setFlag(Qt::WindowTransparentForInput, desktop);
        windowHandle()->setFlag(Qt::WindowDoesNotAcceptFocus, desktop);
        updateInputCatcher();
        if (!compositing_)
            rebuildOutline();
        updatePassThrough();
        if (!desktop && isVisible()) {
            // Back to drawing: the board comes above whatever the presenter
            // focused meanwhile (a full-screen presentation included).
            raise();
            platform::requestActivation(std::uint32_t(winId()));
        }
    }
    emit toolChanged(code);
}

void TfBoard::undo()
{
    if (model_.undo())
        showChanges();
}

void TfBoard::clearAll()
{
    model_.clearAll();
    showChanges();
}

void TfBoard::setGrid(bool on)
{
    if (grid_ == on)
        return;
    grid_ = on;
    if (!compositing_)
        rebuildOutline();
    update();
}

void TfBoard::setGridCells(QSize cell, QRgb colour)
{
    gridCell_ = cell;
    gridColour_ = colour & 0xFFFFFFu;
    if (grid_) {
        if (!compositing_)
            rebuildOutline();
        update();
    }
}

void TfBoard::setCompositing(bool on)
{
    compositing_ = on;
    applySeeThrough();
}

void TfBoard::applySeeThrough()
{
    if (!windowHandle())
        return;
    // Without a compositor alpha shows as black: the marker becomes opaque
    // and the window is cut to what is painted.
    model_.drewAll();
    bool whole = false;
    model_.takeDirty(&whole);
    compose(frame_, model_.drawing(), model_.marker(), frame_.rect(),
            compositing_ ? (model_.pageMode() ? 255 : kMarkerAlpha) : 255);
    if (compositing_) {
        outline_ = QRegion();
        platform::clearWindowOutline(std::uint32_t(winId()));
    } else {
        rebuildOutline();
    }
    updateInputCatcher();
    updatePassThrough();
}

void TfBoard::updateInputCatcher()
{
    // The catcher is needed only where X cuts input to the shape; a waiting
    // text label and its buttons take their presses themselves.
    catcher_->setHoles(textLabel_ ? textLabel_->area() : QRegion());
    if (isVisible() && !compositing_ && !desktopMode())
        catcher_->show(geometry(), windowHandle());
    else
        catcher_->hide();
}

QRegion TfBoard::overlayRegion() const
{
    QRegion r;
    if (grid_ && !desktopMode() && selection_.isNull())
        r += gridRegion(size(), gridCell_);
    if (zoomed_)
        r += rect();
    if (textLabel_)
        r += textLabel_->area();
    if (!selection_.isNull()) // the red frame, 3 pixels on the edge
        r += QRegion(selection_.adjusted(-2, -2, 2, 2)) - QRegion(selection_.adjusted(2, 2, -2, -2));
    return r;
}

void TfBoard::rebuildOutline()
{
    outline_ = paintedRegion(model_.drawing(), model_.marker(), rect()) + overlayRegion();
    if (desktopMode())
        passThrough_->setOutline(false, outline_);
    else
        platform::setWindowOutline(std::uint32_t(winId()), outline_);
}

void TfBoard::updateOutline(const QRect& area)
{
    const QRegion painted = paintedRegion(model_.drawing(), model_.marker(), area) + (overlayRegion() & area);
    outline_ = (outline_ - area) + painted;
    platform::updateWindowOutline(std::uint32_t(desktopMode() ? passThrough_->winId() : winId()), area, painted);
}

void TfBoard::showChanges()
{
    bool whole = false;
    const QRect dirty = model_.takeDirty(&whole);
    if (dirty.isEmpty())
        return;
    compose(frame_, model_.drawing(), model_.marker(), dirty,
            compositing_ ? (model_.pageMode() ? 255 : kMarkerAlpha) : 255);
    if (!compositing_) {
        if (whole)
            rebuildOutline();
        else
            updateOutline(dirty);
    }
    if (desktopMode())
        passThrough_->update(dirty);
    else if (!zoomed_)
        update(dirty);
}

void TfBoard::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    const QRect area = event->rect();
    if (desktopMode()) {
        p.fillRect(area, Qt::transparent);
        return;
    }
    if (zoomed_ && !zoomPicture_.isNull()) {
        paintZoomView(p, zoomPicture_, zoomView_, area);
        return;
    }
    p.drawImage(area.topLeft(), frame_, area);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    paintOverlays(p, area);
}

void TfBoard::paintOverlays(QPainter& p, const QRect& area)
{
    if (grid_ && !desktopMode() && selection_.isNull()) {
        p.setPen(QColor::fromRgb(gridColour_));
        for (int x = gridCell_.width(); x < width(); x += gridCell_.width())
            if (x >= area.left() && x <= area.right())
                p.drawLine(x, area.top(), x, area.bottom());
        for (int y = gridCell_.height(); y < height(); y += gridCell_.height())
            if (y >= area.top() && y <= area.bottom())
                p.drawLine(area.left(), y, area.right(), y);
    }
    if (!selection_.isNull()) {
        p.setPen(QPen(QColor::fromRgb(kSelectionRed), kSelectionWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRect(selection_);
    }
    input_.tool().paintOverlay(p, area);
}

void TfBoard::pointer(int kind, const PointerEvent& e, QPoint global)
{
    switch (kind) {
    case Press:
        if (zoomed_) {
            // A click on the zoom view away from the last one ends the zoom.
            if (e.button == Qt::LeftButton) {
                const QPoint d = e.at - lastZoomClick_;
                const bool far = std::abs(d.x()) > 10 || std::abs(d.y()) > 10;
                const bool first = lastZoomClick_.x() == -1000000;
                lastZoomClick_ = e.at;
                if (far && !first)
                    resetZoom();
            }
            return;
        }
        takeFocusBack();
        input_.press(*this, *hooks_, e, global);
        break;
    case Move: input_.move(*this, e); break;
    case Release:
        input_.release(*this, e);
        // What a press showed (spraying, the marker on a page) gives way to
        // the tool's own cursor.
        setBoardCursor(toolCursor(model_.tool()));
        break;
    }
    showChanges();
}

void TfBoard::mousePressEvent(QMouseEvent* event)
{
    pointer(Press, PointerEvent{event->position().toPoint(), event->button(), event->buttons(), std::nullopt},
            event->globalPosition().toPoint());
}

void TfBoard::mouseMoveEvent(QMouseEvent* event)
{
    pointer(Move, PointerEvent{event->position().toPoint(), Qt::NoButton, event->buttons(), std::nullopt}, {});
}

void TfBoard::mouseReleaseEvent(QMouseEvent* event)
{
    pointer(Release, PointerEvent{event->position().toPoint(), event->button(), event->buttons(), std::nullopt}, {});
}

void TfBoard::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (zoomed_) {
        resetZoom();
        return;
    }
    hooks_->toolbarToFront();
    // The second press of a double click is a press like any other.
    mousePressEvent(event);
}

void TfBoard::wheelEvent(QWheelEvent* event)
{
    if (desktopMode() || event->angleDelta().y() == 0)
        return;
    zoomLevel_ = wheelZoom(zoomLevel_, event->angleDelta().y() > 0);
    zoomAtPoint(event->position().toPoint());
}

void TfBoard::tabletEvent(QTabletEvent* event)
{
    // Pen, freehand arrow and marker draw with the pen's pressure; the rest
    // take the mouse events Qt makes of the tablet's.
    if (!input_.tool().takesTablet() || zoomed_) {
        event->ignore();
        return;
    }
    const PointerEvent e{event->position().toPoint(), event->button(), event->buttons(), event->pressure()};
    switch (event->type()) {
    case QEvent::TabletPress: pointer(Press, e, event->globalPosition().toPoint()); break;
    case QEvent::TabletMove: pointer(Move, e, {}); break;
    case QEvent::TabletRelease: pointer(Release, e, {}); break;
    default: break;
    }
    event->accept();
}

void TfBoard::zoomAtPoint(QPoint at)
{
    const int code = model_.tool();
    if (code == EraserTool || code == SelectAreaTool || code == DesktopTool || code == 2 || code == 9) {
        resetZoom();
        return;
    }
    if (!isVisible())
        return;
    const int level = roundHalfUp(zoomLevel_);
    if (level <= 10 && zoomed_) {
        resetZoom();
        return;
    }
    if (level < 11)
        return;
    if (!zoomed_) {
        // The screen is taken once, when the zoom starts; the view scales
        // that picture.
        zoomPicture_ = captureScreen ? captureScreen(geometry()) : QImage();
        if (zoomPicture_.isNull()) {
            zoomLevel_ = 10.0;
            return;
        }
        // A key-coloured desktop pixel must not turn see-through.
        zoomPicture_ = zoomPicture_.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < zoomPicture_.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(zoomPicture_.scanLine(y));
            for (int x = 0; x < zoomPicture_.width(); ++x)
                if (isKey(row[x]))
                    row[x] = 0xFF000000u | toolPixel(kNearKeyColour);
        }
        zoomed_ = true;
        input_.setBlocked(true);
        lastZoomClick_ = QPoint(-1000000, -1000000);
        if (zoomLevel_ < 11.0)
            zoomLevel_ = 11.0;
        if (!compositing_)
            rebuildOutline();
    }
    zoomView_ = zoomAt(zoomLevel_, at);
    update();
}

void TfBoard::resetZoom()
{
    zoomLevel_ = 10.0;
    zoomView_ = ZoomView{};
    if (!zoomed_)
        return;
    zoomed_ = false;
    zoomPicture_ = QImage();
    input_.setBlocked(false);
    if (!compositing_)
        rebuildOutline();
    update();
}

void TfBoard::openBlankPage(QRgb colour)
{
    model_.openPage(colour);
    applySeeThrough();
}

QImage TfBoard::freezeDesktop()
{
    // The board's own display, whichever monitor it covers.
    QImage shot = captureScreen ? captureScreen(geometry()) : QImage();
    if (shot.isNull() || shot.size() != model_.size())
        return {};
    shot = frozenPage(std::move(shot));
    showPage(shot);
    return shot;
}

void TfBoard::showPage(const QImage& picture)
{
    model_.openPage(0, &picture);
    applySeeThrough();
}

void TfBoard::closePage()
{
    model_.closePage();
    applySeeThrough();
}

void TfBoard::stampRequested(QPoint at)
{
    const BoardStamp* stamp = currentStamp ? currentStamp() : nullptr;
    if (!stamp || stamp->image.isNull())
        return;
    // A sequence stamp re-arms after a while: a double click places one.
    if (stamp->sequence && sinceSequenceStamp_.isValid() && sinceSequenceStamp_.elapsed() < kStampRearmMs)
        return;
    model_.pushSnapshot();
    if (placeStamp(model_, at, *stamp).isEmpty())
        return;
    showChanges();
    if (stamp->sequence) {
        sinceSequenceStamp_.start();
        if (sequenceStampPlaced)
            sequenceStampPlaced();
    }
}

void TfBoard::takeFocusBack()
{
    // A press on the board brings it to the front and gives it the focus,
    // unless the focus is where it was when the tray menu opened.
    const std::uint32_t active = platform::activeWindow();
    if (!isVisible() || active == std::uint32_t(winId()))
        return;
    if (focusBeforeMenu && active != 0 && active == focusBeforeMenu())
        return;
    raise();
    platform::requestActivation(std::uint32_t(winId()));
}

void TfBoard::activeWindowChanged(std::uint32_t window)
{
    // While the presenter draws, a window of another program that covers
    // the board's display and takes the focus (a full-screen presentation,
    // which the window manager stacks above every window it manages) would
    // hide the board and take its presses: the board takes the focus back,
    // as a press on it would. Smaller windows (our dialogs among them) and
    // other displays' windows are left alone, and so is everything in
    // Desktop mode.
    if (!isVisible() || desktopMode() || window == 0 || window == std::uint32_t(winId()))
        return;
    // A window of ours that covers the display on purpose (the preview)
    // keeps the focus.
    if (const QWidget* own = QWidget::find(WId(window)); own && own->property(kKeepsFocusOverBoard).toBool())
        return;
    const std::optional<QRect> frame = platform::frameRect(window);
    if (!frame || !frame->contains(geometry()))
        return;
    raise();
    platform::requestActivation(std::uint32_t(winId()));
}

void TfBoard::setBoardCursor(int id)
{
    if (id == ArrowCursor) {
        unsetCursor();
        catcher_->setCursor(QImage(), QPoint());
    } else {
        const QCursor cursor = boardCursor(id);
        setCursor(cursor);
        catcher_->setCursor(cursor.pixmap().toImage(), cursor.hotSpot());
    }
}

void TfBoard::selectionMoved(QPoint press, QPoint pointer)
{
    const QRect old = selection_.adjusted(-3, -3, 3, 3);
    if (selection_.isNull())
        selectionRatio_.clear();
    selection_ = selectionRect(press, pointer);
    if (!compositing_)
        rebuildOutline();
    update(old | selection_.adjusted(-3, -3, 3, 3));
    const QString text = selectionReadout(press, pointer, selectionRatio_, &selectionRatio_);
    cutOut_->showSelection(geometry(), selection_, text, compositing_);
    hooks_->keepToolbarAbove();
}

void TfBoard::clearSelection()
{
    const QRect old = selection_.adjusted(-3, -3, 3, 3);
    selection_ = QRect();
    if (!compositing_)
        rebuildOutline();
    update(old);
}

void TfBoard::selectionReleased(QPoint press, QPoint release)
{
    cutOut_->dismiss();
    // A click or a drag under 6 pixels leaves nothing inside the frame.
    const QRect crop = selectionCrop(selectionRect(press, release));
    if (crop.isEmpty()) {
        clearSelection();
        return;
    }
    captureAfterSettling(crop, false);
}

bool TfBoard::textWaiting() const { return textLabel_->isVisible(); }

ui::TfdrawText& TfBoard::textDialogWindow()
{
    if (!textDialog_)
        textDialog_ = new ui::TfdrawText(settingsFolder(), ui::AdjustPolicy::annotateProgram(settingsFolder()), this);
    return *static_cast<ui::TfdrawText*>(textDialog_);
}

void TfBoard::textSettings()
{
    // The text's look for the next label; "OK" keeps it in the dialog's files.
    if (!textWaiting())
        ui::runModal(textDialogWindow());
}

void TfBoard::textRequested(QPoint at)
{
    if (textWaiting())
        return;
    auto* dialog = &textDialogWindow();
    if (ui::runModal(*dialog) != QDialog::Accepted)
        return;
    const ui::TextDialogState state = dialog->state();
    const TextLook look = textLook(state);
    if (look.text.isEmpty())
        return;
    model_.pushSnapshot();
    TextStamp stamp;
    // The label fits its widest line, and stays on the board's display.
    stamp.label = renderTextLabel(look, width() - std::clamp(at.x(), 0, width() - 1));
    stamp.background = look.background;
    stamp.transparent = state.transparent;
    stamp.frame = state.frame;
    stamp.frameWidth = state.frameWidth;
    stamp.frameColour = toolPixel(state.frameColour);
    textLabel_->showStamp(stamp, at);
    // Until it is confirmed or cancelled, presses go to the label only.
    input_.setBlocked(true);
    updateInputCatcher();
    if (!compositing_)
        rebuildOutline();
}

void TfBoard::confirmText()
{
    if (!textWaiting())
        return;
    stampText(model_, textLabel_->labelPos(), textLabel_->stamp());
    cancelText();
    showChanges();
}

void TfBoard::cancelText()
{
    if (!textWaiting())
        return;
    textLabel_->dismiss();
    input_.setBlocked(zoomed_ || capturing_);
    updateInputCatcher();
    if (!compositing_)
        rebuildOutline();
}

void TfBoard::captureWholeScreen() { captureAfterSettling(QRect(), true); }

void TfBoard::captureAfterSettling(const QRect& crop, bool whole)
{
    if (capturing_)
        return;
    capturing_ = true;
    input_.setBlocked(true);
    hooks_->captureStarts();
    // The toolbar and the frame are gone only once the screen under them
    // has been painted again; no event loop of our own waits for it.
    QTimer::singleShot(kCaptureSettleMs, this, [this, crop, whole] {
        const QImage shot = captureScreen ? captureScreen(geometry()) : QImage();
        hooks_->captureEnds();
        clearSelection();
        capturing_ = false;
        input_.setBlocked(zoomed_);
        if (shot.isNull())
            return;
        if (whole)
            emit screenCaptured(shot);
        else
            emit areaSelected(shot.copy(crop));
    });
}

void TfBoard::keyPressEvent(QKeyEvent* event)
{
    // Escape and Enter would close or confirm something a presenter did not
    // mean to; the board takes them and does nothing.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TfBoard::closeEvent(QCloseEvent* event)
{
    if (closeAllowed_)
        event->accept();
    else
        event->ignore();
}

} // namespace mirovex::annotate
