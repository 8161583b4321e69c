// The window grid on a real desktop: another program's window is activated,
// the grid is dragged across with real input, and the window's visible frame
// must cover exactly the cells of the display under the grid; undo, pin,
// transparency and tiling act on the real window manager's windows. Runs
// under tests/desktop/vdesk, with and without a window manager.

#include "common/settings/settingsfile.h"
#include "display/grid/gridwindow.h"
#include "display/settings/hotkeyslots.h"
#include "display/settings/mirovexsettings.h"
#include "display/shell/mainform.h"
#include "display/shell/startcontroller.h"
#include "display/shell/traymenu.h"
#include "platform/foreignwindows.h"
#include "platform/monitors.h"
#include "platform/windowlist.h"
#include "tests/support/desktop.h"
#include "tests/support/xreadback.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QSlider>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace mirovex;
using mirovex::test::waitUntil;

namespace {

// Runs the xdotool command-line tool and reports success only when it ends within ten seconds with
// exit code zero; a timeout, a missing program and a non-zero exit all give false, which callers
// wrap in QVERIFY.
bool xdotool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    return p.waitForFinished(10000) && p.exitCode() == 0;
}

// Reads one property of a window through xprop and returns the printed text trimmed; success is
// not checked, so callers match on text such as an atom name or "not found", and a timeout yields
// whatever was read, possibly empty.
QString xprop(std::uint32_t window, const char* property)
{
    QProcess p;
    p.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window), QLatin1String(property)});
    p.waitForFinished(5000);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// An unset VDESK_WM counts as having a window manager; only the exact value "0" turns it off,
// which picks windowfocus over windowactivate in activate and in the hotkey test.
bool withWindowManager() { return qgetenv("VDESK_WM") != "0"; }

// Formats a rectangle for failure messages, e.g. QRect(60, 80, 500, 300) gives "60,80 500x300".
QString describe(const QRect& r) { return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

// Gives a null QRect when the platform reports no visible bounds, so the polling comparisons below
// simply stay false until they time out.
QRect frameOf(std::uint32_t window) { return platform::visibleFrameBounds(window).value_or(QRect()); }

// Another program with windows "TITLE|x,y,w,h|#colour" (root).
class OtherProgram {
public:
    // Launches test_windows beside the test binary with one argument per window, then reads lines
    // of the form "<id> <title>": the text before the first space becomes the id and everything
    // after it the title. It succeeds once as many distinct titles are known as windows were asked
    // for, within ten seconds; two requested windows with the same title would never reach that
    // count.
    bool start(const QStringList& windows)
    {
        p_.start(QCoreApplication::applicationDirPath() + QStringLiteral("/test_windows"), windows);
        if (!p_.waitForStarted(5000))
            return false;
        // Polled repeatedly by waitUntil, so ids arriving over several reads are gathered across
        // calls; canReadLine only reports complete lines, so a half-written line waits for the
        // next poll.
        return waitUntil([&] {
            while (p_.canReadLine()) {
                const QString line = QString::fromLocal8Bit(p_.readLine()).trimmed();
                ids_.insert(line.section(QLatin1Char(' '), 1), line.section(QLatin1Char(' '), 0, 0).toUInt());
            }
            return ids_.size() == windows.size();
        }, 10000);
    }
    // Killing the helper closes its windows, and the wait lets that happen before the next step;
    // aClosedTargetGivesWayToTheNextWindow relies on this to make a target vanish mid-drag.
    ~OtherProgram()
    {
        p_.kill();
        p_.waitForFinished(5000);
    }
    // An unknown title gives 0, the default QHash::value returns.
    std::uint32_t id(const QString& title) const { return ids_.value(title); }
    // QHash order is unspecified, so users of this list must not depend on the order; tiledAs
    // matches frames as a multiset for that reason.
    QList<std::uint32_t> ids() const { return ids_.values(); }

private:
    // The helper process; its lifetime is the lifetime of its windows.
    QProcess p_;
    // Title to X window id, filled by start from the helper's output.
    QHash<QString, std::uint32_t> ids_;
};

// Builds one helper argument, e.g. a 500x300 rectangle at 60,80 titled "Notes" with "#d04040"
// gives "Notes|60,80,500,300|#d04040".
QString at(const QRect& r, const char* title, const char* colour)
{
    return QStringLiteral("%1|%2,%3,%4,%5|%6").arg(QLatin1String(title)).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).arg(QLatin1String(colour));
}

} // namespace

// Each test gets an empty settings file, a new X11 window backend and a new grid from init; the
// grid holds a reference to the backend, which fixes the creation and destruction order.
class GridTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void dragPlacesTheVisibleFrameOnTheCells_data();
    void dragPlacesTheVisibleFrameOnTheCells();
    void undoGivesBackEachFrame();
    void pinAndTransparencyToggle();
    void tilesThreeAndFourWindows();
    void aClosedTargetGivesWayToTheNextWindow();
    void badCellCountOpensSixBySixAndClosingWritesTheKeys();
    void theHotkeyAndTheMenusOpenTheGrid();
    void escapeOnTheSettingsPageClosesTheGrid();
    void rulesOnAnInMemoryDesktop();

private:
    // Opens the grid and centres it on a display, then checks the grid picked that display from
    // its own position.
    void openOn(int display);
    // Activates a window and waits until the grid has taken it as its target.
    void activate(std::uint32_t window);
    // Presses on cell `a` of the map, drags to `b` and lets go, with real input.
    void drag(grid::Cell a, grid::Cell b);
    // Screen position of a cell's centre on the grid's map, for xdotool.
    QPoint onMap(grid::Cell c) const;

    // Read once in initTestCase; index 0 is the display the tests treat as the primary one.
    QList<platform::Monitor> m_monitors;
    // Must outlive m_grid, which is built on a reference to it.
    std::unique_ptr<platform::ForeignWindows> m_windows;
    std::unique_ptr<TfGrid> m_grid;
};

// Stops early outside the virtual desktop or with no monitor, since every test indexes
// m_monitors[0].
void GridTest::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("VDESK_LAYOUT"), "run this under tests/desktop/vdesk");
    m_monitors = platform::monitors();
    QVERIFY(!m_monitors.isEmpty());
}

void GridTest::init()
{
    // Each grid then starts from default settings rather than what an earlier test stored.
    QFile::remove(settings::mainFilePath());
    m_windows = platform::x11ForeignWindows();
    // Created after m_windows because the grid keeps a reference to that backend.
    m_grid = std::make_unique<TfGrid>(*m_windows);
}

void GridTest::cleanup()
{
    // The grid goes first so it never refers to a destroyed backend.
    m_grid.reset();
    m_windows.reset();
}

void GridTest::openOn(int display)
{
    m_grid->open();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
    const QRect d = m_monitors[display].root;
    // Centres the grid's frame on the display, e.g. a 1920x1080 display at 0,0 has centre 959,539
    // by QRect rules, so a 400x300 grid goes to 759,389.
    const QPoint corner = d.center() - QPoint(m_grid->width() / 2, m_grid->height() / 2);
    m_grid->move(corner);
    // The window manager may place the window later than the move call, so the frame position is
    // polled before chooseDisplay is checked.
    QVERIFY2(waitUntil([&] { return m_grid->frameGeometry().topLeft() == corner; }, 5000), qPrintable(describe(m_grid->frameGeometry())));
    QCOMPARE(m_grid->chosenDisplay(), d);
}

void GridTest::activate(std::uint32_t window)
{
    // Without a window manager the window holding the focus is the active one.
    QVERIFY(xdotool({withWindowManager() ? QStringLiteral("windowactivate") : QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                     QString::number(window)}));
    // The grid follows the active window itself; the test only observes that its target changes to
    // the activated id.
    QVERIFY2(waitUntil([&] { return m_grid->target() == window; }, 5000), qPrintable(QString::number(m_grid->target())));
}

QPoint GridTest::onMap(grid::Cell c) const
{
    // cellOnMap gives the cell's rectangle in map coordinates for the current cell count; its
    // centre is mapped to global coordinates so real pointer input lands inside it.
    return m_grid->map().mapToGlobal(grid::cellOnMap(c, m_grid->cells()).center());
}

void GridTest::drag(grid::Cell a, grid::Cell b)
{
    // Press, move and release are sent in one xdotool call, so the grid sees the pointer at only
    // the two cell centres.
    const QPoint from = onMap(a), to = onMap(b);
    QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()), QStringLiteral("mousedown"),
                     QStringLiteral("1"), QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y()),
                     QStringLiteral("mouseup"), QStringLiteral("1")}));
}

void GridTest::dragPlacesTheVisibleFrameOnTheCells_data()
{
    QTest::addColumn<int>("display");
    QTest::addColumn<bool>("shadow");
    QTest::newRow("first display") << 0 << false;
    QTest::newRow("client-side shadow") << 0 << true;
    // The second-display row is added only when a second monitor exists; the shadow row reuses
    // display 0.
    if (platform::monitors().size() > 1)
        QTest::newRow("second display") << 1 << false;
}

void GridTest::dragPlacesTheVisibleFrameOnTheCells()
{
    QFETCH(int, display);
    QFETCH(bool, shadow);
    const QRect d = m_monitors[display].root;
    OtherProgram other;
    // One window 60,80 from the display's corner, away from the grid, which openOn centres.
    QVERIFY(other.start({at(QRect(d.topLeft() + QPoint(60, 80), QSize(500, 300)), "Sample notes", "#d04040")}));
    const std::uint32_t id = other.id(QStringLiteral("Sample notes"));
    // _GTK_FRAME_EXTENTS holds left, right, top and bottom margins, so the visible frame is the
    // client shrunk by 10, 14, 6 and 18 pixels, and it is that inner rectangle that must land on
    // the cells.
    if (shadow) {
        // A client-side decoration: the visible frame lies inside the client.
        QVERIFY(QProcess::execute(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(id), QStringLiteral("-f"),
                                                             QStringLiteral("_GTK_FRAME_EXTENTS"), QStringLiteral("32c"), QStringLiteral("-set"),
                                                             QStringLiteral("_GTK_FRAME_EXTENTS"), QStringLiteral("10, 14, 6, 18")}) == 0);
    }
    openOn(display);
    activate(id);

    const grid::Cell a{1, 1}, b{2, 3};
    // Dragging from b back to a while expecting spanRect(a, b) shows the span does not depend on
    // drag direction.
    drag(b, a); // either way round
    const QRect expected = grid::spanRect(d, m_grid->chosenWorkArea(), m_grid->cells(), a, b);
    QVERIFY2(waitUntil([&] { return frameOf(id) == expected; }, 5000),
             qPrintable(describe(frameOf(id)) + QStringLiteral(" want ") + describe(expected)));
    // At most one move for each span the drag went through: the start cell and the end.
    QVERIFY2(m_grid->liveMoves() <= 2, qPrintable(QString::number(m_grid->liveMoves())));
    // The preview must hide after release, except when the pointer is still over the map where the
    // drag ended.
    QVERIFY(!m_grid->preview().isVisible() || waitUntil([&] { return !m_grid->preview().isVisible(); }, 3000) ||
            m_grid->map().underMouse());
    // One finished drag leaves exactly one undo entry.
    QCOMPARE(m_grid->undoDepth(), std::size_t(1));
}

void GridTest::undoGivesBackEachFrame()
{
    const QRect d = m_monitors[0].root;
    OtherProgram other;
    QVERIFY(other.start({at(QRect(d.topLeft() + QPoint(200, 150), QSize(420, 260)), "Undo sample", "#40a040")}));
    const std::uint32_t id = other.id(QStringLiteral("Undo sample"));
    openOn(0);
    activate(id);
    QList<QRect> before;
    // Three spans whose rectangles differ, so each undo step can be told apart by the frame alone.
    const std::pair<grid::Cell, grid::Cell> moves[] = {{{0, 0}, {1, 1}}, {{3, 2}, {5, 5}}, {{2, 0}, {2, 4}}};
    for (const auto& [a, b] : moves) {
        // The frame before each drag is what the matching undo must restore.
        before.append(frameOf(id));
        drag(a, b);
        const QRect expected = grid::spanRect(d, m_grid->chosenWorkArea(), m_grid->cells(), a, b);
        QVERIFY2(waitUntil([&] { return frameOf(id) == expected; }, 5000), qPrintable(describe(frameOf(id))));
    }
    // Undo walks back newest first: the third click restores before[0], the frame the window was
    // started with.
    for (int i = 2; i >= 0; --i) {
        m_grid->button(QStringLiteral("SBUNDO"))->click();
        QVERIFY2(waitUntil([&] { return frameOf(id) == before[i]; }, 5000),
                 qPrintable(describe(frameOf(id)) + QStringLiteral(" want ") + describe(before[i])));
    }
    // Nothing left: Undo does nothing.
    m_grid->button(QStringLiteral("SBUNDO"))->click();
    // A click on an empty undo stack leaves the frame where the last undo put it.
    QCOMPARE(frameOf(id), before[0]);
}

void GridTest::pinAndTransparencyToggle()
{
    OtherProgram other;
    QVERIFY(other.start({at(QRect(m_monitors[0].root.topLeft() + QPoint(300, 300), QSize(400, 300)), "Pin sample", "#4040d0")}));
    const std::uint32_t id = other.id(QStringLiteral("Pin sample"));
    openOn(0);
    activate(id);

    QToolButton* pin = m_grid->button(QStringLiteral("sbPin"));
    // Pinning shows up as _NET_WM_STATE_ABOVE on the other program's window, read back through
    // xprop.
    pin->click();
    QVERIFY2(waitUntil([&] { return xprop(id, "_NET_WM_STATE").contains(QLatin1String("_NET_WM_STATE_ABOVE")); }, 5000),
             qPrintable(xprop(id, "_NET_WM_STATE")));
    QVERIFY(m_grid->pinGlyph().isVisible() && m_grid->pinGlyph().pinned());
    // The glyph goes by itself.
    QVERIFY(waitUntil([&] { return !m_grid->pinGlyph().isVisible(); }, 5000));
    pin->click();
    QVERIFY2(waitUntil([&] { return !xprop(id, "_NET_WM_STATE").contains(QLatin1String("_NET_WM_STATE_ABOVE")); }, 5000),
             qPrintable(xprop(id, "_NET_WM_STATE")));
    QVERIFY(!m_grid->pinGlyph().pinned());
    // No drag happened in this test, so the two pin clicks account for the two undo entries.
    QCOMPARE(m_grid->undoDepth(), std::size_t(2));

    QToolButton* see = m_grid->button(QStringLiteral("SpeedButton6"));
    see->click();
    // 50, the default value, as the property stores an alpha: 50 * 0x01010101.
    QVERIFY2(waitUntil([&] { return xprop(id, "_NET_WM_WINDOW_OPACITY").endsWith(QLatin1String("= 842150450")); }, 5000),
             qPrintable(xprop(id, "_NET_WM_WINDOW_OPACITY")));
    see->click();
    // The second click removes the property, which xprop reports as not found.
    QVERIFY2(waitUntil([&] { return xprop(id, "_NET_WM_WINDOW_OPACITY").contains(QLatin1String("not found")); }, 5000),
             qPrintable(xprop(id, "_NET_WM_WINDOW_OPACITY")));
    // A value other than ours is replaced by ours, not removed.
    QVERIFY(m_windows->setOpacity(id, 120));
    see->click();
    QVERIFY(waitUntil([&] { return m_windows->opacity(id) == 50; }, 5000));
}

void GridTest::tilesThreeAndFourWindows()
{
    const QRect d = m_monitors[0].root;
    // Staggered 300x200 windows, e.g. i = 1 puts one at 250,150 from the display's corner, so they
    // overlap before tiling.
    const auto spot = [&](int i) { return QRect(d.topLeft() + QPoint(100 + 150 * i, 100 + 50 * i), QSize(300, 200)); };
    OtherProgram three;
    QVERIFY(three.start({at(spot(0), "Tile one", "#d04040"), at(spot(1), "Tile two", "#40a040"), at(spot(2), "Tile three", "#4040d0")}));
    // A window on the other display is neither moved nor counted.
    std::unique_ptr<OtherProgram> elsewhere;
    if (m_monitors.size() > 1) {
        elsewhere = std::make_unique<OtherProgram>();
        QVERIFY(elsewhere->start({at(QRect(m_monitors[1].root.topLeft() + QPoint(50, 50), QSize(300, 200)), "Elsewhere", "#a0a040")}));
    }
    openOn(0);
    // Each wanted tile rectangle must be removed once from the list of frames and nothing may be
    // left, so any window may take any tile but counts and rectangles must match exactly.
    const auto tiledAs = [&](QList<std::uint32_t> ids) {
        QList<QRect> want = grid::tileLayout(int(ids.size()), d, m_grid->chosenWorkArea());
        return waitUntil([&] {
            QList<QRect> got;
            for (std::uint32_t id : ids)
                got.append(frameOf(id));
            for (const QRect& r : want)
                if (!got.removeOne(r))
                    return false;
            return got.isEmpty();
        }, 5000);
    };
    // Recorded before tiling so the window on the second display can be shown to stay put.
    const QRect elsewhereBefore = elsewhere ? frameOf(elsewhere->id(QStringLiteral("Elsewhere"))) : QRect();
    m_grid->button(QStringLiteral("SpeedButton4"))->click();
    QVERIFY(tiledAs(three.ids()));
    if (elsewhere)
        QCOMPARE(frameOf(elsewhere->id(QStringLiteral("Elsewhere"))), elsewhereBefore);

    // A later program adds a fourth window, and the same button must now lay out four tiles.
    OtherProgram fourth;
    QVERIFY(fourth.start({at(spot(3), "Tile four", "#a040a0")}));
    m_grid->button(QStringLiteral("SpeedButton4"))->click();
    QVERIFY(tiledAs(three.ids() + fourth.ids()));

    // Cascade: every window of the display, one title bar apart.
    m_grid->button(QStringLiteral("SpeedButton3"))->click();
    // After sorting the left edges, the first equals the work area's left, all differ (no equal
    // neighbours) and they spread to the right, which is what a cascade gives.
    QVERIFY(waitUntil([&] {
        QList<int> lefts;
        for (std::uint32_t id : three.ids() + fourth.ids())
            lefts.append(frameOf(id).left());
        std::sort(lefts.begin(), lefts.end());
        return lefts.first() == m_grid->chosenWorkArea().left() && lefts.last() > lefts.first() &&
               std::adjacent_find(lefts.begin(), lefts.end()) == lefts.end();
    }, 5000));
}

void GridTest::aClosedTargetGivesWayToTheNextWindow()
{
    const QRect d = m_monitors[0].root;
    auto first = std::make_unique<OtherProgram>();
    QVERIFY(first->start({at(QRect(d.topLeft() + QPoint(100, 100), QSize(300, 200)), "Going away", "#d04040")}));
    OtherProgram second;
    QVERIFY(second.start({at(QRect(d.topLeft() + QPoint(600, 100), QSize(300, 200)), "Staying on", "#40a040")}));
    openOn(0);
    activate(first->id(QStringLiteral("Going away")));
    QVERIFY(waitUntil([&] { return m_grid->shownTitle() == QLatin1String("Going away"); }, 5000));
    // Pressed mid-drag when the window goes: nothing breaks.
    const QPoint p = onMap({0, 0});
    QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()), QStringLiteral("mousedown"), QStringLiteral("1")}));
    // The press alone already records an undo entry, before any release.
    QVERIFY(waitUntil([&] { return m_grid->undoDepth() == 1; }, 5000));
    // Destroying the helper closes the target while the button is still held.
    first.reset();
    QVERIFY(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    // The grid moves on to the remaining window rather than keeping the closed id.
    QVERIFY2(waitUntil([&] { return m_grid->target() == second.id(QStringLiteral("Staying on")); }, 5000),
             qPrintable(m_grid->shownTitle()));
    // The undo entry of the closed window is passed over.
    m_grid->undo();
    // Undo drops the entry of the closed window instead of applying it, leaving none.
    QCOMPARE(m_grid->undoDepth(), std::size_t(0));
}

void GridTest::badCellCountOpensSixBySixAndClosingWritesTheKeys()
{
    // Destroyed first so the next grid reads the edited file at construction.
    m_grid.reset();
    SettingsEdit(settings::mainFilePath())
        .setString("Options", "sew", QStringLiteral("0"))
        .setString("Options", "Transp", QStringLiteral("999"))
        .setInt("Options", "fgridX", -50000)
        .setInt("Options", "fgridy", 70000)
        .commit();
    // Out-of-range cell count, transparency and position are written before this grid is built, so
    // its constructor must fall back to 6 cells, 50 and a place on the primary display.
    m_grid = std::make_unique<TfGrid>(*m_windows);
    QCOMPARE(m_grid->cells(), 6);
    QCOMPARE(m_grid->transparency(), 50);
    QVERIFY(m_grid->button(QStringLiteral("N66X"))->isChecked());
    m_grid->open();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
    // Off every display: centred on the primary one.
    const QRect primary = m_monitors[0].root;
    QVERIFY2(primary.contains(m_grid->frameGeometry()), qPrintable(describe(m_grid->frameGeometry())));
    QVERIFY(m_grid->timersRunning());
    // The alpha bits are forced on so only the colour channels of the map pixel are compared with
    // the background colour.
    QCOMPARE(m_grid->map().picture().pixel(grid::cellOnMap({5, 5}, 6).center()) | 0xff000000u,
             colourFromValue(gridcolour::kBackground).rgb());

    // A cell count button writes its key at once.
    m_grid->toggleGridProperty();
    // The settings page also shows the reference window.
    QVERIFY(m_grid->onSettingsPage());
    QVERIFY(m_grid->referenceWindow().isVisible());
    m_grid->button(QStringLiteral("N88"))->click();
    QCOMPARE(m_grid->cells(), 8);
    // The new count is in the file at once, before the grid is closed.
    QCOMPARE(SettingsFile(settings::mainFilePath()).read(settings::key::sew), 8);
    m_grid->findChild<QSlider*>(QStringLiteral("xtr"))->setValue(205);
    // The label follows the slider immediately through its own text, read back by object name.
    QCOMPARE(m_grid->findChild<QLabel*>(QStringLiteral("Label30"))->text(), QStringLiteral("80 %"));

    const QPoint place = primary.topLeft() + QPoint(123, 234);
    m_grid->move(place);
    QVERIFY(waitUntil([&] { return m_grid->pos() == place; }, 5000));
    // Escape closes it, with real keys.
    // Qt may call itself active before the server has moved the focus, and a
    // key sent in between goes to the window that had it: wait for the server.
    // Without a window manager a window shown meanwhile (the example beside
    // the grid) can take the focus first: it is asked for again.
    QElapsedTimer asked;
    // Polls until Qt sees the grid active, asking again for the focus at most every 500 ms while
    // it is not.
    QVERIFY(waitUntil(
        [&] {
            if (QApplication::activeWindow() == m_grid.get())
                return true;
            if (!asked.isValid() || asked.elapsed() > 500) {
                m_grid->activateWindow();
                xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(m_grid->winId())});
                asked.start();
            }
            return false;
        },
        5000));
    // Focus is set once more with --sync just before the key, so Escape reaches the grid window on
    // the server.
    QVERIFY(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(m_grid->winId())}));
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    QVERIFY(waitUntil([&] { return !m_grid->isVisible(); }, 5000));
    QVERIFY(m_grid->timersStopped());
    QVERIFY(!m_grid->referenceWindow().isVisible());
    const SettingsFile file(settings::mainFilePath());
    // Positions are stored in desktop-frame coordinates, so the root position is converted before
    // comparing.
    const QPoint stored = platform::desktopFrame().fromRoot(place);
    QCOMPARE(file.read(settings::key::fgridX), stored.x());
    QCOMPARE(file.read(settings::key::fgridY), stored.y());
    // The 999 read at start is written back as the 50 the grid fell back to.
    QCOMPARE(file.read(settings::key::transp), 50);
}

void GridTest::escapeOnTheSettingsPageClosesTheGrid()
{
    openOn(0);
    m_grid->toggleGridProperty();
    QVERIFY(m_grid->onSettingsPage());
    // "Grid property" brings the example window to the front: it has the
    // keyboard, on the server too, when Escape is pressed.
    TfReferWin& example = m_grid->referenceWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&example));
    const QString exampleId = QString::number(example.winId());
    // Both Qt and the X server must agree the example window has the focus, otherwise Escape would
    // go elsewhere.
    QVERIFY(waitUntil(
        [&] {
            return QApplication::activeWindow() == &example &&
                   test::programOutput(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).trimmed() == exampleId;
        },
        5000));
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    QVERIFY(waitUntil([&] { return !m_grid->isVisible(); }, 5000));
    // Closing the grid from the example window hides the example as well and stops the grid's
    // timers.
    QVERIFY(!example.isVisible());
    QVERIFY(m_grid->timersStopped());
}

void GridTest::theHotkeyAndTheMenusOpenTheGrid()
{
    // StartController builds its own grid, so the one from init is removed.
    m_grid.reset();
    QFile::remove(hotkeys::filePath());
    // The hotkey is in the file before StartController is constructed.
    QVERIFY(SettingsEdit(hotkeys::filePath()).setString("Options", "HotKey4", QStringLiteral("Ctrl+Alt+W")).commit());
    OtherProgram other;
    QVERIFY(other.start({at(QRect(m_monitors[0].root.topLeft() + QPoint(400, 300), QSize(400, 300)), "Keyed sample", "#40a0a0")}));
    const std::uint32_t id = other.id(QStringLiteral("Keyed sample"));
    StartController start(nullptr, nullptr);
    TfGrid& g = start.windowGrid();
    QVERIFY(xdotool({withWindowManager() ? QStringLiteral("windowactivate") : QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                     QString::number(id)}));
    // --clearmodifiers keeps held modifiers from changing the chord xdotool sends.
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+alt+w")}));
    QVERIFY(waitUntil([&] { return g.isVisible() && g.timersRunning(); }, 5000));
    // The window in front when the key was pressed is the one to act on.
    QCOMPARE(g.target(), id);
    g.close();
    QVERIFY(g.timersStopped());

    QAction* item = start.toolbar().action(QStringLiteral("Window Management"));
    QVERIFY(item && item->isEnabled());
    // The same action is shared by the toolbar and the tray menu.
    QVERIFY(start.tray().menu()->actions().contains(item));
    item->trigger();
    QVERIFY(g.isVisible());
    g.close();
}

namespace {
platform::FakeForeignWindows::Window fakeWindow(std::uint32_t id, const char* title, int pid, QRect frame)
{
    // A viewable NORMAL window on desktop 0 with an executable path built from the pid, e.g. pid
    // 5000 gives /usr/bin/program5000; callers change one field to break one rule.
    platform::FakeForeignWindows::Window w;
    w.info.id = id;
    w.info.title = QString::fromUtf8(title);
    w.info.pid = pid;
    w.info.executable = QStringLiteral("/usr/bin/program%1").arg(pid);
    w.info.viewable = true;
    w.info.types = {QStringLiteral("NORMAL")};
    w.info.desktop = 0;
    w.info.frame = frame;
    return w;
}
} // namespace

void GridTest::rulesOnAnInMemoryDesktop()
{
    // Window 103 gets this process's pid, which is what marks it as our own.
    const int ours = int(QCoreApplication::applicationPid());
    platform::FakeForeignWindows fake;
    fake.add(fakeWindow(101, "Notes", 5000, QRect(10, 10, 300, 200)));
    auto dock = fakeWindow(102, "Panel", 5001, QRect(0, 0, 1920, 30));
    dock.info.types = {QStringLiteral("DOCK")};
    fake.add(dock);
    fake.add(fakeWindow(103, "Mirovex", ours, QRect(50, 50, 300, 200)));
    fake.add(fakeWindow(104, "", 5002, QRect(60, 60, 300, 200)));
    auto helper = fakeWindow(105, "Helper", 5003, QRect(70, 70, 300, 200));
    helper.info.skipTaskbar = true;
    fake.add(helper);
    auto fixed = fakeWindow(106, "Fixed dialog", 5004, QRect(400, 300, 200, 100));
    fixed.info.resizable = false;
    fake.add(fixed);
    TfGrid g(fake);

    // Docks, windows off the task bar and our own are never chosen; an
    // untitled window stands for the last good one.
    fake.activeWindow = 101;
    g.chooseTarget();
    QCOMPARE(g.target(), 101u);
    // 999 is no window at all; like the rejected ones it keeps 101 as the target.
    for (const std::uint32_t other : {102u, 103u, 104u, 105u, 999u}) {
        fake.activeWindow = other;
        g.chooseTarget();
        QCOMPARE(g.target(), 101u);
    }

    // A fixed-size window follows the drag, but is not sized on release.
    fake.activeWindow = 106;
    g.chooseTarget();
    QCOMPARE(g.target(), 106u);
    const auto centre = [&](grid::Cell c) { return grid::cellOnMap(c, g.cells()).center(); };
    QTest::mousePress(&g.map(), Qt::LeftButton, {}, centre({1, 1}));
    QTest::mouseMove(&g.map(), centre({2, 2}));
    const int before = fake.places;
    g.livePlacement();
    // With the pointer unchanged the second call adds no move, so places rises by one only.
    g.livePlacement(); // nothing changed: no second move
    QCOMPARE(fake.places, before + 1);
    QTest::mouseRelease(&g.map(), Qt::LeftButton, {}, centre({2, 2}));
    // The release adds no sizing move for a window that is not resizable.
    QCOMPARE(fake.places, before + 1);
    QCOMPARE(g.undoDepth(), std::size_t(1));

    // A window manager that refuses the size: placed where it could be, no error.
    fake.activeWindow = 101;
    g.chooseTarget();
    fake.find(101)->refusesSize = true;
    QTest::mousePress(&g.map(), Qt::LeftButton, {}, centre({0, 0}));
    QTest::mouseRelease(&g.map(), Qt::LeftButton, {}, centre({0, 0}));
    // With the size refused the window keeps 300x200 and no error surfaces.
    QCOMPARE(fake.find(101)->info.frame.size(), QSize(300, 200));

    // "Transparent" sets our value, takes it off, and replaces another one.
    g.toggleTransparent();
    QCOMPARE(fake.opacity(101), 50);
    g.toggleTransparent();
    // -1 is how the in-memory backend reports no opacity set.
    QCOMPARE(fake.opacity(101), -1);
    fake.setOpacity(101, 120);
    g.toggleTransparent();
    QCOMPARE(fake.opacity(101), 50);

    // Our own name is not shown as another program's title.
    fake.add(fakeWindow(107, "about mirovex", 5005, QRect(500, 500, 300, 200)));
    fake.activeWindow = 107;
    g.open();
    QVERIFY(g.isVisible());
    QCOMPARE(g.target(), 107u);
    QCOMPARE(g.shownTitle(), QString());

    // The chosen window closes: "Desktop", and the next titled application
    // window in front is taken.
    fake.remove(107);
    fake.raise(106);
    // The first refresh after the target closes shows "Desktop" while already taking 106, the
    // window raised in front; the next shows its title.
    g.refreshBar();
    QCOMPARE(g.shownTitle(), QStringLiteral("Desktop"));
    QCOMPARE(g.target(), 106u);
    g.refreshBar();
    QCOMPARE(g.shownTitle(), QStringLiteral("Fixed dialog"));

    // The screen saver coming on closes the grid when another window is chosen.
    fake.screenSaver = true;
    fake.activeWindow = 101;
    // With the screen saver on, choosing another window closes the grid and stops its timers.
    g.chooseTarget();
    QVERIFY(!g.isVisible());
    QVERIFY(g.timersStopped());
}

QTEST_MAIN(GridTest)
#include "grid_test.moc"
