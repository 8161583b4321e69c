// The portal session against a stand-in portal on a private bus: every way
// the desktop can refuse, hang or go away ends in one message and an idle
// session, never a wait; a granted share stores the desktop's token, sends
// the stored one the next time, and places the picture where the desktop
// says. Runs under pwdaemon.sh (a private bus and PipeWire).

#include "platform/screencastportal.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using mirovex::platform::ScreenCastPortal;

struct PortalStream {
    uint node = 0;
    QVariantMap props;
};
struct IntPair {
    int a = 0, b = 0;
};
Q_DECLARE_METATYPE(PortalStream)
Q_DECLARE_METATYPE(IntPair)

QDBusArgument& operator<<(QDBusArgument& arg, const IntPair& p)
{
    arg.beginStructure();
    arg << p.a << p.b;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, IntPair& p)
{
    arg.beginStructure();
    arg >> p.a >> p.b;
    arg.endStructure();
    return arg;
}
QDBusArgument& operator<<(QDBusArgument& arg, const PortalStream& s)
{
    arg.beginStructure();
    arg << s.node << s.props;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, PortalStream& s)
{
    arg.beginStructure();
    arg >> s.node >> s.props;
    arg.endStructure();
    return arg;
}

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");

// How the stand-in answers.
enum class Mode {
    Grant,        // every step succeeds
    Silent,       // takes the calls and never answers
    NoResponse,   // answers CreateSession's call, never sends its Response
    Refuse,       // the presenter cancels the dialog at Start
    NoScreenCast, // the portal has no ScreenCast interface
    CloseSession, // grants, then the desktop closes the session
};

// A socket to the private PipeWire, as the portal hands one over.
int pipewireSocket()
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray path = qgetenv("XDG_RUNTIME_DIR") + "/pipewire-0";
    strncpy(addr.sun_path, path.constData(), sizeof(addr.sun_path) - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

class FakePortal : public QDBusVirtualObject {
public:
    FakePortal(QDBusConnection bus, Mode mode) : bus_(bus), mode_(mode) {}
    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& m, const QDBusConnection& connection) override
    {
        const QString member = m.member();
        calls << member;
        if (mode_ == Mode::Silent)
            return true;
        if (member == QLatin1String("GetAll")) {
            if (mode_ == Mode::NoScreenCast) {
                // What the desktop's portal answers when no back end
                // offers screen casting.
                connection.send(m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                                                   QStringLiteral("No such interface")));
                return true;
            }
            QVariantMap props{{QStringLiteral("version"), 4u},
                              {QStringLiteral("AvailableSourceTypes"), 3u},
                              {QStringLiteral("AvailableCursorModes"), 7u}};
            connection.send(m.createReply(QVariant::fromValue(props)));
            return true;
        }
        if (member == QLatin1String("OpenPipeWireRemote")) {
            const int fd = pipewireSocket();
            connection.send(m.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(fd))));
            ::close(fd);
            return true;
        }
        if (member == QLatin1String("Close")) {
            connection.send(m.createReply());
            ++closed;
            return true;
        }
        const QVariantMap options = qdbus_cast<QVariantMap>(m.arguments().last());
        if (member == QLatin1String("SelectSources"))
            selected = options;
        QString sender = m.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString request = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                    .arg(sender, options.value(QStringLiteral("handle_token")).toString());
        connection.send(m.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        if (mode_ == Mode::NoResponse)
            return true;
        uint response = 0;
        QVariantMap results;
        if (member == QLatin1String("CreateSession")) {
            session = QStringLiteral("/org/freedesktop/portal/desktop/session/%1/%2")
                          .arg(sender, options.value(QStringLiteral("session_handle_token")).toString());
            results.insert(QStringLiteral("session_handle"), session);
        } else if (member == QLatin1String("Start")) {
            if (mode_ == Mode::Refuse) {
                response = 1;
            } else {
                PortalStream s;
                s.node = 4242; // no such node: the stream links to nothing
                s.props.insert(QStringLiteral("position"), QVariant::fromValue(IntPair{1280, 0}));
                s.props.insert(QStringLiteral("size"), QVariant::fromValue(IntPair{1024, 768}));
                results.insert(QStringLiteral("streams"), QVariant::fromValue(QList<PortalStream>{s}));
                results.insert(QStringLiteral("restore_token"), QStringLiteral("token-%1").arg(++tokens));
            }
        }
        QDBusMessage signal = QDBusMessage::createSignal(request, QStringLiteral("org.freedesktop.portal.Request"),
                                                         QStringLiteral("Response"));
        signal << response << results;
        // After the call's own answer, as a portal does.
        QTimer::singleShot(10, [bus = bus_, signal] { bus.send(signal); });
        return true;
    }

    void closeSession()
    {
        bus_.send(QDBusMessage::createSignal(session, QStringLiteral("org.freedesktop.portal.Session"),
                                             QStringLiteral("Closed")));
    }

    QStringList calls;
    QVariantMap selected;
    QString session;
    int tokens = 0;
    int closed = 0;

private:
    QDBusConnection bus_;
    Mode mode_;
};

// The stand-in on a connection of its own, owning the portal's name.
struct Desktop {
    QDBusConnection bus;
    std::unique_ptr<FakePortal> portal;
    explicit Desktop(Mode mode)
        : bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("desktop")))
    {
        portal = std::make_unique<FakePortal>(bus, mode);
        bus.registerVirtualObject(kPath, portal.get(), QDBusConnection::SubPath);
        bus.registerService(kService);
    }
    ~Desktop()
    {
        bus.unregisterService(kService);
        bus.unregisterObject(kPath, QDBusConnection::UnregisterTree);
        QDBusConnection::disconnectFromBus(QStringLiteral("desktop"));
    }
};

} // namespace

class ScreenCastPortalTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void failures_data();
    void failures();
    void grantedShareKeepsTheToken();
    void sessionClosedByTheDesktop();
};

void ScreenCastPortalTest::initTestCase()
{
    qDBusRegisterMetaType<IntPair>();
    qDBusRegisterMetaType<PortalStream>();
    qDBusRegisterMetaType<QList<PortalStream>>();
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "no private session bus");
}

void ScreenCastPortalTest::failures_data()
{
    QTest::addColumn<int>("mode"); // -1: no portal at all
    QTest::addColumn<QString>("says");
    QTest::newRow("no portal") << -1 << QStringLiteral("The desktop did not share the screen: this desktop has no screen-sharing portal.");
    QTest::newRow("portal silent") << int(Mode::Silent) << QStringLiteral("The desktop did not share the screen: it did not answer in time.");
    QTest::newRow("no response") << int(Mode::NoResponse) << QStringLiteral("The desktop did not share the screen: it did not answer in time.");
    QTest::newRow("no screen cast") << int(Mode::NoScreenCast) << QStringLiteral("The desktop did not share the screen: its portal offers no screen sharing.");
    QTest::newRow("dialog cancelled") << int(Mode::Refuse) << QStringLiteral("The desktop did not share the screen.");
}

void ScreenCastPortalTest::failures()
{
    QFETCH(int, mode);
    QFETCH(QString, says);
    std::unique_ptr<Desktop> desktop;
    if (mode >= 0)
        desktop = std::make_unique<Desktop>(Mode(mode));
    ScreenCastPortal portal;
    portal.setTimeouts(700, 700);
    QSignalSpy failed(&portal, &ScreenCastPortal::failed);
    QSignalSpy streaming(&portal, &ScreenCastPortal::streaming);
    QElapsedTimer t;
    t.start();
    portal.start();
    QVERIFY(failed.wait(5000));
    QVERIFY2(t.elapsed() < 3000, qPrintable(QString::number(t.elapsed())));
    QCOMPARE(failed.first().first().toString(), says);
    QCOMPARE(portal.state(), ScreenCastPortal::State::Off);
    QVERIFY(streaming.isEmpty());
    // Said once; a late answer changes nothing.
    QTest::qWait(300);
    QCOMPARE(failed.count(), 1);
    // A session the desktop opened is closed again.
    if (desktop && desktop->portal->calls.contains(QLatin1String("CreateSession")) && !desktop->portal->session.isEmpty())
        QTRY_COMPARE(desktop->portal->closed, 1);
}

void ScreenCastPortalTest::grantedShareKeepsTheToken()
{
    Desktop desktop(Mode::Grant);
    QString stored;
    ScreenCastPortal portal;
    portal.setTokenStore([&] { return stored; }, [&](const QString& t) { stored = t; });
    portal.stream().setLinkTimeout(800);
    QSignalSpy failed(&portal, &ScreenCastPortal::failed);
    QSignalSpy streaming(&portal, &ScreenCastPortal::streaming);
    portal.start();
    QVERIFY(streaming.wait(5000));
    QCOMPARE(portal.state(), ScreenCastPortal::State::Streaming);
    QCOMPARE(portal.place(), QRect(1280, 0, 1024, 768));
    QCOMPARE(stored, QStringLiteral("token-1"));
    const QVariantMap& first = desktop.portal->selected;
    QCOMPARE(first.value(QStringLiteral("persist_mode")).toUInt(), 2u);
    QCOMPARE(first.value(QStringLiteral("types")).toUInt(), 1u);       // a monitor
    QCOMPARE(first.value(QStringLiteral("cursor_mode")).toUInt(), 4u); // as data, drawn by us
    QVERIFY(!first.contains(QStringLiteral("restore_token")));
    // The stream links to nothing: the sharing ends, said once.
    QVERIFY(failed.wait(5000));
    QCOMPARE(failed.first().first().toString(), QStringLiteral("The desktop stopped sharing the screen."));
    QCOMPARE(portal.state(), ScreenCastPortal::State::Off);

    // The next start sends the stored token; the desktop's new one replaces
    // it (a token it no longer takes brings the dialog and a new token).
    streaming.clear();
    portal.start();
    QVERIFY(streaming.wait(5000));
    QCOMPARE(desktop.portal->selected.value(QStringLiteral("restore_token")).toString(), QStringLiteral("token-1"));
    QCOMPARE(stored, QStringLiteral("token-2"));
    portal.stop();
    QCOMPARE(portal.state(), ScreenCastPortal::State::Off);
    QTRY_COMPARE(desktop.portal->closed, 2);
}

void ScreenCastPortalTest::sessionClosedByTheDesktop()
{
    // The presenter stops sharing from the desktop's own indicator.
    Desktop desktop(Mode::Grant);
    ScreenCastPortal portal;
    QSignalSpy failed(&portal, &ScreenCastPortal::failed);
    QSignalSpy streaming(&portal, &ScreenCastPortal::streaming);
    portal.start();
    QVERIFY(streaming.wait(5000));
    desktop.portal->closeSession();
    QVERIFY(failed.wait(3000));
    QCOMPARE(failed.first().first().toString(), QStringLiteral("The desktop stopped sharing the screen."));
    QCOMPARE(portal.state(), ScreenCastPortal::State::Off);
}

QTEST_GUILESS_MAIN(ScreenCastPortalTest)
#include "screencastportal_test.moc"
