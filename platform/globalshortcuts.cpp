/*
 * Binds global shortcuts through the desktop portal over the session bus as a chain of
 * asynchronous steps. A Properties.Get probes that the GlobalShortcuts interface exists,
 * CreateSession opens a session, and BindShortcuts hands over the keys. The answer to each step
 * arrives as a Response signal on a request object whose path is predicted from the bus name and a
 * token. One request is in flight at a time, tracked by step_ and a single deadline timer, and
 * fail() reports the first error once, after which responses do nothing. Activated signals are
 * passed on only for this object's session after binding.
 */
#include "platform/globalshortcuts.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QRandomGenerator>

#include <cstdio>

namespace {
// One shortcut as the portal takes it: (sa{sv}).
struct PortalShortcut {
    QString id;
    QVariantMap props;
};
} // namespace

// Lets QVariant::fromValue hold a PortalShortcut and lets qdbus_cast produce one.
Q_DECLARE_METATYPE(PortalShortcut)

namespace {
// Marshals one shortcut as the D-Bus struct (sa{sv}); these operators must be visible where
// qDBusRegisterMetaType is instantiated.
QDBusArgument& operator<<(QDBusArgument& arg, const PortalShortcut& s)
{
    arg.beginStructure();
    arg << s.id << s.props;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, PortalShortcut& s)
{
    arg.beginStructure();
    arg >> s.id >> s.props;
    arg.endStructure();
    return arg;
}
} // namespace

namespace mirovex::platform {

namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
// Applies to the BindShortcuts step only, during which the desktop may show its own dialog and
// wait for the user.
constexpr int kDialogMs = 300000;
} // namespace

GlobalShortcutsPortal::GlobalShortcutsPortal(QObject* parent) : QObject(parent)
{
    // Registration has to come before any shortcut list is marshalled in bind() or onResponse().
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    deadline_.setSingleShot(true);
    // Expiry of the timer covering the request in flight is reported like any other failure.
    connect(&deadline_, &QTimer::timeout, this, [this] { fail(QStringLiteral("the desktop did not answer in time")); });
}

GlobalShortcutsPortal::~GlobalShortcutsPortal()
{
    // A session exists only once CreateSession has answered. It is closed with an asynchronous
    // call so that destruction does not wait on the reply.
    if (!session_.isEmpty()) {
        QDBusMessage m = QDBusMessage::createMethodCall(kService, session_, QStringLiteral("org.freedesktop.portal.Session"),
                                                        QStringLiteral("Close"));
        QDBusConnection::sessionBus().asyncCall(m, callMs_);
    }
}

QString GlobalShortcutsPortal::newToken()
{
    // A random number plus a counter keep tokens distinct across calls and instances, using only
    // letters, digits and underscores so the token can appear in an object path.
    return QStringLiteral("mirovexkeys%1_%2").arg(QRandomGenerator::global()->generate()).arg(++tokenCounter_);
}

void GlobalShortcutsPortal::bind(const QList<Shortcut>& shortcuts, int callMs)
{
    shortcuts_ = shortcuts;
    callMs_ = callMs;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        fail(QStringLiteral("there is no session bus"));
        return;
    }
    QDBusMessage m = QDBusMessage::createMethodCall(kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                    QStringLiteral("Get"));
    // Only the success of reading the interface's version matters; the value itself is not used.
    m << kInterface << QStringLiteral("version");
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(m, callMs_), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        if (watcher->isError()) {
            fail(QStringLiteral("the desktop offers no global shortcuts"));
            return;
        }
        // Activated is subscribed before any session exists; onActivated drops signals that arrive
        // before binding or belong to another session.
        if (!QDBusConnection::sessionBus().connect(kService, kPath, kInterface, QStringLiteral("Activated"), this,
                                                   SLOT(onActivated(QDBusMessage))))
            std::fprintf(stderr, "Mirovex: cannot listen for the desktop's shortcuts\n");
        QVariantMap options;
        const QString token = newToken();
        // The handle_token sets the request path that request() listens on, so the same token is
        // passed to both.
        options.insert(QStringLiteral("handle_token"), token);
        options.insert(QStringLiteral("session_handle_token"), newToken());
        // KDE's portal binds only what CreateSession already named.
        QList<PortalShortcut> list;
        for (const Shortcut& s : shortcuts_) {
            QVariantMap props{{QStringLiteral("description"), s.description}};
            if (!s.trigger.isEmpty())
                props.insert(QStringLiteral("preferred_trigger"), s.trigger);
            list.append({s.id, props});
        }
        options.insert(QStringLiteral("shortcuts"), QVariant::fromValue(list));
        request(Step::CreateSession, QStringLiteral("CreateSession"), {options}, token);
    });
}

void GlobalShortcutsPortal::request(Step step, const QString& method, const QList<QVariant>& arguments,
                                    const QString& token)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The request path uses the unique bus name without its leading colon and with dots turned
    // into underscores: ":1.42" with token T gives .../request/1_42/T.
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    requestPath_ = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    // The Response subscription is made before the call is sent, so a quick answer is not missed.
    bus.connect(kService, requestPath_, kRequest, QStringLiteral("Response"), this, SLOT(onResponse(uint, QVariantMap)));
    step_ = step;
    // Each step restarts the deadline, and only BindShortcuts gets the long dialog wait.
    deadline_.start(step == Step::BindShortcuts ? kDialogMs : callMs_);
    QDBusMessage m = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    m.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(m, callMs_), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        // An error reply to the call itself ends the chain. A successful reply only returns the
        // request handle, and the real answer comes later as Response.
        if (watcher->isError())
            fail(watcher->error().message());
    });
}

void GlobalShortcutsPortal::onResponse(uint response, const QVariantMap& results)
{
    // Unsubscribing first means each request path is listened on for its one Response only.
    QDBusConnection::sessionBus().disconnect(kService, requestPath_, kRequest, QStringLiteral("Response"), this,
                                             SLOT(onResponse(uint, QVariantMap)));
    deadline_.stop();
    const Step step = step_;
    step_ = Step::None;
    // After a failure, including a step that timed out, a late Response only clears the step.
    if (failed_)
        return;
    // Under the portal's request protocol a nonzero code means the user cancelled or the request
    // ended otherwise, and both count as a refusal.
    if (response != 0) {
        fail(QStringLiteral("the desktop refused the shortcuts"));
        return;
    }
    if (step == Step::CreateSession) {
        session_ = results.value(QStringLiteral("session_handle")).toString();
        if (session_.isEmpty()) {
            fail(QStringLiteral("the desktop opened no session"));
            return;
        }
        QList<PortalShortcut> list;
        for (const Shortcut& s : shortcuts_) {
            QVariantMap props{{QStringLiteral("description"), s.description}};
            if (!s.trigger.isEmpty())
                props.insert(QStringLiteral("preferred_trigger"), s.trigger);
            list.append({s.id, props});
        }
        const QString token = newToken();
        request(Step::BindShortcuts, QStringLiteral("BindShortcuts"),
                {QVariant::fromValue(QDBusObjectPath(session_)), QVariant::fromValue(list), QString(),
                 QVariantMap{{QStringLiteral("handle_token"), token}}},
                token);
    } else if (step == Step::BindShortcuts) {
        bound_ = true;
        // The count reported is how many shortcuts the desktop says it bound, which may be fewer
        // than were asked for.
        const QList<PortalShortcut> got =
            qdbus_cast<QList<PortalShortcut>>(results.value(QStringLiteral("shortcuts")));
        emit bound(int(got.size()));
    }
}

void GlobalShortcutsPortal::onActivated(const QDBusMessage& message)
{
    // (o session, s id, t timestamp, a{sv} options)
    const QList<QVariant> args = message.arguments();
    // Signals that arrive before binding, carry too few arguments or belong to another session are
    // dropped.
    if (!bound_ || args.size() < 2 || args.at(0).value<QDBusObjectPath>().path() != session_)
        return;
    emit activated(args.at(1).toString());
}

void GlobalShortcutsPortal::fail(const QString& why)
{
    // Only the first failure is signalled, and later calls return at once.
    if (failed_)
        return;
    failed_ = true;
    deadline_.stop();
    emit unavailable(why);
}

} // namespace mirovex::platform
