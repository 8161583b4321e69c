// The annotation program in one process on a real desktop: the board over
// the tray button's display, the link codes as the display program sends
// them (from another connection, as it would), dialogs rejected by the toggle
// code, the settings window and its hotkey, and the windows the window
// manager may not close.

#include "annotate/board/board.h"
#include "annotate/board/placement.h"
#include "annotate/settings/notelhotkeys.h"
#include "annotate/settings/notelsettings.h"
#include "annotate/settings/windowobjects.h"
#include "annotate/shell/annotateapp.h"
#include "tests/support/settingsfiles.h"
#include "annotate/board/selectionactions.h"
#include "common/ui/dialogs.h"
#include "common/picture/picturefile.h"
#include "annotate/shell/floatbar.h"
#include "annotate/shell/settingswindow.h"
#include "annotate/shell/traybutton.h"
#include "common/geometry/displays.h"
#include "common/settings/settingsfolder.h"
#include "platform/link.h"
#include "platform/monitors.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QTabWidget>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <future>

using namespace mirovex;
namespace lnk = platform::link;

namespace {
// The display program's send, from a thread of its own: our event loop must
// run to acknowledge.
std::future<lnk::SendResult> sendAsync(std::uint32_t window, lnk::Kind kind, std::uint32_t value,
                                        lnk::Role role = lnk::Role::AnnotationControl)
{
    // std::launch::async runs the send on a thread of its own. The main thread stays free to run
    // the event loop that receives the message and acknowledges it.
    return std::async(std::launch::async, [=] { return lnk::send(window, role, kind, value); });
}

lnk::SendResult waitFor(std::future<lnk::SendResult>& f)
{
    // Checks the future without blocking, spinning the event loop in 10 ms steps for up to 500
    // rounds, about five seconds. f.get() then blocks if the send has still not finished.
    for (int i = 0; i < 500 && f.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready; ++i)
        QTest::qWait(10);
    return f.get();
}

// QProcess::execute returns the exit code, or a negative value when xdotool could not run or
// crashed, so only a clean exit counts as success.
bool xdotool(const QStringList& args) { return QProcess::execute(QStringLiteral("xdotool"), args) == 0; }
} // namespace

// Qt runs the slots in the order they are declared against one shared app_. Each test relies on
// the window state and files the ones before it left.
class AnnotateTest : public QObject {
    Q_OBJECT
    std::unique_ptr<annotate::AnnotateApp> app_;
    // The control window's id, truncated to 32 bits as the link sends take it.
    std::uint32_t control_ = 0;

    // shown and putAway each need the toolbar and board to agree, so a half-hidden state satisfies
    // neither.
    bool shown() const { return app_->toolbar().isVisible() && app_->board().isVisible(); }
    bool putAway() const { return !app_->toolbar().isVisible() && !app_->board().isVisible(); }

private slots:
    void initTestCase()
    {
        QDir().mkpath(settingsFolder());
        QFile hot(settingsPath(notel::kHotkeyFile));
        QVERIFY(hot.open(QIODevice::WriteOnly));
        // Ctrl+Alt+T and Ctrl+Alt+S are the keys the hotkey tests press. HotKey19's odd value must
        // survive a later settings write unchanged, and HotKey6 is None.
        hot.write("[Options]\nHotKey16=Ctrl+Alt+T\nHotKey220=Ctrl+Alt+S\nHotKey19=kept as it was\nHotKey6=None\n");
        hot.close();
        // A desktop with no documents folder, as window-manager-only ones
        // often are.
        QVERIFY(!QFileInfo::exists(QDir::homePath() + QStringLiteral("/Documents")));
        // The application is built here, while the documents folder is still missing.
        app_ = std::make_unique<annotate::AnnotateApp>(std::nullopt, nullptr);
        // The id is read before finishStart so every later send can target the control window.
        control_ = std::uint32_t(app_->control().winId());
        app_->finishStart();
    }

    void startShowsBoardOverTheTrayButtonsDisplay()
    {
        // After start the board and toolbar show, while the tray button and the control window
        // stay hidden.
        QTRY_VERIFY_WITH_TIMEOUT(shown(), 10000);
        QVERIFY(!app_->trayButton().isVisible());
        QVERIFY(!app_->control().isVisible());
        QList<QRect> frames;
        QList<QRect> roots;
        for (const platform::Monitor& m : platform::monitors()) {
            frames << m.frame;
            roots << m.root;
        }
        // Takes a 32 by 32 square at the tray button's frame position and finds the monitor it
        // falls on. The board must fill that monitor's root rectangle.
        const int display = geometry::displayOf(QRect(app_->trayButton().framePos(), QSize(32, 32)), frames);
        QTRY_COMPARE_WITH_TIMEOUT(app_->board().geometry(), roots[display], 10000);
        // The toolbar opens at the tray button's frame position.
        QCOMPARE(app_->toolbar().framePos(), app_->trayButton().framePos());
        QCOMPARE(app_->board().windowTitle(), QStringLiteral("Mirovex Vidizizu"));
    }

    void toggleCodePutsAwayAndBringsBack()
    {
        QTRY_VERIFY_WITH_TIMEOUT(shown(), 10000);
        auto f = sendAsync(control_, lnk::Kind::Code, lnk::kToggle);
        // Acked only says the code was received. Putting away happens afterwards, so the check
        // retries.
        QCOMPARE(waitFor(f), lnk::SendResult::Acked);
        QTRY_VERIFY_WITH_TIMEOUT(putAway(), 10000);
        // With a tray the tray icon is the way back; without one the tray
        // button stays.
        QCOMPARE(app_->trayButton().isVisible(), !app_->hasTray());
        // The same toggle code brings the board back.
        f = sendAsync(control_, lnk::Kind::Code, lnk::kToggle);
        QCOMPARE(waitFor(f), lnk::SendResult::Acked);
        QTRY_VERIFY_WITH_TIMEOUT(shown(), 10000);
    }

    void otherCodesAreIgnored()
    {
        // The link acknowledges code 201 like any other. The 100 ms wait gives the program time to
        // act on it before checking that it did nothing.
        auto f = sendAsync(control_, lnk::Kind::Code, 201);
        QCOMPARE(waitFor(f), lnk::SendResult::Acked);
        QTest::qWait(100);
        QVERIFY(shown());
    }

    void sendsReachOnlyWindowsWithTheRole()
    {
        // A foreign window (no role), a window of ours asked for the wrong
        // role, and an id that names nothing: nothing is sent, nothing hangs.
        QWidget foreign;
        // winId() makes Qt create a native window, so the widget has an id without a role.
        foreign.winId();
        // Both a window with no role and a role that does not match come back as WrongRole without
        // blocking.
        QCOMPARE(lnk::send(std::uint32_t(foreign.winId()), lnk::Role::AnnotationControl, lnk::Kind::Code,
                            lnk::kToggle),
                 lnk::SendResult::WrongRole);
        QCOMPARE(lnk::send(control_, lnk::Role::DisplayToolbar, lnk::Kind::Code, lnk::kToggle),
                 lnk::SendResult::WrongRole);
        std::uint32_t dead = 0;
        {
            QWidget gone;
            // The widget is destroyed at the end of the block, but the server only learns of it
            // after Qt's connection has flushed. That is why the NoWindow check retries.
            dead = std::uint32_t(gone.winId());
        }
        // Gone once Qt's connection has told the server.
        QTRY_COMPARE_WITH_TIMEOUT(lnk::send(dead, lnk::Role::AnnotationControl, lnk::Kind::Code, lnk::kToggle),
                                  lnk::SendResult::NoWindow, 5000);
        QVERIFY(lnk::hasRole(control_, lnk::Role::AnnotationControl));
        QVERIFY(shown());
    }

    void windowManagerCloseIsIgnored()
    {
        QTRY_VERIFY_WITH_TIMEOUT(shown(), 10000);
        // close() calls on the board and toolbar are refused.
        app_->board().close();
        app_->toolbar().close();
        QVERIFY(shown());
        // Alt+F4 through the window manager, then Escape and Return on the board: after 300 ms the
        // board and toolbar must still both show.
        xdotool({QStringLiteral("windowactivate"), QString::number(app_->board().winId())});
        xdotool({QStringLiteral("key"), QStringLiteral("alt+F4")});
        QTest::keyClick(&app_->board(), Qt::Key_Escape);
        QTest::keyClick(&app_->board(), Qt::Key_Return);
        QTest::qWait(300);
        QVERIFY(shown());
    }

    void freshSettingsWindowShowsTheDefaults()
    {
        app_->openSettings();
        annotate::TfSettings* s = app_->settingsWindow();
        QTRY_VERIFY_WITH_TIMEOUT(s->isVisible(), 10000);
        // A fresh settings window opens at 756 by 612, with its seven tab titles each preceded by
        // two spaces.
        QCOMPARE(s->size(), QSize(756, 612));
        const QStringList want{QStringLiteral("  Visible buttons"), QStringLiteral("  Interface"),
                               QStringLiteral("  General"),         QStringLiteral("  Hotkeys"),
                               QStringLiteral("  Selected Area"),   QStringLiteral("  Grid"),
                               QStringLiteral("  Mouse")};
        for (int i = 0; i < want.size(); ++i)
            QCOMPARE(s->tabs()->tabText(i), want[i]);
        // The name preview shows the default first image name.
        QCOMPARE(s->namePreview(), QStringLiteral("[ Image1.jpg ]"));
        // Saves a capture of every tab only when ANNOTATE_SHOTS names a folder.
        if (const QByteArray dir = qgetenv("ANNOTATE_SHOTS"); !dir.isEmpty()) {
            for (int i = 0; i < s->tabs()->count(); ++i) {
                s->tabs()->setCurrentIndex(i);
                QTest::qWait(50);
                s->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/settings-%1.png").arg(i));
            }
        }
        // dismiss closes the window without writing, so the next test still sees no settings
        // files.
        s->dismiss();
        QVERIFY(!s->isVisible());
    }

    void toggleRejectsOpenDialogsAndWritesNothing()
    {
        QTRY_VERIFY_WITH_TIMEOUT(shown(), 10000);
        // Both files are removed first, so their absence afterwards shows nothing was written.
        QFile::remove(notel::pathA());
        QFile::remove(notel::pathB());
        app_->openSettings();
        annotate::TfSettings* s = app_->settingsWindow();
        QTRY_VERIFY_WITH_TIMEOUT(s->isVisible(), 10000);
        // "Reset Messages" asks in a modal box; the toggle code comes while
        // it is open, from inside its loop.
        std::future<lnk::SendResult> f;
        // The timer fires inside the modal box's own event loop. On the first tick that finds a
        // modal widget it starts one toggle send, and the f.valid() guard keeps it to one.
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, this, [&] {
            if (!f.valid() && QApplication::activeModalWidget())
                f = sendAsync(control_, lnk::Kind::Code, lnk::kToggle);
        });
        poll.start();
        // Blocks in the modal box until the toggle code rejects it.
        s->resetMessages();
        poll.stop();
        // The timer must have seen the box and started the send while it was open.
        QVERIFY(f.valid());
        QCOMPARE(waitFor(f), lnk::SendResult::Acked);
        // The toggle must close the box and the settings window as well as put away the board and
        // toolbar.
        QTRY_VERIFY_WITH_TIMEOUT(putAway() && !s->isVisible() && !QApplication::activeModalWidget(), 10000);
        QVERIFY(!QFileInfo::exists(notel::pathA()));
        QVERIFY(!QFileInfo::exists(notel::pathB()));
        f = sendAsync(control_, lnk::Kind::Code, lnk::kToggle);
        QCOMPARE(waitFor(f), lnk::SendResult::Acked);
        QTRY_VERIFY_WITH_TIMEOUT(shown(), 10000);
    }

    void settingsHotkeyOpensAndOkWrites()
    {
        QTRY_VERIFY_WITH_TIMEOUT(shown(), 10000);
        annotate::TfSettings* s = app_->settingsWindow();
        QVERIFY(!s->isVisible());
        // The Ctrl+Alt+S set in initTestCase opens the settings window.
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+s")}));
        QTRY_VERIFY_WITH_TIMEOUT(s->isVisible(), 10000);
        // confirm writes every settings file. pathB must hold the default save name, folder and
        // general options.
        s->confirm();
        QVERIFY(!s->isVisible());
        const SettingsFile b(notel::pathB());
        QCOMPARE(b.readString("SaveImage", "ImageName", {}), QStringLiteral("Image"));
        QCOMPARE(b.readString("SaveImage", "ImageSavePath", {}), defaultImageFolder());
        QCOMPARE(b.readInt("SaveImage", "SelectType", 0), 13);
        QCOMPARE(b.readInt("General", "Minimalistic", 0), 1);
        QCOMPARE(b.readInt("General", "CHFpanel", 0), 2);
        QCOMPARE(b.readInt("General", "Opak", 0), 255);
        const SettingsFile hot(notel::hotkeyPath());
        // A hotkey line the window does not edit, here HotKey19, is written back exactly as it was
        // read.
        QCOMPARE(hot.readString("Options", "HotKey19", {}), QStringLiteral("kept as it was"));
        QCOMPARE(hot.readString("Options", "HotKey220", {}), QStringLiteral("Ctrl+Alt+S"));
        QCOMPARE(hot.readString("Options", "HotKey6", {}), QStringLiteral("None"));
        // Button 8, counted from kFirstButton, is stored as hidden in pathC.
        QCOMPARE(notel::loadButtons(notel::pathC())[8 - notel::kFirstButton], false);
        notel::WindowObjects objects;
        // The tag is set to 0 first, so Light afterwards can only have come from the saved
        // objects.
        objects.theme.tag = 0;
        notel::loadWindowObjects(settingsFolder(), objects);
        QCOMPARE(objects.theme.tag, int(notel::Light));
        QCOMPARE(objects.iconPanel.color, quint32(notel::kLightIcon));
        // confirm also writes cbbar.obj into the settings folder.
        QVERIFY(QFileInfo::exists(settingsPath(QStringLiteral("cbbar.obj"))));
    }

    void showToolbarHotkeyBringsTheBoardBack()
    {
        app_->putAway();
        QTRY_VERIFY_WITH_TIMEOUT(putAway(), 10000);
        // The Ctrl+Alt+T set in initTestCase brings the board back after a put-away.
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+t")}));
        QTRY_VERIFY_WITH_TIMEOUT(shown(), 10000);
    }

    void trayButtonCloseWritesItsPlace()
    {
        // Moves the tray button so that the place written on close is a known one: 300, 320.
        app_->trayButton().moveToFrame(QPoint(300, 320));
        QFile::remove(notel::pathA());
        // Recreates the graphic file empty, so its removal on close can be seen.
        QFile::remove(settingsPath(notel::kGraphicFile));
        QFile graphic(settingsPath(notel::kGraphicFile));
        QVERIFY(graphic.open(QIODevice::WriteOnly));
        graphic.close();
        QSignalSpy exits(app_.get(), &annotate::AnnotateApp::exitRequested);
        app_->closeFromTrayButton();
        // Closing from the tray button asks for exit exactly once.
        QCOMPARE(exits.count(), 1);
        const SettingsFile a(notel::pathA());
        // The file is checked after it has been written. menuSx holds the tray button's x of 300
        // and menuTop its y of 320.
        QTRY_COMPARE_WITH_TIMEOUT(a.read(notel::a::menuSx), 300, 5000);
        QCOMPARE(SettingsFile(notel::pathA()).read(notel::a::menuTop), 320);
        // The graphic file is gone after the close.
        QVERIFY(!QFileInfo::exists(settingsPath(notel::kGraphicFile)));
    }

    // Quick saves go to the documents folder, made for them; "Reset All
    // Settings" then deletes the settings files and none of the pictures,
    // not even one lying in the settings folder itself.
    void resetKeepsThePresentersPictures()
    {
        // initTestCase confirmed there was no documents folder. The quick-save path must now point
        // at it, and it must exist as a folder.
        const QString documents = QDir::homePath() + QStringLiteral("/Documents/");
        QCOMPARE(app_->values().imageSavePath, documents);
        QVERIFY(QFileInfo(documents).isDir());
        // The counter is set to 1, so the two saves below are named Image1.jpg and Image2.jpg.
        app_->settings().set(&notel::MainSettings::imageCounter, 1);
        QSignalSpy saved(&app_->selectionActions(), &annotate::SelectionActions::saved);
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(qRgb(10, 200, 30));
        app_->selectionActions().quickSave(picture);
        app_->selectionActions().quickSave(picture);
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 2, 10000);
        // A copy of the first picture is placed in the settings folder, to show a reset does not
        // delete pictures there either.
        const QString older = settingsPath(QStringLiteral("Image1.jpg"));
        QVERIFY(QFile::copy(documents + QStringLiteral("Image1.jpg"), older));
        for (const char* name : {"NotelA.cfg", "NotelB.cfg", "NotelHOT.cfg"})
            QVERIFY2(QFileInfo::exists(settingsPath(QLatin1String(name))), name);

        QStringList asked;
        // Answers Yes to every dialog and records the text of each message box. Exactly one
        // question must be asked.
        const ui::ModalRunner previous = ui::setModalRunner([&](QDialog& d) {
            if (auto* box = qobject_cast<QMessageBox*>(&d))
                asked << box->text();
            return int(QMessageBox::Yes);
        });
        QStringList restartedWith{QStringLiteral("not restarted")};
        // The placeholder value tells whether the restarter ran at all. An empty list means it
        // ran, with no arguments.
        app_->setRestarter([&](const QStringList& args) { restartedWith = args; });
        app_->resetAllSettings();
        ui::setModalRunner(previous);
        QCOMPARE(asked.size(), 1);
        QVERIFY(restartedWith.isEmpty());
        for (const char* name : {"NotelA.cfg", "NotelB.cfg", "NotelHOT.cfg"})
            QVERIFY2(!QFileInfo::exists(settingsPath(QLatin1String(name))), name);
        // All three pictures must still read back as images after the reset.
        for (const QString& path : {documents + QStringLiteral("Image1.jpg"), documents + QStringLiteral("Image2.jpg"), older})
            QVERIFY2(!picture::readPictureFile(path).isNull(), qPrintable(path));
        // The copy is removed so the last test does not count it as a foreign file.
        QFile::remove(older);
    }

private slots:
    // Last: every settings file the windows above wrote has a name a reset removes.
    void leavesOnlyOurSettingsFiles()
    {
        // Any file in the settings folder whose name a reset does not remove is listed in the
        // failure message.
        const QStringList foreign = test::foreignSettingsFiles();
        QVERIFY2(foreign.isEmpty(), qPrintable(foreign.join(QLatin1Char(' '))));
    }
};

QTEST_MAIN(AnnotateTest)
#include "annotate_test.moc"
