// The control menu and the toolbar's place on a real desktop: the items in
// their order with the hotkeys' keys, "Find Toolbar" in the toolbar's own
// pixels, the next display, fading with and without a compositor, the mouse
// held on the primary (real relative motion through xdotool), "Stop All"
// and the display settings program. Runs under tests/desktop/vdesk.

#include "display/shell/annotationlink.h"
#include "display/shell/hotkeyservice.h"
#include "display/shell/mainform.h"
#include "display/shell/startcontroller.h"
#include "display/shell/toolbarstyle.h"
#include "display/shell/traymenu.h"
#include "display/engine/mirrorcontroller.h"
#include "display/engine/targetwindow.h"
#include "display/content/imagewindow.h"
#include "display/settings/hotkeyslots.h"
#include "display/settings/mirovexsettings.h"
#include "common/geometry/displays.h"
#include "common/ui/dialogs.h"
#include "platform/autostart.h"
#include "platform/desktopstate.h"
#include "platform/monitors.h"
#include "tests/support/desktop.h"
#include "tests/support/xreadback.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>

using namespace mirovex;
using mirovex::test::grabRoot;
using mirovex::test::waitUntil;

namespace {

// Helpers that read the X server's state through external tools return that tool's output as one
// string.
QString run(const QString& program, const QStringList& args) { return mirovex::test::programOutput(program, args); }

using mirovex::test::xdotool;
// Places the pointer at an absolute root position. It only sets where a check starts; pushes
// against edges go through push().
void pointerTo(QPoint p) { xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())}); }
// Relative motion, as a mouse sends it: the kind barriers hold.
void push(int dx, int dy)
{
    // The "--" ends xdotool's options, so a negative dx such as -200 is read as a number and not
    // as an option.
    xdotool({QStringLiteral("mousemove_relative"), QStringLiteral("--"), QString::number(dx), QString::number(dy)});
}
QPoint pointer()
{
    // getmouselocation prints fields such as "x:640 y:480 screen:0 ...". The first two
    // space-separated fields are cut after their colon, giving QPoint(640, 480). A missing field
    // reads as 0.
    const QString s = run(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation")});
    const QStringList parts = s.split(QLatin1Char(' '));
    return QPoint(parts.value(0).section(QLatin1Char(':'), 1).toInt(), parts.value(1).section(QLatin1Char(':'), 1).toInt());
}

QRect rootRect()
{
    // A separate connection to the display named by the environment. The first screen's root size
    // spans every monitor, which is the outer bound that barriersAround is given.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const QRect r(0, 0, s->width_in_pixels, s->height_in_pixels);
    xcb_disconnect(c);
    return r;
}

int shapeRectangles(const QWidget& w)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    // Stays -1 when no reply comes back, so a check for 0 or for more than 0 fails rather than
    // passing by accident.
    int n = -1;
    auto* r = xcb_shape_get_rectangles_reply(
        c, xcb_shape_get_rectangles(c, xcb_window_t(w.winId()), XCB_SHAPE_SK_BOUNDING), nullptr);
    if (r) {
        // The count of rectangles in the bounding shape; 0 means the window is cut to nothing
        // while still mapped.
        n = xcb_shape_get_rectangles_rectangles_length(r);
        std::free(r);
    }
    xcb_disconnect(c);
    return n;
}

QString opacityProperty(const QWidget& w)
{
    // xprop prints "= value" only when the property is set, which the fading checks look for.
    return run(QStringLiteral("xprop"),
               {QStringLiteral("-id"), QString::number(w.winId()), QStringLiteral("_NET_WM_WINDOW_OPACITY")});
}

// The menu as lines: "-" a separator, a submenu's items indented under it.
QStringList lines(QMenu* menu, const QString& indent = {})
{
    // Separators are tested before visibility, so an invisible separator is still listed as "-".
    // Invisible items are dropped. A submenu adds " >" to its caption, and its items follow two
    // spaces deeper.
    QStringList out;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            out << indent + QStringLiteral("-");
        else if (!a->isVisible())
            continue;
        else if (a->menu())
            out << indent + a->text() + QStringLiteral(" >") << lines(a->menu(), indent + QStringLiteral("  "));
        else
            out << indent + a->text();
    }
    return out;
}

// Both sides of a comparison are forced to full alpha, so only the colour channels decide a match.
QRgb colourAt(const QImage& shot, QPoint p) { return shot.pixel(p) | 0xff000000u; }
// Turns a stored toolbar colour constant through style::colour into the same opaque form as
// colourAt.
QRgb rgb(quint32 bgr) { return style::colour(bgr).rgb() | 0xff000000u; }

} // namespace

// Qt Test runs initTestCase once, then init, one test slot and cleanup for each slot, in the order
// declared.
class TrayMenuTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void itemsInOrderWithTheirKeys();
    void itemsDoWhatTheySay();
    void findFlashesStripsInTheToolbar();
    void nextDisplayAndDefaultPosition();
    void fadingAndBackThroughTheCorner_data();
    void fadingAndBackThroughTheCorner();
    void theMouseStaysOnThePrimary();
    void stopAllPutsEverythingAway();
    void displaySettingsProgram();

private:
    TMainForm& bar() { return m_start->toolbar(); }
    TrayMenu& tray() { return m_start->tray(); }

    // Read once for the whole run; entry 0 is used as the primary display throughout.
    QList<platform::Monitor> m_monitors;
    // Rebuilt for each test in init and dropped in cleanup, so no window or lock carries over.
    std::unique_ptr<StartController> m_start;
    // Texts of the dialogs handed to the modal runner, cleared in init.
    QStringList m_messages;
};

void TrayMenuTest::initTestCase()
{
    // vdesk sets VDESK_LAYOUT; without it there is no desktop of known shape to test against.
    QVERIFY2(!qEnvironmentVariableIsEmpty("VDESK_LAYOUT"), "run this under tests/desktop/vdesk");
    m_monitors = platform::monitors();
    QVERIFY(!m_monitors.isEmpty());
    // Each dialog given to the runner is answered Accepted at once, and its text is kept: a
    // message box's text, or else the text of a child QLabel named "text".
    ui::setModalRunner([this](QDialog& d) {
        if (auto* box = qobject_cast<QMessageBox*>(&d))
            m_messages << box->text();
        else if (const auto* text = d.findChild<QLabel*>(QStringLiteral("text")))
            m_messages << text->text();
        return int(QDialog::Accepted);
    });
}

void TrayMenuTest::init()
{
    m_messages.clear();
    // The settings file is removed and rewritten so every test starts from the same four options.
    QFile::remove(settings::mainFilePath());
    SettingsEdit e(settings::mainFilePath());
    e.setString("Options", "Display Options", QStringLiteral("1"));
    e.setString("Options", "EnvNotice", QStringLiteral("0"));
    e.setString("Options", "ToolBarAutoStart", QStringLiteral("1"));
    QVERIFY(e.commit());
    hotkeys::Keys keys;
    // Stores the parsed key at its slot's index; slots not named below keep their default value.
    const auto key = [&keys](hotkeys::Slot s, const char* text) { keys[std::size_t(s)] = hotkey::parse(QLatin1String(text)); };
    using hotkeys::Slot;
    key(Slot::SelectArea, "Ctrl+Alt+S");
    key(Slot::PreviousArea, "Ctrl+Alt+P");
    key(Slot::Desktop, "Shift+Ctrl+D");
    key(Slot::LockMouse, "Ctrl+Alt+L");
    key(Slot::ShowToolbar, "Ctrl+Alt+T");
    key(Slot::FindToolbar, "Ctrl+Alt+F");
    key(Slot::TransparentBar, "Ctrl+Alt+Y");
    key(Slot::Annotate, "Ctrl+Alt+V");
    key(Slot::WindowGrid, "Ctrl+Alt+W");
    key(Slot::ShowPreview, "Ctrl+Alt+R");
    key(Slot::StopAll, "Ctrl+Alt+X");
    QVERIFY(hotkeys::save(hotkeys::filePath(), keys));
    // Built only after both files are on disk.
    m_start = std::make_unique<StartController>(nullptr, nullptr);
    m_start->showShell();
    // Waits up to 5000 ms for the toolbar to be visible before any test touches it.
    QVERIFY(waitUntil([&] { return bar().isVisible(); }, 5000));
}

void TrayMenuTest::cleanup()
{
    // The controller goes first, then the keys file, so the next init writes keys afresh.
    m_start.reset();
    QFile::remove(hotkeys::filePath());
}

void TrayMenuTest::itemsInOrderWithTheirKeys()
{
    tray().prepare();
    // With one monitor the next-display item is hidden, and lines() leaves hidden items out, so it
    // is removed from the expectation.
    const bool several = m_monitors.size() > 1;
    // A key shows after a tab in the caption. "Toolbar  >" has two spaces because lines() adds "
    // >" to a caption that already ends in a space.
    QStringList want{
        "Control Panel",
        "Quick Display >",
        "  Select Desktop Area\tCtrl+Alt+S",
        "  Previously Selected Desktop Area\tCtrl+Alt+P",
        "  Focus",
        "  -",
        "  Desktop\tShift+Ctrl+D",
        "  Window Area",
        "  Clipboard",
        "  Slideshow >",
        "    Continue Last Session",
        "    -",
        "    Open Slideshow",
        "    Make Slideshow",
        "  -",
        "  Scrolling Text",
        "Display Settings >",
        "  Select Display Options",
        "  Change Display Options",
        "  Show Target Display",
        "  Lock the Mouse on Primary Display\tCtrl+Alt+L",
        "Toolbar  >",
        "  Show Toolbar\tCtrl+Alt+T",
        "  Find Toolbar\tCtrl+Alt+F",
        "  -",
        "  Move Toolbar to the Next Display",
        "  Move Toolbar to the Default Position",
        "  Auto Hide Toolbar",
        "  Transparent Toolbar\tCtrl+Alt+Y",
        "-",
        "Vidizizu\tCtrl+Alt+V",
        "Draw",
        "Window Management\tCtrl+Alt+W",
        "Preview\tCtrl+Alt+R",
        "Copy Displayed To Clipboard",
        "-",
        "Preferences >",
        "  Load Mirovex at Login",
        "Help >",
        "  User Guide",
        "  About",
        "-",
        "Stop Projection",
        "Stop All\tCtrl+Alt+X",
        "Exit",
    };
    if (!several)
        want.removeAll(QStringLiteral("  Move Toolbar to the Next Display"));
    // Compares the whole tree at once, so an item in the wrong place or a lost key fails here.
    QCOMPARE(lines(tray().menu()), want);
    QVERIFY(tray().item(QStringLiteral("Control Panel"))->isEnabled());
    // The toolbar's menus show the same keys, and captions still find them.
    QCOMPARE(bar().action(QStringLiteral("Stop All"))->text(), QStringLiteral("Stop All\tCtrl+Alt+X"));
    // The toolbar and the tray hand out the same QAction object, so their states cannot drift
    // apart.
    QCOMPARE(bar().action(QStringLiteral("Desktop")), tray().item(QStringLiteral("Desktop")));
    // The key appears only in the caption's text; the action carries no Qt shortcut of its own.
    QVERIFY(bar().action(QStringLiteral("Desktop"))->shortcut().isEmpty());

    // Keys confirmed in the editor show at once.
    hotkeys::Keys keys = m_start->hotkeys().keys();
    // Stop All gets a new key and Find Toolbar loses its key. After confirm, the first caption
    // shows the new key and the second shows no tab part at all.
    keys[std::size_t(hotkeys::Slot::StopAll)] = hotkey::parse(QStringLiteral("Ctrl+Alt+Z"));
    keys[std::size_t(hotkeys::Slot::FindToolbar)].reset();
    m_start->hotkeys().confirm(keys);
    QCOMPARE(tray().item(QStringLiteral("Stop All"))->text(), QStringLiteral("Stop All\tCtrl+Alt+Z"));
    QCOMPARE(tray().item(QStringLiteral("Find Toolbar"))->text(), QStringLiteral("Find Toolbar"));
}

void TrayMenuTest::itemsDoWhatTheySay()
{
    // A missing caption stops the whole run with its name rather than dereferencing null.
    const auto item = [&](const char* caption) {
        QAction* a = tray().item(QLatin1String(caption));
        if (!a)
            qFatal("no item %s", caption);
        return a;
    };
    // Checks follow the windows, whoever shows or hides them.
    QVERIFY(item("Show Toolbar")->isChecked());
    // Hidden directly, not through the menu, to show that the check follows the window itself.
    bar().hide();
    QVERIFY(!item("Show Toolbar")->isChecked());
    item("Show Toolbar")->trigger();
    QVERIFY(waitUntil([&] { return bar().isVisible() && item("Show Toolbar")->isChecked(); }, 3000));
    QVERIFY(!item("Preview")->isChecked());
    item("Preview")->trigger();
    QVERIFY(waitUntil([&] { return m_start->imageWindow().isVisible(); }, 3000));
    QVERIFY(item("Preview")->isChecked());
    // Closed on the window, so the check must drop without the menu being used.
    m_start->imageWindow().close();
    QVERIFY(!item("Preview")->isChecked());
    m_start->mirror().showTargetOnStoredDisplay();
    QVERIFY(waitUntil([&] { return m_start->mirror().target().isVisible(); }, 3000));
    QVERIFY(item("Show Target Display")->isChecked());
    m_start->mirror().hideTarget();
    QVERIFY(!item("Show Target Display")->isChecked());

    // Transparent: one command for the item, the toolbar's item and the key.
    const bool was = bar().transparent();
    item("Transparent Toolbar")->trigger();
    QCOMPARE(bar().transparent(), !was);
    QCOMPARE(bar().action(QStringLiteral("Transparent Toolbar"))->isChecked(), !was);
    item("Transparent Toolbar")->trigger();
    QCOMPARE(bar().transparent(), was);

    // Auto hide: stored, with its hint once.
    item("Auto Hide Toolbar")->trigger();
    QVERIFY(bar().autoHide());
    QVERIFY(bar().fading());
    QVERIFY(SettingsFile(settings::mainFilePath()).read(settings::key::optAutohide));
    // Turning auto hide on shows its hint as one dialog; turning it off adds none.
    QCOMPARE(m_messages.size(), 1);
    QVERIFY(m_messages.first().contains(QStringLiteral("Move cursor to upper left corner to show hidden Toolbar.")));
    item("Auto Hide Toolbar")->trigger();
    QVERIFY(!bar().autoHide());
    QVERIFY(!bar().fading());
    // Leaving auto hide restores full opacity at once.
    QCOMPARE(bar().opacity(), 255);
    QVERIFY(!SettingsFile(settings::mainFilePath()).read(settings::key::optAutohide));

    // An unreadable value is off.
    m_start.reset();
    SettingsEdit(settings::mainFilePath()).setString("Options", "optAutohide", QStringLiteral("maybe")).commit();
    m_start = std::make_unique<StartController>(nullptr, nullptr);
    m_start->showShell();
    QVERIFY(!bar().autoHide());
    // prepare is called before the check is read, as in the other tests that read item states.
    tray().prepare();
    QVERIFY(!item("Auto Hide Toolbar")->isChecked());

    // The tray icon tells whether mirroring runs.
    QVERIFY(!tray().showsRunning());
    // Desktop starts a mirroring session; the wait allows up to 5 s for it to run.
    item("Desktop")->trigger();
    QVERIFY(waitUntil([&] { return m_start->mirror().session().running(); }, 5000));
    QVERIFY(tray().showsRunning());
    item("Stop Projection")->trigger();
    QVERIFY(!tray().showsRunning());

    // Start at login follows the entry on the disk.
    QAction* login = item("Load Mirovex at Login");
    tray().prepare();
    QVERIFY(!login->isChecked());
    login->trigger();
    QVERIFY(login->isChecked());
    // Each trigger changes both the login entry and the configLoad setting, and two triggers bring
    // both back to off.
    QVERIFY(platform::isStartWithSystemOn());
    QVERIFY(SettingsFile(settings::mainFilePath()).read(settings::key::configLoad));
    login->trigger();
    QVERIFY(!login->isChecked());
    QVERIFY(!platform::isStartWithSystemOn());
    QVERIFY(!SettingsFile(settings::mainFilePath()).read(settings::key::configLoad));

    // About: modal, with its name and a Close button.
    m_messages.clear();
    // About goes through the modal runner, so its text is in m_messages at once.
    item("About")->trigger();
    QCOMPARE(m_messages.size(), 1);
    QVERIFY(m_messages.first().startsWith(QStringLiteral("Mirovex")));
}

void TrayMenuTest::findFlashesStripsInTheToolbar()
{
    // The window must be exposed before its pixels can be grabbed from the root.
    QVERIFY(waitUntil([&] { return bar().windowHandle() && bar().windowHandle()->isExposed(); }, 10000));
    bar().setOpacity(60);
    tray().item(QStringLiteral("Find Toolbar"))->trigger();
    // Find brings a faded toolbar back to full opacity at once.
    QCOMPARE(bar().opacity(), 255);
    // Read where the toolbar is at each look: the window manager may still
    // be putting it in its place.
    const auto onRoot = [&] { return QRect(bar().mapToGlobal(QPoint(0, 0)), bar().size()); };
    const QRect g = onRoot();
    // Samples the horizontal middle, one pixel below the top edge and two above the bottom edge,
    // in the grabbed image's own coordinates. A 400 by 40 bar gives (200, 1) and (200, 38).
    const QPoint top(g.width() / 2, 1), bottom(g.width() / 2, g.height() - 2);
    const auto seen = [&](quint32 upper, quint32 lower) {
        const QImage shot = grabRoot(onRoot());
        return !shot.isNull() && colourAt(shot, top) == rgb(upper) && colourAt(shot, bottom) == rgb(lower);
    };
    // The strips alternate: light over dark first, then dark over light. Each look re-grabs the
    // current position.
    QVERIFY(waitUntil([&] { return seen(toolbar::kFindLight, toolbar::kFindDark); }, 3000));
    QVERIFY(waitUntil([&] { return seen(toolbar::kFindDark, toolbar::kFindLight); }, 3000));
    // A second press starts them anew.
    bar().findToolbar();
    QCOMPARE(bar().findStrips()->top, toolbar::kFindLight);
    // The strips end within 10 s. After that, neither sample may show either find colour.
    QVERIFY(waitUntil([&] { return !bar().findStrips(); }, 10000));
    QVERIFY(waitUntil([&] {
        const QImage shot = grabRoot(onRoot());
        return !shot.isNull() && colourAt(shot, top) != rgb(toolbar::kFindLight) &&
               colourAt(shot, top) != rgb(toolbar::kFindDark) && colourAt(shot, bottom) != rgb(toolbar::kFindLight) &&
               colourAt(shot, bottom) != rgb(toolbar::kFindDark);
    }, 3000));

    // Hidden: nothing.
    bar().hide();
    // On a hidden toolbar, findToolbar starts no strips.
    bar().findToolbar();
    QVERIFY(!bar().findStrips());
}

void TrayMenuTest::nextDisplayAndDefaultPosition()
{
    // Display frames and positions are in desktop coordinates; frame.toRoot maps them to the root
    // window.
    const QList<QRect> frames = platform::displayFrames();
    const platform::DesktopFrame frame = platform::desktopFrame();
    // (300, 600) is also where Default Position puts the toolbar, as the end of this test checks.
    bar().placeAt(frame.toRoot(QPoint(300, 600)));
    QVERIFY(waitUntil([&] { return bar().pos() == frame.toRoot(QPoint(300, 600)); }, 3000));
    tray().prepare();
    QAction* next = tray().item(QStringLiteral("Move Toolbar to the Next Display"));
    QCOMPARE(next->isVisible(), frames.size() > 1);
    // The expected spot comes from the same nextDisplayPosition the toolbar uses; with one display
    // the toolbar stays put.
    const QPoint want = frames.size() > 1 ? toolbar::nextDisplayPosition(QRect(QPoint(300, 600), bar().size()), frames)
                                          : QPoint(300, 600);
    // Auto hide is on during the move, to check that fading waits until the toolbar is next
    // activated.
    bar().setAutoHide(true);
    next->trigger();
    if (frames.size() > 1) {
        QVERIFY(waitUntil([&] { return bar().pos() == frame.toRoot(want); }, 3000));
        // Whole on the next display, its keys written, and not fading until
        // it is next activated.
        QVERIFY(std::any_of(frames.begin(), frames.end(), [&](const QRect& d) { return d.contains(QRect(want, bar().size())); }));
        QVERIFY(geometry::displayOf(QRect(want, bar().size()), frames) != 0);
        const SettingsFile file(settings::mainFilePath());
        // The stored position is in desktop coordinates (want), not root coordinates.
        QCOMPARE(file.read(settings::key::mainFormX), want.x());
        QCOMPARE(file.read(settings::key::mainFormY), want.y());
        QVERIFY(!bar().fading());
        // Hiding and showing again counts as activation, and fading resumes.
        bar().hide();
        bar().show();
        QVERIFY(bar().fading());
    }
    // Auto hide is off before the default move, so fading does not interfere with its checks.
    bar().setAutoHide(false);

    tray().item(QStringLiteral("Move Toolbar to the Default Position"))->trigger();
    QVERIFY(waitUntil([&] { return bar().pos() == frame.toRoot(QPoint(300, 600)); }, 3000));
    // Moving to the default position also starts the find strips.
    QVERIFY(bar().findStrips());
    QCOMPARE(SettingsFile(settings::mainFilePath()).read(settings::key::mainFormX), 300);
}

void TrayMenuTest::fadingAndBackThroughTheCorner_data()
{
    QTest::addColumn<bool>("transparent");
    // Each fading run happens once with an opaque toolbar and once with a transparent one.
    QTest::newRow("opaque") << false;
    QTest::newRow("transparent") << true;
}

void TrayMenuTest::fadingAndBackThroughTheCorner()
{
    QFETCH(bool, transparent);
    bar().setTransparent(transparent);
    QVERIFY(QTest::qWaitForWindowExposed(&bar()));
    // Root coordinates, the same space as placeAt and pointerTo.
    const QRect primary = m_monitors[0].root;
    bar().placeAt(primary.topLeft() + QPoint(300, 600));
    // The pointer sits away from the toolbar and from the top-left corner, so nothing brings the
    // toolbar back while the ticks run.
    pointerTo(primary.center() + QPoint(0, 200));
    bar().setAutoHide(true);
    // The 500 ms ticks, run by hand: 55 whole, then fading.
    for (int i = 0; i < 55; ++i)
        bar().fadeTick();
    QCOMPARE(bar().opacity(), 200);
    QVERIFY(!bar().shapeEmptied());
    bar().fadeTick();
    // One tick took the opacity from 200 to 198.
    QCOMPARE(bar().opacity(), 198);
    const bool compositor = platform::compositorRunning();
    if (compositor) {
        // With a compositor, the fade is shown through the opacity property: set, and not the
        // all-ones value that means fully opaque.
        QVERIFY(waitUntil([&] {
            const QString p = opacityProperty(bar());
            return p.contains(QStringLiteral("= ")) && !p.contains(QStringLiteral("4294967295"));
        }, 3000));
        QVERIFY(!bar().shapeEmptied());
    } else {
        // No compositor to draw it see-through: cut to nothing, still there.
        QVERIFY(bar().shapeEmptied());
        // Without a compositor, the bounding shape drops to zero rectangles while the window stays
        // mapped.
        QVERIFY(waitUntil([&] { return shapeRectangles(bar()) == 0; }, 3000));
        QVERIFY(bar().isVisible());
    }
    for (int i = 0; i < 100; ++i)
        bar().fadeTick();
    // A hundred more ticks at 2 each would pass below zero, so the check expects the fade to stop
    // at a floor of 4 to 6.
    QVERIFY(bar().opacity() >= 4 && bar().opacity() <= 6);
    // The top-left corner of its display brings it back, whole.
    pointerTo(primary.topLeft() + QPoint(3, 3));
    QVERIFY(waitUntil([&] { return bar().opacity() == 255; }, 3000));
    QVERIFY(!bar().shapeEmptied());
    // The shape is given rectangles again once the toolbar is whole.
    QVERIFY(waitUntil([&] { return shapeRectangles(bar()) > 0; }, 3000));
    if (compositor)
        QVERIFY(waitUntil([&] {
            const QString p = opacityProperty(bar());
            return !p.contains(QStringLiteral("= ")) || p.contains(QStringLiteral("4294967295"));
        }, 3000));
    // Both are reset so the next data row starts from an opaque toolbar that does not hide.
    bar().setAutoHide(false);
    bar().setTransparent(false);
}

void TrayMenuTest::theMouseStaysOnThePrimary()
{
    QAction* lock = tray().item(QStringLiteral("Lock the Mouse on Primary Display"));
    // If the item is disabled, its tooltip is printed as the failure message.
    QVERIFY2(lock->isEnabled(), qPrintable(lock->toolTip()));
    const QRect primary = m_monitors[0].root;
    // The lock must build exactly as many barriers as geometry::barriersAround gives for the
    // primary inside the root.
    const QList<geometry::Barrier> barriers = geometry::barriersAround(primary, rootRect());
    // Start outside: the lock brings the pointer in first.
    if (m_monitors.size() > 1)
        pointerTo(m_monitors[1].root.center());
    lock->trigger();
    QVERIFY(lock->isChecked());
    QVERIFY(tray().mouseLocked());
    QCOMPARE(tray().pointerLock().barrierCount(), int(barriers.size()));
    QVERIFY(waitUntil([&] { return primary.contains(pointer()); }, 3000));
    for (const geometry::Barrier& b : barriers) {
        // A barrier is vertical when both ends share one x.
        const bool vertical = b.from.x() == b.to.x();
        // Next to the middle of the edge, inside, then pushed across it.
        const QPoint mid((b.from + b.to) / 2);
        // "out" points across the edge: -1 on the primary's left or top edge, +1 on the others.
        const QPoint out = vertical ? QPoint(b.from.x() == primary.left() ? -1 : 1, 0)
                                    : QPoint(0, b.from.y() == primary.top() ? -1 : 1);
        // Starts 20 pixels inside the middle of the edge, one more for a right or bottom edge. For
        // a vertical barrier at x = 1920 and out = (1, 0), the start is x = 1920 - 20 - 1 = 1899.
        const QPoint inside = mid - out * 20 - (out.x() > 0 || out.y() > 0 ? out : QPoint());
        pointerTo(inside);
        // The absolute move must land before the push, or the push would start from the wrong
        // place.
        QVERIFY(waitUntil([&] { return pointer() == inside; }, 3000));
        push(out.x() * 200, out.y() * 200);
        // On failure, the pointer's position is printed.
        QVERIFY2(waitUntil([&] { return primary.contains(pointer()); }, 1000), qPrintable(QStringLiteral("%1,%2").arg(pointer().x()).arg(pointer().y())));
        // Checked again after 200 ms, so an escape that shows up late still fails.
        QTest::qWait(200);
        QVERIFY(primary.contains(pointer()));
    }
    // A diagonal push toward the corner no display covers.
    pointerTo(primary.bottomRight() - QPoint(30, 30));
    push(300, 300);
    QTest::qWait(200);
    QVERIFY(primary.contains(pointer()));

    // Unlocked: the pointer goes free at once.
    lock->trigger();
    QVERIFY(!tray().mouseLocked());
    QCOMPARE(tray().pointerLock().barrierCount(), 0);
    // With no barriers there is no edge to cross, so the free-pointer check is skipped.
    if (!barriers.isEmpty()) {
        const geometry::Barrier& b = barriers.first();
        const bool vertical = b.from.x() == b.to.x();
        const QPoint out = vertical ? QPoint(b.from.x() == primary.left() ? -1 : 1, 0)
                                    : QPoint(0, b.from.y() == primary.top() ? -1 : 1);
        pointerTo((b.from + b.to) / 2 - out * 20);
        push(out.x() * 200, out.y() * 200);
        QVERIFY(waitUntil([&] { return !primary.contains(pointer()); }, 3000));
    }
    // Exit releases it too.
    lock->trigger();
    QVERIFY(tray().mouseLocked());
    m_start->exitOrderly();
    QVERIFY(!tray().mouseLocked());
}

void TrayMenuTest::stopAllPutsEverythingAway()
{
    MirrorController& mirror = m_start->mirror();
    // Desktop starts mirroring with the target window shown.
    tray().item(QStringLiteral("Desktop"))->trigger();
    QVERIFY(waitUntil([&] { return mirror.session().running() && mirror.target().isVisible(); }, 5000));
    // No annotation program: nothing is sent and nothing waits.
    tray().item(QStringLiteral("Stop All"))->trigger();
    QVERIFY(!mirror.target().isVisible());
    QVERIFY(!mirror.session().running());
    // Stop All also clears the session's source, not just stopping it.
    QCOMPARE(mirror.session().source(), SourceKind::None);
    QVERIFY(!bar().action(QStringLiteral("Show Target Display"))->isChecked());
    // No annotation program was launched.
    QCOMPARE(m_start->annotation().launches(), 0);
}

void TrayMenuTest::displaySettingsProgram()
{
    // The directory and everything in it are removed when dir goes out of scope.
    QTemporaryDir dir;
    const QString record = dir.filePath(QStringLiteral("called"));
    const QString fake = dir.filePath(QStringLiteral("bin/xfce4-display-settings"));
    QDir().mkpath(dir.filePath(QStringLiteral("bin")));
    {
        // The inner scope closes the file before its permissions are set and it is run.
        QFile f(fake);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\necho \"called $*\" >> '%1'\n").arg(record).toUtf8());
    }
    QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // An existing directory with no programs, used as a PATH where nothing can be found.
    QDir().mkpath(dir.filePath(QStringLiteral("empty")));
    // Both values are saved so they can be restored before the checks.
    const QByteArray path = qgetenv("PATH"), desktop = qgetenv("XDG_CURRENT_DESKTOP");
    const auto readRecord = [&] {
        QFile f(record);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };

    qputenv("PATH", dir.filePath(QStringLiteral("bin")).toLocal8Bit());
    qputenv("XDG_CURRENT_DESKTOP", "XFCE");
    tray().item(QStringLiteral("Select Display Options"))->trigger();
    tray().item(QStringLiteral("Change Display Options"))->trigger();
    // The third trigger finds no program, which should give a message instead of a call.
    qputenv("PATH", dir.filePath(QStringLiteral("empty")).toLocal8Bit());
    tray().item(QStringLiteral("Change Display Options"))->trigger();
    // Restored before waiting, so a failed check cannot leave later tests with the changed
    // environment.
    qputenv("PATH", path);
    qputenv("XDG_CURRENT_DESKTOP", desktop);

    // Calls may finish after the triggers return, so the test waits for two complete lines.
    QVERIFY(waitUntil([&] { return readRecord().count(QLatin1Char('\n')) == 2; }, 5000));
    const QStringList calls = readRecord().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(calls.size(), 2);
    QVERIFY(calls.contains(QStringLiteral("called --minimal")));
    // With no arguments, $* is empty and the line is "called " with a trailing space. The order of
    // the two calls is not checked.
    QVERIFY(calls.contains(QStringLiteral("called ")));
    // Exactly one message, from the trigger that found no program.
    QCOMPARE(m_messages, QStringList{QStringLiteral("No display settings program was found on this desktop.")});
}

// QTEST_MAIN builds the QApplication and runs the slots of TrayMenuTest.
QTEST_MAIN(TrayMenuTest)
#include "traymenu_test.moc"
