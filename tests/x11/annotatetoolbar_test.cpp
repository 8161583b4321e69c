// The floating toolbar on a live desktop: buttons clicked with real input
// (xdotool), the strip, the grip, Desktop mode, and the icons and strokes
// read back from the root. Runs with and without a compositor.
#include "annotate/board/board.h"
#include "annotate/board/boardmodel.h"
#include "annotate/settings/notelsettings.h"
#include "annotate/panel/tfall.h"
#include "annotate/panel/tfpicker.h"
#include "annotate/settings/toolholders.h"
#include "annotate/shell/annotateapp.h"
#include "annotate/shell/settingswindow.h"
#include "annotate/shell/traybutton.h"
#include "annotate/toolbar/tfloat.h"
#include "common/settings/settingsfile.h"
#include "common/settings/settingsfolder.h"
#include "common/ui/dialogs.h"
#include "platform/desktopstate.h"
#include "platform/monitors.h"
#include "common/ui/textdialog.h"
#include "tests/support/desktop.h"
#include "tests/support/xreadback.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QMessageBox>
#include <QFileInfo>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QPainter>
#include <QTest>

#include <xcb/xcb.h>

using namespace mirovex;
using namespace mirovex::annotate;
using mirovex::test::drag;
using namespace mirovex::annotate::bar;

using mirovex::test::kPattern;
using mirovex::test::rootPixel;
using mirovex::test::PatternWindow;

namespace {


// Moves the pointer to p and clicks there with real X input through xdotool; in X11 numbering
// button 1 is the left button and 3 the right. The result is the bool that test::xdotool gives
// back, so every caller wraps it in QVERIFY.
bool click(QPoint p, int button = 1)
{
    return test::xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                          QStringLiteral("click"), QString::number(button)});
}

// Only moves the pointer, with no click. It is used where hovering alone should trigger something,
// such as the toolbar coming back over its place or the settings window seeing the mouse.
bool moveTo(QPoint p)
{
    return test::xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
}

// Whether the server shows the window (map state viewable).
bool viewable(const QWidget& w)
{
    // Opens a separate connection to the default display, apart from Qt's own. The answer
    // therefore comes from the server and not from Qt's idea of visibility, which stays true for a
    // collapsed toolbar.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    // A null reply, for example for an unknown window, leaves a at nullptr, and the check below
    // then yields false.
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, xcb_window_t(w.winId())), nullptr);
    // The viewable state needs the window and all of its ancestors to be mapped. Merely mapped or
    // unmapped windows count as not shown.
    const bool shown = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    // XCB replies are allocated with malloc and belong to the caller. free on a null pointer does
    // nothing.
    free(a);
    xcb_disconnect(c);
    return shown;
}

} // namespace

// One AnnotateApp and one full-screen pattern window are shared by every slot. QtTest runs the
// slots in the order they are declared, so each slot puts back the tool, layout, modes and
// settings it changed, because the later slots start from that state.
class AnnotateToolbarTest : public QObject {
    Q_OBJECT
    std::unique_ptr<AnnotateApp> app_;
    // This window covers the whole display behind the board. Its presses count shows whether a
    // click went through to it. Where nothing is drawn, the root shows kPattern.
    std::unique_ptr<PatternWindow> pattern_;
    // The root rectangle of the first monitor. All at() coordinates are offsets from its top-left
    // corner, so the slots still work when that monitor is not at the origin.
    QRect display_;
    // The pattern's press count, saved before the picker clicks so the slot can show that neither
    // click reached the pattern.
    int pressesBefore_ = 0;
    // Counted by the modal runner installed in initTestCase, together with the text of the last
    // message box. The auto-hide slot uses both to check that its notice is shown exactly once.
    int notices_ = 0;
    QString noticeText_;

    TFloat& bar() { return app_->toolbar(); }
    TfBoard& board() { return app_->board(); }
    // Turns a point relative to display_ into root coordinates. For example, at(400, 300) on a
    // monitor whose root starts at (1920, 0) gives (2320, 300).
    QPoint at(int x, int y) const { return display_.topLeft() + QPoint(x, y); }
    // The centre of a button on the screen, in the column or the strip.
    QPoint centre(Button b) { return bar().button(b)->mapToGlobal(QPoint(15, 15)); }
    // Polls the root pixel for up to 5 seconds, because painting and compositing finish
    // asynchronously. It returns false if the colour never appears. Callers mask their colours to
    // 0xFFFFFF to drop the alpha byte before comparing.
    bool shows(QPoint root, QRgb colour)
    {
        return test::waitUntil([&] { return rootPixel(root) == colour; }, 5000);
    }

private slots:
    // The steps run in a fixed order. The hotkey file and the delete option are written, and the
    // modal runner is installed, before the app is built, so the app reads them at start and any
    // question it asks is already answered. The pattern is exposed before finishStart, so the
    // board comes up above it.
    void initTestCase()
    {
        QDir().mkpath(settingsFolder());
        // Clear All by its key, without the question.
        QFile keys(notel::hotkeyPath());
        // The hotkey file is overwritten, not merged, so Ctrl+Alt+C is the only hot key set for
        // this run. The OnMouseDown slot presses it later.
        QVERIFY(keys.open(QIODevice::WriteOnly));
        keys.write("[Options]\nHotKey2=Ctrl+Alt+C\n");
        keys.close();
        QVERIFY(writeSetting(notel::pathA(), notel::a::optDelete, true));
        // Every QMessageBox is answered with Ok and has its check box ticked, which is why a
        // notice with "Don't Show Me Again." appears only once. Any other dialog is rejected.
        ui::setModalRunner([this](QDialog& d) {
            if (auto* box = qobject_cast<QMessageBox*>(&d)) {
                ++notices_;
                noticeText_ = box->text();
                if (box->checkBox())
                    box->checkBox()->setChecked(true);
                return int(QMessageBox::Ok);
            }
            return int(QDialog::Rejected);
        });
        app_ = std::make_unique<AnnotateApp>(std::nullopt, nullptr);
        const platform::Monitor m = platform::monitors().first();
        // The tray button is placed 100 pixels into the monitor's frame before start. The grip
        // slot later checks that it takes the toolbar's position instead.
        app_->trayButton().moveToFrame(m.frame.topLeft() + QPoint(100, 100));
        display_ = m.root;
        pattern_ = std::make_unique<PatternWindow>();
        pattern_->setGeometry(display_);
        pattern_->show();
        QVERIFY(QTest::qWaitForWindowExposed(pattern_.get()));
        // finishStart comes only after the pattern is exposed. The waits that follow allow up to
        // 10 s for the board and toolbar and 20 s for the unroll, because unrolling is animated.
        app_->finishStart();
        QTRY_VERIFY_WITH_TIMEOUT(board().isVisible() && bar().isVisible(), 10000);
        QVERIFY(QTest::qWaitForWindowExposed(&bar()));
        QVERIFY(QTest::qWaitForWindowExposed(&board()));
        // Unrolled from its first 32 pixels: every button can be clicked.
        QTRY_VERIFY_WITH_TIMEOUT(!bar().unrolling(), 20000);
    }

    void startsMinimalWithThePen()
    {
        // Every slot runs after this state: the pen tool and the minimal column, with Desktop at
        // 30 and the current tool at 60.
        QCOMPARE(board().tool(), int(PenTool));
        QCOMPARE(bar().buttonTop(Desktop), 30);
        QCOMPARE(bar().buttonTop(Pen), 60);
        QVERIFY(bar().button(Pen)->isChecked());
        // The strip stays hidden until a right click on the current tool.
        QVERIFY(!bar().strip().isVisible());
        // The current tool's icon wears its colour on the screen.
        const QRgb pen = board().model().colourOf(PenTool) & 0xFFFFFF;
        // The point is inside the Pen button, at (15, 11) from its corner. Its screen pixel has to
        // take the pen's colour.
        QVERIFY(shows(bar().button(Pen)->mapToGlobal(QPoint(2 + 12 + 1, 2 + 8 + 1)), pen));
    }

    void stripChoosesATool()
    {
        // A right click on the current tool shows the strip at +33, +60.
        QVERIFY(click(centre(Pen), 3));
        QTRY_VERIFY_WITH_TIMEOUT(bar().strip().isVisible(), 5000);
        QCOMPARE(bar().strip().pos(), bar().pos() + QPoint(33, 60));
        // The strip has to be exposed before the next xdotool click, or the click would land on
        // whatever lies below the strip.
        QVERIFY(QTest::qWaitForWindowExposed(&bar().strip()));
        QVERIFY(click(centre(Ellipse)));
        QTRY_COMPARE_WITH_TIMEOUT(board().tool(), int(EllipseTool), 5000);
        QVERIFY(!bar().strip().isVisible());
        QCOMPARE(bar().buttonTop(Ellipse), 60);
        // The chosen tool's button moves out of the strip into the toolbar itself, at the
        // current-tool row 60. Pen's buttonTop of -1 means it is no longer in the column.
        QCOMPARE(bar().button(Ellipse)->parentWidget(), &bar());
        QCOMPARE(bar().buttonTop(Pen), -1);
        // The ellipse draws in its colour.
        const QRgb ellipse = board().model().colourOf(EllipseTool) & 0xFFFFFF;
        // The drag spans the box (400,300) to (600,500), which has centre (500,400) and radius
        // 100. (400,400) is the outline's leftmost point, so the stroke colour must show there.
        QVERIFY(drag(at(400, 300), at(600, 500)));
        QVERIFY(shows(at(400, 400), ellipse));
        // clearAll removes the stroke, so the same pixel has to go back to the pattern colour.
        board().clearAll();
        QVERIFY(shows(at(400, 400), kPattern));
        // Back to the pen through the strip.
        QVERIFY(click(centre(Ellipse), 3));
        QTRY_VERIFY_WITH_TIMEOUT(bar().strip().isVisible(), 5000);
        QVERIFY(QTest::qWaitForWindowExposed(&bar().strip()));
        QVERIFY(click(centre(Pen)));
        QTRY_COMPARE_WITH_TIMEOUT(board().tool(), int(PenTool), 5000);
    }

    void fullLayoutFromTheKeys()
    {
        // With minimalistic off and no optional buttons, the column holds Desktop, Pen and
        // Settings at 30, 60 and 90. The height is 90 + 30 + 1 = 121.
        notel::Buttons none;
        none.fill(false);
        app_->settings().set(&notel::MainSettings::minimalistic, false);
        bar().rebuild(none);
        QCOMPARE(bar().buttonTop(Desktop), 30);
        QCOMPARE(bar().buttonTop(Pen), 60);
        QCOMPARE(bar().buttonTop(Settings), 90);
        QCOMPARE(bar().height(), 121);
        QVERIFY(!bar().button(Marker)->isVisible());
        notel::Buttons all;
        all.fill(true);
        // With every button switched on, Marker follows Pen at 90. Settings moves down to 570,
        // which is 16 rows of 30 lower.
        bar().rebuild(all);
        QCOMPARE(bar().buttonTop(Marker), 90);
        QCOMPARE(bar().buttonTop(Settings), 570);
        // rebuild changes the window's size, so the slot waits for it to be exposed again before
        // clicking a button in it.
        QVERIFY(QTest::qWaitForWindowExposed(&bar()));
        // A tool straight from the column.
        QVERIFY(click(centre(Line)));
        QTRY_COMPARE_WITH_TIMEOUT(board().tool(), int(LineTool), 5000);
        QVERIFY(click(centre(Pen)));
        QTRY_COMPARE_WITH_TIMEOUT(board().tool(), int(PenTool), 5000);
        // Restores the minimal layout and the buttons stored in pathC, so the later slots see the
        // same column as startsMinimalWithThePen.
        app_->settings().set(&notel::MainSettings::minimalistic, true);
        bar().rebuild(notel::loadButtons(notel::pathC()));
    }

    void gripDragStopsAtTheLimit()
    {
        // Pressed at the grip's right edge and dragged to the root's left
        // edge, the toolbar would go to -30: it stops at -13.
        const QPoint start = bar().pos();
        // The press is at x 30 of the bar. The drag target has x 0 and lies 40 pixels lower, so
        // only the horizontal move is clamped while y follows by 40.
        const QPoint grip = bar().mapToGlobal(QPoint(30, 15));
        QVERIFY(drag(grip, QPoint(0, grip.y() + 40)));
        QTRY_COMPARE_WITH_TIMEOUT(bar().pos().x(), -13, 5000);
        QCOMPARE(bar().pos().y(), start.y() + 40);
        // Moves the bar back, so later slots find the buttons where centre() expects them.
        bar().move(start);
        QTRY_COMPARE_WITH_TIMEOUT(bar().pos(), start, 5000);
    }

    void desktopLetsClicksThrough()
    {
        // Saved so the slot can show that Desktop mode keeps the same board window and does not
        // recreate it.
        const auto boardId = board().winId();
        QVERIFY(drag(at(400, 600), at(700, 600)));
        const QRgb pen = board().model().colourOf(PenTool) & 0xFFFFFF;
        QVERIFY(shows(at(550, 600), pen));
        QVERIFY(click(centre(Desktop)));
        QTRY_VERIFY_WITH_TIMEOUT(board().desktopMode(), 5000);
        QVERIFY(bar().button(Desktop)->isChecked());
        const int before = pattern_->presses;
        // The click at (900, 700) lies on the pattern, away from the stroke. In Desktop mode it
        // must reach the pattern's press counter.
        QVERIFY(click(at(900, 700)));
        QTRY_VERIFY_WITH_TIMEOUT(pattern_->presses > before, 5000);
        // The drawing stays on screen while clicks pass through to the pattern.
        QVERIFY(shows(at(550, 600), pen));
        QCOMPARE(board().winId(), boardId);
        // Desktop again leaves it, back to the pen, which draws.
        QVERIFY(click(centre(Desktop)));
        QTRY_COMPARE_WITH_TIMEOUT(board().tool(), int(PenTool), 5000);
        QVERIFY(bar().button(Pen)->isChecked());
        // The board takes the focus (and the top) back from the pattern.
        QVERIFY(test::waitUntil([&] { return platform::activeWindow() == std::uint32_t(board().winId()); }, 5000));
        QVERIFY(drag(at(400, 650), at(700, 650)));
        QVERIFY(shows(at(550, 650), pen));
        board().clearAll();
    }

    void penTwiceOpensThePanelAThirdClosesIt()
    {
        // Choosing the tool through the app does not open the panel. Only a click on the button of
        // the tool already in use opens it.
        app_->chooseTool(PenTool);
        QVERIFY(!app_->toolPanel().isVisible());
        QVERIFY(click(centre(Pen)));
        QTRY_VERIFY_WITH_TIMEOUT(app_->toolPanel().isVisible(), 5000);
        // Beside the toolbar: 33 right of its left edge, its bottom not
        // below the toolbar's.
        TfAll& panel = app_->toolPanel();
        QCOMPARE(panel.x(), bar().x() + 33);
        // The panel's bottom must not be below the toolbar's bottom. When the panel is taller than
        // the bar, the panel height + 5 bound is used instead.
        QVERIFY(panel.y() + panel.height() <= std::max(bar().y() + bar().height(), panel.height() + 5));
        QVERIFY(click(centre(Pen)));
        QTRY_VERIFY_WITH_TIMEOUT(!app_->toolPanel().isVisible(), 5000);
    }

    void swatchColoursTheToolAndIsSaved()
    {
        // A missing holder file is written again by the next save.
        const QString folder = settingsFolder();
        // Deleting one holder file proves that the next save writes the whole holder table again,
        // not only the files that already exist.
        QFile::remove(folder + QStringLiteral("Kan.obj"));
        app_->chooseTool(PenTool);
        QVERIFY(click(centre(Pen)));
        TfAll& panel = app_->toolPanel();
        QTRY_VERIFY_WITH_TIMEOUT(panel.isVisible(), 5000);
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // The check compares with >=, because file timestamps can be coarse enough for a fast save
        // to keep the same time.
        const QDateTime before = QFileInfo(folder + QStringLiteral("SviA.obj")).lastModified();
        // as4: 1974507 (0x00BBGGRR) = 0x1E20EB... as a pixel: R 0xEB, G 0x20, B 0x1E.
        const QRgb chosen = qRgb(1974507 & 0xFF, (1974507 >> 8) & 0xFF, (1974507 >> 16) & 0xFF) & 0xFFFFFF;
        // A real click on the third swatch, index 2.
        QVERIFY(click(panel.swatch(2)->mapToGlobal(QPoint(9, 9))));
        QTRY_COMPARE_WITH_TIMEOUT(board().model().colourOf(PenTool) & 0xFFFFFF, chosen, 5000);
        // Saves finish asynchronously, so the files are read only after waitForSaves.
        panel.waitForSaves();
        for (const auto& info : notel::holderTable())
            QVERIFY2(QFile::exists(folder + QString::fromLatin1(info.file)), info.file);
        QVERIFY(QFileInfo(folder + QStringLiteral("SviA.obj")).lastModified() >= before);
        // The same colour value has to reach pathD, the app's values, the GeneralFall key in pathB
        // and the holder that a restart loads.
        QCOMPARE(SettingsFile(notel::pathD()).read(notel::d::penCl), 1974507u);
        QCOMPARE(app_->values().fall[0], 1974507u);
        QCOMPARE(SettingsFile(notel::pathB()).read(ColourKey{"GeneralFall", "V1", 0}), 1974507u);
        // What a restart reads: the same colour.
        QCOMPARE(notel::loadHolders(folder)[0].colour, 1974507u);
        // The Pen icon on the screen and a new stroke wear it.
        QVERIFY(shows(bar().button(Pen)->mapToGlobal(QPoint(2 + 12 + 1, 2 + 8 + 1)), chosen));
        // The panel is hidden first so it cannot cover the line drawn next.
        panel.hidePanel();
        QVERIFY(drag(at(400, 700), at(700, 700)));
        QVERIFY(shows(at(550, 700), chosen));
        board().clearAll();
    }

    void widthAndFillReachStrokes()
    {
        app_->chooseTool(PenTool);
        QVERIFY(click(centre(Pen)));
        TfAll& panel = app_->toolPanel();
        QTRY_VERIFY_WITH_TIMEOUT(panel.isVisible(), 5000);
        // The slider is set directly, without xdotool. hidePanel and waitForSaves then store the
        // new width.
        panel.widthSlider()->setValue(30);
        panel.hidePanel();
        panel.waitForSaves();
        QCOMPARE(notel::loadHolders(settingsFolder())[0].width, 30);
        const QRgb pen = board().model().colourOf(PenTool) & 0xFFFFFF;
        QVERIFY(drag(at(400, 700), at(700, 700)));
        // (550, 712) is 12 pixels below the stroke at y 700. A 30-wide stroke reaches 15 pixels on
        // each side, so only the new width colours this point.
        QVERIFY(shows(at(550, 712), pen));
        board().clearAll();
        QVERIFY(shows(at(550, 712), kPattern));

        // A solid fill for the rectangle fills its inside.
        app_->chooseTool(RectangleTool);
        QVERIFY(click(centre(Rectangle)));
        QTRY_VERIFY_WITH_TIMEOUT(panel.isVisible(), 5000);
        QVERIFY(panel.fillButton(0)->isVisible());
        QVERIFY(!panel.curvedBox()->isVisible());
        // A real click on the first fill button. The rectangle holder, index 4 in holders(), has
        // to change its fill to '0'.
        QVERIFY(click(panel.fillButton(0)->mapToGlobal(QPoint(13, 13))));
        QTRY_COMPARE_WITH_TIMEOUT(board().model().holders()[4].fill, std::optional<char>('0'), 5000);
        panel.hidePanel();
        const QRgb rect = board().model().colourOf(RectangleTool) & 0xFFFFFF;
        QVERIFY(drag(at(400, 500), at(600, 650)));
        // (500, 575) is the centre of the rectangle from (400,500) to (600,650). Only a filled
        // inside shows the colour there; an outline alone would not.
        QVERIFY(shows(at(500, 575), rect));
        board().clearAll();

        // Flood Fill: no width, "clear" disabled.
        app_->chooseTool(FloodFillTool);
        QVERIFY(click(centre(FloodFill)));
        QTRY_VERIFY_WITH_TIMEOUT(panel.isVisible(), 5000);
        // For Flood Fill the panel hides the width slider and disables the second fill button.
        QVERIFY(!panel.widthSlider()->isVisible());
        QVERIFY(!panel.fillButton(1)->isEnabled());
        panel.hidePanel();
        app_->chooseTool(PenTool);
    }

    // Text has no holder: chosen again it opens the text dialog, nothing else.
    void textTwiceOpensTheTextDialog()
    {
        int textDialogs = 0;
        // setModalRunner gives back the runner in place, which is restored after the click. The
        // counting runner is active only around the text button.
        const auto runner = ui::setModalRunner([&](QDialog& d) {
            textDialogs += qobject_cast<ui::TfdrawText*>(&d) != nullptr;
            return int(QDialog::Rejected);
        });
        app_->chooseTool(TextTool);
        QCOMPARE(textDialogs, 0);
        // A direct clickButton rather than real input, so the dialog has run by the time this
        // returns and the count can be checked at once.
        bar().clickButton(bar::Text);
        ui::setModalRunner(runner);
        QCOMPARE(textDialogs, 1);
        QVERIFY(!app_->toolPanel().isVisible());
        QCOMPARE(board().tool(), int(TextTool));
        app_->chooseTool(PenTool);
    }

    void hidingWithTheEraserKeepsTheMarkersWidth()
    {
        // The marker's width, holder index 3, is saved before the eraser changes its own width.
        // The width the eraser set must reach neither that holder in memory nor the holder file.
        const int marker = board().model().holders()[3].width;
        app_->chooseTool(EraserTool);
        app_->toolPanel().showAtPointer(at(300, 300));
        QVERIFY(app_->toolPanel().isVisible());
        app_->toolPanel().widthSlider()->setValue(24);
        app_->toolPanel().hidePanel();
        app_->toolPanel().waitForSaves();
        QCOMPARE(board().model().holders()[3].width, marker);
        QCOMPARE(notel::loadHolders(settingsFolder())[3].width, marker);
        app_->chooseTool(PenTool);
    }

    void pickerPicksAClientsColourAndCancelKeepsIt()
    {
        app_->chooseTool(MarkerTool);
        const QRgb before = board().model().colourOf(MarkerTool) & 0xFFFFFF;
        pressesBefore_ = pattern_->presses;
        TfAll& panel = app_->toolPanel();
        // Cancelled: nothing changes.
        panel.showAtPointer(at(300, 200));
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QVERIFY(click(panel.pickerButton()->mapToGlobal(QPoint(10, 10))));
        // Starting the picker hides the panel and shows the picker window. Both are waited for
        // before the cancelling click.
        QTRY_VERIFY_WITH_TIMEOUT(panel.picker().running() && panel.picker().isVisible(), 5000);
        QVERIFY(!panel.isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(&panel.picker()));
        // A right click over the pattern stops the picker without changing the marker colour, and
        // the click does not reach the pattern.
        QVERIFY(click(at(900, 500), 3));
        QTRY_VERIFY_WITH_TIMEOUT(!panel.picker().running(), 5000);
        QCOMPARE(board().model().colourOf(MarkerTool) & 0xFFFFFF, before);
        QCOMPARE(pattern_->presses, pressesBefore_);
        // A left click over the other program's window picks its colour;
        // the click does not reach it.
        panel.showAtPointer(at(300, 200));
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QVERIFY(click(panel.pickerButton()->mapToGlobal(QPoint(10, 10))));
        QTRY_VERIFY_WITH_TIMEOUT(panel.picker().running(), 5000);
        QVERIFY(QTest::qWaitForWindowExposed(&panel.picker()));
        // The pointer is moved first so the picker can sample the colour under it. The live colour
        // is waited for before the left click accepts it.
        QVERIFY(test::xdotool({QStringLiteral("mousemove"), QString::number(at(900, 500).x()),
                               QString::number(at(900, 500).y())}));
        QTRY_COMPARE_WITH_TIMEOUT(panel.picker().colour(), kPattern, 5000);
        QVERIFY(click(at(900, 500)));
        QTRY_COMPARE_WITH_TIMEOUT(board().model().colourOf(MarkerTool) & 0xFFFFFF, kPattern, 5000);
        // The accepting click is also held back from the pattern, so the press count is still the
        // one saved before the picker ran.
        QCOMPARE(pattern_->presses, pressesBefore_);
        app_->chooseTool(PenTool);
    }

    void fadesCollapsesAndRollsOut()
    {
        // The time scale is static, so it is set back to 1 at the end of this slot; otherwise it
        // would carry into the later slots.
        TFloat::setTimeScale(20);
        // Putting the bar away and starting the board again replays the unroll, which is waited
        // for before the modes are switched.
        app_->toolbar().putAway();
        app_->boardStart();
        QTRY_VERIFY_WITH_TIMEOUT(bar().isVisible() && !bar().unrolling(), 20000);
        // Switching a mode on shows the notice once; "Don't Show Me Again."
        // is kept.
        app_->settings().set(&notel::MainSettings::untilFokus, false);
        // Turning AfterSeconds on shows the notice and writes the option to pathA and hideSek to
        // pathB at once.
        bar().setAutoHideMode(TFloat::AfterSeconds, true);
        QCOMPARE(notices_, 1);
        QVERIFY(noticeText_.contains(QStringLiteral("Move Cursor to the Left Side of the Desktop to Show Hidden Toolbar")));
        QVERIFY(SettingsFile(notel::pathA()).read(notel::a::optAutohide));
        QCOMPARE(SettingsFile(notel::pathB()).read(notel::b::hideSek), 1);
        // OnMouseDown is switched on and off again. The notice count staying at 1 shows that the
        // ticked check box was stored.
        bar().setAutoHideMode(TFloat::OnMouseDown, true);
        bar().setAutoHideMode(TFloat::OnMouseDown, false);
        QCOMPARE(notices_, 1);

        // Saved before the bar collapses, so the roll-out can be checked against the full height.
        const int fullHeight = bar().height();
        // Moving the pointer away from the bar starts the fade.
        QVERIFY(test::xdotool({QStringLiteral("mousemove"), QString::number(at(900, 500).x()),
                               QString::number(at(900, 500).y())}));
        // Opaque for a while, then the opacity falls, then it is gone.
        QTRY_VERIFY_WITH_TIMEOUT(bar().windowOpacity() < 0.9, 5000);
        QVERIFY(bar().isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!bar().isVisible() && bar().collapsed(), 5000);
        // The left edge of its display rolls it out, to its full height.
        QVERIFY(test::xdotool({QStringLiteral("mousemove"), QString::number(display_.left()),
                               QString::number(display_.top() + 500)}));
        QTRY_VERIFY_WITH_TIMEOUT(bar().isVisible(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(bar().height(), fullHeight, 5000);
        QCOMPARE(bar().windowOpacity(), 1.0);
        bar().setAutoHideMode(TFloat::AfterSeconds, false);
        app_->settings().set(&notel::MainSettings::untilFokus, true);
        TFloat::setTimeScale(1);
    }

    void storedPlaceOffEveryScreenIsTheDefault()
    {
        TfAll& panel = app_->toolPanel();
        // A stored place far off every screen makes showAtStoredPlace fall back to (600, 300).
        app_->settings().set(&notel::MainSettings::fallLeft, -5000);
        app_->settings().set(&notel::MainSettings::fallTop, 90000);
        panel.showAtStoredPlace();
        QVERIFY(panel.isVisible());
        QCOMPARE(panel.pos(), QPoint(600, 300));
        // Moved and closed there, the place is kept.
        panel.move(640, 320);
        panel.hidePanel();
        QCOMPARE(SettingsFile(notel::pathB()).read(notel::b::fallLeft), 640);
        QCOMPARE(SettingsFile(notel::pathB()).read(notel::b::fallTop), 320);
    }

    void keyColourAndPanelLayoutFromTheFile()
    {
        // The see-through key as a tool colour is stored one off: it must
        // never make holes in icons or strokes.
        app_->chooseTool(PenTool);
        // The colour passed in and the value stored differ. The holder and the app's values both
        // keep 4802632.
        app_->toolPanel().chooseColour(0x474849);
        QCOMPARE(board().model().holders()[0].colour, 4802632u);
        QCOMPARE(app_->values().fall[0], 4802632u);
        // "Tip" other than 2, or unreadable, decides the layout.
        struct Case {
            QByteArray file;
            int width;
        };
        // In these cases only "Tip=3" gives the narrow 333 layout. "Tip=2", an unreadable value
        // and a file that is not an INI at all all give 493.
        const Case cases[] = {{"[Aditional]\r\nTip=2\r\n", 493}, {"[Aditional]\r\nTip=3\r\n", 333},
                              {"[Aditional]\r\nTip=abc\r\n", 493}, {"\xff\xfe garbage", 493}};
        for (const Case& c : cases) {
            // pathD is truncated and rewritten for each case, so the settings written earlier in
            // that file are replaced.
            QFile f(notel::pathD());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.file);
            f.close();
            // A new panel is built for each case, so it reads the file just written when it is
            // constructed.
            TfAll other(board(), bar(), app_->settings());
            QCOMPARE(other.width(), c.width);
        }
    }

    void gripClickLeavesTheDrawingUnlessAskedToHideIt()
    {
        const QRgb pen = board().model().colourOf(PenTool) & 0xFFFFFF;
        struct Case {
            int clearOn;
            bool drawingStays;
        };
        for (const Case c : {Case{0, true}, Case{1, false}}) {
            // clearOn 0 keeps the drawing when the bar is put away, while 1 removes it. Both cases
            // start from a fresh pen stroke.
            app_->settings().set(&notel::MainSettings::clearOn, c.clearOn);
            app_->chooseTool(PenTool);
            QVERIFY(drag(at(700, 650), at(900, 650)));
            QVERIFY(shows(at(800, 650), pen));
            const QPoint place = bar().pos();
            // A click at (15, 15) of the bar lies on the grip, and it puts the bar away.
            QVERIFY(click(bar().mapToGlobal(QPoint(15, 15))));
            // viewable() asks the server directly, so the bar has to be truly unmapped and not
            // merely flagged as put away.
            QTRY_VERIFY_WITH_TIMEOUT(bar().isPutAway() && !viewable(bar()), 5000);
            // The tray button takes the toolbar's place.
            QTRY_VERIFY_WITH_TIMEOUT(viewable(app_->trayButton()), 5000);
            // The tray button appears at the position the bar had before the click.
            QCOMPARE(app_->trayButton().pos(), place);
            if (c.drawingStays) {
                // Over the desktop, in Desktop mode: a click reaches the
                // window below.
                QVERIFY(viewable(*board().passThrough()));
                QVERIFY(shows(at(800, 650), pen));
                const int presses = pattern_->presses;
                QVERIFY(click(at(800, 650)));
                QTRY_COMPARE_WITH_TIMEOUT(pattern_->presses, presses + 1, 5000);
                QVERIFY(shows(at(800, 650), pen));
            } else {
                QVERIFY(shows(at(800, 650), kPattern));
            }
            // The next start shows board, toolbar and drawing again.
            app_->boardStart();
            QTRY_VERIFY_WITH_TIMEOUT(bar().isVisible() && board().isVisible() && !bar().unrolling(), 20000);
            QVERIFY(shows(at(800, 650), pen));
            app_->chooseTool(PenTool);
            board().clearAll();
            QVERIFY(shows(at(800, 650), kPattern));
        }
        // Puts the default clearOn back after both cases.
        app_->settings().set(&notel::MainSettings::clearOn, 0);
    }

    void onMouseDownHidesUntilThePointerComesOverIt()
    {
        // With the default "Until Another App Is in Focus".
        app_->settings().set(&notel::MainSettings::untilFokus, true);
        bar().setAutoHideMode(TFloat::OnMouseDown, true);
        app_->chooseTool(PenTool);
        // The frame is recorded before the bar hides, because hovering over that spot is what
        // brings it back.
        const QRect place = bar().frameGeometry();
        QVERIFY(drag(at(700, 600), at(900, 600)));
        const QRgb pen = board().model().colourOf(PenTool) & 0xFFFFFF;
        QVERIFY(shows(at(800, 600), pen));
        // After drawing, the bar unmaps within 5 s.
        QTRY_VERIFY_WITH_TIMEOUT(!viewable(bar()), 5000);
        // Collapsed is still shown: the Clear All key acts.
        QVERIFY(test::xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+c")}));
        QVERIFY(shows(at(800, 600), kPattern));
        // Over its place it comes back, opaque.
        QVERIFY(moveTo(place.center()));
        QTRY_VERIFY_WITH_TIMEOUT(viewable(bar()), 5000);
        QCOMPARE(bar().windowOpacity(), 1.0);
        bar().setAutoHideMode(TFloat::OnMouseDown, false);
    }

    void settingsWindowOpensOnTheBoardsDisplayAndMoves()
    {
        TfSettings* s = app_->settingsWindow();
        // Shown or put away, it opens centred on the board's display, clear
        // of the toolbar.
        for (const bool shown : {true, false}) {
            // In the second pass the app is put away first, so the settings window must open on
            // the board's display even without a toolbar shown.
            if (!shown)
                app_->putAway();
            app_->openSettings();
            QTRY_VERIFY_WITH_TIMEOUT(s->isVisible(), 5000);
            QVERIFY(QTest::qWaitForWindowExposed(s));
            const QRect window = s->frameGeometry();
            QVERIFY(display_.contains(window));
            // The window's centre may be up to 2 pixels off the display's centre in each
            // direction.
            QVERIFY(qAbs(window.center().x() - display_.center().x()) <= 2);
            QVERIFY(qAbs(window.center().y() - display_.center().y()) <= 2);
            QVERIFY(!window.intersects(bar().frameGeometry()));
            if (shown) {
                // Saves a screenshot of the display. continue skips the drag part, which runs only
                // in the put-away pass.
                test::keepShot(display_, QStringLiteral("annotate-settings-window"));
                s->dismiss();
                continue;
            }
            // Dragged by its head, it follows the pointer. The presenter's
            // full-screen window goes first: which lies above which is not
            // asked here.
            pattern_->hide();
            // The pattern is hidden and waited for until the server has unmapped it, so the drag
            // cannot land on it.
            QVERIFY(test::waitUntil([&] { return !viewable(*pattern_); }, 5000));
            const QPoint head = s->mapToGlobal(QPoint(s->width() / 2, 12));
            QVERIFY(moveTo(head));
            // The pointer is first moved over the head and the widget is waited for until it sees
            // the mouse; only then does the drag start.
            QTRY_VERIFY_WITH_TIMEOUT(s->underMouse(), 5000);
            QVERIFY(drag(head, head + QPoint(-150, 80)));
            // The window moves by the same (-150, 80) as the pointer, measured from the frame
            // recorded before the drag.
            QTRY_COMPARE_WITH_TIMEOUT(s->pos(), window.topLeft() + QPoint(-150, 80), 5000);
            s->dismiss();
            pattern_->show();
            QVERIFY(QTest::qWaitForWindowExposed(pattern_.get()));
        }
        // The app was put away in the second pass, so the board and toolbar are started again for
        // the later slots.
        app_->boardStart();
        QTRY_VERIFY_WITH_TIMEOUT(bar().isVisible() && board().isVisible() && !bar().unrolling(), 20000);
    }

    void gridSetInTheSettingsWindowShowsAtOnce()
    {
        const QRgb line = toolPixel(notel::b::mrezaBarva.def) & 0xFFFFFF;
        // Below the toolbar: x 40 lies on the default grid only, x 100 on
        // one of 100 only.
        const QPoint at40 = board().mapToGlobal(QPoint(40, 730));
        const QPoint at100 = board().mapToGlobal(QPoint(100, 730));
        board().setGrid(true);
        QVERIFY(shows(at40, line));
        QVERIFY(shows(at100, kPattern));
        app_->openSettings();
        TfSettings* s = app_->settingsWindow();
        QTRY_VERIFY_WITH_TIMEOUT(s->isVisible(), 5000);
        QVERIFY(QTest::qWaitForWindowExposed(s));
        // The spin box is found by its object name, MrezaX. confirm applies the value and closes
        // the window, and the grid has to move at once.
        s->findChild<QSpinBox*>(QStringLiteral("MrezaX"))->setValue(100);
        s->confirm();
        QVERIFY(!s->isVisible());
        QVERIFY(shows(at100, line));
        QVERIFY(shows(at40, kPattern));
        QCOMPARE(SettingsFile(notel::pathB()).read(notel::b::mrezaX), 100);
        board().setGrid(false);
        // Puts the grid width back to 40 after the grid is switched off.
        app_->settings().set(&notel::MainSettings::mrezaX, 40);
    }

    void windowManagerCloseIsIgnored()
    {
        // A close request must leave the toolbar shown. cleanupTestCase calls allowClose first for
        // this reason.
        bar().close();
        QVERIFY(bar().isVisible());
    }

    void cleanupTestCase()
    {
        // allowClose comes before reset, so the board and the toolbar can actually close while the
        // app is destroyed.
        board().allowClose();
        bar().allowClose();
        app_.reset();
    }
};

// Builds the QApplication and runs the slots in the order they are declared.
QTEST_MAIN(AnnotateToolbarTest)
#include "annotatetoolbar_test.moc"
