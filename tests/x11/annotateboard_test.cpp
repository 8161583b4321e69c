// Drawing on the live screen: the annotation program in this process over a
// window of one colour, driven by real input (xdotool), and the root read
// back. With a compositor (picom) the board is see-through by alpha and the
// marker blends; without one the board's X shape is what is painted and a
// press on a see-through pixel still draws; the test also starts and stops a
// compositor of its own while the board shows.
#include "annotate/board/board.h"
#include "annotate/board/boardmodel.h"
#include "annotate/shell/annotateapp.h"
#include "annotate/shell/floatbar.h"
#include "annotate/shell/traybutton.h"
#include "common/settings/settingsfolder.h"
#include "platform/desktopstate.h"
#include "platform/monitors.h"
#include "tests/support/xreadback.h"

#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QTabletEvent>
#include <QPointingDevice>
#include <QTest>

#include <xcb/shape.h>
#include <xcb/xcb.h>

using namespace mirovex;
using namespace mirovex::annotate;

namespace {

constexpr QRgb kPattern = 0x20A040;

// Another program's window for the test: one colour, and it counts the
// presses that reach it.
class PatternWindow : public QWidget {
public:
    PatternWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {}
    int presses = 0;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor::fromRgb(kPattern)); }
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

bool near(QRgb a, QRgb b, int tolerance = 0)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

QRgb rootPixel(QPoint p)
{
    const QImage img = test::grabRoot(QRect(p, QSize(1, 1)));
    return img.isNull() ? 0 : img.pixel(0, 0) & 0xFFFFFF;
}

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

// Regions are compared by the pixels they hold, whatever rectangles make
// them up.
bool sameArea(const QRegion& a, const QRegion& b) { return a.xored(b).isEmpty(); }

} // namespace

class AnnotateBoardTest : public QObject {
    Q_OBJECT
    std::unique_ptr<AnnotateApp> app_;
    std::unique_ptr<PatternWindow> pattern_;
    QRect display_; // the board's display, root coordinates

    TfBoard& board() { return app_->board(); }
    QPoint at(int x, int y) const { return display_.topLeft() + QPoint(x, y); }
    QRgb colourOf(int tool) const { return app_->board().model().colourOf(tool) & 0xFFFFFF; }

    // Waits for a root pixel of the board's display to have a colour.
    bool shows(QPoint local, QRgb colour, int tolerance = 0)
    {
        return test::waitUntil([&] { return near(rootPixel(at(local.x(), local.y())), colour, tolerance); }, 5000);
    }
    void clear()
    {
        board().clearAll();
        QVERIFY(shows({50, 500}, kPattern));
    }

private slots:
    void initTestCase()
    {
        QDir().mkpath(settingsFolder());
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
            {FreehandArrowTool, {{100, 300}, {200, 300}, {300, 300}}, {250, 300}},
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
            clear();
        }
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
        QVERIFY(test::xdotool({QStringLiteral("mousemove"), QString::number(at(900, 660).x()),
                               QString::number(at(900, 660).y()), QStringLiteral("click"), QStringLiteral("1")}));
        QTRY_VERIFY_WITH_TIMEOUT(pattern_->presses > before, 5000);
        // The pattern covers its display and has the focus now: the window
        // manager stacks it over every window it manages. The strokes stay
        // on the screen, and the toolbar too.
        QVERIFY(shows({200, 400}, colourOf(PenTool)));
        QVERIFY(app_->toolbar().isVisible());
        const QRect bar = app_->toolbar().geometry();
        QVERIFY(test::waitUntil([&] { return rootPixel(bar.center()) != kPattern && rootPixel(bar.topLeft() + QPoint(1, 1)) != kPattern; }, 5000));
        app_->chooseTool(PenTool);
        QVERIFY(drag({at(100, 450), at(300, 450)}));
        QVERIFY(shows({200, 450}, colourOf(PenTool)));
        QCOMPARE(pattern_->presses, before + 1);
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
};

QTEST_MAIN(AnnotateBoardTest)
#include "annotateboard_test.moc"
