// The board's commands and the annotation program's hotkeys on a private
// desktop: the program in this process over a window of one colour, real
// keys (xdotool) and the root read back.
#include "annotate/board/board.h"
#include "annotate/board/boardmodel.h"
#include "annotate/commands/boardcommands.h"
#include "annotate/commands/menus.h"
#include "annotate/settings/notelhotkeys.h"
#include "annotate/settings/notelsettings.h"
#include "annotate/preview/preview.h"
#include "annotate/shell/annotateapp.h"
#include "annotate/shell/floatbar.h"
#include "annotate/shell/traybutton.h"
#include "annotate/stamps/stampswindow.h"
#include "common/settings/settingsfile.h"
#include "common/settings/settingsfolder.h"
#include "common/ui/dialogs.h"
#include "platform/desktopstate.h"
#include "platform/monitors.h"
#include "platform/rawpresses.h"
#include "tests/support/otherclient.h"
#include "tests/support/desktop.h"
#include "tests/support/settingsfiles.h"
#include "tests/support/xreadback.h"

#include <QColorDialog>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

using namespace mirovex;
using namespace mirovex::annotate;
using mirovex::test::stackedAbove;
using mirovex::test::drag;

using mirovex::test::OtherClient;

using mirovex::test::kPattern;
using mirovex::test::rootPixel;
using mirovex::test::PatternWindow;

namespace {

// Colours match when they lie within the shared helper's tolerance, which is 2 unless another
// value is passed.
bool near(QRgb a, QRgb b, int tolerance = 2) { return test::nearColour(a, b, tolerance); }

// Sends the chord as a real X key press through xdotool, so it reaches the app's global hotkeys
// the way a user's keys would; --clearmodifiers lifts any held modifiers first so only the named
// chord is seen, and the result is whether xdotool succeeded.
bool press(const QString& keys) { return test::xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys}); }

} // namespace

// The private slots run in declaration order on one shared app, board and pattern window, so each
// test begins with whatever the one before left, such as the Clear All box stored by
// clearAllAsksUntilTheBoxIsTicked and cleared again in blankPageThenUndoDoesNothing.
class AnnotateCommandsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<AnnotateApp> app_;
    // Covers the whole display under the board with kPattern; reading kPattern back at the root
    // means the board is see-through at that point.
    std::unique_ptr<PatternWindow> pattern_;
    // A second X client that grabs Ctrl+Alt+K before the app starts, so the app's own registration
    // of that key fails.
    std::unique_ptr<OtherClient> other_;
    // Root geometry of the last monitor; every point a test names is local to it and goes through
    // at().
    QRect display_;
    // How the next dialogs answer, in turn: accepted or not, and whether
    // the Clear All box gets ticked. Dialogs seen are counted.
    QList<std::pair<bool, bool>> answers_;
    // Counts every dialog the modal runner sees, the Stamps dialogs included, so a test can show
    // that an action opened no dialog.
    int dialogs_ = 0;
    // Colour the runner puts into any QColorDialog, which New Blank Page uses as the page colour.
    QColor pageColour_ = Qt::white;
    // Answers the Stamps window and its dialogs (first, when set).
    std::function<int(QDialog&)> stampsRunner_;

    TfBoard& board() { return app_->board(); }
    BoardCommands& commands() { return app_->commands(); }
    // Turns a point local to the display into root coordinates, e.g. at(200, 100) on a display
    // whose top-left is (1920, 0) gives (2120, 100).
    QPoint at(int x, int y) const { return display_.topLeft() + QPoint(x, y); }
    // Polls the root pixel for up to 5 s because painting, stacking and compositing finish after
    // the call that caused them returns.
    bool shows(QPoint local, QRgb colour)
    {
        return test::waitUntil([&] { return near(rootPixel(at(local.x(), local.y())), colour); }, 5000);
    }
    void keepShot(const QString& name) { test::keepShot(display_, name); }
    // The window manager stacks the board above the full-display pattern.
    bool boardOnTop()
    {
        // Both conditions must hold together within 5 s: the board has the focus and sits above
        // the pattern. Otherwise an xdotool drag or click could land on the pattern window.
        return test::waitUntil(
            [&] {
                return platform::activeWindow() == std::uint32_t(board().winId()) &&
                       stackedAbove(std::uint32_t(board().winId()), std::uint32_t(pattern_->winId()));
            },
            5000);
    }
    // Alpha is masked off so the value compares directly with rootPixel and with image pixels
    // masked to 0xFFFFFF.
    QRgb penColour() { return board().model().colourOf(PenTool) & 0xFFFFFF; }
    // Builds a new SettingsFile on each call, so it reads the Clear All "don't show again" option
    // as stored in file A at that moment.
    bool optDelete() { return SettingsFile(notel::pathA()).read(notel::a::optDelete); }

private slots:
    // The order matters here. The other client grabs first and the hotkey file is written before
    // the app is constructed, so the app reads these bindings and finds Ctrl+Alt+K already taken.
    // The runner is installed before any dialog can open.
    void initTestCase()
    {
        // The folder has to exist before the hotkey file can be opened for writing in it.
        QDir().mkpath(settingsFolder());
        // Ctrl+Alt+K is held by another program before we start.
        other_ = std::make_unique<OtherClient>();
        // XCB_MOD_MASK_1 is the Alt modifier here, so the grab is Ctrl+Alt+K, the same chord
        // HotKey2 is given below.
        QVERIFY(other_->grab('k', XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1));
        QFile keys(notel::hotkeyPath());
        QVERIFY(keys.open(QIODevice::WriteOnly));
        // The tests below bear out these slots: HotKey2 is Clear All, HotKey6 the pen, HotKey15
        // the eraser, HotKey16 Show Toolbar and HotKey300 Freeze Desktop.
        keys.write("[Options]\nHotKey2=Ctrl+Alt+K\nHotKey6=Ctrl+Alt+P\nHotKey15=Ctrl+Alt+E\n"
                   "HotKey16=Ctrl+Alt+S\nHotKey300=Ctrl+Alt+F\n");
        keys.close();
        // Every modal dialog goes to this function instead of a real event loop, and its return
        // value becomes the dialog's result.
        ui::setModalRunner([this](QDialog& d) {
            ++dialogs_;
            // Stamps dialogs go to stampsRunner_ only while it is set, and they take nothing from
            // answers_.
            if (stampsRunner_ && (qobject_cast<TfTisk*>(&d) || qobject_cast<TNumberDialog*>(&d) ||
                                  qobject_cast<TLetterDialog*>(&d)))
                return stampsRunner_(d);
            // Each queued answer is used by exactly one dialog; with an empty queue a dialog is
            // accepted and left unticked. For example, {{false, true}} rejects the next dialog
            // with its box ticked, and any later dialogs get the default.
            const auto [accept, tick] = answers_.isEmpty() ? std::pair{true, false} : answers_.takeFirst();
            // The tick flag matters only for the Clear All dialog; other dialogs ignore it.
            if (auto* clear = qobject_cast<TClearAllDialog*>(&d))
                clear->dontShowAgain().setChecked(tick);
            if (auto* colour = qobject_cast<QColorDialog*>(&d))
                colour->setCurrentColor(pageColour_);
            return int(accept ? QDialog::Accepted : QDialog::Rejected);
        });
        app_ = std::make_unique<AnnotateApp>(std::nullopt, nullptr);
        // The tray button is placed 40 px inside the monitor's frame, while the board and pattern
        // use the monitor's root rectangle.
        const platform::Monitor m = platform::monitors().last();
        app_->trayButton().moveToFrame(m.frame.topLeft() + QPoint(40, 40));
        display_ = m.root;
        // The pattern is shown and exposed before finishStart, so the board comes up above a known
        // picture.
        pattern_ = std::make_unique<PatternWindow>();
        pattern_->setGeometry(display_);
        pattern_->show();
        QVERIFY(QTest::qWaitForWindowExposed(pattern_.get()));
        app_->finishStart();
        // The board has to cover exactly display_, and it gets up to 10 s to get there.
        QTRY_VERIFY_WITH_TIMEOUT(board().isVisible() && board().geometry() == display_, 10000);
        QVERIFY(QTest::qWaitForWindowExposed(&board()));
        // The board starts see-through, so the pattern shows at (300, 300).
        QVERIFY(shows({300, 300}, kPattern));
    }

    void hotkeysActOnlyWhileTheToolbarShows()
    {
        // The clear slot reports TakenByProgram because the other client holds its chord; the pen
        // slot registered normally.
        QCOMPARE(app_->hotkeyStatus(notel::hotkeySlot("HotKey2")), hotkey::Status::TakenByProgram);
        QCOMPARE(app_->hotkeyStatus(notel::hotkeySlot("HotKey6")), hotkey::Status::Registered);
        // Starting from the marker makes the first pen key a real change of tool.
        app_->chooseTool(MarkerTool);
        QVERIFY(press(QStringLiteral("ctrl+alt+p")));
        QTRY_COMPARE_WITH_TIMEOUT(board().tool(), int(PenTool), 5000);
        // Pressed again on the current tool: back to Desktop.
        QVERIFY(press(QStringLiteral("ctrl+alt+p")));
        QTRY_COMPARE_WITH_TIMEOUT(board().tool(), int(DesktopTool), 5000);
        // Put away, the pen key changes nothing.
        app_->putAway();
        QTRY_VERIFY_WITH_TIMEOUT(!app_->toolbar().isVisible(), 5000);
        // These two presses happen while the toolbar is put away; the check after Show Toolbar
        // proves that neither one acted.
        QVERIFY(press(QStringLiteral("ctrl+alt+e")));
        QVERIFY(press(QStringLiteral("ctrl+alt+p")));
        // "Show Toolbar" acts always and brings board and toolbar back; the
        // keys before it were handled in order and did nothing.
        QVERIFY(press(QStringLiteral("ctrl+alt+s")));
        QTRY_VERIFY_WITH_TIMEOUT(app_->toolbar().isVisible() && board().isVisible(), 5000);
        QCOMPARE(board().tool(), int(DesktopTool));
        QVERIFY(press(QStringLiteral("ctrl+alt+e")));
        QTRY_COMPARE_WITH_TIMEOUT(board().tool(), int(EraserTool), 5000);
        // The key another program holds stays silent: our drawing stays.
        app_->chooseTool(PenTool);
        // The drag must land on the board, not on the pattern window.
        QVERIFY(boardOnTop());
        // The stroke runs from x=100 to x=300 at y=100, so its midpoint (200, 100) is read back.
        QVERIFY(drag(at(100, 100), at(300, 100)));
        QVERIFY(shows({200, 100}, penColour()));
        // Any dialog opened by the held clear key would raise dialogs_ above this count.
        const int before = dialogs_;
        QVERIFY(press(QStringLiteral("ctrl+alt+k")));
        QVERIFY(press(QStringLiteral("ctrl+alt+e")));
        // Once the eraser key has been handled, the earlier K press has been handled too, so the
        // checks that follow do not race it.
        QTRY_COMPARE_WITH_TIMEOUT(board().tool(), int(EraserTool), 5000);
        QCOMPARE(dialogs_, before);
        QVERIFY(shows({200, 100}, penColour()));
    }

    void clearAllAsksUntilTheBoxIsTicked()
    {
        app_->chooseTool(PenTool);
        QVERIFY(drag(at(100, 200), at(300, 200)));
        QVERIFY(shows({200, 200}, penColour()));
        // The box starts unticked, so Clear All asks.
        QVERIFY(!optDelete());
        // Ticked and "No": nothing cleared, the box remembered.
        answers_ = {{false, true}};
        const int before = dialogs_;
        // clearAll returns false when its dialog is declined.
        QVERIFY(!commands().clearAll());
        QCOMPARE(dialogs_, before + 1);
        // The tick is stored even though the answer was No.
        QVERIFY(optDelete());
        QVERIFY(shows({200, 200}, penColour()));
        // The next clear goes without asking.
        QVERIFY(commands().clearAll());
        // The count is unchanged: this clear opened no dialog.
        QCOMPARE(dialogs_, before + 1);
        QVERIFY(shows({200, 200}, kPattern));
        // The stroke from the previous test at y=100 is gone as well; Clear All removes the whole
        // drawing.
        QVERIFY(shows({200, 100}, kPattern));
        // After clearing, the model keeps the display's size.
        QCOMPARE(board().model().size(), display_.size());
    }

    void blankPageThenUndoDoesNothing()
    {
        pageColour_ = QColor(0x30, 0x60, 0xC0);
        // The colour dialog is answered through the runner with pageColour_ and accepted.
        QVERIFY(commands().newBlankPage());
        QVERIFY(board().model().pageMode());
        QVERIFY(shows({400, 400}, 0x3060C0));
        keepShot(QStringLiteral("blank-page"));
        commands().undo();
        // Undo on a fresh page finds no history, and the page colour stays on screen.
        QCOMPARE(board().model().history().count(), 0);
        QVERIFY(shows({400, 400}, 0x3060C0));
        // Close Blank Page asks first: "No" keeps the page (asked again
        // since the box is cleared).
        QVERIFY(writeSetting(notel::pathA(), notel::a::optDelete, false));
        answers_ = {{false, false}};
        // A rejected dialog makes closeBlankPage return false and keeps page mode.
        QVERIFY(!commands().closeBlankPage());
        QVERIFY(board().model().pageMode());
        QVERIFY(shows({400, 400}, 0x3060C0));
        answers_ = {{true, false}};
        QVERIFY(commands().closeBlankPage());
        QVERIFY(!board().model().pageMode());
        // With page mode closed, the live pattern shows through again.
        QVERIFY(shows({400, 400}, kPattern));
    }

    void freezeKeepsTheDesktopUntilConfirmedOff()
    {
        app_->chooseTool(PenTool);
        QVERIFY(drag(at(100, 300), at(300, 300)));
        QVERIFY(shows({200, 300}, penColour()));
        // Ctrl+Alt+F is the HotKey300 binding that toggles freezing.
        QVERIFY(press(QStringLiteral("ctrl+alt+f")));
        QTRY_VERIFY_WITH_TIMEOUT(commands().frozen(), 5000);
        // Freezing leaves the toolbar showing.
        QVERIFY(app_->toolbar().isVisible());
        // The pattern window goes; the frozen page still shows it, and the
        // stroke that was on screen is part of the page.
        pattern_->hide();
        QVERIFY(shows({500, 500}, kPattern));
        QVERIFY(shows({200, 300}, penColour()));
        // The stroke drawn before freezing belongs to the frozen page, not to the undo history.
        QCOMPARE(board().model().history().count(), 0);
        // These three strokes at y=350, 400 and 450 are drawn on top of the frozen page.
        for (int y : {350, 400, 450})
            QVERIFY(drag(at(100, y), at(300, y)));
        QVERIFY(shows({200, 450}, penColour()));
        keepShot(QStringLiteral("frozen-desktop"));
        // Clear All while frozen puts the frozen picture back.
        answers_ = {{true, false}};
        QVERIFY(commands().clearAll());
        // The stroke drawn after freezing is gone, while the one at y=300, baked into the frozen
        // picture, stays.
        QVERIFY(shows({200, 450}, kPattern));
        QVERIFY(shows({200, 300}, penColour()));
        QVERIFY(commands().frozen());
        // Off: "No" keeps the frozen page.
        QVERIFY(drag(at(100, 400), at(300, 400)));
        answers_ = {{false, false}};
        QVERIFY(press(QStringLiteral("ctrl+alt+f")));
        // Once the queued answer has been taken, the unfreeze dialog has been shown and answered.
        QTRY_VERIFY_WITH_TIMEOUT(answers_.isEmpty(), 5000);
        QVERIFY(commands().frozen());
        QVERIFY(shows({200, 400}, penColour()));
        QVERIFY(shows({500, 500}, kPattern));
        // "Yes": the live desktop shows through again.
        answers_ = {{true, false}};
        QVERIFY(press(QStringLiteral("ctrl+alt+f")));
        QTRY_VERIFY_WITH_TIMEOUT(!commands().frozen(), 5000);
        QVERIFY(!board().model().pageMode());
        // The pattern is still hidden, so a pixel that is no longer kPattern shows the live
        // desktop.
        QVERIFY(test::waitUntil([&] { return !near(rootPixel(at(500, 500)), kPattern); }, 5000));
        // The stroke drawn on the frozen page went with it.
        QVERIFY(!near(rootPixel(at(200, 400)), penColour()));
        // The pattern comes back and the board must again be above it for the tests that follow.
        pattern_->show();
        QVERIFY(shows({500, 500}, kPattern));
        QVERIFY(boardOnTop());
    }

    void exportSketchLeavesTheLayers()
    {
        app_->chooseTool(PenTool);
        QVERIFY(drag(at(100, 500), at(300, 500)));
        QVERIFY(shows({200, 500}, penColour()));
        // A copy taken beforehand lets the test show that exporting leaves the drawing layer
        // unchanged.
        const QImage drawing = board().model().drawing().copy();
        // The preview counter goes up once for each export handed to it.
        const int shown = app_->preview().count;
        commands().exportSketch();
        QCOMPARE(app_->preview().count, shown + 1);
        QCOMPARE(app_->preview().last.size(), display_.size());
        // Where nothing was drawn the sketch is white, e.g. at (600, 600).
        QCOMPARE(app_->preview().last.pixel(600, 600) & 0xFFFFFF, 0xFFFFFFu);
        QCOMPARE(app_->preview().last.pixel(200, 500) & 0xFFFFFF, penColour());
        // The presenter's drawing keeps its corner: nothing is painted there.
        QCOMPARE(app_->preview().last.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
        QCOMPARE(board().model().drawing(), drawing);
        // The preview window shows the sketch; closed, the board has the
        // focus again for the next tests.
        QTRY_VERIFY_WITH_TIMEOUT(app_->previewWindow().isVisible(), 5000);
        app_->previewWindow().close();
        QTRY_VERIFY_WITH_TIMEOUT(!app_->previewWindow().isVisible(), 5000);
        // Gives the board back the focus for the hotkeys and clicks in later tests.
        board().activateWindow();
    }

    void numberStampsFollowEachOtherAfterTheRearm()
    {
        // The window: the number at 98, size 60, blue on yellow.
        stampsRunner_ = [this](QDialog& d) {
            if (auto* n = qobject_cast<TNumberDialog*>(&d)) {
                n->edit().setText(QStringLiteral("98"));
                return int(QDialog::Accepted);
            }
            auto& tisk = static_cast<TfTisk&>(d);
            tisk.chooseSymbol(kSymbolCount); // the number
            tisk.setStampColour(0xFF0000);   // blue, as stored
            tisk.setBackgroundColour(0x00FFFF); // yellow, as stored
            tisk.setSize(60);
            // When MIROVEX_SHOTS names a folder, the configured window is shown briefly and saved
            // there as an image.
            const QString folder = qEnvironmentVariable("MIROVEX_SHOTS");
            if (!folder.isEmpty()) {
                tisk.show();
                tisk.grab().save(folder + QStringLiteral("/stamps-window.png"));
                tisk.hide();
            }
            return int(QDialog::Accepted);
        };
        // The runner answers the window, so openStamps returns with the stamp tool active and the
        // counter at 98.
        app_->openStamps();
        QCOMPARE(board().tool(), int(StampTool));
        QCOMPARE(app_->stamps().counter(), 98);
        QVERIFY(app_->stamps().stamp() && app_->stamps().stamp()->sequence);
        QVERIFY(boardOnTop());
        QElapsedTimer since;
        // Moves to the point and clicks button 1 the given number of times, 80 ms apart.
        auto click = [&](int x, int y, int times) {
            return test::xdotool({QStringLiteral("mousemove"), QString::number(at(x, y).x()),
                                  QString::number(at(x, y).y()), QStringLiteral("click"), QStringLiteral("--repeat"),
                                  QString::number(times), QStringLiteral("--delay"), QStringLiteral("80"),
                                  QStringLiteral("1")});
        };
        // Clicks at x=100, 200 and 300 on y=700 move the counter 98 to 99, 100 and 101. Before
        // every click but the first, the test waits more than 600 ms after the last placement so
        // the re-arm has passed.
        for (int i = 0; i < 3; ++i) {
            if (since.isValid())
                QVERIFY(test::waitUntil([&] { return since.elapsed() > 600; }, 2000));
            QVERIFY(click(100 + 100 * i, 700, 1));
            QTRY_COMPARE_WITH_TIMEOUT(app_->stamps().counter(), 99 + i, 5000);
            since.start();
            // Blue digits on a yellow square, bottom-left at the click.
            QVERIFY(shows({100 + 100 * i + 3, 690}, 0xFFFF00));
        }
        // This region spans x 100..360 and y 641..700, which holds the three 60 px stamps whose
        // bottom edge is at the click row.
        const QImage placed = board().model().drawing().copy(QRect(100, 641, 260, 60));
        int blue = 0;
        for (int y = 0; y < placed.height(); ++y)
            for (int x = 0; x < placed.width(); ++x)
                blue += (placed.pixel(x, y) & 0xFFFFFF) == 0x0000FF;
        // More than 100 pure blue pixels show that the digits were drawn in the stamp colour.
        QVERIFY(blue > 100);
        keepShot(QStringLiteral("number-stamps"));
        // Two clicks within the re-arm place one.
        QVERIFY(test::waitUntil([&] { return since.elapsed() > 600; }, 2000));
        // Two clicks 80 ms apart fall within the re-arm, so the counter moves only from 101 to
        // 102.
        QVERIFY(click(500, 700, 2));
        QTRY_COMPARE_WITH_TIMEOUT(app_->stamps().counter(), 102, 5000);
        since.start();
        // After more than 1 s the counter is still 102, so the second click was not placed later
        // either.
        QVERIFY(test::waitUntil([&] { return since.elapsed() > 1000; }, 3000));
        QCOMPARE(app_->stamps().counter(), 102);

        // "Restart Sequence...": preset to what comes next, OK makes 5 next.
        QString preset;
        // Records what the Number dialog was preset to, then answers 5; any other dialog is
        // rejected.
        stampsRunner_ = [&](QDialog& d) {
            auto* n = qobject_cast<TNumberDialog*>(&d);
            if (!n)
                return int(QDialog::Rejected);
            preset = n->edit().text();
            n->edit().setText(QStringLiteral("5"));
            return int(QDialog::Accepted);
        };
        QVERIFY(app_->stamps().restartSequence());
        // The preset is the number that would have come next, 102.
        QCOMPARE(preset, QStringLiteral("102"));
        QCOMPARE(app_->stamps().counter(), 5);
        QVERIFY(test::waitUntil([&] { return since.elapsed() > 600; }, 2000));
        // One placement takes the counter from 5 to 6.
        QVERIFY(click(700, 700, 1));
        QTRY_COMPARE_WITH_TIMEOUT(app_->stamps().counter(), 6, 5000);
        since.start();

        // Letters: every kind looked at, then a symbol.
        stampsRunner_ = [](QDialog& d) {
            if (auto* l = qobject_cast<TLetterDialog*>(&d)) {
                l->edit().setText(QStringLiteral("X"));
                return int(QDialog::Accepted);
            }
            static_cast<TfTisk&>(d).chooseSymbol(kSymbolCount + 1);
            return int(QDialog::Accepted);
        };
        app_->openStamps();
        QCOMPARE(app_->stamps().letter(), int('X'));
        QVERIFY(boardOnTop());
        QVERIFY(test::waitUntil([&] { return since.elapsed() > 600; }, 2000));
        QVERIFY(click(900, 700, 1));
        // Placing the letter moves it on from X to Y.
        QTRY_COMPARE_WITH_TIMEOUT(app_->stamps().letter(), int('Y'), 5000);
        // Symbol 2 is not a sequence stamp, as the check after it shows.
        stampsRunner_ = [](QDialog& d) {
            static_cast<TfTisk&>(d).chooseSymbol(2);
            return int(QDialog::Accepted);
        };
        app_->openStamps();
        QVERIFY(!app_->stamps().stamp()->sequence);
        QVERIFY(boardOnTop());
        QVERIFY(click(1000, 700, 2));
        // The plain symbol is also drawn on the yellow square at the click.
        QVERIFY(shows({1000 + 3, 690}, 0xFFFF00));
        keepShot(QStringLiteral("stamps"));
        // The size, colours and place were written when the window closed.
        const SettingsFile b(notel::pathB());
        // These keys in file B hold the size and the two colours exactly as they were set in the
        // window.
        QCOMPARE(b.readInt("General", "Velikost", 0), 60);
        QCOMPARE(b.readInt("General", "s1", 0), 0xFF0000);
        QCOMPARE(b.readInt("General", "s11", 0), 0x00FFFF);
        // Drops the stamps runner and clears the board; the box is unticked, so this answer
        // accepts the Clear All dialog.
        stampsRunner_ = nullptr;
        answers_ = {{true, false}};
        QVERIFY(commands().clearAll());
    }

    void menusShowTheirItemsAndStoreEachChoice()
    {
        TToolbarMenu& m = app_->toolbarMenu();
        // Emitting aboutToShow by hand refreshes the items' visibility and ticks without opening
        // the menu.
        emit m.aboutToShow();
        const char* shown[] = {"Settings", "Auto Hide Toolbar", "Minimize to Tray", "New Blank Page", "Freeze Desktop",
                               "Clear All", "Hide Drawing on Toolbar Minimize", "Open Images Folder", "Grid",
                               "User Guide", "About", "Close Vidizizu", "Export Sketch"};
        for (const char* text : shown) {
            QAction* a = m.item(QString::fromLatin1(text));
            QVERIFY2(a && a->isVisible(), text);
        }
        // Outside page mode, with no screenshot state and before a sequence stamp is checked,
        // these items are present but hidden.
        for (const char* text : {"Close Blank Page", "Screenshot", "Restart Sequence..."})
            QVERIFY2(m.item(QString::fromLatin1(text)) && !m.item(QString::fromLatin1(text))->isVisible(), text);
        // The keys of the settings, clear and grid hotkeys beside them (the
        // clear key is stored though another program holds it).
        QCOMPARE(m.item(QStringLiteral("Clear All"))->text(), QStringLiteral("Clear All\tCtrl+Alt+K"));
        // Settings shows no key because the hotkey file gives its slot none.
        QCOMPARE(m.item(QStringLiteral("Settings"))->text(), QStringLiteral("Settings"));
        // Auto-hide ticks as stored, and stored at once.
        QVERIFY(m.item(QStringLiteral("Until Another App Is in Focus"))->isChecked());
        QVERIFY(!m.item(QStringLiteral("On Mouse Down"))->isChecked());
        // Triggering the item writes HideMdwn=1 at once, with no separate save step.
        m.item(QStringLiteral("On Mouse Down"))->trigger();
        QCOMPARE(SettingsFile(notel::pathB()).readInt("General", "HideMdwn", 0), 1);
        m.item(QStringLiteral("Hide Drawing on Toolbar Minimize"))->trigger();
        QCOMPARE(SettingsFile(notel::pathB()).readInt("General", "ClearOn", 0), 1);
        // The app's values follow the stored setting.
        QCOMPARE(app_->values().clearOn, 1);
        // Grid ticks from the board and toggles it.
        m.item(QStringLiteral("Grid"))->trigger();
        QVERIFY(board().grid());
        m.item(QStringLiteral("Grid"))->trigger();
        QVERIFY(!board().grid());
        // In page mode "Close Blank Page" shows.
        pageColour_ = Qt::white;
        // This opens the colour dialog, which the default runner accepts with white.
        m.item(QStringLiteral("New Blank Page"))->trigger();
        emit m.aboutToShow();
        QVERIFY(m.item(QStringLiteral("Close Blank Page"))->isVisible());
        // The box is unticked, so Close Blank Page asks, and this answer accepts.
        answers_ = {{true, false}};
        m.item(QStringLiteral("Close Blank Page"))->trigger();
        QVERIFY(!board().model().pageMode());
        // A sequence stamp chosen: its restart shows.
        QVERIFY(app_->stamps().stamp());
        emit m.aboutToShow();
        QCOMPARE(m.item(QStringLiteral("Restart Sequence..."))->isVisible(), app_->stamps().sequenceChosen());
        // About names the program and its version.
        QString about;
        // setModalRunner returns the runner it replaces, and that one is put back further down.
        const auto runner = ui::setModalRunner([&](QDialog& d) {
            if (auto* box = qobject_cast<QMessageBox*>(&d))
                about = box->windowTitle() + QLatin1Char('|') + box->text();
            return int(QDialog::Accepted);
        });
        m.item(QStringLiteral("About"))->trigger();
        // The captured text is the box's title and text joined by '|'.
        QVERIFY2(about.startsWith(QStringLiteral("About|Mirovex - Vidizizu\nVersion ")), qPrintable(about));

        // The selection menu: each choice stored at once, Preview disables
        // the four actions and gives back the ticked one when switched off.
        TSelectionMenu& s = app_->selectionMenu();
        app_->settings().set(&notel::MainSettings::selectType, notel::Preview);
        emit s.aboutToShow();
        QVERIFY(s.item(QStringLiteral("Preview"))->isChecked());
        // Under Preview, the actions are disabled.
        QVERIFY(!s.item(QStringLiteral("Copy Selection to Clipboard"))->isEnabled());
        // With no mail program on this desktop, the email item is hidden.
        QVERIFY(!s.item(QStringLiteral("Send Selection by Email"))->isVisible()); // no mail program here
        // Switching Preview off when it was set directly gives Clipboard.
        s.item(QStringLiteral("Preview"))->trigger();
        QCOMPARE(app_->values().selectType, int(notel::Clipboard));
        QCOMPARE(SettingsFile(notel::pathB()).readInt("SaveImage", "SelectType", 0), int(notel::Clipboard));
        QVERIFY(s.item(QStringLiteral("Print"))->isEnabled());
        s.item(QStringLiteral("Print"))->trigger();
        QCOMPARE(SettingsFile(notel::pathB()).readInt("SaveImage", "SelectType", 0), int(notel::Print));
        s.item(QStringLiteral("Preview"))->trigger();
        QCOMPARE(SettingsFile(notel::pathB()).readInt("SaveImage", "SelectType", 0), int(notel::Preview));
        // After Print, Preview, Preview, the second Preview gives back Print, the choice ticked
        // before Preview.
        s.item(QStringLiteral("Preview"))->trigger();
        QCOMPARE(app_->values().selectType, int(notel::Print));
        // A missing quick-save folder is reported, the choice kept.
        about.clear();
        // A quick-save folder that does not exist under the settings folder.
        app_->settings().set(&notel::MainSettings::imageSavePath, settingsFolder() + QStringLiteral("/missing/"));
        // The runner still records message boxes, so the error text lands in about.
        s.item(QStringLiteral("Save Selection as Image"))->trigger();
        QVERIFY2(about.endsWith(QStringLiteral("The destination directory does not exist or is not writable.")),
                 qPrintable(about));
        // The Save choice is stored even though the folder is missing.
        QCOMPARE(SettingsFile(notel::pathB()).readInt("SaveImage", "SelectType", 0), int(notel::Save));
        s.item(QStringLiteral("Capture the Entire Screen"))->trigger();
        QCOMPARE(SettingsFile(notel::pathB()).readInt("SaveImage", "FullDesk", 0), 1);
        QVERIFY(!s.item(QStringLiteral("Capture the Selected Area"))->isChecked());
        s.item(QStringLiteral("Capture the Selected Area"))->trigger();
        // The default passed is 1, so reading 0 proves the value was really written.
        QCOMPARE(SettingsFile(notel::pathB()).readInt("SaveImage", "FullDesk", 1), 0);
        // Puts the earlier runner back and Preview again, so later tests see the usual setup.
        ui::setModalRunner(runner);
        app_->settings().set(&notel::MainSettings::selectType, notel::Preview);
    }

    void pressesAnywhereAreSeenWithoutAGrab()
    {
        // Desktop: presses go to the window underneath, which must still get
        // them while we watch.
        app_->chooseTool(DesktopTool);
        // RawPresses reports presses anywhere on the display without grabbing the pointer; ok()
        // reports whether it could be set up.
        platform::RawPresses raw;
        QVERIFY(raw.ok());
        QList<std::pair<int, QPoint>> seen;
        // Each press is recorded with its button and root position.
        connect(&raw, &platform::RawPresses::pressed, this, [&](int b, QPoint p) { seen.append({b, p}); });
        // The pattern's own count still has to rise, which shows the press reached the window
        // underneath and no grab took it.
        const int before = pattern_->presses;
        QVERIFY(test::xdotool({QStringLiteral("mousemove"), QString::number(at(640, 300).x()),
                               QString::number(at(640, 300).y()), QStringLiteral("click"), QStringLiteral("1")}));
        QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 1, 5000);
        QCOMPARE(seen[0].first, 1);
        QCOMPARE(seen[0].second, at(640, 300));
        QTRY_COMPARE_WITH_TIMEOUT(pattern_->presses, before + 1, 5000);
        // A right click at the same place is reported as button 3.
        QVERIFY(test::xdotool({QStringLiteral("click"), QStringLiteral("3")}));
        QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 2, 5000);
        QCOMPARE(seen[1].first, 3);
        // Leaves the pen chosen for the tests that follow.
        app_->chooseTool(PenTool);
    }

    void openImagesFolder()
    {
        QList<QUrl> opened;
        // Replaces the URL opener so no real file manager starts, and records every URL passed to
        // it.
        commands().openUrl = [&](const QUrl& url) {
            opened << url;
            return true;
        };
        QString messages;
        const auto runner = ui::setModalRunner([&](QDialog& d) {
            if (auto* box = qobject_cast<QMessageBox*>(&d))
                messages = box->text();
            return int(QDialog::Accepted);
        });
        app_->settings().set(&notel::MainSettings::imageSavePath, settingsFolder() + QStringLiteral("/no-such-folder/"));
        // A missing folder makes openImagesFolder return false and show this message.
        QVERIFY(!commands().openImagesFolder());
        QCOMPARE(messages, QStringLiteral("The destination directory does not exist."));
        app_->settings().set(&notel::MainSettings::imageSavePath, settingsFolder() + QLatin1Char('/'));
        QVERIFY(commands().openImagesFolder());
        // Exactly one URL is opened, the local folder itself.
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(settingsFolder() + QLatin1Char('/'))});
        // Puts the earlier modal runner back.
        ui::setModalRunner(runner);
    }

private slots:
    // Last: every settings file the windows above wrote has a name a reset removes.
    void leavesOnlyOurSettingsFiles()
    {
        // Lists settings files whose names a reset would not remove; on failure they are printed
        // joined by spaces.
        const QStringList foreign = test::foreignSettingsFiles();
        QVERIFY2(foreign.isEmpty(), qPrintable(foreign.join(QLatin1Char(' '))));
    }
};

// QTEST_MAIN builds the Qt application and runs the slots in order.
QTEST_MAIN(AnnotateCommandsTest)
#include "annotatecommands_test.moc"
