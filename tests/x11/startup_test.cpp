// Start-up on a real desktop: where the target window lands for each stored
// display index, the auto-start source, displays that come and go, the
// first-start writes, the hints, and the one exit path (also on SIGTERM).
// Runs under tests/desktop/vdesk; dialogs answer themselves.

#include "display/shell/mainform.h"
#include "display/settings/mirovexsettings.h"
#include "display/engine/mirrorcontroller.h"
#include "platform/monitors.h"
#include "display/shell/startcontroller.h"
#include "tests/support/settingsfiles.h"
#include "tests/support/xreadback.h"
#include "platform/autostart.h"
#include "common/settings/settingsfolder.h"
#include "platform/singleinstance.h"
#include "display/shell/splash.h"
#include "display/shell/traymenu.h"
#include "common/ui/dialogs.h"
#include "common/picture/picturefile.h"
#include "display/capture/capturewindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QSignalSpy>
#include <QProcess>
#include <QScreen>
#include <QMenu>
#include <QTest>

#include <csignal>

using namespace mirovex;
using mirovex::test::waitUntil;

namespace {

// Where the target window must be for a stored index: full screen on a
// display other than the mirrored one, else a third of the primary at the
// chosen display's corner.
struct Placement {
    // True when the target must cover a whole display's root exactly, false when only a third-size
    // window is expected.
    bool fullScreen;
    QRect rect; // root geometry when full screen; else only the size counts
};
// The stored index is first passed through platform::validDisplayIndex with the display count, so
// the out-of-range and negative rows are judged by the index it yields. With a single 1920x1080
// display the second branch always applies, giving {false, QRect(0,0,640,360)}.
Placement expectedFor(int stored, const QList<platform::Monitor>& list)
{
    const int index = platform::validDisplayIndex(stored, int(list.size()));
    // Index 0 is the display being mirrored (the mirror rect is always the first monitor's size),
    // so only another display gets the full-screen target.
    if (list.size() >= 2 && index != 0)
        return {true, list[index].root};
    // Integer division per dimension: 1920x1080 / 3 gives 640x360. The top-left is kept only for
    // describing the rect, since placedAs compares just the size in this case.
    return {false, QRect(list[0].root.topLeft(), list[0].root.size() / 3)};
}

// Returns false while the window is hidden, so waitUntil keeps polling until it is shown. A
// full-screen placement must match the root geometry exactly. A windowed one must match only in
// size and must not be full screen, so its position is never checked.
bool placedAs(const QWidget& w, const Placement& p)
{
    if (!w.isVisible())
        return false;
    if (p.fullScreen)
        return w.geometry() == p.rect;
    return w.size() == p.rect.size() && !w.isFullScreen();
}

// Builds the failure text, for example "0,0 640x360 (hidden)", with the suffix only when the
// window is not visible.
QString describe(const QWidget& w)
{
    const QRect g = w.geometry();
    return QStringLiteral("%1,%2 %3x%4%5").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height())
        .arg(w.isVisible() ? QString() : QStringLiteral(" (hidden)"));
}

} // namespace

// Each slot starts from a deleted main settings file (see init). The modal runner installed once
// in initTestCase records and answers every dialog, so no test blocks on one.
class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void autoStartDesktopPlacesTheTargetAndRuns_data();
    void autoStartDesktopPlacesTheTargetAndRuns();
    void laterSourcesAreKeptAndIgnored();
    void focusAtStartRuns();
    void clipboardAtStartWaitsForACopy();
    void firstStartWritesTheDisplayAndShowsTheHint();
    void hintNotShownAgainWhenAsked();
    void limitedDesktopIsNamedOnce();
    void displaysComingAndGoingMoveTheTarget();
    void terminationSavesOnce();
    void splashCountsTheWindows();
    void withoutATrayTheToolbarIsAlwaysShown();
    void theTrayMenuReachesTheCommandsWithoutTheToolbar();
    void resetRestartsWithoutWritingTheOldSettingsBack();
    void resetDeclinedOrNotRestarted();
    void resetWhoseRestartFailsKeepsRunning();
    void resetKeepsPicturesAndNoWritesEverySettingAgain();

    void leavesOnlyOurSettingsFiles();
private:
    // QVERIFY inside this void helper only returns from the helper, so a failed commit marks the
    // test failed while the caller carries on.
    void write(const QList<std::pair<const char*, QString>>& values);
    // A fresh start on `env`, up to its first activation; the dialogs it
    // shows are counted from here.
    void activate(const hints::Environment& env);

    // A snapshot taken once; tests that add or remove displays read platform::monitors() again
    // rather than trusting this list.
    QList<platform::Monitor> m_monitors;
    // Destroying the controller ends a run. Several tests reset it before reading the file so that
    // what it writes on the way out is on disk.
    std::unique_ptr<StartController> m_start;
    QStringList m_dialogs; // the texts of the dialogs shown, in order
    // Copied into any dialog's "dontShow" check box before the runner accepts it.
    bool m_tickDontShow = false;
    QList<QMessageBox::StandardButton> m_answers; // for message boxes, in order
};

void StartupTest::initTestCase()
{
    // Fails at once outside the virtual desktop, whose layout variable every placement check
    // depends on.
    QVERIFY2(!qEnvironmentVariableIsEmpty("VDESK_LAYOUT"), "run this under tests/desktop/vdesk");
    m_monitors = platform::monitors();
    QVERIFY(!m_monitors.isEmpty());
    // Message boxes take the next queued answer, or Ok when the queue is empty. That button is
    // clicked so the box handles it as a real press, and the answer is also returned as the exec
    // result. Other dialogs report the label named "text", falling back to the window title, and
    // are always accepted.
    ui::setModalRunner([this](QDialog& d) {
        if (auto* box = qobject_cast<QMessageBox*>(&d)) {
            m_dialogs << box->text();
            const QMessageBox::StandardButton answer = m_answers.isEmpty() ? QMessageBox::Ok : m_answers.takeFirst();
            // A box without that button gets no click, yet the answer is still returned to the
            // caller.
            if (QAbstractButton* b = box->button(answer))
                b->click();
            return int(answer);
        }
        const auto* text = d.findChild<QLabel*>(QStringLiteral("text"));
        m_dialogs << (text ? text->text() : d.windowTitle());
        if (auto* box = d.findChild<QCheckBox*>(QStringLiteral("dontShow")))
            box->setChecked(m_tickDontShow);
        return int(QDialog::Accepted);
    });
}

void StartupTest::init()
{
    // Removing the main file makes every test a first start unless it writes settings itself.
    QFile::remove(settings::mainFilePath());
    m_dialogs.clear();
    m_tickDontShow = false;
    // Answers left over from a test that showed fewer dialogs than queued must not leak into the
    // next one.
    m_answers.clear();
}

void StartupTest::cleanup() { m_start.reset(); }

void StartupTest::write(const QList<std::pair<const char*, QString>>& values)
{
    SettingsEdit e(settings::mainFilePath());
    for (const auto& [key, value] : values)
        e.setString("Options", key, value);
    QVERIFY(e.commit());
}

void StartupTest::activate(const hints::Environment& env)
{
    // The old controller is torn down before the list is cleared, so anything it shows while
    // closing is not counted against the new start.
    m_start.reset();
    m_dialogs.clear();
    m_start = std::make_unique<StartController>(nullptr, nullptr);
    // The environment must be set before firstActivation, which is when the hints are chosen.
    m_start->setEnvironment(env);
    m_start->firstActivation();
}

void StartupTest::autoStartDesktopPlacesTheTargetAndRuns_data()
{
    // The rows cover a missing value, both real indices, one past any display, and a negative one.
    QTest::addColumn<QString>("stored");
    QTest::newRow("none stored") << QString();
    QTest::newRow("0") << QStringLiteral("0");
    QTest::newRow("1") << QStringLiteral("1");
    QTest::newRow("past the last display") << QStringLiteral("3");
    QTest::newRow("negative") << QStringLiteral("-1");
}

void StartupTest::autoStartDesktopPlacesTheTargetAndRuns()
{
    QFETCH(QString, stored);
    // "1" selects the desktop source (checked below). "Display Options" set to "1" keeps the
    // first-start hint away, as hintNotShownAgainWhenAsked shows.
    write({{"AutoStartMirror", QStringLiteral("1")}, {"Display Options", QStringLiteral("1")}});
    if (!stored.isEmpty())
        write({{"SelectMonitor", stored}});
    m_start = std::make_unique<StartController>(nullptr, nullptr);
    m_start->showShell();
    m_start->firstActivation();
    MirrorController& mirror = m_start->mirror();
    QVERIFY(mirror.session().running());
    QCOMPARE(mirror.session().source(), SourceKind::Desktop);
    // The mirrored rect is always the whole first display at the origin, whatever index is stored.
    QCOMPARE(mirror.session().mirrorRect(), QRect(QPoint(0, 0), m_monitors[0].root.size()));

    // With nothing stored the target is expected where index 1 would put it.
    const Placement want = expectedFor(stored.isEmpty() ? 1 : stored.toInt(), m_monitors);
    QVERIFY2(waitUntil([&] { return placedAs(mirror.target(), want); }, 5000), qPrintable(describe(mirror.target())));
    // Mirroring, not only running (a still screen is shown once).
    QVERIFY(waitUntil([&] { return mirror.frameLoop().framesShown() > 0; }, 5000));
    // A second activation changes nothing.
    m_start->firstActivation();
    QVERIFY(mirror.session().running());
}

void StartupTest::laterSourcesAreKeptAndIgnored()
{
    // Values the program does not start from, "4" and "9", must leave nothing running and the
    // target hidden.
    for (const char* choice : {"4", "9"}) {
        write({{"AutoStartMirror", QLatin1String(choice)}, {"Display Options", QStringLiteral("1")}});
        m_start = std::make_unique<StartController>(nullptr, nullptr);
        m_start->firstActivation();
        QCOMPARE(m_start->mirror().session().source(), SourceKind::None);
        QVERIFY(!m_start->mirror().target().isVisible());
        m_start.reset();
        // After the controller is gone the file still holds the same value, so it was not replaced
        // by a known source.
        QCOMPARE(SettingsFile(settings::mainFilePath()).raw("Options", "AutoStartMirror").value_or(QString()), QLatin1String(choice));
    }
}

void StartupTest::focusAtStartRuns()
{
    // "5" starts the focus source.
    write({{"AutoStartMirror", QStringLiteral("5")}, {"Display Options", QStringLiteral("1")}});
    m_start = std::make_unique<StartController>(nullptr, nullptr);
    m_start->firstActivation();
    MirrorController& mirror = m_start->mirror();
    QCOMPARE(mirror.session().source(), SourceKind::Focus);
    QVERIFY(mirror.session().running());
    QVERIFY(mirror.frameLoop().focusEnabled());
    const quint64 shown = mirror.frameLoop().framesShown();
    // More than five frames beyond the count at start shows the loop keeps taking frames, not just
    // one.
    QVERIFY(waitUntil([&] { return mirror.frameLoop().framesShown() > shown + 5; }, 5000));
}

void StartupTest::clipboardAtStartWaitsForACopy()
{
    // "3" starts the clipboard source. It runs and shows the target in its picture view before
    // anything has been copied.
    write({{"AutoStartMirror", QStringLiteral("3")}, {"Display Options", QStringLiteral("1")}});
    m_start = std::make_unique<StartController>(nullptr, nullptr);
    m_start->firstActivation();
    QCOMPARE(m_start->mirror().session().source(), SourceKind::Clipboard);
    QVERIFY(m_start->mirror().session().running());
    QCOMPARE(m_start->mirror().target().view(), TargetView::Picture);
    QVERIFY(waitUntil([&] { return m_start->mirror().target().isVisible(); }, 5000));
}

void StartupTest::firstStartWritesTheDisplayAndShowsTheHint()
{
    // No settings file exists here, and the empty environment is one that limits nothing (see the
    // end of limitedDesktopIsNamedOnce).
    m_start = std::make_unique<StartController>(nullptr, nullptr);
    m_start->setEnvironment({});
    m_start->showShell();
    QVERIFY(m_start->toolbar().isVisible());
    m_start->firstActivation();
    // Nothing is mirrored on a first start.
    QCOMPARE(m_start->mirror().session().source(), SourceKind::None);
    QVERIFY(!m_start->mirror().target().isVisible());
    const SettingsFile file(settings::mainFilePath());
    // The first start writes both display keys even though nothing is mirrored.
    QCOMPARE(file.raw("Options", "SelectMonitor").value_or(QString()), QStringLiteral("1"));
    QCOMPARE(file.raw("Options", "PrvizagonMonitorja").value_or(QString()), QStringLiteral("0"));
    // The hint waits for the event loop.
    QVERIFY(m_dialogs.isEmpty());
    QVERIFY(waitUntil([&] { return !m_dialogs.isEmpty(); }, 3000));
    // The hint text starts with its numbered first line and, on this desktop, must not mention
    // Windows.
    QVERIFY2(m_dialogs.first().startsWith(QStringLiteral("1 - For correct usage, you need to extend")), qPrintable(m_dialogs.first()));
    QVERIFY(!m_dialogs.first().contains(QStringLiteral("Windows")));
    // OK with the box clear: shown again next time.
    QCOMPARE(SettingsFile(settings::mainFilePath()).raw("Options", "Display Options").value_or(QString()), QStringLiteral("0"));
}

void StartupTest::hintNotShownAgainWhenAsked()
{
    // With the box ticked, accepting the hint stores displayOptions as true, which keeps the
    // second start silent.
    m_tickDontShow = true;
    activate({});
    QVERIFY(waitUntil([&] { return m_dialogs.size() == 1; }, 3000));
    QCOMPARE(SettingsFile(settings::mainFilePath()).read(settings::key::displayOptions), true);
    activate({});
    // The hint is queued for the event loop, so the wait gives it time to appear before asserting
    // that nothing was shown.
    QTest::qWait(200);
    QVERIFY(m_dialogs.isEmpty());
}

void StartupTest::limitedDesktopIsNamedOnce()
{
    write({{"Display Options", QStringLiteral("1")}});
    // Each environment is aggregate-initialised in the field order of hints::Environment. Each
    // case must produce exactly one dialog containing its phrase.
    const struct {
        hints::Environment env;
        const char* says;
    } cases[] = {
        {{true, true, true}, "Wayland"},
        {{true, true, true, true}, "asks the desktop to share the screen"},
        {{false, false, true}, "No compositor"},
        {{false, true, false}, "no notification area"},
    };
    for (const auto& c : cases) {
        // init does not run between iterations; activate clears the dialog list instead.
        activate(c.env);
        QVERIFY(waitUntil([&] { return m_dialogs.size() == 1; }, 3000));
        QVERIFY2(m_dialogs.first().contains(QLatin1String(c.says)), qPrintable(m_dialogs.first()));
    }
    // "Don't show me again." is kept.
    m_tickDontShow = true;
    activate({false, false, false});
    QVERIFY(waitUntil([&] { return m_dialogs.size() == 1; }, 3000));
    // Ticking the box on this notice stores envNotice as false, and the next start with the same
    // environment shows nothing.
    QCOMPARE(SettingsFile(settings::mainFilePath()).read(settings::key::envNotice), false);
    activate({false, false, false});
    QTest::qWait(200);
    QVERIFY(m_dialogs.isEmpty());
    // A desktop that limits nothing says nothing.
    QVERIFY(hints::environmentLimits({}).isEmpty());
}

void StartupTest::displaysComingAndGoingMoveTheTarget()
{
    if (m_monitors.size() < 2)
        QSKIP("needs two displays");
    // Auto-start from the desktop, so the target goes full screen on the second display, as
    // expectedFor gives for index 1.
    write({{"AutoStartMirror", QStringLiteral("1")}, {"Display Options", QStringLiteral("1")}});
    m_start = std::make_unique<StartController>(nullptr, nullptr);
    m_start->firstActivation();
    TFmonitor& target = m_start->mirror().target();
    const platform::Monitor second = m_monitors[1];
    QVERIFY(waitUntil([&] { return placedAs(target, {true, second.root}); }, 5000));

    // True only if xrandr finishes within five seconds and exits with code 0.
    const auto xrandr = [](const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral("xrandr"), args);
        return p.waitForFinished(5000) && p.exitCode() == 0;
    };
    // Removing the second monitor should be picked up by the running program with no call from the
    // test.
    QVERIFY(xrandr({QStringLiteral("--delmonitor"), second.name}));
    // Waits for Qt's screen list to shrink before judging placement, so the check is not made
    // against the old layout.
    QVERIFY(waitUntil([&] { return QGuiApplication::screens().size() == m_monitors.size() - 1; }, 5000));
    // One display left: a third-of-screen window on it, still mirroring.
    QVERIFY2(waitUntil([&] { return placedAs(target, expectedFor(1, platform::monitors())); }, 5000),
             qPrintable(describe(target)));
    QVERIFY(m_start->mirror().session().running());

    // xrandr's --setmonitor geometry is width/mm x height/mm + x + y. For a 1920x1080 display at
    // 1920,0 this gives mm = 508x285 (274320/960 truncates to 285), and the string
    // "1920/508x1080/285+1920+0". "none" binds no output.
    const QSize mm(second.root.width() * 254 / 960, second.root.height() * 254 / 960);
    const QString geometry = QStringLiteral("%1/%2x%3/%4+%5+%6")
                                 .arg(second.root.width()).arg(mm.width()).arg(second.root.height()).arg(mm.height())
                                 .arg(second.root.x()).arg(second.root.y());
    QVERIFY(xrandr({QStringLiteral("--setmonitor"), second.name, geometry, QStringLiteral("none")}));
    QVERIFY(waitUntil([&] { return QGuiApplication::screens().size() == m_monitors.size(); }, 5000));
    // With the monitor back at its old geometry, the target returns to full screen on it.
    QVERIFY2(waitUntil([&] { return placedAs(target, {true, second.root}); }, 5000), qPrintable(describe(target)));
}

void StartupTest::terminationSavesOnce()
{
    m_start = std::make_unique<StartController>(nullptr, nullptr);
    int exits = 0;
    connect(m_start.get(), &StartController::exitRequested, this, [&] { ++exits; });
    m_start->showShell();
    ::raise(SIGTERM);
    QVERIFY(waitUntil([&] { return exits == 1; }, 3000));
    ::raise(SIGTERM);
    // A second SIGTERM plus an explicit orderly exit must neither emit again nor save again. The
    // short wait lets any queued second request arrive before counting.
    m_start->exitOrderly();
    QTest::qWait(100);
    QCOMPARE(exits, 1);
    QCOMPARE(m_start->saves(), 1);
    const SettingsFile file(settings::mainFilePath());
    // With no stored file, these are the values the single save writes.
    QCOMPARE(file.raw("VelikostMain", "Levo").value_or(QString()), QStringLiteral("300"));
    QCOMPARE(file.raw("Options", "samozagon").value_or(QString()), QStringLiteral("1"));
}

void StartupTest::withoutATrayTheToolbarIsAlwaysShown()
{
    write({{"ToolBarAutoStart", QStringLiteral("0")}});
    m_start = std::make_unique<StartController>(nullptr, nullptr);
    m_start->showShell();
    // VDESK_TRAY decides whether the virtual desktop provides a tray. Both the tray object and the
    // detected environment must agree with it.
    const bool tray = qEnvironmentVariable("VDESK_TRAY") == QLatin1String("1");
    QCOMPARE(m_start->tray().hasTray(), tray);
    QCOMPARE(m_start->environment().tray, tray);
    // With a tray the setting holds; without one the toolbar is the way in.
    QCOMPARE(m_start->toolbar().isVisible(), !tray);
}

void StartupTest::theTrayMenuReachesTheCommandsWithoutTheToolbar()
{
    // The toolbar is hidden from the start and again explicitly, so every command below is reached
    // only through the tray menu.
    write({{"ToolBarAutoStart", QStringLiteral("0")}, {"samozagon", QStringLiteral("1")}});
    m_start = std::make_unique<StartController>(nullptr, nullptr);
    m_start->showShell();
    m_start->toolbar().hide();
    QMenu* menu = m_start->tray().menu();
    // Walks the menu by caption, comparing through toolbar::captionOf and descending into
    // submenus. It returns the leaf action, or nullptr when a caption is missing, the path is
    // empty, or the path ends on a submenu.
    const auto item = [&](const QStringList& path) -> QAction* {
        QMenu* m = menu;
        for (const QString& caption : path) {
            QAction* found = nullptr;
            for (QAction* a : m->actions())
                if (toolbar::captionOf(a->text()) == caption)
                    found = a;
            if (!found)
                return nullptr;
            if (found->menu())
                m = found->menu();
            else
                return found;
        }
        return nullptr;
    };
    // The toolbar's own actions, so they are enabled and checked alike.
    for (const char* caption : {"Select Desktop Area", "Previously Selected Desktop Area", "Focus", "Desktop",
                                "Window Area", "Clipboard"}) {
        QAction* a = item({QStringLiteral("Quick Display"), QString::fromLatin1(caption)});
        QVERIFY2(a, caption);
        // The tray item is the very QAction the toolbar owns, so enabling and checking one changes
        // both.
        QCOMPARE(a, m_start->toolbar().action(QString::fromLatin1(caption)));
        QVERIFY2(a->isEnabled(), caption);
    }
    item({QStringLiteral("Quick Display"), QStringLiteral("Desktop")})->trigger();
    MirrorController& mirror = m_start->mirror();
    QCOMPARE(mirror.session().source(), SourceKind::Desktop);
    QVERIFY(waitUntil([&] { return mirror.session().running() && mirror.target().isVisible(); }, 5000));
    // Emitting aboutToShow runs the menu's refresh of check states without popping the menu up.
    emit menu->aboutToShow();
    QVERIFY(item({QStringLiteral("Display Settings"), QStringLiteral("Show Target Display")})->isChecked());
    // The caption "Toolbar " is matched as it stands, trailing space included.
    QVERIFY(!item({QStringLiteral("Toolbar "), QStringLiteral("Show Toolbar")})->isChecked());
    item({QStringLiteral("Stop Projection")})->trigger();
    QVERIFY(!mirror.session().running());
    QCOMPARE(mirror.target().view(), TargetView::Idle);
    item({QStringLiteral("Toolbar "), QStringLiteral("Show Toolbar")})->trigger();
    QVERIFY(m_start->toolbar().isVisible());
    // Exit must stay the final entry of the tray menu.
    QCOMPARE(menu->actions().last()->text(), QStringLiteral("Exit"));
}

void StartupTest::splashCountsTheWindows()
{
    TSplashScreen splash;
    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    // Fixed size, centred on the primary display.
    QCOMPARE(splash.size(), QSize(438, 113));
    QCOMPARE(splash.geometry().center(), QGuiApplication::primaryScreen()->geometry().center());
    const QPoint early(22, 87), late(415, 87); // inside the bar, near both ends
    // Grabs the splash anew on each call, so every read reflects the current paint.
    const auto at = [&](QPoint p) { return splash.grab().toImage().pixel(p); };
    const QRgb emptyLate = at(late);
    // Before any window exists the start of the bar is dark (gray below 0x60).
    QVERIFY(qGray(at(early)) < 0x60);
    // Creating the windows fills it; the start controller counts them.
    m_start = std::make_unique<StartController>(nullptr, &splash);
    // Constructing the controller with the splash advances it at least kSteps. The bar's start
    // turns light (gray above 0xB0) and its far end changes too, so the bar has filled along its
    // length.
    QVERIFY(splash.progress() >= TSplashScreen::kSteps);
    QVERIFY(qGray(at(early)) > 0xB0);
    QVERIFY(at(late) != emptyLate);
    // The picture is kept in the run's state folder for inspection.
    splash.grab().save(qEnvironmentVariable("VDESK_STATE") + QStringLiteral("/splash.png"));
}

void StartupTest::resetRestartsWithoutWritingTheOldSettingsBack()
{
    QTemporaryDir run;
    const QString lockPath = run.filePath(QStringLiteral("Mirovex-test.lock"));
    platform::SingleInstance lock;
    // This copy holds the single-instance lock, as the real program would.
    QCOMPARE(lock.acquire(lockPath), platform::SingleInstance::Outcome::First);
    write({{"Display Options", QStringLiteral("1")}, {"ProsojenBar", QStringLiteral("1")}});
    // A grid settings file that the reset is expected to delete along with the main one.
    QFile grid(settingsPath(QStringLiteral("MirovexGR.cfg")));
    QVERIFY(grid.open(QIODevice::WriteOnly));
    grid.write("[Options]\n");
    grid.close();

    m_start = std::make_unique<StartController>(&lock, nullptr);
    int exits = 0, starts = 0;
    bool lockFreeAtStart = false;
    connect(m_start.get(), &StartController::exitRequested, this, [&] { ++exits; });
    // Stands in for launching a new copy. It records whether the lock was already free at that
    // moment; if not, the new copy would see AlreadyRunning.
    m_start->setStarter([&] {
        ++starts;
        platform::SingleInstance probe;
        lockFreeAtStart = probe.acquire(lockPath) == platform::SingleInstance::Outcome::First;
        return true;
    });
    // The first Yes confirms the reset, the second accepts the restart; the two texts are checked
    // below.
    m_answers = {QMessageBox::Yes, QMessageBox::Yes};
    m_start->resetAllSettings();
    QCOMPARE(m_dialogs, (QStringList{QStringLiteral("All settings will be reset to defaults. Do you want to continue?"),
                                     QStringLiteral("You must restart Mirovex to apply those settings.")}));
    QVERIFY(!QFile::exists(settings::mainFilePath()));
    QVERIFY(!grid.exists());
    QCOMPARE(starts, 1);
    QVERIFY2(lockFreeAtStart, "the fresh copy would find the lock held");
    QCOMPARE(exits, 1);
    // Leaving now writes nothing back.
    m_start->exitOrderly();
    // After a reset that restarts, leaving saves nothing, so the deleted file stays deleted.
    QCOMPARE(m_start->saves(), 0);
    QVERIFY(!QFile::exists(settings::mainFilePath()));
}

void StartupTest::resetDeclinedOrNotRestarted()
{
    write({{"ProsojenBar", QStringLiteral("1")}});
    m_start = std::make_unique<StartController>(nullptr, nullptr);
    int starts = 0;
    // The comma operator counts the call, then returns true.
    m_start->setStarter([&] { return ++starts, true; });
    // Declining the confirmation shows only that one box and keeps the file.
    m_answers = {QMessageBox::No};
    m_start->resetAllSettings();
    QCOMPARE(m_dialogs.size(), 1);
    QVERIFY(QFile::exists(settings::mainFilePath()));

    // Reset, but no restart: start with the system is switched off.
    QVERIFY(platform::turnStartWithSystemOn(QCoreApplication::applicationFilePath()));
    m_dialogs.clear();
    // Yes to the reset, No to the restart. The settings are gone, start with the system is
    // switched off, and the starter is never called.
    m_answers = {QMessageBox::Yes, QMessageBox::No};
    m_start->resetAllSettings();
    QCOMPARE(m_dialogs.size(), 2);
    QVERIFY(!QFile::exists(settings::mainFilePath()));
    QVERIFY(!platform::isStartWithSystemOn());
    QCOMPARE(starts, 0);
}

void StartupTest::resetWhoseRestartFailsKeepsRunning()
{
    QTemporaryDir run;
    const QString lockPath = run.filePath(QStringLiteral("Mirovex-test.lock"));
    platform::SingleInstance lock;
    QCOMPARE(lock.acquire(lockPath), platform::SingleInstance::Outcome::First);
    m_start = std::make_unique<StartController>(&lock, nullptr);
    int exits = 0;
    connect(m_start.get(), &StartController::exitRequested, this, [&] { ++exits; });
    // A starter that reports failure leads to a third box, answered Ok.
    m_start->setStarter([] { return false; });
    m_answers = {QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Ok};
    m_start->resetAllSettings();
    QCOMPARE(m_dialogs.size(), 3);
    QVERIFY2(m_dialogs.last().contains(QStringLiteral("could not be started again")), qPrintable(m_dialogs.last()));
    // A failed restart must not end this copy.
    QCOMPARE(exits, 0);
    // Still the one running copy.
    QVERIFY(lock.held());
    platform::SingleInstance probe;
    QCOMPARE(probe.acquire(lockPath), platform::SingleInstance::Outcome::AlreadyRunning);
}

// Captures go to the documents folder, made for them where the desktop has
// none. "Reset All Settings" deletes the settings and none of the pictures;
// "No" to the restart keeps the program on its settings, and the exit writes
// every one of them again.
void StartupTest::resetKeepsPicturesAndNoWritesEverySettingAgain()
{
    const QString documents = QDir::homePath() + QStringLiteral("/Documents/");
    // Removing the folder makes the capture window create it.
    QDir(documents).removeRecursively();
    write({{"Display Options", QStringLiteral("1")}, {"opPikaValue", QStringLiteral("300")},
           {"ImgCounter", QStringLiteral("42")}, {"CbBeep", QStringLiteral("1")}});
    QFile hot(settingsPath(QStringLiteral("MirovexHOT.cfg")));
    QVERIFY(hot.open(QIODevice::WriteOnly));
    hot.write("[Options]\nHotKey2=Ctrl+Alt+R\n");
    hot.close();
    m_start = std::make_unique<StartController>(nullptr, nullptr);
    TFsave& capture = m_start->captureWindow();
    // The folder is shown with a trailing slash.
    QCOMPARE(capture.folderEdit()->text(), documents);
    QVERIFY(QFileInfo(documents).isDir());
    MirrorController& mirror = m_start->mirror();
    mirror.chooseDesktop();
    // Captures need a shown frame, so the mirror must be running first.
    QVERIFY(waitUntil([&] { return mirror.target().isVisible() && mirror.frameLoop().framesShown() > 0; }, 8000));
    QSignalSpy captured(&capture, &TFsave::captured);
    capture.captureNow();
    capture.captureNow();
    // Each captureNow emits one captured signal with the file path as its first argument.
    QTRY_COMPARE_WITH_TIMEOUT(captured.count(), 2, 10000);
    const QStringList pictures{captured[0][0].toString(), captured[1][0].toString(), settingsPath(QStringLiteral("image7.jpg"))};
    QVERIFY2(pictures[0].startsWith(documents) && pictures[1].startsWith(documents), qPrintable(pictures.join(' ')));
    // The counter after the two captures, which the exit must write back in place of the stored
    // 42.
    const int counter = capture.counter();
    // One in the settings folder too, where an image folder once stored
    // may have put it.
    QVERIFY(QFile::copy(pictures[0], pictures[2]));

    // Yes to the reset, No to the restart: the program keeps running on what it has.
    m_answers = {QMessageBox::Yes, QMessageBox::No};
    m_start->resetAllSettings();
    QVERIFY(!QFile::exists(settings::mainFilePath()));
    // The hot-key file is deleted by the reset along with the main file.
    QVERIFY(!hot.exists());
    for (const QString& path : pictures)
        QVERIFY2(!picture::readPictureFile(path).isNull(), qPrintable(path));
    // The running program keeps what it had.
    QCOMPARE(SettingsFile(settings::mainFilePath()).read(settings::key::opPikaValue), 300);

    m_start->exitOrderly();
    // Destroying the controller before reading makes these checks reflect the file as written.
    m_start.reset(); // the disk from here on, not the program's copy
    const SettingsFile f(settings::mainFilePath());
    // Each key-table entry is a variant of key types, all of which carry a section and a key.
    // Every one must be present in the file again.
    for (const settings::AnyKey& any : settings::keyTable())
        std::visit([&](const auto& k) { QVERIFY2(f.raw(k.section, k.key), k.key); }, any);
    QCOMPARE(f.read(settings::key::opPikaValue), 300);
    QCOMPARE(f.read(settings::key::imgCounter), counter);
    QVERIFY(f.read(settings::key::cbBeep));
    QVERIFY(f.read(settings::key::displayOptions));
    // The exit writes the hot-key file again as well, with the binding it held before the reset.
    QCOMPARE(SettingsFile(hot.fileName()).readString("Options", "HotKey2", {}), QStringLiteral("Ctrl+Alt+R"));
    for (const QString& path : pictures)
        QVERIFY(QFile::remove(path));
}

// Last: every settings file the windows above wrote has a name a reset removes.
void StartupTest::leavesOnlyOurSettingsFiles()
{
    // Declared last, so QtTest runs it after every other slot.
    const QStringList foreign = test::foreignSettingsFiles();
    QVERIFY2(foreign.isEmpty(), qPrintable(foreign.join(QLatin1Char(' '))));
}

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
