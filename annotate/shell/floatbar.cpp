/*
 * Draws the small floating toolbar strip and handles its mouse input. Pressing and moving drags
 * it, while a left click without a drag emits putAwayRequested. The right button opens a menu that
 * starts with a tools submenu, added by addToolMenu, and ends with the put-away and close items.
 * While shown, a timer keeps raising the strip. Close requests are refused unless closeAllowed_ is
 * set.
 */
#include "annotate/shell/floatbar.h"

#include "platform/monitors.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace mirovex::annotate {

// The toolbar is not managed by the window manager (override-redirect): a
// click passed through the board in Desktop mode can focus a full-screen
// presentation, which the window manager then stacks above every window it
// manages; the toolbar must stay reachable above it, so it keeps itself at
// the top.
TFloat::TFloat()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint)
{
    // The timer only runs while the strip is shown: showEvent starts it and hideEvent stops it.
    // Every 250 ms it raises the strip again.
    keepAbove_.setInterval(250);
    connect(&keepAbove_, &QTimer::timeout, this, [this] { raise(); });
    setObjectName(QStringLiteral("TFloat"));
    setWindowTitle(QStringLiteral("Mirovex Vidizizu"));
    setFixedSize(120, 32);
    setCursor(Qt::SizeAllCursor);
    menu_ = new QMenu(this);
    menu_->addAction(QStringLiteral("Minimize to Tray"), this, &TFloat::putAwayRequested);
    menu_->addAction(QStringLiteral("Close Vidizizu"), this, &TFloat::closeRequested);
}

void TFloat::addToolMenu(QMenu* tools)
{
    // Goes before the current first action, "Minimize to Tray". The separator then goes before
    // index 1, which is that same action, so the order is tools, separator, Minimize to Tray,
    // Close.
    menu_->insertMenu(menu_->actions().value(0), tools);
    menu_->insertSeparator(menu_->actions().value(1));
}

// Positions pass through desktopFrame's fromRoot/toRoot, so callers work in frame coordinates
// while move() and pos() use root ones.
QPoint TFloat::framePos() const { return platform::desktopFrame().fromRoot(pos()); }

void TFloat::moveToFrame(QPoint p) { move(platform::desktopFrame().toRoot(p)); }

void TFloat::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    // Three grip bars at x = 8, 12 and 16, each 2 px wide and 14 px tall from y = 9; the caption
    // starts at x = 24, just past them.
    for (int x = 8; x < 20; x += 4)
        p.fillRect(x, 9, 2, 14, QColor(0xA0, 0xA0, 0xA0));
    p.setPen(Qt::black);
    p.drawText(rect().adjusted(24, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Vidizizu"));
}

void TFloat::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Remembers where the pointer and the window were at the press; clearing dragged_ lets the
    // release tell a click from a drag.
    pressed_ = true;
    dragged_ = false;
    pressGlobal_ = event->globalPosition().toPoint();
    pressPos_ = pos();
}

void TFloat::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressed_)
        return;
    const QPoint delta = event->globalPosition().toPoint() - pressGlobal_;
    // Small moves are ignored until the Manhattan distance reaches startDragDistance: with a
    // distance of 10, a move of 3 right and 4 down (7) leaves the strip in place. Once dragged_ is
    // set, every later move of the same press follows the pointer.
    if (!dragged_ && delta.manhattanLength() < QApplication::startDragDistance())
        return;
    dragged_ = true;
    // Placed from the press origin plus the whole delta rather than step by step, so the strip
    // stays under the same point of the pointer.
    move(pressPos_ + delta);
}

void TFloat::mouseReleaseEvent(QMouseEvent* event)
{
    if (!pressed_ || event->button() != Qt::LeftButton)
        return;
    pressed_ = false;
    // A release without a drag counts as a click on the grip.
    if (!dragged_)
        emit putAwayRequested();
}

void TFloat::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    keepAbove_.start();
}

void TFloat::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    keepAbove_.stop();
}

void TFloat::contextMenuEvent(QContextMenuEvent* event) { menu_->popup(event->globalPos()); }

void TFloat::closeEvent(QCloseEvent* event)
{
    // Closes that do not come through closeAllowed_ are ignored, so the window system cannot
    // destroy the strip.
    if (closeAllowed_)
        event->accept();
    else
        event->ignore();
}

} // namespace mirovex::annotate
