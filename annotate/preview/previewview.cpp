/*
 * Shows the working picture at 1 / z in a scroll area and turns pointer input into zoom and crop
 * signals. panel() places the shown picture from z, the area's size and the scroll bars, and
 * painting, point mapping and divisor changes all read it, so updateBars must run whenever z, the
 * picture or the area's size changes. A crop drag is kept in area points, reported in picture
 * points while it goes on and in panel points when it ends; zooming and cropping are left to
 * whoever receives the signals.
 */
#include "annotate/preview/previewview.h"

#include "annotate/preview/previewmodel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace mirovex::annotate::preview {

PreviewView::PreviewView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("ScrollBox1"));
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(true);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, QColor(128, 128, 128));
    pal.setColor(QPalette::Base, QColor(128, 128, 128));
    viewport()->setPalette(pal);
}

void PreviewView::setPicture(const QImage& picture)
{
    picture_ = picture;
    updateBars();
    viewport()->update();
}

QRect PreviewView::panel() const
{
    const QSize shown = shownSize(picture_.size(), z_);
    const QSize area = viewport()->size();
    // Example: an 800-pixel-wide picture at z = 2 is shown 400 wide; in a 600-wide area it is
    // centred at x = 100, while a wider picture starts at minus the scroll value.
    const int x = shown.width() < area.width() ? (area.width() - shown.width()) / 2 : -horizontalScrollBar()->value();
    const int y = shown.height() < area.height() ? (area.height() - shown.height()) / 2 : -verticalScrollBar()->value();
    return {QPoint(x, y), shown};
}

QPoint PreviewView::panelPoint(QPoint areaPoint) const { return areaPoint - panel().topLeft(); }

QPoint PreviewView::picturePoint(QPoint areaPoint) const
{
    const QPoint p = panelPoint(areaPoint);
    // Example: area x 150 with the panel at x 100 gives panel x 50, which is picture x 100 at z =
    // 2.
    return {int(std::trunc(p.x() * z_)), int(std::trunc(p.y() * z_))};
}

void PreviewView::setDivisor(double z, std::optional<QPoint> pointer)
{
    if (z <= 0)
        return;
    const QPoint scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QRect before = panel();
    const double old = z_;
    z_ = z;
    // The bars get the new ranges before their values are set, so a position that only fits the
    // new size is not cut to the old range.
    updateBars();
    if (pointer) {
        // The panel's scroll position as if it started at the area's corner.
        const QPoint kept = keptUnderPointer(-before.topLeft(), *pointer, old, z_);
        horizontalScrollBar()->setValue(kept.x());
        verticalScrollBar()->setValue(kept.y());
    } else {
        centre();
        Q_UNUSED(scroll);
    }
    viewport()->update();
}

void PreviewView::centre()
{
    updateBars();
    // Scroll position 0 on both axes: a picture smaller than the area is centred by panel(), a
    // larger one shows from its top left.
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

void PreviewView::setCropMode(bool on)
{
    cropMode_ = on;
    // Any drag under way is dropped, so a release after the mode changes emits no cropDragged and
    // no outline is painted.
    dragging_ = false;
    viewport()->setCursor(Qt::ArrowCursor);
    viewport()->update();
}

void PreviewView::updateBars()
{
    const QSize shown = shownSize(picture_.size(), z_);
    const QSize area = viewport()->size();
    // The range is clamped at 0, so a picture smaller than the area gets no scrolling on that
    // axis.
    horizontalScrollBar()->setRange(0, std::max(0, shown.width() - area.width()));
    horizontalScrollBar()->setPageStep(area.width());
    verticalScrollBar()->setRange(0, std::max(0, shown.height() - area.height()));
    verticalScrollBar()->setPageStep(area.height());
}

void PreviewView::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    if (picture_.isNull())
        return;
    const QRect shown = panel();
    const QRect visible = shown.intersected(viewport()->rect());
    if (visible.isEmpty())
        return;
    // Only the visible part, stretched by the painter: the cost follows the
    // area's size, not the picture's.
    const QRectF source((visible.x() - shown.x()) * z_, (visible.y() - shown.y()) * z_, visible.width() * z_,
                        visible.height() * z_);
    p.drawImage(QRectF(visible), picture_, source.intersected(QRectF(picture_.rect())));
    if (cropMode_ && dragging_) {
        QPen pen(QColor(255, 0, 0), 2, Qt::DashLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // The ends are area points; normalized() gives the same outline whichever way the drag
        // went.
        p.drawRect(QRect(dragStart_, dragEnd_).normalized());
    }
}

void PreviewView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateBars();
}

// The panel reads the scroll values itself, so a repaint is all a scroll needs.
void PreviewView::scrollContentsBy(int, int) { viewport()->update(); }

void PreviewView::wheelEvent(QWheelEvent* event)
{
    // Only the vertical turn counts; the receiver decides whether and how z changes, this view
    // only reports direction and pointer.
    const int dy = event->angleDelta().y();
    if (dy != 0)
        emit wheelZoom(dy > 0, event->position().toPoint());
    event->accept();
}

QPoint PreviewView::clampedToPanel(QPoint a) const
{
    const QRect r = viewport()->rect();
    // right() and bottom() are the last pixel inside, so a drag past the area's edge stops on it.
    return {std::clamp(a.x(), r.left(), r.right()), std::clamp(a.y(), r.top(), r.bottom())};
}

void PreviewView::mousePressEvent(QMouseEvent* event)
{
    if (!cropMode_ || event->button() != Qt::LeftButton || picture_.isNull())
        return;
    dragging_ = true;
    dragStart_ = dragEnd_ = clampedToPanel(event->position().toPoint());
    viewport()->setCursor(Qt::CrossCursor);
}

void PreviewView::mouseMoveEvent(QMouseEvent* event)
{
    if (!cropMode_)
        return;
    const QPoint at = event->position().toPoint();
    if (!dragging_) {
        // Hover read-outs come only while the pointer is over the shown picture.
        if (panel().contains(at))
            emit hovered(picturePoint(at));
        return;
    }
    dragEnd_ = clampedToPanel(at);
    emit dragging(picturePoint(dragStart_), picturePoint(dragEnd_));
    viewport()->update();
}

void PreviewView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!cropMode_ || !dragging_ || event->button() != Qt::LeftButton)
        return;
    dragging_ = false;
    dragEnd_ = clampedToPanel(event->position().toPoint());
    viewport()->setCursor(Qt::ArrowCursor);
    viewport()->update();
    // Panel points may lie outside the picture when it is smaller than the area; the receiver
    // converts them with z and cuts them at the picture's edges.
    emit cropDragged(panelPoint(dragStart_), panelPoint(dragEnd_));
}

} // namespace mirovex::annotate::preview
