// The tray icon and its control menu: every command of the program,
// reachable while the toolbar is hidden. Items the toolbar also has are the
// toolbar's own actions, so enabling and check marks follow. Where the
// desktop has no tray, a small window carries the same menu, so the program
// is never out of reach.
#pragma once

#include "platform/pointerlock.h"

#include <QObject>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace mirovex {

class MirrorController;
class TMainForm;

class TrayMenu : public QObject {
    Q_OBJECT
public:
    TrayMenu(MirrorController& controller, TMainForm& toolbar);
    ~TrayMenu() override;

    QMenu* menu() const { return menu_.get(); }
    bool hasTray() const { return tray_ != nullptr; }
    // The icon in the tray, or the small window where there is none.
    void show();
    // The icon's hint (several lines allowed).
    void setHint(const QString& hint);
    QString hint() const;
    // The icon shows whether mirroring runs.
    bool showsRunning() const { return showsRunning_; }

    // An item by its caption (the text before a shortcut), in the menu or
    // its submenus; null when there is none.
    QAction* item(const QString& caption) const;
    // Everything the menu does before it opens (tests call it directly).
    void prepare();

    // The hotkeys' keys beside the items that have one.
    void showShortcutTexts();

    // "Preview" follows this window's visibility.
    void followPreview(QWidget& window);

    // "Lock the Mouse on Primary Display".
    void setMouseLocked(bool on);
    bool mouseLocked() const;
    const platform::PointerLock& pointerLock() const { return lock_; }
    // The displays changed: the lock is built anew around the primary.
    void displaysChanged();

    // How "Select Display Options" and "Change Display Options" start the
    // desktop's program (true: started); the platform's by default.
    void setDisplaySettingsOpener(std::function<bool(bool select)> open) { openDisplaySettings_ = std::move(open); }

signals:
    void quitRequested();
    void controlPanelRequested();
    void scrollTextRequested();
    void slideshowContinueRequested();
    void slideshowOpenRequested();
    void slideshowMakeRequested();
    void drawRequested();

private:
    void build();
    void displaySettings(bool select);
    void toggleAutoHide(bool on);

    MirrorController& controller_;
    TMainForm& toolbar_;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> tray_;
    std::unique_ptr<QWidget> fallback_;
    QString hint_;
    bool showsRunning_ = false;
    platform::PointerLock lock_;
    QAction* lockItem_ = nullptr;
    QAction* showBar_ = nullptr;
    QAction* nextDisplay_ = nullptr;
    QAction* autoHide_ = nullptr;
    QAction* startup_ = nullptr;
    std::function<bool(bool)> openDisplaySettings_;
};

} // namespace mirovex
