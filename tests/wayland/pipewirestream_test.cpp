// The PipeWire consumer against a synthetic producer (a GStreamer test
// source published as a video node): the pixels arrive exactly, at the
// producer's rate, and a producer or daemon that is not there, or goes away,
// is reported instead of waited for.

#include "platform/pipewirestream.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using mirovex::platform::PipeWireStream;

namespace {

bool waitUntil(const std::function<bool()>& cond, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > timeoutMs)
            return cond();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qSleep(5);
    }
    return true;
}

QString caps(QSize size, int fps, const char* format = "BGRx")
{
    return QStringLiteral("video/x-raw,format=%1,width=%2,height=%3,framerate=%4/1")
        .arg(QLatin1String(format)).arg(size.width()).arg(size.height()).arg(fps);
}

// Whether the daemon has a node of this name now.
bool nodeExists(const QString& name)
{
    QProcess ls;
    ls.start(QStringLiteral("pw-cli"), {QStringLiteral("ls"), QStringLiteral("Node")});
    ls.waitForFinished(5000);
    return ls.readAllStandardOutput().contains(QStringLiteral("node.name = \"%1\"").arg(name).toUtf8());
}

// A live test source published as node `name` until the process ends.
struct Producer {
    QProcess process;
    Producer(const QString& name, const QString& pattern, QSize size, int fps, const char* format = "BGRx")
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        QStringList args{QStringLiteral("-q"), QStringLiteral("videotestsrc"), QStringLiteral("is-live=true")};
        args += pattern.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        args += {QStringLiteral("!"), caps(size, fps, format), QStringLiteral("!"), QStringLiteral("pipewiresink"),
                 QStringLiteral("mode=provide"),
                 QStringLiteral("stream-properties=p,media.class=Video/Source,node.name=%1").arg(name)};
        process.start(QStringLiteral("gst-launch-1.0"), args);
        name_ = name;
    }
    // Waits until the daemon has the producer's node: a stream asked for a
    // node by a name nobody has yet is never linked.
    bool ready() const;
    QString name_;
    ~Producer()
    {
        process.kill();
        process.waitForFinished(5000);
    }
};

bool Producer::ready() const
{
    return waitUntil([this] { return nodeExists(name_); }, 10000);
}

// The same pattern as the producer's first frame, rendered by GStreamer
// into a file of raw BGRx lines.
QImage reference(const QString& pattern, QSize size, const QString& folder)
{
    const QString file = folder + QStringLiteral("/ref.raw");
    QStringList args{QStringLiteral("-q"), QStringLiteral("videotestsrc"), QStringLiteral("num-buffers=1")};
    args += pattern.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    args += {QStringLiteral("!"), caps(size, 30), QStringLiteral("!"), QStringLiteral("filesink"),
             QStringLiteral("location=%1").arg(file)};
    if (QProcess::execute(QStringLiteral("gst-launch-1.0"), args) != 0)
        return {};
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray raw = f.readAll();
    if (raw.size() != qsizetype(size.width()) * size.height() * 4)
        return {};
    QImage out(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        memcpy(out.scanLine(y), raw.constData() + qsizetype(y) * size.width() * 4, size_t(size.width()) * 4);
    return out;
}

QString firstDifference(const QImage& got, const QImage& want)
{
    if (got.size() != want.size())
        return QStringLiteral("size %1x%2 instead of %3x%4").arg(got.width()).arg(got.height()).arg(want.width()).arg(want.height());
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            if ((got.pixel(x, y) & 0xffffff) != (want.pixel(x, y) & 0xffffff))
                return QStringLiteral("pixel %1,%2: %3 instead of %4")
                    .arg(x).arg(y).arg(got.pixel(x, y) & 0xffffff, 6, 16).arg(want.pixel(x, y) & 0xffffff, 6, 16);
    return {};
}

} // namespace

class PipeWireStreamTest : public QObject {
    Q_OBJECT
private slots:
    void pixels_data();
    void pixels();
    void partsBeyondThePicture();
    void frameRate();
    void producerGoes();
    void noSuchNode();
    void noDaemon();
};

void PipeWireStreamTest::pixels_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("format");
    // An odd width shows a copy that assumes a padded or packed stride; the
    // colour bars show swapped channels.
    QTest::newRow("bars BGRx odd width") << QStringLiteral("pattern=smpte") << QSize(322, 242) << QStringLiteral("BGRx");
    QTest::newRow("bars BGRA") << QStringLiteral("pattern=smpte") << QSize(640, 360) << QStringLiteral("BGRA");
    QTest::newRow("solid") << QStringLiteral("pattern=solid-color foreground-color=0xff336699") << QSize(200, 100)
                           << QStringLiteral("BGRx");
}

void PipeWireStreamTest::pixels()
{
    QFETCH(QString, pattern);
    QFETCH(QSize, size);
    QFETCH(QString, format);
    QTemporaryDir dir;
    const QImage want = reference(pattern, size, dir.path());
    QVERIFY2(!want.isNull(), "GStreamer could not render the reference picture");
    Producer producer(QStringLiteral("cam-pixels"), pattern, size, 30, format.toLatin1().constData());
    QVERIFY2(producer.ready(), "the producer never appeared");
    PipeWireStream stream;
    QVERIFY2(stream.open(-1, 0, QStringLiteral("cam-pixels")), qPrintable(stream.error()));
    QVERIFY(waitUntil([&] { return stream.framesReceived() > 0; }, 10000));
    QCOMPARE(stream.frameSize(), size);
    const QImage got = stream.snapshot();
    const QString diff = firstDifference(got, want);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void PipeWireStreamTest::partsBeyondThePicture()
{
    Producer producer(QStringLiteral("cam-parts"), QStringLiteral("pattern=solid-color foreground-color=0xff336699"),
                      QSize(64, 48), 30);
    QVERIFY2(producer.ready(), "the producer never appeared");
    PipeWireStream stream;
    QVERIFY(stream.open(-1, 0, QStringLiteral("cam-parts")));
    QVERIFY(waitUntil([&] { return stream.framesReceived() > 0; }, 10000));
    struct Case {
        QRect rect;
        QRect inside; // of rect's pixels, the part on the picture
    };
    const Case cases[] = {
        {QRect(-10, -5, 30, 20), QRect(10, 5, 20, 15)},
        {QRect(50, 40, 30, 30), QRect(0, 0, 14, 8)},
        {QRect(100, 100, 8, 8), QRect()},
        {QRect(8, 8, 16, 16), QRect(0, 0, 16, 16)},
    };
    for (const Case& c : cases) {
        QImage out(c.rect.size(), QImage::Format_RGB32);
        out.fill(0xff123456); // whatever was there before
        QVERIFY(stream.copy(c.rect, out.bits(), out.bytesPerLine()));
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) {
                const QRgb want = c.inside.contains(x, y) ? 0x336699 : 0;
                if ((out.pixel(x, y) & 0xffffff) != want)
                    QFAIL(qPrintable(QStringLiteral("rect %1,%2 %3x%4, pixel %5,%6: %7")
                                         .arg(c.rect.x()).arg(c.rect.y()).arg(c.rect.width()).arg(c.rect.height())
                                         .arg(x).arg(y).arg(out.pixel(x, y) & 0xffffff, 6, 16)));
            }
    }
}

void PipeWireStreamTest::frameRate()
{
    // A desktop-sized producer at 60 fps: the frames keep coming, the
    // newest is kept, and a reader that looks only now and then is told
    // once, not per frame. (The rate itself is the benchmarks' to measure:
    // a loaded machine slows the producer.)
    Producer producer(QStringLiteral("cam-rate"), QStringLiteral("pattern=ball"), QSize(1920, 1080), 60);
    QVERIFY2(producer.ready(), "the producer never appeared");
    PipeWireStream stream;
    QSignalSpy arrived(&stream, &PipeWireStream::frameArrived);
    QVERIFY(stream.open(-1, 0, QStringLiteral("cam-rate")));
    QVERIFY(waitUntil([&] { return stream.framesReceived() > 5; }, 10000));
    const quint64 first = stream.framesReceived();
    const quint64 generation = stream.generation();
    QElapsedTimer t;
    t.start();
    QCoreApplication::processEvents();
    arrived.clear();
    QTest::qSleep(1000); // no events handled: the notices pile up as one
    QCoreApplication::processEvents();
    QVERIFY2(arrived.count() <= 2, qPrintable(QString::number(arrived.count())));
    waitUntil([&] { return t.elapsed() >= 3000; }, 4000);
    const quint64 frames = stream.framesReceived() - first;
    const double fps = double(frames) * 1000.0 / double(t.elapsed());
    qInfo("%llu frames in %lld ms: %.1f fps", frames, t.elapsed(), fps);
    QVERIFY2(frames >= 2, qPrintable(QString::number(fps)));
    QVERIFY(stream.generation() > generation);
    const QImage picture = stream.snapshot();
    QCOMPARE(picture.size(), QSize(1920, 1080));
}

// The producer is there before the stream connects, and goes while linked
// (the desktop ending a share): the end is told at once, by the event of its
// going, never by a timeout.
void PipeWireStreamTest::producerGoes()
{
    auto producer = std::make_unique<Producer>(QStringLiteral("cam-goes"), QStringLiteral("pattern=solid-color foreground-color=0xff00ff00"),
                                               QSize(64, 48), 30);
    QVERIFY2(producer->ready(), "the producer never appeared");
    PipeWireStream stream;
    stream.setLinkTimeout(60000); // only the going may end it here
    QSignalSpy ended(&stream, &PipeWireStream::ended);
    QVERIFY(stream.open(-1, 0, QStringLiteral("cam-goes")));
    QVERIFY2(waitUntil([&] { return stream.framesReceived() > 0; }, 10000), "no frame within 10 s");
    producer.reset();
    QVERIFY2(waitUntil([&] { return !ended.isEmpty(); }, 5000), "the stream's end was not reported");
    qInfo() << ended.first().first().toString();
    // The last picture stays.
    const QImage last = stream.snapshot();
    QCOMPARE(last.size(), QSize(64, 48));
    QCOMPARE(last.pixel(10, 10) & 0xffffff, 0x00ff00u);
}

void PipeWireStreamTest::noSuchNode()
{
    PipeWireStream stream;
    stream.setLinkTimeout(1500);
    QSignalSpy ended(&stream, &PipeWireStream::ended);
    QVERIFY(stream.open(-1, 0, QStringLiteral("no-such-node")));
    QVERIFY(waitUntil([&] { return !ended.isEmpty(); }, 8000));
    QVERIFY(stream.snapshot().isNull());
    QImage out(4, 4, QImage::Format_RGB32);
    QVERIFY(!stream.copy(out.rect(), out.bits(), out.bytesPerLine()));
}

void PipeWireStreamTest::noDaemon()
{
    const QByteArray remote = qgetenv("PIPEWIRE_REMOTE");
    qputenv("PIPEWIRE_REMOTE", "/proc/no-daemon-here");
    PipeWireStream stream;
    QSignalSpy ended(&stream, &PipeWireStream::ended);
    const bool opened = stream.open(-1, 0, QStringLiteral("cam"));
    // Either refused at once, or reported as ended soon after: never a wait.
    if (opened)
        QVERIFY(waitUntil([&] { return !ended.isEmpty(); }, 12000));
    else
        QVERIFY(!stream.error().isEmpty());
    if (remote.isNull())
        qunsetenv("PIPEWIRE_REMOTE");
    else
        qputenv("PIPEWIRE_REMOTE", remote);
}

QTEST_GUILESS_MAIN(PipeWireStreamTest)
#include "pipewirestream_test.moc"
