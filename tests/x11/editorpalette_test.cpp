// The paint editor's colour panel on a private desktop, used with the real
// pointer (xdotool): the wheel with either button and dragged, the swatches,
// the two colour dialogs and their files, and a restart that must bring
// back the sizes, the strip, the colours and the window's place.

#include "common/settings/settingsfolder.h"
#include "common/ui/colordialog.h"
#include "common/ui/colourwheel.h"
#include "common/ui/dialogs.h"
#include "display/editor/boardview.h"
#include "display/editor/drawwindow.h"
#include "display/editor/progset.h"
#include "tests/support/desktop.h"
#include "tests/support/xreadback.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QSlider>
#include <QTest>

using namespace mirovex;
using namespace mirovex::editor;
using mirovex::test::waitUntil;
using mirovex::test::xdotool;

namespace {

// Path of the editor's settings file inside the settings folder that init recreates before each
// test.
QString progset() { return settingsPath(QStringLiteral("progset.cfg")); }

// Plain page in (250, 250, 250); the pick test expects exactly this colour.
QImage plainPicture()
{
    QImage img(400, 300, QImage::Format_RGB32);
    img.fill(qRgb(250, 250, 250));
    return img;
}

// Does nothing unless EDITOR_SHOTS names a folder.
void shot(const QString& name)
{
    const QString dir = qEnvironmentVariable("EDITOR_SHOTS");
    if (!dir.isEmpty())
        test::grabRoot(QRect(0, 0, 8000, 8000)).save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

// Each test starts from an emptied settings folder and reset custom colours. The editor is created
// lazily by open() and dropped in cleanup(), while one ColorDialog lives for the whole run.
class EditorPaletteTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void freshFolderGivesRedAndOrange();
    void wheelPressesAndDrag();
    void swatchClicks();
    void pickToolPushesAndKeepsTheSample();
    void colourDialogsAndTheirFiles();
    void sizeWrittenOnceTheSliderSettles();
    void restartBringsEverythingBack();
    void placeOnNoDisplayAndStoredStates();

private:
    void open();
    bool mouseAt(QWidget* w, QPoint p);
    bool click(QWidget* w, QPoint p, int button);
    QWidget* child(const char* name) const;
    QString label(const char* name) const { return m_editor->findChild<QLabel*>(QLatin1String(name))->text(); }
    QRgb panelColour(const char* name) const
    {
        return child(name)->palette().color(QPalette::Window).rgb();
    }

    // Made once and handed by reference to every Tfdraw. It is declared before m_editor, so it is
    // destroyed after it.
    std::unique_ptr<ui::ColorDialog> m_colours;
    std::unique_ptr<Tfdraw> m_editor;
    // Second top-level window, used to take activation away from the editor and give it back.
    std::unique_ptr<QWidget> m_other;
};

void EditorPaletteTest::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("VDESK_LAYOUT"), "run this under tests/desktop/vdesk");
    m_colours = std::make_unique<ui::ColorDialog>(QStringLiteral("ColorDialog1"));
}

void EditorPaletteTest::init()
{
    // Without a stored settings file, the editor falls back to its defaults, as the first test
    // checks.
    QDir(settingsFolder()).removeRecursively();
    QDir().mkpath(settingsFolder());
    // QColorDialog's 16 custom colours are process-wide, so they are reset here or they would
    // carry over between tests.
    for (int i = 0; i < 16; ++i)
        QColorDialog::setCustomColor(i, Qt::white);
    // Dialogs are rejected by default again, since colourDialogsAndTheirFiles replaces the runner.
    ui::setModalRunner([](QDialog&) { return int(QDialog::Rejected); });
}

void EditorPaletteTest::cleanup()
{
    m_editor.reset();
    m_other.reset();
}

// Reuses the current editor if there is one, so restart tests must reset m_editor first. The page
// is loaded again each time. A failed check returns only from this helper.
void EditorPaletteTest::open()
{
    if (!m_editor)
        m_editor = std::make_unique<Tfdraw>(*m_colours);
    m_editor->start(plainPicture());
    m_editor->show();
    m_editor->raise();
    m_editor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_editor.get(), 10000));
    QVERIFY(child("Panel4")->isEnabled());
}

QWidget* EditorPaletteTest::child(const char* name) const
{
    auto* w = m_editor->findChild<QWidget*>(QLatin1String(name));
    // Callers use the result without checking it, so the warning names the missing control first.
    if (!w)
        qWarning("no control %s", name);
    return w;
}

bool EditorPaletteTest::mouseAt(QWidget* w, QPoint p)
{
    const QPoint s = w->mapToGlobal(p);
    // Also waits until the cursor maps exactly to p inside w, so a click that follows lands on
    // that pixel.
    return xdotool({QStringLiteral("mousemove"), QString::number(s.x()), QString::number(s.y())}) &&
           waitUntil([&] { return w->underMouse() && w->mapFromGlobal(QCursor::pos()) == p; }, 5000);
}

bool EditorPaletteTest::click(QWidget* w, QPoint p, int button)
{
    return mouseAt(w, p) && xdotool({QStringLiteral("click"), QString::number(button)});
}

void EditorPaletteTest::freshFolderGivesRedAndOrange()
{
    open();
    QCOMPARE(m_editor->board().primary(), qRgb(255, 0, 0));
    QCOMPARE(m_editor->board().secondary(), qRgb(255, 128, 0));
    QCOMPARE(panelColour("pTbarva"), qRgb(255, 0, 0));
    QCOMPARE(panelColour("pObarva"), qRgb(255, 128, 0));
    QCOMPARE(panelColour("B1"), qRgb(255, 0, 0));
    QCOMPARE(panelColour("B24"), qRgb(255, 245, 102));
    // The swatches are 22-pixel squares on a 24-pixel pitch starting at (10, 208); B24 sits at
    // (130, 280).
    QCOMPARE(child("B24")->geometry(), QRect(10 + 24 * 5, 208 + 24 * 3, 22, 22));
    QCOMPARE(m_editor->colourWheel().brightness(), 255);
    QCOMPARE(label("LTISk5"), QStringLiteral("255"));
    // With nothing sampled the label holds one space and imgNislike is shown; a hover replaces
    // both.
    QCOMPARE(label("RLabel"), QStringLiteral(" "));
    QVERIFY(child("imgNislike")->isVisible());
    // Nowhere stored: in the middle of the (toolbar's, here the primary) display.
    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    // Retried, because the window manager may still be moving the window.
    QTRY_COMPARE_WITH_TIMEOUT(m_editor->geometry().center(), primary.center(), 5000);
}

void EditorPaletteTest::wheelPressesAndDrag()
{
    open();
    ui::ColourWheelPicker& picker = m_editor->colourWheel();
    QWidget* wheel = picker.wheel();
    const Board& b = m_editor->board();

    // Hovering shows the sample and its components.
    const QPoint left(12, 66), right(110, 100), start(66, 20), end(40, 50);
    // The dereferences assume these four points lie on the wheel's circle.
    const QRgb atLeft = *picker.colourAt(left);
    QVERIFY(mouseAt(wheel, left));
    QTRY_COMPARE_WITH_TIMEOUT(label("RLabel"), QStringLiteral("R: %1").arg(qRed(atLeft)), 5000);
    QCOMPARE(label("GLabel"), QStringLiteral("G: %1").arg(qGreen(atLeft)));
    QVERIFY(!child("imgNislike")->isVisible());
    QCOMPARE(panelColour("PanelRGB"), atLeft);

    // Left press: primary, pushed in front.
    QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    QTRY_COMPARE_WITH_TIMEOUT(b.primary(), atLeft, 5000);
    QCOMPARE(m_editor->lastColours().colours[0], atLeft);
    QCOMPARE(panelColour("pTbarva"), atLeft);

    // Right press: secondary, pushed in front of it.
    const QRgb atRight = *picker.colourAt(right);
    QVERIFY(click(wheel, right, 3));
    QTRY_COMPARE_WITH_TIMEOUT(b.secondary(), atRight, 5000);
    QCOMPARE(b.primary(), atLeft);
    QCOMPARE(m_editor->lastColours().colours[0], atRight);
    QCOMPARE(m_editor->lastColours().colours[1], atLeft);

    // The same colour again changes the colour, not the strip.
    const LastColours before = m_editor->lastColours();
    QVERIFY(click(wheel, left, 1));
    QTRY_COMPARE_WITH_TIMEOUT(b.primary(), atLeft, 5000);
    QVERIFY(click(wheel, right, 1));
    QTRY_COMPARE_WITH_TIMEOUT(b.primary(), atRight, 5000);
    QCOMPARE(m_editor->lastColours(), before);

    // A drag: the colour follows, only the press joins the strip.
    const QRgb atStart = *picker.colourAt(start), atEnd = *picker.colourAt(end);
    // Neither drag colour is in the strip yet, so the checks below show which one joined.
    QVERIFY(!m_editor->lastColours().contains(atStart) && !m_editor->lastColours().contains(atEnd));
    QVERIFY(mouseAt(wheel, start));
    QVERIFY(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    QTRY_COMPARE_WITH_TIMEOUT(b.primary(), atStart, 5000);
    for (int i = 1; i <= 5; ++i) {
        // QPoint division rounds: with end minus start being (-26, 30), step 1 gives (61, 26) and
        // step 5 gives exactly (40, 50).
        const QPoint p = start + (end - start) * i / 5;
        const QPoint s = wheel->mapToGlobal(p);
        QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(s.x()), QString::number(s.y())}));
        QTRY_COMPARE_WITH_TIMEOUT(b.primary(), *picker.colourAt(p), 5000);
    }
    QVERIFY(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    QTRY_COMPARE_WITH_TIMEOUT(picker.dragging(), Qt::NoButton, 5000);
    QCOMPARE(b.primary(), atEnd);
    QCOMPARE(m_editor->lastColours().colours[0], atStart);
    QVERIFY(!m_editor->lastColours().contains(atEnd));
    shot(QStringLiteral("wheel"));

    // Off the circle (inside the picture's corner) and off the wheel: the
    // neutral sample.
    QVERIFY(mouseAt(wheel, QPoint(2, 2)));
    QTRY_COMPARE_WITH_TIMEOUT(label("RLabel"), QStringLiteral(" "), 5000);
    QVERIFY(child("imgNislike")->isVisible());
    QVERIFY(mouseAt(wheel, left));
    QTRY_VERIFY_WITH_TIMEOUT(!child("imgNislike")->isVisible(), 5000);
    // pTbarva is off the wheel, so the sample falls back to grey (128, 128, 128).
    QVERIFY(mouseAt(child("pTbarva"), QPoint(5, 5)));
    QTRY_COMPARE_WITH_TIMEOUT(label("RLabel"), QStringLiteral(" "), 5000);
    QCOMPARE(panelColour("PanelRGB"), qRgb(128, 128, 128));
    QVERIFY(child("imgNislike")->isVisible());

    // A darker wheel gives darker colours.
    picker.setBrightness(60);
    QCOMPARE(label("LTISk5"), QStringLiteral("60"));
    QVERIFY(click(wheel, QPoint(66, 4), 1));
    // At brightness 60 the check only bounds red to 51 through 60.
    QTRY_VERIFY_WITH_TIMEOUT(qRed(b.primary()) <= 60 && qRed(b.primary()) > 50, 5000);
}

void EditorPaletteTest::swatchClicks()
{
    open();
    const LastColours start = m_editor->lastColours();
    const Board& b = m_editor->board();
    // Swatch names count from 1, so B7 shows strip entry 6 and B5 entry 4.
    QCOMPARE(child("B7")->toolTip(), swatchHint(start.colours[6]));

    // Left on B7: primary, moved to the front.
    QVERIFY(click(child("B7"), QPoint(11, 11), 1));
    QTRY_COMPARE_WITH_TIMEOUT(b.primary(), start.colours[6], 5000);
    QCOMPARE(m_editor->lastColours().colours[0], start.colours[6]);
    QCOMPARE(m_editor->lastColours().colours[1], start.colours[0]);
    QCOMPARE(panelColour("B1"), start.colours[6]);

    // Right on B5: secondary; the primary goes in front.
    const LastColours now = m_editor->lastColours();
    QVERIFY(now.colours[4] != b.secondary());
    QVERIFY(click(child("B5"), QPoint(11, 11), 3));
    QTRY_COMPARE_WITH_TIMEOUT(b.secondary(), now.colours[4], 5000);
    QCOMPARE(b.primary(), start.colours[6]);
    // After the right click, the strip is the primary followed by the first four entries of the
    // previous strip, and the colour just picked is not in it.
    const LastColours after = m_editor->lastColours();
    QCOMPARE(after.colours[0], start.colours[6]);
    for (int i = 1; i <= 4; ++i)
        QCOMPARE(after.colours[std::size_t(i)], now.colours[std::size_t(i - 1)]);
    QVERIFY(!after.contains(now.colours[4]));
}

void EditorPaletteTest::pickToolPushesAndKeepsTheSample()
{
    open();
    // After sb14, a click on the picture makes its colour the primary.
    m_editor->button(QStringLiteral("sb14"))->click();
    BoardView& v = m_editor->view();
    QVERIFY(click(v.viewport(), v.origin() + QPoint(100, 100), 1));
    const QRgb paper = qRgb(250, 250, 250);
    QTRY_COMPARE_WITH_TIMEOUT(m_editor->board().primary(), paper, 5000);
    QCOMPARE(m_editor->lastColours().colours[0], paper);
    QCOMPARE(label("RLabel"), QStringLiteral("R: 250"));
    // Over the wheel and away again: the picture's sample stays.
    QVERIFY(mouseAt(m_editor->colourWheel().wheel(), QPoint(66, 66)));
    QTRY_COMPARE_WITH_TIMEOUT(label("RLabel"), QStringLiteral("R: 255"), 5000);
    // Qt delivers the wheel's leave before pTbarva counts as under the mouse.
    QVERIFY(mouseAt(child("pTbarva"), QPoint(5, 5)));
    // Compared without waiting, since the leave event has already come by the time mouseAt
    // returns.
    QCOMPARE(label("RLabel"), QStringLiteral("R: 255"));
    QVERIFY(!child("imgNislike")->isVisible());
}

void EditorPaletteTest::colourDialogsAndTheirFiles()
{
    open();
    const QString colorx = settingsPath(QStringLiteral("colorx.cld"));
    const QString color = settingsPath(QStringLiteral("color.cld"));
    QColor offered;
    // Answers only the non-native QColorDialog. It records the colour offered, changes custom
    // colour 2 and accepts with a new colour.
    ui::setModalRunner([&](QDialog& d) {
        auto* dialog = qobject_cast<QColorDialog*>(&d);
        if (!dialog || !dialog->testOption(QColorDialog::DontUseNativeDialog))
            return int(QDialog::Rejected);
        offered = dialog->currentColor();
        QColorDialog::setCustomColor(2, QColor(9, 99, 199));
        dialog->setCurrentColor(QColor(10, 200, 30));
        return int(QDialog::Accepted);
    });

    // Primary: opened on the primary colour, the state written after OK.
    QVERIFY(!QFile::exists(colorx));
    QVERIFY(click(child("pTbarva"), QPoint(20, 20), 1));
    QTRY_COMPARE_WITH_TIMEOUT(m_editor->board().primary(), qRgb(10, 200, 30), 5000);
    QCOMPARE(offered, QColor(255, 0, 0));
    QCOMPARE(m_editor->lastColours().colours[0], qRgb(10, 200, 30));
    QVERIFY(QFile::exists(colorx));
    ui::ColorDialog reader(QStringLiteral("ColorDialog"));
    // Custom colour 2 is cleared before loading, so the load alone has to bring (9, 99, 199) back.
    QColorDialog::setCustomColor(2, Qt::white);
    QVERIFY(reader.load(colorx));
    QCOMPARE(QColorDialog::customColor(2), QColor(9, 99, 199));
    QCOMPARE(reader.color(), QColor(10, 200, 30));

    // Secondary: no file read or written.
    const QByteArray colorxBefore = [&] {
        QFile f(colorx);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ui::setModalRunner([&](QDialog& d) {
        auto* dialog = qobject_cast<QColorDialog*>(&d);
        if (!dialog)
            return int(QDialog::Rejected);
        offered = dialog->currentColor();
        QColorDialog::setCustomColor(2, QColor(1, 1, 1));
        dialog->setCurrentColor(QColor(70, 60, 50));
        return int(QDialog::Accepted);
    });
    QVERIFY(click(child("pObarva"), QPoint(20, 15), 1));
    QTRY_COMPARE_WITH_TIMEOUT(m_editor->board().secondary(), qRgb(70, 60, 50), 5000);
    QCOMPARE(offered, QColor(255, 128, 0));
    QCOMPARE(m_editor->lastColours().colours[0], qRgb(70, 60, 50));
    QFile again(colorx);
    QVERIFY(again.open(QIODevice::ReadOnly));
    QCOMPARE(again.readAll(), colorxBefore);
    QVERIFY(!QFile::exists(color));

    // A cancelled dialog changes nothing.
    int asked = 0;
    ui::setModalRunner([&](QDialog&) {
        ++asked;
        return int(QDialog::Rejected);
    });
    QVERIFY(click(child("pTbarva"), QPoint(20, 20), 1));
    // Waits until the dialog has really been asked for, so the unchanged primary means the cancel
    // was handled, not that nothing happened.
    QTRY_COMPARE_WITH_TIMEOUT(asked, 1, 5000);
    QCOMPARE(m_editor->board().primary(), qRgb(10, 200, 30));

    // "color.cld" written beside it by the annotation program is read at
    // the next activation; a damaged one changes nothing.
    ui::ColorDialog annotation(QStringLiteral("ColorDialog"));
    QColorDialog::setCustomColor(5, QColor(123, 45, 67));
    // Saved, then cleared below, so only reading the file at activation can bring (123, 45, 67)
    // back.
    QVERIFY(annotation.save(color));
    QColorDialog::setCustomColor(5, Qt::white);
    m_other = std::make_unique<QWidget>();
    m_other->setGeometry(50, 50, 200, 100);
    m_other->show();
    m_other->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_other.get(), 10000));
    // While another window is active, the file has not been read yet.
    QCOMPARE(QColorDialog::customColor(5), QColor(Qt::white));
    m_editor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_editor.get(), 10000));
    QCOMPARE(QColorDialog::customColor(5), QColor(123, 45, 67));

    QFile cut(color);
    QVERIFY(cut.open(QIODevice::ReadWrite));
    // Half the file is cut off; on the next activation, custom colour 5 must keep (1, 2, 3).
    cut.resize(cut.size() / 2);
    cut.close();
    QColorDialog::setCustomColor(5, QColor(1, 2, 3));
    m_other->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_other.get(), 10000));
    m_editor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_editor.get(), 10000));
    QCOMPARE(QColorDialog::customColor(5), QColor(1, 2, 3));
}

void EditorPaletteTest::sizeWrittenOnceTheSliderSettles()
{
    open();
    m_editor->button(QStringLiteral("sb1"))->click(); // the pencil
    auto* slider = m_editor->findChild<QSlider*>(QStringLiteral("tbr"));
    QVERIFY(slider);
    // Every step of a drag, with no event loop between them.
    for (int v = 2; v <= 15; ++v)
        slider->setValue(v);
    QVERIFY(m_editor->saveScheduled());
    // The save is only scheduled here and not written yet.
    QVERIFY(!QFile::exists(progset()));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(progset()), 5000);
    QVERIFY(!m_editor->saveScheduled());
    // The stored pencil size is the final value, 15.
    QCOMPARE(readToolSettings(progset()).size(ToolId::Pencil), 15);
}

void EditorPaletteTest::restartBringsEverythingBack()
{
    open();
    Board& b = m_editor->board();
    // Ellipse size 7 and arrow length 4 are set; the wait lets their save finish before the
    // colours change.
    m_editor->button(QStringLiteral("sb5"))->click(); // the ellipse
    m_editor->findChild<QSlider*>(QStringLiteral("tbr"))->setValue(7);
    m_editor->toolSettings().setArrowLength(4);
    QTRY_VERIFY_WITH_TIMEOUT(!m_editor->saveScheduled(), 5000);
    QVERIFY(click(m_editor->colourWheel().wheel(), QPoint(30, 40), 3));
    QVERIFY(click(child("B9"), QPoint(11, 11), 1));
    // Waits until the B9 click has put the primary at the front of the strip before taking the
    // snapshot.
    QTRY_COMPARE_WITH_TIMEOUT(m_editor->lastColours().colours[0], b.primary(), 5000);
    const LastColours strip = m_editor->lastColours();

    const QRect place(140, 90, 900, 640);
    m_editor->setGeometry(place);
    QTRY_COMPARE_WITH_TIMEOUT(m_editor->geometry(), place, 5000);
    // The program quits with the editor open: no close, only its end.
    QVERIFY(!QFile::exists(progset()) || readLastColours(progset()) != strip);
    // Destroys the editor without closing it, so whatever is stored below must come from its
    // destruction.
    m_editor.reset();

    open();
    // The second editor reads everything again from the settings file.
    QTRY_COMPARE_WITH_TIMEOUT(m_editor->geometry(), place, 5000);
    QCOMPARE(m_editor->lastColours(), strip);
    QCOMPARE(m_editor->board().primary(), strip.colours[0]);
    QCOMPARE(m_editor->board().secondary(), strip.colours[1]);
    QCOMPARE(m_editor->toolSettings().size(ToolId::Ellipse), 7);
    QCOMPARE(m_editor->toolSettings().arrowLength(), 4);
    // Choosing the ellipse again must load its stored size 7 into the slider.
    m_editor->button(QStringLiteral("sb5"))->click();
    QCOMPARE(m_editor->findChild<QSlider*>(QStringLiteral("tbr"))->value(), 7);
    shot(QStringLiteral("restarted"));
}

// Writes settings by hand before the first open; init has recreated the folder, so the file can be
// created.
void EditorPaletteTest::placeOnNoDisplayAndStoredStates()
{
    // Stored far off every display, minimised: the editor opens normal, in
    // its own size, centred on the primary display (no toolbar here).
    QFile f(progset());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Velikost]\nLevo=20000\nGor=20000\nSirina=800\nVisina=600\nStatus=1\n");
    f.close();
    open();
    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    QTRY_VERIFY_WITH_TIMEOUT(primary.contains(m_editor->geometry().center()), 5000);
    // The stored 800 x 600 is not used; the editor opens at 1100 x 760.
    QCOMPARE(m_editor->size(), QSize(1100, 760));
    QVERIFY(!m_editor->isMinimized());
    m_editor->close();
    // Closing writes the window state back, now 0.
    QVERIFY(readWindowPlace(progset(), QRect()).status == 0);
    m_editor.reset();

    // Maximised: so it opens again.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Velikost]\nLevo=30\nGor=40\nSirina=800\nVisina=600\nStatus=2\n");
    f.close();
    open();
    QTRY_VERIFY_WITH_TIMEOUT(m_editor->isMaximized(), 5000);
    m_editor->close();
    const WindowPlace saved = readWindowPlace(progset(), QRect());
    QCOMPARE(saved.status, 2);
    // The stored values 30, 40, 800 and 600 come back as the normal rectangle after a close from
    // the maximised state.
    QCOMPARE(saved.normal, QRect(30, 40, 800, 600));
}

QTEST_MAIN(EditorPaletteTest)
#include "editorpalette_test.moc"
