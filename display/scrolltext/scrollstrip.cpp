/*
 * Keeps one panel holding a ScrollingText and moves it between two homes: as the target window's
 * overlay (showOnTarget, re-placed on each resize of the target through an event filter) or inside
 * a TFloatTXT tool window (showFloating). TFloatTXT takes the panel into its layout and chooses
 * between see-through letters under a compositor and, without one, a window outline cut to the
 * letters. It follows the control's lettersChanged and moved signals to reshape or shift that
 * outline. clear stops the scrolling, hides both homes and hands the panel back from the overlay
 * to the floating window.
 */
#include "display/scrolltext/scrollstrip.h"

#include "common/settings/settingsfile.h"
#include "display/engine/targetwindow.h"
#include "platform/desktopstate.h"
#include "platform/windowshape.h"

#include <QEvent>
#include <QVBoxLayout>
#include <QWindow>

namespace mirovex {

namespace {
constexpr quint32 kStripColour = 2564639;
} // namespace

TFloatTXT::TFloatTXT(TFmonitor& target)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint |
                           Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus),
      target_(target)
{
    setWindowTitle(QStringLiteral("Mirovex - Scrolling Text"));
    // Made with an alpha channel, for letters only under a compositor.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // No margins, so the strip fills the window edge to edge.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Only a first size: showFloating sets the real geometry.
    resize(200, 48);
}

// Raised on every show, so it comes up above windows that are already on top.
void TFloatTXT::showEvent(QShowEvent*) { raise(); }

void TFloatTXT::carry(QWidget* strip, ScrollingText* control, bool lettersOnly)
{
    // Moving to another control drops the old one's signals, so outline updates come only from the
    // control now carried.
    if (control_ && control_ != control)
        disconnect(control_, nullptr, this, nullptr);
    // Added only once, so carry can be called again for the same strip, as showFloating does.
    if (layout()->indexOf(strip) < 0) {
        strip->setParent(this);
        layout()->addWidget(strip);
    }
    control_ = control;
    lettersOnly_ = lettersOnly;
    cut_ = lettersOnly && !platform::compositorRunning();
    // Under a compositor the letters stand on nothing; without one the
    // outline is cut to them and the background shows only inside it.
    control->setSeeThrough(lettersOnly && !cut_);
    strip->setAttribute(Qt::WA_NoSystemBackground, lettersOnly && !cut_);
    strip->setAutoFillBackground(!(lettersOnly && !cut_));
    // UniqueConnection keeps repeated carry calls from connecting the same slot twice.
    connect(control, &ScrollingText::lettersChanged, this, &TFloatTXT::updateOutline, Qt::UniqueConnection);
    connect(control, &ScrollingText::moved, this, &TFloatTXT::followLetters, Qt::UniqueConnection);
    if (isVisible())
        raise();
    updateOutline();
}

void TFloatTXT::updateOutline()
{
    // Before the first show there is no native window to shape; showFloating calls carry again
    // after showing for that reason.
    if (!windowHandle())
        return;
    // Not cut, or the control is gone (the QPointer is then null): the window keeps its full
    // rectangle.
    if (!cut_ || !control_) {
        platform::clearWindowOutline(std::uint32_t(winId()));
        return;
    }
    // The outline is placed at the text's left edge, mapped into this window, and that edge is
    // kept so followLetters can shift it later.
    outlineLeft_ = control_->textLeft();
    const QPoint at = control_->mapTo(this, QPoint(outlineLeft_, 0));
    platform::setWindowOutline(std::uint32_t(winId()), control_->letterOutline().translated(at));
}

void TFloatTXT::followLetters(int left)
{
    if (!cut_)
        return;
    // Only shifted, not rebuilt: with outlineLeft_ 100 and left 96 the outline moves by -4 and 96
    // becomes the new base.
    platform::moveWindowOutline(std::uint32_t(winId()), left - outlineLeft_, 0);
    outlineLeft_ = left;
}

ScrollStrip::ScrollStrip(TFmonitor& target) : target_(target)
{
    // Made first, since the panel is created as its child.
    float_ = new TFloatTXT(target);
    // Always inside one of the two windows, never a window of its own.
    pn1_ = new QWidget(float_);
    pn1_->setObjectName(QStringLiteral("pn1"));
    QPalette pal = pn1_->palette();
    pal.setColor(QPalette::Window, colourFromValue(kStripColour));
    pn1_->setPalette(pal);
    pn1_->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(pn1_);
    layout->setContentsMargins(0, 0, 0, 0);
    rtmdis_ = new ScrollingText(pn1_);
    rtmdis_->setObjectName(QStringLiteral("rtmdis"));
    layout->addWidget(rtmdis_);
    pn1_->hide();
    // Watches the target's resizes for placeOnTarget.
    target_.installEventFilter(this);
}

ScrollStrip::~ScrollStrip()
{
    target_.removeEventFilter(this);
    if (target_.overlay() == pn1_)
        target_.setOverlay(nullptr);
    // The panel goes before the floating window: were it still that window's child, deleting the
    // window first would delete it and this delete would free it twice.
    delete pn1_;
    delete float_;
}

bool ScrollStrip::shown() const { return pn1_->isVisible(); }

void ScrollStrip::showOnTarget(scrolltext::Position position, int height)
{
    // A previous floating show may have left the control see-through and the panel unpainted; both
    // are made opaque again.
    float_->hide();
    position_ = position;
    onTarget_ = true;
    rtmdis_->setSeeThrough(false);
    pn1_->setAutoFillBackground(true);
    pn1_->setAttribute(Qt::WA_NoSystemBackground, false);
    pn1_->setFixedHeight(height);
    target_.setOverlay(pn1_);
    target_.hideView();
    placeOnTarget();
    pn1_->show();
    rtmdis_->setScrolling(true);
}

void ScrollStrip::placeOnTarget()
{
    // With a target 1080 high and a strip 180 high, Bottom gives top 900 and Center 540 - 90 =
    // 450.
    const int h = pn1_->height();
    const int w = target_.width();
    int top = 0;
    switch (position_) {
    case scrolltext::Position::Top: top = 0; break;
    case scrolltext::Position::Bottom: top = target_.height() - h; break;
    // The target window's own middle, which is the display's when it
    // fills it and still the window's when it does not.
    case scrolltext::Position::Center: top = target_.height() / 2 - h / 2; break;
    }
    pn1_->setGeometry(0, top, w, h);
}

void ScrollStrip::showFloating(const QRect& display, const QRect& workArea, scrolltext::Position position, int height,
                               bool lettersOnly)
{
    // The overlay is released before carry reparents the panel into the floating window.
    if (target_.overlay() == pn1_)
        target_.setOverlay(nullptr);
    onTarget_ = false;
    position_ = position;
    pn1_->setFixedHeight(height);
    int top = workArea.top();
    switch (position) {
    case scrolltext::Position::Top: top = workArea.top(); break;
    // QRect's bottom is inclusive: for a work area from 0 to 1039, a strip 180 high starts at 1040
    // - 180 = 860.
    case scrolltext::Position::Bottom: top = workArea.bottom() + 1 - height; break;
    // Of the display, from its own top.
    case scrolltext::Position::Center: top = display.top() + display.height() / 2 - height / 2; break;
    }
    float_->carry(pn1_, rtmdis_, lettersOnly);
    // The window spans the whole width of the display, not of the work area.
    float_->setGeometry(display.left(), top, display.width(), height);
    pn1_->show();
    float_->show();
    float_->raise();
    rtmdis_->setScrolling(true);
    float_->carry(pn1_, rtmdis_, lettersOnly); // the outline needs the mapped window
}

void ScrollStrip::clear()
{
    rtmdis_->setScrolling(false);
    pn1_->hide();
    rtmdis_->setText(QString());
    // A strip put away leaves no empty floating window behind.
    float_->hide();
    // When the panel was the overlay, the target is given its current view again and the panel
    // goes back under the floating window, where showFloating and the destructor expect it.
    if (target_.overlay() == pn1_) {
        target_.setOverlay(nullptr);
        target_.setView(target_.view());
        pn1_->setParent(float_);
    }
    onTarget_ = false;
}

bool ScrollStrip::eventFilter(QObject* watched, QEvent* event)
{
    // Only resizes while on the target re-place the strip; the event is always passed on, never
    // swallowed.
    if (watched == &target_ && event->type() == QEvent::Resize && onTarget_)
        placeOnTarget();
    return QObject::eventFilter(watched, event);
}

} // namespace mirovex
