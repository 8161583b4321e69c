/*
 * Builds the target window, screen capture, session and frame loop, and ties them together so that
 * each entry point of the display program has one object to talk to. The constructor reads the
 * starting state from the settings file and hands the frame loop callbacks for the pointer,
 * colours, cursor, window look and idle view. It also connects the portal, clipboard and editor
 * timer so that their pictures reach the target. The session calls back through the SessionHost
 * overrides, and onRunningChanged and onSourceChanged then update the portal and the screen-saver
 * hold. The portal is asked for the screen only when the settings choose the portal backend, and
 * portal_ stays null otherwise. awaitingPicture_ keeps the idle panel up from a portal start until
 * the first frame of that run.
 */
#include "display/engine/mirrorcontroller.h"

#include "display/engine/focus.h"
#include "display/settings/mirovexsettings.h"
#include "display/settings/settingsmodel.h"
#include "common/picture/decode.h"
#include "platform/monitors.h"

#include <QClipboard>
#include <QCursor>
#include <QScreen>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>

namespace mirovex {

// Members are built in their declaration order (target_, capture_, session_, loop_), so loop_ can
// take references to the session, the target's drawing area and the capture built before it;
// session_ gets this object as its host.
MirrorController::MirrorController()
    : target_(std::make_unique<TFmonitor>()),
      capture_(std::make_unique<platform::ScreenCapture>()),
      session_(*this),
      loop_(std::make_unique<FrameLoop>(session_, *target_->drawingArea(), *capture_))
{
    // The file is read once here; later changes from any window arrive through settingChanged.
    const SettingsFile file(settings::mainFilePath());
    session_.setAutoRun(file.read(settings::key::samozagon));
    fx::EffectState effects;
    effects.invert = file.read(settings::key::on2C);
    effects.spotRadius = settings::spotLightPremer(file, primaryWidth());
    spotIndex_ = file.read(settings::key::spotLightIdx);
    effects.swapMode = file.read(settings::key::swapColorIdx);
    loop_->setEffects(effects);
    loop_->setFullFrames(file.read(settings::key::fullFrames));
    // Owned by this object as its Qt parent, as are the portal, clipboard reader and editor timer
    // below.
    damage_ = new platform::ScreenDamage(this);
    loop_->setScreenDamage(damage_);
    // Only this branch creates portal_; when the backend is not Portal it stays null, and every
    // portal check below and in updatePortal returns early.
    if (platform::chooseCaptureBackend(file.read(settings::key::captureBackend)) == platform::CaptureBackend::Portal) {
        portal_ = new platform::ScreenCastPortal(this);
        // Both callbacks open the settings file afresh on each call, so the token stays current
        // across runs.
        portal_->setTokenStore([] { return SettingsFile(settings::mainFilePath()).read(settings::key::screenCastToken); },
                               [](const QString& token) {
                                   writeSetting(settings::mainFilePath(), settings::key::screenCastToken, token);
                               });
        // The root holds no picture here: until the desktop shares the
        // screen there is nothing to copy, rather than a black root.
        capture_->setStream(&portal_->stream(), {});
        damage_->followStream(&portal_->stream());
        // Once streaming starts, the capture learns where the stream sits, and refreshAll repaints
        // the whole target from it.
        connect(portal_, &platform::ScreenCastPortal::streaming, this, [this] {
            capture_->setStream(&portal_->stream(), portal_->place());
            loop_->refreshAll();
        });
        // Only the first frame after updatePortal set the flag switches the idle panel to the
        // drawing; later frames, and a signal before any frame counted, return early.
        connect(&portal_->stream(), &platform::PipeWireStream::frameArrived, this, [this] {
            if (!awaitingPicture_ || portal_->stream().framesReceived() == 0)
                return;
            awaitingPicture_ = false;
            target_->setView(TargetView::Drawing);
            loop_->refreshAll();
        });
        connect(portal_, &platform::ScreenCastPortal::failed, this, [this](const QString& message) {
            // Cleared so that a frame arriving after the failure cannot switch the view to the
            // drawing.
            awaitingPicture_ = false;
            // The target keeps its last picture (the idle panel when none
            // came); the next Run asks again.
            session_.stop();
            emit captureFailed(message);
        });
    }
    loop_->setFocusPosition(file.read(settings::key::opKrizValue));
    // The loop asks for the display on each use rather than keeping a copy, so a change of primary
    // display is followed.
    loop_->setFocusDisplay([this] { return focusDisplay(); });
    reloadCursor();
    // The loop's cursor picture is copied only when the platform serial changes or nothing is
    // cached yet; two calls with the same serial return the same cached member without copying.
    // The pointer stays valid until a later call refreshes the cache.
    loop_->setSystemCursor([this]() -> const cursor::SystemPicture* {
        const platform::CursorPicture* now = systemCursor_.current();
        if (!now)
            return nullptr;
        if (now->serial != systemSerial_ || systemPicture_.image.isNull()) {
            systemPicture_ = {now->image, now->hotspot};
            systemSerial_ = now->serial;
        }
        return &systemPicture_;
    });
    // The cursor, the focus size and the inversion follow the settings,
    // whichever window changed them.
    connect(&settings::model(), &settings::Model::changed, this, &MirrorController::settingChanged);
    // Uses the portal's pointer whenever the portal reports one, and otherwise Qt's global cursor
    // position.
    loop_->setPointer([this] {
        // On a Wayland desktop the X server knows the pointer only over X
        // windows: the stream's cursor data knows it everywhere.
        QPoint p;
        if (portal_ && portal_->pointer(&p))
            return p;
        return QCursor::pos();
    });
    // Grabs one pixel in the screen's own coordinates: for a screen at (1920, 0), the point (2000,
    // 50) is read at (80, 50). Returns 0 when no screen holds the point or the grab yields no
    // image.
    loop_->setColourAt([](QPoint p) -> QRgb {
        QScreen* s = QGuiApplication::screenAt(p);
        if (!s)
            return 0;
        const QImage one = s->grabWindow(0, p.x() - s->geometry().x(), p.y() - s->geometry().y(), 1, 1).toImage();
        return one.isNull() ? 0 : one.pixel(0, 0);
    });
    // The target window's own commands come back here as signals and run the public slots of the
    // same names.
    connect(target_.get(), &TFmonitor::fullScreenWanted, this, &MirrorController::toggleFullScreen);
    connect(target_.get(), &TFmonitor::nextDisplayWanted, this, &MirrorController::showOnNextDisplay);
    connect(target_.get(), &TFmonitor::doubleClicked, this, &MirrorController::toggleFraming);
    connect(target_.get(), &TFmonitor::closeWanted, this, &MirrorController::closeTarget);
    // Lets eventFilter see the target's show and hide events, which update the screen-saver hold.
    target_->installEventFilter(this);
    loop_->setTargetVisible([this] { return target_->isVisible(); });
    loop_->setOnIdle([this] { target_->setView(TargetView::Idle); });
    // The picture is read on a thread of its own: a clipboard owner that is
    // slow or gone never holds up the frames, the toolbar or the hotkeys.
    clipboard_ = new platform::ClipboardReader(this);
    // A clipboard change starts a read only while the clipboard source runs; at other times it is
    // ignored.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        if (session_.source() == SourceKind::Clipboard && session_.running())
            clipboard_->request();
    });
    connect(clipboard_, &platform::ClipboardReader::pictureRead, this, [this](const platform::ClipboardData& data) {
        // The read runs on another thread, so the source and running state are checked again when
        // the reply comes.
        if (session_.source() != SourceKind::Clipboard || !session_.running() || data.bytes.isEmpty())
            return;
        // Text, a picture that does not decode or one too large leaves the
        // last picture, and says nothing.
        QImage picture = picture::decodeWithinBudget(data.bytes);
        if (picture.isNull())
            return;
        // Converted to RGB32 before inverting, so invertPixels changes only the colour channels.
        picture = picture.convertToFormat(QImage::Format_RGB32);
        if (loop_->invert())
            picture.invertPixels();
        target_->pictureView()->setPicture(picture);
        target_->setView(TargetView::Picture);
        // Counts only pictures that reached the view, for clipboardPicturesShown.
        ++clipboardShown_;
    });
    loop_->setWindowLook([this] {
        FrameLoop::WindowLook out;
        // With no tracker, or one that follows a window other than the session's, the default
        // WindowLook is returned unchanged.
        if (!tracker_ || tracker_->window() != session_.window())
            return out;
        const platform::WindowTracker::Look look = tracker_->look();
        using S = platform::WindowTracker::State;
        out.state = look.state == S::Shown       ? FrameLoop::WindowLook::State::Shown
                    : look.state == S::Minimized ? FrameLoop::WindowLook::State::Minimized
                                                 : FrameLoop::WindowLook::State::Gone;
        // The tracker reports the frame on the root; the loop works in desktop-frame coordinates.
        out.frame = platform::desktopFrame().fromRoot(look.frame);
        return out;
    });
    // Source 20: the editor's picture once per frame at most, and only when
    // it changed; the view scales it once for every change.
    editorRefresh_ = new QTimer(this);
    // 16 ms gives roughly 60 checks a second; PreciseTimer keeps that spacing.
    editorRefresh_->setInterval(16);
    editorRefresh_->setTimerType(Qt::PreciseTimer);
    connect(editorRefresh_, &QTimer::timeout, this, [this] {
        // Ticks while another source runs do nothing; showEditorPicture(false) also skips a
        // revision already shown.
        if (session_.source() == SourceKind::EditorPicture && session_.running())
            showEditorPicture(false);
    });
    loop_->setOnFatal([this](const QString& why) {
        // Capture is gone for good (the display closed): a frozen picture
        // would pretend to be live.
        session_.stop();
        hideTarget();
        emit captureFailed(why);
    });
}

// A zoom position still waiting to settle is written before the controller goes.
MirrorController::~MirrorController() { saveFocusPosition(); }

QRect MirrorController::focusDisplay() const { return platform::primaryRoot(); }

// An empty primary display leaves the current source unchanged. The half-width comes from the
// stored zoom position and the display size, and the rectangle is placed at the pointer, then
// converted from root to desktop-frame coordinates.
void MirrorController::chooseFocus()
{
    const QRect display = focusDisplay();
    if (display.isEmpty())
        return;
    const int a = focus::halfWidth(loop_->focusPosition(), display.size());
    session_.chooseFocus(platform::desktopFrame().fromRoot(focus::rect(QCursor::pos(), display, a)));
}

void MirrorController::zoomTo(int position)
{
    // Returning early when nothing changed means a repeated key queues no write.
    if (position == loop_->focusPosition())
        return;
    loop_->setFocusPosition(position);
    // A run of zoom keys or a dragged slider is written once it settles.
    settings::model().set(settings::key::opKrizValue, position, settings::Model::Store::WhenSettled);
}

// zoomIn, zoomOut and zoomToPosition each compute a position against the current display size,
// then go through zoomTo.
void MirrorController::zoomIn() { zoomTo(focus::zoomIn(loop_->focusPosition(), focusDisplay().size())); }

void MirrorController::zoomOut() { zoomTo(focus::zoomOut(loop_->focusPosition(), focusDisplay().size())); }

void MirrorController::zoomToPosition(int position) { zoomTo(focus::clampPosition(position, focusDisplay().size())); }

// Settling the model writes whatever set(..., WhenSettled) left pending.
void MirrorController::saveFocusPosition() { settings::model().settle(); }

void MirrorController::settingChanged(const QString& name)
{
    using settings::isKey;
    namespace key = settings::key;
    if (isKey(name, key::opKrizValue)) {
        // A position from another window is clamped to this display's size first, and applied only
        // when it differs, so zoomTo's own write does not set it again.
        const int position = focus::clampPosition(settings::model().value(key::opKrizValue), focusDisplay().size());
        if (position != loop_->focusPosition())
            loop_->setFocusPosition(position);
    } else if (isKey(name, key::on2C)) {
        loop_->setInvert(settings::model().value(key::on2C));
    } else if (isKey(name, key::cursorCurrent) || isKey(name, key::animation) || isKey(name, key::opPikaValue) ||
               isKey(name, key::opSencaValue) || isKey(name, key::opKrizVelikosr) || isKey(name, key::dynamicCursor) ||
               isKey(name, key::selectDotColor) || isKey(name, key::selectCrossColor)) {
        // Any of these eight keys reloads the whole cursor from the file rather than patching one
        // field.
        reloadCursor();
    }
}

void MirrorController::changeCursor(const std::function<void(cursor::Style&)>& change)
{
    // Read, change, write back: the fields the change leaves alone keep their live values.
    cursor::Style style = loop_->cursorStyle();
    change(style);
    loop_->setCursorStyle(style);
}

void MirrorController::setCursorKind(cursor::Kind kind)
{
    changeCursor([&](cursor::Style& s) { s.kind = kind; });
    settings::model().set(settings::key::cursorCurrent, int(kind));
}

void MirrorController::toggleRing()
{
    changeCursor([](cursor::Style& s) { s.ring = !s.ring; });
    // Stores the value read back after the flip, so the file matches what the loop now shows.
    settings::model().set(settings::key::animation, loop_->cursorStyle().ring);
}

void MirrorController::toggleHideCursor()
{
    changeCursor([](cursor::Style& s) { s.hidden = !s.hidden; });
}

// Every setting is read from the file, not from the model. The lambda sets neither hidden nor
// anything else it leaves out, so a hidden cursor stays hidden across reloads.
void MirrorController::reloadCursor()
{
    const SettingsFile file(settings::mainFilePath());
    const cursor::Sliders sliders{file.read(settings::key::opPikaValue), file.read(settings::key::opSencaValue),
                                  file.read(settings::key::opKrizVelikosr)};
    // The dynamic size follows the rectangle presented: it is what the
    // target enlarges.
    const QRect area = session_.mirrorRect();
    const cursor::Sizes sizes = cursor::sizes(sliders, file.read(settings::key::dynamicCursor),
                                              session_.source() == SourceKind::Desktop && session_.trayHint() == 1,
                                              area.size(), platform::primaryRoot().size());
    changeCursor([&](cursor::Style& s) {
        s.kind = cursor::Kind(file.read(settings::key::cursorCurrent));
        s.ring = file.read(settings::key::animation);
        s.dotSize = sizes.dot;
        s.haloSize = sizes.halo;
        s.crossHalf = sliders.cross;
        s.dotColour = file.read(settings::key::selectDotColor);
        s.crossColour = file.read(settings::key::selectCrossColor);
    });
}

bool MirrorController::eventFilter(QObject* watched, QEvent* event)
{
    // Only show and hide events of the target matter; every event is still passed on, never
    // consumed.
    if (watched == target_.get() && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        updateScreenSaver();
    return QObject::eventFilter(watched, event);
}

// Held only while the session runs and the target shows; either one ending releases it.
void MirrorController::updateScreenSaver() { screenSaver_.set(session_.running() && target_->isVisible()); }

void MirrorController::toggleFullScreenAgainst(int divisor, bool atPrimaryCorner)
{
    const QRect primary = platform::primaryRoot();
    // QSize divided by an int rounds each side: a 1920x1080 primary gives 640x360 for divisor 3
    // and 480x270 for divisor 4. The corner is passed only for framing.
    target_->setFullScreenOn(!target_->fullScreenShown(), primary.size() / divisor,
                             atPrimaryCorner ? std::optional<QPoint>(primary.topLeft()) : std::nullopt);
}

void MirrorController::showOnNextDisplay()
{
    const QList<platform::Monitor> list = platform::monitors();
    // Does nothing while the window is hidden or with fewer than two monitors.
    if (!target_->isVisible() || list.size() < 2)
        return;
    // A stale stored index is put right before stepping on from it.
    const int current = platform::validDisplayIndex(
        SettingsFile(settings::mainFilePath()).read(settings::key::selectMonitor), int(list.size()));
    // Wraps after the last: with three monitors, stored index 2 steps to 0.
    const int next = (current + 1) % int(list.size());
    writeSetting(settings::mainFilePath(), settings::key::selectMonitor, next);
    target_->showOnDisplay(next);
}

void MirrorController::selectTargetDisplay(int index)
{
    const int count = int(platform::monitors().size());
    // An out-of-range index is ignored; an in-range one is stored even while the window is hidden.
    if (index < 0 || index >= count)
        return;
    writeSetting(settings::mainFilePath(), settings::key::selectMonitor, index);
    if (target_->isVisible())
        target_->showOnDisplay(index);
}

void MirrorController::toggleFullScreen()
{
    toggleFullScreenAgainst(3, false);
    // With no source chosen, toggling full screen also stops the projection.
    if (session_.source() == SourceKind::None)
        session_.stopProjection();
}

void MirrorController::toggleFraming() { toggleFullScreenAgainst(4, true); }

void MirrorController::closeTarget()
{
    // Closing never leaves a session running behind a hidden window.
    session_.stopProjection();
    hideTarget();
}

bool MirrorController::copyDisplayedToClipboard()
{
    // A null picture means nothing is shown, and the clipboard is left alone.
    const QImage picture = target_->displayedPicture();
    if (picture.isNull())
        return false;
    QGuiApplication::clipboard()->setImage(picture);
    return true;
}

void MirrorController::chooseClipboard()
{
    // Black until the next picture is copied.
    target_->pictureView()->setPicture(QImage());
    session_.chooseClipboard();
}

bool MirrorController::chooseWindow(std::uint32_t window)
{
    // The tracker is built locally and replaces tracker_ only once the window proves usable; a
    // false return keeps the previous tracker.
    auto tracker = std::make_unique<platform::WindowTracker>(window);
    const platform::WindowTracker::Look look = tracker->look();
    if (look.state == platform::WindowTracker::State::Gone)
        return false;
    // A minimised window shows once it is back; until then its last place.
    const std::optional<QRect> frame =
        look.state == platform::WindowTracker::State::Shown ? std::optional<QRect>(look.frame) : platform::visibleFrameBounds(window);
    if (!frame)
        return false;
    tracker_ = std::move(tracker);
    session_.chooseWindow(window, platform::desktopFrame().fromRoot(*frame));
    return true;
}

void MirrorController::chooseDesktop()
{
    const QList<platform::Monitor> list = platform::monitors();
    if (list.isEmpty())
        return;
    // Mirrors the first monitor in the list; an empty list leaves the source unchanged.
    session_.chooseDesktop(list.first().frame);
}

void MirrorController::setInvert(bool on)
{
    loop_->setInvert(on);
    settings::model().set(settings::key::on2C, on);
}

int MirrorController::primaryWidth() const { return platform::primaryRoot().width(); }

void MirrorController::changeEffects(const std::function<void(fx::EffectState&)>& change)
{
    // Read, change, write back, as changeCursor does for the cursor.
    fx::EffectState e = loop_->effects();
    change(e);
    loop_->setEffects(e);
}

void MirrorController::saveEffects()
{
    const fx::EffectState& e = loop_->effects();
    // One commit writes all three values. The radius is stored as at least 1, so a radius of 0 is
    // written as 1.
    SettingsEdit(settings::mainFilePath())
        .set(settings::key::spotLightPremer, std::max(1, e.spotRadius))
        .set(settings::key::spotLightIdx, spotIndex_)
        .set(settings::key::swapColorIdx, e.swapMode)
        .commit();
}

void MirrorController::toggleSwitch(bool fx::EffectState::*which, const BoolKey& key)
{
    // The member pointer picks which of the four switches flips; the value written is read back
    // after the flip.
    changeEffects([which](fx::EffectState& e) { e.*which = !(e.*which); });
    writeSetting(settings::mainFilePath(), key, effects().*which);
}

void MirrorController::toggleGreyscale() { toggleSwitch(&fx::EffectState::greyscale, settings::key::sivaSkala); }
void MirrorController::toggleIsolation() { toggleSwitch(&fx::EffectState::isolation, settings::key::colorIsolation); }
void MirrorController::toggleSpotlight() { toggleSwitch(&fx::EffectState::spotlight, settings::key::spotLight); }
void MirrorController::toggleSwap() { toggleSwitch(&fx::EffectState::swap, settings::key::swapColors); }

void MirrorController::setSpotSize(int index)
{
    // Clamped to 1..3, then used as index-1 into the divisors: a 1920-wide primary gives 147, 240
    // or 640. An index of 0 becomes 1, giving 147.
    index = std::clamp(index, 1, 3);
    static constexpr int kDivisor[] = {13, 8, 3};
    const int radius = primaryWidth() / kDivisor[index - 1];
    spotIndex_ = index;
    changeEffects([radius](fx::EffectState& e) { e.spotRadius = radius; });
    saveEffects();
}

void MirrorController::setSwapMode(int mode)
{
    // A mode outside 0..4 becomes 0.
    changeEffects([mode](fx::EffectState& e) { e.swapMode = (mode >= 0 && mode <= 4) ? mode : 0; });
    saveEffects();
}

void MirrorController::chooseEffect(int code)
{
    // Choosing the current code again turns the effect off; a different code replaces it.
    changeEffects([code](fx::EffectState& e) { e.code = e.code == code ? fx::kNone : code; });
}

void MirrorController::chooseTint(fx::Tint t)
{
    // Same toggle rule as chooseEffect, for the tint.
    changeEffects([t](fx::EffectState& e) { e.tint = e.tint == t ? fx::Tint::None : t; });
}

void MirrorController::resetEffects()
{
    // Starts from a default EffectState, so every switch and effect is off. The spotlight is set
    // to medium (index 2, width/8: 240 on a 1920-wide primary).
    fx::EffectState e;
    e.swapMode = 0;
    spotIndex_ = 2;
    e.spotRadius = primaryWidth() / 8;
    loop_->setEffects(e);
    // on2C is written straight to the file rather than through the settings model.
    writeSetting(settings::mainFilePath(), settings::key::on2C, false);
    saveEffects();
}

void MirrorController::showTargetOnStoredDisplay()
{
    target_->showOnDisplay(SettingsFile(settings::mainFilePath()).read(settings::key::selectMonitor));
}

void MirrorController::hideTarget() { target_->hide(); }

void MirrorController::showView(TargetView view) { target_->setView(view); }
void MirrorController::setFrameTimer(bool on) { loop_->setEnabled(on); }
void MirrorController::setFocusTimer(bool on) { loop_->setFocusEnabled(on); }
void MirrorController::clearDrawing() { target_->drawingArea()->clearBlack(); }
bool MirrorController::targetVisible() const { return target_->isVisible(); }
void MirrorController::showTarget() { showTargetOnStoredDisplay(); }
void MirrorController::raiseTarget() { target_->raise(); }
void MirrorController::offerSources() { emit sourcesWanted(); }
void MirrorController::startSlideshow()
{
    // The slideshow hooks are optional; an unset one makes these calls do nothing.
    if (slideshow_.start)
        slideshow_.start();
}
void MirrorController::stopSlideshow()
{
    if (slideshow_.stop)
        slideshow_.stop();
}
void MirrorController::setEditorRefresh(bool on)
{
    if (!on) {
        editorRefresh_->stop();
        return;
    }
    // Pushes the current picture at once, whatever its revision, so the first view does not wait
    // for a tick; the timer then shows only changes.
    showEditorPicture(true);
    editorRefresh_->start();
}

void MirrorController::pushEditorPicture() { showEditorPicture(true); }

void MirrorController::showEditorPicture(bool always)
{
    // With no picture hook, or when the editor returns a null picture, the view is left alone.
    if (!editor_.picture)
        return;
    const EditorPicture now = editor_.picture();
    // editorShownAny_ makes the first picture show even when its revision equals the initial 0.
    if (now.picture.isNull() || (!always && editorShownAny_ && now.revision == editorShownRevision_))
        return;
    editorShownRevision_ = now.revision;
    editorShownAny_ = true;
    // Shared, not copied: the editor's next change copies its own pixels.
    target_->pictureView()->setPicture(now.picture);
    target_->setView(TargetView::Picture);
    ++editorShown_;
}

void MirrorController::closeEditor()
{
    if (editor_.close)
        editor_.close();
}

// False when no editorOpen hook is set.
bool MirrorController::slideshowEditorOpen() const { return slideshow_.editorOpen && slideshow_.editorOpen(); }

void MirrorController::updatePortal()
{
    if (!portal_)
        return;
    const SourceKind source = session_.source();
    // Only the desktop, window-area and focus sources need the screen; the clipboard, slideshow
    // and editor sources release it.
    const bool live = session_.running() &&
                      (source == SourceKind::Desktop || source == SourceKind::WindowArea || source == SourceKind::Focus);
    if (live && portal_->state() == platform::ScreenCastPortal::State::Off) {
        // The flag is set and the idle panel shown before start, so the first frameArrived is the
        // one that switches to the drawing.
        awaitingPicture_ = true;
        target_->setView(TargetView::Idle);
        portal_->start();
    } else if (!live && portal_->state() != platform::ScreenCastPortal::State::Off) {
        awaitingPicture_ = false;
        portal_->stop();
    }
}

void MirrorController::onRunningChanged(bool running)
{
    // Reloaded on each start because the dynamic cursor size follows the rectangle of this run.
    if (running)
        reloadCursor();
    updatePortal();
    // Runs after the session's running state has changed, which it reads.
    updateScreenSaver();
    emit runningChanged(running);
}

} // namespace mirovex
