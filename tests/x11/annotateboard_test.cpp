// Drawing on the live screen: the annotation program in this process over a
// window of one colour, driven by real input (xdotool), and the root read
// back. With a compositor (picom) the board is see-through by alpha and the
// marker blends; without one the board's X shape is what is painted and a
// press on a see-through pixel still draws; the test also starts and stops a
// compositor of its own while the board shows.
#include "annotate/board/board.h"
#include "annotate/board/boardmodel.h"
#include "annotate/board/cursors.h"
#include "annotate/board/tools.h"
#include "annotate/panel/tfall.h"
#include "annotate/commands/menus.h"
#include "annotate/shell/annotateapp.h"
#include "annotate/shell/floatbar.h"
#include "annotate/shell/traybutton.h"
#include "annotate/shell/settingswindow.h"
#include "annotate/board/selectionactions.h"
#include "annotate/board/textlabel.h"
#include "annotate/preview/preview.h"
#include "common/ui/textdialog.h"
#include "annotate/settings/notelsettings.h"
#include "common/picture/picturefile.h"
#include "common/ui/dialogs.h"
#include "common/settings/settingsfolder.h"
#include "platform/activewatch.h"
#include "platform/desktopstate.h"
#include "platform/monitors.h"
#include "platform/systemcursor.h"
#include "tests/support/cursorshape.h"
#include "tests/support/desktop.h"
#include "tests/support/settingsfiles.h"
#include "tests/support/writegate.h"
#include "tests/support/xreadback.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPrinter>
#include <QTemporaryDir>
#include <QToolButton>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QTabletEvent>
#include <QPointingDevice>
#include <QTest>
#include <QSignalSpy>
#include <QClipboard>
#include <QRegularExpression>

#include <xcb/shape.h>
#include <xcb/xcb.h>

using namespace mirovex;
using namespace mirovex::annotate;
using mirovex::test::stackedAbove;

using mirovex::test::kPattern;
using mirovex::test::rootPixel;
using mirovex::test::PatternWindow;

namespace {

bool near(QRgb a, QRgb b, int tolerance = 0) { return test::nearColour(a, b, tolerance); }

bool drag(const std::vector<QPoint>& pts, int button = 1)
{
    QStringList args{QStringLiteral("mousemove"), QString::number(pts[0].x()), QString::number(pts[0].y()),
                     QStringLiteral("mousedown"), QString::number(button)};
    for (std::size_t i = 1; i < pts.size(); ++i)
        args << QStringLiteral("mousemove") << QString::number(pts[i].x()) << QString::number(pts[i].y());
    args << QStringLiteral("mouseup") << QString::number(button);
    return test::xdotool(args);
}

// The board's bounding shape as the server has it.
QRegion serverShape(std::uint32_t window)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    QRegion r;
    xcb_shape_get_rectangles_reply_t* reply =
        xcb_shape_get_rectangles_reply(c, xcb_shape_get_rectangles(c, window, XCB_SHAPE_SK_BOUNDING), nullptr);
    if (reply) {
        const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(reply);
        for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i)
            r += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
        free(reply);
    }
    xcb_disconnect(c);
    return r;
}

// Whether the server shows the window (map state viewable).
bool viewable(std::uint32_t window)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    const bool shown = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    free(a);
    xcb_disconnect(c);
    return shown;
}

// Regions are compared by the pixels they hold, whatever rectangles make
// them up.
bool sameArea(const QRegion& a, const QRegion& b) { return a.xored(b).isEmpty(); }

} // namespace

class AnnotateBoardTest : public QObject {
    Q_OBJECT
    std::unique_ptr<AnnotateApp> app_;
    std::unique_ptr<PatternWindow> pattern_;
    QTemporaryDir tmp_;
    QStringList messages_;
    QList<QMessageBox::StandardButton> answers_; // for questions, in turn; Yes when none is left
    QRect display_; // the board's display, root coordinates

    TfBoard& board() { return app_->board(); }
    QPoint at(int x, int y) const { return display_.topLeft() + QPoint(x, y); }
    QRgb colourOf(int tool) const { return app_->board().model().colourOf(tool) & 0xFFFFFF; }

    // Waits for a root pixel of the board's display to have a colour.
    bool shows(QPoint local, QRgb colour, int tolerance = 0)
    {
        return test::waitUntil([&] { return near(rootPixel(at(local.x(), local.y())), colour, tolerance); }, 5000);
    }
    void keepShot(const QString& name) { test::keepShot(display_, name); }
    // The board has the focus back and lies above the full-display pattern.
    bool boardOnTop()
    {
        return test::waitUntil(
            [&] {
                return platform::activeWindow() == std::uint32_t(board().winId()) &&
                       stackedAbove(std::uint32_t(board().winId()), std::uint32_t(pattern_->winId()));
            },
            5000);
    }
    void clear()
    {
        board().clearAll();
        QVERIFY(shows({50, 500}, kPattern));
    }

private slots:
    // Selects with "Select Area" from a to b (display pixels).
    bool select(QPoint a, QPoint b)
    {
        app_->chooseTool(SelectAreaTool);
        return drag({at(a.x(), a.y()), at((a.x() + b.x()) / 2, (a.y() + b.y()) / 2), at(b.x(), b.y())});
    }
    void setAction(int selectType)
    {
        app_->settings().set(&notel::MainSettings::selectType, selectType);
        app_->settings().set(&notel::MainSettings::fullDesk, 0);
    }

    void initTestCase()
    {
        QDir().mkpath(settingsFolder());
        // A mail program that records how it was started, and one that
        // answers for mailto links.
        const QString bin = tmp_.filePath(QStringLiteral("bin"));
        QDir().mkpath(bin);
        auto script = [&](const QString& name, const QByteArray& body) {
            QFile f(bin + QLatin1Char('/') + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\n" + body);
            f.close();
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        };
        script(QStringLiteral("xdg-mime"), "echo mailer.desktop\n");
        script(QStringLiteral("xdg-email"), "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                                tmp_.filePath(QStringLiteral("mail-argv")).toUtf8() + "\"\n");
        qputenv("PATH", bin.toUtf8() + ':' + qgetenv("PATH"));
        ui::setModalRunner([this](QDialog& d) {
            if (auto* box = qobject_cast<QMessageBox*>(&d)) {
                messages_ << box->text();
                if (box->standardButtons() & QMessageBox::Yes)
                    return int(answers_.isEmpty() ? QMessageBox::Yes : answers_.takeFirst());
                return int(QMessageBox::Ok);
            }
            if (auto* text = qobject_cast<ui::TfdrawText*>(&d)) {
                ui::TextDialogState st;
                st.lines = {"HELLO", "there"};
                st.fontHeight = -30;
                st.fontColour = 0;        // black on
                st.colour = 0x00FFFF;     // yellow
                st.transparent = false;
                st.frame = true;
                st.frameWidth = 6;
                st.frameColour = 255;     // red
                text->setState(st);
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        });
        app_ = std::make_unique<AnnotateApp>(std::nullopt, nullptr);
        // The board goes where the tray button is: on the last display, so
        // a second display is used where there is one.
        const QList<platform::Monitor> monitors = platform::monitors();
        const platform::Monitor& m = monitors.last();
        app_->trayButton().moveToFrame(m.frame.topLeft() + QPoint(40, 40));
        display_ = m.root;
        pattern_ = std::make_unique<PatternWindow>();
        pattern_->setGeometry(display_);
        pattern_->show();
        QVERIFY(QTest::qWaitForWindowExposed(pattern_.get()));
        app_->finishStart();
        QTRY_VERIFY_WITH_TIMEOUT(board().isVisible() && board().geometry() == display_, 10000);
        // The toolbar's column stands clear of where the tests draw.
        app_->toolbar().moveToFrame(m.frame.topLeft() + QPoint(m.frame.width() - 60, 40));
        QCOMPARE(board().model().size(), display_.size());
        QVERIFY(QTest::qWaitForWindowExposed(&board()));
        // The window manager has framed and mapped it: it takes input.
        QVERIFY(test::waitUntil([&] { return test::programOutput(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QStringLiteral("^Mirovex Vidizizu$")}).contains(QString::number(board().winId())); }, 5000));
        // Start-up draws nothing: the pattern shows through.
        QVERIFY(shows({300, 300}, kPattern));
        QCOMPARE(board().compositing(), platform::compositorRunning());
    }

    void eachToolDrawsWhereDragged()
    {
        struct Case {
            int tool;
            std::vector<QPoint> path;
            QPoint probe; // a pixel the mark must cover
        };
        const Case cases[] = {
            {PenTool, {{100, 300}, {200, 300}, {300, 300}}, {200, 300}},
            // The head's upper stroke ends 40 back at 25° (width 8).
            {FreehandArrowTool, {{100, 300}, {200, 300}, {300, 300}}, {264, 283}},
            {LineTool, {{100, 300}, {180, 320}, {300, 300}}, {200, 300}},
            {ArrowTool, {{100, 300}, {180, 320}, {300, 300}}, {200, 300}},
            {RectangleTool, {{100, 200}, {150, 250}, {300, 400}}, {200, 200}},
            {EllipseTool, {{100, 200}, {150, 250}, {301, 401}}, {100, 300}},
            {SprayTool, {{200, 300}, {201, 300}}, {}},
        };
        for (const Case& c : cases) {
            app_->chooseTool(c.tool);
            QVERIFY(drag([&] {
                std::vector<QPoint> p;
                for (const QPoint& q : c.path)
                    p.push_back(at(q.x(), q.y()));
                return p;
            }()));
            const QRgb colour = colourOf(c.tool);
            if (c.tool == SprayTool) {
                // Somewhere around the centre the spray's colour shows.
                QVERIFY2(test::waitUntil(
                             [&] {
                                 const QImage img = test::grabRoot(QRect(at(180, 280), QSize(41, 41)));
                                 for (int y = 0; y < img.height(); ++y)
                                     for (int x = 0; x < img.width(); ++x)
                                         if ((img.pixel(x, y) & 0xFFFFFF) == colour)
                                             return true;
                                 return false;
                             },
                             5000),
                         "spray");
            } else {
                QVERIFY2(shows(c.probe, colour), qPrintable(QString::number(c.tool)));
            }
            // The pattern everywhere else.
            QCOMPARE(rootPixel(at(900, 660)), kPattern);
            keepShot(QStringLiteral("tool%1").arg(c.tool));
            clear();
        }
    }

    void rightClickBringsTheToolbar()
    {
        // "Show Main Menu": the toolbar comes to the pointer.
        app_->chooseTool(PenTool);
        app_->settings().set(&notel::MainSettings::rbmb, true);
        const QPoint before = app_->toolbar().pos();
        QVERIFY(test::xdotool({QStringLiteral("mousemove"), QString::number(at(600, 500).x()),
                               QString::number(at(600, 500).y()), QStringLiteral("click"), QStringLiteral("3")}));
        const QPoint expected = toolbarAtPointer(at(600, 500), display_, app_->toolbar().size());
        QTRY_COMPARE_WITH_TIMEOUT(app_->toolbar().pos(), expected, 5000);
        QVERIFY(expected != before);
        // Nothing was drawn.
        QCOMPARE(rootPixel(at(600, 500)), kPattern);
        app_->toolbar().move(before);
        // "Show Additional Menu" (the default): the tool panel opens there.
        app_->settings().set(&notel::MainSettings::rbmb, false);
        QVERIFY(test::xdotool({QStringLiteral("mousemove"), QString::number(at(600, 300).x()),
                               QString::number(at(600, 300).y()), QStringLiteral("click"), QStringLiteral("3")}));
        QTRY_VERIFY_WITH_TIMEOUT(app_->toolPanel().isVisible(), 5000);
        QCOMPARE(app_->toolPanel().pos(), at(600, 300));
        QCOMPARE(rootPixel(at(590, 300)), kPattern);
        app_->toolPanel().hidePanel();
        QCOMPARE(app_->toolbar().pos(), before);
    }

    void markerBlendsWithACompositor()
    {
        app_->chooseTool(MarkerTool);
        QVERIFY(drag({at(100, 500), at(200, 500), at(300, 500)}));
        const QRgb m = colourOf(MarkerTool);
        QRgb expected = m;
        if (board().compositing()) {
            // 75 of 255 of the marker over the pattern.
            auto mix = [](int a, int b) { return (a * 75 + b * 180) / 255; };
            expected = qRgb(mix(qRed(m), qRed(kPattern)), mix(qGreen(m), qGreen(kPattern)), mix(qBlue(m), qBlue(kPattern)));
        }
        QVERIFY2(shows({200, 500}, expected & 0xFFFFFF, 3), qPrintable(QString::number(rootPixel(at(200, 500)), 16)));
        // A pen stroke over the marker stays opaque.
        app_->chooseTool(PenTool);
        QVERIFY(drag({at(200, 450), at(200, 500), at(200, 550)}));
        QVERIFY(shows({200, 500}, colourOf(PenTool)));
        keepShot(QStringLiteral("marker"));
        clear();
    }

    void undoAndFloodFill()
    {
        app_->chooseTool(RectangleTool);
        QVERIFY(drag({at(100, 100), at(200, 200), at(400, 300)}));
        QVERIFY(shows({250, 100}, colourOf(RectangleTool)));
        app_->chooseTool(FloodFillTool);
        QVERIFY(test::xdotool({QStringLiteral("mousemove"), QString::number(at(250, 200).x()),
                               QString::number(at(250, 200).y()), QStringLiteral("click"), QStringLiteral("1")}));
        QVERIFY(shows({250, 200}, colourOf(FloodFillTool)));
        // Outside the rectangle the fill did not reach.
        QCOMPARE(rootPixel(at(500, 200)), kPattern);
        keepShot(QStringLiteral("fill"));
        board().undo();
        QVERIFY(shows({250, 200}, kPattern));
        QVERIFY(shows({250, 100}, colourOf(RectangleTool)));
        clear();
    }

    void outlineWithoutACompositor()
    {
        if (board().compositing())
            QSKIP("the compositor shows alpha; no outline is used");
        const auto id = std::uint32_t(board().winId());
        app_->chooseTool(PenTool);
        QVERIFY(drag({at(100, 620), at(300, 620)}));
        QVERIFY(shows({200, 620}, colourOf(PenTool)));
        const QRegion painted = paintedRegion(board().model().drawing(), board().model().marker(), board().rect());
        QVERIFY(sameArea(board().outline(), painted));
        QTRY_VERIFY_WITH_TIMEOUT(sameArea(serverShape(id), painted), 5000);
        // The grid joins the outline, and shows on the screen.
        board().setGrid(true);
        QTRY_VERIFY_WITH_TIMEOUT(sameArea(serverShape(id), painted + gridRegion(display_.size(), {40, 40})), 5000);
        QVERIFY(shows({40, 300}, 0x808080));
        board().setGrid(false);
        QTRY_VERIFY_WITH_TIMEOUT(sameArea(serverShape(id), painted), 5000);
        // A blank page covers all.
        board().openBlankPage(0xFFFFFF);
        QTRY_VERIFY_WITH_TIMEOUT(sameArea(serverShape(id), QRegion(board().rect())), 5000);
        QVERIFY(shows({900, 660}, 0xFFFFFF));
        QVERIFY(shows({200, 620}, colourOf(PenTool)));
        board().closePage();
        QVERIFY(shows({900, 660}, kPattern));
        // The zoom view covers all while it shows.
        QWheelEvent wheel(QPointF(300, 300), QPointF(at(300, 300)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        for (int i = 0; i < 10; ++i)
            QApplication::sendEvent(&board(), &wheel);
        QVERIFY(board().zoomed());
        QTRY_VERIFY_WITH_TIMEOUT(sameArea(serverShape(id), QRegion(board().rect())), 5000);
        board().resetZoom();
        QTRY_VERIFY_WITH_TIMEOUT(sameArea(serverShape(id), painted), 5000);
        clear();
    }

    void compositorStartsAndStopsWhileShown()
    {
        if (platform::compositorRunning())
            QSKIP("this desktop's compositor is not ours to stop");
        app_->chooseTool(PenTool);
        QVERIFY(drag({at(100, 560), at(300, 560)}));
        QVERIFY(shows({200, 560}, colourOf(PenTool)));
        QProcess picom;
        picom.start(QStringLiteral("picom"), {QStringLiteral("--config"), QStringLiteral("/dev/null"),
                                              QStringLiteral("--backend"), QStringLiteral("xrender")});
        QVERIFY(picom.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(board().compositing(), 10000);
        // Never black: the pattern through the board, the stroke on it.
        QVERIFY(shows({900, 660}, kPattern));
        QVERIFY(shows({200, 560}, colourOf(PenTool)));
        QVERIFY(drag({at(100, 600), at(300, 600)}));
        QVERIFY(shows({200, 600}, colourOf(PenTool)));
        picom.terminate();
        QVERIFY(picom.waitForFinished(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!board().compositing(), 10000);
        QVERIFY(shows({900, 660}, kPattern));
        QVERIFY(shows({200, 600}, colourOf(PenTool)));
        // Presses on see-through pixels draw again without it.
        QVERIFY(drag({at(100, 640), at(300, 640)}));
        QVERIFY(shows({200, 640}, colourOf(PenTool)));
        clear();
    }

    void desktopModeLetsClicksThrough()
    {
        app_->chooseTool(PenTool);
        QVERIFY(drag({at(100, 400), at(300, 400)}));
        QVERIFY(shows({200, 400}, colourOf(PenTool)));
        app_->chooseTool(DesktopTool);
        const int before = pattern_->presses;
        // On a busy machine the server can take a click before the board has
        // let go of its input: the click is made again until one comes
        // through.
        QElapsedTimer clicked;
        QVERIFY(test::waitUntil(
            [&] {
                if (pattern_->presses > before)
                    return true;
                if (!clicked.isValid() || clicked.elapsed() > 1000) {
                    test::xdotool({QStringLiteral("mousemove"), QString::number(at(900, 660).x()),
                                   QString::number(at(900, 660).y()), QStringLiteral("click"), QStringLiteral("1")});
                    clicked.start();
                }
                return false;
            },
            6000));
        // A click made again may still land; none of the drawing's below.
        QTest::qWait(300);
        const int through = pattern_->presses;
        // The pattern covers its display and has the focus now: the window
        // manager stacks it over every window it manages. The strokes stay
        // on the screen, and the toolbar too.
        QVERIFY(shows({200, 400}, colourOf(PenTool)));
        QVERIFY(app_->toolbar().isVisible());
        keepShot(QStringLiteral("desktop"));
        const QRect bar = app_->toolbar().geometry();
        QVERIFY(test::waitUntil([&] { return rootPixel(bar.center()) != kPattern && rootPixel(bar.topLeft() + QPoint(1, 1)) != kPattern; }, 5000));
        app_->chooseTool(PenTool);
        // Back to drawing, the board takes the focus (and the top) again.
        QVERIFY(boardOnTop());
        QVERIFY(drag({at(100, 450), at(300, 450)}));
        QVERIFY(shows({200, 450}, colourOf(PenTool)));
        QCOMPARE(pattern_->presses, through);
        clear();
    }

    void selectionActions();

    void freezeAndCapturePastTheRoot()
    {
        // Frozen: the pattern stays on the board when its window goes.
        app_->chooseTool(PenTool);
        board().freezeDesktop();
        QVERIFY(board().model().pageMode());
        pattern_->hide();
        QVERIFY(test::waitUntil([&] { return !viewable(std::uint32_t(pattern_->winId())); }, 5000));
        QVERIFY(shows({500, 500}, kPattern));
        QVERIFY(drag({at(100, 300), at(300, 300)}));
        QVERIFY(shows({200, 300}, colourOf(PenTool)));
        board().closePage();
        pattern_->show();
        QVERIFY(QTest::qWaitForWindowExposed(pattern_.get()));
        // The pattern took the focus over the whole display; the board takes
        // it back.
        QVERIFY(boardOnTop());
        QVERIFY(shows({500, 500}, kPattern));
        clear();
        // A rectangle partly past the root: the part on it, black beyond,
        // never a failed read.
        QRect all;
        for (const platform::Monitor& m : platform::monitors())
            all |= m.root;
        const QSize root = all.size();
        const QImage past = app_->captureRoot(QRect(root.width() - 100, root.height() - 50, 300, 200));
        QCOMPARE(past.size(), QSize(300, 200));
        QCOMPARE(past.pixel(250, 150) & 0xFFFFFF, 0u);
    }

    void textIsPlacedThenStamped()
    {
        app_->chooseTool(TextTool);
        QVERIFY(test::xdotool({QStringLiteral("mousemove"), QString::number(at(300, 300).x()),
                               QString::number(at(300, 300).y()), QStringLiteral("click"), QStringLiteral("1")}));
        QTRY_VERIFY_WITH_TIMEOUT(board().textWaiting(), 5000);
        TextLabelWidget* label = board().textLabel();
        QCOMPARE(label->pos(), QPoint(300, 300));
        // Wide enough for its widest line, one line per text line.
        QVERIFY(label->width() > 40 && label->width() < 400);
        // The label shows before it is stamped; the board has nothing yet.
        QVERIFY(shows({302, 302}, 0xFFFF00));
        QVERIFY(isKey(board().model().drawing().pixel(302, 302)));
        // A press elsewhere draws nothing while it waits.
        QVERIFY(test::xdotool({QStringLiteral("mousemove"), QString::number(at(700, 500).x()),
                               QString::number(at(700, 500).y()), QStringLiteral("click"), QStringLiteral("1")}));
        // Confirm: on the layer, with its red frame of 6 − 2 pixels.
        QList<QToolButton*> buttons = board().findChildren<QToolButton*>();
        QToolButton* ok = nullptr;
        for (QToolButton* b : buttons)
            if (b->toolTip() == QStringLiteral("OK"))
                ok = b;
        QVERIFY(ok && ok->isVisible());
        const QPoint c = ok->mapToGlobal(ok->rect().center());
        QVERIFY(test::xdotool({QStringLiteral("mousemove"), QString::number(c.x()), QString::number(c.y()),
                               QStringLiteral("click"), QStringLiteral("1")}));
        QTRY_VERIFY_WITH_TIMEOUT(!board().textWaiting(), 5000);
        QCOMPARE(board().model().drawing().pixel(302, 302) & 0xFFFFFF, 0xFFFF00u);
        QCOMPARE(board().model().drawing().pixel(298, 298) & 0xFFFFFF, 0xFF0000u);
        QVERIFY(shows({302, 302}, 0xFFFF00));
        QVERIFY(shows({298, 298}, 0xFF0000));
        QVERIFY(shows({700, 500}, kPattern));
        keepShot(QStringLiteral("text"));
        clear();
    }

    void zoomViewMagnifiesTheScreen()
    {
        app_->chooseTool(LineTool);
        QVERIFY(drag({at(200, 100), at(200, 200), at(200, 600)}));
        QVERIFY(shows({200, 300}, colourOf(LineTool)));
        // Nineteen wheel steps up at (300, 300): the first starts the zoom at
        // level 11, the rest bring it to 20, twice the size,
        // the point under the pointer kept in place.
        const QString x = QString::number(at(300, 300).x()), y = QString::number(at(300, 300).y());
        QVERIFY(test::xdotool({QStringLiteral("mousemove"), x, y, QStringLiteral("click"), QStringLiteral("--repeat"),
                               QStringLiteral("19"), QStringLiteral("--delay"), QStringLiteral("10"), QStringLiteral("4")}));
        QTRY_COMPARE_WITH_TIMEOUT(board().zoomLevel(), 20.0, 5000);
        QVERIFY(board().zoomed());
        // The line (x 200, w + 1 wide) is now at 2·200 − 300 = 100, twice as
        // wide; the pattern beside it.
        QVERIFY(shows({100, 300}, colourOf(LineTool)));
        QVERIFY(shows({60, 300}, kPattern));
        const int w = board().model().widthOf(LineTool) + 1;
        const QImage row = test::grabRoot(QRect(at(80, 300), QSize(40, 1)));
        int wide = 0;
        for (int i = 0; i < row.width(); ++i)
            wide += (row.pixel(i, 0) & 0xFFFFFF) == colourOf(LineTool);
        QCOMPARE(wide, 2 * w);
        // Drawing waits while zoomed; a click far from the last one ends it.
        QVERIFY(test::xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        QVERIFY(board().zoomed());
        QVERIFY(test::xdotool({QStringLiteral("mousemove"), QString::number(at(600, 500).x()),
                               QString::number(at(600, 500).y()), QStringLiteral("click"), QStringLiteral("1")}));
        QTRY_VERIFY_WITH_TIMEOUT(!board().zoomed(), 5000);
        QCOMPARE(board().zoomLevel(), 10.0);
        QVERIFY(shows({200, 300}, colourOf(LineTool)));
        QVERIFY(shows({100, 300}, kPattern));
        clear();
    }

    void theToolsCursorShowsWithoutACompositor()
    {
        if (board().compositing())
            QSKIP("with a compositor the board takes the pointer itself");
        // The pointer over the see-through board is over the input window:
        // the server's cursor there is the tool's from the tool's choice on,
        // in two colours (or as it is, where the toolkit put it on the
        // press's grab). Each press is on a pixel nothing was drawn on.
        platform::SystemCursor shown;
        QVERIFY(shown.ok());
        struct Case {
            int tool, cursor;
            QPoint at;
        };
        const Case cases[] = {{PenTool, PenCursor, {500, 400}}, {EraserTool, EraserCursor, {560, 420}}};
        for (const auto& [tool, id, where] : cases) {
            app_->chooseTool(tool);
            QVERIFY(test::xdotool({QStringLiteral("mousemove"), QString::number(at(where.x(), where.y()).x()),
                                   QString::number(at(where.x(), where.y()).y()), QStringLiteral("mousedown"),
                                   QStringLiteral("1")}));
            const QCursor want = boardCursor(id);
            const auto matches = [&] { return test::cursorIs(shown, want); };
            QVERIFY2(test::waitUntil(matches, 5000), qPrintable(QString::number(tool)));
            // The tool's cursor stays after the release, as over the board
            // itself.
            QVERIFY(test::xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
            QTest::qWait(100);
            QVERIFY2(test::waitUntil(matches, 5000), qPrintable(QString::number(tool)));
        }
        clear();
    }

    void tabletPressureWidensAStroke()
    {
        app_->chooseTool(PenTool);
        const int w = board().model().width();
        auto tablet = [&](QEvent::Type type, QPoint p, double pressure, Qt::MouseButton b, Qt::MouseButtons bs) {
            QTabletEvent e(type, QPointingDevice::primaryPointingDevice(), QPointF(p), QPointF(board().mapToGlobal(p)),
                           pressure, 0, 0, 0, 0, 0, Qt::NoModifier, b, bs);
            QApplication::sendEvent(&board(), &e);
            return e.isAccepted();
        };
        QVERIFY(tablet(QEvent::TabletPress, {100, 680}, 1.0, Qt::LeftButton, Qt::LeftButton));
        QVERIFY(tablet(QEvent::TabletMove, {300, 680}, 1.0, Qt::NoButton, Qt::LeftButton));
        QVERIFY(tablet(QEvent::TabletRelease, {300, 680}, 1.0, Qt::LeftButton, Qt::NoButton));
        QVERIFY(shows({200, 680}, colourOf(PenTool)));
        int across = 0;
        const QImage img = test::grabRoot(QRect(at(200, 680 - 2 * w), QSize(1, 4 * w)));
        for (int y = 0; y < img.height(); ++y)
            across += (img.pixel(0, y) & 0xFFFFFF) == colourOf(PenTool);
        QCOMPARE(across, 2 * w);
        clear();
    }

private slots:
    // Last: every settings file the windows above wrote has a name a reset removes.
    void leavesOnlyOurSettingsFiles()
    {
        const QStringList foreign = test::foreignSettingsFiles();
        QVERIFY2(foreign.isEmpty(), qPrintable(foreign.join(QLatin1Char(' '))));
    }
};

void AnnotateBoardTest::selectionActions()
{
    // The selection is captured from the screen: over the pattern, a stroke
    // in it, and from the display's corner, where the read-out was.
    app_->chooseTool(PenTool);
    QVERIFY(drag({at(50, 85), at(150, 85)}));
    QVERIFY(shows({100, 85}, colourOf(PenTool)));
    const QString folder = tmp_.filePath(QStringLiteral("shots/"));
    QDir().mkpath(folder);
    notel::Model& model = app_->settings();
    const notel::MainSettings& s = model.get();
    model.set(&notel::MainSettings::imageSavePath, folder);
    model.set(&notel::MainSettings::imageName, QStringLiteral("Image"));
    model.set(&notel::MainSettings::imageCounter, 7);
    model.set(&notel::MainSettings::imgType, 1);

    // Quick save: Image7.png, 5 pixels smaller than the selection, the
    // counter and the keys written.
    setAction(notel::Save);
    QSignalSpy saved(&app_->selectionActions(), &SelectionActions::saved);
    QVERIFY(select({0, 0}, {200, 100}));
    QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 10000);
    const QImage png = picture::readPictureFile(folder + QStringLiteral("Image7.png"));
    QCOMPARE(png.size(), QSize(195, 95));
    QCOMPARE(s.imageCounter, 8);
    QCOMPARE(SettingsFile(notel::pathB()).read(notel::b::imageCounter), 8);
    // The stroke is in it; no read-out and no frame pixels are.
    QCOMPARE(png.pixel(97, 82) & 0xFFFFFF, colourOf(PenTool));
    // The toolbar (over the selection's top left) was out of the way.
    QCOMPARE(png.pixel(60, 50) & 0xFFFFFF, kPattern);
    QCOMPARE(png.pixel(0, 0) & 0xFFFFFF, kPattern);
    QCOMPARE(png.pixel(194, 94) & 0xFFFFFF, kPattern);
    QCOMPARE(png.pixel(5, 3) & 0xFFFFFF, kPattern);

    // A reversed drag gives the same picture.
    QVERIFY(select({200, 100}, {0, 0}));
    QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 2, 10000);
    QCOMPARE(picture::readPictureFile(folder + QStringLiteral("Image8.png")), png);

    // Under 6 pixels: nothing at all.
    messages_.clear();
    QVERIFY(select({300, 300}, {304, 340}));
    QTest::qWait(3 * TfBoard::kCaptureSettleMs);
    QVERIFY(!board().capturing());
    QVERIFY(!QFile::exists(folder + QStringLiteral("Image9.png")));
    QCOMPARE(s.imageCounter, 9);

    // The file is there: "No" writes nothing and keeps the counter.
    QFile::copy(folder + QStringLiteral("Image7.png"), folder + QStringLiteral("Image9.png"));
    const QByteArray before = [&] { QFile f(folder + QStringLiteral("Image9.png")); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    answers_ = {QMessageBox::No};
    app_->selectionActions().quickSave(QImage(10, 10, QImage::Format_RGB32));
    app_->selectionActions().waitForWrites();
    QTest::qWait(50);
    QCOMPARE(messages_.last(), QStringLiteral("A file with the same name already exists. Do you want to overwrite it?"));
    QCOMPARE(s.imageCounter, 9);
    QFile kept(folder + QStringLiteral("Image9.png"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), before);
    kept.close();
    // A write that fails leaves what stood there and says so, naming it.
    QFile::remove(folder + QStringLiteral("Image9.png"));
    QDir().mkpath(folder + QStringLiteral("Image9.png/inside"));
    answers_ = {QMessageBox::Yes};
    app_->selectionActions().quickSave(QImage(10, 10, QImage::Format_RGB32));
    app_->selectionActions().waitForWrites();
    QTRY_VERIFY_WITH_TIMEOUT(messages_.last().startsWith(QStringLiteral("Image not saved.\n\n") + folder + QStringLiteral("Image9.png: ")), 5000);
    QVERIFY(QFileInfo(folder + QStringLiteral("Image9.png/inside")).isDir());
    QCOMPARE(s.imageCounter, 9);

    // A folder that is not there: the message, then the settings on the
    // quick-save page.
    model.set(&notel::MainSettings::imageSavePath, tmp_.filePath(QStringLiteral("gone/")));
    QVERIFY(select({0, 0}, {200, 100}));
    QTRY_COMPARE_WITH_TIMEOUT(messages_.last(), QStringLiteral("The destination directory does not exist or is not writable."), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(app_->settingsWindow()->isVisible(), 5000);
    app_->settingsWindow()->dismiss();
    // Gone from the screen before the next drag, which would land on it.
    QVERIFY(test::waitUntil([&] { return !viewable(std::uint32_t(app_->settingsWindow()->winId())); }, 5000));
    // The focus fell to the full-display pattern, and the board took it back.
    QVERIFY(boardOnTop());
    model.set(&notel::MainSettings::imageSavePath, folder);

    // Clipboard.
    setAction(notel::Clipboard);
    QVERIFY(select({0, 0}, {200, 100}));
    QTRY_VERIFY2_WITH_TIMEOUT(!QGuiApplication::clipboard()->image().isNull(), qPrintable(messages_.join(QLatin1Char('|'))), 5000);
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                          QStringLiteral("-t"), QStringLiteral("image/png")});
    // Our own clipboard is served by our event loop.
    QTRY_VERIFY_WITH_TIMEOUT(xclip.state() == QProcess::NotRunning, 10000);
    QCOMPARE(QImage::fromData(xclip.readAllStandardOutput()).size(), QSize(195, 95));

    // Print, after the question, on one page of the program's printer.
    setAction(notel::Print);
    const QString pdf = tmp_.filePath(QStringLiteral("print.pdf"));
    programPrinter().setOutputFormat(QPrinter::PdfFormat);
    programPrinter().setOutputFileName(pdf);
    answers_ = {QMessageBox::Yes};
    QVERIFY(select({0, 0}, {200, 100}));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(pdf).size() > 0, 10000);
    QCOMPARE(messages_.last(), QStringLiteral("Do you want to print the selected area?"));
    QVERIFY(test::programOutput(QStringLiteral("pdfinfo"), {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))));

    // No printer: the message, nothing else.
    programPrinter().setOutputFileName(QString());
    programPrinter().setOutputFormat(QPrinter::NativeFormat);
    programPrinter().setPrinterName(QStringLiteral("no such printer"));
    answers_ = {QMessageBox::Yes};
    QVERIFY(select({0, 0}, {200, 100}));
    QTRY_COMPARE_WITH_TIMEOUT(messages_.last(), QStringLiteral("Selected area cannot be printed. Please select a valid "
                                                               "printing area or adjust your printing settings."),
                              10000);

    // Mail: the picture as "Mirovex_graphic.jpg", handed to xdg-email as one
    // argument. First where that file cannot be written.
    setAction(notel::Email);
    const QString blocked = settingsPath(notel::kGraphicFile);
    QDir().mkpath(blocked + QStringLiteral("/inside"));
    answers_ = {QMessageBox::Yes};
    QVERIFY(select({0, 0}, {200, 100}));
    QTRY_COMPARE_WITH_TIMEOUT(messages_.last(), QStringLiteral("Error processing attachment"), 10000);
    QVERIFY(!QFileInfo::exists(tmp_.filePath(QStringLiteral("mail-argv"))));
    QDir(blocked).removeRecursively();
    setAction(notel::Email);
    answers_ = {QMessageBox::Yes};
    QVERIFY(select({0, 0}, {200, 100}));
    const QString argv = tmp_.filePath(QStringLiteral("mail-argv"));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(argv).size() > 0, 10000);
    QFile args(argv);
    QVERIFY(args.open(QIODevice::ReadOnly));
    const QString graphic = settingsPath(notel::kGraphicFile);
    QCOMPARE(QString::fromUtf8(args.readAll()), QStringLiteral("--attach\n") + graphic + QStringLiteral("\n"));
    QCOMPARE(picture::readPictureFile(graphic).size(), QSize(195, 95));

    // Preview: the stand-in keeps it; the whole display with "Capture the
    // Entire Screen".
    setAction(notel::Preview);
    const int previews = app_->preview().count;
    QVERIFY(select({0, 0}, {200, 100}));
    QTRY_COMPARE_WITH_TIMEOUT(app_->preview().count, previews + 1, 5000);
    QCOMPARE(app_->preview().last.size(), QSize(195, 95));
    // The preview window shows it, the pattern's pixels, and its "Close"
    // clicked for real closes it.
    Tfprev& window = app_->previewWindow();
    QTRY_VERIFY_WITH_TIMEOUT(window.isVisible(), 5000);
    QCOMPARE(window.working().size(), QSize(195, 95));
    QCOMPARE(window.working().pixel(100, 50) & 0xFFFFFF, kPattern);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    keepShot(QStringLiteral("preview"));
    auto* closeButton = window.findChild<QToolButton*>(QStringLiteral("XiButton1"));
    QVERIFY(closeButton);
    QTRY_VERIFY_WITH_TIMEOUT(closeButton->isVisible() && !closeButton->visibleRegion().isEmpty(), 5000);
    // The window manager maximises the window after it was first exposed. A
    // click aimed before that lands on the board, and a press on the board
    // brings it to the front, over the preview: the button is clicked only
    // once it has stayed in one place, inside the window's frame, for half a
    // second.
    QVERIFY(test::waitUntil([&] { return platform::activeWindow() == std::uint32_t(window.winId()); }, 5000));
    {
        QPoint last(-1, -1);
        QElapsedTimer still;
        still.start();
        QVERIFY(test::waitUntil(
            [&] {
                const QPoint now = closeButton->mapToGlobal(closeButton->rect().center());
                if (now != last) {
                    last = now;
                    still.restart();
                }
                const std::optional<QRect> frame = platform::frameRect(std::uint32_t(window.winId()));
                return window.isMaximized() && frame && frame->contains(now) && still.elapsed() >= 500;
            },
            10000));
    }
    for (int attempt = 0; attempt < 6 && window.isVisible(); ++attempt) {
        const QPoint closeAt = closeButton->mapToGlobal(closeButton->rect().center());
        QVERIFY(test::xdotool({QStringLiteral("mousemove"), QString::number(closeAt.x()),
                               QString::number(closeAt.y()), QStringLiteral("click"), QStringLiteral("1")}));
        test::waitUntil([&] { return !window.isVisible(); }, 3000);
    }
    if (window.isVisible())
        keepShot(QStringLiteral("preview-not-closed"));
    QVERIFY(!window.isVisible());
    // Gone from the screen before the next click, which would land on it.
    QVERIFY(test::waitUntil([&] { return !viewable(std::uint32_t(window.winId())); }, 5000));
    QVERIFY(test::waitUntil([&] { return platform::activeWindow() == std::uint32_t(board().winId()); }, 5000));
    app_->settings().set(&notel::MainSettings::fullDesk, 1);
    QVERIFY(test::xdotool({QStringLiteral("mousemove"), QString::number(at(400, 400).x()),
                           QString::number(at(400, 400).y()), QStringLiteral("click"), QStringLiteral("1")}));
    QTRY_COMPARE_WITH_TIMEOUT(app_->preview().count, previews + 2, 5000);
    QCOMPARE(app_->preview().last.size(), display_.size());
    QCOMPARE(app_->preview().last.pixel(100, 85) & 0xFFFFFF, colourOf(PenTool));
    app_->settings().set(&notel::MainSettings::fullDesk, 0);
    QTRY_VERIFY_WITH_TIMEOUT(window.isVisible(), 5000);
    QCOMPARE(window.working().size(), display_.size());
    window.close();
    // "Export Sketch": the strokes alone on white, with "BackGround Color".
    QAction* sketch = app_->toolbarMenu().exportSketchItem();
    QVERIFY(sketch->isVisible() && sketch->isEnabled());
    sketch->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(window.isVisible(), 5000);
    QCOMPARE(window.working().size(), display_.size());
    QCOMPARE(window.working().pixel(100, 85) & 0xFFFFFF, colourOf(PenTool));
    QCOMPARE(window.working().pixel(5, display_.height() - 5) & 0xFFFFFF, 0xFFFFFFu);
    QVERIFY(window.findChild<QToolButton*>(QStringLiteral("xiPreliv"))->isVisible());
    window.close();
    // The desktop as the next tests expect it: the preview gone, the board
    // with the focus.
    QVERIFY(test::waitUntil([&] { return !viewable(std::uint32_t(window.winId())); }, 5000));
    QVERIFY(test::waitUntil([&] { return platform::activeWindow() == std::uint32_t(board().winId()); }, 5000));
    // The toolbar came back after each capture.
    QTRY_VERIFY_WITH_TIMEOUT(app_->toolbar().isVisible(), 5000);

    // A second press with "Capture the Entire Screen" and "Save" while the
    // first picture is still being written: two pictures under numbers of
    // their own, no question.
    setAction(notel::Save);
    app_->settings().set(&notel::MainSettings::fullDesk, 1);
    app_->chooseTool(SelectAreaTool);
    model.set(&notel::MainSettings::imageSavePath, tmp_.filePath(QStringLiteral("burst/")));
    QDir().mkpath(s.imageSavePath);
    model.set(&notel::MainSettings::imageCounter, 1);
    messages_.clear();
    const int savedBefore = saved.count();
    const auto press = [&] {
        return test::xdotool({QStringLiteral("mousemove"), QString::number(at(400, 400).x()),
                              QString::number(at(400, 400).y()), QStringLiteral("click"), QStringLiteral("1")});
    };
    {
        test::WriteGate gate({QStringLiteral("Image1.png")});
        QVERIFY(press());
        QVERIFY(gate.waitForHeld(1));
        QVERIFY(test::waitUntil([&] { return !board().capturing(); }, 5000));
        QVERIFY(press());
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), savedBefore + 1, 10000);
    }
    QTRY_COMPARE_WITH_TIMEOUT(saved.count(), savedBefore + 2, 10000);
    app_->settings().set(&notel::MainSettings::fullDesk, 0);
    QCOMPARE(test::programOutput(QStringLiteral("ls"), {s.imageSavePath}), QStringLiteral("Image1.png\nImage2.png\n"));
    QCOMPARE(picture::readPictureFile(s.imageSavePath + QStringLiteral("Image1.png")).size(), display_.size());
    QCOMPARE(picture::readPictureFile(s.imageSavePath + QStringLiteral("Image2.png")).size(), display_.size());
    QCOMPARE(s.imageCounter, 3);
    QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join(QLatin1Char('|'))));
    model.set(&notel::MainSettings::imageSavePath, folder);
    clear();
}

QTEST_MAIN(AnnotateBoardTest)
#include "annotateboard_test.moc"
