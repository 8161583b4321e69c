/*
 * Drives the desktop portal's screen-cast handshake on the session bus as a chain of asynchronous
 * steps. start() reads the ScreenCast properties; after that, CreateSession, SelectSources and
 * Start each go through request(). Each answer arrives as a Response signal, and onResponse()
 * launches the next step from it. After Start, openRemote() takes the stream's node and place,
 * asks for the PipeWire remote and opens stream_ on it. Every method call goes through call(),
 * which turns bus errors into fail(). stop() ends a run, fail() calls it, and generation_ lets
 * replies from an earlier run be dropped, while deadline_ bounds each step and the wait for the
 * first frame.
 */
#include "platform/screencastportal.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <QRandomGenerator>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace mirovex::platform {

namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kScreenCast = QStringLiteral("org.freedesktop.portal.ScreenCast");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString kSession = QStringLiteral("org.freedesktop.portal.Session");

// Bit values for source types and cursor modes; the properties read in readProperties() are masks
// made of these.
constexpr uint kMonitor = 1, kWindow = 2;
constexpr uint kCursorHidden = 1, kCursorMetadata = 4;
constexpr uint kPersistUntilRevoked = 2;

QString notShared(const QString& why)
{
    return why.isEmpty() ? QStringLiteral("The desktop did not share the screen.")
                         : QStringLiteral("The desktop did not share the screen: %1").arg(why);
}

// A pair of integers the portal sends as a structure.
QPoint pairOf(const QVariant& v)
{
    // Anything not marshalled as a D-Bus structure gives 0,0.
    if (!v.canConvert<QDBusArgument>())
        return {};
    const QDBusArgument arg = v.value<QDBusArgument>();
    int a = 0, b = 0;
    arg.beginStructure();
    arg >> a >> b;
    arg.endStructure();
    return {a, b};
}
} // namespace

// A forced value of 1 picks X11 and 2 picks the portal. Any other value decides by the session: a
// wayland session type or a set WAYLAND_DISPLAY picks the portal.
CaptureBackend chooseCaptureBackend(int forced)
{
    if (forced == 1)
        return CaptureBackend::X11;
    if (forced == 2)
        return CaptureBackend::Portal;
    const bool wayland = qgetenv("XDG_SESSION_TYPE") == "wayland" || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    return wayland ? CaptureBackend::Portal : CaptureBackend::X11;
}

ScreenCastPortal::ScreenCastPortal(QObject* parent) : QObject(parent)
{
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] { fail(notShared(QStringLiteral("it did not answer in time."))); });
    // The stream's own reason goes only to stderr; only while Streaming does the end of the stream
    // become a failure.
    connect(&stream_, &PipeWireStream::ended, this, [this](const QString& why) {
        std::fprintf(stderr, "Mirovex: %s\n", qPrintable(why));
        if (state_ == State::Streaming)
            fail(QStringLiteral("The desktop stopped sharing the screen."));
    });
    // Any frame, the first one included, cancels the deadline started when the stream opened.
    connect(&stream_, &PipeWireStream::frameArrived, this, [this] { deadline_.stop(); });
}

ScreenCastPortal::~ScreenCastPortal() { stop(); }

void ScreenCastPortal::setTokenStore(std::function<QString()> load, std::function<void(const QString&)> save)
{
    loadToken_ = std::move(load);
    saveToken_ = std::move(save);
}

void ScreenCastPortal::setTimeouts(int callMs, int dialogMs)
{
    callMs_ = callMs;
    dialogMs_ = dialogMs;
}

bool ScreenCastPortal::pointer(QPoint* at) const
{
    QPoint p;
    // The stream reports the pointer in its picture's pixels, and adding the place's top-left
    // converts it to root coordinates, e.g. 100,50 on a stream placed at 1920,0 gives 2020,50.
    if (state_ != State::Streaming || !stream_.pointer(&p))
        return false;
    *at = p + place_.topLeft();
    return true;
}

QString ScreenCastPortal::newToken()
{
    // The counter makes every token of this run differ from the others; the tokens become part of
    // the request paths the portal uses.
    return QStringLiteral("mirovex%1_%2").arg(QRandomGenerator::global()->generate()).arg(++tokenCounter_);
}

void ScreenCastPortal::start(bool window)
{
    // Tears down any earlier run first, which also increments generation_, so that run's pending
    // replies are ignored.
    stop();
    window_ = window;
    state_ = State::Asking;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        fail(notShared(QStringLiteral("there is no session bus.")));
        return;
    }
    readProperties();
}

// Sends the message asynchronously with the callMs_ timeout and runs onReply on success. Errors
// become fail(): a missing portal service, a timeout, an unknown method or interface, and any
// error when a refusal text is given each get their own wording. Other errors pass the bus's own
// message on.
void ScreenCastPortal::call(const QDBusMessage& message, std::function<void(const QDBusMessage&)> onReply,
                            const QString& refusal)
{
    // Captured so that a reply arriving after stop() or a new start() is dropped.
    const quint64 generation = generation_;
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message, callMs_), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, generation, onReply, refusal] {
        // The watcher is scheduled for deletion in every case, stale replies included.
        watcher->deleteLater();
        if (generation != generation_)
            return;
        const QDBusMessage reply = watcher->reply();
        if (reply.type() == QDBusMessage::ErrorMessage) {
            const QString name = reply.errorName();
            if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
                name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
                fail(notShared(QStringLiteral("this desktop has no screen-sharing portal.")));
            else if (name == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
                     name == QLatin1String("org.freedesktop.DBus.Error.Timeout"))
                fail(notShared(QStringLiteral("it did not answer in time.")));
            else if (!refusal.isEmpty() || name == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod") ||
                     name == QLatin1String("org.freedesktop.DBus.Error.UnknownInterface"))
                fail(notShared(refusal.isEmpty() ? QStringLiteral("its portal offers no screen sharing.") : refusal));
            else
                fail(notShared(reply.errorMessage()));
            return;
        }
        onReply(reply);
    });
}

void ScreenCastPortal::readProperties()
{
    QDBusMessage m = QDBusMessage::createMethodCall(kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                    QStringLiteral("GetAll"));
    m << kScreenCast;
    call(m, [this](const QDBusMessage& reply) {
        // A reply without a version reads as version 0 and ends the run here.
        const QVariantMap props = qdbus_cast<QVariantMap>(reply.arguments().value(0));
        version_ = props.value(QStringLiteral("version")).toUInt();
        sourceTypes_ = props.value(QStringLiteral("AvailableSourceTypes")).toUInt();
        cursorModes_ = props.value(QStringLiteral("AvailableCursorModes")).toUInt();
        if (version_ == 0) {
            fail(notShared(QStringLiteral("its portal offers no screen sharing.")));
            return;
        }
        createSession();
    }, QStringLiteral("its portal offers no screen sharing."));
}

void ScreenCastPortal::request(Step step, const QString& method, const QList<QVariant>& arguments, const QString& token)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The answer comes as a signal on a path made of our name and the
    // token: listened for before asking, so it cannot be missed.
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    requestPath_ = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    bus.connect(kService, requestPath_, kRequest, QStringLiteral("Response"), this,
                SLOT(onResponse(uint, QVariantMap)));
    step_ = step;
    QDBusMessage m = QDBusMessage::createMethodCall(kService, kPath, kScreenCast, method);
    m.setArguments(arguments);
    // The share dialog waits for the presenter; everything else is quick.
    deadline_.start(step == Step::Start ? dialogMs_ : callMs_);
    // The direct reply itself is not used, only its errors through call(); the answer that matters
    // comes as Response.
    call(m, [](const QDBusMessage&) {});
}

void ScreenCastPortal::createSession()
{
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), newToken());
    options.insert(QStringLiteral("session_handle_token"), newToken());
    request(Step::CreateSession, QStringLiteral("CreateSession"), {options},
            options.value(QStringLiteral("handle_token")).toString());
}

void ScreenCastPortal::selectSources()
{
    QVariantMap options;
    const QString token = newToken();
    options.insert(QStringLiteral("handle_token"), token);
    // A window is asked for only when one was requested and the portal offers that type; otherwise
    // a monitor.
    options.insert(QStringLiteral("types"), (window_ && (sourceTypes_ & kWindow)) ? kWindow : kMonitor);
    options.insert(QStringLiteral("multiple"), false);
    // Our own cursor is drawn over the picture: the desktop's is left out,
    // and its position comes with the frames where the portal can tell it.
    if (cursorModes_ & kCursorMetadata)
        options.insert(QStringLiteral("cursor_mode"), kCursorMetadata);
    else if (cursorModes_ & kCursorHidden)
        options.insert(QStringLiteral("cursor_mode"), kCursorHidden);
    // Only from version 4 on are the persist mode and the saved restore token sent.
    if (version_ >= 4) {
        options.insert(QStringLiteral("persist_mode"), kPersistUntilRevoked);
        const QString saved = loadToken_ ? loadToken_() : QString();
        if (!saved.isEmpty())
            options.insert(QStringLiteral("restore_token"), saved);
    }
    request(Step::SelectSources, QStringLiteral("SelectSources"),
            {QVariant::fromValue(QDBusObjectPath(sessionHandle_)), options}, token);
}

void ScreenCastPortal::startCast()
{
    QVariantMap options;
    const QString token = newToken();
    options.insert(QStringLiteral("handle_token"), token);
    request(Step::Start, QStringLiteral("Start"),
            {QVariant::fromValue(QDBusObjectPath(sessionHandle_)), QString(), options}, token);
}

void ScreenCastPortal::onResponse(uint response, const QVariantMap& results)
{
    // Each request's signal is listened to only once, so it is disconnected first, whatever the
    // answer is.
    QDBusConnection::sessionBus().disconnect(kService, requestPath_, kRequest, QStringLiteral("Response"), this,
                                             SLOT(onResponse(uint, QVariantMap)));
    deadline_.stop();
    const Step step = step_;
    step_ = Step::None;
    // An answer after stop(), or with no step pending, is ignored.
    if (state_ != State::Asking || step == Step::None)
        return;
    if (response != 0) {
        // 1: the presenter cancelled the dialog; 2: the desktop refused.
        fail(notShared({}));
        return;
    }
    switch (step) {
    case Step::CreateSession:
        sessionHandle_ = results.value(QStringLiteral("session_handle")).toString();
        if (sessionHandle_.isEmpty()) {
            fail(notShared(QStringLiteral("the desktop opened no session.")));
            return;
        }
        // From here on, a Closed signal for this session ends the cast, whatever the step.
        QDBusConnection::sessionBus().connect(kService, sessionHandle_, kSession, QStringLiteral("Closed"), this,
                                              SLOT(onSessionClosed()));
        selectSources();
        break;
    case Step::SelectSources:
        startCast();
        break;
    case Step::Start:
        openRemote(results);
        break;
    case Step::None:
        break;
    }
}

void ScreenCastPortal::openRemote(const QVariantMap& results)
{
    // A restore token sent by the portal is handed to the store, for the next run's SelectSources.
    const QString token = results.value(QStringLiteral("restore_token")).toString();
    if (!token.isEmpty() && saveToken_)
        saveToken_(token);
    quint32 node = 0;
    QRect place;
    // streams is an array of (node id, properties). Only the first entry is used, since one source
    // was asked for with multiple set to false; its position and size become place_.
    if (results.value(QStringLiteral("streams")).canConvert<QDBusArgument>()) {
        const QDBusArgument arg = results.value(QStringLiteral("streams")).value<QDBusArgument>();
        arg.beginArray();
        while (!arg.atEnd()) {
            quint32 id = 0;
            QVariantMap props;
            arg.beginStructure();
            arg >> id >> props;
            arg.endStructure();
            if (node == 0) {
                node = id;
                // A missing position or size reads as 0,0.
                place = QRect(pairOf(props.value(QStringLiteral("position"))),
                              QSize(pairOf(props.value(QStringLiteral("size"))).x(),
                                    pairOf(props.value(QStringLiteral("size"))).y()));
            }
        }
        arg.endArray();
    }
    if (node == 0) {
        fail(notShared(QStringLiteral("the desktop sent no stream.")));
        return;
    }
    place_ = place;
    QDBusMessage m = QDBusMessage::createMethodCall(kService, kPath, kScreenCast, QStringLiteral("OpenPipeWireRemote"));
    m << QVariant::fromValue(QDBusObjectPath(sessionHandle_)) << QVariantMap();
    call(m, [this, node](const QDBusMessage& reply) {
        const auto fd = reply.arguments().value(0).value<QDBusUnixFileDescriptor>();
        // The descriptor in the message is closed with it: the stream gets
        // a copy of its own.
        const int own = fd.isValid() ? fcntl(fd.fileDescriptor(), F_DUPFD_CLOEXEC, 3) : -1;
        if (own < 0) {
            fail(notShared(QStringLiteral("the desktop handed over no stream.")));
            return;
        }
        if (!stream_.open(own, node)) {
            fail(notShared(stream_.error()));
            return;
        }
        state_ = State::Streaming;
        // The first picture must come within the deadline.
        deadline_.start(callMs_);
        emit streaming();
    });
}

void ScreenCastPortal::onSessionClosed()
{
    // A Closed signal in any state but Off fails the run, during the handshake as well.
    if (state_ != State::Off)
        fail(QStringLiteral("The desktop stopped sharing the screen."));
}

void ScreenCastPortal::fail(const QString& message)
{
    // Once Off, fail() does nothing, so each run reports a failure at most once and never after
    // stop().
    if (state_ == State::Off)
        return;
    stop();
    std::fprintf(stderr, "Mirovex: %s\n", qPrintable(message));
    emit failed(message);
}

void ScreenCastPortal::stop()
{
    // Makes every pending call() reply stale.
    ++generation_;
    deadline_.stop();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!requestPath_.isEmpty())
        bus.disconnect(kService, requestPath_, kRequest, QStringLiteral("Response"), this,
                       SLOT(onResponse(uint, QVariantMap)));
    requestPath_.clear();
    step_ = Step::None;
    stream_.close();
    if (!sessionHandle_.isEmpty()) {
        bus.disconnect(kService, sessionHandle_, kSession, QStringLiteral("Closed"), this, SLOT(onSessionClosed()));
        // Nobody waits for the answer.
        QDBusMessage m = QDBusMessage::createMethodCall(kService, sessionHandle_, kSession, QStringLiteral("Close"));
        // Sent without waiting. The handle is cleared right away, so a later stop() sends no
        // second Close.
        bus.asyncCall(m, callMs_);
        sessionHandle_.clear();
    }
    place_ = QRect();
    state_ = State::Off;
}

} // namespace mirovex::platform
