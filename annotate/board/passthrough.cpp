/*
 * A tool window that takes neither input nor focus and shows the picture it was given. It only
 * keeps a pointer to that picture and never owns it. showOver() places the window, sets its shape,
 * shows it, brings it forward, and starts a 250 ms timer. The timer calls toFront() until
 * dismiss() stops it. toFront() uses the restack callback when one is set, else raise().
 * paintEvent() copies the exposed part of the picture as it is.
 */
#include "annotate/board/passthrough.h"

#include "platform/windowshape.h"

#include <QPaintEvent>
#include <QPainter>

namespace mirovex::annotate {

TPassThrough::TPassThrough(const QImage* picture)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus),
      picture_(picture)
{
    setObjectName(QStringLiteral("Tmain4"));
    setWindowTitle(QStringLiteral("Mirovex Vidizizu"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // A full-screen window another program raised may have come over it:
    // it goes back every quarter second while it shows.
    keepAbove_.setInterval(250);
    connect(&keepAbove_, &QTimer::timeout, this, [this] { toFront(); });
}

void TPassThrough::setOutline(bool compositing, const QRegion& outline)
{
    // With a compositor, the window has no shape and the picture's alpha decides what shows.
    // Without one, the window is cut to the outline.
    if (compositing)
        platform::clearWindowOutline(std::uint32_t(winId()));
    else
        platform::setWindowOutline(std::uint32_t(winId()), outline);
}

void TPassThrough::showOver(const QRect& root, bool compositing, const QRegion& outline)
{
    setGeometry(root);
    setOutline(compositing, outline);
    show();
    toFront();
    // The timer starts only after the first move to the front. dismiss() stops it before hiding
    // the window.
    keepAbove_.start();
}

void TPassThrough::toFront()
{
    if (restack)
        restack();
    else
        raise();
}

void TPassThrough::dismiss()
{
    keepAbove_.stop();
    hide();
}

void TPassThrough::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // The picture is read at the same coordinates it is drawn to, so it must be laid out in window
    // pixels. Without a picture, the exposed area is cleared to transparent.
    if (picture_ && !picture_->isNull())
        p.drawImage(event->rect().topLeft(), *picture_, event->rect());
    else
        p.fillRect(event->rect(), Qt::transparent);
}

} // namespace mirovex::annotate
