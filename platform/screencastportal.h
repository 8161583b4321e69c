// The screen of a Wayland desktop, shared by the desktop itself through its
// screen-cast portal (org.freedesktop.portal.ScreenCast) and delivered as a
// PipeWire stream: the one way a program there may see the screen.
//
// The first start shows the desktop's own share dialog; the portal's
// restore token, kept by the owner, lets later starts go without it (a
// token the desktop no longer takes brings the dialog once more, and a new
// token). Every call to the portal has a deadline, so a portal that hangs
// ends the start with a message instead of waiting for ever.
#pragma once

#include "platform/pipewirestream.h"

#include <QObject>
#include <QRect>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class QDBusMessage;

namespace mirovex::platform {

// Which desktop underneath the capture talks to.
enum class CaptureBackend {
    X11,    // the X server's root, through MIT-SHM
    Portal, // a Wayland desktop's screen-cast portal
};
// The back end for this session: the portal in a Wayland session
// (WAYLAND_DISPLAY or XDG_SESSION_TYPE=wayland), else X11. `forced` 1 picks
// X11 and 2 the portal whatever the session (rescue and tests).
CaptureBackend chooseCaptureBackend(int forced);

class ScreenCastPortal : public QObject {
    Q_OBJECT
public:
    explicit ScreenCastPortal(QObject* parent = nullptr);
    ~ScreenCastPortal() override;

    // Where the restore token is read from and written to.
    void setTokenStore(std::function<QString()> load, std::function<void(const QString&)> save);
    // How long the desktop may take to answer a call (the share dialog
    // excepted, which waits for the presenter up to `dialogMs`).
    void setTimeouts(int callMs, int dialogMs);

    enum class State { Off, Asking, Streaming };
    State state() const { return state_; }

    // Asks the desktop for a display's picture (a window's where `window`
    // and the portal offers it). Answers with streaming() or failed().
    void start(bool window = false);
    // Closes the portal session and the stream; says nothing.
    void stop();

    PipeWireStream& stream() { return stream_; }
    // Where the stream's picture lies on the desktop (the portal's
    // position and size of the stream); empty before streaming().
    QRect place() const { return place_; }
    // The pointer on the desktop, from the stream's cursor data.
    bool pointer(QPoint* at) const;

signals:
    void streaming();
    // The start failed or the sharing ended (refused dialog, no portal, the
    // presenter stopped sharing from the desktop); the session is off.
    void failed(const QString& message);

private slots:
    void onResponse(uint response, const QVariantMap& results);
    void onSessionClosed();

private:
    enum class Step { None, CreateSession, SelectSources, Start };
    // Sends a call with the deadline; errors end the start with a message
    // (`refusal`, when given, for any error but a missing or silent portal).
    void call(const QDBusMessage& message, std::function<void(const QDBusMessage&)> onReply,
              const QString& refusal = {});
    void request(Step step, const QString& method, const QList<QVariant>& arguments, const QString& token);
    void readProperties();
    void createSession();
    void selectSources();
    void startCast();
    void openRemote(const QVariantMap& results);
    void fail(const QString& message);
    QString newToken();

    QString sessionHandle_;
    QString requestPath_;
    Step step_ = Step::None;
    State state_ = State::Off;
    bool window_ = false;
    uint version_ = 0;
    uint sourceTypes_ = 0;
    uint cursorModes_ = 0;
    quint64 generation_ = 0; // replies of an earlier start are ignored
    int tokenCounter_ = 0;
    int callMs_ = 15000;
    int dialogMs_ = 300000;
    QTimer deadline_;
    QRect place_;
    std::function<QString()> loadToken_;
    std::function<void(const QString&)> saveToken_;
    PipeWireStream stream_;
};

} // namespace mirovex::platform
