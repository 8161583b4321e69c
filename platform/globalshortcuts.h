// Keys that reach the program whatever has the keyboard, on a Wayland
// desktop whose portal offers them (org.freedesktop.portal.GlobalShortcuts;
// in Debian 12 only KDE's). The desktop owns the keys: it may show its own
// dialog, and the presenter may change them in its settings.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>

class QDBusMessage;

namespace mirovex::platform {

class GlobalShortcutsPortal : public QObject {
    Q_OBJECT
public:
    struct Shortcut {
        QString id;          // handed back by activated()
        QString description; // shown by the desktop
        QString trigger;     // the key wished for, e.g. "Ctrl+Alt+F5"; empty for none
    };

    explicit GlobalShortcutsPortal(QObject* parent = nullptr);
    ~GlobalShortcutsPortal() override;

    // Asks the desktop for the keys; answers with bound() or unavailable().
    // Every call has a deadline of `callMs` (the desktop's dialog 5 minutes).
    void bind(const QList<Shortcut>& shortcuts, int callMs = 15000);
    bool isBound() const { return bound_; }

signals:
    void bound(int count);
    // No such portal, or it refused: the keys stay the X11 ones.
    void unavailable(const QString& why);
    void activated(const QString& id);

private slots:
    void onResponse(uint response, const QVariantMap& results);
    void onActivated(const QDBusMessage& message);

private:
    enum class Step { None, CreateSession, BindShortcuts };
    void request(Step step, const QString& method, const QList<QVariant>& arguments, const QString& token);
    void fail(const QString& why);
    QString newToken();

    QList<Shortcut> shortcuts_;
    QString session_;
    QString requestPath_;
    Step step_ = Step::None;
    bool bound_ = false;
    bool failed_ = false;
    int callMs_ = 15000;
    int tokenCounter_ = 0;
    QTimer deadline_;
};

} // namespace mirovex::platform
