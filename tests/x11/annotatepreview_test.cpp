// The preview window on a real desktop: hand-over, turns and their undo, a
// crop dragged with real input in both directions, "Save as" in each
// format, quick save, printing to a PDF file, the clipboard read back by
// another program, mail and the viewer through stand-in programs, mosaic,
// the sketch's background colour, and what closing writes.
#include "annotate/board/selectionactions.h"
#include "annotate/board/strokes.h"
#include "annotate/preview/preview.h"
#include "annotate/preview/previewmodel.h"
#include "annotate/preview/previewview.h"
#include "annotate/settings/notelsettings.h"
#include "common/picture/picturefile.h"
#include "common/settings/settingsfolder.h"
#include "common/ui/dialogs.h"
#include "tests/support/desktop.h"
#include "tests/support/settingsfiles.h"
#include "tests/support/tightfolders.h"
#include "tests/support/writegate.h"
#include "tests/support/xreadback.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QUrl>
#include <QMenu>
#include <QMessageBox>
#include <QPrinter>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace mirovex;
using namespace mirovex::annotate;

namespace {

QImage gradient(QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    // Red grows with x, green with y, blue is (x*7 + y*3) & 255; at (150, 100) of a 300 x 200
    // picture that is red 127, green 127, blue 1350 & 255 = 70. A turned, mirrored or cropped copy
    // therefore compares unequal to the whole.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            img.setPixel(x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(), (x * 7 + y * 3) & 255));
    return img;
}

bool sameImage(const QImage& a, const QImage& b)
{
    // Both sides go to RGB32 first, so a picture read back from a file or produced in another
    // pixel format still compares by its pixels and not by its format.
    return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

} // namespace

// One preview window, one settings model and one set of selection actions serve every test in
// declaration order, so what a test leaves (counter, save folder, printer, undo steps) carries
// over unless it restores it. Message boxes and the colour dialog never wait for a person: the
// modal runner set in initTestCase answers them from the fields below.
class AnnotatePreviewTest : public QObject {
    Q_OBJECT
    QTemporaryDir tmp_;
    QString folder_; // the settings folder, with blanks, a comma, quotes and $( ) in its path
    // The save folder, name and counter the selection actions read; tests change them with set()
    // and put the folder back when they finish.
    std::unique_ptr<notel::Model> settings_;
    PreviewStandIn standIn_;
    std::unique_ptr<SelectionActions> actions_;
    std::unique_ptr<Tfprev> preview_;
    // The text of every message box, in the order shown; tests clear it first or read its last
    // entry.
    QStringList messages_;
    // Replies to questions that offer Yes, taken from the front; when it is empty the runner
    // answers Yes.
    QList<QMessageBox::StandardButton> answers_;
    // The colour the colour dialog is set to before it is accepted; sketchBackgroundColour expects
    // exactly this at the sketch's corner.
    QColor chosen_ = QColor(10, 20, 250);

    // Looks the button up by object name and returns null when there is none; click() turns that
    // into a failure naming the button.
    QToolButton* button(const char* name) { return preview_->findChild<QToolButton*>(QLatin1String(name)); }
    void click(const char* name)
    {
        QToolButton* b = button(name);
        QVERIFY2(b, name);
        b->click();
        // Effects run in the background, so the click only counts as done once the window is no
        // longer busy; without this wait, working() could still hold the picture from before.
        QTRY_VERIFY_WITH_TIMEOUT(!preview_->busy(), 10000);
    }
    // Real input: a drag on the shown picture, in its own points.
    bool drag(QPoint a, QPoint b)
    {
        preview::PreviewView& v = preview_->view();
        const QPoint origin = v.viewport()->mapToGlobal(v.panel().topLeft());
        // The pointer presses at a, stops at the midpoint and releases at b, so the view sees
        // motion between press and release; with a == b it is a plain click.
        const QPoint ga = origin + a, gb = origin + b, mid = (ga + gb) / 2;
        return test::xdotool({QStringLiteral("mousemove"), QString::number(ga.x()), QString::number(ga.y()),
                              QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"),
                              QString::number(mid.x()), QString::number(mid.y()), QStringLiteral("mousemove"),
                              QString::number(gb.x()), QString::number(gb.y()), QStringLiteral("mouseup"),
                              QStringLiteral("1")});
    }
    void keepShot(const QString& name) { test::keepShot(preview_->frameGeometry(), name); }
    // The file a recording script writes its arguments to, one per line.
    QString record(const QString& name) const { return tmp_.filePath(name + QStringLiteral("-argv")); }

private slots:
    void initTestCase()
    {
        // The data home's name holds blanks, a comma, quotes and $( ), so the settings folder and
        // every file path later handed to the scripts carry them too.
        const QString home = tmp_.filePath(QStringLiteral("data a,b 'c' \"d\" $(touch x)"));
        QVERIFY(QDir().mkpath(home));
        qputenv("XDG_DATA_HOME", home.toUtf8());
        // XDG_DATA_HOME is set first, so the settings folder lies under that odd path.
        folder_ = settingsFolder();
        QVERIFY(QDir().mkpath(folder_));
        // Stand-ins that record how they were started.
        const QString bin = tmp_.filePath(QStringLiteral("bin"));
        QDir().mkpath(bin);
        // Writes a shell script into bin and makes it executable by its owner.
        auto script = [&](const QString& name, const QByteArray& body) {
            QFile f(bin + QLatin1Char('/') + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\n" + body);
            f.close();
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        };
        auto recorder = [&](const QString& name) {
            // Each argument goes on its own line into record(name), so a test can compare the
            // exact list, such as "--attach" and then the path.
            return "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + record(name).toUtf8() + "\"\n";
        };
        // Any query through xdg-mime gets a non-empty handler name back.
        script(QStringLiteral("xdg-mime"), "echo mailer.desktop\n");
        script(QStringLiteral("xdg-email"), recorder(QStringLiteral("xdg-email")));
        script(QStringLiteral("xdg-open"), recorder(QStringLiteral("xdg-open")));
        // bin goes in front of PATH, so these scripts are found before any installed programs of
        // the same name.
        qputenv("PATH", bin.toUtf8() + ':' + qgetenv("PATH"));
        qputenv("XDG_CURRENT_DESKTOP", "X-Generic");
        // Message boxes are recorded; those offering Yes get the next queued answer, the others
        // Ok. The colour dialog is given chosen_ and accepted, and any other dialog run here is
        // rejected.
        ui::setModalRunner([this](QDialog& d) {
            if (auto* box = qobject_cast<QMessageBox*>(&d)) {
                messages_ << box->text();
                if (box->standardButtons() & QMessageBox::Yes)
                    return int(answers_.isEmpty() ? QMessageBox::Yes : answers_.takeFirst());
                return int(QMessageBox::Ok);
            }
            if (auto* colours = qobject_cast<QColorDialog*>(&d)) {
                colours->setCurrentColor(chosen_);
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        });
        notel::MainSettings start;
        start.imageSavePath = tmp_.filePath(QStringLiteral("shots/"));
        QDir().mkpath(start.imageSavePath);
        start.imageName = QStringLiteral("Image");
        // With this name and counter and imgType 1, quickSaveNamesAndAsks expects the first quick
        // save to be named Image7.png.
        start.imageCounter = 7;
        start.imgType = 1;
        settings_ = std::make_unique<notel::Model>(start);
        // The actions write their own settings into kFileB in the settings folder;
        // quickSavesUnderWayKeepTheirNumbers reads the counter back from that file.
        actions_ = std::make_unique<SelectionActions>(*settings_, QDir(folder_).filePath(notel::kFileB),
                                                      standIn_);
        // A remembered printer that is not here: the default one stays.
        QFile penvale(QDir(folder_).filePath(preview::kPrinterFile));
        QVERIFY(penvale.open(QIODevice::WriteOnly));
        // The remembered name is not an installed printer, but Portrait=0 still has to come
        // through: the checks below expect the default printer's name with landscape pages.
        penvale.write("[Printer]\nName=Gone Printer\nPortrait=0\n");
        penvale.close();
        // Read before the preview exists, so it is the default printer's name, not one the preview
        // chose.
        const QString defaultName = QPrinter(QPrinter::HighResolution).printerName();
        preview_ = std::make_unique<Tfprev>(*actions_, folder_);
        QCOMPARE(programPrinter().printerName(), defaultName);
        QCOMPARE(programPrinter().pageLayout().orientation(), QPageLayout::Landscape);
        programPrinter().setPageOrientation(QPageLayout::Portrait);
    }

    void cleanupTestCase()
    {
        // The preview holds a reference to the actions, so it goes first.
        preview_.reset();
        actions_.reset();
    }

    void handOverTurnsAndUndo()
    {
        // An empty picture is refused.
        preview_->showPicture(QImage());
        QVERIFY(!preview_->isVisible());
        // No "NotelA.cfg": maximised.
        const QImage original = gradient({300, 200});
        preview_->showPicture(original);
        QVERIFY(QTest::qWaitForWindowExposed(preview_.get()));
        QTRY_VERIFY_WITH_TIMEOUT(preview_->isMaximized(), 5000);
        // After a hand-over, the working and reference pictures are both the new picture, the
        // divisor is 1 and no undo step is kept.
        QVERIFY(sameImage(preview_->working(), original));
        QVERIFY(sameImage(preview_->reference(), original));
        QCOMPARE(preview_->divisor(), 1.0);
        QCOMPARE(preview_->undoCount(), 0);
        // This button only shows for a sketch; showSketch makes it visible in
        // sketchBackgroundColour.
        QVERIFY(!button("xiPreliv")->isVisible());
        QCOMPARE(preview_->windowTitle(), QStringLiteral("Mirovex - Vidizizu - Preview"));
        keepShot(QStringLiteral("preview-effects"));

        // steps[0] is the original and steps[i + 1] follows click i; sizes alternate 200 x 300,
        // 300 x 200, 200 x 300, 300 x 200, so four clicks bring back the original.
        std::vector<QImage> steps{preview_->working()};
        for (int i = 0; i < 4; ++i) {
            click("XiButton2");
            QCOMPARE(preview_->working().size(), i % 2 == 0 ? QSize(200, 300) : QSize(300, 200));
            steps.push_back(preview_->working());
        }
        QVERIFY(sameImage(preview_->working(), original));
        QCOMPARE(preview_->undoCount(), 4);
        // Each undo pops one snapshot: i = 3 gives back steps[3] (three clicks in), and i = 0
        // gives the original, bringing the count from 4 to 0.
        for (int i = 3; i >= 0; --i) {
            click("XiButton10");
            QVERIFY(sameImage(preview_->working(), steps[std::size_t(i)]));
        }
        QCOMPARE(preview_->undoCount(), 0);
        click("XiButton10"); // empty: nothing
        QVERIFY(sameImage(preview_->working(), original));

        // The menu's items push a snapshot as the buttons do, and its
        // shadow casts one.
        auto* image = preview_->menuBar()->actions().at(2)->menu();
        QVERIFY(image);
        for (QAction* a : image->actions())
            if (a->text() == QLatin1String("Shadow Down Right") || a->text() == QLatin1String("Invert")) {
                a->trigger();
                QTRY_VERIFY_WITH_TIMEOUT(!preview_->busy(), 10000);
            }
        // One snapshot per menu item, two in all.
        QTRY_COMPARE_WITH_TIMEOUT(preview_->undoCount(), 2, 10000);
        QVERIFY(!sameImage(preview_->working(), original));
        // Reset: the reference back, z = 1.
        click("XiButton21");
        QVERIFY(sameImage(preview_->working(), original));
    }

    void wheelZoomsAroundThePointer()
    {
        preview_->showPicture(gradient({300, 200}));
        preview::PreviewView& v = preview_->view();
        // The point (150, 100) of the panel, the middle of a 300 x 200 picture, in global
        // coordinates for xdotool.
        const QPoint at = v.viewport()->mapToGlobal(v.panel().topLeft() + QPoint(150, 100));
        const QPoint before = v.picturePoint(v.viewport()->mapFromGlobal(at));
        // Button 4 is one wheel step up; the picture point under the pointer may move by at most a
        // pixel.
        QVERIFY(test::xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                               QStringLiteral("click"), QStringLiteral("4")}));
        QTRY_VERIFY_WITH_TIMEOUT(preview_->divisor() < 1.0, 5000);
        QCOMPARE(preview_->divisor(), 1.0 / 1.05);
        const QPoint after = v.picturePoint(v.viewport()->mapFromGlobal(at));
        QVERIFY(std::abs(after.x() - before.x()) <= 1 && std::abs(after.y() - before.y()) <= 1);
        // No move comes first, so both steps down (button 5) happen at the same spot and take the
        // divisor past 1.
        QVERIFY(test::xdotool({QStringLiteral("click"), QStringLiteral("5"), QStringLiteral("click"), QStringLiteral("5")}));
        QTRY_VERIFY_WITH_TIMEOUT(preview_->divisor() > 1.0, 5000);
        QCOMPARE(preview_->undoCount(), 0); // zooming keeps no undo step
    }

    void aNewPictureIsNotReplacedByAnEarlierEffect()
    {
        preview_->showPicture(gradient({3000, 2000}));
        // On a 3000 x 2000 picture this effect still runs when click() returns, so busy() holds
        // for the hand-over that follows.
        button("XiButton18")->click(); // Trace: long on a large picture
        QVERIFY(preview_->busy());
        const QImage next = gradient({64, 64});
        preview_->showPicture(next);
        QTRY_VERIFY_WITH_TIMEOUT(!preview_->busy(), 20000);
        // The effect's late result is thrown away: the new picture stays and no undo step comes
        // from the old one.
        QVERIFY(sameImage(preview_->working(), next));
        QCOMPARE(preview_->undoCount(), 0);
    }

    void mosaicGivesBlocks()
    {
        preview_->showPicture(gradient({200, 120}));
        auto* menu = preview_->findChild<QMenu*>(QStringLiteral("PopupMozaik"));
        QVERIFY(menu);
        // The popup has ten items and the last is labelled "10"; on a 200 x 120 picture it gives
        // 40-pixel blocks, five across and three down.
        QCOMPARE(menu->actions().size(), 10);
        QCOMPARE(menu->actions().at(9)->text(), QStringLiteral("10"));
        menu->actions().at(9)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!preview_->busy(), 10000);
        const QImage& w = preview_->working();
        for (int y = 0; y < w.height(); ++y)
            for (int x = 0; x < w.width(); ++x)
                QCOMPARE(w.pixel(x, y), w.pixel(x / 40 * 40, y / 40 * 40));
        // Neighbouring blocks differ, so a flat fill cannot pass the check above.
        QVERIFY(w.pixel(0, 0) != w.pixel(40, 0));
        QCOMPARE(preview_->undoCount(), 1);
    }

    void cropDraggedEitherWay()
    {
        preview_->showPicture(gradient({300, 200}));
        click("xiKrop");
        QVERIFY(preview_->cropMode());
        // A single click crops nothing and keeps no snapshot.
        QVERIFY(drag({50, 50}, {50, 50}));
        // Lets queued events run before the cursor is read.
        QTest::qWait(0);
        QTRY_VERIFY_WITH_TIMEOUT(preview_->view().viewport()->cursor().shape() == Qt::ArrowCursor, 5000);
        QCOMPARE(preview_->working().size(), QSize(300, 200));
        QCOMPARE(preview_->undoCount(), 0);

        // Left to right, with the read-out looked at halfway.
        preview::PreviewView& v = preview_->view();
        const QPoint origin = v.viewport()->mapToGlobal(v.panel().topLeft());
        // Press and move with no release, so the read-out shows a crop still being dragged.
        QVERIFY(test::xdotool({QStringLiteral("mousemove"), QString::number(origin.x() + 20),
                               QString::number(origin.y() + 30), QStringLiteral("mousedown"), QStringLiteral("1"),
                               QStringLiteral("mousemove"), QString::number(origin.x() + 120),
                               QString::number(origin.y() + 90)}));
        auto* grip = preview_->findChild<QLabel*>(QStringLiteral("pGrip"));
        // The corners (20, 30) and (120, 90) give 100 x 60 pixels, and 100 / 60 shows as 1.67.
        QTRY_COMPARE_WITH_TIMEOUT(grip->text(), QStringLiteral(" ( 20,30  :  120,90 ) (100 x 60 Pixels , 1.67)"), 5000);
        keepShot(QStringLiteral("preview-crop"));
        QVERIFY(test::xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
        QTRY_COMPARE_WITH_TIMEOUT(preview_->working().size(), QSize(100, 60), 5000);
        const QImage leftToRight = preview_->working();
        // The crop is exactly that rectangle of a fresh gradient.
        QVERIFY(sameImage(leftToRight, gradient({300, 200}).copy(20, 30, 100, 60)));
        QVERIFY(preview_->cropMode()); // stays on
        // Undo brings back the 300 x 200 picture before the reverse drag.
        click("XiButton10");
        QCOMPARE(preview_->working().size(), QSize(300, 200));
        // Right to left, bottom to top.
        QVERIFY(drag({120, 90}, {20, 30}));
        QTRY_COMPARE_WITH_TIMEOUT(preview_->working().size(), QSize(100, 60), 5000);
        // The corners given in reverse make the same rectangle, so the result is identical.
        QVERIFY(sameImage(preview_->working(), leftToRight));
        click("xiKrop");
        QVERIFY(!preview_->cropMode());
    }

    void saveAsEachFormat()
    {
        preview_->showPicture(gradient({300, 200}));
        const struct {
            const char* name;
            const char* format;
            QSize size;
        } cases[] = {{"out.jpg", "jpeg", {300, 200}},
                     {"out.JPEG", "jpeg", {300, 200}},
                     {"out.png", "png", {300, 200}},
                     {"out.bmp", "bmp", {300, 200}},
                     {"out.ICO", "ico", {256, 170}}};
        for (const auto& c : cases) {
            const QString path = tmp_.filePath(QLatin1String(c.name));
            QVERIFY(preview_->saveAs(path));
            QImageReader reader(path);
            QCOMPARE(reader.format(), QByteArray(c.format));
            const QImage back = reader.read();
            QCOMPARE(back.size(), c.size);
            if (QByteArray(c.format) == "ico") // the bottom-left colour is see-through
                QCOMPARE(qAlpha(back.pixel(0, back.height() - 1)), 0);
        }
        // An extension with no format here is refused and no file is created.
        QVERIFY(!preview_->saveAs(tmp_.filePath(QStringLiteral("out.gif"))));
        QVERIFY(!QFile::exists(tmp_.filePath(QStringLiteral("out.gif"))));
    }

    // "Save as" where the disk refuses (under tests/support/tightfolders.sh),
    // through the dialog its button opens: a picture of noise too large for
    // the full disk, an icon where the disk has not a page left, and both
    // over a file in a read-only folder. Said once, naming the file and the
    // reason; the old file as it was, nothing left beside it.
    void saveAsRefusedIsSaidAndChangesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("full");
        QTest::newRow("picture, full disk") << QStringLiteral("talk.png") << true;
        QTest::newRow("picture, read-only folder") << QStringLiteral("talk.jpg") << false;
        QTest::newRow("icon, full disk") << QStringLiteral("talk.ico") << true;
        // The two icon rows share one file name and differ only in the kind of refusal.
        QTest::newRow("icon, read-only folder") << QStringLiteral("talk.ico") << false;
    }

    void saveAsRefusedIsSaidAndChangesNothing()
    {
        // Empty outside tightfolders.sh, which prepares the full and read-only folders these rows
        // need.
        const auto tight = test::tightFolders();
        if (!tight)
            QSKIP("runs under tests/support/tightfolders.sh (ctest -R annotatepreview_refused_saveas)");
        QFETCH(QString, name);
        QFETCH(bool, full);
        // Prepares the folder, the target already holding old bytes, and the folder's listing
        // before the save.
        const test::RefusedSave stage(*tight, name, full);
        QVERIFY(stage.ready);
        const QString& folder = stage.folder;
        const QByteArray& old = stage.old;
        const QString& target = stage.target;
        const QStringList& before = stage.before;

        preview_->showPicture(test::noise({800, 600}));
        messages_.clear();
        click("XiButton4");
        // A QPointer, so the dialog deleted after accept() reads as null at the end instead of
        // dangling.
        QPointer<QFileDialog> dialog;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = preview_->findChild<QFileDialog*>(QStringLiteral("SavePictureDialog1"))), 5000);
        dialog->setDirectory(folder);
        dialog->selectFile(name);
        // The dialog's own question about the file already there comes
        // inside accept(): Yes to it.
        QTimer replace;
        replace.setInterval(20);
        // Started before accept(), because the overwrite question comes up inside it; every 20 ms,
        // any modal message box with a Yes button gets that button clicked.
        connect(&replace, &QTimer::timeout, this, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                    yes->click();
        });
        replace.start();
        static_cast<QDialog*>(dialog.data())->accept();
        replace.stop();
        preview_->settle();
        const QString said =
            QStringLiteral("Image not saved.\n\n%1: %2").arg(target, full ? test::noSpace() : test::readOnlyFolder());
        QTRY_COMPARE_WITH_TIMEOUT(messages_, QStringList{said}, 5000);
        QCOMPARE(test::contents(target), old);
        // Same listing as before: no half-written or temporary file stays beside the old one.
        QCOMPARE(test::entries(folder), before);
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 5000);
    }

    void quickSaveNamesAndAsks()
    {
        preview_->showPicture(gradient({64, 48}));
        auto* name = preview_->findChild<QLineEdit*>(QStringLiteral("Edit1"));
        QVERIFY(name->isReadOnly());
        // The read-only field shows a leading blank, the save folder and the next name.
        QCOMPARE(name->text(), QLatin1Char(' ') + settings_->get().imageSavePath + QStringLiteral("Image7.png"));
        click("xQsave");
        // The write happens in the background, so it is awaited before the file and the counter
        // are read.
        actions_->waitForWrites();
        QTRY_COMPARE_WITH_TIMEOUT(name->text(), QLatin1Char(' ') + settings_->get().imageSavePath + QStringLiteral("Image8.png"), 5000);
        QCOMPARE(picture::readPictureFile(settings_->get().imageSavePath + QStringLiteral("Image7.png")).size(), QSize(64, 48));
        // An existing file: the question; "No" leaves it.
        QFile::copy(settings_->get().imageSavePath + QStringLiteral("Image7.png"), settings_->get().imageSavePath + QStringLiteral("Image8.png"));
        answers_ = {QMessageBox::No};
        preview_->showPicture(gradient({10, 10}));
        click("xQsave");
        QCOMPARE(messages_.last(), QStringLiteral("A file with the same name already exists. Do you want to overwrite it?"));
        QCOMPARE(picture::readPictureFile(settings_->get().imageSavePath + QStringLiteral("Image8.png")).size(), QSize(64, 48));
        // A folder that is gone.
        const QString kept = settings_->get().imageSavePath;
        // A folder that does not exist is refused with the message below; the old folder is put
        // back afterwards.
        settings_->set(&notel::MainSettings::imageSavePath, tmp_.filePath(QStringLiteral("gone/")));
        click("xQsave");
        QCOMPARE(messages_.last(), QStringLiteral("The destination directory does not exist or is not writable."));
        settings_->set(&notel::MainSettings::imageSavePath, kept);
    }

    // A second "Save" while the first is still being written takes the next
    // number: two pictures, the counter two on, no question.
    void quickSavesUnderWayKeepTheirNumbers()
    {
        const QString kept = settings_->get().imageSavePath;
        settings_->set(&notel::MainSettings::imageSavePath, tmp_.filePath(QStringLiteral("close/")));
        QVERIFY(QDir().mkpath(settings_->get().imageSavePath));
        settings_->set(&notel::MainSettings::imageCounter, 1);
        preview_->showPicture(test::noise({800, 600}));
        messages_.clear();
        {
            // The gate holds the write of Image1.png, so the second click comes while the first
            // picture is still being written.
            test::WriteGate gate({QStringLiteral("Image1.png")});
            click("xQsave");
            QVERIFY(gate.waitForHeld(1));
            click("xQsave");
            // The number is taken at the click: the second save got 2 while the first was held, so
            // the counter is already 3.
            QCOMPARE(settings_->get().imageCounter, 3);
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(settings_->get().imageSavePath + QStringLiteral("Image2.png")), 10000);
            // Image2.png is finished while Image1.png is still held back; leaving the block
            // releases the gate.
            QVERIFY(!QFile::exists(settings_->get().imageSavePath + QStringLiteral("Image1.png")));
        }
        actions_->waitForWrites();
        // As a presenter clicks twice: 150 ms apart.
        click("xQsave");
        QTest::qWait(150);
        click("xQsave");
        actions_->waitForWrites();
        // Two more clicks 150 ms apart take 3 and 4, so the counter ends at 5.
        QTRY_COMPARE_WITH_TIMEOUT(settings_->get().imageCounter, 5, 5000);
        QCOMPARE(test::entries(settings_->get().imageSavePath),
                 (QStringList{"Image1.png", "Image2.png", "Image3.png", "Image4.png"}));
        for (int n = 1; n <= 4; ++n)
            QCOMPARE(picture::readPictureFile(settings_->get().imageSavePath + QStringLiteral("Image%1.png").arg(n)).size(),
                     QSize(800, 600));
        // The counter also reaches the actions' settings file on disk.
        QCOMPARE(SettingsFile(QDir(folder_).filePath(notel::kFileB)).read(notel::b::imageCounter), 5);
        QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join(QLatin1Char('\n'))));
        settings_->set(&notel::MainSettings::imageSavePath, kept);
    }

    // A full disk: one message naming the file and the reason; a read-only
    // folder is refused before anything is written. Either way what was there
    // stays byte for byte, nothing is left behind, and the number is free.
    void theDiskRefusesAQuickSave()
    {
        const auto tight = test::tightFolders();
        if (!tight)
            QSKIP("runs under tests/support/tightfolders.sh (ctest -R annotatepreview_refused)");
        const QString kept = settings_->get().imageSavePath;
        preview_->showPicture(test::noise({400, 300}));
        // Fills the full folder so the picture cannot fit.
        QVERIFY(test::fillUp(tight->full));
        const struct {
            QString folder;
            QString said;
        } cases[] = {{tight->full, QStringLiteral("Image not saved.\n\n%1/Image1.png: %2").arg(tight->full, test::noSpace())},
                     {tight->readOnly, QStringLiteral("The destination directory does not exist or is not writable.")}};
        QFile old(tight->writable + QStringLiteral("/Image1.png"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        // A file in the writable folder that neither case may touch.
        old.write("the presenter's earlier picture");
        old.close();
        for (const auto& c : cases) {
            settings_->set(&notel::MainSettings::imageSavePath, c.folder + QLatin1Char('/'));
            settings_->set(&notel::MainSettings::imageCounter, 1);
            const QStringList before = test::entries(c.folder);
            messages_.clear();
            // Yes is queued in case an overwrite question comes.
            answers_ = {QMessageBox::Yes};
            click("xQsave");
            actions_->waitForWrites();
            QTRY_COMPARE_WITH_TIMEOUT(messages_, QStringList{c.said}, 5000);
            QCOMPARE(test::entries(c.folder), before);
            // The counter stays at 1, so the failed number is taken again by the next save.
            QCOMPARE(settings_->get().imageCounter, 1);
        }
        QCOMPARE(test::contents(tight->writable + QStringLiteral("/Image1.png")), QByteArray("the presenter's earlier picture"));
        settings_->set(&notel::MainSettings::imageSavePath, kept);
    }

    void printsOnePagePlaced()
    {
        preview_->showPicture([] {
            QImage img(2000, 1000, QImage::Format_RGB32);
            img.fill(QColor(200, 0, 0));
            return img;
        }());
        const QString pdf = tmp_.filePath(QStringLiteral("out.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Portrait);
        QVERIFY(preview_->print(printer));
        const QString info = test::programOutput(QStringLiteral("pdfinfo"), {pdf});
        // pdfinfo reports exactly one page.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
        // Scaled to the printable width, centred top to bottom.
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-png"),
                                                       QStringLiteral("-singlefile"), pdf, tmp_.filePath(QStringLiteral("page"))});
        const QImage page(tmp_.filePath(QStringLiteral("page.png")));
        QVERIFY(!page.isNull());
        const int midX = page.width() / 2;
        int top = -1, bottom = -1;
        for (int y = 0; y < page.height(); ++y)
            if (qRed(page.pixel(midX, y)) > 150 && qGreen(page.pixel(midX, y)) < 80) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
        QVERIFY(top > 0);
        // The margins above and below differ by at most 2 pixels, so the picture is centred.
        QVERIFY(std::abs(top - (page.height() - 1 - bottom)) <= 2);
        // At 2:1 the height is half the printable width; with 8 pixels of margin on each side of a
        // 165-pixel page, (165 - 16) / 2 is about 74.5, allowed within 165 / 5 = 33 on the doubled
        // value.
        QVERIFY(std::abs((bottom - top) * 2 - (page.width() - 2 * 8)) < page.width() / 5);
        // No printer at all on this desktop: the message.
        if (QPrinterInfo::availablePrinterNames().isEmpty()) {
            click("XiButton3");
            QCOMPARE(messages_.last(), QStringLiteral("Selected area cannot be printed. Please select a valid printing "
                                                      "area or adjust your printing settings."));
        }
    }

    void copyReadByAnotherProgram()
    {
        const QImage original = gradient({120, 80});
        preview_->showPicture(original);
        QVERIFY(preview_->copy());
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                                              QStringLiteral("image/png"), QStringLiteral("-o")});
        QVERIFY(xclip.waitForStarted());
        // QTRY polls while handling events, so this process can answer xclip's request for the
        // clipboard; a blocking wait would keep it from serving the data.
        QTRY_VERIFY_WITH_TIMEOUT(xclip.state() == QProcess::NotRunning, 10000);
        const QImage back = QImage::fromData(xclip.readAllStandardOutput(), "PNG");
        QVERIFY(sameImage(back, original));
    }

    void mailAndViewerGetTheFile()
    {
        preview_->showPicture(gradient({90, 70}));
        // The mail button is polled until enabled, for up to 10 s, before it is clicked.
        QTRY_VERIFY_WITH_TIMEOUT(button("xemail")->isEnabled(), 10000);
        click("xemail");
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(record(QStringLiteral("xdg-email"))).size() > 0, 10000);
        QFile mailArgs(record(QStringLiteral("xdg-email")));
        QVERIFY(mailArgs.open(QIODevice::ReadOnly));
        // Exactly two arguments reach the mail script, --attach and the picture's path, with no
        // extra quoting.
        QCOMPARE(QString::fromUtf8(mailArgs.readAll()), QStringLiteral("--attach\n") + preview_->graphicPath() + QLatin1Char('\n'));
        QCOMPARE(picture::readPictureFile(preview_->graphicPath()).size(), QSize(90, 70));
        // A file named x would exist if the $( ) in the path had been run by a shell.
        QVERIFY(!QFile::exists(QDir::current().filePath(QStringLiteral("x")))); // nothing ran the $( )

        click("XiButton6");
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(record(QStringLiteral("xdg-open"))).size() > 0, 10000);
        QFile openArgs(record(QStringLiteral("xdg-open")));
        QVERIFY(openArgs.open(QIODevice::ReadOnly));
        const QStringList args = QString::fromUtf8(openArgs.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(args.size(), 1);
        // The viewer may be given a file: URL or a plain path; both are turned into a path and
        // must name the same picture file.
        const QString opened = args[0].startsWith(QLatin1String("file:")) ? QUrl(args[0]).toLocalFile() : args[0];
        QCOMPARE(opened, preview_->graphicPath());

        // The attachment cannot be written: the message, nothing started.
        QFile::remove(record(QStringLiteral("xdg-email")));
        QFile::remove(preview_->graphicPath());
        // A folder now stands where the picture file goes, so writing the attachment fails.
        QVERIFY(QDir().mkpath(preview_->graphicPath() + QStringLiteral("/inside")));
        click("xemail");
        QTRY_COMPARE_WITH_TIMEOUT(messages_.last(), QStringLiteral("Error processing attachment"), 10000);
        // No record file: the mail script never started.
        QVERIFY(!QFile::exists(record(QStringLiteral("xdg-email"))));
        QDir(preview_->graphicPath()).removeRecursively();
    }

    void sketchBackgroundColour()
    {
        QImage sketch(200, 100, QImage::Format_RGB32);
        sketch.fill(Qt::white);
        for (int x = 20; x < 180; ++x)
            sketch.setPixel(x, 50, qRgb(0, 0, 0));
        // One pixel just off white, to show that only exact white is replaced.
        sketch.setPixel(5, 5, qRgb(254, 255, 255)); // near white stays
        preview_->showSketch(sketch);
        QVERIFY(button("xiPreliv")->isVisible());
        QFile::remove(QDir(folder_).filePath(QStringLiteral("color.cld")));
        click("xiPreliv");
        const QImage& w = preview_->working();
        QCOMPARE(w.pixel(0, 0), chosen_.rgb());
        QCOMPARE(w.pixel(100, 50), qRgb(0, 0, 0));
        // White became the chosen colour, while black and the near-white pixel stay as they were.
        QCOMPARE(w.pixel(5, 5), qRgb(254, 255, 255));
        // The recolouring keeps one undo step.
        QCOMPARE(preview_->undoCount(), 1);
        QVERIFY(QFileInfo(QDir(folder_).filePath(QStringLiteral("color.cld"))).size() > 0);
        // A selection's hand-over hides the button again; Clear All's hook
        // empties the undo.
        preview_->clearUndo();
        QCOMPARE(preview_->undoCount(), 0);
        preview_->showPicture(sketch);
        QVERIFY(!button("xiPreliv")->isVisible());
    }

    void closeWritesPlacement()
    {
        preview_->showPicture(gradient({50, 50}));
        click("xiLeftPrev"); // the effects column away
        // xiLeftPrev hides the effects column before the window is closed.
        QVERIFY(preview_->effectsColumn().isHidden());
        click("XiButton1");
        QTRY_VERIFY_WITH_TIMEOUT(!preview_->isVisible(), 5000);
        const QByteArray a = [&] {
            QFile f(QDir(folder_).filePath(notel::kFileA));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        // The keys checked include Status=2 and Levi=0, written after the column was hidden.
        for (const char* key : {"[Velikost]", "Sirina=", "Visina=", "Levo=", "Gor=", "Status=2", "[Menu]", "Levi=0"})
            QVERIFY2(a.contains(key), key);
        QFile p(QDir(folder_).filePath(preview::kPrinterFile));
        QVERIFY(p.open(QIODevice::ReadOnly));
        const QByteArray printer = p.readAll();
        // Closing also rewrites the printer file with Portrait and PaperSize keys.
        QVERIFY(printer.contains("[Printer]") && printer.contains("Portrait=") && printer.contains("PaperSize="));
    }

private slots:
    // Last: every settings file the windows above wrote has a name a reset removes.
    void leavesOnlyOurSettingsFiles()
    {
        // Lists settings files whose names a reset would not remove; on failure their names are
        // printed.
        const QStringList foreign = test::foreignSettingsFiles();
        QVERIFY2(foreign.isEmpty(), qPrintable(foreign.join(QLatin1Char(' '))));
    }
};

// Creates the application and runs the slots in the order they are declared, which these tests
// rely on because they share one window and one counter.
QTEST_MAIN(AnnotatePreviewTest)
#include "annotatepreview_test.moc"
