// The clipboard's hand-over to a clipboard manager when annotate ends: with
// a stand-in manager that saves, the copy outlives the program; with one
// that never answers, the quit code still ends annotate within the bound
// and nothing is written. The annotation program runs in a child process
// (this program started again with "--child"), so its end is real.
#include "annotate/board/selectionactions.h"
#include "annotate/settings/notelsettings.h"
#include "annotate/shell/annotateapp.h"
#include "common/settings/settingsfolder.h"
#include "platform/clipboardhandover.h"
#include "platform/link.h"
#include "tests/support/desktop.h"

#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace mirovex;

namespace {

// Each pixel's colour comes from its own coordinates, so any shift, crop or channel swap shows in
// the comparisons: red is x (0 to 159), green is y*2 (0 to 178), blue is (x+y)&255; pixel (10,20),
// for example, is qRgb(10,40,30).
QImage pattern()
{
    QImage img(160, 90, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(x, y * 2, (x + y) & 255));
    return img;
}

// The child: annotate with a picture copied, its control window's id on
// stdout; it ends when the quit code comes.
int child(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The process then ends only when app.exec() returns, not because an annotate window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    annotate::AnnotateApp annotate(std::nullopt, nullptr);
    annotate.finishStart();
    // A failed copy exits with 3 and prints no id, so the parent's toUInt fails and startAnnotate
    // gives nullptr.
    if (!annotate.selectionActions().copyToClipboard(pattern()))
        return 3;
    // The parent sends the quit code to this window id through link::send.
    std::printf("%u\n", unsigned(annotate.control().winId()));
    // Stdout is a pipe here, so without the flush the line could sit in the buffer and the parent
    // would wait until its 20-second limit.
    std::fflush(stdout);
    return app.exec();
}

QByteArray fileHash(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened hashes to an empty array, so "missing before and missing after"
    // still compares equal.
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

} // namespace

class ClipboardHandOverTest : public QObject {
    Q_OBJECT
    QTemporaryDir tmp_;

    std::unique_ptr<QProcess> startManager(const char* mode, const QString& out)
    {
        auto m = std::make_unique<QProcess>();
        m->start(QCoreApplication::applicationDirPath() + QStringLiteral("/clipmanager_standin"),
                 {QLatin1String(mode), out});
        // Waits for the manager's "ready" line, which it prints only after owning
        // CLIPBOARD_MANAGER, so no hand-over starts before a manager exists; gives nullptr if it
        // never starts or stays silent for 5 s.
        if (!m->waitForStarted() || !m->waitForReadyRead(5000))
            return nullptr;
        return m;
    }
    // Starts annotate in a child process, waits for its id.
    std::unique_ptr<QProcess> startAnnotate(std::uint32_t* control)
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child's settings go under the temporary folder, where silentManagerBoundsTheEnd
        // hashes data/Mirovex/NotelB.cfg.
        env.insert(QStringLiteral("XDG_DATA_HOME"), tmp_.filePath(QStringLiteral("data")));
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child")});
        if (!p->waitForStarted())
            return nullptr;
        QElapsedTimer t;
        t.start();
        // Polls in 200 ms slices, up to 20 s in all, for a whole line.
        while (!p->canReadLine() && t.elapsed() < 20000)
            p->waitForReadyRead(200);
        bool ok = false;
        *control = p->readLine().trimmed().toUInt(&ok);
        // An empty or non-numeric line fails toUInt; the process object is then dropped and
        // nullptr returned.
        return ok ? std::move(p) : nullptr;
    }

private slots:
    void withoutManagerNothingHappens()
    {
        QElapsedTimer t;
        t.start();
        // With no process owning CLIPBOARD_MANAGER, the hand-over must report NoManager within 500
        // ms.
        QCOMPARE(platform::handClipboardToManager(QByteArray("x")), platform::HandOver::NoManager);
        QVERIFY(t.elapsed() < 500);
    }

    void managerKeepsTheCopyAfterTheQuitCode()
    {
        const QString saved = tmp_.filePath(QStringLiteral("saved.png"));
        auto manager = startManager("answer", saved);
        QVERIFY(manager);
        std::uint32_t control = 0;
        auto annotate = startAnnotate(&control);
        QVERIFY(annotate);
        QCOMPARE(platform::link::send(control, platform::link::Role::AnnotationControl, platform::link::Kind::Code,
                                      platform::link::kQuit),
                 platform::link::SendResult::Acked);
        QVERIFY(annotate->waitForFinished(5000));
        // The saved file holds what the manager fetched from annotate before annotate ended;
        // converting to RGB32 makes the comparison independent of the format the PNG decodes to.
        QCOMPARE(QImage(saved).convertToFormat(QImage::Format_RGB32), pattern());
        // Another program reads it from the manager, annotate being gone.
        const QByteArray png = [] {
            QProcess xclip;
            xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                                  QStringLiteral("-t"), QStringLiteral("image/png"), QStringLiteral("-o")});
            xclip.waitForFinished(5000);
            return xclip.readAllStandardOutput();
        }();
        // Read after annotate has exited, so the picture can only come from the manager, which
        // took the clipboard over.
        QCOMPARE(QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32), pattern());
        manager->kill();
        manager->waitForFinished();
    }

    void silentManagerBoundsTheEnd()
    {
        auto manager = startManager("silent", tmp_.filePath(QStringLiteral("never.png")));
        QVERIFY(manager);
        std::uint32_t control = 0;
        auto annotate = startAnnotate(&control);
        QVERIFY(annotate);
        const QString notelB = tmp_.filePath(QStringLiteral("data/Mirovex/NotelB.cfg"));
        // Hashed before the quit code, to prove the slow hand-over writes nothing to this file.
        const QByteArray before = fileHash(notelB);
        QElapsedTimer t;
        t.start();
        QCOMPARE(platform::link::send(control, platform::link::Role::AnnotationControl, platform::link::Kind::Code,
                                      platform::link::kQuit),
                 platform::link::SendResult::Acked);
        QVERIFY(annotate->waitForFinished(5000));
        const qint64 took = t.elapsed();
        qInfo("the quit code ended annotate after %lld ms with a manager that never answers", took);
        // The quit must end annotate in under 2.5 s even though the manager never replies to the
        // save request.
        QVERIFY2(took < 2500, qPrintable(QString::number(took)));
        QCOMPARE(fileHash(notelB), before);
        QVERIFY(!QFile::exists(tmp_.filePath(QStringLiteral("never.png"))));
        manager->kill();
        manager->waitForFinished();
    }
};

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return child(1, argv);
    QApplication app(argc, argv);
    ClipboardHandOverTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "clipboardhandover_test.moc"
