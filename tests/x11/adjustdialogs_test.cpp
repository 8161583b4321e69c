// The image adjustment dialogs on a private desktop: each driven through its
// controls on a picture-holder fake under both programs' policies, then on
// the paint editor itself (applied, "Cancel" leaves the picture, "Undo"
// returns), the effects group, "New", the arrow settings and the move back
// onto the primary display once a drag has settled.

#include "common/effects/adjustments.h"
#include "common/ui/adjustdialogs.h"
#include "common/ui/colordialog.h"
#include "common/ui/dialogs.h"
#include "common/ui/splashdialog.h"
#include "common/ui/textdialog.h"
#include "display/editor/arrowsettings.h"
#include "display/editor/board.h"
#include "display/editor/boardview.h"
#include "display/editor/drawwindow.h"
#include "display/editor/newdocument.h"
#include "tests/support/desktop.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <functional>

using namespace mirovex;

namespace {

// Builds a picture of four flat quarters: red top-left, blue bottom-left, green top-right and grey
// bottom-right. The split falls at w / 2 and h / 2, so 120 by 80 gives a red block 60 wide and 40
// high, and the tests can aim at a colour by coordinates alone.
QImage quarters(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, x < w / 2 ? (y < h / 2 ? qRgb(250, 10, 5) : qRgb(20, 30, 200))
                                         : (y < h / 2 ? qRgb(40, 220, 60) : qRgb(128, 128, 128)));
    return img;
}

// The preview window's side of the dialogs: a picture and the count of
// changes, with undo steps where the policy asks for them.
class FakeHolder : public ui::PictureHolder {
public:
    QImage picture() const override { return picture_; }
    // Saves the old picture only when the caller asks for an undo step, but counts every write in
    // changes and always reports success. The tests can then read the policy's undo choice and the
    // number of write-backs separately.
    bool setPicture(const QImage& picture, bool undoStep) override
    {
        if (undoStep)
            undo.push_back(picture_);
        picture_ = picture;
        ++changes;
        return true;
    }
    // Every holder starts from a fresh 120 by 80 quarters picture, so nothing one loop pass does
    // carries into the next.
    QImage picture_ = quarters(120, 80);
    std::vector<QImage> undo;
    int changes = 0;
};

// Presses a dialog's named button. The test fails if no child has that name or if the button is
// hidden, because some buttons are shown under one policy only, as bbReset in the splash dialog
// is.
void click(QWidget* dialog, const char* name)
{
    auto* b = dialog->findChild<QAbstractButton*>(QLatin1String(name));
    QVERIFY2(b, name);
    QVERIFY2(b->isVisible(), name);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Opens an editor's dialog from its toolbox button; `drive` presses the
// dialog's buttons in turn while it is open.
void runFrom(editor::Tfdraw& editor, const char* command, const std::function<void(QDialog&)>& drive)
{
    // Swaps the modal runner for one that shows the dialog, lets drive press its buttons and
    // returns the result those presses left. The dialog runs inside the toolbox click, so the old
    // runner can come back as soon as that click returns.
    const ui::ModalRunner old = ui::setModalRunner([drive](QDialog& d) {
        // Starting from Rejected means a drive that closes nothing, or only presses Apply, reports
        // the dialog as rejected.
        d.setResult(QDialog::Rejected);
        d.show();
        drive(d);
        d.hide();
        return d.result();
    });
    QTest::mouseClick(editor.button(QLatin1String(command)), Qt::LeftButton);
    ui::setModalRunner(old);
}

// Gives the expected result of a brightness test: the effect applied to a copy converted to RGB32,
// the format quarters() makes. The slider moved last decides the order of the two steps.
QImage brightened(QImage img, int b, int c, effects::LastMoved last)
{
    img = img.convertToFormat(QImage::Format_RGB32);
    effects::brightnessContrast(img, b, c, last);
    return img;
}

} // namespace

using mirovex::test::shot;

class AdjustDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void brightnessUnderBothPolicies();
    void rotateUnderBothPolicies();
    void swapUnderBothPolicies();
    void splashUnderBothPolicies();
    void textDialogKeepsItsState();
    void editorDialogsApplyCancelAndUndo();
    void aSelectionOutlivesThePictureComingBack();
    void effectsGroup();
    void newDocument();
    void arrowSettings();
    void movedOffThePrimaryComesBack();

private:
    QTemporaryDir m_folder;
    // Each program's policy gets the test object's temporary folder, with a trailing slash, as its
    // folder, so anything either policy writes lands in a folder that QTemporaryDir removes along
    // with the test object.
    ui::AdjustPolicy policy(bool display) const
    {
        const QString f = m_folder.path() + QLatin1Char('/');
        return display ? ui::AdjustPolicy::displayProgram(f) : ui::AdjustPolicy::annotateProgram(f);
    }
};

void AdjustDialogsTest::initTestCase()
{
    // Fails at once when VDESK_LAYOUT is empty or unset, because these tests need the private
    // desktop that the vdesk script sets up.
    QVERIFY2(!qEnvironmentVariableIsEmpty("VDESK_LAYOUT"), "run this under tests/desktop/vdesk");
    QVERIFY(m_folder.isValid());
}

void AdjustDialogsTest::brightnessUnderBothPolicies()
{
    // Each pass builds a fresh holder and dialog, first under the display program's policy and
    // then under the annotation program's.
    for (bool display : {true, false}) {
        FakeHolder holder;
        const QImage start = holder.picture_;
        ui::TFBrigthness d(holder, policy(display));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.windowTitle(), QStringLiteral("Penvale - Brightness and contrast"));
        // Contrast moved last: brightness first, then contrast.
        d.brightness()->setValue(100);
        // Setting contrast after brightness makes contrast the last slider moved, and the
        // brightened() reference below must be given the same order.
        d.contrast()->setValue(100);
        QCOMPARE(holder.changes, 0); // the sliders touch only the preview
        if (display)
            shot("brightness");
        click(&d, "bbApply");
        // Apply writes the preview back at brightness 100 and contrast 100, with contrast applied
        // last.
        QCOMPARE(holder.picture_, brightened(start, 100, 100, effects::LastMoved::Contrast));
        // Only the display policy asks the holder for an undo step, so the display pass has one
        // saved picture and the annotation pass has none.
        QCOMPARE(int(holder.undo.size()), display ? 1 : 0);
        QVERIFY(d.isVisible());
        click(&d, "bbCancel");
        QVERIFY(!d.isVisible());
        // The display program's Cancel takes back what was applied; the
        // annotation program's keeps it.
        QCOMPARE(holder.picture_ == start, display);

        // Brightness moved last, then "OK": applied and closed.
        d.show();
        d.contrast()->setValue(100);
        d.brightness()->setValue(100);
        // The first round leaves a different picture under each policy, so the expected result
        // starts from what the holder holds now, not from start.
        const QImage now = holder.picture_;
        click(&d, "bbOK");
        QVERIFY(!d.isVisible());
        // With brightness moved last the two steps swap order. "OK" both applies and closes.
        QCOMPARE(holder.picture_, brightened(now, 100, 100, effects::LastMoved::Brightness));
    }
}

void AdjustDialogsTest::rotateUnderBothPolicies()
{
    for (bool display : {true, false}) {
        FakeHolder holder;
        ui::TFRotate d(holder, policy(display));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.windowTitle(), QStringLiteral("Mirovex - Rotate"));
        // With adjustSize checked, a 90 degree turn of the 120 by 80 picture gives the preview the
        // swapped size of 80 by 120 instead of the old frame.
        d.adjustSize()->setChecked(true);
        d.angle()->setValue(90);
        QCOMPARE(d.preview().size(), QSize(80, 120));
        QCOMPARE(holder.changes, 0);
        if (display)
            shot("rotate");
        click(&d, "bbApply");
        // Apply hands the turned picture to the holder at the new size.
        QCOMPARE(holder.picture_.size(), QSize(80, 120));
        QCOMPARE(int(holder.undo.size()), display ? 1 : 0);
        // "Apply To Original" closes in the display program only.
        QCOMPARE(d.isVisible(), !display);
        // Only the annotation program's dialog is still open at this point, so only that pass can
        // press Reset and then Cancel.
        if (!display) {
            click(&d, "bbReset");
            // Reset takes the angle back to 0.
            QCOMPARE(d.angle()->value(), 0);
            QCOMPARE(d.preview().size(), QSize(80, 120)); // the picture as it now is
            click(&d, "bbCancel");
        }
        // Closing sets the angle back; "Cancel" changes nothing.
        d.show();
        // After closing, the dialog reopens at angle 0 under both policies.
        QCOMPARE(d.angle()->value(), 0);
        d.angle()->setValue(30);
        const QImage before = holder.picture_;
        click(&d, "bbCancel");
        // Cancel after a 30 degree preview leaves the holder's picture exactly as it was.
        QCOMPARE(holder.picture_, before);
    }
}

void AdjustDialogsTest::swapUnderBothPolicies()
{
    for (bool display : {true, false}) {
        FakeHolder holder;
        const QImage start = holder.picture_;
        ui::Tfdrawswapcolors d(holder, policy(display));
        // The title depends on which program's policy the dialog was given.
        QCOMPARE(d.windowTitle(), display ? QStringLiteral("Mirovex - Swap Colors")
                                          : QStringLiteral("Mirovex - Vidizizu - Replace Color"));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // The button text is compared exactly, leading spaces included.
        QCOMPARE(d.findChild<QPushButton*>(QStringLiteral("r2"))->text(), QStringLiteral("   RGB - > BGR"));
        shot(display ? "swap" : "swap-annotate");
        // A swap button applies and closes the dialog with a single press.
        click(&d, "r2");
        QVERIFY(!d.isVisible());
        // Swapping RGB to BGR moves the top-left pixel's blue value, 5, into its red channel.
        QCOMPARE(qRed(holder.picture_.pixel(0, 0)), qBlue(start.pixel(0, 0)));
        d.show();
        click(&d, "r2");
        // The same swap a second time brings back the start picture.
        QCOMPARE(holder.picture_, start);
        // Under the display policy each swap is its own undo step, which makes two.
        QCOMPARE(int(holder.undo.size()), display ? 2 : 0);
        d.show();
        click(&d, "bbCancel");
        // Cancel writes nothing, so changes stays at the two swaps.
        QCOMPARE(holder.changes, 2);
    }
}

void AdjustDialogsTest::splashUnderBothPolicies()
{
    for (bool display : {true, false}) {
        FakeHolder holder;
        const QImage start = holder.picture_;
        ui::TfSplash d(holder, policy(display));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // bbReset is shown under the display program's policy only.
        QCOMPARE(d.findChild<QAbstractButton*>(QStringLiteral("bbReset"))->isVisible(), display);
        // The preview is 300 pixels on its longer side.
        QCOMPARE(d.result().size(), QSize(300, 200));
        // A press on the red quarter of the preview makes red the key.
        QTest::mouseClick(d.original(), Qt::LeftButton, Qt::KeyboardModifiers(), QPoint(60, 70));
        // The point (60, 70) lies left of 150 and above 100 in the 300 by 200 preview. That is its
        // top-left quarter, which quarters() paints with qRgb(250, 10, 5).
        QCOMPARE(d.key(), qRgb(250, 10, 5));
        if (display)
            shot("splash");
        // The range starts at 10.
        QCOMPARE(d.range()->value(), 10);
        click(&d, "bbApply");
        // (10, 10) is in the red quarter of the 120 by 80 picture, which matches the key, so it
        // keeps its colour.
        QCOMPARE(holder.picture_.pixel(10, 10), qRgb(250, 10, 5));
        // (100, 10) is in the green quarter (x from 60, y under 40). Equal red and green channels
        // show it was turned to grey.
        QCOMPARE(qRed(holder.picture_.pixel(100, 10)), qGreen(holder.picture_.pixel(100, 10))); // grey
        QCOMPARE(int(holder.undo.size()), display ? 1 : 0);
        click(&d, "bbCancel");
        // Cancel brings back the start picture under the display policy only.
        QCOMPARE(holder.picture_ == start, display);
    }
}

void AdjustDialogsTest::textDialogKeepsItsState()
{
    // A folder of its own means no text state left by another test can be read here.
    QTemporaryDir folder;
    const QString f = folder.path() + QLatin1Char('/');
    // Declared outside the block so that the runner set inside it can be restored after the dialog
    // is gone.
    ui::ModalRunner old;
    {
        // The dialog lives only inside this block, so it has been destroyed by the time the state
        // files are looked for.
        ui::TfdrawText d(f, policy(true));
        QCOMPARE(d.windowTitle(), QStringLiteral("Mirovex - Text"));
        // The memo starts with a 21-pixel font.
        QCOMPARE(QFontInfo(d.memo()->font()).pixelSize(), 21);
        // Stands in for the dialog's modal loop. It types text that mixes Latin and CJK
        // characters, checks cbFrame, presses sbPlus once and sbCenter, then presses OK and
        // returns the dialog's result.
        old = ui::setModalRunner([](QDialog& dialog) {
            dialog.show();
            auto* memo = dialog.findChild<QTextEdit*>(QStringLiteral("Memo1"));
            memo->setPlainText(QStringLiteral("Pozdravljeni, 世界"));
            dialog.findChild<QCheckBox*>(QStringLiteral("cbFrame"))->setChecked(true);
            QTest::mouseClick(dialog.findChild<QAbstractButton*>(QStringLiteral("sbPlus")), Qt::LeftButton);
            QTest::mouseClick(dialog.findChild<QAbstractButton*>(QStringLiteral("sbCenter")), Qt::LeftButton);
            (void)QTest::qWaitForWindowExposed(&dialog);
            shot("text");
            QTest::mouseClick(dialog.findChild<QAbstractButton*>(QStringLiteral("bbOK")), Qt::LeftButton);
            return dialog.result();
        });
        QCOMPARE(ui::runModal(d), int(QDialog::Accepted));
    }
    // Each file named in kTextStateFiles must exist in the folder once the dialog has been
    // accepted.
    for (const char* name : ui::kTextStateFiles)
        QVERIFY2(QFileInfo::exists(f + QLatin1String(name)), name);
    // The next dialog, in either program, starts where this one ended.
    ui::TfdrawText again(f, policy(false));
    const ui::TextDialogState s = again.state();
    QCOMPARE(ui::textOf(s), QStringLiteral("Pozdravljeni, 世界"));
    QVERIFY(s.frame);
    // One press of sbPlus took the font from 21 to 23 pixels, and the state holds that as -23.
    QCOMPARE(s.fontHeight, -23);
    QCOMPARE(s.alignment, std::string("taCenter"));
    ui::setModalRunner(old);
}

void AdjustDialogsTest::editorDialogsApplyCancelAndUndo()
{
    ui::ColorDialog colours(QStringLiteral("ColorDialog1"));
    editor::Tfdraw editor(colours);
    // The display policy makes Apply push an undo step and makes Cancel put the earlier picture
    // back.
    editor.setAdjustPolicy(policy(true));
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    const QImage start = quarters(200, 100);
    editor.start(start);
    editor::Board& board = editor.board();

    // Each dialog: driven from its toolbox button.
    const auto run = [&](const char* command, std::function<void(QDialog&)> drive) { runFrom(editor, command, drive); };

    // Rotate by 90 with "Adjust Size": applied; Undo returns.
    run("SpeedButton14", [](QDialog& d) {
        // Checking CBAS and setting TBAngle to 90 before OK turns the 200 by 100 picture into one
        // of 100 by 200.
        d.findChild<QCheckBox*>(QStringLiteral("CBAS"))->setChecked(true);
        d.findChild<QSlider*>(QStringLiteral("TBAngle"))->setValue(90);
        QTest::mouseClick(d.findChild<QAbstractButton*>(QStringLiteral("bbOK")), Qt::LeftButton);
    });
    QCOMPARE(board.picture().size(), QSize(100, 200));
    // The turn leaves exactly one undo step on the board.
    QCOMPARE(board.undoSteps(), 1);
    // The board takes the new shape: the whole picture on it.
    QCOMPARE(editor.view().boardSize(), QSize(100, 200));
    // bbundo brings back both the start picture and the board's 200 by 100 size.
    QTest::mouseClick(editor.button(QStringLiteral("bbundo")), Qt::LeftButton);
    QCOMPARE(board.picture(), start);
    QCOMPARE(editor.view().boardSize(), QSize(200, 100));

    // Brightness: "Apply To Original" pushes a step first, "Cancel" puts the
    // picture back.
    run("sb15", [](QDialog& d) {
        // sbs at 80, then Apply followed by Cancel: under the display policy the Cancel takes back
        // what Apply wrote.
        d.findChild<QSlider*>(QStringLiteral("sbs"))->setValue(80);
        QTest::mouseClick(d.findChild<QAbstractButton*>(QStringLiteral("bbApply")), Qt::LeftButton);
        QTest::mouseClick(d.findChild<QAbstractButton*>(QStringLiteral("bbCancel")), Qt::LeftButton);
    });
    QCOMPARE(board.picture(), start);
    run("sb15", [](QDialog& d) {
        // This time OK keeps the change: brightness 80, contrast 0, brightness moved last.
        d.findChild<QSlider*>(QStringLiteral("sbs"))->setValue(80);
        QTest::mouseClick(d.findChild<QAbstractButton*>(QStringLiteral("bbOK")), Qt::LeftButton);
    });
    QCOMPARE(board.picture(), brightened(start, 80, 0, effects::LastMoved::Brightness));
    QTest::mouseClick(editor.button(QStringLiteral("bbundo")), Qt::LeftButton);
    QCOMPARE(board.picture(), start);

    // Swap: "Cancel" leaves the picture; a swap applies, Undo returns.
    run("r1", [](QDialog& d) {
        // A Cancel with no swap pressed must leave the board untouched.
        QTest::mouseClick(d.findChild<QAbstractButton*>(QStringLiteral("bbCancel")), Qt::LeftButton);
    });
    QCOMPARE(board.picture(), start);
    // After r4 the top-left pixel's red channel holds the start's green value.
    run("r1", [](QDialog& d) { QTest::mouseClick(d.findChild<QAbstractButton*>(QStringLiteral("r4")), Qt::LeftButton); });
    QCOMPARE(qRed(board.picture().pixel(0, 0)), qGreen(start.pixel(0, 0)));
    QTest::mouseClick(editor.button(QStringLiteral("bbundo")), Qt::LeftButton);
    QCOMPARE(board.picture(), start);

    // Splash: a key from the preview, "OK", Undo.
    run("SpeedButton5", [](QDialog& d) {
        // The dialog opened by SpeedButton5 is cast to TfSplash so the key can be set directly,
        // without a press on its preview.
        auto* splash = static_cast<ui::TfSplash*>(&d);
        splash->setKey(qRgb(40, 220, 60));
        QTest::mouseClick(d.findChild<QAbstractButton*>(QStringLiteral("bbOK")), Qt::LeftButton);
    });
    // (150, 10) is in the green quarter of the 200 by 100 picture (x from 100, y under 50). It
    // matches the key and keeps its colour, while the red pixel at (10, 10) changes.
    QCOMPARE(board.picture().pixel(150, 10), qRgb(40, 220, 60));
    QVERIFY(board.picture().pixel(10, 10) != start.pixel(10, 10));
    QTest::mouseClick(editor.button(QStringLiteral("bbundo")), Qt::LeftButton);
    QCOMPARE(board.picture(), start);
}

void AdjustDialogsTest::aSelectionOutlivesThePictureComingBack()
{
    // A dialog that puts the picture from before it back ("Cancel" or
    // "Reset" after "Apply To Original") leaves the selection as it was, and
    // its end still takes away what was drawn outside the rectangle.
    ui::ColorDialog colours(QStringLiteral("ColorDialog1"));
    editor::Tfdraw editor(colours);
    editor.setAdjustPolicy(policy(true));
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor::Board& board = editor.board();
    const QImage start = quarters(200, 100);
    // Each case gives a name for failure messages, the toolbox command that opens its dialog, and
    // the presses that make that dialog put back the picture from before it opened.
    const struct {
        const char* name;
        const char* command;
        std::function<void(QDialog&)> drive;
    } cases[] = {
        {"Brightness / Contrast: Apply To Original, Cancel", "sb15",
         [](QDialog& d) {
             // Brightness at -80 is applied to the original and then taken back by Cancel.
             d.findChild<QSlider*>(QStringLiteral("sbs"))->setValue(-80);
             click(&d, "bbApply");
             click(&d, "bbCancel");
         }},
        {"Splash: Apply To Original, Reset", "SpeedButton5",
         [](QDialog& d) {
             // Red as the key, then Apply, Reset and Cancel, which together leave the earlier
             // picture in place.
             static_cast<ui::TfSplash&>(d).setKey(qRgb(250, 10, 5));
             click(&d, "bbApply");
             click(&d, "bbReset");
             click(&d, "bbCancel");
         }},
        {"Splash: Apply To Original, Cancel", "SpeedButton5",
         [](QDialog& d) {
             static_cast<ui::TfSplash&>(d).setKey(qRgb(250, 10, 5));
             click(&d, "bbApply");
             click(&d, "bbCancel");
         }},
    };
    // A selection, then a stroke below its rectangle.
    const auto selectAndStroke = [&] {
        // Every case starts from the same picture. The sb00 drag from (50, 20) to (150, 80)
        // selects, then an sb1 stroke along y = 90 from x = 10 to 190 runs below the rectangle's
        // bottom row, 79.
        editor.start(start);
        QTest::mouseClick(editor.button(QStringLiteral("sb00")), Qt::LeftButton);
        board.press({50, 20}, Qt::LeftButton);
        board.move({150, 80}, Qt::LeftButton);
        board.release({150, 80}, Qt::LeftButton);
        QTest::mouseClick(editor.button(QStringLiteral("sb1")), Qt::LeftButton);
        board.press({10, 90}, Qt::LeftButton);
        board.move({190, 90}, Qt::LeftButton);
        board.release({190, 90}, Qt::LeftButton);
    };
    for (const auto& c : cases) {
        selectAndStroke();
        // The stroke must have changed the picture, or the final comparison against start would
        // prove nothing.
        QVERIFY2(board.picture() != start, c.name);
        runFrom(editor, c.command, c.drive);
        // Selection mode survives the dialog, with the same rectangle the drag made: 100 by 60 at
        // (50, 20), and sb00 still checked.
        QVERIFY2(board.selecting(), c.name);
        QVERIFY2(board.selection() == QRect(50, 20, 100, 60), c.name);
        QVERIFY2(editor.button(QStringLiteral("sb00"))->isChecked(), c.name);
        // A second press on sb00 ends the selection. The picture then equals start, so the stroke
        // outside the rectangle was dropped.
        QTest::mouseClick(editor.button(QStringLiteral("sb00")), Qt::LeftButton);
        QVERIFY2(!board.selecting(), c.name);
        QVERIFY2(board.picture() == start, c.name);
    }

    // Rotate with "Adjust Size" to another shape ends the selection; what
    // was drawn outside the rectangle is not turned into the new picture.
    selectAndStroke();
    // The 200 by 100 picture turned 90 degrees with CBAS checked becomes 100 by 200, a different
    // shape from the selection's picture.
    runFrom(editor, "SpeedButton14", [](QDialog& d) {
        d.findChild<QCheckBox*>(QStringLiteral("CBAS"))->setChecked(true);
        d.findChild<QSlider*>(QStringLiteral("TBAngle"))->setValue(90);
        click(&d, "bbOK");
    });
    QCOMPARE(board.picture().size(), QSize(100, 200));
    QVERIFY(!board.selecting());
    QVERIFY(!editor.button(QStringLiteral("sb00"))->isChecked());
    // Counts the new picture's pixels that equal board.primary(). Zero is taken to mean the stroke
    // did not come through into the turned picture.
    int stroke = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 100; ++x)
            stroke += board.picture().pixel(x, y) == board.primary();
    QCOMPARE(stroke, 0);
}

void AdjustDialogsTest::effectsGroup()
{
    ui::ColorDialog colours(QStringLiteral("ColorDialog1"));
    editor::Tfdraw editor(colours);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    const QImage start = quarters(60, 40);
    editor.start(start);
    auto* box = editor.findChild<QComboBox*>(QStringLiteral("efectbox"));
    QVERIFY(box);
    // The effect box starts on "Anti Alias" and holds 28 entries, of which 16 show at once.
    QCOMPARE(box->currentText(), QStringLiteral("Anti Alias"));
    QCOMPARE(box->count(), 28);
    QCOMPARE(box->maxVisibleItems(), 16);
    box->setCurrentText(QStringLiteral("Keep Red"));
    // tb1 gives the chosen effect its strength of 2.
    editor.findChild<QSlider*>(QStringLiteral("tb1"))->setValue(2);
    QCOMPARE(editor.board().picture(), start); // choosing changes nothing
    // SpeedButton13 applies the chosen effect to the current picture on each press.
    QAbstractButton* confirm = editor.button(QStringLiteral("SpeedButton13"));
    QTest::mouseClick(confirm, Qt::LeftButton);
    const QImage first = editor.board().picture();
    // Keep Red at 2 doubles red modulo 256 and clears green and blue. The red 250 becomes 500, and
    // 500 - 256 = 244.
    QCOMPARE(first.pixel(0, 0), qRgb(250 * 2 % 256, 0, 0));
    QTest::mouseClick(confirm, Qt::LeftButton);
    // The second press works on 244: 488 - 256 = 232.
    QCOMPARE(editor.board().picture().pixel(0, 0), qRgb(244 * 2 % 256, 0, 0));
    QTest::mouseClick(editor.button(QStringLiteral("bbundo")), Qt::LeftButton);
    // bbundo takes back only the second press.
    QCOMPARE(editor.board().picture(), first);

    // sb11 mirrors left to right. sb12 then flips top to bottom, so the two together equal
    // mirrored(true, true).
    QTest::mouseClick(editor.button(QStringLiteral("sb11")), Qt::LeftButton);
    QCOMPARE(editor.board().picture(), first.mirrored(true, false));
    QTest::mouseClick(editor.button(QStringLiteral("sb12")), Qt::LeftButton);
    QCOMPARE(editor.board().picture(), first.mirrored(true, true));
    shot("editor-effects");
}

void AdjustDialogsTest::newDocument()
{
    editor::TfDrawNew d;
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QCOMPARE(d.windowTitle(), QStringLiteral("Mirovex - New Document"));
    QLineEdit* w = d.widthField();
    w->clear();
    w->setFocus();
    // The width field accepts digits only, so typing "8a0" leaves "80".
    QTest::keyClicks(w, QStringLiteral("8a0"));
    QCOMPARE(w->text(), QStringLiteral("80"));
    QTest::keyClick(w, Qt::Key_Backspace);
    QCOMPARE(w->text(), QStringLiteral("8"));
    // 8 is below the minimum of 10, so OK is disabled.
    QVERIFY(!d.okButton()->isEnabled()); // under 10
    // Left puts the cursor before the 8, so "1x" inserts 1, drops x and reads "18".
    QTest::keyClick(w, Qt::Key_Left);
    QTest::keyClicks(w, QStringLiteral("1x"));
    QCOMPARE(w->text(), QStringLiteral("18"));
    QVERIFY(d.okButton()->isEnabled());
    // The height field keeps its existing text and gets 99999999 appended, which goes over the
    // pixel budget with any width.
    QTest::keyClicks(d.heightField(), QStringLiteral("99999999"));
    QVERIFY(!d.okButton()->isEnabled()); // over the pixel budget
    // The document title generated for the dialog is 19 characters long.
    QCOMPARE(d.title().size(), 19);
    shot("newdocument");

    // "New" in the editor: a picture of the entered size and colour, no
    // undo steps.
    ui::ColorDialog colours(QStringLiteral("ColorDialog1"));
    editor::Tfdraw editor(colours);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.start(quarters(30, 30));
    // Inverting changes the picture before New, so the checks after New follow a change rather
    // than an untouched start.
    editor.board().applyEffect(QStringLiteral("Invert"), 1);
    // Fills InputW with 123 and inputH with 45, picks Yellow in ColorBox1 and presses OK.
    const ui::ModalRunner old = ui::setModalRunner([](QDialog& dialog) {
        dialog.show();
        auto* width = dialog.findChild<QLineEdit*>(QStringLiteral("InputW"));
        auto* height = dialog.findChild<QLineEdit*>(QStringLiteral("inputH"));
        width->setText(QStringLiteral("123"));
        height->setText(QStringLiteral("45"));
        dialog.findChild<QComboBox*>(QStringLiteral("ColorBox1"))->setCurrentText(QStringLiteral("Yellow"));
        QTest::mouseClick(dialog.findChild<QAbstractButton*>(QStringLiteral("bbOK")), Qt::LeftButton);
        return dialog.result();
    });
    QTest::mouseClick(editor.button(QStringLiteral("sbnew")), Qt::LeftButton);
    ui::setModalRunner(old);
    QCOMPARE(editor.board().picture().size(), QSize(123, 45));
    // (60, 20) lies inside the new 123 by 45 picture, which is filled with the chosen colour.
    QCOMPARE(editor.board().picture().pixel(60, 20), qRgb(255, 255, 0));
    // The new picture starts with no undo steps, and the title is again 19 characters long.
    QCOMPARE(editor.board().undoSteps(), 0);
    QCOMPARE(editor.documentTitle().size(), 19);
}

void AdjustDialogsTest::arrowSettings()
{
    ui::ColorDialog colours(QStringLiteral("ColorDialog1"));
    editor::Tfdraw editor(colours);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.start(quarters(60, 40));
    // sb30 brings up the arrow settings window. It appears after an event-loop turn, so the check
    // below retries for up to five seconds.
    QTest::mouseClick(editor.button(QStringLiteral("sb30")), Qt::LeftButton);
    auto* arrow = static_cast<editor::Tfarrow*>(editor.arrowSettings());
    QVERIFY(arrow);
    QTRY_VERIFY_WITH_TIMEOUT(arrow->isVisible(), 5000);
    QCOMPARE(arrow->windowTitle(), QStringLiteral("Mirovex - Arrows"));
    // The window's controls feed the board's tool settings straight away. A size of 25 ends as 20
    // on the board.
    arrow->headLength()->setValue(3);
    arrow->headWidth()->setValue(10);
    arrow->sizeSlider()->setValue(25);
    QCOMPARE(editor.board().toolSettings().arrowLength(), 3);
    QCOMPARE(editor.board().toolSettings().arrowWidth(), 10);
    QCOMPARE(editor.board().size(), 20); // the editor's slider stops at 20
    // The sample: white, a black shaft, one head with its tip at (10, 75).
    const QImage& s = arrow->sample();
    // The sample is 465 by 165 with its shaft on row 75. (100, 10) is background, (100, 75) lies
    // on the shaft and (14, 75) lies just inside the head whose tip is at (10, 75).
    QCOMPARE(s.size(), QSize(465, 165));
    QCOMPARE(s.pixel(100, 10), qRgb(255, 255, 255));
    QCOMPARE(s.pixel(100, 75), qRgb(0, 0, 0));
    QCOMPARE(s.pixel(14, 75), qRgb(0, 0, 0));
    // (200, 58) is still background while the sample has a single head.
    QCOMPARE(s.pixel(200, 58), qRgb(255, 255, 255));
    // A click on Image2 switches the board's arrows to two heads.
    QTest::mouseClick(arrow->findChild<QWidget*>(QStringLiteral("Image2")), Qt::LeftButton);
    QVERIFY(editor.board().arrowStyle().twoHeads);
    shot("arrows");
    // Panel4's background is red after the switch.
    QCOMPARE(arrow->findChild<QWidget*>(QStringLiteral("Panel4"))->palette().color(QPalette::Window), QColor(255, 0, 0));
    QCOMPARE(arrow->sample().pixel(200, 58), qRgb(0, 0, 0)); // inside the second head
    // Any other tool hides it.
    QTest::mouseClick(editor.button(QStringLiteral("sb1")), Qt::LeftButton);
    // The window hides after an event-loop turn, so the check retries for up to five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!arrow->isVisible(), 5000);
}

void AdjustDialogsTest::movedOffThePrimaryComesBack()
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    // Needs at least two screens, one primary and one other.
    if (screens.size() < 2)
        QSKIP("needs two displays");
    FakeHolder holder;
    ui::Tfdrawswapcolors d(holder, policy(true));
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    // Picks the first screen that is not the primary one.
    QScreen* other = screens.at(0) == QGuiApplication::primaryScreen() ? screens.at(1) : screens.at(0);
    // Places the dialog's top-left corner at the other screen's centre, which puts it fully off
    // the primary display.
    d.move(other->geometry().center());
    // QRect::right() is x + width - 1, so the exclusive edge is x + width. The dialog has come
    // back when its frame's right() + 1 equals this value.
    const int right = primary.x() + primary.width();
    // When the other screen starts left of the primary's right edge, no position on it lies beyond
    // that edge.
    if (other->geometry().x() < right)
        QSKIP("needs a display right of the primary one");
    // Beyond the primary display's right edge it comes back to end there,
    // after the move has settled.
    QTRY_VERIFY_WITH_TIMEOUT(d.frameGeometry().right() + 1 == right, 5000);
}

// Runs the private slots in the order they are declared, under one application object.
QTEST_MAIN(AdjustDialogsTest)
#include "adjustdialogs_test.moc"
