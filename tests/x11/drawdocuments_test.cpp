// "Draw" and the editor's documents on a private desktop: the editor opens
// on the mirrored frame and pauses the session, closing resumes it; files
// are saved and read back, the clipboard goes through another program
// (xclip), the picture reaches the target display once or live, prints to a
// PDF whose page is read back with pdftoppm, shows full screen until
// Escape, and quick-saves numbered copies.

#include "common/geometry/aspectfit.h"
#include "common/picture/icofile.h"
#include "common/picture/picturefile.h"
#include "common/settings/settingsfile.h"
#include "common/ui/dialogs.h"
#include "display/editor/board.h"
#include "display/editor/boardview.h"
#include "display/editor/documents.h"
#include "display/editor/drawwindow.h"
#include "display/editor/fullview.h"
#include "display/editor/newdocument.h"
#include "display/editor/quicksave.h"
#include "display/engine/mirrorcontroller.h"
#include "display/engine/targetwindow.h"
#include "display/settings/mirovexsettings.h"
#include "display/shell/mainform.h"
#include "display/shell/startcontroller.h"
#include "display/shell/traymenu.h"
#include "platform/monitors.h"
#include "tests/support/desktop.h"
#include "tests/support/settingsfiles.h"
#include "tests/support/tightfolders.h"
#include "tests/support/writegate.h"
#include "tests/support/xreadback.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>

using namespace mirovex;
using namespace mirovex::editor;
using mirovex::test::waitUntil;

namespace {

// Mean difference per channel of two pictures of one size; large when the
// sizes differ.
double meanDifference(const QImage& a, const QImage& b)
{
    // A null first picture also returns 1e9, so a missing picture can never pass any of the "less
    // than" checks below, even against another null picture.
    if (a.size() != b.size() || a.isNull())
        return 1e9;
    // Both pictures are converted to RGB32 so each scan line can be read as an array of QRgb
    // whatever their stored format. The alpha byte is then never looked at.
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int r = 0; r < x.height(); ++r) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(r));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(r));
        // Adds the absolute red, green and blue differences of each pixel pair. For example,
        // pixels (10,20,30) and (13,20,26) add 3 + 0 + 4 = 7.
        for (int c = 0; c < x.width(); ++c)
            sum += std::abs(qRed(p[c]) - qRed(q[c])) + std::abs(qGreen(p[c]) - qGreen(q[c])) + std::abs(qBlue(p[c]) - qBlue(q[c]));
    }
    // Dividing by three channels times the pixel count gives the average difference on the 0..255
    // scale. For example, a 2 x 1 pair whose only difference is 6 in one red value gives 6 / 6 =
    // 1.0.
    return sum / (3.0 * x.width() * x.height());
}

// Gives a one-colour RGB32 picture. Its pixels can be recognised again on screen, in the target
// window or on a printed page.
QImage solid(QSize size, QRgb colour)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

} // namespace

// Each private slot is a Qt Test case, and the slots run in the order they are declared. init()
// runs before every case, so the settings-file check declared last runs after all the others.
class DrawDocumentsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void drawPausesTheSessionAndCloseResumesIt();
    void drawTwiceStartsAfresh();
    void focusWithTheEditorOpenKeepsFocus();
    void saveWritesWhatTheEditorHolds();
    // The _data slot supplies the rows. Qt Test runs the slot of the same name once per row, with
    // QFETCH reading that row's columns.
    void refusedSavesAreSaidAndChangeNothing_data();
    void refusedSavesAreSaidAndChangeNothing();
    void zoomCommandsAndTheBars();
    void copyAndPasteThroughAnotherProgram();
    void pasteSpecialIsPlacedAndConfirmed();
    void sendAndRunShowThePicture();
    void printsAtThePagesCorner();
    void previewClosesWithEscape();
    void quickSaveNumbersItsCopies();
    void quickSavesUnderWayKeepTheirNumbers();
    void theDiskRefusesAQuickSave();

    void leavesOnlyOurSettingsFiles();
private:
    void draw();
    // Looks a control up by its object name through the editor. The editor pointer is used
    // unchecked, so this may only be called after draw() has opened it.
    QAbstractButton* button(const char* name) const { return m_start->editor()->button(QLatin1String(name)); }
    // Puts a picture on the clipboard, served by xclip until the test ends.
    void copyWithXclip(const QImage& picture);
    void stopXclips();

    // A window laid over the whole primary root, so the desktop that is mirrored shows this
    // pattern.
    std::unique_ptr<test::ColourStripes> m_pattern;
    std::unique_ptr<StartController> m_start;
    // Holds every file the cases write. QTemporaryDir removes it with its contents when the test
    // object goes away.
    QTemporaryDir m_dir;
    // These QProcess objects have no parent. They are deleted only by stopXclips(), which every
    // case that starts one calls.
    QList<QProcess*> m_xclips;
    // What the modal dialogs answer.
    QString m_fileAnswer;
    // Collects the text of each message box, in the order shown. init() clears it, and the cases
    // compare it as a whole.
    QStringList m_messages;
    // When empty, the quick-save dialog is rejected. Cases set it just for the clicks that need it
    // and clear it again.
    std::function<int(TfSpeedSave&)> m_quickSaveAnswer;
    // When empty, the full view falls through to the final Rejected answer and is never executed.
    std::function<int(QDialog&)> m_fullViewAnswer;
    QSize m_newSize; // what "New" is given; none: it is cancelled
};

// Installs one modal runner for the whole run. Every dialog the editor hands to it is answered by
// its type from the fields below, so no case needs a person at the keyboard.
void DrawDocumentsTest::initTestCase()
{
    // A failure in initTestCase stops every case. The whole run therefore ends here when it is not
    // started by the desktop script.
    QVERIFY2(!qEnvironmentVariableIsEmpty("VDESK_LAYOUT"), "run this under tests/desktop/vdesk");
    QVERIFY(m_dir.isValid());
    ui::setModalRunner([this](QDialog& d) {
        if (auto* f = qobject_cast<QFileDialog*>(&d)) {
            // No answer stands for a cancelled file dialog.
            if (m_fileAnswer.isEmpty())
                return int(QDialog::Rejected);
            // selectFile puts the answer into the dialog before it reports Accepted, so the chosen
            // path can be read back from the dialog.
            f->selectFile(m_fileAnswer);
            return int(QDialog::Accepted);
        }
        if (auto* box = qobject_cast<QMessageBox*>(&d)) {
            // Every message box is recorded and acknowledged with Ok, so a case can later assert
            // on the exact wording.
            m_messages.append(box->text());
            return int(QMessageBox::Ok);
        }
        if (auto* q = qobject_cast<TfSpeedSave*>(&d))
            return m_quickSaveAnswer ? m_quickSaveAnswer(*q) : int(QDialog::Rejected);
        // Handled only while a case has set a full-view answer; otherwise the dialog gets the
        // Rejected at the end.
        if (qobject_cast<TFFullView*>(&d) && m_fullViewAnswer)
            return m_fullViewAnswer(d);
        // The dialog is shown so the click lands on a visible button. It is hidden again, and the
        // result that the OK click left on it is returned.
        if (auto* n = qobject_cast<TfDrawNew*>(&d); n && m_newSize.isValid()) {
            // "New" as the presenter fills it in: the digits, then "OK".
            n->show();
            n->widthField()->setText(QString::number(m_newSize.width()));
            n->heightField()->setText(QString::number(m_newSize.height()));
            QTest::mouseClick(n->okButton(), Qt::LeftButton);
            n->hide();
            return n->result();
        }
        return int(QDialog::Rejected);
    });
    // The stripes are exposed before the controller starts, so the first mirrored frame already
    // contains them.
    m_pattern = std::make_unique<test::ColourStripes>();
    m_pattern->setGeometry(platform::primaryRoot());
    m_pattern->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pattern.get()));
    m_start = std::make_unique<StartController>(nullptr, nullptr);
    MirrorController& mirror = m_start->mirror();
    // With no cursor kind set, frames compared pixel by pixel against the editor's picture carry
    // only the desktop.
    mirror.setCursorKind(cursor::Kind::None);
}

// The clipboard helpers stop first. Then the controller goes before the stripe window it mirrors.
void DrawDocumentsTest::cleanupTestCase()
{
    stopXclips();
    m_start.reset();
    m_pattern.reset();
}

void DrawDocumentsTest::init()
{
    // Every case starts from the desktop mirrored and settled.
    MirrorController& mirror = m_start->mirror();
    // Several cases leave the editor open, and an open editor keeps the session paused. It is
    // closed before anything is checked.
    if (Tfdraw* e = m_start->editor(); e && e->isVisible())
        e->closeEditor();
    // Brings the desktop back after a case that switched to focus or to the editor's picture, or
    // left the session stopped.
    if (mirror.session().source() != SourceKind::Desktop || !mirror.session().running())
        mirror.chooseDesktop();
    // Settled means either more than five frames shown, or at least one frame with the loop asleep
    // because nothing on the desktop changed. Either must happen within 8000 ms.
    QVERIFY(waitUntil([&] {
        const auto& loop = mirror.frameLoop();
        return mirror.target().isVisible() && (loop.framesShown() > 5 || (loop.framesShown() > 0 && loop.asleep()));
    }, 8000));
    // Only the file answer and the messages are reset here. The quick-save and full-view answers
    // and m_newSize are cleared by the cases that set them.
    m_fileAnswer.clear();
    m_messages.clear();
}

// Finds the tray item by its visible text; if several items match, the last one wins. Triggering
// it does what clicking it would, and the editor must then be exposed.
void DrawDocumentsTest::draw()
{
    QAction* item = nullptr;
    for (QAction* a : m_start->tray().menu()->actions())
        if (a->text() == QStringLiteral("Draw"))
            item = a;
    QVERIFY(item);
    item->trigger();
    Tfdraw* e = m_start->editor();
    QVERIFY(e);
    QVERIFY(QTest::qWaitForWindowExposed(e));
}

void DrawDocumentsTest::copyWithXclip(const QImage& picture)
{
    // The file name is numbered by the number of helpers already running, so an earlier xclip
    // still serving its file is not disturbed. For example, a second call writes clip1.png.
    const QString file = m_dir.filePath(QStringLiteral("clip%1.png").arg(m_xclips.size()));
    QVERIFY(picture::writePictureFile(file, picture, picture::FileType::Png));
    // -quiet keeps xclip in the foreground, so this QProcess stays the one serving the selection
    // until kill() ends it.
    auto* p = new QProcess;
    p->start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                       QStringLiteral("-t"), QStringLiteral("image/png"), QStringLiteral("-i"), file});
    QVERIFY(p->waitForStarted(3000));
    m_xclips.append(p);
    // xclip owns the clipboard once it answers for it.
    QVERIFY(waitUntil([] {
        return test::programOutput(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                                             QStringLiteral("-t"), QStringLiteral("TARGETS"), QStringLiteral("-o")})
            .contains(QStringLiteral("image/png"));
    }, 5000));
}

// Each helper is killed and waited for before its object is deleted. The list is then emptied, so
// a second call does nothing.
void DrawDocumentsTest::stopXclips()
{
    for (QProcess* p : m_xclips) {
        p->kill();
        p->waitForFinished(3000);
        delete p;
    }
    m_xclips.clear();
}

void DrawDocumentsTest::drawPausesTheSessionAndCloseResumesIt()
{
    MirrorController& mirror = m_start->mirror();
    // Taken before Draw, while the session is still running, so it is the frame the editor should
    // open with.
    const QImage shown = mirror.target().displayedPicture();
    QVERIFY(!shown.isNull());
    draw();
    Tfdraw* e = m_start->editor();
    // The frame is compared in RGB32, the format the board's picture is compared in.
    QCOMPARE(e->board().picture(), shown.convertToFormat(QImage::Format_RGB32));
    // The session is stopped with the editor's picture as its source; the
    // target still shows the frozen frame.
    QCOMPARE(mirror.session().source(), SourceKind::EditorPicture);
    QVERIFY(!mirror.session().running());
    QVERIFY(!mirror.frameLoop().enabled());
    QVERIFY(mirror.target().isVisible());
    QCOMPARE(mirror.target().view(), TargetView::Drawing);
    QCOMPARE(e->zoomShown(), QStringLiteral("100 %"));
    QVERIFY(!e->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // While the editor is active the toolbar keeps its place in the stack.
    e->activateWindow();
    QVERIFY(waitUntil([&] { return e->isActiveWindow(); }, 5000));
    QVERIFY(!m_start->toolbar().bringToFrontAllowed());

    // Clicking the menu button closes the editor in this case; everything resumed is checked only
    // after it has really hidden.
    QTest::mouseClick(button("xbMenu"), Qt::LeftButton);
    QVERIFY(waitUntil([&] { return !e->isVisible(); }, 5000));
    QCOMPARE(mirror.session().source(), SourceKind::Desktop);
    QVERIFY(mirror.session().running());
    QVERIFY(mirror.frameLoop().enabled());
    QVERIFY(m_start->toolbar().bringToFrontAllowed());
}

void DrawDocumentsTest::drawTwiceStartsAfresh()
{
    MirrorController& mirror = m_start->mirror();
    draw();
    Tfdraw* e = m_start->editor();
    // A deep copy, taken before the board is painted green, so the reference keeps the first
    // frame.
    const QImage first = e->board().picture().copy();
    e->board().changePicture([](QImage& img) {
        img.fill(Qt::green);
        return true;
    }, true);
    QVERIFY(e->board().picture() != first);
    // The second Draw closes the first (the session resumes and stops
    // again) and takes a fresh picture: the drawing is gone.
    draw();
    // The same editor object is reused. After the second Draw it holds the first frame again with
    // no undo history, so the green drawing was thrown away rather than kept.
    QCOMPARE(e->board().picture(), first);
    QCOMPARE(e->board().undoSteps(), 0);
    QCOMPARE(mirror.session().source(), SourceKind::EditorPicture);
    QVERIFY(!mirror.session().running());
    // Closing the window directly resumes the desktop session just as the menu button does.
    e->close();
    QCOMPARE(mirror.session().source(), SourceKind::Desktop);
    QVERIFY(mirror.session().running());
}

void DrawDocumentsTest::focusWithTheEditorOpenKeepsFocus()
{
    MirrorController& mirror = m_start->mirror();
    draw();
    Tfdraw* e = m_start->editor();
    // Choosing focus while the editor is open has to close the editor without its close switching
    // the source back to the desktop.
    mirror.chooseFocus();
    // The editor closed first; its close did not bring the desktop back.
    QVERIFY(!e->isVisible());
    QCOMPARE(mirror.session().source(), SourceKind::Focus);
    QVERIFY(mirror.session().running());
    QVERIFY(!mirror.session().editorOpen());
}

void DrawDocumentsTest::saveWritesWhatTheEditorHolds()
{
    draw();
    Tfdraw* e = m_start->editor();
    const QImage picture = e->board().picture().copy();
    // Each format goes through the Save button and the file dialog. Lossless PNG and BMP must read
    // back exactly, and the upper-case BMP shows the extension is matched in any case.
    for (const char* name : {"saved.png", "saved.BMP", "saved.jpg"}) {
        m_fileAnswer = m_dir.filePath(QLatin1String(name));
        QTest::mouseClick(button("bbsave"), Qt::LeftButton);
        // The file is read only once the editor's writes have finished.
        e->waitForWrites();
        const QImage back = picture::readPictureFile(m_fileAnswer);
        QVERIFY2(!back.isNull(), name);
        if (QByteArray(name).endsWith("jpg"))
            QVERIFY2(meanDifference(back, picture) < 3.0, name);
        else
            QCOMPARE(back, picture);
    }
    // No extension: the default one.
    m_fileAnswer = m_dir.filePath(QStringLiteral("plain"));
    QTest::mouseClick(button("bbsave"), Qt::LeftButton);
    e->waitForWrites();
    // A name with no extension is saved with .jpg added.
    QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("plain.jpg"))));
    // Another extension: nothing written, nothing said.
    m_fileAnswer = m_dir.filePath(QStringLiteral("picture.gif"));
    QTest::mouseClick(button("bbsave"), Qt::LeftButton);
    e->waitForWrites();
    QVERIFY(!QFile::exists(m_fileAnswer));
    QVERIFY(m_messages.isEmpty());
    // A place that cannot be written: said, and nothing left behind.
    QVERIFY(e->saveTo(QStringLiteral("/proc/mirovex-test.png")));
    e->waitForWrites();
    QVERIFY(waitUntil([&] { return !m_messages.isEmpty(); }, 5000));
    QVERIFY2(m_messages.last().startsWith(QStringLiteral("The picture could not be saved as /proc/mirovex-test.png")),
             qPrintable(m_messages.last()));
    // An icon opens again through "Open", any case of extension.
    QVERIFY(e->saveTo(m_dir.filePath(QStringLiteral("saved.ICO"))));
    e->waitForWrites();
    m_fileAnswer = m_dir.filePath(QStringLiteral("saved.ICO"));
    QTest::mouseClick(button("SpeedButton15"), Qt::LeftButton);
    // Opening an icon gives the size picture::iconSize derives from the saved picture's size, not
    // the picture's own size.
    QCOMPARE(e->board().picture().size(), picture::iconSize(picture.size()));
    // A file that does not decode changes nothing.
    const QImage before = e->board().picture();
    QFile bad(m_dir.filePath(QStringLiteral("bad.png")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    m_fileAnswer = bad.fileName();
    QTest::mouseClick(button("SpeedButton15"), Qt::LeftButton);
    QCOMPARE(e->board().picture(), before);
}

// Saves the disk refuses (under tests/support/tightfolders.sh): a picture
// of noise too large for the full disk, an icon where the disk has not a
// page left, and both over a file in a read-only folder. Said once, naming
// the file and the reason; the old file as it was, nothing left beside it.
void DrawDocumentsTest::refusedSavesAreSaidAndChangeNothing_data()
{
    // The extension picks the format written, PNG, JPEG or icon in either case, and "full" picks a
    // full disk rather than a read-only folder.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("full");
    QTest::newRow("picture, full disk") << QStringLiteral("talk.png") << true;
    QTest::newRow("picture, read-only folder") << QStringLiteral("talk.jpg") << false;
    QTest::newRow("icon, full disk") << QStringLiteral("talk.ico") << true;
    QTest::newRow("icon, read-only folder") << QStringLiteral("talk.ICO") << false;
}

void DrawDocumentsTest::refusedSavesAreSaidAndChangeNothing()
{
    // When the script did not prepare the folders there is nothing to refuse the save, so the case
    // is skipped.
    const auto tight = test::tightFolders();
    if (!tight)
        QSKIP("runs under tests/support/tightfolders.sh (ctest -R drawdocuments_refused_saves)");
    QFETCH(QString, name);
    QFETCH(bool, full);
    // stage.old holds the target's bytes before the save and stage.before the folder's listing.
    // Both are compared afterwards.
    const test::RefusedSave stage(*tight, name, full);
    QVERIFY(stage.ready);
    const QString& folder = stage.folder;
    const QByteArray& old = stage.old;
    const QString& target = stage.target;
    const QStringList& before = stage.before;

    draw();
    Tfdraw* e = m_start->editor();
    e->start(test::noise({800, 600}));
    m_fileAnswer = target;
    QTest::mouseClick(button("bbsave"), Qt::LeftButton);
    e->waitForWrites();
    // The expected text names the target and then the reason, which depends on which refusal the
    // row sets up.
    const QString said = QStringLiteral("The picture could not be saved as %1: %2").arg(target, full ? test::noSpace() : test::readOnlyFolder());
    // QTRY polls for up to 5000 ms, and the whole list must equal one message, so a second message
    // fails the case.
    QTRY_COMPARE_WITH_TIMEOUT(m_messages, QStringList{said}, 5000);
    QCOMPARE(test::contents(target), old);
    QCOMPARE(test::entries(folder), before);
}

void DrawDocumentsTest::zoomCommandsAndTheBars()
{
    draw();
    Tfdraw* e = m_start->editor();
    // Opening with an empty name is refused and reports false.
    QVERIFY(e->openFile(QString()) == false);
    e->start(solid({200, 100}, qRgb(10, 20, 30)));
    QCOMPARE(e->zoomShown(), QStringLiteral("100 %"));
    QMenu* menu = e->findChild<QMenu*>(QStringLiteral("popzoom"));
    QVERIFY(menu);
    // 1000 % of the 200 x 100 picture gives a 2000 x 1000 board.
    menu->actions().last()->trigger(); // "1000 %"
    QCOMPARE(e->zoomShown(), QStringLiteral("1000 %"));
    QCOMPARE(e->view().boardSize(), QSize(2000, 1000));
    QTest::mouseClick(button("sbUsredini"), Qt::LeftButton); // plus at 100
    QCOMPARE(e->view().level(), 100);
    menu->actions().first()->trigger(); // "20 %"
    // 20 % of 200 x 100 gives 40 x 20.
    QCOMPARE(e->view().boardSize(), QSize(40, 20));
    // Two minus clicks from 20 % reach level 1, whose label is "10 %".
    QTest::mouseClick(button("SpeedButton1"), Qt::LeftButton);
    QTest::mouseClick(button("SpeedButton1"), Qt::LeftButton); // minus at 1
    QCOMPARE(e->view().level(), 1);
    QCOMPARE(e->zoomShown(), QStringLiteral("10 %"));
    menu->actions()[4]->trigger(); // "100 %"
    // The board is centred in its box.
    QCOMPARE(e->view().origin(), QPoint(e->view().viewport()->width() / 2 - 100, e->view().viewport()->height() / 2 - 50));

    // The bars follow the window's width.
    QWidget* second = e->findChild<QWidget*>(QStringLiteral("PanelB"));
    QWidget* effects = e->findChild<QWidget*>(QStringLiteral("GroupBox2"));
    QWidget* size = e->findChild<QWidget*>(QStringLiteral("GroupBox1"));
    // At 1600 wide the second bar is hidden and the effects box lives outside it.
    e->resize(1600, 700);
    QVERIFY(waitUntil([&] { return !second->isVisible() && effects->parentWidget() != second; }, 5000));
    // At 1200 wide the effects box moves into the second bar while the size box stays out of it.
    e->resize(1200, 700);
    QVERIFY(waitUntil([&] { return second->isVisible() && effects->parentWidget() == second && size->parentWidget() != second; }, 5000));
    e->resize(900, 700);
    // At 900 wide the size box joins the second bar too, at x 6, with the effects box from x 239
    // on.
    QVERIFY(waitUntil([&] { return size->parentWidget() == second && size->x() == 6 && effects->x() >= 239; }, 5000));
    // A width at which the second bar shows again, with a little more height.
    e->resize(1200, 760);
}

void DrawDocumentsTest::copyAndPasteThroughAnotherProgram()
{
    draw();
    Tfdraw* e = m_start->editor();
    const QImage picture = e->board().picture().copy();
    // Copies the board's picture to the clipboard, which this process then serves.
    QTest::mouseClick(button("sbkopi"), Qt::LeftButton);
    // Another program reads what was copied.
    QByteArray png;
    // Runs xclip again until it prints something, for up to 10 s. The inner wait's result is
    // ignored, so empty output just leads to another try.
    QVERIFY(waitUntil([&] {
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                                              QStringLiteral("image/png"), QStringLiteral("-o")});
        // Served by this process: the events must flow while xclip waits.
        if (!xclip.waitForStarted(3000))
            return false;
        waitUntil([&] { return xclip.state() == QProcess::NotRunning; }, 5000);
        png = xclip.readAllStandardOutput();
        return !png.isEmpty();
    }, 10000));
    // The PNG another program received decodes to the board's picture exactly.
    QCOMPARE(picture::decodeFile(png), picture);

    // Another program's picture becomes the editor's picture.
    QImage other(123, 45, QImage::Format_RGB32);
    for (int y = 0; y < other.height(); ++y)
        for (int x = 0; x < other.width(); ++x)
            other.setPixel(x, y, qRgb(x * 2, y * 5, 77));
    copyWithXclip(other);
    // Pasting replaces the whole picture with the clipboard's. The clipboard is read through the
    // event loop, so the result is awaited.
    QTest::mouseClick(button("sbtransparent"), Qt::LeftButton);
    QVERIFY(waitUntil([&] { return e->board().picture() == other; }, 5000));
    // Whole tenths across, and as many down as hold the whole picture: 12 x 5.
    QCOMPARE(e->view().boardSize(), QSize(120, 50));
    // A clipboard without a picture changes nothing.
    stopXclips();
    QProcess text;
    text.start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    QVERIFY(text.waitForStarted(3000));
    // Closing the write channel ends the input, after which xclip holds "just words" as the
    // clipboard's text.
    text.write("just words");
    text.closeWriteChannel();
    QTest::qWait(200); // xclip takes the clipboard; nothing to wait on
    QTest::mouseClick(button("sbtransparent"), Qt::LeftButton);
    QTest::qWait(500);
    // With only text on the clipboard, the board keeps the gradient.
    QCOMPARE(e->board().picture(), other);
    // This helper is local and not listed in m_xclips, so it is ended here.
    text.kill();
    text.waitForFinished(3000);
}

void DrawDocumentsTest::pasteSpecialIsPlacedAndConfirmed()
{
    draw();
    Tfdraw* e = m_start->editor();
    // A new picture smaller than the board area: centred, black around it.
    m_newSize = QSize(300, 200);
    QTest::mouseClick(button("sbnew"), Qt::LeftButton);
    m_newSize = QSize();
    QCOMPARE(e->board().picture().size(), QSize(300, 200));
    // A positive origin on both axes means the 300 x 200 picture sits inside a margin.
    QVERIFY(e->view().origin().x() > 0 && e->view().origin().y() > 0);
    const QImage before = e->board().picture().copy();
    // The paper colour is read from the corner rather than assumed.
    const QRgb paper = before.pixel(0, 0);

    QImage stamp(40, 30, QImage::Format_RGB32);
    stamp.fill(qRgb(0, 0, 200));
    stamp.setPixel(0, 29, qRgb(0, 0, 201)); // the transparent colour
    copyWithXclip(stamp);
    const int steps = e->board().undoSteps();
    QTest::mouseClick(button("sbpaste"), Qt::LeftButton);
    // The paste adds one undo step as soon as it is placed, before it is confirmed.
    QCOMPARE(e->board().undoSteps(), steps + 1);
    QVERIFY(waitUntil([&] { return e->board().placing() && e->view().placementPanel().isVisible(); }, 5000));
    // The panel lies on the picture, at its top-left corner, not in the
    // margin beside it; it is left where it appeared.
    const QRect panel = e->view().placementOnBoard();
    QCOMPARE(panel.topLeft(), QPoint(0, 0));
    // Maps the panel's centre, given in board coordinates, through the origin to global
    // coordinates, so the screen can be sampled there.
    const QPoint middle = e->view().viewport()->mapToGlobal(e->view().origin() + panel.center());
    QVERIFY(waitUntil([&] { return test::grabRoot(QRect(middle, QSize(1, 1))).pixel(0, 0) == qRgb(0, 0, 200); }, 5000));
    test::shot("pastespecial");
    // Clicking this button confirms the placement, which ends the placing state and hides the
    // panel.
    QTest::mouseClick(button("SpeedButton10"), Qt::LeftButton);
    QVERIFY(!e->board().placing());
    QVERIFY(!e->view().placementPanel().isVisible());
    // The image is in the picture 2 pixels in from the panel's corner, at
    // its own size (100 %), without its bottom-left colour.
    const QImage& after = e->board().picture();
    // Every pixel of the 300 x 200 picture is checked. The stamp's transparent pixel at (0, 29),
    // moved 2 in, is the excluded (2, 31), and it keeps the paper colour.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            const bool inside = QRect(2, 2, 40, 30).contains(x, y) && QPoint(x, y) != QPoint(2, 31);
            if (after.pixel(x, y) != (inside ? qRgb(0, 0, 200) : paper))
                QFAIL(qPrintable(QStringLiteral("pixel %1, %2").arg(x).arg(y)));
        }
    QVERIFY(waitUntil([&] { return test::grabRoot(QRect(middle, QSize(1, 1))).pixel(0, 0) == qRgb(0, 0, 200); }, 5000));
    // One undo takes the whole confirmed paste away again.
    QTest::mouseClick(button("bbundo"), Qt::LeftButton);
    QCOMPARE(e->board().picture(), before);
    stopXclips();
}

void DrawDocumentsTest::sendAndRunShowThePicture()
{
    MirrorController& mirror = m_start->mirror();
    draw();
    Tfdraw* e = m_start->editor();
    QImage picture(1920, 1080, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 255 / 1919, y * 255 / 1079, 90));
    e->start(picture);
    // Sends the picture to the target once. The session stays stopped and the target switches to
    // its picture view.
    QTest::mouseClick(button("XiButton2"), Qt::LeftButton);
    TFmonitor& target = mirror.target();
    QCOMPARE(target.view(), TargetView::Picture);
    QVERIFY(!mirror.session().running());
    const QImage shown = target.pictureView()->shown();
    QVERIFY(!shown.isNull());
    // Compared only inside the rectangle where the picture fits the shown size, so any border
    // around it does not count.
    const QRect fitted = aspectFit(picture.size(), shown.size());
    QVERIFY(meanDifference(shown.copy(fitted), picture.scaled(fitted.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)) < 2.0);
    // What the view holds is on the screen.
    QVERIFY(waitUntil([&] { return test::grabRoot(QRect(target.mapToGlobal(QPoint(0, 0)), target.size())) == shown; }, 10000));

    // Run: live; a change reaches the target.
    QTest::mouseClick(button("xiTekanje2"), Qt::LeftButton);
    QVERIFY(mirror.session().running());
    QCOMPARE(mirror.session().source(), SourceKind::EditorPicture);
    QVERIFY(button("xiTekanje2")->isChecked());
    // Counts pictures sent so far, so a change to the board must raise the count.
    const int before = mirror.editorPicturesShown();
    e->board().changePicture([](QImage& img) {
        img.fill(qRgb(0, 200, 0));
        return true;
    }, true);
    QVERIFY(waitUntil([&] { return mirror.editorPicturesShown() > before; }, 2000));
    const QPoint middle = target.mapToGlobal(QPoint(target.width() / 2, target.height() / 2));
    QVERIFY(waitUntil([&] { return test::grabRoot(QRect(middle, QSize(1, 1))).pixel(0, 0) == qRgb(0, 200, 0); }, 5000));
    // Nothing changes: nothing is sent again.
    const int settled = mirror.editorPicturesShown();
    QTest::qWait(200);
    QCOMPARE(mirror.editorPicturesShown(), settled);
    QTest::mouseClick(button("xiTekanje2"), Qt::LeftButton);
    QVERIFY(!mirror.session().running());
    QVERIFY(!button("xiTekanje2")->isChecked());
}

void DrawDocumentsTest::printsAtThePagesCorner()
{
    draw();
    Tfdraw* e = m_start->editor();
    e->start(solid({1000, 500}, qRgb(0, 0, 255)));
    const QString pdf = m_dir.filePath(QStringLiteral("printed.pdf"));
    QRectF paint;
    // The chooser hands the editor a PDF printer on A4 and records the page's paint rectangle in
    // points for the expected placement.
    e->setPrinterChooser([&] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        printer->setPageSize(QPageSize(QPageSize::A4));
        paint = printer->pageLayout().paintRect(QPageLayout::Point);
        return printer;
    });
    QTest::mouseClick(button("SpeedButton16"), Qt::LeftButton);
    QVERIFY(QFile::exists(pdf));
    // One point per pixel.
    const QString png = m_dir.filePath(QStringLiteral("page"));
    // At 72 dpi one pixel is one point. -singlefile writes "page.png" without a page number.
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"),
                                                    QStringLiteral("-singlefile"), pdf, png});
    const QImage page(png + QStringLiteral(".png"));
    QVERIFY(!page.isNull());
    // Grows a bounding box over strongly blue pixels. The thresholds let slightly blended edge
    // pixels count.
    QRect blue;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qBlue(page.pixel(x, y)) > 200 && qRed(page.pixel(x, y)) < 60)
                blue |= QRect(x, y, 1, 1);
    // The picture should start at the paint rectangle's corner and fill its width. Its height is
    // half that width because 1000 x 500 is 2:1.
    const QRectF want(paint.left(), paint.top(), paint.width(), paint.width() / 2);
    // Allows 2 points either way on each edge and size, and prints the box found on failure.
    QVERIFY2(std::abs(blue.left() - want.left()) <= 2 && std::abs(blue.top() - want.top()) <= 2 &&
                 std::abs(blue.width() - want.width()) <= 2 && std::abs(blue.height() - want.height()) <= 2,
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(blue.left()).arg(blue.top()).arg(blue.width()).arg(blue.height())));
    // Cancelled: nothing printed, nothing said.
    e->setPrinterChooser([] { return std::unique_ptr<QPrinter>(); });
    QTest::mouseClick(button("SpeedButton16"), Qt::LeftButton);
    QVERIFY(m_messages.isEmpty());
}

void DrawDocumentsTest::previewClosesWithEscape()
{
    draw();
    Tfdraw* e = m_start->editor();
    e->start(solid({200, 100}, qRgb(250, 0, 0)));
    bool sawIt = false;
    QRect screen;
    m_fullViewAnswer = [&](QDialog& d) {
        // Queued on the dialog, so the checks run once d.exec() has started its event loop and
        // shown the view.
        QTimer::singleShot(0, &d, [&] {
            screen = d.screen()->geometry();
            const QPoint centre = screen.center();
            // Red at the screen's centre and black 5 pixels in from its corner show the 200 x 100
            // picture centred on a black full screen.
            sawIt = waitUntil([&] {
                return test::grabRoot(QRect(centre, QSize(1, 1))).pixel(0, 0) == qRgb(250, 0, 0) &&
                       test::grabRoot(QRect(screen.topLeft() + QPoint(5, 5), QSize(1, 1))).pixel(0, 0) == qRgb(0, 0, 0);
            }, 10000);
            // The dialog is made active so that xdotool's Escape reaches it and ends exec().
            d.activateWindow();
            waitUntil([&] { return d.isActiveWindow(); }, 3000);
            test::xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        });
        test::ModalGuard guard(15000);
        return d.exec();
    };
    QTest::mouseClick(button("SpeedButton35"), Qt::LeftButton);
    // Cleared so a later full view is rejected without being shown.
    m_fullViewAnswer = nullptr;
    QVERIFY(sawIt);
    QVERIFY(!e->fullView()->isVisible());
    QCOMPARE(e->fullView()->windowTitle(), QStringLiteral("Mirovex - Full view"));
}

void DrawDocumentsTest::quickSaveNumbersItsCopies()
{
    draw();
    Tfdraw* e = m_start->editor();
    const QString folder = m_dir.filePath(QStringLiteral("quick/"));
    QVERIFY(QDir().mkpath(folder));
    int asked = 0;
    // The first use asks; cancelled, nothing is saved.
    m_quickSaveAnswer = [&](TfSpeedSave&) {
        ++asked;
        return int(QDialog::Rejected);
    };
    QTest::mouseClick(button("sbSpeedSave"), Qt::LeftButton);
    QCOMPARE(asked, 1);
    e->waitForWrites();
    QVERIFY(QDir(folder).entryList(QDir::Files).isEmpty());

    // Sets the folder and number 1. The preview must read "[ Image1 ]" before accepting, otherwise
    // the dialog is rejected.
    m_quickSaveAnswer = [&](TfSpeedSave& d) {
        ++asked;
        d.folderEdit()->setText(folder);
        d.numberBox()->setValue(1);
        if (d.previewText() != QStringLiteral("[ Image1 ]"))
            return int(QDialog::Rejected);
        d.accept();
        return int(QDialog::Accepted);
    };
    QTest::mouseClick(button("sbSpeedSave"), Qt::LeftButton);
    e->waitForWrites();
    QCOMPARE(asked, 2);
    QVERIFY(QFile::exists(folder + QStringLiteral("Image1.jpg")));
    QTest::mouseClick(button("sbSpeedSave"), Qt::LeftButton);
    e->waitForWrites();
    QCOMPARE(asked, 2); // asked once a run
    QVERIFY(QFile::exists(folder + QStringLiteral("Image2.jpg")));
    // A file that exists is skipped, never overwritten.
    QFile taken(folder + QStringLiteral("Image3.jpg"));
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.write("keep me");
    taken.close();
    QTest::mouseClick(button("sbSpeedSave"), Qt::LeftButton);
    e->waitForWrites();
    QVERIFY(QFile::exists(folder + QStringLiteral("Image4.jpg")));
    // cat shows that the existing file still holds its own bytes.
    QCOMPARE(test::programOutput(QStringLiteral("cat"), {folder + QStringLiteral("Image3.jpg")}), QStringLiteral("keep me"));
    QVERIFY(!picture::readPictureFile(folder + QStringLiteral("Image4.jpg")).isNull());
    // The counter is stored at once.
    QCOMPARE(SettingsFile(settings::mainFilePath()).read(settings::key::qsImageCounter), 5);
    QCOMPARE(e->quickSaveDialog()->numberBox()->value(), 5);
    QCOMPARE(e->quickSaveDialog()->previewText(), QStringLiteral("[ Image5 ]"));

    // A folder that is gone: said, the dialog shown, nothing counted.
    m_quickSaveAnswer = [&](TfSpeedSave& d) {
        d.folderEdit()->setText(m_dir.filePath(QStringLiteral("gone/")));
        d.accept();
        return int(QDialog::Accepted);
    };
    // setQuickSave makes the next click ask again, which gives the missing folder to the dialog.
    e->setQuickSave();
    QTest::mouseClick(button("sbSpeedSave"), Qt::LeftButton);
    QVERIFY(!m_messages.isEmpty());
    QCOMPARE(m_messages.last(), QStringLiteral("The destination directory does not exist or is not writable."));
    // The dialog stays up after the refusal. It is hidden here so it does not linger into later
    // cases.
    QVERIFY(e->quickSaveDialog()->isVisible());
    QCOMPARE(SettingsFile(settings::mainFilePath()).read(settings::key::qsImageCounter), 5);
    e->quickSaveDialog()->hide();
    m_quickSaveAnswer = nullptr;
}

// A second quick save while the first is still being written takes the next
// number: two pictures, the counter two on, no question and no message.
void DrawDocumentsTest::quickSavesUnderWayKeepTheirNumbers()
{
    draw();
    Tfdraw* e = m_start->editor();
    const QString folder = m_dir.filePath(QStringLiteral("close/"));
    QVERIFY(QDir().mkpath(folder));
    m_quickSaveAnswer = [&](TfSpeedSave& d) {
        d.folderEdit()->setText(folder);
        d.numberBox()->setValue(1);
        d.accept();
        return int(QDialog::Accepted);
    };
    // The dialog's answer is used once, here, setting the folder and number 1. The clicks below
    // therefore save without asking.
    e->setQuickSave();
    m_quickSaveAnswer = nullptr;
    {
        // The gate holds the write of Image1.jpg until this scope ends, so the second click
        // happens while the first save is still under way.
        test::WriteGate gate({QStringLiteral("Image1.jpg")});
        QTest::mouseClick(button("sbSpeedSave"), Qt::LeftButton);
        QVERIFY(gate.waitForHeld(1));
        QTest::mouseClick(button("sbSpeedSave"), Qt::LeftButton);
        // The second click already took number 2, so 3 is next even though number 1 is not yet
        // written.
        QCOMPARE(e->quickSaveDialog()->numberBox()->value(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(!picture::readPictureFile(folder + QStringLiteral("Image2.jpg")).isNull(), 10000);
        // The held one has no name until it is whole.
        QVERIFY(!QFile::exists(folder + QStringLiteral("Image1.jpg")));
    }
    // The gate has been released at the end of the block, so Image1.jpg can now be written.
    e->waitForWrites();
    QVERIFY(!picture::readPictureFile(folder + QStringLiteral("Image1.jpg")).isNull());

    // As a presenter clicks twice: 150 ms apart.
    QTest::mouseClick(button("sbSpeedSave"), Qt::LeftButton);
    QTest::qWait(150);
    QTest::mouseClick(button("sbSpeedSave"), Qt::LeftButton);
    e->waitForWrites();
    QCOMPARE(test::entries(folder), (QStringList{"Image1.jpg", "Image2.jpg", "Image3.jpg", "Image4.jpg"}));
    QVERIFY(!picture::readPictureFile(folder + QStringLiteral("Image4.jpg")).isNull());
    QCOMPARE(SettingsFile(settings::mainFilePath()).read(settings::key::qsImageCounter), 5);
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(QLatin1Char('\n'))));
}

// A full disk: the message names the file and the reason, no file of the
// number is left, and the number is free again.
void DrawDocumentsTest::theDiskRefusesAQuickSave()
{
    const auto tight = test::tightFolders();
    if (!tight)
        QSKIP("runs under tests/support/tightfolders.sh (ctest -R drawdocuments_refused)");
    draw();
    Tfdraw* e = m_start->editor();
    // After filling, "filler" is the only entry, and it must remain the only one.
    QVERIFY(test::fillUp(tight->full));
    m_quickSaveAnswer = [&](TfSpeedSave& d) {
        d.folderEdit()->setText(tight->full);
        d.numberBox()->setValue(4);
        d.accept();
        return int(QDialog::Accepted);
    };
    e->setQuickSave();
    m_quickSaveAnswer = nullptr;
    QTest::mouseClick(button("sbSpeedSave"), Qt::LeftButton);
    e->waitForWrites();
    QTRY_COMPARE_WITH_TIMEOUT(m_messages,
                              QStringList{QStringLiteral("The picture could not be saved as %1/Image4.jpg: %2")
                                              .arg(tight->full, test::noSpace())},
                              5000);
    QCOMPARE(test::entries(tight->full), QStringList{QStringLiteral("filler")});
    // The refused number 4 is offered again and stays the stored counter.
    QCOMPARE(e->quickSaveDialog()->numberBox()->value(), 4);
    QCOMPARE(SettingsFile(settings::mainFilePath()).read(settings::key::qsImageCounter), 4);
}

// Last: every settings file the windows above wrote has a name a reset removes.
void DrawDocumentsTest::leavesOnlyOurSettingsFiles()
{
    // Lists any settings files with names outside the ones the program's reset removes, and prints
    // them on failure.
    const QStringList foreign = test::foreignSettingsFiles();
    QVERIFY2(foreign.isEmpty(), qPrintable(foreign.join(QLatin1Char(' '))));
}

// QTEST_MAIN builds the application object and runs every slot in turn. The moc include below it
// is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(DrawDocumentsTest)
#include "drawdocuments_test.moc"
