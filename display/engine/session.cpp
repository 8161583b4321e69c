/*
 * Holds what is presented and whether it runs, and turns every command into calls on the
 * SessionHost. start and stop switch the host's timers and views. Each source command first closes
 * the editor and stops, then sets the source fields and reports them. enterEditor saves the
 * current source in editor_ and leaveEditor restores it. sendOneFrame runs the timers until the
 * frame loop calls frameDone, which stops them again unless the session was started in between.
 */
#include "display/engine/session.h"

#include <utility>

namespace mirovex {

namespace {
// Only these three sources are drawn by a timer into the drawing area; Clipboard, Slideshow and
// EditorPicture each fill a view of their own.
bool usesFrameLoop(SourceKind s) { return s == SourceKind::Desktop || s == SourceKind::WindowArea || s == SourceKind::Focus; }
} // namespace

// The live sources run on the frame timer, Focus on its own; the other one
// is always off, so only one drives the drawing area.
void Session::setTimers(bool on)
{
    // With on and Focus chosen, the frame timer goes off and the focus timer on; with on false,
    // both go off.
    const bool focus = on && source_ == SourceKind::Focus;
    host_.setFrameTimer(on && !focus);
    host_.setFocusTimer(focus);
}

void Session::start()
{
    // Starting twice, or with nothing chosen, changes nothing and sends no notifications.
    if (running_ || source_ == SourceKind::None)
        return;
    if (usesFrameLoop(source_)) {
        host_.clearDrawing();
        host_.showView(TargetView::Drawing);
        setTimers(true);
    } else if (source_ == SourceKind::Clipboard) {
        host_.showView(TargetView::Picture);
    } else if (source_ == SourceKind::Slideshow) {
        // Neither timer runs during a show: the player paints the view.
        setTimers(false);
        host_.showView(TargetView::Slideshow);
    } else if (source_ == SourceKind::EditorPicture) {
        setTimers(false);
        host_.showView(TargetView::Picture);
        host_.setEditorRefresh(true);
    }
    // running_ is set before onRunningChanged, so the host already reads true while it updates.
    running_ = true;
    host_.onRunningChanged(true);
    if (!host_.targetVisible())
        host_.showTarget();
    host_.raiseTarget();
    // The player starts last, after the target is shown and raised.
    if (source_ == SourceKind::Slideshow)
        host_.startSlideshow();
}

void Session::stop()
{
    if (!running_)
        return;
    // Turning the timers off stops any pending single frame as well. The editor refresh is turned
    // off whatever the source.
    running_ = false;
    setTimers(false);
    if (source_ == SourceKind::Slideshow)
        host_.stopSlideshow();
    host_.setEditorRefresh(false);
    host_.onRunningChanged(false);
}

bool Session::marksMirror() const
{
    // A selected area stays marked even while stopped; the whole display (hint 1) is never marked.
    if (source_ == SourceKind::Desktop)
        return trayHint_ == 2 || trayHint_ == 110; // a selected area, not the whole display
    return running_ && (source_ == SourceKind::WindowArea || source_ == SourceKind::Focus);
}

void Session::toggle()
{
    if (source_ == SourceKind::None) {
        host_.offerSources();
        return;
    }
    // The slideshow editor plays its own preview: Run only shows its run
    // picture again.
    if (host_.slideshowEditorOpen()) {
        // This repeats the current flag without changing it, so the host shows its run picture
        // again.
        host_.onRunningChanged(running_);
        return;
    }
    if (running_)
        stop();
    else
        start();
}

void Session::sendOneFrame()
{
    // While running, frames arrive anyway, so a single frame adds nothing.
    if (running_)
        return;
    if (source_ == SourceKind::EditorPicture) {
        sendEditorPicture();
        return;
    }
    // By the enum values this means any chosen source; None (0) is below Desktop (2).
    if (!host_.targetVisible() && int(source_) >= int(SourceKind::Desktop))
        host_.showTarget();
    if (usesFrameLoop(source_)) {
        host_.showView(TargetView::Drawing);
        // oneShot_ is set before the timers start, so frameDone finds it pending and turns them
        // off again.
        oneShot_ = true;
        setTimers(true);
    }
}

void Session::stopProjection()
{
    host_.resetEffects();
    host_.clearDrawing();
    setTimers(false);
    host_.setEditorRefresh(false);
    // The editor may stay open, but its close has nothing to bring back.
    if (editor_)
        editor_ = EditorLink{};
    if (source_ == SourceKind::Slideshow)
        host_.stopSlideshow();
    source_ = SourceKind::None;
    window_ = 0;
    oneShot_ = false;
    trayHint_ = 0;
    host_.onSourceChanged();
    host_.showView(TargetView::Idle);
    // stop() is not called here; the flag is cleared only after the idle view shows, and the host
    // is notified only if it actually changed.
    if (running_) {
        running_ = false;
        host_.onRunningChanged(false);
    }
    host_.onProjectionStopped();
}

void Session::stopAll()
{
    host_.hideTarget();
    stopProjection();
}

void Session::closeEditorFirst()
{
    if (source_ != SourceKind::EditorPicture)
        return;
    host_.closeEditor();
    // No editor window answered: the session is handed back all the same.
    if (source_ == SourceKind::EditorPicture)
        leaveEditor();
}

void Session::enterEditor()
{
    closeEditorFirst();
    // The link is taken before stop(), so wasRunning records whether the source ran at "Draw".
    editor_ = EditorLink{source_, running_};
    stop();
    source_ = SourceKind::EditorPicture;
    host_.onSourceChanged();
}

void Session::leaveEditor()
{
    // exchange empties editor_ even on the early return, so a second leaveEditor does nothing.
    const std::optional<EditorLink> link = std::exchange(editor_, std::nullopt);
    if (!link || source_ != SourceKind::EditorPicture)
        return;
    stop();
    source_ = link->saved;
    host_.onSourceChanged();
    if (link->wasRunning && source_ != SourceKind::None)
        start();
    // If there is nothing to return to, the session resets fully to idle.
    if (source_ == SourceKind::None)
        stopProjection();
}

void Session::sendEditorPicture()
{
    if (!host_.targetVisible())
        host_.showTarget();
    if (source_ != SourceKind::Slideshow)
        host_.showView(TargetView::Picture);
    if (source_ == SourceKind::EditorPicture)
        host_.pushEditorPicture();
}

void Session::choose(SourceKind kind, const QRect& rect, int trayHint, std::uint32_t window)
{
    closeEditorFirst();
    // The old source's timers stop before its fields are overwritten.
    stop();
    source_ = kind;
    trayHint_ = trayHint;
    mirror_ = rect;
    window_ = window;
    host_.onSourceChanged();
    if (usesFrameLoop(kind))
        host_.clearDrawing();
    if (!host_.targetVisible())
        host_.showTarget();
    if (autoRun_)
        start();
}

void Session::chooseSlideshow()
{
    closeEditorFirst();
    stop();
    source_ = SourceKind::Slideshow;
    trayHint_ = 5;
    window_ = 0;
    host_.onSourceChanged();
}

void Session::leaveSlideshow()
{
    if (source_ != SourceKind::Slideshow)
        return;
    stop();
    source_ = SourceKind::None;
    trayHint_ = 0;
    host_.onSourceChanged();
}

void Session::chooseDesktop(const QRect& sourceDisplay) { choose(SourceKind::Desktop, sourceDisplay, 1, 0); }

void Session::chooseArea(const QRect& area, int trayHint) { choose(SourceKind::Desktop, area, trayHint, 0); }

// 400: a code without a hint text, so the tray hint stays as it was.
void Session::chooseClipboard() { choose(SourceKind::Clipboard, mirror_, 400, 0); }

void Session::chooseWindow(std::uint32_t window, const QRect& frame) { choose(SourceKind::WindowArea, frame, 3, window); }

void Session::chooseFocus(const QRect& rect)
{
    closeEditorFirst();
    // If Focus is already running, start() returns at once, so nothing changes.
    if (source_ == SourceKind::Focus) {
        start();
        return;
    }
    // 800: a code without a hint text, so the tray hint stays as it was.
    choose(SourceKind::Focus, rect, 800, 0);
}

void Session::follow(SourceKind kind, const QRect& rect)
{
    // Rectangles for a source not chosen, or unchanged ones, raise no onSourceChanged.
    if (source_ != kind || rect == mirror_)
        return;
    mirror_ = rect;
    host_.onSourceChanged();
}

void Session::followWindow(const QRect& frame) { follow(SourceKind::WindowArea, frame); }

void Session::followFocus(const QRect& rect) { follow(SourceKind::Focus, rect); }

void Session::frameDone()
{
    if (!oneShot_)
        return;
    oneShot_ = false;
    // If start() ran after the request, the timers keep running.
    if (!running_)
        setTimers(false);
}

} // namespace mirovex
