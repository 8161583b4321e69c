// The hotkey slots bound through a stand-in global-shortcuts portal on a
// private bus: the shortcuts go with CreateSession too (KDE's portal binds
// only those), the desktop's key press arrives as the slot's name, and a
// desktop without the portal, or one that refuses, says so without waiting.

#include "platform/globalshortcuts.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using mirovex::platform::GlobalShortcutsPortal;

struct Bound {
    QString id;
    QVariantMap props;
};
Q_DECLARE_METATYPE(Bound)
QDBusArgument& operator<<(QDBusArgument& arg, const Bound& b)
{
    // The field order id then props gives the portal's (sa{sv}) shortcut struct; operator>> must
    // read in the same order.
    arg.beginStructure();
    arg << b.id << b.props;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, Bound& b)
{
    arg.beginStructure();
    arg >> b.id >> b.props;
    arg.endStructure();
    return arg;
}

namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

class FakeShortcuts : public QDBusVirtualObject {
public:
    FakeShortcuts(QDBusConnection bus, bool refuse) : bus_(bus), refuse_(refuse) {}
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& m, const QDBusConnection& connection) override
    {
        // Every property read is answered with 1u inside a QDBusVariant, since Properties.Get
        // replies with a variant.
        if (m.member() == QLatin1String("Get")) {
            connection.send(m.createReply(QVariant::fromValue(QDBusVariant(1u))));
            return true;
        }
        // The options map is the last argument of both CreateSession and BindShortcuts.
        const QVariantMap options = qdbus_cast<QVariantMap>(m.arguments().last());
        // The request path follows the portal convention: the caller's unique name without its
        // colon, dots made underscores (":1.42" becomes "1_42"), then the client's handle_token.
        QString sender = m.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString request = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                    .arg(sender, options.value(QStringLiteral("handle_token")).toString());
        // The handle is returned before any Response, so the client can subscribe to that path
        // first.
        connection.send(m.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QVariantMap results;
        uint response = 0;
        if (m.member() == QLatin1String("CreateSession")) {
            // Recorded so the test can check that the shortcuts also travel with CreateSession.
            created = qdbus_cast<QList<Bound>>(options.value(QStringLiteral("shortcuts")));
            session = QStringLiteral("/org/freedesktop/portal/desktop/session/%1/%2")
                          .arg(sender, options.value(QStringLiteral("session_handle_token")).toString());
            results.insert(QStringLiteral("session_handle"), session);
        } else if (m.member() == QLatin1String("BindShortcuts")) {
            // BindShortcuts takes the session handle first, so the shortcut list is argument 1.
            bound = qdbus_cast<QList<Bound>>(m.arguments().at(1));
            // A non-zero response tells the client the binding was not granted.
            if (refuse_)
                response = 2;
            else
                results.insert(QStringLiteral("shortcuts"), QVariant::fromValue(bound));
        }
        QDBusMessage signal = QDBusMessage::createSignal(request, QStringLiteral("org.freedesktop.portal.Request"),
                                                         QStringLiteral("Response"));
        signal << response << results;
        // The 10 ms delay lets the call's reply go out first. The signal goes on the stored bus,
        // captured by value, because the handler's connection reference does not outlive this
        // call.
        QTimer::singleShot(10, [bus = bus_, signal] { bus.send(signal); });
        return true;
    }
    void press(const QString& id, const QString& inSession)
    {
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("Activated"));
        // Activated carries the session handle, the shortcut id, a timestamp and an empty options
        // map.
        signal << QVariant::fromValue(QDBusObjectPath(inSession)) << id << qulonglong(1) << QVariantMap();
        bus_.send(signal);
    }

    QList<Bound> created, bound;
    QString session;

private:
    QDBusConnection bus_;
    bool refuse_;
};

struct Desktop {
    QDBusConnection bus;
    std::unique_ptr<FakeShortcuts> portal;
    explicit Desktop(bool refuse)
        : bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("desktop")))
    {
        portal = std::make_unique<FakeShortcuts>(bus, refuse);
        bus.registerVirtualObject(kPath, portal.get(), QDBusConnection::SubPath);
        bus.registerService(kService);
    }
    ~Desktop()
    {
        // Releasing the name and the object tree lets the next test build a fresh Desktop.
        bus.unregisterService(kService);
        bus.unregisterObject(kPath, QDBusConnection::UnregisterTree);
        QDBusConnection::disconnectFromBus(QStringLiteral("desktop"));
    }
};

// The second slot has no preferred trigger, so it must arrive without that key.
const QList<GlobalShortcutsPortal::Shortcut> kSlots{
    {QStringLiteral("run-stop"), QStringLiteral("Run/Stop"), QStringLiteral("Ctrl+Alt+F5")},
    {QStringLiteral("desktop"), QStringLiteral("Desktop"), QString()},
};
} // namespace

class GlobalShortcutsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Both registrations are needed before qdbus_cast can unpack QList<Bound> in the fake.
        qDBusRegisterMetaType<Bound>();
        qDBusRegisterMetaType<QList<Bound>>();
    }

    void keysArriveAsSlotNames()
    {
        Desktop desktop(false);
        GlobalShortcutsPortal keys;
        QSignalSpy bound(&keys, &GlobalShortcutsPortal::bound);
        QSignalSpy activated(&keys, &GlobalShortcutsPortal::activated);
        keys.bind(kSlots, 2000);
        QVERIFY(bound.wait(5000));
        // The bound signal carries the number of slots bound, here both.
        QCOMPARE(bound.first().first().toInt(), 2);
        for (const QList<Bound>* list : {&desktop.portal->created, &desktop.portal->bound}) {
            QCOMPARE(list->size(), 2);
            QCOMPARE(list->at(0).id, QStringLiteral("run-stop"));
            QCOMPARE(list->at(0).props.value(QStringLiteral("preferred_trigger")).toString(), QStringLiteral("Ctrl+Alt+F5"));
            QVERIFY(!list->at(1).props.contains(QStringLiteral("preferred_trigger")));
        }
        // Another program's session: not ours.
        desktop.portal->press(QStringLiteral("desktop"), QStringLiteral("/org/freedesktop/portal/desktop/session/x/other"));
        desktop.portal->press(QStringLiteral("run-stop"), desktop.portal->session);
        QVERIFY(activated.wait(3000));
        // The extra 100 ms gives a wrongly forwarded press from the other session time to show up
        // as a second activation.
        QTest::qWait(100);
        QCOMPARE(activated.count(), 1);
        QCOMPARE(activated.first().first().toString(), QStringLiteral("run-stop"));
    }

    void noPortalOrRefused()
    {
        // -1 runs with no portal on the bus at all; 1 runs with a portal that refuses
        // BindShortcuts.
        for (const int refuse : {-1, 1}) {
            std::unique_ptr<Desktop> desktop;
            if (refuse >= 0)
                desktop = std::make_unique<Desktop>(true);
            GlobalShortcutsPortal keys;
            QSignalSpy unavailable(&keys, &GlobalShortcutsPortal::unavailable);
            QSignalSpy bound(&keys, &GlobalShortcutsPortal::bound);
            keys.bind(kSlots, 1000);
            QVERIFY(unavailable.wait(5000));
            QVERIFY(bound.isEmpty());
            QVERIFY(!keys.isBound());
        }
    }
};

QTEST_GUILESS_MAIN(GlobalShortcutsTest)
#include "globalshortcuts_test.moc"
