// The scrolling text on a real two-display desktop: typed with xdotool, sent
// to the target window's strip and read back from the screen, floating over
// the primary display with only its letters to be seen, the colour
// dialog's custom colours kept across a restart, and saves the disk refuses
// (under tests/support/tightfolders.sh) said once with nothing changed.

#include "common/settings/settingsfolder.h"
#include "common/ui/colordialog.h"
#include "common/ui/dialogs.h"
#include "display/engine/mirrorcontroller.h"
#include "display/scrolltext/scrollset.h"
#include "display/settings/mirovexsettings.h"
#include "platform/desktopstate.h"
#include "platform/monitors.h"
#include "tests/support/tightfolders.h"
#include "tests/support/settingsfiles.h"
#include "tests/support/xreadback.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QMessageBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

using namespace mirovex;
using mirovex::scrolltext::Direction;
using mirovex::scrolltext::Position;
using mirovex::test::grabRoot;
using mirovex::test::waitUntil;
using mirovex::test::xdotool;

namespace {

// A plain green desktop that counts the clicks it gets.
class Backdrop : public QWidget {
public:
    // Frameless and top-level, so giving it the primary root as geometry puts the green fill
    // itself over the whole display, with no window manager frame to shift it.
    Backdrop() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {}
    // Raised only by mousePressEvent; the floating-strip test compares it before and after an
    // xdotool click to show the click went through the strip to this window.
    int presses = 0;

protected:
    // The fill (0, 200, 0) passes green() below, so band checks can tell the desktop apart from
    // white strip pixels and dark letters.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0, 200, 0)); }
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// Loose thresholds rather than exact colours, because scaled, anti-aliased letters blend into
// their background; a pixel can fail all three tests.
bool dark(QRgb p) { return qRed(p) < 80 && qGreen(p) < 80 && qBlue(p) < 80; }
bool white(QRgb p) { return qRed(p) > 230 && qGreen(p) > 230 && qBlue(p) > 230; }
bool green(QRgb p) { return qRed(p) < 40 && qGreen(p) > 170 && qBlue(p) < 40; }

// Share of a row's pixels that pass `test`.
double rowShare(const QImage& image, int y, bool (*test)(QRgb))
{
    // Counts passing pixels across the full width and divides by it, e.g. 1000 white pixels in a
    // 1920-pixel row give about 0.52, enough for the > 0.5 band checks.
    int n = 0;
    for (int x = 0; x < image.width(); ++x)
        n += test(image.pixel(x, y)) ? 1 : 0;
    return double(n) / image.width();
}

// The mean x of the dark pixels in a band; -1 when there are none.
double letterCentre(const QImage& band)
{
    // Every dark pixel adds its x once per row it appears in, so the result is the horizontal
    // centre of the letters' ink, e.g. 15 dark pixels at x = 10 and 15 at x = 30 give 20.
    double sum = 0;
    int n = 0;
    for (int y = 0; y < band.height(); ++y)
        for (int x = 0; x < band.width(); ++x)
            if (dark(band.pixel(x, y))) {
                sum += x;
                ++n;
            }
    // Twenty or fewer dark pixels count as no letters at all, so a few stray dark pixels cannot
    // yield a centre; callers test for > 0, which also rejects the -1.
    return n > 20 ? sum / n : -1;
}

void shot(const QString& name)
{
    // Screenshots are written only when SCROLLTEXT_SHOTS names a folder; otherwise this returns at
    // once and a normal run writes no picture files.
    const QString dir = qEnvironmentVariable("SCROLLTEXT_SHOTS");
    if (!dir.isEmpty())
        grabRoot(QRect(0, 0, 8000, 8000)).save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

// QtTest runs the private slots in declaration order, each between init and cleanup, and runs a
// slot with a _data partner once per data row.
class ScrollTextTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void typedTextScrollsInABandOnTheTarget_data();
    void typedTextScrollsInABandOnTheTarget();
    void stopProjectionTakesTheStripAway();
    void floatingLettersOnlyLetTheDesktopAndClicksThrough();
    void floatingTextStaysAboveTheTargetWhenItRuns();
    void aCustomColourSurvivesARestart();
    void aSavedFileOpensAsItWas();
    void filesThroughTheirDialogs();
    void pastedTextBecomesOneLine();
    void refusedSavesAreSaidAndChangeNothing_data();
    void refusedSavesAreSaidAndChangeNothing();

    // Placed after every other slot so that, running in declaration order, it sees the settings
    // files all earlier tests wrote.
    void leavesOnlyOurSettingsFiles();
private:
    // Display 1's root rectangle; initTestCase has already checked that a second display exists,
    // so at(1) is in range here.
    QRect targetRoot() const { return platform::monitors().at(1).root; }
    void typeText(const QString& text);

    // The scroll-text window is built from references to this controller and the colour dialog, so
    // cleanup must reset m_window before either of them.
    std::unique_ptr<MirrorController> m_ctl;
    std::unique_ptr<ui::ColorDialog> m_colours;
    std::unique_ptr<Tfscrolset> m_window;
    std::unique_ptr<Backdrop> m_backdrop;
};

void ScrollTextTest::initTestCase()
{
    // Every test needs a second display, either for the target's strip or as the next display for
    // the floating strip, so a one-display layout fails the whole case.
    QVERIFY2(!qEnvironmentVariableIsEmpty("VDESK_LAYOUT"), "run this under tests/desktop/vdesk");
    QVERIFY(platform::monitors().size() >= 2);
}

void ScrollTextTest::init()
{
    // Removing and recreating the folder gives each test no stored settings while keeping the
    // folder itself, so saves into it can still succeed.
    QDir(settingsFolder()).removeRecursively();
    QDir().mkpath(settingsFolder());
    m_backdrop = std::make_unique<Backdrop>();
    // A known green background on the primary, read by the floating-strip checks and used as the
    // window that should receive clicks through the strip.
    m_backdrop->setGeometry(platform::primaryRoot());
    m_backdrop->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_backdrop.get()));
    m_ctl = std::make_unique<MirrorController>();
    // Named differently from the dialog that aCustomColourSurvivesARestart loads this one's file
    // into, which is how that test shows the name is not compared.
    m_colours = std::make_unique<ui::ColorDialog>(QStringLiteral("ColorDialog1"));
    Tfscrolset::Hooks hooks;
    // Handed to the scroll-text window as its way to toggle the target: hidden when visible,
    // otherwise shown on the stored display.
    hooks.toggleTarget = [this] {
        if (m_ctl->target().isVisible())
            m_ctl->hideTarget();
        else
            m_ctl->showTargetOnStoredDisplay();
    };
    m_window = std::make_unique<Tfscrolset>(*m_ctl, *m_colours, hooks);
    m_window->open();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The preview strip is as wide as its panel from the first showing.
    QCOMPARE(m_window->findChild<QWidget*>(QStringLiteral("rtmSet"))->width(),
             m_window->findChild<QWidget*>(QStringLiteral("gb2"))->width());
}

void ScrollTextTest::cleanup()
{
    // Tests install scripted modal runners that answer dialogs without showing them; restoring
    // plain exec here keeps one test's runner from answering another's dialogs.
    ui::setModalRunner([](QDialog& d) { return d.exec(); });
    // The window goes first because it holds references to m_ctl and m_colours.
    m_window.reset();
    m_ctl.reset();
    m_colours.reset();
    m_backdrop.reset();
}

void ScrollTextTest::typeText(const QString& text)
{
    // xdotool types into whatever has keyboard focus, so the keystrokes would be lost unless the
    // text edit has it first.
    QVERIFY(waitUntil([&] { return QApplication::focusWidget() == m_window->textEdit(); }, 8000));
    // At 20 ms a key, the 22 characters typed by the band test take roughly half a second; the
    // wait below covers their delivery.
    QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text}));
    QVERIFY(waitUntil([&] { return m_window->textEdit()->text() == text; }, 8000));
}

void ScrollTextTest::typedTextScrollsInABandOnTheTarget_data()
{
    // The enums travel as int columns and are cast back after QFETCH.
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("direction");
    QTest::newRow("bottom, right to left") << int(Position::Bottom) << int(Direction::RightToLeft);
    QTest::newRow("top, left to right") << int(Position::Top) << int(Direction::LeftToRight);
    QTest::newRow("center, right to left") << int(Position::Center) << int(Direction::RightToLeft);
}

void ScrollTextTest::typedTextScrollsInABandOnTheTarget()
{
    QFETCH(int, position);
    QFETCH(int, direction);
    typeText(QStringLiteral("MMMM Mirovex news MMMM"));
    m_window->dynamicHeight()->setChecked(false);
    m_window->textHeight()->setValue(30);
    m_window->backgroundHeight()->setValue(40);
    m_window->positionBox(Position(position))->setChecked(true);
    m_window->directionBox(Direction(direction))->setChecked(true);
    QCOMPARE(m_window->positionBox(Position(position))->text(), QStringLiteral("On"));
    m_window->button(QStringLiteral("Send Text"))->click();
    QVERIFY(m_ctl->target().isVisible());
    QCOMPARE(m_window->button(QStringLiteral("Show Target Display"))->text(), QStringLiteral("Hide Target Display"));

    const QRect target = targetRoot();
    // Row of the 40-pixel strip's top inside the target, e.g. for a 1080-high target: bottom 1040,
    // centre 520, top 0.
    const int top = position == int(Position::Top) ? 0 : position == int(Position::Bottom) ? target.height() - 40 : target.height() / 2 - 20;
    // A white band of the background height, black around it.
    QImage screen;
    QVERIFY(waitUntil([&] {
        screen = grabRoot(target);
        // Rows 2 and 37 lie just inside the 40-pixel band; over half white allows for the dark
        // letters crossing them.
        return !screen.isNull() && rowShare(screen, top + 2, white) > 0.5 && rowShare(screen, top + 37, white) > 0.5;
    }, 8000));
    // The rows two pixels outside each edge must be almost free of white, proving the band is no
    // taller than 40; each check runs only when that row is on the display.
    if (top > 2)
        QVERIFY(rowShare(screen, top - 2, white) < 0.01);
    if (top + 42 < target.height())
        QVERIFY(rowShare(screen, top + 42, white) < 0.01);
    // Spaces in the data tag become underscores so each row's screenshot gets a plain file name.
    shot(QStringLiteral("strip-") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));

    // The letters move the chosen way.
    const QRect band(target.left(), target.top() + top, target.width(), 40);
    double first = -1;
    // Up to 12 s for the first letters to enter the band, since scrolling text may start off
    // screen.
    QVERIFY(waitUntil([&] { return (first = letterCentre(grabRoot(band))) > 0; }, 12000));
    QVERIFY(waitUntil([&] {
        const double now = letterCentre(grabRoot(band));
        // More than 30 pixels in the chosen direction counts as movement; the sign of the change
        // must match the direction row.
        return now > 0 && (direction == int(Direction::RightToLeft) ? now < first - 30 : now > first + 30);
    }, 8000));

    m_window->button(QStringLiteral("Hide"))->click();
    // Row 20 is the middle of the band; almost no white there means the strip is gone from the
    // screen, and its text has been cleared.
    QVERIFY(waitUntil([&] { return rowShare(grabRoot(target), top + 20, white) < 0.01; }, 8000));
    QVERIFY(m_window->strip().control()->text().isEmpty());
}

void ScrollTextTest::stopProjectionTakesTheStripAway()
{
    m_window->textEdit()->setText(QStringLiteral("Stop me"));
    m_window->backgroundHeight()->setValue(40);
    m_window->sendText();
    const QRect target = targetRoot();
    // The row 20 above the bottom lies inside a 40-pixel band at the bottom, where the strip
    // appears with the position left at its default.
    QVERIFY(waitUntil([&] { return rowShare(grabRoot(target), target.height() - 20, white) > 0.5; }, 8000));
    m_ctl->session().stopProjection();
    // The strip reports itself not shown right after stopProjection returns, while the screen may
    // take longer to lose it, hence the wait that follows.
    QVERIFY(!m_window->strip().shown());
    QVERIFY(waitUntil([&] { return rowShare(grabRoot(target), target.height() - 20, white) < 0.01; }, 8000));

    // Stop All likewise, and the floating strip leaves no window behind.
    m_window->floatBox()->setChecked(true);
    m_window->sendText();
    QVERIFY(waitUntil([&] { return m_window->strip().floatWindow()->isVisible(); }, 8000));
    m_ctl->session().stopAll();
    QVERIFY(!m_window->strip().floatWindow()->isVisible());
}

void ScrollTextTest::floatingLettersOnlyLetTheDesktopAndClicksThrough()
{
    // Broad letters give plenty of dark pixels, so letterCentre clears its threshold of 20
    // reliably.
    m_window->textEdit()->setText(QStringLiteral("MMMM WWWW MMMM WWWW"));
    m_window->dynamicHeight()->setChecked(false);
    m_window->textHeight()->setValue(30);
    m_window->backgroundHeight()->setValue(40);
    m_window->positionBox(Position::Center)->setChecked(true);
    m_window->floatBox()->setChecked(true);
    m_window->transparentBox()->setChecked(true);
    // From the target display (110) to the next one, the primary.
    QCOMPARE(m_window->floatingIndex(), 110);
    m_window->showOnNextDisplay();
    QCOMPARE(m_window->floatingIndex(), 0);
    // The window is hidden so it cannot cover the centre band read below.
    m_window->hide(); // out of the way of the band
    m_window->sendText();
    TFloatTXT* floating = m_window->strip().floatWindow();
    QVERIFY(QTest::qWaitForWindowExposed(floating));
    // Without a compositor the floating window is cut to the letter shapes; with one it is not,
    // and the band checks below must pass either way.
    QCOMPARE(floating->cutToLetters(), !platform::compositorRunning());

    const QRect primary = platform::primaryRoot();
    // QRect::center() rounds down, e.g. a primary at y 0 and 1080 high gives center().y() 539, so
    // adding 1 makes the band start at 520, the floating window's top checked next.
    const QRect band(primary.left(), primary.center().y() - 20 + 1, primary.width(), 40);
    QCOMPARE(floating->geometry().top(), primary.top() + primary.height() / 2 - 20);
    // Mostly the green desktop, with dark letters on it.
    QVERIFY(waitUntil([&] {
        const QImage b = grabRoot(band);
        // Row 20 mostly green means the backdrop shows through everywhere but the letters, while
        // letterCentre proves some letters are there.
        return rowShare(b, 20, green) > 0.6 && letterCentre(b) > 0;
    }, 8000));
    shot(platform::compositorRunning() ? QStringLiteral("floating-compositor") : QStringLiteral("floating-outline"));

    // A click on the strip reaches the window beneath.
    const int before = m_backdrop->presses;
    QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(primary.center().x()), QString::number(band.center().y()),
                     QStringLiteral("click"), QStringLiteral("1")}));
    // The press counter only rises if the click at the band's centre reached the backdrop beneath
    // the strip.
    QVERIFY(waitUntil([&] { return m_backdrop->presses > before; }, 5000));
    m_window->hideStrip();
    QVERIFY(!floating->isVisible());
}

void ScrollTextTest::floatingTextStaysAboveTheTargetWhenItRuns()
{
    m_window->textEdit()->setText(QStringLiteral("Above the target"));
    m_window->backgroundHeight()->setValue(40);
    m_window->positionBox(Position::Top)->setChecked(true);
    m_window->floatBox()->setChecked(true);
    // The floating strip starts on the target display, so the desktop mirroring started next
    // brings the target window up beneath it.
    m_window->sendText(); // index 110: the target display
    const QRect target = targetRoot();
    QVERIFY(QTest::qWaitForWindowExposed(m_window->strip().floatWindow()));
    // Run: the desktop is mirrored and the target window comes up and is
    // raised; the strip stays on top of it.
    m_ctl->chooseDesktop();
    // Settled: some frames, or the loop asleep over the still screen.
    QVERIFY(waitUntil([&] {
        const auto& loop = m_ctl->frameLoop();
        // The loop is settled once more than ten frames are shown, or at least one is shown and
        // the loop sleeps over an unchanging screen.
        return m_ctl->target().isVisible() && (loop.framesShown() > 10 || (loop.framesShown() > 0 && loop.asleep()));
    }, 8000));
    // Raising the target explicitly tests that the strip comes back above it, not just that it was
    // placed there first.
    m_ctl->target().raise();
    QVERIFY(waitUntil([&] { return rowShare(grabRoot(target), 20, white) > 0.5; }, 8000));
    QTest::qWait(300); // a late restack would show now; the check must still hold
    QVERIFY(rowShare(grabRoot(target), 20, white) > 0.5);
    shot(QStringLiteral("floating-over-target"));
}

void ScrollTextTest::aCustomColourSurvivesARestart()
{
    // colorx.cld is expected to exist once a colour has been picked, color.cld only after the
    // window closes.
    const QString colorx = settingsFolder() + QStringLiteral("colorx.cld");
    const QString color = settingsFolder() + QStringLiteral("color.cld");
    // All custom colours start white, so the blue set later can only come from what the files
    // restore.
    for (int i = 0; i < 16; ++i)
        QColorDialog::setCustomColor(i, Qt::white);
    // The presenter adds a custom colour and picks a font colour.
    ui::setModalRunner([](QDialog& d) {
        auto* dialog = qobject_cast<QColorDialog*>(&d);
        // Only the non-native colour dialog is answered; anything else is rejected, so a native
        // dialog leaves the test's expectations unmet.
        if (!dialog || !dialog->testOption(QColorDialog::DontUseNativeDialog))
            return int(QDialog::Rejected);
        QColorDialog::setCustomColor(3, QColor(10, 20, 200));
        // The runner accepts without ever showing the dialog, so the window reads the colour set
        // here as the chosen one.
        dialog->setCurrentColor(QColor(200, 0, 0));
        return int(QDialog::Accepted);
    });
    m_window->button(QStringLiteral("Font Color"))->click();
    QCOMPARE(m_window->preview()->textColour(), QColor(200, 0, 0));
    QVERIFY(QFile::exists(colorx));
    m_window->close();
    QVERIFY(QFile::exists(color));

    // A fresh start: the dialog as new, then its files.
    for (int i = 0; i < 16; ++i)
        QColorDialog::setCustomColor(i, Qt::white);
    ui::ColorDialog again(QStringLiteral("ColorDialog"));
    QVERIFY(again.load(color)); // the object name is not checked
    QCOMPARE(QColorDialog::customColor(3), QColor(10, 20, 200));
    QCOMPARE(again.color(), QColor(200, 0, 0));

    // A cut file keeps the dialog as it is.
    QFile f(colorx);
    QVERIFY(f.open(QIODevice::ReadWrite));
    const QByteArray whole = f.readAll();
    // Half of the file is cut away, leaving an incomplete file.
    f.resize(whole.size() / 2);
    f.close();
    QColorDialog::setCustomColor(3, QColor(1, 2, 3));
    QVERIFY(!again.load(colorx));
    // A failed load must leave the custom colours untouched, so the colour set just before it
    // survives.
    QCOMPARE(QColorDialog::customColor(3), QColor(1, 2, 3));
}

void ScrollTextTest::aSavedFileOpensAsItWas()
{
    const QString path = settingsFolder() + QStringLiteral("news.sct");
    m_window->textEdit()->setText(QStringLiteral("Saved news"));
    m_window->dynamicHeight()->setChecked(false);
    m_window->textHeight()->setValue(50);
    m_window->backgroundHeight()->setValue(90);
    m_window->intervalBox()->setValue(20);
    m_window->stepBox()->setValue(4);
    m_window->positionBox(Position::Center)->setChecked(true);
    m_window->directionBox(Direction::LeftToRight)->setChecked(true);
    QVERIFY(m_window->saveFile(path));

    // Each field is changed after the save, so only a real restore from the file brings back the
    // saved values.
    m_window->textEdit()->setText(QStringLiteral("other"));
    m_window->dynamicHeight()->setChecked(true);
    m_window->textHeight()->setValue(20);
    m_window->positionBox(Position::Top)->setChecked(true);
    m_window->directionBox(Direction::RightToLeft)->setChecked(true);
    QVERIFY(m_window->openFile(path));
    QCOMPARE(m_window->textEdit()->text(), QStringLiteral("Saved news"));
    QCOMPARE(m_window->textHeight()->value(), 50);
    // The dynamic height is on, yet the stored background height holds.
    QCOMPARE(m_window->backgroundHeight()->value(), 90);
    QCOMPARE(m_window->intervalBox()->value(), 20);
    QCOMPARE(m_window->stepBox()->value(), 4);
    QVERIFY(m_window->positionBox(Position::Center)->isChecked());
    // Radio labels follow the checked state: the box no longer chosen reads Off.
    QCOMPARE(m_window->positionBox(Position::Top)->text(), QStringLiteral("Off"));
    QVERIFY(m_window->directionBox(Direction::LeftToRight)->isChecked());
    QCOMPARE(m_window->preview()->direction(), Direction::LeftToRight);
    QCOMPARE(m_window->preview()->text(), QStringLiteral("Saved news"));
    // After an open, the default name for the next save is the file just opened.
    QCOMPARE(m_window->defaultSaveName(), path);

    // A file that is not there changes nothing.
    QVERIFY(!m_window->openFile(path + QStringLiteral(".missing")));
    // A failed open leaves the loaded text in place.
    QCOMPARE(m_window->textEdit()->text(), QStringLiteral("Saved news"));
}

void ScrollTextTest::filesThroughTheirDialogs()
{
    // The presenter names the file without its suffix; the dialogs offer
    // both cases of it.
    const QString base = settingsFolder() + QStringLiteral("talk");
    QStringList filters;
    // The runner answers file dialogs without showing them: it records their filters, selects a
    // name and accepts.
    ui::setModalRunner([&](QDialog& d) {
        auto* dialog = qobject_cast<QFileDialog*>(&d);
        if (!dialog)
            return int(QDialog::Rejected);
        filters << dialog->nameFilters();
        // Saving names the bare base, so the suffix must be added by the window; opening selects
        // the upper-case name, so the open must accept either case.
        const QString name = dialog->acceptMode() == QFileDialog::AcceptSave ? base : base + QStringLiteral(".SCT");
        if (dialog->acceptMode() == QFileDialog::AcceptOpen)
            QFile::rename(base + QStringLiteral(".sct"), name);
        dialog->selectFile(name);
        static_cast<QDialog*>(dialog)->accept();
        return int(QDialog::Accepted);
    });
    m_window->textEdit()->setText(QStringLiteral("By the dialog"));
    m_window->button(QStringLiteral("Save"))->click();
    QVERIFY(QFile::exists(base + QStringLiteral(".sct")));
    m_window->textEdit()->clear();
    m_window->button(QStringLiteral("Open"))->click();
    QCOMPARE(m_window->textEdit()->text(), QStringLiteral("By the dialog"));
    QCOMPARE(filters.first(), QStringLiteral("Scroll Text File (.sct) (*.sct *.SCT)"));
}

void ScrollTextTest::pastedTextBecomesOneLine()
{
    // Both the newline and the tab are expected to become single spaces in the one-line text.
    QGuiApplication::clipboard()->setText(QStringLiteral("first line\nsecond\tline"));
    m_window->button(QStringLiteral("Paste Text"))->click();
    QVERIFY(waitUntil([&] { return m_window->textEdit()->text() == QStringLiteral("first line second line"); }, 8000));
}

void ScrollTextTest::refusedSavesAreSaidAndChangeNothing_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("full");
    const QString sct = QStringLiteral("The scrolling text could not be saved to \"%1\".");
    const QString text = QStringLiteral("The text could not be saved to \"%1\".");
    QTest::newRow(".sct, full disk") << QStringLiteral("Save") << QStringLiteral("news.sct") << sct << true;
    QTest::newRow(".sct, read-only folder") << QStringLiteral("Save") << QStringLiteral("news.sct") << sct << false;
    QTest::newRow("text, full disk") << QStringLiteral("Save Text") << QStringLiteral("news.txt") << text << true;
    QTest::newRow("text, read-only folder") << QStringLiteral("Save Text") << QStringLiteral("news.txt") << text << false;
}

void ScrollTextTest::refusedSavesAreSaidAndChangeNothing()
{
    // Empty unless the run was prepared by tightfolders.sh, which supplies the full and read-only
    // folders.
    const auto tight = test::tightFolders();
    if (!tight)
        QSKIP("runs under tests/support/tightfolders.sh (ctest -R scrolltext_refused)");
    QFETCH(QString, button);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(bool, full);
    const QString folder = full ? tight->full : tight->readOnly;
    const QByteArray old("[scroll]\ntext=what was there\n");
    // An existing file with known contents, so the test can prove a refused save leaves it byte
    // for byte.
    const QString target = test::placeOld(*tight, full, name, old);
    // Both folders are emptied on every exit from the slot, including an early return from a
    // failed check.
    const auto cleanUp = qScopeGuard([&] { test::emptyBoth(*tight); });
    if (full)
        QVERIFY(test::fillUp(folder));
    // The listing before the save; afterwards it must be identical, so no partial or temporary
    // file may remain.
    const QStringList before = test::entries(folder);

    QStringList messages;
    // Message boxes are recorded and answered Ok; file dialogs are pointed at the chosen folder
    // and name and accepted; any other dialog is rejected.
    ui::setModalRunner([&](QDialog& d) {
        if (auto* box = qobject_cast<QMessageBox*>(&d)) {
            messages << box->text();
            return int(QMessageBox::Ok);
        }
        if (auto* files = qobject_cast<QFileDialog*>(&d)) {
            files->setDirectory(folder);
            files->selectFile(name);
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    });
    m_window->textEdit()->setText(QStringLiteral("Not kept"));
    m_window->button(button)->click();
    const QString reason = full ? test::noSpace() : test::readOnlyFolder();
    // Exactly one message: the user-facing sentence, a blank line, then the path with the system's
    // reason for refusing.
    QCOMPARE(messages, QStringList{message.arg(target) + QStringLiteral("\n\n%1: %2").arg(target, reason)});
    QCOMPARE(test::contents(target), old);
    QCOMPARE(test::entries(folder), before);
}

// Last: every settings file the windows above wrote has a name a reset removes.
void ScrollTextTest::leavesOnlyOurSettingsFiles()
{
    // Names of settings files a reset would not remove; any such name fails the test and is listed
    // in the failure text.
    const QStringList foreign = test::foreignSettingsFiles();
    QVERIFY2(foreign.isEmpty(), qPrintable(foreign.join(QLatin1Char(' '))));
}

QTEST_MAIN(ScrollTextTest)
#include "scrolltext_test.moc"
