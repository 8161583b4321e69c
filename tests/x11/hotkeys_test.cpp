// Hotkeys on a real desktop: keys from a prepared "MirovexHOT.cfg" pressed
// with xdotool while another program's window has the focus, keys another
// client holds, keys swapped in the editor, keys recorded in its fields, and
// the printed list as a PDF. Runs under tests/desktop/vdesk.

#include "display/capture/capturewindow.h"
#include "display/shell/hotkeyeditor.h"
#include "display/shell/hotkeyservice.h"
#include "display/settings/hotkeyslots.h"
#include "display/shell/mainform.h"
#include "display/settings/mirovexsettings.h"
#include "display/engine/mirrorcontroller.h"
#include "common/settings/settingsfolder.h"
#include "display/shell/startcontroller.h"
#include "display/shell/traymenu.h"
#include "tests/support/otherclient.h"
#include "tests/support/desktop.h"
#include "tests/support/settingsfiles.h"
#include "tests/support/xreadback.h"
#include "common/ui/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QDialog>
#include <QFile>
#include <QMessageBox>
#include <QPrinter>
#include <QProcess>
#include <QScopeGuard>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <cstdlib>

using namespace mirovex;
using mirovex::hotkeys::Slot;
using mirovex::test::waitUntil;
using mirovex::test::xdotool;

using mirovex::test::OtherClient;

namespace {

// Answers every message box with OK and keeps what it said.
ui::ModalRunner saying(QStringList& said)
{
    // The lambda keeps a reference to `said`, so that list must outlive the runner. Each dialog is
    // answered Ok, but only a QMessageBox adds its text to the list.
    return [&said](QDialog& d) {
        if (auto* box = qobject_cast<QMessageBox*>(&d))
            said << box->text();
        return int(QMessageBox::Ok);
    };
}

// `--clearmodifiers` makes xdotool lift any modifiers still down before it sends the chord, so
// exactly the given keys are pressed. The bool lets callers wrap each press in QVERIFY.
bool press(const QString& keys) { return xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys}); }

} // namespace

// QtTest runs the private slots in the order they are declared, and the checks below depend on
// that order.
class HotkeysTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void keysFromTheFileRunTheirCommandsFromAnotherWindow();
    // The `_data` rows make QtTest run everyKindOfKeyFires once per row, with `text` and `keys`
    // fetched in each run.
    void everyKindOfKeyFires_data();
    void everyKindOfKeyFires();
    void aKeyAnotherProgramHoldsIsMarkedAndFiresNothing();
    void theFirstOfTwoSlotsWithOneKeyKeepsIt();
    void swappedKeysBothWorkAfterConfirm();
    void clearedFieldIsWrittenEmptyAndStaysWithoutKey();
    void theFieldRecordsTheKeyNotTheCharacter();
    void keysAreRefusedWhileADialogIsOpen();
    void aHeldFocusKeyRepeatsAndIsWrittenOnceItStops();
    void keysFollowAChangeOfLayout();
    void theCaptureKeyWorksOnlyWhileArmed();
    void printedListIsAPdfWithBothPrograms();
    void printCancelledPrintsNothing();

    // This slot is declared last so it sees every settings file the earlier tests left behind.
    void leavesOnlyOurSettingsFiles();
private:
    void writeKeys(const QList<std::pair<const char*, const char*>>& keys);
    void start();
    void focusOtherWindow();
    // Only valid after start() has created m_start; every test calls start() before it uses this.
    HotkeyService& service() { return m_start->hotkeys(); }

    // A new controller is built per test by start() and destroyed in cleanup(), so each test reads
    // the files that init() and the test itself wrote.
    std::unique_ptr<StartController> m_start;
    // The helper process runs for the whole test case. Its window is the one focusOtherWindow()
    // activates, so presses reach another client.
    QProcess m_other;
    // The window id parsed from the helper's first output line; 0 means it could not be read.
    quint32 m_otherId = 0;
    // The per-test answer to modal dialogs. When it is null, the runner installed in initTestCase
    // rejects every dialog, so no dialog can block a test.
    ui::ModalRunner m_runner;
};

void HotkeysTest::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("VDESK_LAYOUT"), "run this under tests/desktop/vdesk");
    // The lambda reads m_runner at call time, so a test can swap or clear it later without
    // installing a new runner.
    ui::setModalRunner([this](QDialog& d) { return m_runner ? m_runner(d) : int(QDialog::Rejected); });
    m_other.start(QCoreApplication::applicationDirPath() + QStringLiteral("/test_windows"),
                  {QStringLiteral("Other program|300,200,400,300|#406080")});
    QVERIFY(m_other.waitForStarted(5000));
    // canReadLine becomes true only once the helper has written a complete line to stdout.
    QVERIFY(waitUntil([&] { return m_other.canReadLine(); }, 10000));
    // The first space-separated field is taken as the X window id. toUInt yields 0 for text that
    // is not a number, and the next check catches that.
    m_otherId = QString::fromLocal8Bit(m_other.readLine()).section(QLatin1Char(' '), 0, 0).toUInt();
    QVERIFY(m_otherId != 0);
}

void HotkeysTest::init()
{
    // The main, hotkey and annotation files are all removed, so a test sees only the defaults plus
    // the keys it writes itself.
    QFile::remove(settings::mainFilePath());
    QFile::remove(hotkeys::filePath());
    QFile::remove(settingsPath(hotkeys::kAnnotationHotkeyFile));
    // Starting Desktop must not also run it: run/stop is a command of its own.
    writeSetting(settings::mainFilePath(), settings::key::samozagon, false);
    // Clearing the runner here keeps one test's dialog handling from leaking into the next.
    m_runner = nullptr;
}

void HotkeysTest::cleanup() { m_start.reset(); }

void HotkeysTest::writeKeys(const QList<std::pair<const char*, const char*>>& keys)
{
    // Each pair becomes a text value under section "Options"; the later keys in the list are
    // written after the earlier ones.
    SettingsEdit e(hotkeys::filePath());
    for (const auto& [key, value] : keys)
        e.setString("Options", key, QString::fromLatin1(value));
    QVERIFY(e.commit());
}

void HotkeysTest::start()
{
    m_start = std::make_unique<StartController>(nullptr, nullptr);
    // Tests write their files before calling start(). clearedFieldIsWrittenEmptyAndStaysWithoutKey
    // calls it again after a reset to check what is read back.
    m_start->firstActivation();
}

void HotkeysTest::focusOtherWindow()
{
    // With `--sync`, xdotool returns only once the window is active.
    QVERIFY(xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(m_otherId)}));
    // The wait ends when no window of this application is active. After that, only a global grab
    // can catch a key press.
    QVERIFY(QApplication::activeWindow() == nullptr || waitUntil([] { return QApplication::activeWindow() == nullptr; }, 5000));
}

void HotkeysTest::keysFromTheFileRunTheirCommandsFromAnotherWindow()
{
    // "Ctrl+Num +" is the file's text for the keypad plus, pressed below as ctrl+KP_Add.
    writeKeys({{"HotKey101", "Ctrl+Alt+D"},
               {"HotKey2", "Ctrl+Alt+R"},
               {"HotKey302", "Shift+Ctrl+H"},
               {"HotKey1x2", "Ctrl+Alt+T"},
               {"HotKey7", "Ctrl+Num +"},
               {"HotKey10", "Ctrl+Alt+W"}});
    start();
    MirrorController& m = m_start->mirror();
    focusOtherWindow();

    QVERIFY(press(QStringLiteral("ctrl+alt+d")));
    // Choosing Desktop must only select the source; running stays off because init() wrote the
    // start setting as false.
    QVERIFY(waitUntil([&] { return m.session().source() == SourceKind::Desktop; }, 5000));
    QVERIFY(!m.session().running());
    QVERIFY(press(QStringLiteral("ctrl+alt+r")));
    QVERIFY(waitUntil([&] { return m.session().running(); }, 5000));

    QVERIFY(!m.cursorStyle().hidden);
    QVERIFY(press(QStringLiteral("shift+ctrl+h")));
    QVERIFY(waitUntil([&] { return m.cursorStyle().hidden; }, 5000));

    // Transparency is compared with its starting value, since the test never sets that value.
    const bool transparent = m_start->toolbar().transparent();
    QVERIFY(press(QStringLiteral("ctrl+alt+t")));
    QVERIFY(waitUntil([&] { return m_start->toolbar().transparent() != transparent; }, 5000));

    // This slot's effect is not observed directly, so the command counter is used instead; exactly
    // one more means one press ran one command.
    const int before = service().commandsRun();
    QVERIFY(press(QStringLiteral("ctrl+KP_Add")));
    QVERIFY(waitUntil([&] { return service().commandsRun() == before + 1; }, 5000));

    // With CapsLock and with NumLock on, the keys still work.
    for (const char* lock : {"Caps_Lock", "Num_Lock"}) {
        // Each pass flips running relative to its current state, so the two passes don't need to
        // know the state left by the other.
        const bool running = m.session().running();
        QVERIFY(press(QLatin1String(lock)));
        QVERIFY(press(QStringLiteral("ctrl+alt+r")));
        QVERIFY2(waitUntil([&] { return m.session().running() != running; }, 5000), lock);
        // The lock key is pressed again to turn the lock off, so later presses and tests run with
        // no lock on.
        QVERIFY(press(QLatin1String(lock)));
    }

    // The mouse lock's key holds the pointer and lets it go.
    QCOMPARE(hotkey::toText(service().keys()[std::size_t(Slot::LockMouse)]), QStringLiteral("Ctrl+Alt+W"));
    // The status is read before the presses, so a failed grab shows up as a status instead of as a
    // timeout.
    QCOMPARE(service().status(Slot::LockMouse), hotkey::Status::Registered);
    QVERIFY(press(QStringLiteral("ctrl+alt+w")));
    // The same key locks the pointer and then releases it.
    QVERIFY(waitUntil([&] { return m_start->tray().mouseLocked(); }, 5000));
    QVERIFY(press(QStringLiteral("ctrl+alt+w")));
    QVERIFY(waitUntil([&] { return !m_start->tray().mouseLocked(); }, 5000));
}

void HotkeysTest::everyKindOfKeyFires_data()
{
    // `text` is the form written to the file; `keys` is the xdotool keysym chord for the same key.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("keys");
    QTest::newRow("letter") << "Ctrl+Alt+Q" << "ctrl+alt+q";
    QTest::newRow("shifted digit") << "Shift+Ctrl+1" << "shift+ctrl+1";
    QTest::newRow("function key") << "Alt+F5" << "alt+F5";
    QTest::newRow("all three") << "Shift+Ctrl+Alt+F12" << "shift+ctrl+alt+F12";
    // The file's names and the X keysyms differ here and in the rows below: PgDn is Next, Enter is
    // Return, BkSp is BackSpace, "=" is equal and "Num 5" is KP_5.
    QTest::newRow("page down") << "Ctrl+Alt+PgDn" << "ctrl+alt+Next";
    QTest::newRow("enter") << "Ctrl+Enter" << "ctrl+Return";
    QTest::newRow("space") << "Shift+Ctrl+Space" << "shift+ctrl+space";
    QTest::newRow("backspace") << "Ctrl+Alt+BkSp" << "ctrl+alt+BackSpace";
    QTest::newRow("punctuation") << "Ctrl+Alt+=" << "ctrl+alt+equal";
    QTest::newRow("keypad digit") << "Ctrl+Num 5" << "ctrl+KP_5";
    QTest::newRow("tab") << "Ctrl+Tab" << "ctrl+Tab";
    QTest::newRow("arrow") << "Shift+Alt+Left" << "shift+alt+Left";
    QTest::newRow("no modifier") << "F9" << "F9";
}

void HotkeysTest::everyKindOfKeyFires()
{
    QFETCH(QString, text);
    QFETCH(QString, keys);
    // Every row binds HotKey302, which is the HideCursor slot checked below. The temporary behind
    // qPrintable stays alive until writeKeys returns, because both are in the same full
    // expression.
    writeKeys({{"HotKey302", qPrintable(text)}});
    start();
    QCOMPARE(service().status(Slot::HideCursor), hotkey::Status::Registered);
    focusOtherWindow();
    QVERIFY(press(keys));
    QVERIFY(waitUntil([&] { return m_start->mirror().cursorStyle().hidden; }, 5000));
    // Exactly 1: a single press must not fire twice.
    QCOMPARE(service().commandsRun(), 1);
}

void HotkeysTest::aKeyAnotherProgramHoldsIsMarkedAndFiresNothing()
{
    OtherClient other;
    // Only with CapsLock on: our grab without it succeeds at first, and must
    // be given back with the rest.
    QVERIFY(other.grab('k', XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_LOCK));
    // Ctrl+Alt+K collides with the other client's grab, while Ctrl+Alt+H is free and serves as a
    // marker.
    writeKeys({{"HotKey2", "Ctrl+Alt+K"}, {"HotKey302", "Ctrl+Alt+H"}});
    start();
    QCOMPARE(service().status(Slot::RunStop), hotkey::Status::TakenByProgram);
    QCOMPARE(m_start->hotkeyEditor().statusText(Slot::RunStop), QStringLiteral("in use by another program"));
    // A key that registered has no status text.
    QCOMPARE(m_start->hotkeyEditor().statusText(Slot::HideCursor), QString());
    // Nothing of the set is kept: the other program can have the rest.
    QVERIFY(other.grab('k', XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1));

    focusOtherWindow();
    // This press goes to the other client, so the RunStop command must not run.
    QVERIFY(press(QStringLiteral("ctrl+alt+k")));
    // Keys are handled in order: once the later one has run, the first would have.
    QVERIFY(press(QStringLiteral("ctrl+alt+h")));
    QVERIFY(waitUntil([&] { return m_start->mirror().cursorStyle().hidden; }, 5000));
    // One command, the hide-cursor one, confirms the earlier Ctrl+Alt+K press ran nothing.
    QCOMPARE(service().commandsRun(), 1);
    QVERIFY(!m_start->mirror().session().running());
}

void HotkeysTest::theFirstOfTwoSlotsWithOneKeyKeepsIt()
{
    // Both slots get the same key. The test expects the TransparentBar slot to keep it and
    // HideCursor to be marked as taken.
    writeKeys({{"HotKey1x2", "Ctrl+Alt+J"}, {"HotKey302", "Ctrl+Alt+J"}});
    start();
    QCOMPARE(service().status(Slot::TransparentBar), hotkey::Status::Registered);
    QCOMPARE(service().status(Slot::HideCursor), hotkey::Status::TakenBySlot);
    // The status text names the slot that holds the key, in quotes.
    QCOMPARE(m_start->hotkeyEditor().statusText(Slot::HideCursor), QStringLiteral("already used by \"Transparent Toolbar\""));
    const bool transparent = m_start->toolbar().transparent();
    focusOtherWindow();
    QVERIFY(press(QStringLiteral("ctrl+alt+j")));
    QVERIFY(waitUntil([&] { return m_start->toolbar().transparent() != transparent; }, 5000));
    QCOMPARE(service().commandsRun(), 1);
    // The cursor is not hidden, so the key ran only the winning slot's command.
    QVERIFY(!m_start->mirror().cursorStyle().hidden);
}

void HotkeysTest::swappedKeysBothWorkAfterConfirm()
{
    writeKeys({{"HotKey1x2", "Ctrl+Alt+1"}, {"HotKey302", "Ctrl+Alt+2"}});
    start();
    THotkeyEditor& editor = m_start->hotkeyEditor();
    // The keys are swapped in the fields only. Each new key is still registered to the other slot
    // until confirm applies both together.
    editor.field(Slot::TransparentBar)->setShortcut(hotkey::parse(QStringLiteral("Ctrl+Alt+2")));
    editor.field(Slot::HideCursor)->setShortcut(hotkey::parse(QStringLiteral("Ctrl+Alt+1")));
    editor.confirmButton()->click();
    // The statuses are checked right after the click, so confirm applies the keys before it
    // returns.
    QCOMPARE(service().status(Slot::TransparentBar), hotkey::Status::Registered);
    QCOMPARE(service().status(Slot::HideCursor), hotkey::Status::Registered);
    // The file is read back from disk, which checks that the swap was written and not only
    // applied.
    const SettingsFile file(hotkeys::filePath());
    QCOMPARE(file.raw("Options", "HotKey1x2"), QStringLiteral("Ctrl+Alt+2"));
    QCOMPARE(file.raw("Options", "HotKey302"), QStringLiteral("Ctrl+Alt+1"));

    const bool transparent = m_start->toolbar().transparent();
    focusOtherWindow();
    QVERIFY(press(QStringLiteral("ctrl+alt+1")));
    QVERIFY(waitUntil([&] { return m_start->mirror().cursorStyle().hidden; }, 5000));
    QVERIFY(press(QStringLiteral("ctrl+alt+2")));
    QVERIFY(waitUntil([&] { return m_start->toolbar().transparent() != transparent; }, 5000));
    QCOMPARE(service().commandsRun(), 2);
}

void HotkeysTest::clearedFieldIsWrittenEmptyAndStaysWithoutKey()
{
    writeKeys({{"HotKey302", "Ctrl+Alt+H"}});
    start();
    // std::nullopt empties the field.
    m_start->hotkeyEditor().field(Slot::HideCursor)->setShortcut(std::nullopt);
    m_start->hotkeyEditor().confirm();
    // raw() gives an optional. Comparing it with an empty QString passes only if the key is
    // present with an empty value, so a removed key would fail this check.
    QCOMPARE(SettingsFile(hotkeys::filePath()).raw("Options", "HotKey302"), QString());
    QCOMPARE(service().status(Slot::HideCursor), hotkey::Status::NoKey);
    // Given back at once: another program can take it.
    OtherClient other;
    // This grab succeeds only if the service released Ctrl+Alt+H as soon as the slot was cleared.
    QVERIFY(other.grab('h', XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1));
    // And after a restart the slot still has no key.
    m_start.reset();
    start();
    QVERIFY(!service().keys()[std::size_t(Slot::HideCursor)].has_value());
    // An empty slot is shown as "None".
    QCOMPARE(m_start->hotkeyEditor().field(Slot::HideCursor)->text(), QStringLiteral("None"));
}

void HotkeysTest::theFieldRecordsTheKeyNotTheCharacter()
{
    writeKeys({{"HotKey302", "Ctrl+Alt+H"}});
    start();
    m_start->showHotkeyEditor();
    THotkeyEditor& editor = m_start->hotkeyEditor();
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    // The Desktop slot's field does the recording; HideCursor's key serves as the test key.
    auto* field = editor.field(Slot::Desktop);
    field->setFocus();
    QVERIFY(waitUntil([&] { return field->hasFocus(); }, 5000));
    // While a field records, our own keys are recorded, not run.
    QCOMPARE(service().status(Slot::HideCursor), hotkey::Status::Suspended);
    QVERIFY(press(QStringLiteral("ctrl+alt+h")));
    QVERIFY(waitUntil([&] { return field->text() == QLatin1String("Ctrl+Alt+H"); }, 5000));
    // Shift+1 must be recorded as the key with Shift, not as the shifted character. On failure the
    // message shows what the field holds.
    QVERIFY(press(QStringLiteral("shift+ctrl+1")));
    QVERIFY2(waitUntil([&] { return field->text() == QLatin1String("Shift+Ctrl+1"); }, 5000), qPrintable(field->text()));
    // Shift+Tab is recorded and does not move focus out of the field.
    QVERIFY(press(QStringLiteral("shift+Tab")));
    QVERIFY2(waitUntil([&] { return field->text() == QLatin1String("Shift+Tab"); }, 5000), qPrintable(field->text()));
    // A key outside the table leaves the field as it was.
    QVERIFY(press(QStringLiteral("Caps_Lock")));
    QVERIFY(press(QStringLiteral("Caps_Lock")));
    QVERIFY(press(QStringLiteral("ctrl+Num_Lock")));
    QVERIFY(press(QStringLiteral("ctrl+Num_Lock")));
    // The final chord shows the field still records after the ignored keys.
    QVERIFY(press(QStringLiteral("ctrl+alt+Next")));
    QVERIFY(waitUntil([&] { return field->text() == QLatin1String("Ctrl+Alt+PgDn"); }, 5000));
    // Nothing ran while recording: no command counted and the cursor still visible.
    QCOMPARE(service().commandsRun(), 0);
    QVERIFY(!m_start->mirror().cursorStyle().hidden);

    // Hiding the editor lifts the suspension. The check waits because the change is not required
    // to happen at once.
    editor.hide();
    QVERIFY(waitUntil([&] { return service().status(Slot::HideCursor) == hotkey::Status::Registered; }, 5000));
    focusOtherWindow();
    QVERIFY(press(QStringLiteral("ctrl+alt+h")));
    QVERIFY(waitUntil([&] { return m_start->mirror().cursorStyle().hidden; }, 5000));
}

void HotkeysTest::keysAreRefusedWhileADialogIsOpen()
{
    writeKeys({{"HotKey302", "Ctrl+Alt+H"}, {"HotKey1x2", "Ctrl+Alt+T"}});
    start();
    focusOtherWindow();
    bool pressedInside = false;
    bool inside = false;
    // The runner is called while printHotkeys waits on its modal dialog, so the press happens
    // while the dialog is open.
    m_runner = [&](QDialog&) {
        // Other dialogs (the start-up hints) that open meanwhile just close.
        if (inside)
            return int(QDialog::Rejected);
        inside = true;
        // pressesRefused counts presses that were dropped because a dialog was open.
        const int before = service().pressesRefused();
        // Both must hold: the press was sent, and it was refused rather than run.
        pressedInside = press(QStringLiteral("ctrl+alt+h")) &&
                        waitUntil([&] { return service().pressesRefused() > before; }, 5000);
        inside = false;
        // Rejected cancels the print dialog.
        return int(QDialog::Rejected);
    };
    // The print dialog is the modal dialog here; cancelled, it prints nothing.
    m_start->hotkeyEditor().printHotkeys();
    QVERIFY(pressedInside);
    // The runner is cleared before the next press, so that press is made with no dialog open.
    m_runner = nullptr;
    const bool transparent = m_start->toolbar().transparent();
    QVERIFY(press(QStringLiteral("ctrl+alt+t")));
    QVERIFY(waitUntil([&] { return m_start->toolbar().transparent() != transparent; }, 5000));
    // One command and a visible cursor show the refused press did not run later either.
    QCOMPARE(service().commandsRun(), 1);
    QVERIFY(!m_start->mirror().cursorStyle().hidden);
}

void HotkeysTest::aHeldFocusKeyRepeatsAndIsWrittenOnceItStops()
{
    // The HotKey8 slot is expected to move the focus position down, and HotKey302 is the toggle
    // used at the end.
    writeKeys({{"HotKey8", "Ctrl+Alt+Down"}, {"HotKey302", "Ctrl+Alt+H"}});
    start();
    MirrorController& m = m_start->mirror();
    const int before = m.focusPosition();
    // On the disk, not the program's copy.
    const auto stored = [] {
        QFile f(settings::mainFilePath());
        // A file that is missing or unreadable parses from empty bytes and gives no value.
        return SettingsFile::fromBytes(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray()).raw("Options", "opKrizValue");
    };
    QVERIFY(!stored().has_value());
    focusOtherWindow();
    // A keydown with no keyup leaves the key held, so the server's autorepeat sends it again and
    // again.
    QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+alt+Down")}));
    // If a QVERIFY returns early, this guard still releases the key, so later tests don't start
    // with it held.
    auto release = qScopeGuard([] { xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl+alt+Down")}); });
    // The server repeats a held key: the focus goes on shrinking...
    QVERIFY(waitUntil([&] { return service().commandsRun() >= 4; }, 5000));
    QVERIFY(m.focusPosition() < before);
    // ...and nothing is written while the key is down.
    QVERIFY(!stored().has_value());
    // The guard is dismissed so the keyup is sent once and its result is checked.
    release.dismiss();
    QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl+alt+Down")}));
    QVERIFY(waitUntil([&] { return stored().has_value(); }, 5000));
    QCOMPARE(*stored(), QString::number(m.focusPosition()));
    // Each command lowers the position by 25, never below 25. For example, before=300 with 5
    // commands gives max(25, 175) = 175, and before=100 with 5 commands gives 25. Only Down
    // commands have run so far, so the counter is the number of steps.
    QCOMPARE(m.focusPosition(), std::max(25, before - 25 * service().commandsRun()));

    // A toggle runs once however long its key is held.
    const int run = service().commandsRun();
    QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+alt+h")}));
    // The key is held long enough for repeats to happen, as they did above.
    QTest::qWait(1200);
    QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl+alt+h")}));
    QVERIFY(waitUntil([&] { return service().commandsRun() > run; }, 5000));
    // This short wait lets late repeat commands arrive before the exact count is checked.
    QTest::qWait(200);
    QCOMPARE(service().commandsRun(), run + 1);
    QVERIFY(m.cursorStyle().hidden);
}

void HotkeysTest::keysFollowAChangeOfLayout()
{
    // On a German keyboard Z and Y trade places: the key named Z moves.
    writeKeys({{"HotKey302", "Ctrl+Alt+Z"}});
    start();
    QProcess layout;
    // setxkbmap switches the X server's keyboard layout; the test stops if this fails.
    layout.start(QStringLiteral("setxkbmap"), {QStringLiteral("de")});
    QVERIFY(layout.waitForFinished(10000) && layout.exitCode() == 0);
    // The guard puts the US layout back even when the test fails.
    const auto restore = qScopeGuard([] { QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("us")}); });
    // xdotool presses the key that types z on the layout now in use.
    focusOtherWindow();
    // Pressing is retried for up to 10 s, and each try waits 500 ms for the cursor to hide, since
    // the service may need time to follow the new layout.
    QVERIFY(waitUntil([&] {
        if (!press(QStringLiteral("ctrl+alt+z")))
            return false;
        return waitUntil([&] { return m_start->mirror().cursorStyle().hidden; }, 500);
    }, 10000));
    // The slot is still registered after the layout change.
    QCOMPARE(service().status(Slot::HideCursor), hotkey::Status::Registered);
}

void HotkeysTest::theCaptureKeyWorksOnlyWhileArmed()
{
    // No keys are written; the capture key comes from the capture window alone.
    start();
    MirrorController& m = m_start->mirror();
    m.chooseDesktop();
    m.session().start();
    // Capture is exercised while Desktop mirroring runs and its target is visible.
    QVERIFY(waitUntil([&] { return m.target().isVisible(); }, 5000));
    TFsave& capture = m_start->captureWindow();
    QTemporaryDir dir;
    capture.folderEdit()->setText(dir.path() + QLatin1Char('/'));
    // files() waits for pending writes before listing, so the count is stable.
    const auto files = [&] {
        capture.waitForWrites();
        return QDir(dir.path()).entryList(QDir::Files);
    };
    QStringList said;
    m_runner = saying(said);

    // A key another program holds is refused with the reason, and not armed.
    OtherClient other;
    QVERIFY(other.grab('k', XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1));
    capture.show();
    capture.shortcutEdit()->setShortcut(hotkey::parse(QStringLiteral("Ctrl+Alt+K")));
    // Arming with a key that is held elsewhere must fail and explain why through a message box.
    capture.startOrStop();
    QVERIFY(!capture.armed());
    QCOMPARE(said, QStringList{QStringLiteral("The shortcut Ctrl+Alt+K cannot be used: in use by another program.")});
    // A refused key leaves the service with no capture key.
    QCOMPARE(service().captureStatus(), hotkey::Status::NoKey);

    capture.shortcutEdit()->setShortcut(hotkey::parse(QStringLiteral("Ctrl+Alt+C")));
    capture.startOrStop();
    QVERIFY(capture.armed());
    focusOtherWindow();
    QVERIFY(press(QStringLiteral("ctrl+alt+c")));
    // One press writes exactly one file.
    QVERIFY(waitUntil([&] { return files().size() == 1; }, 5000));

    // Stopped: the key is given back to the desktop.
    capture.startOrStop();
    QVERIFY(!capture.armed());
    QCOMPARE(service().captureStatus(), hotkey::Status::NoKey);
    // The grab succeeds only because stopping released Ctrl+Alt+C.
    QVERIFY(other.grab('c', XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1));
    // Still one file: no capture ran after stopping.
    QCOMPARE(files().size(), 1);
}

void HotkeysTest::printedListIsAPdfWithBothPrograms()
{
    writeKeys({{"HotKey2", "Ctrl+Alt+R"}, {"HotKey1x1", "Shift+Ctrl+P"}});
    SettingsEdit annotation(settingsPath(hotkeys::kAnnotationHotkeyFile));
    // The annotation file gets one valid key and one junk value, and printing must get through
    // both.
    QVERIFY(annotation.setString("Options", "HotKey6", QStringLiteral("Ctrl+Alt+P")).setString("Options", "HotKey18", QStringLiteral("junk")).commit());
    start();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("hotkeys.pdf"));
    // The chooser stands in for the print dialog and returns a PDF printer writing into the
    // temporary folder.
    m_start->hotkeyEditor().setPrinterChooser([&] {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf);
        return p;
    });
    m_start->hotkeyEditor().printButton()->click();
    // The file exists right after the click, so printing finishes synchronously.
    QVERIFY(QFile::exists(pdf));

    QProcess text;
    // With "-" as the output, pdftotext writes the text to stdout, where it is read.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(20000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    // These cover both lists' titles, keyed and unkeyed entries, a section line and the last
    // entry. simplified() collapses the spacing that -layout adds between label and key.
    for (const char* want : {"Mirovex - Hotkeys", "Run / Stop : Ctrl+Alt+R", "Show Preview : Shift+Ctrl+P",
                             "Send to target display : None", "[ Quick Start showing ]", "Window Area : None",
                             "Mirovex - Vidizizu - Hotkeys", "Pen : Ctrl+Alt+P", "Desktop : None",
                             "Show Toolbar : None"})
        QVERIFY2(out.simplified().contains(QLatin1String(want)), want);
    // The list is longer than a page at 12 points: it goes on on the next.
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY(info.waitForFinished(20000));
    // The page count is the text after "Pages:" up to the line's end; for example, "Pages:
    // 3" gives "3".
    const QString pages = QString::fromUtf8(info.readAllStandardOutput()).section(QStringLiteral("Pages:"), 1).trimmed().section(QLatin1Char('\n'), 0, 0);
    QVERIFY2(pages.toInt() >= 2, qPrintable(pages));
    // The last line is on the last page, not cut off.
    QProcess last;
    // `-f` with no `-l` extracts from that page to the end, which is the last page only.
    last.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), pages, pdf, QStringLiteral("-")});
    QVERIFY(last.waitForFinished(20000));
    QVERIFY(QString::fromUtf8(last.readAllStandardOutput()).contains(QLatin1String("Show Toolbar :")));
}

void HotkeysTest::printCancelledPrintsNothing()
{
    start();
    int shown = 0;
    m_start->hotkeyEditor().setPrinterChooser([&] {
        ++shown;
        // A null printer means the choice was cancelled.
        return std::unique_ptr<QPrinter>();
    });
    m_start->hotkeyEditor().printHotkeys();
    // The chooser was asked exactly once.
    QCOMPARE(shown, 1);
    // A printer that cannot be opened is an error, said as such.
    QStringList said;
    m_runner = saying(said);
    m_start->hotkeyEditor().setPrinterChooser([] {
        auto p = std::make_unique<QPrinter>();
        p->setOutputFormat(QPrinter::PdfFormat);
        // The folder does not exist, so the printer cannot open its output file.
        p->setOutputFileName(QStringLiteral("/nonexistent-folder/x/hotkeys.pdf"));
        return p;
    });
    m_start->hotkeyEditor().printHotkeys();
    // The failure is reported through a message box, which `saying` records.
    QCOMPARE(said, QStringList{QStringLiteral("Error Printing text.")});
}

// Last: every settings file the windows above wrote has a name a reset removes.
void HotkeysTest::leavesOnlyOurSettingsFiles()
{
    const QStringList foreign = test::foreignSettingsFiles();
    // On failure, the message lists the unexpected file names separated by spaces.
    QVERIFY2(foreign.isEmpty(), qPrintable(foreign.join(QLatin1Char(' '))));
}

// QTEST_MAIN creates the application object and runs the slots in order.
QTEST_MAIN(HotkeysTest)
#include "hotkeys_test.moc"
