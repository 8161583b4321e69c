// The marking of a mirrored area against the program's own windows, on a
// real desktop with openbox, with and without a compositor: the toolbar,
// the control panel, the image window and a message box look the same with
// an area marked as without (never darkened, never crossed by the border or
// the dashed frame); Stop takes Focus's marking away; the window picker is
// never shown under a marking; the start hints stay above the toolbar that
// brings itself forward. The whole program runs, as a presenter has it.

#include "common/settings/settingsfolder.h"
#include "common/ui/dialogs.h"
#include "display/content/imagewindow.h"
#include "display/engine/mirrorcontroller.h"
#include "display/selection/areaselection.h"
#include "display/selection/windowpicker.h"
#include "display/settings/mirovexsettings.h"
#include "display/shell/controlpanel.h"
#include "display/shell/mainform.h"
#include "display/shell/startcontroller.h"
#include "platform/desktopstate.h"
#include "platform/monitors.h"
#include "tests/support/desktop.h"
#include "tests/support/xreadback.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTest>

using namespace mirovex;
using mirovex::test::grabRoot;
using mirovex::test::rootPixel;
using mirovex::test::waitUntil;

namespace {

QString hex(QRgb c) { return test::hexColour(c); }
QRgb opaque(QRgb c) { return c | 0xff000000u; }

QImage steady(const QRect& r) { return test::steadyRoot(r); }

// Where the window lets the desktop beneath show (the toolbar's rounded
// corners are cut out of it), that desktop is marked as it should be.
QString difference(const QImage& want, const QImage& got) { return test::imageDifference(want, got, test::kPattern); }

QRect onRoot(const QWidget& w) { return QRect(w.mapToGlobal(QPoint(0, 0)), w.size()); }

} // namespace

class MarkingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void ownWindowsLookTheSameOverAMarkedArea();
    void aPanelMovedAcrossTheBorderShowsNoBorderLine();
    void stopTakesFocussMarkingAway();
    void thePickerIsNeverShownUnderAMarking();
    void theStartHintsStayAboveTheToolbar();

private:
    QRect root(const QRect& inFrame) const { return platform::desktopFrame().toRoot(inFrame); }
    QPoint root(QPoint inFrame) const { return platform::desktopFrame().toRoot(inFrame); }
    AreaSelection& area() { return m_start->area(); }
    MirrorController& mirror() { return m_start->mirror(); }
    void setMarkMode(area::MarkMode mode);
    // Waits until the marking of `marked` (root) is what the presenter sees:
    // the surround darkened, or the dashed frame's corner drawn.
    bool markingOnScreen(const QRect& marked, QPoint farOutside);
    // Whether `p` (root) shows the backdrop as it is, unmarked.
    bool plain(QPoint p) const { return opaque(rootPixel(p)) == opaque(test::kPattern); }
    // Opens the picker, reads what it shows, closes it.
    QImage pickerAsShown();

    QList<platform::Monitor> m_monitors;
    bool m_compositor = false;
    std::unique_ptr<test::PatternWindow> m_backdrop;
    std::unique_ptr<StartController> m_start;
    ui::ModalRunner m_runner;
};

void MarkingTest::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("VDESK_LAYOUT"), "run this under tests/desktop/vdesk");
    m_monitors = platform::monitors();
    QVERIFY(m_monitors.size() >= 2);
    m_compositor = qEnvironmentVariable("VDESK_COMPOSITOR") == QLatin1String("1");
}

void MarkingTest::init()
{
    QFile::remove(settings::mainFilePath());
    QFile::remove(settingsPath(area::kAreaFile));
    // No hint at start: only the test of the hints wants them.
    SettingsEdit(settings::mainFilePath())
        .set(settings::key::displayOptions, true)
        .set(settings::key::envNotice, false)
        .commit();
    // Another program's window over the primary display: what the marking
    // darkens or frames. An ordinary one: a frameless window exactly the
    // size of the display counts as full screen for openbox, which stacks it
    // over every window kept on top, ours too.
    m_backdrop = std::make_unique<test::PatternWindow>();
    m_backdrop->setGeometry(m_monitors[0].root.adjusted(0, 0, 0, -1));
    m_backdrop->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_backdrop.get()));
    QVERIFY(waitUntil([&] { return plain(m_monitors[0].root.topLeft() + QPoint(100, 100)); }, 5000));
    m_runner = ui::setModalRunner([](QDialog& d) { return d.exec(); });
    m_start = std::make_unique<StartController>(nullptr, nullptr);
    mirror().setCursorKind(cursor::Kind::None);
    m_start->showShell();
    QVERIFY(QTest::qWaitForWindowExposed(&m_start->toolbar()));
}

void MarkingTest::cleanup()
{
    m_start.reset();
    m_backdrop.reset();
    ui::setModalRunner(m_runner);
}

void MarkingTest::setMarkMode(area::MarkMode mode)
{
    if (area().markMode() == mode)
        return;
    if (mode == area::MarkMode::Frame || (mode == area::MarkMode::None && area().markMode() == area::MarkMode::Frame))
        area().toggleMarkSelected();
    else
        area().toggleBlurUnselected();
    QCOMPARE(area().markMode(), mode);
}

bool MarkingTest::markingOnScreen(const QRect& marked, QPoint farOutside)
{
    if (m_compositor) {
        return waitUntil([&] {
            const QRgb c = rootPixel(farOutside);
            return qGreen(c) < qGreen(test::kPattern) - 20 && opaque(rootPixel(marked.topLeft() - QPoint(1, 0))) == qRgb(255, 255, 255);
        }, 5000);
    }
    // The dash starts at the frame's corner, two pixels out.
    return waitUntil([&] { return opaque(rootPixel(marked.topLeft() - QPoint(2, 2))) == qRgb(255, 0, 0); }, 5000);
}

void MarkingTest::ownWindowsLookTheSameOverAMarkedArea()
{
    // Each window of ours lies across the marked area's border, or out in
    // the darkened part.
    const QRect marked = root(QRect(300, 250, 1000, 600));
    TMainForm& toolbar = m_start->toolbar();
    TFoptions& panel = m_start->controlPanel();
    TFslika& image = m_start->imageWindow();
    setMarkMode(area::MarkMode::None);
    mirror().chooseArea(platform::desktopFrame().fromRoot(marked));
    toolbar.placeAt(root(QPoint(180, 700))); // across the left border
    QVERIFY(waitUntil([&] { return toolbar.pos() == root(QPoint(180, 700)); }, 5000));
    panel.open();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    panel.move(root(QPoint(900, 100))); // across the top and right borders
    image.show();
    QVERIFY(QTest::qWaitForWindowExposed(&image));
    image.move(root(QPoint(1400, 880))); // in the darkened part

    bool checked = false;
    ui::setModalRunner([&](QDialog& box) {
        box.move(root(QPoint(550, 790))); // across the bottom border
        box.show();
        if (!QTest::qWaitForWindowExposed(&box))
            return int(QDialog::Rejected);
        waitUntil([&] { return panel.pos() == root(QPoint(900, 100)) && image.pos() == root(QPoint(1400, 880)); }, 5000);
        const std::vector<std::pair<const char*, QWidget*>> windows{
            {"toolbar", &toolbar}, {"control panel", &panel}, {"image window", &image}, {"message box", &box}};
        std::vector<QImage> unmarked;
        for (const auto& [name, w] : windows)
            unmarked.push_back(steady(onRoot(*w)));

        setMarkMode(area::MarkMode::Dim);
        if (!markingOnScreen(marked, root(QPoint(100, 100)))) {
            QTest::qFail("the marking never showed", __FILE__, __LINE__);
            return int(QDialog::Rejected);
        }
        // Not even for a moment above them: the first read after the
        // marking shows, and once everything has settled.
        for (const bool settled : {false, true}) {
            for (std::size_t i = 0; i < windows.size(); ++i) {
                const QRect r = onRoot(*windows[i].second);
                const QString why = difference(unmarked[i], settled ? steady(r) : grabRoot(r));
                if (!why.isEmpty()) {
                    QTest::qFail(qPrintable(QStringLiteral("%1%2: %3")
                                                .arg(QLatin1String(windows[i].first), settled ? "" : " as the marking came", why)),
                                 __FILE__, __LINE__);
                    return int(QDialog::Rejected);
                }
            }
        }
        test::keepShot(m_monitors[0].root, m_compositor ? QStringLiteral("marked-dim-own-windows")
                                                        : QStringLiteral("marked-frame-own-windows"));
        checked = true;
        return int(QDialog::Accepted);
    });
    ui::ask({QStringLiteral("Mirovex"), QStringLiteral("A message over the marked area."), QMessageBox::Information});
    QVERIFY(checked);
}

void MarkingTest::aPanelMovedAcrossTheBorderShowsNoBorderLine()
{
    const QRect marked = root(QRect(300, 250, 1000, 600));
    TFoptions& panel = m_start->controlPanel();
    setMarkMode(area::MarkMode::None);
    mirror().chooseArea(platform::desktopFrame().fromRoot(marked));
    panel.open();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    panel.move(root(QPoint(400, 320))); // inside the area
    QVERIFY(waitUntil([&] { return panel.pos() == root(QPoint(400, 320)); }, 5000));
    const QImage unmarked = steady(onRoot(panel));

    setMarkMode(area::MarkMode::Dim);
    QVERIFY(markingOnScreen(marked, root(QPoint(100, 100))));
    // Dragged across the top left corner: both border lines would cross it.
    panel.move(root(QPoint(150, 120)));
    QVERIFY(waitUntil([&] { return panel.pos() == root(QPoint(150, 120)); }, 5000));
    const QString why = difference(unmarked, steady(onRoot(panel)));
    test::keepShot(m_monitors[0].root, m_compositor ? QStringLiteral("panel-across-dim-border")
                                                    : QStringLiteral("panel-across-frame"));
    QVERIFY2(why.isEmpty(), qPrintable(why));
}

void MarkingTest::stopTakesFocussMarkingAway()
{
    // Away from the pointer and from every window of ours.
    const QPoint far = root(QPoint(1850, 1000));
    QVERIFY(test::xdotool({QStringLiteral("mousemove"), QString::number(root(QPoint(700, 540)).x()),
                           QString::number(root(QPoint(700, 540)).y())}));
    mirror().chooseFocus();
    QVERIFY(mirror().session().running());
    QVERIFY(waitUntil([&] { return area().marking().shownMode() != area::MarkMode::None; }, 5000));
    const QRect focus = root(mirror().session().mirrorRect());
    QVERIFY(markingOnScreen(focus, far));

    mirror().session().stop();
    QCOMPARE(area().marking().shownMode(), area::MarkMode::None);
    // Nothing frozen on the presenter's screen: no darkening, no frame.
    const QPoint corner = focus.topLeft() - QPoint(2, 2);
    QVERIFY2(waitUntil([&] { return plain(far) && plain(corner); }, 5000),
             qPrintable(hex(rootPixel(far)) + QLatin1Char(' ') + hex(rootPixel(corner))));
    test::keepShot(m_monitors[0].root, QStringLiteral("focus-stopped"));

    // Run again: Focus marks again.
    mirror().session().start();
    QVERIFY(markingOnScreen(root(mirror().session().mirrorRect()), far));
}

QImage MarkingTest::pickerAsShown()
{
    QImage shown;
    area().setPickerRunner([&](TFselectWindow& picker) {
        picker.show();
        if (QTest::qWaitForWindowExposed(&picker))
            shown = steady(onRoot(picker));
        picker.close();
        return int(QDialog::Rejected);
    });
    area().chooseWindowArea();
    return shown;
}

void MarkingTest::thePickerIsNeverShownUnderAMarking()
{
    const QImage unmarked = pickerAsShown();
    QVERIFY(!unmarked.isNull());

    // Focus runs with the pointer on the picker's left: the darkening, or
    // the frame's right edge, goes across where the picker comes.
    const QPoint pointer = root(QPoint(660, 540));
    QVERIFY(test::xdotool({QStringLiteral("mousemove"), QString::number(pointer.x()), QString::number(pointer.y())}));
    mirror().chooseFocus();
    const QPoint far = root(QPoint(1850, 1000));
    QVERIFY(markingOnScreen(root(mirror().session().mirrorRect()), far));
    const QImage underFocus = pickerAsShown();
    const QString why = difference(unmarked, underFocus);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    // Closed without a choice: Focus goes on, marked again.
    QVERIFY(mirror().session().running());
    QCOMPARE(mirror().session().source(), SourceKind::Focus);
    QVERIFY(markingOnScreen(root(mirror().session().mirrorRect()), far));
}

void MarkingTest::theStartHintsStayAboveTheToolbar()
{
    // Both hints: the display hint, and the notice of a limited desktop
    // (no notification area here).
    SettingsEdit(settings::mainFilePath())
        .set(settings::key::displayOptions, false)
        .set(settings::key::envNotice, true)
        .commit();
    TMainForm& toolbar = m_start->toolbar();
    int hints = 0;
    ui::setModalRunner([&](QDialog& hint) {
        if (hint.objectName() != QLatin1String("HintDialog"))
            return int(QDialog::Rejected);
        hint.show();
        if (!QTest::qWaitForWindowExposed(&hint))
            return int(QDialog::Rejected);
        // The toolbar over the hint's corner, brought forward by itself.
        toolbar.placeAt(hint.mapToGlobal(QPoint(-40, -20)));
        test::RootPropertyChanges restacks("_NET_CLIENT_LIST_STACKING");
        const int before = restacks.count();
        toolbar.findToolbar();
        // The window manager has raised the toolbar...
        if (!waitUntil([&] { return restacks.count() > before; }, 5000)) {
            QTest::qFail("the toolbar was never raised", __FILE__, __LINE__);
            return int(QDialog::Rejected);
        }
        // ...and the hint is on top again.
        if (!waitUntil([&] { return test::stackedAbove(std::uint32_t(hint.winId()), std::uint32_t(toolbar.winId())); }, 5000)) {
            QTest::qFail(qPrintable(hint.findChild<QWidget*>(QStringLiteral("text"))->property("text").toString().left(40) +
                                    QStringLiteral(": under the toolbar")),
                         __FILE__, __LINE__);
            return int(QDialog::Rejected);
        }
        ++hints;
        return int(QDialog::Accepted);
    });
    m_start->firstActivation();
    QVERIFY(waitUntil([&] { return hints == 2; }, 20000));
}

QTEST_MAIN(MarkingTest)
#include "marking_test.moc"
