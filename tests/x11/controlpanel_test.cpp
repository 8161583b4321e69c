// The control panel on a real desktop: its pages, the switches and the keys
// they write, closing, dragging by the background (real input through
// xdotool), the display page on each layout, Detect Displays, the hotkey
// page's Confirm and the key it takes, the resets, the home page's picture
// and colour, and what selecting an area and capturing do to the panel.
// Runs under tests/desktop/vdesk.

#include "display/capture/capturewindow.h"
#include "display/engine/mirrorcontroller.h"
#include "display/engine/targetwindow.h"
#include "display/editor/drawwindow.h"
#include "display/scrolltext/scrollset.h"
#include "display/slideshow/slideshow.h"
#include "display/selection/areaselection.h"
#include "display/settings/hotkeyslots.h"
#include "display/settings/mirovexsettings.h"
#include "display/settings/settingsmodel.h"
#include "display/shell/controlpanel.h"
#include "display/shell/hotkeyeditor.h"
#include "display/shell/hotkeyservice.h"
#include "display/shell/mainform.h"
#include "display/shell/startcontroller.h"
#include "display/shell/traymenu.h"
#include "common/hotkeys/shortcut.h"
#include "common/picture/picturefile.h"
#include "common/settings/settingsfolder.h"
#include "common/ui/dialogs.h"
#include "platform/monitors.h"
#include "tests/support/desktop.h"
#include "tests/support/filewatch.h"
#include "tests/support/settingsfiles.h"
#include "tests/support/xreadback.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

using namespace mirovex;
using mirovex::test::grabRoot;
using mirovex::test::waitUntil;
using mirovex::test::xdotool;
using Page = TFoptions::Page;

namespace {
QString mainFile() { return settings::mainFilePath(); }
// A missing key reads as -12345, which backgroundColourOkAndCancel uses to show PanelIMGColor was
// never written.
int readInt(const char* section, const char* key, int def = -12345)
{
    return SettingsFile(mainFile()).readInt(section, key, def);
}
// Alpha is forced to opaque so grabbed pixels compare equal to qRgb values.
QRgb at(const QImage& img, QPoint p) { return img.pixel(p) | 0xff000000u; }

// A PNG whose header claims 20000 x 20000 pixels, with a correct checksum:
// only the pixel budget refuses it.
QByteArray hugePngHeader()
{
    QByteArray ihdr("IHDR");
    // Each dimension is appended as four big-endian bytes: 20000 is 0x00004E20, giving 00 00 4E
    // 20.
    for (int v : {20000, 20000})
        for (int shift : {24, 16, 8, 0})
            ihdr.append(char((v >> shift) & 0xff));
    ihdr.append("\x08\x02\x00\x00\x00", 5);
    // The CRC-32 PNG uses, computed bit by bit over the chunk type and data: start at all ones,
    // reflected polynomial 0xedb88320, final inversion.
    quint32 crc = 0xffffffffu;
    for (char c : ihdr) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xffffffffu;
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    // Chunk length 13, big-endian: the five trailing bytes plus eight for width and height.
    out.append("\x00\x00\x00\x0d", 4);
    out.append(ihdr);
    for (int shift : {24, 16, 8, 0})
        out.append(char((crc >> shift) & 0xff));
    // Ends after the header chunk, so nothing past it is there to decode.
    return out;
}
} // namespace

class ControlPanelTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void eachNavigationButtonShowsItsPage();
    void startupBoxesWriteAtOnce();
    void viewPageSteersTheCursorAndFocus();
    void closingWritesTheKeysAndComesBackInPlace();
    void settingsChangedElsewhereAreShownAndKept();
    void aDragIsWrittenOnce();
    void draggedByTheBackground();
    void displayPage();
    void detectDisplaysLabelsEachDisplay();
    void confirmOnTheHotkeyPageTakesTheKey();
    void resetMessagesYesAndNo();
    void selectImageReadsByContent();
    void homePictureFileRoundTripAndGarbage();
    void backgroundColourOkAndCancel();
    void markerFollowsTheSession();
    void selectAreaAndCaptureFromThePanel();
    void entryPoints();

    void leavesOnlyOurSettingsFiles();
private:
    // Only valid after start(); the panel belongs to the StartController.
    TFoptions& panel() { return m_start->controlPanel(); }
    void start();
    void openPanel();

    QList<platform::Monitor> m_monitors;
    std::unique_ptr<StartController> m_start;
    QStringList m_messages;
    QList<QMessageBox::StandardButton> m_answers;
    // Read by the modal runner for colour dialogs.
    std::optional<QColor> m_colour; // the colour dialog's answer; nothing: Cancel
    // Called by the modal runner for any dialog that is neither a message box nor a colour dialog;
    // that dialog is then rejected.
    std::function<void(QDialog&)> m_onOther;
};

void ControlPanelTest::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("VDESK_LAYOUT"), "run this under tests/desktop/vdesk");
    m_monitors = platform::monitors();
    QVERIFY(!m_monitors.isEmpty());
    // Every modal dialog the program runs goes through here instead of a real event loop;
    // installed once for all tests.
    ui::setModalRunner([this](QDialog& d) {
        if (auto* box = qobject_cast<QMessageBox*>(&d)) {
            m_messages << box->text();
            // Answers are taken in queue order; an empty queue answers Ok.
            const QMessageBox::StandardButton answer = m_answers.isEmpty() ? QMessageBox::Ok : m_answers.takeFirst();
            // A box without that button gets no click, yet the answer is still returned.
            if (QAbstractButton* b = box->button(answer))
                b->click();
            return int(answer);
        }
        if (auto* colours = qobject_cast<QColorDialog*>(&d)) {
            if (!m_colour)
                return int(QDialog::Rejected);
            colours->setCurrentColor(*m_colour);
            return int(QDialog::Accepted);
        }
        if (m_onOther)
            m_onOther(d);
        return int(QDialog::Rejected);
    });
}

void ControlPanelTest::init()
{
    m_messages.clear();
    m_answers.clear();
    m_colour.reset();
    m_onOther = nullptr;
    // Files an earlier test may have written are removed so each test starts from defaults; the
    // main file is edited rather than removed.
    for (const char* name : {"MirovexA.cfg", "MirovexHOT.cfg", "ozad.obj", "colorx.cld", "color.cld"})
        QFile::remove(settingsPath(QLatin1String(name)));
    SettingsEdit e(mainFile());
    // Reset Messages turns these to 0 and 1, so starting from 1 and 0 makes that change visible in
    // resetMessagesYesAndNo.
    e.setString("Options", "Display Options", QStringLiteral("1"));
    e.setString("Options", "EnvNotice", QStringLiteral("0"));
    QVERIFY(e.commit());
}

// Destroying the controller makes every test build its own windows; openPanel and start build it
// again.
void ControlPanelTest::cleanup() { m_start.reset(); }

void ControlPanelTest::start()
{
    m_start = std::make_unique<StartController>(nullptr, nullptr);
    m_start->showShell();
}

void ControlPanelTest::openPanel()
{
    if (!m_start)
        start();
    panel().open();
    QVERIFY(QTest::qWaitForWindowActive(&panel()));
}

void ControlPanelTest::eachNavigationButtonShowsItsPage()
{
    openPanel();
    QCOMPARE(panel().windowTitle(), QStringLiteral("Mirovex - Control Panel"));
    // The fixed width 858 is also what closingWritesTheKeysAndComesBackInPlace uses to compute the
    // centred place.
    QCOMPARE(panel().size(), QSize(858, 607));
    QVERIFY(panel().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    const char* const captions[] = {"  Home", "  On Start", "  View", "  Hotkeys ", "  Display", "  General", "  Toolbar"};
    // For each page, its click must leave exactly that button checked and that page visible, and
    // every other one unchecked and hidden.
    for (int i = TFoptions::kPages - 1; i >= 0; --i) {
        QPushButton* nav = panel().navigationButton(Page(i));
        QCOMPARE(nav->text(), QLatin1String(captions[i]));
        QTest::mouseClick(nav, Qt::LeftButton);
        QCOMPARE(panel().page(), Page(i));
        QVERIFY(panel().pageWidget(Page(i))->isVisible());
        QVERIFY(nav->isChecked());
        for (int j = 0; j < TFoptions::kPages; ++j)
            if (j != i)
                QVERIFY(!panel().navigationButton(Page(j))->isChecked() && !panel().pageWidget(Page(j))->isVisible());
        // The bottom bar belongs to the home page alone.
        QCOMPARE(panel().bottomBar()->isVisible(), Page(i) == Page::Home);
    }
    QCOMPARE(panel().exitButton()->text(), QStringLiteral("  Exit Application"));
    // The editor is a page, not a window of its own.
    QVERIFY(!m_start->hotkeyEditor().isWindow());
    // The editor's top-level window is the panel itself.
    QCOMPARE(m_start->hotkeyEditor().window(), &panel());

    // Exit asks first; No keeps the program.
    m_answers = {QMessageBox::No};
    QTest::mouseClick(panel().exitButton(), Qt::LeftButton);
    QCOMPARE(m_messages.value(0), QStringLiteral("Are you sure you want to exit?"));
    // No means no save happened and the program stays.
    QVERIFY(!m_start->saved());
    m_answers = {QMessageBox::Yes};
    QSignalSpy exited(m_start.get(), &StartController::exitRequested);
    QTest::mouseClick(panel().exitButton(), Qt::LeftButton);
    QCOMPARE(exited.count(), 1);
    // optX is stored relative to the primary display's left edge.
    QCOMPARE(readInt("Options", "optX"), panel().pos().x() - m_monitors[0].root.x());
}

void ControlPanelTest::startupBoxesWriteAtOnce()
{
    openPanel();
    QTest::mouseClick(panel().navigationButton(Page::Start), Qt::LeftButton);
    const auto box = [&](const char* caption) { return panel().box(Page::Start, QLatin1String(caption)); };
    QCheckBox* desktop = box("Desktop");
    QCheckBox* slides = box("Slideshow");
    QCOMPARE(desktop->text(), QStringLiteral("Off"));
    desktop->click();
    // The start boxes act as one choice written to AutoStartMirror at once: Desktop writes 1,
    // Slideshow 4, Clipboard 3, none 0.
    QCOMPARE(readInt("Options", "AutoStartMirror"), 1);
    QCOMPARE(desktop->text(), QStringLiteral("On"));
    slides->click();
    QCOMPARE(readInt("Options", "AutoStartMirror"), 4);
    QVERIFY(slides->isChecked() && !desktop->isChecked());
    for (const char* other : {"Desktop", "Previously  Selected Area", "Clipboard", "Focus"})
        QVERIFY2(!box(other)->isChecked() && box(other)->text() == QLatin1String("Off"), other);
    // Clicking the checked box again clears the choice and writes 0.
    slides->click();
    QCOMPARE(readInt("Options", "AutoStartMirror"), 0);

    const struct {
        const char* caption;
        const char* key;
    } keyed[] = {{"Enable Target Display", "MonitorAutoStart"}, {"Show Toolbar", "ToolBarAutoStart"}, {"Show Preview", "Preview"}};
    for (const auto& k : keyed) {
        const bool was = box(k.caption)->isChecked();
        box(k.caption)->click();
        // These three are independent switches, each writing the inverse of its previous state at
        // once.
        QCOMPARE(readInt("Options", k.key), was ? 0 : 1);
    }
    // A file changed meanwhile shows at the next activation.
    SettingsEdit(mainFile()).setInt("Options", "AutoStartMirror", 3).commit();
    panel().close();
    openPanel();
    QVERIFY(box("Clipboard")->isChecked());
}

void ControlPanelTest::viewPageSteersTheCursorAndFocus()
{
    openPanel();
    panel().openOn(Page::View);
    MirrorController& m = m_start->mirror();
    const auto box = [&](const char* caption) { return panel().box(Page::View, QLatin1String(caption)); };
    QVERIFY(box("Show Dot Cursor")->isChecked());
    box("Show Cross Cursor")->click();
    QCOMPARE(m.cursorStyle().kind, cursor::Kind::Cross);
    QVERIFY(!box("Show Dot Cursor")->isChecked() && !box("Show Arrow Cursor")->isChecked());
    // Cursor/Current holds 1 for the cross; clearing it writes 3.
    QCOMPARE(readInt("Cursor", "Current"), 1);
    // Clearing the checked one: no custom cursor.
    box("Show Cross Cursor")->click();
    QCOMPARE(m.cursorStyle().kind, cursor::Kind::None);
    QCOMPARE(readInt("Cursor", "Current"), 3);
    box("Show Arrow Cursor")->click();
    QCOMPARE(m.cursorStyle().kind, cursor::Kind::System);

    panel().slider(QStringLiteral("Cross Cursor Size"))->setValue(60);
    QCOMPARE(readInt("Options", "opKrizVelikosr"), 60);
    QCOMPARE(m.cursorStyle().crossHalf, 60);

    // The focus slider has the zoom keys' range and moves Focus at once.
    QSlider* focusSize = panel().slider(QStringLiteral("Focus Area Size"));
    QCOMPARE(focusSize->minimum(), 25);
    // The maximum is half the primary's width less 32: on a 1920-wide display, 928.
    QCOMPARE(focusSize->maximum(), m_monitors[0].root.width() / 2 - 32);
    focusSize->setValue(focusSize->maximum());
    QCOMPARE(m.focusPosition(), focusSize->maximum());
    // The slider moves Focus at once, but opKrizValue is written only by saveFocusPosition.
    m.saveFocusPosition();
    QCOMPARE(readInt("Options", "opKrizValue"), focusSize->maximum());

    // The dot colour: OK takes the colour, Cancel keeps it; both write it.
    m_colour = QColor(0, 255, 0);
    panel().findChild<QPushButton*>(QStringLiteral("dotColour"))->click();
    // QColor(0,255,0) stores as 0x00FF00; green sits in the middle byte in either byte order.
    QCOMPARE(readInt("Options", "SelectDotColor"), 0x00FF00);
    QCOMPARE(m.cursorStyle().dotColour, 0x00FF00u);
    QVERIFY(QFile::exists(settingsPath(QStringLiteral("colorx.cld"))));
    // Changed by another window: the panel keeps no copy to write back.
    m_colour.reset();
    settings::model().set(settings::key::selectDotColor, 7);
    QCOMPARE(m.cursorStyle().dotColour, 7u);
    panel().findChild<QPushButton*>(QStringLiteral("dotColour"))->click();
    QCOMPARE(readInt("Options", "SelectDotColor"), 7);
}

// A setting changed outside the panel (the toolbar's menu, the zoom keys) is
// what the panel shows, and closing the panel never writes an old value back.
void ControlPanelTest::settingsChangedElsewhereAreShownAndKept()
{
    openPanel();
    panel().openOn(Page::View);
    MirrorController& m = m_start->mirror();
    QVERIFY(panel().box(Page::View, QStringLiteral("Show Dot Cursor"))->isChecked());
    QAction* cross = nullptr;
    // The menu's action is found by its text; the last match wins.
    for (QAction* a : m_start->toolbar().optionsMenu()->findChildren<QAction*>())
        if (a->text() == QStringLiteral("Cross Cursor"))
            cross = a;
    QVERIFY(cross);
    cross->trigger();
    QVERIFY(panel().box(Page::View, QStringLiteral("Show Cross Cursor"))->isChecked());
    // The menu's marks show it too.
    emit qobject_cast<QMenu*>(cross->parent())->aboutToShow();
    QVERIFY(cross->isChecked());
    // A toolbar option switched from the toolbar's menu while the panel is open.
    QCheckBox* transparent = panel().box(Page::Toolbar, QStringLiteral("Transparent Toolbar"));
    const bool wasTransparent = transparent->isChecked();
    m_start->toolbar().action(QStringLiteral("Transparent Toolbar"))->trigger();
    QCOMPARE(transparent->isChecked(), !wasTransparent);
    // Triggered a second time to put the toolbar option back as it was.
    m_start->toolbar().action(QStringLiteral("Transparent Toolbar"))->trigger();
    panel().close();
    QCOMPARE(m.cursorStyle().kind, cursor::Kind::Cross);
    // After the close the file still holds 1, the cross chosen from the menu, not the dot the
    // panel first showed.
    QCOMPARE(test::diskSettings(mainFile()).readInt("Cursor", "Current", -1), 1);

    // Four zoom keys: the slider and its label (the position in tens) follow.
    openPanel();
    panel().openOn(Page::View);
    for (int i = 0; i < 4; ++i)
        QVERIFY(m_start->runCommand(QStringLiteral("focus-smaller")));
    QSlider* focusSize = panel().slider(QStringLiteral("Focus Area Size"));
    QCOMPARE(focusSize->value(), m.focusPosition());
    // The label shows the position in tens: a position of 250 reads "25".
    QCOMPARE(panel().findChild<QLabel*>(QStringLiteral("focusValue"))->text(), QString::number(m.focusPosition() / 10));
    // The slider moved from here starts from where the keys left Focus.
    focusSize->triggerAction(QAbstractSlider::SliderSingleStepSub);
    QCOMPARE(m.focusPosition(), focusSize->value());
}

// A slider dragged by the presenter is written once, when the drag ends,
// not on every step of it.
void ControlPanelTest::aDragIsWrittenOnce()
{
    openPanel();
    panel().openOn(Page::View);
    QSlider* dot = panel().slider(QStringLiteral("Dot Size"));
    QVERIFY(QTest::qWaitForWindowExposed(&panel()));
    // The option is filled as the slider fills it for painting, so subControlRect gives the
    // handle's rect at the current value, in the slider's coordinates.
    QStyleOptionSlider option;
    option.initFrom(dot);
    option.orientation = dot->orientation();
    option.minimum = dot->minimum();
    option.maximum = dot->maximum();
    option.sliderPosition = dot->value();
    option.sliderValue = dot->value();
    const QRect handle = dot->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, dot);
    const QPoint from = dot->mapToGlobal(handle.center());
    // Counts replacements of MirovexA.cfg in the settings folder from here on.
    test::FileReplacements replaced(QFileInfo(mainFile()).absolutePath(), QStringLiteral("MirovexA.cfg"));
    QStringList drag{QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                     QStringLiteral("mousedown"), QStringLiteral("1")};
    // As a hand drags: one step every 30 ms.
    for (int i = 1; i <= 20; ++i)
        drag << QStringLiteral("sleep") << QStringLiteral("0.03") << QStringLiteral("mousemove")
             << QString::number(from.x() + 6 * i) << QString::number(from.y());
    drag << QStringLiteral("mouseup") << QStringLiteral("1");
    const int before = dot->value();
    const int dotSize = m_start->mirror().cursorStyle().dotSize;
    int steps = 0;
    // The connection is owned by this object, so the lambda holding a reference to steps goes with
    // it when the test returns.
    QObject counting; // the count ends with this test
    connect(dot, &QSlider::valueChanged, &counting, [&steps] { ++steps; });
    QVERIFY(test::xdotoolLive(drag));
    QVERIFY(waitUntil([&] { return dot->value() > before && !dot->isSliderDown(); }, 5000));
    // More than five value changes shows the handle travelled in steps rather than jumping.
    QVERIFY2(steps > 5, qPrintable(QString::number(steps))); // a drag, not a jump
    QVERIFY(waitUntil([&] { return replaced.count() >= 1; }, 5000));
    // The release wrote it; nothing waits to be written any more.
    settings::model().settle();
    QCOMPARE(replaced.count(), 1);
    QCOMPARE(test::diskSettings(mainFile()).readInt("Options", "opPikaValue", -1), dot->value());
    QVERIFY(m_start->mirror().cursorStyle().dotSize != dotSize);
}

void ControlPanelTest::closingWritesTheKeysAndComesBackInPlace()
{
    openPanel();
    panel().openOn(Page::View);
    panel().box(Page::View, QStringLiteral("Dynamic Dot Cursor Size"))->click();
    panel().box(Page::View, QStringLiteral("Show Cross Cursor"))->click();
    const QRect primary = m_monitors[0].root;
    // Placed 123,145 from the primary's top-left; these are the values optX and opty must then
    // hold.
    panel().move(primary.topLeft() + QPoint(123, 145));
    QVERIFY(waitUntil([&] { return panel().pos() == primary.topLeft() + QPoint(123, 145); }, 5000));
    panel().close();
    QVERIFY(!panel().isVisible());
    QCOMPARE(readInt("Options", "optX"), 123);
    QCOMPARE(readInt("Options", "opty"), 145);
    QCOMPARE(readInt("Options", "DynamicCursor"), 1);
    QCOMPARE(readInt("Cursor", "Current"), 1);
    QCOMPARE(readInt("Options", "PanelIMGColor"), 0);
    QCOMPARE(readInt("Options", "On2C"), 0);
    QVERIFY(QFile::exists(settingsPath(QStringLiteral("color.cld"))));
    // The bulk save ran too.
    QCOMPARE(readInt("Options", "samozagon"), 1);

    // Opened again, it is where it was; a stored place beyond its display
    // comes back centred on it.
    openPanel();
    QVERIFY(waitUntil([&] { return panel().pos() == primary.topLeft() + QPoint(123, 145); }, 5000));
    panel().close();
    if (m_monitors.size() > 1) {
        const QRect second = m_monitors[1].root;
        // The stored place is in the desktop frame's coordinates, so the second display's corner
        // is converted from root coordinates.
        const QPoint frame = platform::desktopFrame().fromRoot(second.topLeft());
        // x is set so the panel's left is 429 + 5 px short of the display's right edge, most of it
        // beyond; on a 1280-wide display the stored offset is 846 and the expected left offset
        // (1280 - 858) / 2 = 211.
        SettingsEdit(mainFile())
            .setInt("Options", "optX", frame.x() + second.width() - 858 / 2 - 5)
            .setInt("Options", "opty", frame.y() + 50)
            .commit();
        openPanel();
        const QPoint want(second.left() + (second.width() - 858) / 2, second.top() + 50);
        QVERIFY2(waitUntil([&] { return panel().pos() == want; }, 5000),
                 qPrintable(QStringLiteral("%1,%2").arg(panel().pos().x()).arg(panel().pos().y())));
        panel().close();
    }
    // A failed colour write is ignored: a folder stands where the file goes.
    QFile::remove(settingsPath(QStringLiteral("color.cld")));
    // A folder where color.cld goes makes that write fail; closing must still hide the panel.
    QVERIFY(QDir().mkpath(settingsPath(QStringLiteral("color.cld"))));
    openPanel();
    panel().close();
    QVERIFY(!panel().isVisible());
    // Removed so later tests can write color.cld again.
    QVERIFY(QDir(settingsPath(QStringLiteral("color.cld"))).removeRecursively());
}

void ControlPanelTest::draggedByTheBackground()
{
    openPanel();
    panel().openOn(Page::General);
    const QPoint before = panel().pos();
    // A free point of the page, under no control.
    const QPoint free = panel().mapToGlobal(QPoint(600, 500));
    QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(free.x()), QString::number(free.y())}));
    QVERIFY(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    // Five moves of 20,10 with 50 ms between them add up to 100,50, the offset expected of the
    // panel.
    for (int step = 1; step <= 5; ++step) {
        QTest::qWait(50);
        xdotool({QStringLiteral("mousemove"), QString::number(free.x() + step * 20), QString::number(free.y() + step * 10)});
    }
    QTest::qWait(100);
    QVERIFY(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    QVERIFY2(waitUntil([&] { return panel().pos() == before + QPoint(100, 50); }, 5000),
             qPrintable(QStringLiteral("%1,%2 from %3,%4").arg(panel().pos().x()).arg(panel().pos().y()).arg(before.x()).arg(before.y())));
}

void ControlPanelTest::displayPage()
{
    // SelectMonitor 1 is the second display (button "2"); 0 is the first.
    SettingsEdit(mainFile()).setInt("Options", "SelectMonitor", 1).commit();
    openPanel();
    panel().openOn(Page::Display);
    const int count = int(m_monitors.size());
    // At most five display buttons are shown, however many displays exist.
    QCOMPARE(panel().displayButtonsShown(), std::min(count, 5));
    if (count < 2) {
        // One display: source and target are the same, and that is fine.
        QVERIFY(!panel().sameDisplayWarning()->isVisible());
        QCOMPARE(readInt("Options", "SelectMonitor"), 1);
        return;
    }
    QVERIFY(!panel().sameDisplayWarning()->isVisible());
    QVERIFY(qobject_cast<QPushButton*>(panel().button(QStringLiteral("2")))->isChecked());
    // The target is shown so that each display choice visibly moves it.
    m_start->mirror().showTargetOnStoredDisplay();
    QVERIFY(waitUntil([&] { return m_start->mirror().target().isVisible(); }, 5000));
    panel().button(QStringLiteral("1"))->click();
    QCOMPARE(readInt("Options", "SelectMonitor"), 0);
    QVERIFY(panel().sameDisplayWarning()->isVisible());
    QVERIFY(panel().sameDisplayWarning()->text().startsWith(QStringLiteral("The Source Display and Target Display are the same.")));
    QVERIFY(waitUntil([&] { return m_monitors[0].root.contains(m_start->mirror().target().geometry().center()); }, 5000));
    panel().button(QStringLiteral("2"))->click();
    QCOMPARE(readInt("Options", "SelectMonitor"), 1);
    QVERIFY(!panel().sameDisplayWarning()->isVisible());
    QVERIFY(waitUntil([&] { return m_monitors[1].root.contains(m_start->mirror().target().geometry().center()); }, 5000));
    // From the second display, Next wraps to the first and writes 0.
    panel().button(QStringLiteral("Show on Next Display"))->click();
    QCOMPARE(readInt("Options", "SelectMonitor"), 0);
    QVERIFY(qobject_cast<QPushButton*>(panel().button(QStringLiteral("1")))->isChecked());
    QVERIFY(panel().sameDisplayWarning()->isVisible());
    panel().button(QStringLiteral("2"))->click();
    // The target switch follows the window and steers it.
    panel().open();
    // The panel is opened again so the switch reflects the target's current state.
    QCheckBox* shown = panel().box(Page::Display, QStringLiteral("Show Target Display"));
    QVERIFY(shown->isChecked());
    shown->click();
    QVERIFY(waitUntil([&] { return !m_start->mirror().target().isVisible(); }, 5000));

    // "Available Displays": the outputs, in a box of its own caption.
    panel().button(QStringLiteral("Available Displays"))->click();
    // The list is shown as a message box, so its text is caught by the modal runner.
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages[0].startsWith(QStringLiteral("Monitor 1\n")), qPrintable(m_messages[0]));
}

void ControlPanelTest::detectDisplaysLabelsEachDisplay()
{
    SettingsEdit(mainFile()).setInt("Options", "SelectMonitor", 1).commit();
    openPanel();
    panel().openOn(Page::Display);
    const QPoint where = panel().geometry().topLeft();
    panel().button(QStringLiteral("Detect Displays"))->click();
    QVERIFY(!panel().isVisible());
    const QList<QWidget*> labels = panel().detectWindows();
    QCOMPARE(labels.size(), m_monitors.size());
    QStringList texts;
    for (QWidget* w : labels) {
        QVERIFY(QTest::qWaitForWindowExposed(w));
        texts << w->windowTitle();
    }
    // With one display it is both source and target; otherwise the first is the source and the
    // second the target.
    QStringList want;
    if (m_monitors.size() == 1)
        want << QStringLiteral("1 - Source/Target");
    else
        want << QStringLiteral("1 - Source") << QStringLiteral("2 - Target");
    QCOMPARE(texts.mid(0, want.size()), want);
    // Red letters over the display, the desktop elsewhere.
    for (int i = 0; i < labels.size(); ++i)
        QCOMPARE(labels[i]->geometry(), m_monitors[i].root);
    const QRect first = m_monitors[0].root;
    QImage shot;
    // Counts pure red pixels, every fourth pixel of every fourth row in the middle third of the
    // first display.
    const auto redPixels = [&] {
        shot = grabRoot(first);
        int red = 0;
        for (int y = first.height() / 3; y < first.height() * 2 / 3; y += 4)
            for (int x = 0; x < first.width(); x += 4)
                red += at(shot, QPoint(x, y)) == qRgb(255, 0, 0) ? 1 : 0;
        return red;
    };
    QVERIFY(waitUntil([&] { return redPixels() > 100; }, 2500));
    // Only the letters: the corner shows what lies beneath.
    QVERIFY(at(shot, QPoint(5, 5)) != qRgb(255, 0, 0));
    // Three seconds later the labels go and the panel is back in its place.
    QVERIFY(waitUntil([&] { return !panel().detecting() && panel().isVisible(); }, 6000));
    QVERIFY(waitUntil([&] { return panel().geometry().topLeft() == where; }, 3000));
}

void ControlPanelTest::confirmOnTheHotkeyPageTakesTheKey()
{
    start();
    // Opening the editor opens the panel on its Hotkeys page.
    m_start->showHotkeyEditor();
    QVERIFY(QTest::qWaitForWindowActive(&panel()));
    QCOMPARE(panel().page(), Page::Hotkeys);
    THotkeyEditor& editor = m_start->hotkeyEditor();
    QVERIFY(editor.isVisible());
    QVERIFY(editor.printButton()->isVisible());
    // Set but not confirmed.
    editor.field(hotkeys::Slot::Desktop)->setShortcut(hotkey::parse(QStringLiteral("Ctrl+Alt+J")));
    // An unconfirmed key is gone after a page change.
    QTest::mouseClick(panel().navigationButton(Page::Home), Qt::LeftButton);
    // Leaving the page drops the unconfirmed key, so the field reads "None".
    QCOMPARE(editor.field(hotkeys::Slot::Desktop)->text(), QStringLiteral("None"));
    QTest::mouseClick(panel().navigationButton(Page::Hotkeys), Qt::LeftButton);
    editor.field(hotkeys::Slot::Desktop)->setShortcut(hotkey::parse(QStringLiteral("Ctrl+Alt+J")));
    QTest::mouseClick(editor.confirmButton(), Qt::LeftButton);
    // The Desktop slot's key is stored as HotKey101 in the hotkeys file.
    QCOMPARE(SettingsFile(hotkeys::filePath()).readString("Options", "HotKey101", QString()), QStringLiteral("Ctrl+Alt+J"));
    panel().close();
    // A real key press through the X server shows the key was also registered: it starts the
    // Desktop source.
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+j")}));
    QVERIFY(waitUntil([&] { return m_start->mirror().session().source() == SourceKind::Desktop; }, 5000));

    // A wheel notch scrolls one row.
    panel().openOn(Page::Hotkeys);
    auto* scroll = panel().findChild<QScrollArea*>(QStringLiteral("hotkeyList"));
    QVERIFY(scroll);
    QVERIFY(QTest::qWaitForWindowExposed(&panel()));
    // Starts from the top so one notch moves by exactly one row.
    scroll->verticalScrollBar()->setValue(0);
    const QPoint inside = scroll->viewport()->rect().center();
    // An angle delta of -120 is one wheel notch downwards.
    QWheelEvent notch(inside, scroll->viewport()->mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(scroll->viewport(), &notch);
    // A row is a field's height plus 6 px of spacing, capped by the scroll bar's maximum.
    const int row = editor.field(hotkeys::Slot(0))->height() + 6;
    QCOMPARE(scroll->verticalScrollBar()->value(), std::min(row, scroll->verticalScrollBar()->maximum()));
}

void ControlPanelTest::resetMessagesYesAndNo()
{
    SettingsEdit(mainFile())
        .setInt("Options", "optAutohideagain", 1)
        .setInt("Options", "optAutohide", 0)
        .commit();
    openPanel();
    panel().openOn(Page::General);
    // The file's bytes before No, to show No writes nothing at all.
    const QByteArray before = [] {
        QFile f(settings::mainFilePath());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    m_answers = {QMessageBox::No};
    panel().button(QStringLiteral("Reset Messages"))->click();
    QCOMPARE(m_messages.value(0), QStringLiteral("Reset all messages ?\nDo you want to continue?"));
    QFile f(settings::mainFilePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    f.close();
    QVERIFY(!m_start->toolbar().autoHide());

    m_answers = {QMessageBox::Yes};
    panel().button(QStringLiteral("Reset Messages"))->click();
    QCOMPARE(readInt("Options", "optAutohideagain"), 0);
    QCOMPARE(readInt("Options", "Display Options"), 0);
    // Yes writes 0 and 1 to the two keys set the other way in init.
    QCOMPARE(readInt("Options", "EnvNotice"), 1);
    QVERIFY(m_start->toolbar().autoHide());
    QVERIFY(panel().box(Page::Toolbar, QStringLiteral("Auto hide Toolbar"))->isChecked());
    // No hint was shown by it.
    QCOMPARE(m_messages.size(), 2);
}

void ControlPanelTest::selectImageReadsByContent()
{
    QTemporaryDir dir;
    const QString jpeg = dir.filePath(QStringLiteral("blue.jpeg"));
    // An upper-case extension and a .jpeg name: the file is read by its content, and broken.png
    // has a PNG signature with nothing after it.
    const QString png = dir.filePath(QStringLiteral("green.PNG"));
    const QString broken = dir.filePath(QStringLiteral("broken.png"));
    QImage blue(400, 300, QImage::Format_RGB32);
    blue.fill(QColor(0, 0, 255));
    QVERIFY(picture::writePictureFile(jpeg, blue, picture::FileType::Jpeg));
    QImage green(64, 48, QImage::Format_RGB32);
    green.fill(QColor(0, 255, 0));
    QVERIFY(picture::writePictureFile(png, green, picture::FileType::Png));
    QFile b(broken);
    QVERIFY(b.open(QIODevice::WriteOnly));
    b.write("\x89PNG\r\n\x1a\n this is not a picture");
    b.close();

    openPanel();
    QString next;
    // Replaces the file dialog; an empty path means the choice was cancelled.
    panel().setImageChooser([&] { return next; });
    const auto centre = [&] { return panel().homePicture().pixel(panel().homePicture().rect().center()); };
    next = jpeg;
    panel().openOn(Page::General);
    panel().button(QStringLiteral("Select Image"))->click();
    QCOMPARE(panel().page(), Page::Home);
    // JPEG is lossy, so thresholds are used rather than an exact colour.
    QVERIFY2(qBlue(centre()) > 240 && qRed(centre()) < 16, qPrintable(QString::number(centre(), 16)));
    QVERIFY(QFile::exists(TFoptions::homePictureFile()));
    next = png;
    panel().button(QStringLiteral("Select Image"))->click();
    QCOMPARE(centre() | 0xff000000u, qRgb(0, 255, 0));
    // At the page's size, however small the file.
    QCOMPARE(panel().homePicture().size(), panel().pageWidget(Page::Home)->size());
    QFile stored(TFoptions::homePictureFile());
    QVERIFY(stored.open(QIODevice::ReadOnly));
    const QByteArray kept = stored.readAll();
    stored.close();
    // A broken file: said so, the picture and the file stay.
    next = broken;
    panel().button(QStringLiteral("Select Image"))->click();
    // A broken file raises one message naming it, and both the shown picture and the stored file
    // stay as they were.
    QCOMPARE(m_messages.size(), 1);
    QVERIFY(m_messages[0].contains(QStringLiteral("broken.png")));
    QCOMPARE(centre() | 0xff000000u, qRgb(0, 255, 0));
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QCOMPARE(stored.readAll(), kept);
    // Over the pixel budget: the same.
    const QString huge = dir.filePath(QStringLiteral("huge.png"));
    QFile h(huge);
    QVERIFY(h.open(QIODevice::WriteOnly));
    h.write(hugePngHeader());
    h.close();
    next = huge;
    // A file over the pixel budget is refused the same way as a broken one.
    panel().button(QStringLiteral("Select Image"))->click();
    QCOMPARE(m_messages.size(), 2);
    QVERIFY(m_messages[1].contains(QStringLiteral("huge.png")));
    QCOMPARE(centre() | 0xff000000u, qRgb(0, 255, 0));
    // Cancelled: nothing.
    next.clear();
    panel().button(QStringLiteral("Select Image"))->click();
    QCOMPARE(m_messages.size(), 2);
}

void ControlPanelTest::homePictureFileRoundTripAndGarbage()
{
    openPanel();
    m_colour = QColor(200, 100, 50);
    // Choosing a colour also writes the home picture file.
    panel().findChild<QPushButton*>(QStringLiteral("backgroundColour"))->click();
    QVERIFY(QFile::exists(TFoptions::homePictureFile()));
    QFile file(TFoptions::homePictureFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    // The file is a TPF0 stream holding Picture.Data with a PNG inside.
    QVERIFY(bytes.startsWith("TPF0"));
    QVERIFY(bytes.contains("Picture.Data"));
    QVERIFY(bytes.contains("\x89PNG"));
    m_start.reset();
    // Read back at the next start.
    start();
    QCOMPARE(panel().homePicture().pixel(10, 10) | 0xff000000u, qRgb(200, 100, 50));
    m_start.reset();

    // Cut, garbage, another kind of stream: the default picture, the file
    // left as it is.
    for (const QByteArray& bad : {bytes.left(bytes.size() / 2), QByteArray("garbage garbage"), QByteArray("TPF0\x05TFont")}) {
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bad);
        file.close();
        start();
        QCOMPARE(panel().homePicture().pixel(10, 10) | 0xff000000u, qRgb(0x3a, 0x3a, 0x3a));
        m_start.reset();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bad);
        file.close();
    }
}

void ControlPanelTest::backgroundColourOkAndCancel()
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("picture.png"));
    QImage pic(64, 48, QImage::Format_RGB32);
    pic.fill(QColor(10, 20, 30));
    QVERIFY(picture::writePictureFile(png, pic, picture::FileType::Png));
    openPanel();
    panel().setImageChooser([&] { return png; });
    panel().button(QStringLiteral("Select Image"))->click();
    QFile stored(TFoptions::homePictureFile());
    QVERIFY(stored.open(QIODevice::ReadOnly));
    const QByteArray kept = stored.readAll();
    stored.close();
    // Cancel changes nothing: the chosen picture stays, on the page and in
    // the file; a damaged colorx.cld is read as nothing and left alone.
    const QByteArray damaged("TPF0\x0cTColorDialog\x0c" "ColorDialog1\x05Color\x04\x01");
    {
        QFile x(settingsPath(QStringLiteral("colorx.cld")));
        QVERIFY(x.open(QIODevice::WriteOnly));
        x.write(damaged);
    }
    m_colour.reset();
    panel().openOn(Page::General);
    panel().findChild<QPushButton*>(QStringLiteral("backgroundColour"))->click();
    QCOMPARE(panel().homePicture().pixel(5, 5) | 0xff000000u, qRgb(10, 20, 30));
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QCOMPARE(stored.readAll(), kept);
    stored.close();
    // -12345 means the key was never written: Cancel stores no colour.
    QCOMPARE(readInt("Options", "PanelIMGColor"), -12345);
    QCOMPARE(panel().page(), Page::General);
    {
        QFile x(settingsPath(QStringLiteral("colorx.cld")));
        QVERIFY(x.open(QIODevice::ReadOnly));
        QCOMPARE(x.readAll(), damaged);
    }
    // OK fills the page, stores it and the target's background colour.
    m_colour = QColor(255, 0, 0);
    panel().findChild<QPushButton*>(QStringLiteral("backgroundColour"))->click();
    QCOMPARE(panel().homePicture().pixel(5, 5) | 0xff000000u, qRgb(255, 0, 0));
    // Red 255 is stored as 0x0000FF: the red byte sits lowest.
    QCOMPARE(readInt("Options", "PanelIMGColor"), 0x0000FF);
    // OK also switches the panel to the Home page, where Cancel left it on General.
    QCOMPARE(panel().page(), Page::Home);
    // The custom colours went to colorx.cld and are read before the next
    // choice.
    QVERIFY(QFile::exists(settingsPath(QStringLiteral("colorx.cld"))));
    panel().close();
    QCOMPARE(readInt("Options", "PanelIMGColor"), 0x0000FF);
}

void ControlPanelTest::markerFollowsTheSession()
{
    openPanel();
    // With nothing running, the marker sits on "Stop projection".
    QCOMPARE(panel().markedSource(), QStringLiteral("Stop projection"));
    panel().button(QStringLiteral("Desktop"))->click();
    QCOMPARE(panel().markedSource(), QStringLiteral("Desktop"));
    QWidget* marker = panel().findChild<QWidget*>(QStringLiteral("activeSource"));
    QVERIFY(marker && marker->isVisible());
    // The marker takes the geometry of the button it marks.
    QCOMPARE(marker->geometry(), panel().button(QStringLiteral("Desktop"))->geometry());
    // From the toolbar's menu too: the marker follows the session.
    m_start->toolbar().action(QStringLiteral("Focus"))->trigger();
    QCOMPARE(panel().markedSource(), QStringLiteral("Focus"));
    panel().button(QStringLiteral("Stop projection"))->click();
    QCOMPARE(panel().markedSource(), QStringLiteral("Stop projection"));
    QCOMPARE(marker->geometry(), panel().button(QStringLiteral("Stop projection"))->geometry());
    // The bottom bar's run button runs and stops.
    panel().button(QStringLiteral("Desktop"))->click();
    QVERIFY(m_start->mirror().session().running());
    panel().button(QStringLiteral("Stop"))->click();
    QVERIFY(!m_start->mirror().session().running());
}

void ControlPanelTest::selectAreaAndCaptureFromThePanel()
{
    openPanel();
    const QRect was = panel().geometry();
    bool hiddenWhileSelecting = false;
    int panelPixels = -1;
    // The area selection's dialog comes through m_onOther; it notes whether the panel is hidden
    // and counts the panel's grey 0x444444 over its old rect, inset 20 px and sampled every 7 px;
    // the dialog is then rejected.
    m_onOther = [&](QDialog&) {
        hiddenWhileSelecting = !panel().isVisible();
        // What the selection shows has none of the panel in it.
        const QImage shot = grabRoot(was.adjusted(20, 20, -20, -20));
        panelPixels = 0;
        for (int y = 0; y < shot.height(); y += 7)
            for (int x = 0; x < shot.width(); x += 7)
                panelPixels += (at(shot, QPoint(x, y)) == qRgb(0x44, 0x44, 0x44)) ? 1 : 0;
    };
    QSignalSpy finished(&m_start->area(), &AreaSelection::selectionFinished);
    panel().button(QStringLiteral("Select area"))->click();
    QVERIFY(waitUntil([&] { return finished.count() == 1; }, 5000));
    QVERIFY(hiddenWhileSelecting);
    QCOMPARE(panelPixels, 0);
    // After the selection the panel must come back at exactly its old geometry.
    QVERIFY2(waitUntil([&] { return panel().isVisible() && panel().geometry() == was; }, 5000),
             qPrintable(QStringLiteral("%1,%2 want %3,%4").arg(panel().geometry().x()).arg(panel().geometry().y()).arg(was.x()).arg(was.y())));

    // After a new selection the marker is on "Select area", and "Selected
    // area" goes back to the stored one.
    MirrorController& m = m_start->mirror();
    // The stored area runs 100 to 500 in x and 100 to 400 in y, which becomes QRect(100, 100, 400,
    // 300).
    SettingsEdit(settingsPath(QStringLiteral("MirovexGR.cfg")))
        .setInt("Options", "RxStart", 100).setInt("Options", "RxKonec", 500)
        .setInt("Options", "RyStart", 100).setInt("Options", "RyKonec", 400).commit();
    // A new selection moves the marker to "Select area" without changing the stored area.
    m.chooseArea(QRect(600, 300, 320, 200), 2);
    QVERIFY(waitUntil([&] { return panel().markedSource() == QStringLiteral("Select area"); }, 5000));
    panel().button(QStringLiteral("Selected area"))->click();
    QCOMPARE(m.session().trayHint(), 110);
    QCOMPARE(m.session().mirrorRect(), QRect(100, 100, 400, 300));
    QVERIFY(waitUntil([&] { return panel().markedSource() == QStringLiteral("Selected area"); }, 5000));
    m.session().stopProjection();

    // The capture window takes the panel's place; closing it brings it back.
    QCOMPARE(panel().button(QStringLiteral("Capture"))->toolTip(), QStringLiteral("Capture an Image from a second display"));
    panel().button(QStringLiteral("Capture"))->click();
    TFsave& capture = m_start->captureWindow();
    QVERIFY(capture.isVisible());
    QVERIFY(!panel().isVisible());
    // Centred across the toolbar's display, at whatever top it has.
    const int toolbarCentre = m_start->toolbar().frameGeometry().center().x();
    QRect home;
    for (const QScreen* s : QGuiApplication::screens())
        if (toolbarCentre >= s->geometry().left() && toolbarCentre <= s->geometry().right())
            home = s->geometry();
    QVERIFY(!home.isEmpty());
    QVERIFY2(waitUntil([&] { return std::abs(capture.frameGeometry().center().x() - home.center().x()) <= 1; }, 5000),
             qPrintable(QStringLiteral("centre %1, display's %2").arg(capture.frameGeometry().center().x()).arg(home.center().x())));
    // Either the panel's old centre no longer shows its grey, or the capture window lies over that
    // point.
    QVERIFY(waitUntil([&] {
        const QImage shot = grabRoot(QRect(was.center(), QSize(1, 1)));
        return !shot.isNull() && at(shot, QPoint(0, 0)) != qRgb(0x44, 0x44, 0x44);
    }, 5000) || capture.geometry().contains(was.center()));
    capture.close();
    QVERIFY(waitUntil([&] { return panel().isVisible(); }, 5000));
    QVERIFY(waitUntil([&] { return panel().geometry() == was; }, 5000));
    // Scrolling Text closes the panel.
    panel().button(QStringLiteral("Scrolling Text"))->click();
    QVERIFY(!panel().isVisible());
}

void ControlPanelTest::entryPoints()
{
    start();
    QVERIFY(!panel().isVisible());
    // The tray's item opens the panel from the hidden state.
    m_start->tray().item(QStringLiteral("Control Panel"))->trigger();
    QVERIFY(QTest::qWaitForWindowActive(&panel()));
    // The toolbar's item closes a shown panel.
    QAction* fromBar = m_start->toolbar().action(QStringLiteral("Control Panel"));
    QVERIFY(fromBar->isEnabled());
    // The toolbar's item toggles: it closes a shown panel and opens a hidden one.
    fromBar->trigger();
    QVERIFY(!panel().isVisible());
    fromBar->trigger();
    QVERIFY(QTest::qWaitForWindowActive(&panel()));
    panel().close();
    // "Set Cursor" opens the panel on the View page.
    m_start->toolbar().action(QStringLiteral("Set Cursor"))->trigger();
    QVERIFY(QTest::qWaitForWindowActive(&panel()));
    QCOMPARE(panel().page(), Page::View);
    // "Make Slideshow" and "Draw" close the panel and open their windows.
    auto* slideMenu = panel().findChild<QMenu*>(QStringLiteral("slideshowMenu"));
    QVERIFY(slideMenu);
    QAction* make = nullptr;
    for (QAction* a : slideMenu->actions())
        if (a->text() == QLatin1String("Make Slideshow"))
            make = a;
    QVERIFY(make);
    make->trigger();
    QVERIFY(!panel().isVisible());
    QVERIFY(m_start->slideshow().editorOpen());
    m_start->slideshow().closeEditor();
    panel().open();
    QVERIFY(QTest::qWaitForWindowActive(&panel()));
    panel().button(QStringLiteral("Draw"))->click();
    QVERIFY(!panel().isVisible());
    QVERIFY(waitUntil([&] { return m_start->editor() && m_start->editor()->isVisible(); }, 5000));
    m_start->editor()->close();
    panel().open();
    QVERIFY(QTest::qWaitForWindowActive(&panel()));
    // Activation clears the toolbar's bring-to-front flag; the text
    // window's close leaves it so while the panel shows, and sets it after.
    QVERIFY(!m_start->toolbar().bringToFrontAllowed());
    Tfscrolset& text = m_start->scrollText();
    text.open();
    QVERIFY(QTest::qWaitForWindowExposed(&text));
    panel().open();
    QVERIFY(QTest::qWaitForWindowActive(&panel()));
    text.close();
    QVERIFY(!m_start->toolbar().bringToFrontAllowed());
    panel().close();
    text.open();
    QVERIFY(QTest::qWaitForWindowExposed(&text));
    text.close();
    // Closed while the panel is hidden, the text window sets the flag.
    QVERIFY(m_start->toolbar().bringToFrontAllowed());
}

// Last: every settings file the windows above wrote has a name a reset removes.
void ControlPanelTest::leavesOnlyOurSettingsFiles()
{
    // Declared as the last slot, so QTest runs it after every other test has written its files.
    const QStringList foreign = test::foreignSettingsFiles();
    QVERIFY2(foreign.isEmpty(), qPrintable(foreign.join(QLatin1Char(' '))));
}

QTEST_MAIN(ControlPanelTest)
#include "controlpanel_test.moc"
