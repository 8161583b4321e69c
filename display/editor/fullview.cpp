/*
 * Places a picture full screen and ends on a click or Escape. fullViewRect works out where the
 * picture lies: centred at its own size when it fits, otherwise handed to aspectFit. TFFullView
 * keeps its own copy of the picture, covers the given display's geometry and paints black with the
 * picture over it at pictureRect. Example: an 800×600 picture in a 1920×1080 window lands at (560,
 * 240) with its size unchanged.
 */
#include "display/editor/fullview.h"

#include "common/geometry/aspectfit.h"

#include <QKeyEvent>
#include <QPainter>

namespace mirovex::editor {

QRect fullViewRect(QSize picture, QSize window)
{
    // An empty picture or window gives an empty rect.
    if (picture.isEmpty() || window.isEmpty())
        return {};
    // Integer halves of the spare room; an odd remainder leaves one extra pixel on the right or
    // bottom.
    if (picture.width() <= window.width() && picture.height() <= window.height())
        return QRect(QPoint((window.width() - picture.width()) / 2, (window.height() - picture.height()) / 2), picture);
    return aspectFit(picture, window);
}

TFFullView::TFFullView(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TFFullView"));
    setWindowTitle(QStringLiteral("Mirovex - Full view"));
    // paintEvent fills the whole rect black first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::PointingHandCursor);
}

void TFFullView::showPicture(const QImage& picture, const QRect& display)
{
    // A deep copy, so later changes to the caller's image do not show here.
    picture_ = picture.copy();
    setGeometry(display);
    // The geometry is set first, so the window is on `display` when it goes full screen.
    setWindowState(windowState() | Qt::WindowFullScreen);
    update();
}

QRect TFFullView::pictureRect() const { return fullViewRect(picture_.size(), size()); }

void TFFullView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!picture_.isNull())
        p.drawImage(pictureRect(), picture_); // no smoothing: pixels as they are
}

// The image fills the window (the picture centred in it): any click ends.
void TFFullView::mousePressEvent(QMouseEvent*) { accept(); }

void TFFullView::keyPressEvent(QKeyEvent* e)
{
    // Other keys get the dialog's usual handling.
    if (e->key() == Qt::Key_Escape)
        accept();
    else
        QDialog::keyPressEvent(e);
}

} // namespace mirovex::editor
