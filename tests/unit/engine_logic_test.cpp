/*
 * Unit tests for the pure logic under the display code: the aspect-fit rectangle, the desktop
 * frame's root/frame coordinate mapping, display index clamping, and the Session state machine
 * driven through a recording host. Most tests are tables, where each row gives a fresh Session a
 * list of commands and then checks its state. The checks read the Session's own getters and also
 * what it pushed to the fake host (timers, view, visibility, editor calls). This catches cases
 * where the session's idea of its state and the calls it made drift apart.
 */
#include "platform/desktopframe.h"
#include "common/geometry/aspectfit.h"
#include "platform/monitors.h"
#include "display/engine/session.h"
#include "display/shell/toolbarlogic.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace mirovex;

namespace {

// Each row fits a source size inside a client size with the aspect kept and centred. For example,
// 1920x800 into 1280x720 gives a height of 1280*800/1920 = 533.3, taken as 533, and a top band of
// (720-533)/2 = 93.5, kept as 93.
TEST(AspectFit, Table)
{
    // Rows are named so a failing EXPECT_EQ reports which shape broke through the streamed name.
    const struct {
        const char* name;
        QSize source, client;
        QRect want;
    } cases[] = {
        {"same shape", {1920, 1080}, {1280, 720}, {0, 0, 1280, 720}},
        {"wider source: bands above and below", {1920, 800}, {1280, 720}, {0, 93, 1280, 533}},
        {"taller source: bands left and right", {400, 400}, {1280, 720}, {280, 0, 720, 720}},
        {"equal", {640, 480}, {640, 480}, {0, 0, 640, 480}},
        {"upscale", {100, 50}, {1000, 1000}, {0, 250, 1000, 500}},
        // 3 x 2 into 5 x 5: 5 / 1.5 = 3.333 -> 3; odd band split truncates
        {"odd band", {3, 2}, {5, 5}, {0, 1, 5, 3}},
        // 1 x 2 into 5 x 5: 5 * 0.5 = 2.5 rounds to even 2
        {"half rounds to even (down)", {1, 2}, {5, 5}, {1, 0, 2, 5}},
        // 3 x 2 into 7 x 7: 7 / 1.5 = 4.667 -> 5; 1 x 2 into 7 x 7: 3.5 -> 4
        {"half rounds to even (up)", {1, 2}, {7, 7}, {1, 0, 4, 7}},
        {"one pixel source", {1, 1}, {1280, 720}, {280, 0, 720, 720}},
        {"sliver never vanishes", {10000, 1}, {100, 100}, {0, 49, 100, 1}},
        {"empty client", {1920, 1080}, {0, 720}, {}},
        {"empty client height", {1920, 1080}, {1280, 0}, {}},
        {"empty source", {0, 1080}, {1280, 720}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(aspectFit(c.source, c.client), c.want) << c.name;
}

// The frame's origin is the primary display's corner in root coordinates. toRoot adds it and
// fromRoot subtracts it, as the expected values show.
TEST(DesktopFrame, RootAndFrameRoundTrip)
{
    // Primary on the right: its corner is at root (1280,0); the display to
    // its left lies at negative frame coordinates.
    const platform::DesktopFrame f{QPoint(1280, 0)};
    EXPECT_EQ(f.toRoot(QPoint(0, 0)), QPoint(1280, 0));
    EXPECT_EQ(f.fromRoot(QRect(0, 0, 1280, 720)), QRect(-1280, 0, 1280, 720));
    EXPECT_EQ(f.toRoot(QRect(-1280, 0, 1280, 720)), QRect(0, 0, 1280, 720));
    // Negative x checks that the round trip holds for rectangles left of the primary display.
    const QRect r(-5, 7, 300, 200);
    EXPECT_EQ(f.fromRoot(f.toRoot(r)), r);
}

// The index is kept only when it lies in [0, count). Anything else, including a count of zero,
// falls back to 0.
TEST(DisplayIndex, OutOfRangeMeansTheFirst)
{
    const struct {
        int index, count, want;
    } cases[] = {{1, 2, 1}, {0, 2, 0}, {2, 2, 0}, {-1, 2, 0}, {INT_MIN, 3, 0}, {5, 1, 0}, {0, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(platform::validDisplayIndex(c.index, c.count), c.want) << c.index << " of " << c.count;
}

// Records what the session asks of its windows.
class FakeHost : public SessionHost {
public:
    // The fake keeps the last value of each setter, so a test sees the final state rather than the
    // number of calls.
    TargetView view = TargetView::Idle;
    bool timer = false, focusTimer = false, visible = false, offered = false, running = false;
    // clears and shows are counters because tests check that a call happened at least once.
    int clears = 0, shows = 0;

    void showView(TargetView v) override { view = v; }
    void setFrameTimer(bool on) override { timer = on; }
    void setFocusTimer(bool on) override { focusTimer = on; }
    void clearDrawing() override { ++clears; }
    bool targetVisible() const override { return visible; }
    // showTarget also sets visible, so later targetVisible() queries from the session see the
    // change, as a real window would.
    void showTarget() override { visible = true; ++shows; }
    void hideTarget() override { visible = false; }
    void raiseTarget() override {}
    void offerSources() override { offered = true; }
    void onRunningChanged(bool r) override { running = r; }
    void startSlideshow() override { ++slideshowStarts; }
    void stopSlideshow() override { ++slideshowStops; }
    bool slideshowEditorOpen() const override { return editorOpen; }
    // editorOpen is the answer slideshowEditorOpen() gives; the Slideshow test flips it to block
    // Run.
    int slideshowStarts = 0, slideshowStops = 0;
    bool editorOpen = false;
    // The paint editor: its refresh, its pushes and its close steps.
    void setEditorRefresh(bool on) override { editorRefresh = on; }
    void pushEditorPicture() override { ++editorPushes; }
    // The close step feeds back into the session when a session is attached. This lets a
    // session-initiated editor close go through the same leaveEditor path as a user close.
    void closeEditor() override
    {
        ++editorCloses;
        if (session)
            session->leaveEditor();
    }
    bool editorRefresh = false;
    int editorPushes = 0, editorCloses = 0;
    // Not owned. Each test points it at a Session living on its own stack frame, and it stays null
    // in tests that never open the editor.
    Session* session = nullptr;
};

// The expected end state of a command sequence. oneShot and focusTimer default to false so most
// rows can leave them out.
struct Expect {
    SourceKind source;
    // running is compared both with Session::running() and with the last onRunningChanged value
    // the host saw.
    bool running, timer, visible;
    TargetView view;
    bool oneShot = false;
    bool focusTimer = false;
};

// autoRun is applied before any step runs, and visibleAtStart seeds the fake's target visibility
// before the Session is built.
struct Sequence {
    const char* name;
    bool autoRun;
    bool visibleAtStart;
    std::vector<std::function<void(Session&, FakeHost&)>> steps;
    Expect want;
};

// The shared step lambdas below are reused by several tables; each takes the session and its host
// so a step can act on either.
const QRect kDesk(0, 0, 1920, 1080);
auto desktop = [](Session& s, FakeHost&) { s.chooseDesktop(kDesk); };
auto toggle = [](Session& s, FakeHost&) { s.toggle(); };
auto start = [](Session& s, FakeHost&) { s.start(); };
auto stop = [](Session& s, FakeHost&) { s.stop(); };
auto one = [](Session& s, FakeHost&) { s.sendOneFrame(); };
auto frame = [](Session& s, FakeHost&) { s.frameDone(); };
auto stopProjection = [](Session& s, FakeHost&) { s.stopProjection(); };
// Hides the target behind the session's back, as the presenter closing it would, without telling
// the Session.
auto hide = [](Session&, FakeHost& h) { h.visible = false; };
auto stopAll = [](Session& s, FakeHost&) { s.stopAll(); };
// The id given here is what window() later returns; its value has no other meaning in these tests.
auto pickWindow = [](Session& s, FakeHost&) { s.chooseWindow(0x2a00007, QRect(100, 100, 640, 480)); };
auto focus = [](Session& s, FakeHost&) { s.chooseFocus(QRect(503, 283, 914, 514)); };
auto draw = [](Session& s, FakeHost&) { s.enterEditor(); };
auto closeEditor = [](Session& s, FakeHost&) { s.leaveEditor(); };
auto clipboard = [](Session& s, FakeHost&) { s.chooseClipboard(); };

TEST(Session, CommandSequences)
{
    using S = SourceKind;
    using V = TargetView;
    // Rows read as: name, auto run, target visible at start, steps, then the expected source,
    // running, frame timer, visibility, view, and optionally the pending one-shot and the focus
    // timer.
    const Sequence cases[] = {
        {"nothing chosen", true, false, {}, {S::None, false, false, false, V::Idle}},
        {"desktop with auto run runs", true, false, {desktop}, {S::Desktop, true, true, true, V::Drawing}},
        {"desktop without auto run waits", false, false, {desktop}, {S::Desktop, false, false, true, V::Idle}},
        {"run button starts a chosen source", false, false, {desktop, toggle}, {S::Desktop, true, true, true, V::Drawing}},
        {"run button again stops, last frame stays", true, false, {desktop, toggle}, {S::Desktop, false, false, true, V::Drawing}},
        // start() means start: a caller that wants the session running
        // never stops one that runs already.
        {"start twice keeps running", true, false, {desktop, start, start}, {S::Desktop, true, true, true, V::Drawing}},
        {"stop when stopped changes nothing", false, true, {desktop, stop}, {S::Desktop, false, false, true, V::Idle}},
        {"one frame while stopped arms the timer once", false, true, {desktop, one},
         {S::Desktop, false, true, true, V::Drawing, true}},
        {"after that frame the timer stops", false, true, {desktop, one, frame}, {S::Desktop, false, false, true, V::Drawing}},
        {"one frame while running does nothing", true, true, {desktop, one}, {S::Desktop, true, true, true, V::Drawing}},
        {"a frame while running keeps the timer", true, true, {desktop, frame}, {S::Desktop, true, true, true, V::Drawing}},
        {"one frame shows a hidden target", false, false, {desktop, hide, one}, {S::Desktop, false, true, true, V::Drawing, true}},
        {"stop projection goes idle", true, true, {desktop, stopProjection}, {S::None, false, false, true, V::Idle}},
        // Stopping never brings back a target window the presenter hid.
        {"stop leaves a hidden target hidden", true, false, {desktop, hide, toggle}, {S::Desktop, false, false, false, V::Drawing}},
        {"stop projection leaves it hidden", true, false, {desktop, hide, stopProjection}, {S::None, false, false, false, V::Idle}},
        {"start shows it again", true, false, {desktop, hide, toggle, toggle}, {S::Desktop, true, true, true, V::Drawing}},
        {"choosing again while running restarts", true, true, {desktop, desktop}, {S::Desktop, true, true, true, V::Drawing}},
        {"stop projection drops a pending frame", false, true, {desktop, one, stopProjection}, {S::None, false, false, true, V::Idle}},
        {"stop all hides the target and goes idle", true, true, {desktop, stopAll}, {S::None, false, false, false, V::Idle}},
        {"stop all with nothing chosen", true, true, {stopAll}, {S::None, false, false, false, V::Idle}},
        {"start after stop all shows the target", true, true, {desktop, stopAll, desktop}, {S::Desktop, true, true, true, V::Drawing}},
        {"a window area runs on the frame loop", true, false, {pickWindow}, {S::WindowArea, true, true, true, V::Drawing}},
        {"a window area waits without auto run", false, true, {pickWindow}, {S::WindowArea, false, false, true, V::Idle}},
        {"one frame of a window area", false, true, {pickWindow, one}, {S::WindowArea, false, true, true, V::Drawing, true}},
        // Focus runs on its own timer; the frame timer stays off.
        {"focus runs on its own timer", true, false, {focus}, {S::Focus, true, false, true, V::Drawing, false, true}},
        {"focus chosen again keeps it running", true, true, {focus, focus}, {S::Focus, true, false, true, V::Drawing, false, true}},
        {"focus chosen again starts it when stopped", true, true, {focus, toggle, focus},
         {S::Focus, true, false, true, V::Drawing, false, true}},
        {"focus waits without auto run", false, true, {focus}, {S::Focus, false, false, true, V::Idle}},
        {"one frame of focus", false, true, {focus, one}, {S::Focus, false, false, true, V::Drawing, true, true}},
        {"after that focus frame its timer stops", false, true, {focus, one, frame}, {S::Focus, false, false, true, V::Drawing}},
        {"desktop after focus swaps the timers", true, true, {focus, desktop}, {S::Desktop, true, true, true, V::Drawing}},
        {"focus after desktop swaps them back", true, true, {desktop, focus}, {S::Focus, true, false, true, V::Drawing, false, true}},
        {"stop projection ends focus", true, true, {focus, stopProjection}, {S::None, false, false, true, V::Idle}},
        // "Draw": the editor's picture is the source, the target keeps its
        // last frame until the picture is sent or run.
        {"draw stops the desktop, the frame stays", true, true, {desktop, draw},
         {S::EditorPicture, false, false, true, V::Drawing}},
        {"closing the editor resumes the desktop", true, true, {desktop, draw, closeEditor},
         {S::Desktop, true, true, true, V::Drawing}},
        {"a stopped desktop stays stopped", true, true, {desktop, toggle, draw, closeEditor},
         {S::Desktop, false, false, true, V::Drawing}},
        {"nothing chosen: closing stops the projection", true, true, {draw, closeEditor}, {S::None, false, false, true, V::Idle}},
        {"draw twice keeps what ran before the first", true, true, {desktop, draw, draw, closeEditor},
         {S::Desktop, true, true, true, V::Drawing}},
        {"run shows the editor's picture", true, true, {desktop, draw, toggle},
         {S::EditorPicture, true, false, true, V::Picture}},
        {"send shows it once", true, true, {desktop, draw, one}, {S::EditorPicture, false, false, true, V::Picture}},
        {"send shows a hidden target", true, false, {desktop, draw, hide, one},
         {S::EditorPicture, false, false, true, V::Picture}},
        {"run, then close: the desktop again", true, true, {desktop, draw, toggle, closeEditor},
         {S::Desktop, true, true, true, V::Drawing}},
        // A newer choice is never undone by the editor's close.
        {"focus with the editor open keeps focus", true, true, {desktop, draw, focus},
         {S::Focus, true, false, true, V::Drawing, false, true}},
        {"desktop with the editor open keeps the desktop", true, true, {focus, draw, desktop},
         {S::Desktop, true, true, true, V::Drawing}},
        {"clipboard with the editor open", true, true, {desktop, draw, clipboard}, {S::Clipboard, true, false, true, V::Picture}},
        {"stop projection, then close: nothing comes back", true, true, {desktop, draw, stopProjection, closeEditor},
         {S::None, false, false, true, V::Idle}},
    };
    // A fresh host and session per row keeps state from leaking between sequences.
    for (const auto& c : cases) {
        FakeHost host;
        host.visible = c.visibleAtStart;
        Session s(host);
        // Must be set before the steps so the fake's closeEditor can reach leaveEditor.
        host.session = &s;
        s.setAutoRun(c.autoRun);
        for (const auto& step : c.steps)
            step(s, host);
        EXPECT_EQ(s.source(), c.want.source) << c.name;
        EXPECT_EQ(s.running(), c.want.running) << c.name;
        EXPECT_EQ(host.running, c.want.running) << c.name;
        EXPECT_EQ(host.timer, c.want.timer) << c.name;
        EXPECT_EQ(host.focusTimer, c.want.focusTimer) << c.name;
        EXPECT_EQ(host.visible, c.want.visible) << c.name;
        EXPECT_EQ(host.view, c.want.view) << c.name;
        EXPECT_EQ(s.oneShotPending(), c.want.oneShot) << c.name;
        // No row toggles with nothing chosen, so the sources must never be offered here.
        EXPECT_FALSE(host.offered) << c.name;
    }
}

// With no setAutoRun call the chosen desktop runs at once, which is why the editor link records
// wasRunning as true.
TEST(Session, EditorPictureRefreshRunsOnlyWhileRunning)
{
    FakeHost host;
    host.visible = true;
    Session s(host);
    host.session = &s;
    s.chooseDesktop(kDesk);
    s.enterEditor();
    EXPECT_TRUE(s.editorOpen());
    EXPECT_EQ(s.editorLink()->saved, SourceKind::Desktop);
    EXPECT_TRUE(s.editorLink()->wasRunning);
    EXPECT_FALSE(host.editorRefresh);
    // A single send pushes the picture once without turning on the periodic refresh.
    s.sendEditorPicture();
    EXPECT_EQ(host.editorPushes, 1);
    EXPECT_FALSE(host.editorRefresh);
    // Each toggle turns running on or off, and the editor refresh follows running.
    s.toggle();
    EXPECT_TRUE(host.editorRefresh);
    s.toggle();
    EXPECT_FALSE(host.editorRefresh);
    // Leaves the session running again before another source is chosen, so the close must also
    // turn the refresh off.
    s.toggle();
    // Another source closes the editor through its close steps first.
    s.chooseFocus(QRect(0, 0, 100, 100));
    // Choosing Focus closes the editor once through the host's close step, which in turn calls
    // leaveEditor.
    EXPECT_EQ(host.editorCloses, 1);
    EXPECT_FALSE(host.editorRefresh);
    EXPECT_FALSE(s.editorOpen());
    EXPECT_EQ(s.source(), SourceKind::Focus);
}

// Run with no source asks the host to offer sources instead of starting, and leaves timer,
// visibility and drawing untouched.
TEST(Session, RunWithNothingChosenOffersTheSources)
{
    FakeHost host;
    Session s(host);
    s.toggle();
    EXPECT_TRUE(host.offered);
    EXPECT_FALSE(s.running());
    EXPECT_FALSE(host.timer);
    EXPECT_FALSE(host.visible);
    EXPECT_EQ(host.clears, 0);
}

// mirrorRect takes the rectangle exactly as given, including a negative x, for both the desktop
// and an area.
TEST(Session, DesktopUsesTheGivenRectangle)
{
    FakeHost host;
    Session s(host);
    s.chooseDesktop(QRect(0, 0, 1280, 1024));
    EXPECT_EQ(s.mirrorRect(), QRect(0, 0, 1280, 1024));
    s.chooseArea(QRect(-100, 5, 50, 60));
    EXPECT_EQ(s.mirrorRect(), QRect(-100, 5, 50, 60));
    // Two choices were made, so at least two clears are expected.
    EXPECT_GE(host.clears, 2); // a new source never shows the old one's last frame
}

} // namespace

// The tray hint is a number per source kind: 0 for none, 1 for desktop, 2 for area, and, in later
// tests, 3 for a window and 5 for the slideshow.
TEST(Session, TrayHintFollowsTheSource)
{
    FakeHost host;
    Session s(host);
    EXPECT_EQ(s.trayHint(), 0);
    s.chooseDesktop(QRect(0, 0, 1280, 1024));
    EXPECT_EQ(s.trayHint(), 1);
    s.chooseArea(QRect(10, 10, 100, 100));
    EXPECT_EQ(s.trayHint(), 2);
    // Focus has no hint text of its own: the icon keeps the one it had.
    s.chooseFocus(QRect(10, 10, 100, 56));
    // For Focus, trayHintText returns no value, so the caller leaves the icon text as it was.
    EXPECT_FALSE(toolbar::trayHintText(s.trayHint()).has_value());
    s.stopAll();
    EXPECT_EQ(s.trayHint(), 0);
}

// followWindow moves the mirrored rectangle only while a window area is the source.
TEST(Session, FollowingAWindow)
{
    FakeHost host;
    Session s(host);
    s.chooseWindow(0x2a00007, QRect(100, 100, 640, 480));
    EXPECT_EQ(s.window(), 0x2a00007u);
    EXPECT_EQ(s.trayHint(), 3);
    s.followWindow(QRect(150, 90, 700, 500));
    EXPECT_EQ(s.mirrorRect(), QRect(150, 90, 700, 500));
    // Only a window area follows a window.
    s.chooseDesktop(QRect(0, 0, 1920, 1080));
    // Choosing another source drops the followed window, so window() reads 0.
    EXPECT_EQ(s.window(), 0u);
    s.followWindow(QRect(1, 1, 5, 5));
    // The follow call after choosing the desktop leaves the desktop rectangle unchanged.
    EXPECT_EQ(s.mirrorRect(), QRect(0, 0, 1920, 1080));
    s.chooseWindow(7, QRect(0, 0, 10, 10));
    // stopProjection also clears the window and resets the source to None.
    s.stopProjection();
    EXPECT_EQ(s.window(), 0u);
    EXPECT_EQ(s.source(), SourceKind::None);
}

// What is marked on the presenter's screen: a selected area while it is
// chosen, Focus and a followed window only while they run (stopped, they
// follow nothing, and their marking would stand frozen).
TEST(Session, MarkingFollowsTheSourceAndStop)
{
    const auto area = [](Session& s, FakeHost&) { s.chooseArea(QRect(10, 10, 300, 200)); };
    // The same area chosen with the extra argument must still be marked once stopped.
    const auto previous = [](Session& s, FakeHost&) { s.chooseArea(QRect(10, 10, 300, 200), 110); };
    const struct {
        const char* name;
        std::vector<std::function<void(Session&, FakeHost&)>> steps;
        bool marked;
    } cases[] = {
        {"nothing chosen", {}, false},
        {"the whole desktop", {desktop}, false},
        {"a selected area", {area}, true},
        {"a selected area, stopped", {area, stop}, true},
        {"the previously selected area, stopped", {previous, stop}, true},
        {"Focus", {focus}, true},
        {"Focus, stopped", {focus, stop}, false},
        {"Focus, stopped with Run/Stop", {focus, toggle}, false},
        {"Focus, stopped and run again", {focus, stop, start}, true},
        {"Focus, one frame while stopped", {focus, stop, one}, false},
        {"a window", {pickWindow}, true},
        {"a window, stopped", {pickWindow, stop}, false},
        {"a window, Stop Projection", {pickWindow, stopProjection}, false},
        {"the clipboard after an area", {area, clipboard}, false},
        {"Draw over Focus", {focus, draw}, false},
        {"Focus back from Draw", {focus, draw, closeEditor}, true},
    };
    // Each row builds its own host and session; autoRun is left at its default, so chosen sources
    // run.
    for (const auto& c : cases) {
        FakeHost host;
        Session s(host);
        host.session = &s;
        for (const auto& step : c.steps)
            step(s, host);
        // marksMirror is the only output checked: whether the presenter's screen should show a
        // marking.
        EXPECT_EQ(s.marksMirror(), c.marked) << c.name;
    }
}

// The slideshow source: chosen, it stops what runs and waits for Run; Run
// plays with neither timer; every way of stopping stops the player; while
// the editor is open Run does nothing.
TEST(Session, Slideshow)
{
    FakeHost host;
    Session s(host);
    s.chooseDesktop(QRect(0, 0, 800, 600));
    // The precondition that the desktop runs makes the next check show that choosing the slideshow
    // stops it.
    ASSERT_TRUE(s.running());
    s.chooseSlideshow();
    EXPECT_FALSE(s.running());
    EXPECT_FALSE(host.timer);
    EXPECT_EQ(s.source(), SourceKind::Slideshow);
    EXPECT_EQ(s.trayHint(), 5);
    EXPECT_EQ(host.slideshowStarts, 0);

    // While the host reports the editor open, Run must neither start the session nor the player.
    host.editorOpen = true;
    s.toggle();
    EXPECT_FALSE(s.running());
    EXPECT_EQ(host.slideshowStarts, 0);
    host.editorOpen = false;

    // Run plays the slideshow with both the frame and focus timers off, and the host is told to
    // show the slideshow view.
    s.toggle();
    EXPECT_TRUE(s.running());
    EXPECT_EQ(host.slideshowStarts, 1);
    EXPECT_EQ(host.view, TargetView::Slideshow);
    EXPECT_FALSE(host.timer);
    EXPECT_FALSE(host.focusTimer);
    s.toggle();
    EXPECT_EQ(host.slideshowStops, 1);

    // Each later way of stopping must stop the player again: stopProjection raises the stop count
    // to 2.
    s.start();
    s.stopProjection();
    EXPECT_EQ(host.slideshowStops, 2);
    EXPECT_EQ(s.source(), SourceKind::None);

    s.chooseSlideshow();
    s.start();
    // stopAll also hides the target and clears the source.
    s.stopAll();
    EXPECT_FALSE(host.visible);
    EXPECT_EQ(s.source(), SourceKind::None);

    s.chooseSlideshow();
    // leaveSlideshow resets to None only while the slideshow is the source; with the clipboard
    // chosen it changes nothing.
    s.leaveSlideshow();
    EXPECT_EQ(s.source(), SourceKind::None);
    EXPECT_EQ(s.trayHint(), 0);
    s.chooseClipboard();
    s.leaveSlideshow(); // another source stays as it is
    EXPECT_EQ(s.source(), SourceKind::Clipboard);
}
