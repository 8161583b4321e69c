// The slideshow on a real desktop: the start-up source plays the start-up
// list on the target display picture by picture and ends on the last one;
// an empty list says so once; the editor takes dropped files, saves and
// reopens both list files through its dialogs and plays to the target;
// what is captured is what is shown; choosing a desktop area with the
// editor open closes it and starts mirroring; closing with unsaved changes
// never drops them unless the presenter says No; and saves the disk refuses
// (under tests/support/tightfolders.sh) are said once and change nothing.
// Runs under tests/desktop/vdesk; dialogs answer themselves.

#include "common/picture/picturefile.h"
#include "common/settings/settingsfile.h"
#include "common/ui/dialogs.h"
#include "display/engine/mirrorcontroller.h"
#include "display/selection/areaselection.h"
#include "display/settings/mirovexsettings.h"
#include "display/shell/startcontroller.h"
#include "display/scrolltext/scrollset.h"
#include "display/shell/controlpanel.h"
#include "display/shell/traymenu.h"
#include "display/slideshow/slidelist.h"
#include "display/slideshow/slideshow.h"
#include "display/slideshow/slideshoweditor.h"
#include "display/slideshow/slideview.h"
#include "platform/monitors.h"
#include "tests/support/tightfolders.h"
#include "tests/support/settingsfiles.h"
#include "tests/support/xreadback.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>
#include <QScopeGuard>

using namespace mirovex;
using mirovex::test::grabRoot;
using mirovex::test::waitUntil;

namespace {

const QRgb kRed = qRgb(220, 20, 20), kGreen = qRgb(20, 200, 40), kBlue = qRgb(30, 40, 230);

QRgb at(const QImage& shot, QPoint p) { return shot.isNull() || !shot.rect().contains(p) ? 0 : shot.pixel(p) | 0xff000000u; }

// Close enough for a JPEG of one colour.
bool near(QRgb a, QRgb b) { return test::nearColour(a, b, 11); }

QString hex(QRgb c) { return test::hexColour(c); }

} // namespace

class SlideshowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void autoStartPlaysEachPictureAndEndsOnTheLast();
    void emptyStartListSaysSoOnceAndShowsTheIdlePanel();
    void editorTakesDropsSavesReopensAndPlays();
    void captureDuringAShowIsThePictureShown();
    void openSlideshowPlaysTheFileAndKeepsItForNextTime();
    void selectingAnAreaWithTheEditorOpenStartsMirroring();
    void closingKeepsWhatWasNotSaved();
    void refusedSavesAreSaidAndChangeNothing_data();
    void refusedSavesAreSaidAndChangeNothing();
    void refusedStartListIsSaidAndKeptAsItWas();
    void sendShowsAndNoPictureIsLeftBehind();
    void scrollingTextLivesBesideTheSlideshow();

    void leavesOnlyOurSettingsFiles();
private:
    QString picture(const QString& name, QRgb colour, picture::FileType type = picture::FileType::Png);
    void start(bool cutOnly);
    QRgb targetCentre() const;
    void writeIdx(const QByteArray& bytes);
    // The editor opened on a list of two pictures, not yet saved.
    slides::Tfss& editorWithAList();

    QList<platform::Monitor> m_monitors;
    QTemporaryDir m_dir;
    std::unique_ptr<StartController> m_start;
    QStringList m_messages;
    QStringList m_fileAnswers; // what the file dialogs choose, in order
    QList<QMessageBox::StandardButton> m_answers; // for questions, in turn; No when none is left
};

void SlideshowTest::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("VDESK_LAYOUT"), "run this under tests/desktop/vdesk");
    m_monitors = platform::monitors();
    QVERIFY(!m_monitors.isEmpty());
    QVERIFY(m_dir.isValid());
    // The start-up list's own tests keep the settings folder on a disk that
    // refuses writes; it is chosen before anything reads it.
    if (const auto tight = test::tightFolders()) {
        const QString where = qEnvironmentVariable("MIROVEX_TEST_SETTINGS_IN");
        if (where == QLatin1String("full"))
            qputenv("XDG_DATA_HOME", (tight->full + QStringLiteral("/home")).toUtf8());
        if (where == QLatin1String("readonly")) {
            QVERIFY(QDir().mkpath(tight->writable + QStringLiteral("/home/Mirovex")));
            qputenv("XDG_DATA_HOME", (tight->readOnly + QStringLiteral("/home")).toUtf8());
        }
    }
    ui::setModalRunner([this](QDialog& d) {
        if (auto* box = qobject_cast<QMessageBox*>(&d)) {
            m_messages << box->windowTitle() + QLatin1Char('|') + box->text();
            QMessageBox::StandardButton answer = box->button(QMessageBox::No) ? QMessageBox::No : QMessageBox::Ok;
            if (answer == QMessageBox::No && !m_answers.isEmpty())
                answer = m_answers.takeFirst();
            if (QAbstractButton* b = box->button(answer))
                b->click();
            return int(answer);
        }
        if (auto* files = qobject_cast<QFileDialog*>(&d)) {
            if (m_fileAnswers.isEmpty())
                return int(QDialog::Rejected);
            const QFileInfo chosen(m_fileAnswers.takeFirst());
            files->setDirectory(chosen.absolutePath());
            files->selectFile(chosen.fileName());
            return int(QDialog::Accepted);
        }
        // The area selection takes real input; the start-up notices are
        // simply closed.
        if (d.windowTitle() == QLatin1String("Mirovex - Select Area"))
            return d.exec();
        return int(QDialog::Accepted);
    });
}

void SlideshowTest::init()
{
    QFile::remove(settings::mainFilePath());
    QFile::remove(slides::autoStartPath());
    m_messages.clear();
    m_fileAnswers.clear();
    m_answers.clear();
}

void SlideshowTest::cleanup() { m_start.reset(); }

QString SlideshowTest::picture(const QString& name, QRgb colour, picture::FileType type)
{
    QImage img(320, 240, QImage::Format_RGB32);
    img.fill(colour);
    const QString path = m_dir.filePath(name);
    if (!picture::writePictureFile(path, img, type))
        return {};
    return path;
}

void SlideshowTest::writeIdx(const QByteArray& bytes)
{
    QFile f(slides::autoStartPath());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

void SlideshowTest::start(bool cutOnly)
{
    SettingsEdit e(settings::mainFilePath());
    e.setString("Options", "AutoStartMirror", QStringLiteral("4"));
    e.setString("Options", "Display Options", QStringLiteral("1"));
    QVERIFY(e.commit());
    m_start = std::make_unique<StartController>(nullptr, nullptr);
    if (cutOnly) // style 0: each picture at once, so each can be seen whole
        m_start->slideshow().setRandomSource([] { return 0u; });
    m_start->firstActivation();
}

QRgb SlideshowTest::targetCentre() const
{
    const TFmonitor& t = m_start->mirror().target();
    if (!t.isVisible())
        return 0;
    const QPoint centre = t.mapToGlobal(QPoint(t.width() / 2, t.height() / 2));
    return at(grabRoot(QRect(centre, QSize(1, 1))), QPoint(0, 0));
}

void SlideshowTest::autoStartPlaysEachPictureAndEndsOnTheLast()
{
    const QString red = picture(QStringLiteral("red.png"), kRed);
    const QString green = picture(QStringLiteral("green.jpg"), kGreen, picture::FileType::Jpeg);
    const QString blue = picture(QStringLiteral("blue.bmp"), kBlue, picture::FileType::Bmp);
    writeIdx(QStringLiteral("1\r\nOff\r\n%1\r\n%2\r\n%3\r\n").arg(red, green, blue).toUtf8());
    start(true);
    MirrorController& mirror = m_start->mirror();
    QCOMPARE(mirror.session().source(), SourceKind::Slideshow);
    QVERIFY(mirror.session().running());
    QCOMPARE(mirror.session().trayHint(), 5);
    QVERIFY(!mirror.frameLoop().enabled());

    // The colours seen at the target's centre, in order, until the show ends.
    QList<QRgb> seen;
    const auto note = [&](QRgb c) {
        for (QRgb want : {kRed, kGreen, kBlue})
            if (near(c, want) && (seen.isEmpty() || seen.last() != want))
                seen << want;
    };
    QVERIFY(waitUntil([&] {
        note(targetCentre());
        return !mirror.session().running();
    }, 15000));
    note(targetCentre());
    QCOMPARE(seen, (QList<QRgb>{kRed, kGreen, kBlue}));
    // Ended by itself: stopped, still the slideshow, the last picture stays.
    QCOMPARE(mirror.session().source(), SourceKind::Slideshow);
    QVERIFY(!m_start->slideshow().sessionPlaying());
    QCOMPARE(m_start->slideshow().picturesShown(), 3);
    QTest::qWait(300);
    QVERIFY2(near(targetCentre(), kBlue), qPrintable(hex(targetCentre())));
    QVERIFY(m_messages.isEmpty());
}

void SlideshowTest::emptyStartListSaysSoOnceAndShowsTheIdlePanel()
{
    for (const QByteArray& idx : {QByteArray(), QByteArray("5\nOn\n")}) {
        writeIdx(idx);
        m_messages.clear();
        start(false);
        QVERIFY(waitUntil([&] { return !m_messages.isEmpty(); }, 5000));
        QTest::qWait(200);
        QCOMPARE(m_messages, QStringList{QStringLiteral("Mirovex | Can't start automatic image slideshow")});
        QCOMPARE(m_start->mirror().session().source(), SourceKind::None);
        QCOMPARE(m_start->mirror().target().view(), TargetView::Idle);
        m_start.reset();
    }
    // No file at all: the same.
    QFile::remove(slides::autoStartPath());
    m_messages.clear();
    start(false);
    QVERIFY(waitUntil([&] { return !m_messages.isEmpty(); }, 5000));
    QCOMPARE(m_messages.size(), 1);
    // "Continue Last Session" says it under the settings file's name.
    m_messages.clear();
    m_start->slideshow().continueLastSession();
    QCOMPARE(m_messages, QStringList{QStringLiteral("MirovexA.cfg | Can't start automatic image slideshow")});
    QCOMPARE(m_start->mirror().session().source(), SourceKind::None);
}

void SlideshowTest::editorTakesDropsSavesReopensAndPlays()
{
    const QString red = picture(QStringLiteral("a-red.png"), kRed);
    const QString green = picture(QStringLiteral("b-green.jpg"), kGreen, picture::FileType::Jpeg);
    const QString blue = picture(QStringLiteral("c-blue.bmp"), kBlue, picture::FileType::Bmp);
    QFile gif(m_dir.filePath(QStringLiteral("x.gif")));
    QVERIFY(gif.open(QIODevice::WriteOnly));
    gif.write("GIF89a");
    gif.close();
    m_start = std::make_unique<StartController>(nullptr, nullptr);
    m_start->firstActivation();
    slides::Slideshow& show = m_start->slideshow();
    show.setRandomSource([] { return 0u; });
    show.makeSlideshow();
    slides::Tfss& editor = show.editor();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QCOMPARE(m_start->mirror().session().source(), SourceKind::Slideshow);

    // Dropped from a file manager: the duplicate and the GIF are left out.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(red), QUrl::fromLocalFile(green), QUrl::fromLocalFile(red),
                  QUrl::fromLocalFile(gif.fileName()), QUrl::fromLocalFile(blue)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&editor, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&editor, &drop);
    QCOMPARE(editor.rows().paths(), (QStringList{red, green, blue}));
    QCOMPARE(editor.table()->topLevelItemCount(), 3);
    QCOMPARE(editor.table()->topLevelItem(1)->text(4), QStringLiteral("320 X 240"));
    QCOMPARE(editor.table()->topLevelItem(1)->text(3), m_dir.path());
    QVERIFY(editor.modified());
    editor.selectRow(0);
    QVERIFY(waitUntil([&] { return editor.preview()->pixmap().width() == 209; }, 5000));
    QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                 qEnvironmentVariable("VDESK_STATE") + QStringLiteral("/slideshow-editor.png")});

    // Saved through the dialogs, with the default suffixes.
    editor.setDuration(1);
    editor.setLoop(false);
    m_fileAnswers = {m_dir.filePath(QStringLiteral("talk")), m_dir.filePath(QStringLiteral("talk"))};
    // Into a folder that is not there: said, nothing written, still unsaved.
    m_messages.clear();
    QVERIFY(!editor.saveSlideshowTo(m_dir.filePath(QStringLiteral("gone/talk.tss"))));
    QCOMPARE(m_messages.size(), 1);
    QVERIFY(editor.modified());
    QVERIFY(!QFile::exists(slides::autoStartPath()));
    // Opened again (another "Make Slideshow"): what is unsaved stays so.
    show.makeSlideshow();
    QVERIFY(editor.modified());
    m_fileAnswers = {m_dir.filePath(QStringLiteral("talk")), m_dir.filePath(QStringLiteral("talk"))};
    editor.button(QStringLiteral("Save Slideshow"))->click();
    QCOMPARE(QFileInfo(m_dir.filePath(QStringLiteral("talk.tss"))).exists(), true);
    QVERIFY(!editor.modified());
    editor.button(QStringLiteral("Save Project"))->click();
    const QByteArray paths = QStringLiteral("%1\n%2\n%3\n").arg(red, green, blue).toUtf8();
    QFile tss(m_dir.filePath(QStringLiteral("talk.tss")));
    QVERIFY(tss.open(QIODevice::ReadOnly));
    QCOMPARE(tss.readAll(), QByteArray("1\nOff\n") + paths);
    QFile mef(m_dir.filePath(QStringLiteral("talk.mef")));
    QVERIFY(mef.open(QIODevice::ReadOnly));
    QCOMPARE(mef.readAll(), QByteArray("0\n1\n") + paths);
    // Saving also leaves the list for "Continue Last Session".
    QCOMPARE(slides::readListFile(slides::autoStartPath(), slides::ListFormat::AutoStart)->paths, (QStringList{red, green, blue}));
    QVERIFY(editor.fromProject());

    // Reopened: cleared first, then the project's list and switches.
    editor.table()->selectAll();
    editor.button(QStringLiteral("Remove Image"))->click();
    QCOMPARE(editor.rows().count(), 0);
    editor.setDuration(9);
    m_fileAnswers = {m_dir.filePath(QStringLiteral("talk.mef"))};
    editor.button(QStringLiteral("Open Project"))->click();
    QCOMPARE(editor.rows().paths(), (QStringList{red, green, blue}));
    QCOMPARE(editor.duration(), 1);
    QVERIFY(!editor.loop());

    // Played to the target display.
    auto* onTarget = editor.findChild<QCheckBox*>(QStringLiteral("fssbcMonitor"));
    QVERIFY(onTarget);
    onTarget->click();
    QCOMPARE(onTarget->text(), QStringLiteral("On"));
    QVERIFY(waitUntil([&] { return m_start->mirror().target().isVisible(); }, 5000));
    editor.button(QStringLiteral("Play"))->click();
    QVERIFY(show.previewPlaying());
    QList<QRgb> seen;
    QVERIFY(waitUntil([&] {
        const QRgb c = targetCentre();
        for (QRgb want : {kRed, kGreen, kBlue})
            if (near(c, want) && (seen.isEmpty() || seen.last() != want))
                seen << want;
        return !show.previewPlaying();
    }, 15000));
    QCOMPARE(seen, (QList<QRgb>{kRed, kGreen, kBlue}));
    QCOMPARE(editor.countLabel(), QStringLiteral("3 / 3"));

    // Choosing a row stops a playing preview; the next play starts one
    // player from the first picture.
    editor.setDuration(30);
    editor.button(QStringLiteral("Play"))->click();
    QVERIFY(show.previewPlaying());
    editor.selectRow(2);
    QVERIFY(!show.previewPlaying());
    editor.button(QStringLiteral("Play"))->click();
    QVERIFY(show.previewPlaying());
    QVERIFY(waitUntil([&] { return editor.countLabel() == QStringLiteral("1 / 3"); }, 5000));
    editor.button(QStringLiteral("Play"))->click();
    QVERIFY(!show.previewPlaying());

    // A project naming twelve missing files: ten boxes name them, one
    // counts the rest; the files there are listed.
    QByteArray project("1\n4\n");
    for (int i = 0; i < 12; ++i)
        project += m_dir.filePath(QStringLiteral("missing-%1.jpg").arg(i)).toUtf8() + '\n';
    project += red.toUtf8() + '\n' + red.toUtf8() + '\n';
    QFile many(m_dir.filePath(QStringLiteral("many.mef")));
    QVERIFY(many.open(QIODevice::WriteOnly));
    many.write(project);
    many.close();
    m_messages.clear();
    QVERIFY(editor.openProjectFrom(many.fileName()));
    QCOMPARE(m_messages.size(), 11);
    QVERIFY(m_messages.first().endsWith(QStringLiteral("|File does not exist ") + m_dir.filePath(QStringLiteral("missing-0.jpg"))));
    QCOMPARE(m_messages.last(), QStringLiteral("Mirovex|2 more files do not exist."));
    QCOMPARE(editor.rows().paths(), (QStringList{red, red})); // duplicates kept
    // A project that cannot be read changes nothing.
    QVERIFY(!editor.openProjectFrom(m_dir.filePath(QStringLiteral("none.mef"))));
    QCOMPARE(editor.rows().count(), 2);
    QVERIFY(editor.openProjectFrom(m_dir.filePath(QStringLiteral("talk.mef"))));

    // Closing with nothing changed asks nothing; the source is put back.
    m_messages.clear();
    editor.button(QStringLiteral("Close"))->click();
    QVERIFY(!editor.isVisible());
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(m_start->mirror().session().source(), SourceKind::None);
}

void SlideshowTest::captureDuringAShowIsThePictureShown()
{
    const QString red = picture(QStringLiteral("red.png"), kRed);
    const QString blue = picture(QStringLiteral("blue.png"), kBlue);
    writeIdx(QStringLiteral("5\nOn\n%1\n%2\n").arg(red, blue).toUtf8());
    // A real transition this time: the shown frame is compared mid-way.
    start(false);
    MirrorController& mirror = m_start->mirror();
    slides::SlideView& view = m_start->slideshow().view();
    QVERIFY(waitUntil([&] { return near(targetCentre(), kRed) && !view.transitioning(); }, 10000));
    const TFmonitor& t = mirror.target();
    const QImage displayed = mirror.target().displayedPicture();
    QCOMPARE(displayed.size(), t.size());
    const QImage onScreen = grabRoot(QRect(t.mapToGlobal(QPoint(0, 0)), t.size()));
    QCOMPARE(onScreen.size(), displayed.size());
    for (const QPoint p : {QPoint(t.width() / 2, t.height() / 2), QPoint(2, 2), QPoint(t.width() - 3, t.height() / 2)})
        QCOMPARE(at(onScreen, p), at(displayed, p));
    QVERIFY(mirror.copyDisplayedToClipboard());
    // Mid-transition to blue: the frame shown is neither picture.
    QVERIFY(waitUntil([&] { return view.transitioning() && view.progress() >= 28 && view.progress() <= 72; }, 10000));
    const QString shot = qEnvironmentVariable("VDESK_STATE") + QStringLiteral("/slideshow-transition.png");
    QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), shot});
    mirror.session().stopAll();
    QVERIFY(!m_start->slideshow().sessionPlaying());
    QVERIFY(!mirror.target().isVisible());
}

void SlideshowTest::openSlideshowPlaysTheFileAndKeepsItForNextTime()
{
    const QString green = picture(QStringLiteral("green.png"), kGreen);
    writeIdx("1\nOff\n/nothing/here.jpg\n");
    const QString tss = m_dir.filePath(QStringLiteral("show.TSS"));
    QFile f(tss);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("2\r\nOff\r\n%1\r\n").arg(green).toUtf8());
    f.close();
    m_start = std::make_unique<StartController>(nullptr, nullptr);
    m_start->firstActivation();
    m_start->slideshow().setRandomSource([] { return 0u; });
    MirrorController& mirror = m_start->mirror();

    // Cancelled: projection stops.
    m_start->slideshow().openSlideshow();
    QCOMPARE(mirror.session().source(), SourceKind::None);
    // Chosen: played at once, and the start-up list is now this one.
    m_fileAnswers = {tss};
    m_start->slideshow().openSlideshow();
    QCOMPARE(mirror.session().source(), SourceKind::Slideshow);
    QVERIFY(mirror.session().running());
    QCOMPARE(slides::readListFile(slides::autoStartPath(), slides::ListFormat::AutoStart)->paths, QStringList{green});
    QVERIFY(waitUntil([&] { return near(targetCentre(), kGreen); }, 10000));
    QVERIFY(waitUntil([&] { return !mirror.session().running(); }, 10000));
    // Run plays it again, not an older list.
    mirror.session().toggle();
    QVERIFY(m_start->slideshow().sessionPlaying());
    QVERIFY(m_messages.isEmpty());
    // A missing picture ends the show with its message.
    writeIdx(QStringLiteral("1\nOn\n%1\n/nothing/here.jpg\n").arg(green).toUtf8());
    m_start->slideshow().continueLastSession();
    QVERIFY(waitUntil([&] { return !m_messages.isEmpty(); }, 10000));
    QCOMPARE(m_messages, QStringList{QStringLiteral("Mirovex |Auto start slideshow error.\nCan't find image")});
    QVERIFY(!mirror.session().running());
}

void SlideshowTest::selectingAnAreaWithTheEditorOpenStartsMirroring()
{
    m_start = std::make_unique<StartController>(nullptr, nullptr);
    m_start->firstActivation();
    m_start->slideshow().makeSlideshow();
    QVERIFY(QTest::qWaitForWindowExposed(&m_start->slideshow().editor()));
    // Run does nothing while the editor is open.
    m_start->mirror().session().toggle();
    QVERIFY(!m_start->mirror().session().running());

    const QPoint from = m_monitors[0].root.topLeft() + QPoint(100, 120);
    const QPoint till = from + QPoint(300, 200);
    QProcess::startDetached(QStringLiteral("bash"),
                            {QStringLiteral("-c"),
                             QStringLiteral("timeout 10 xdotool search --sync --onlyvisible --name '^Mirovex - Select Area$' "
                                            ">/dev/null; sleep 0.3; xdotool mousemove %1 %2 mousedown 1; sleep 0.1; "
                                            "xdotool mousemove %3 %4; sleep 0.2; xdotool mouseup 1")
                                 .arg(from.x()).arg(from.y()).arg(till.x()).arg(till.y())});
    QSignalSpy finished(&m_start->area(), &AreaSelection::selectionFinished);
    const mirovex::test::ModalGuard guard(12000);
    m_start->area().selectDesktopArea();
    QVERIFY(finished.count() > 0 || finished.wait(15000));
    QVERIFY(finished.first().first().toBool());
    QVERIFY(!m_start->slideshow().editorOpen());
    QCOMPARE(m_start->mirror().session().source(), SourceKind::Desktop);
    QVERIFY(m_start->mirror().session().running());
}

slides::Tfss& SlideshowTest::editorWithAList()
{
    const QString red = picture(QStringLiteral("list-red.png"), kRed);
    const QString blue = picture(QStringLiteral("list-blue.png"), kBlue);
    m_start = std::make_unique<StartController>(nullptr, nullptr);
    m_start->firstActivation();
    m_start->slideshow().makeSlideshow();
    slides::Tfss& editor = m_start->slideshow().editor();
    [&] { QVERIFY(QTest::qWaitForWindowExposed(&editor)); }();
    editor.addFiles({red, blue});
    m_messages.clear();
    return editor;
}

void SlideshowTest::closingKeepsWhatWasNotSaved()
{
    slides::Tfss& editor = editorWithAList();
    QVERIFY(!QTest::currentTestFailed());
    const QStringList list = editor.rows().paths();
    QCOMPARE(list.size(), 2);
    QVERIFY(editor.modified());
    const QString prompt = QStringLiteral("Mirovex|Do you want to save changes ?");
    // A folder no file can be made in, whatever the user.
    const QString refusing = QStringLiteral("/proc/talk.tss");

    // Yes, then no file: the save dialog cancelled, or a file that cannot
    // be written. Each time the editor stays open with the list unsaved,
    // by its Close button and by the window's own close alike, and the next
    // Close asks again.
    const struct {
        const char* what;
        QStringList files;
        bool byWindow;
        QStringList said;
    } refused[] = {
        {"the dialog cancelled", {}, false, {prompt}},
        {"cancelled again", {}, false, {prompt}},
        {"the window closed, then cancelled", {}, true, {prompt}},
        {"a file that cannot be written", {refusing}, false,
         {prompt, QStringLiteral("Mirovex|Can't save %1\n\n%1: ").arg(refusing)}},
    };
    for (const auto& c : refused) {
        m_messages.clear();
        m_answers = {QMessageBox::Yes};
        m_fileAnswers = c.files;
        if (c.byWindow)
            editor.close();
        else
            editor.button(QStringLiteral("Close"))->click();
        // The last one's reason is the system's own.
        QCOMPARE(m_messages.size(), c.said.size());
        for (int i = 0; i < m_messages.size(); ++i)
            QVERIFY2(m_messages[i] == c.said[i] || (c.said[i].endsWith(QStringLiteral(": ")) && m_messages[i].startsWith(c.said[i]) &&
                                                    m_messages[i].size() > c.said[i].size()),
                     qPrintable(m_messages[i]));
        QVERIFY2(editor.isVisible(), c.what);
        QVERIFY2(editor.modified(), c.what);
        QCOMPARE(editor.rows().paths(), list);
        QVERIFY2(m_start->slideshow().editorOpen(), c.what);
        QCOMPARE(m_start->mirror().session().source(), SourceKind::Slideshow);
    }
    // Opened again from the menu meanwhile: still unsaved.
    m_start->slideshow().makeSlideshow();
    QVERIFY(editor.modified());

    // Yes and a file: saved, closed.
    m_messages.clear();
    m_answers = {QMessageBox::Yes};
    m_fileAnswers = {m_dir.filePath(QStringLiteral("kept"))};
    editor.button(QStringLiteral("Close"))->click();
    QCOMPARE(m_messages, QStringList{prompt});
    QVERIFY(!editor.isVisible());
    QCOMPARE(slides::readListFile(m_dir.filePath(QStringLiteral("kept.tss")), slides::ListFormat::Slideshow)->paths, list);
    QCOMPARE(m_start->mirror().session().source(), SourceKind::None);

    // No: the presenter drops the changes; the editor closes.
    m_start->slideshow().makeSlideshow();
    editor.selectRow(0);
    editor.removeSelected();
    QVERIFY(editor.modified());
    m_messages.clear();
    m_answers = {QMessageBox::No};
    editor.button(QStringLiteral("Close"))->click();
    QCOMPARE(m_messages, QStringList{prompt});
    QVERIFY(!editor.isVisible());

    // An emptied list has nothing to keep: Yes closes without a dialog.
    m_start->slideshow().makeSlideshow();
    m_answers = {QMessageBox::Yes, QMessageBox::Yes};
    editor.clearAll();
    QCOMPARE(editor.rows().count(), 0);
    m_messages.clear();
    m_fileAnswers = {refusing};
    editor.button(QStringLiteral("Close"))->click();
    QCOMPARE(m_messages, QStringList{prompt});
    QVERIFY(!editor.isVisible());
    QCOMPARE(m_fileAnswers, QStringList{refusing}); // no save dialog was shown
}

void SlideshowTest::refusedSavesAreSaidAndChangeNothing_data()
{
    QTest::addColumn<bool>("full");
    QTest::addColumn<bool>("project");
    QTest::newRow("slideshow file, full disk") << true << false;
    QTest::newRow("project, full disk") << true << true;
    QTest::newRow("slideshow file, read-only folder") << false << false;
    QTest::newRow("project, read-only folder") << false << true;
}

void SlideshowTest::refusedSavesAreSaidAndChangeNothing()
{
    const auto tight = test::tightFolders();
    if (!tight)
        QSKIP("runs under tests/support/tightfolders.sh (ctest -R slideshow_refused)");
    QFETCH(bool, full);
    QFETCH(bool, project);
    const QString folder = full ? tight->full : tight->readOnly;
    const QByteArray old("1\nOn\n/an/older/list.jpg\n");
    for (const char* name : {"talk.tss", "talk.mef"})
        test::placeOld(*tight, full, QLatin1String(name), old);
    const auto cleanUp = qScopeGuard([&] { test::emptyBoth(*tight); });
    if (full)
        QVERIFY(test::fillUp(folder));
    const QStringList before = test::entries(folder);

    slides::Tfss& editor = editorWithAList();
    QVERIFY(!QTest::currentTestFailed());
    // By its button, and by Yes when the editor closes (which saves a
    // slideshow file): said once each time, the old file as it was, nothing
    // left beside it, the list unsaved and the editor open.
    for (const bool closing : {false, true}) {
        const QString target = QDir(folder).filePath(project && !closing ? QStringLiteral("talk.mef") : QStringLiteral("talk.tss"));
        const QString said =
            QStringLiteral("Mirovex|Can't save %1\n\n%1: %2").arg(target, full ? test::noSpace() : test::readOnlyFolder());
        m_messages.clear();
        m_fileAnswers = {target};
        if (closing) {
            m_answers = {QMessageBox::Yes};
            editor.button(QStringLiteral("Close"))->click();
            QCOMPARE(m_messages.size(), 2);
            m_messages.removeFirst(); // the question
        } else {
            editor.button(project ? QStringLiteral("Save Project") : QStringLiteral("Save Slideshow"))->click();
        }
        QCOMPARE(m_messages, QStringList{said});
        QCOMPARE(test::contents(target), old);
        QCOMPARE(test::entries(folder), before);
        QVERIFY(editor.modified());
        QVERIFY(editor.isVisible());
        QVERIFY(!QFile::exists(slides::autoStartPath()));
    }
}

void SlideshowTest::refusedStartListIsSaidAndKeptAsItWas()
{
    const auto tight = test::tightFolders();
    const QString where = qEnvironmentVariable("MIROVEX_TEST_SETTINGS_IN");
    if (!tight || where.isEmpty())
        QSKIP("runs under tests/support/tightfolders.sh (ctest -R slideshow_refused_startlist)");
    const bool full = where == QLatin1String("full");
    const QString idx = slides::autoStartPath();
    QVERIFY2(idx.startsWith(full ? tight->full : tight->readOnly), qPrintable(idx));
    const QString folder = QFileInfo(idx).absolutePath();
    const QByteArray old("1\nOn\n/an/older/list.jpg\n");
    {
        QFile f(full ? idx : QDir(tight->writable).filePath(QStringLiteral("home/Mirovex/fssAutoStart.idx")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    slides::Tfss& editor = editorWithAList();
    QVERIFY(!QTest::currentTestFailed());
    const QStringList list = editor.rows().paths();
    // The disk fills up once the program has started.
    if (full)
        QVERIFY(test::fillUp(folder, QStringLiteral(".filler")));
    const auto emptied = qScopeGuard([&] { QFile::remove(QDir(folder).filePath(QStringLiteral(".filler"))); });
    const QStringList before = test::entries(folder);
    const QString reason = full ? test::noSpace() : test::readOnlyFolder();

    // "Save Slideshow": the presenter's file is saved and the editor says
    // so by its state; the list Run plays could not be, which is said.
    const QString tss = m_dir.filePath(QStringLiteral("kept-apart.tss"));
    m_messages.clear();
    m_fileAnswers = {tss};
    editor.button(QStringLiteral("Save Slideshow"))->click();
    QCOMPARE(m_messages, QStringList{QStringLiteral("Mirovex|Can't save %1\n\n%1: %2").arg(idx, reason)});
    QCOMPARE(slides::readListFile(tss, slides::ListFormat::Slideshow)->paths, list);
    QVERIFY(!editor.modified());
    QCOMPARE(test::contents(idx), old);
    QCOMPARE(test::entries(folder), before);

    // "Open Slideshow": the show would play the older list, so it does not
    // start; said once, and the older list stays.
    editor.button(QStringLiteral("Close"))->click();
    QVERIFY(!editor.isVisible());
    m_messages.clear();
    QCOMPARE(m_start->mirror().session().source(), SourceKind::None);
    QVERIFY(!m_start->slideshow().playSlideshowFile(tss));
    QCOMPARE(m_messages, QStringList{QStringLiteral("Mirovex|The slideshow could not be saved as %1: %2").arg(idx, reason)});
    QCOMPARE(m_start->mirror().session().source(), SourceKind::None);
    QVERIFY(!m_start->slideshow().sessionPlaying());
    QCOMPARE(test::contents(idx), old);
    QCOMPARE(test::entries(folder), before);
}

// Last: every settings file the windows above wrote has a name a reset removes.
void SlideshowTest::leavesOnlyOurSettingsFiles()
{
    const QStringList foreign = test::foreignSettingsFiles();
    QVERIFY2(foreign.isEmpty(), qPrintable(foreign.join(QLatin1Char(' '))));
}

// "  Send " puts the chosen picture on the target display whatever "Show On
// Target Display" says, showing the target; a picture removed, or another
// project opened, leaves no old picture on the target or in the preview.
void SlideshowTest::sendShowsAndNoPictureIsLeftBehind()
{
    slides::Tfss& editor = editorWithAList();
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(!editor.showOnTarget());
    m_start->mirror().hideTarget();
    const auto previewShows = [&] { return !editor.preview()->pixmap().isNull(); };
    editor.selectRow(0);
    QVERIFY(waitUntil(previewShows, 5000));
    QVERIFY(!m_start->mirror().target().isVisible());
    editor.button(QStringLiteral("  Send "))->click();
    QVERIFY2(waitUntil([&] { return near(targetCentre(), kRed); }, 5000), qPrintable(hex(targetCentre())));

    editor.button(QStringLiteral("Remove Image"))->click();
    QVERIFY2(waitUntil([&] { return !near(targetCentre(), kRed); }, 5000), qPrintable(hex(targetCentre())));
    QVERIFY(!previewShows());

    // Another project: the blue row's picture does not stay in the preview.
    const QString green = picture(QStringLiteral("project-green.png"), kGreen);
    const QString project = m_dir.filePath(QStringLiteral("other.mef"));
    QVERIFY(slides::writeListFile(project, slides::SlideList{5, true, {green}}, slides::ListFormat::Project));
    editor.selectRow(0);
    QVERIFY(waitUntil(previewShows, 5000));
    QVERIFY(editor.openProjectFrom(project));
    QVERIFY(!previewShows());
    QCOMPARE(editor.rows().paths(), QStringList{green});
}

// The scrolling text does not belong to a source: the slideshow editor
// opening and closing leaves it. Opening "Scrolling Text" from the tray
// closes the slideshow editor through its prompt and the control panel; a
// list the presenter meant to save and did not keeps the editor open.
void SlideshowTest::scrollingTextLivesBesideTheSlideshow()
{
    m_start = std::make_unique<StartController>(nullptr, nullptr);
    m_start->firstActivation();
    Tfscrolset& text = m_start->scrollText();
    text.open();
    QVERIFY(QTest::qWaitForWindowExposed(&text));
    text.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("Tonight at eight"));
    text.sendText();
    QVERIFY(waitUntil([&] { return text.strip().shown(); }, 5000));
    text.close();
    m_start->slideshow().makeSlideshow();
    slides::Tfss& editor = m_start->slideshow().editor();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QVERIFY(editor.closeEditor());
    QVERIFY(text.strip().shown());

    // An unsaved list: the prompt first; Yes and then no file keeps both
    // windows as they were.
    m_start->slideshow().makeSlideshow();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.addFiles({picture(QStringLiteral("ticker-red.png"), kRed)});
    m_start->controlPanel().open();
    m_messages.clear();
    m_answers = {QMessageBox::Yes};
    m_start->tray().item(QStringLiteral("Scrolling Text"))->trigger();
    QCOMPARE(m_messages, QStringList{QStringLiteral("Mirovex|Do you want to save changes ?")});
    QVERIFY(editor.isVisible());
    QVERIFY(!text.isVisible());
    // No: the editor closes, and the panel with it.
    m_messages.clear();
    m_answers = {QMessageBox::No};
    m_start->tray().item(QStringLiteral("Scrolling Text"))->trigger();
    QCOMPARE(m_messages, QStringList{QStringLiteral("Mirovex|Do you want to save changes ?")});
    QVERIFY(!editor.isVisible());
    QVERIFY(!m_start->controlPanel().isVisible());
    QVERIFY(text.isVisible());
    QVERIFY(text.strip().shown());
}

QTEST_MAIN(SlideshowTest)
#include "slideshow_test.moc"
