// The annotation program's windows among themselves and among other
// programs' on a real desktop: the toolbar, kept above everything else,
// never covers a window the presenter opened (the settings window, a message
// box, the preview); in the minimal layout the Stamps window's symbols can
// be clicked; start-up never waits for the mail program's look-up; and at
// board start the toolbar unrolls.

#include "annotate/board/board.h"
#include "annotate/board/selectionactions.h"
#include "annotate/commands/menus.h"
#include "annotate/preview/preview.h"
#include "annotate/settings/notelsettings.h"
#include "annotate/shell/annotateapp.h"
#include "annotate/shell/floatbar.h"
#include "annotate/shell/settingswindow.h"
#include "annotate/stamps/stampswindow.h"
#include "common/settings/settingsfolder.h"
#include "common/ui/dialogs.h"
#include "platform/monitors.h"
#include "tests/support/desktop.h"
#include "tests/support/xreadback.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace mirovex;
using test::grabRoot;
using test::waitUntil;

namespace {

QRect onRoot(const QWidget& w) { return QRect(w.mapToGlobal(QPoint(0, 0)), w.size()); }

QImage steady(const QRect& r) { return test::steadyRoot(r); }
QString difference(const QImage& want, const QImage& got) { return test::imageDifference(want, got); }

// Stand-ins for xdg-mime and xdg-email: xdg-mime answers at once, or, while
// the FIFO `mail-gate` exists beside it, says it started and waits until
// the test writes to the FIFO.
void writeStandIns(const QString& bin)
{
    const QString mime = QStringLiteral("#!/bin/sh\n"
                                        "dir=$(dirname \"$0\")\n"
                                        "if [ -p \"$dir/mail-gate\" ]; then\n"
                                        "  : > \"$dir/mail-asked\"\n"
                                        "  cat \"$dir/mail-gate\" > /dev/null\n"
                                        "fi\n"
                                        "echo standin-mail.desktop\n");
    for (const auto& [name, text] : {std::pair{QStringLiteral("xdg-mime"), mime},
                                     std::pair{QStringLiteral("xdg-email"), QStringLiteral("#!/bin/sh\nexit 0\n")}}) {
        QFile f(bin + QLatin1Char('/') + name);
        f.open(QIODevice::WriteOnly);
        f.write(text.toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

} // namespace

class AnnotateStackingTest : public QObject {
    Q_OBJECT
    std::unique_ptr<annotate::AnnotateApp> app_;
    QTemporaryDir bin_;
    ui::ModalRunner runner_;
    QList<platform::Monitor> monitors_;

    void start()
    {
        app_ = std::make_unique<annotate::AnnotateApp>(std::nullopt, nullptr);
        app_->finishStart();
        QVERIFY(QTest::qWaitForWindowExposed(&app_->toolbar()));
        QVERIFY(waitUntil([&] { return !app_->toolbar().unrolling(); }, 20000));
    }
    // The pointer away from every window of ours, on the other display.
    void pointerAway()
    {
        const QPoint far = monitors_.last().root.center();
        QVERIFY(test::xdotool({QStringLiteral("mousemove"), QString::number(far.x()), QString::number(far.y())}));
    }
    // With the toolbar away from `w`, then across its middle: what the root
    // shows of `w` is the same, and the toolbar shows where it is off `w`.
    QString coveredBy(QWidget& w);

private slots:
    void initTestCase()
    {
        monitors_ = platform::monitors();
        QVERIFY(monitors_.size() >= 2);
        QVERIFY(bin_.isValid());
        writeStandIns(bin_.path());
        qputenv("PATH", bin_.path().toLocal8Bit() + ':' + qgetenv("PATH"));
        runner_ = ui::setModalRunner([](QDialog& d) { return d.exec(); });
    }
    void init()
    {
        for (const QString& name : QDir(settingsFolder()).entryList(QDir::Files))
            QFile::remove(settingsPath(name));
    }
    void cleanup()
    {
        ui::setModalRunner([](QDialog& d) { return d.exec(); });
        app_.reset();
        // A look-up still waiting is let go.
        const QByteArray gate = bin_.filePath(QStringLiteral("mail-gate")).toLocal8Bit();
        if (const int fd = ::open(gate.constData(), O_WRONLY | O_NONBLOCK); fd >= 0)
            ::close(fd);
        QFile::remove(bin_.filePath(QStringLiteral("mail-gate")));
        QFile::remove(bin_.filePath(QStringLiteral("mail-asked")));
    }
    void cleanupTestCase() { ui::setModalRunner(runner_); }

    void theToolbarNeverCoversOurWindows_data();
    void theToolbarNeverCoversOurWindows();
    void theStampsWindowsSymbolsCanBeClickedInTheMinimalLayout();
    void startUpNeverWaitsForTheMailProgram();
    void boardStartUnrollsTheToolbar();
};

void AnnotateStackingTest::boardStartUnrollsTheToolbar()
{
    // "Smooth Dropdown ToolBar" is on by default: 32 pixels first, then
    // 5 pixels a step to the whole column.
    app_ = std::make_unique<annotate::AnnotateApp>(std::nullopt, nullptr);
    app_->finishStart();
    annotate::TFloat& bar = app_->toolbar();
    QCOMPARE(bar.height(), 32);
    QVERIFY(bar.unrolling());
    QList<int> heights{bar.height()};
    QVERIFY(waitUntil([&] {
        if (heights.last() != bar.height())
            heights << bar.height();
        return !bar.unrolling();
    }, 20000));
    // In steps (the window's size as the server reports it may come late,
    // so only that it went through several heights counts).
    QVERIFY2(heights.size() > 2, qPrintable(QString::number(heights.size())));
    // To the whole column: Settings, its last button, shows.
    QAbstractButton* settings = bar.button(annotate::bar::Settings);
    const int full = settings->geometry().bottom() + 2;
    QVERIFY2(waitUntil([&] { return bar.height() == full; }, 5000), qPrintable(QString::number(bar.height())));
    for (int h : heights)
        QVERIFY(h >= 32 && h <= full);
}

QString AnnotateStackingTest::coveredBy(QWidget& w)
{
    annotate::TFloat& bar = app_->toolbar();
    // The window where the window manager has put it for good.
    QRect r = onRoot(w);
    waitUntil([&] {
        QTest::qWait(200);
        const QRect now = onRoot(w);
        const bool same = now == r;
        r = now;
        return same;
    }, 5000);
    bar.move(r.topLeft() - QPoint(bar.width() + 40, 0));
    if (!waitUntil([&] { return !bar.frameGeometry().intersects(r); }, 5000))
        return QStringLiteral("the toolbar did not move away");
    const QImage alone = steady(r);
    // Its top above the window, the rest across it.
    const QPoint at(r.center().x() - bar.width() / 2, r.top() - 45);
    bar.move(at);
    if (!waitUntil([&] { return bar.pos() == at; }, 5000))
        return QStringLiteral("the toolbar did not move across");
    // The toolbar brings itself forward on its own timer and when the
    // pointer comes over it.
    const QPoint grip = at + QPoint(bar.width() / 2, 10);
    test::xdotool({QStringLiteral("mousemove"), QString::number(grip.x()), QString::number(grip.y())});
    QTest::qWait(300);
    pointerAway();
    QTest::qWait(600);
    // Its face beside the grip, off the window.
    const QPoint face = at + QPoint(3, 3);
    if (r.contains(face) || !waitUntil([&] { return test::nearColour(test::rootPixel(face), bar.panelColour(), 2); }, 5000))
        return QStringLiteral("the toolbar is not on the screen: %1 at its face, %2 wanted")
            .arg(test::hexColour(test::rootPixel(face)), test::hexColour(bar.panelColour()));
    if (onRoot(w) != r)
        return QStringLiteral("the window moved meanwhile");
    return difference(alone, steady(r));
}

void AnnotateStackingTest::theToolbarNeverCoversOurWindows_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("settings window") << QStringLiteral("settings");
    QTest::newRow("message box") << QStringLiteral("message");
    QTest::newRow("preview") << QStringLiteral("preview");
}

void AnnotateStackingTest::theToolbarNeverCoversOurWindows()
{
    QFETCH(QString, window);
    if (window == QLatin1String("preview")) {
        // At a place of its own on the display, not maximised.
        QFile placement(settingsPath(QStringLiteral("NotelA.cfg")));
        QVERIFY(placement.open(QIODevice::WriteOnly));
        placement.write("[Velikost]\nLevo=400\nGor=300\nSirina=900\nVisina=500\nStatus=0\n");
        placement.close();
    }
    start();
    pointerAway();
    annotate::AnnotateApp& app = *app_;
    QString why;
    if (window == QLatin1String("settings")) {
        app.openSettings();
        QWidget& settings = *app.settingsWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&settings));
        why = coveredBy(settings);
        test::keepShot(monitors_.first().root, QStringLiteral("annotate-settings-under-no-toolbar"));
    } else if (window == QLatin1String("message")) {
        bool checked = false;
        ui::setModalRunner([&](QDialog& box) {
            box.show();
            if (QTest::qWaitForWindowExposed(&box)) {
                why = coveredBy(box);
                checked = true;
            }
            return int(QDialog::Rejected);
        });
        ui::ask({notel::kCaption, QStringLiteral("A message of ours, in front of the toolbar."), QMessageBox::Information});
        QVERIFY(checked);
    } else {
        annotate::Tfprev& preview = app.previewWindow();
        QImage picture(300, 200, QImage::Format_RGB32);
        picture.fill(qRgb(250, 250, 250));
        preview.showPicture(picture);
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QVERIFY(waitUntil([&] { return !preview.isMaximized() && preview.geometry().top() >= 100; }, 5000));
        why = coveredBy(preview);
        test::keepShot(monitors_.first().root, QStringLiteral("annotate-preview-under-no-toolbar"));
    }
    QVERIFY2(why.isEmpty(), qPrintable(why));
}

void AnnotateStackingTest::theStampsWindowsSymbolsCanBeClickedInTheMinimalLayout()
{
    start();
    annotate::TFloat& bar = app_->toolbar();
    // The strip, from the current tool's button with a right click.
    const QPoint pen = bar.button(annotate::bar::Pen)->mapToGlobal(QPoint(15, 15));
    QVERIFY(test::xdotool({QStringLiteral("mousemove"), QString::number(pen.x()), QString::number(pen.y()),
                           QStringLiteral("click"), QStringLiteral("3")}));
    QVERIFY(QTest::qWaitForWindowExposed(&bar.strip()));
    QAbstractButton* stamp = bar.button(annotate::bar::Stamp);
    QCOMPARE(stamp->window(), &bar.strip());

    bool numberAsked = false;
    bool stampsShown = false;
    QString failure;
    ui::setModalRunner([&](QDialog& d) {
        if (qobject_cast<annotate::TNumberDialog*>(&d)) {
            numberAsked = true;
            return int(QDialog::Rejected);
        }
        if (!qobject_cast<annotate::TfTisk*>(&d))
            return int(QDialog::Rejected);
        stampsShown = true;
        // The window as the presenter has it: open, with the pointer free.
        QTimer::singleShot(0, &d, [&] {
            test::ModalGuard guard(10000);
            if (!QTest::qWaitForWindowExposed(&d)) {
                failure = QStringLiteral("the Stamps window never showed");
                d.reject();
                return;
            }
            QTest::qWait(500);
            test::keepShot(monitors_.first().root, QStringLiteral("annotate-stamps-minimal"));
            auto* one = d.findChild<QAbstractButton*>(QStringLiteral("cs13"));
            const QPoint p = one->mapToGlobal(QPoint(one->width() / 2, one->height() / 2));
            test::xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                           QStringLiteral("click"), QStringLiteral("1")});
            if (!waitUntil([&] { return numberAsked; }, 5000))
                failure = QStringLiteral("a click on \"1\" opened no number dialog");
            d.reject();
        });
        return d.exec();
    });
    const QPoint s = stamp->mapToGlobal(QPoint(15, 15));
    QVERIFY(test::xdotool({QStringLiteral("mousemove"), QString::number(s.x()), QString::number(s.y()),
                           QStringLiteral("click"), QStringLiteral("1")}));
    QVERIFY(waitUntil([&] { return stampsShown && !app_->stamps().isVisible(); }, 20000));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY(numberAsked);
}

void AnnotateStackingTest::startUpNeverWaitsForTheMailProgram()
{
    const QByteArray gate = bin_.filePath(QStringLiteral("mail-gate")).toLocal8Bit();
    QCOMPARE(::mkfifo(gate.constData(), 0600), 0);
    start();
    annotate::AnnotateApp& app = *app_;
    QAction* mail = app.selectionMenu().item(QStringLiteral("Send Selection by Email"));
    QVERIFY(mail);
    // The board is there while the look-up still waits.
    QVERIFY(QTest::qWaitForWindowExposed(&app.board()));
    QVERIFY(waitUntil([&] { return QFile::exists(bin_.filePath(QStringLiteral("mail-asked"))); }, 10000));
    QVERIFY2(!app.selectionActions().mail().known().has_value(), "the look-up ended before it was let go");
    QVERIFY(!mail->isVisible());
    // Nor offered as the selection's action in the settings window.
    const auto settingsOffersMail = [&] {
        app.openSettings();
        bool offered = false;
        for (QRadioButton* r : app.settingsWindow()->findChildren<QRadioButton*>())
            if (r->text() == QLatin1String("Send Selection by Email"))
                offered = !r->isHidden();
        app.settingsWindow()->dismiss();
        return offered;
    };
    QVERIFY(!settingsOffersMail());

    // Let go: the item comes without the menu being opened again.
    const int fd = ::open(gate.constData(), O_WRONLY);
    QVERIFY(fd >= 0);
    ::close(fd);
    QVERIFY(waitUntil([&] { return mail->isVisible(); }, 10000));
    QCOMPARE(app.selectionActions().mail().known(), std::optional<bool>(true));
    QVERIFY(settingsOffersMail());
}

QTEST_MAIN(AnnotateStackingTest)
#include "annotatestacking_test.moc"
