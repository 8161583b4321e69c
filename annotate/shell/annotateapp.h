// The annotation program from start to end: the control window the display
// program talks to, the tray icon, the tray button, the board and the
// toolbar; board start, put away and the close paths.
#pragma once

#include "annotate/settings/notelhotkeys.h"
#include "annotate/settings/notelsettings.h"
#include "annotate/settings/settingsmodel.h"
#include "common/hotkeys/registry.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QActionGroup;
class QMenu;
class QSystemTrayIcon;

namespace mirovex {
namespace ui {
class ColorDialog;
}
namespace platform {
class KeyGrabber;
class ScreenCapture;
class SingleInstance;
class Stacking;
namespace link {
class Receiver;
struct Message;
}
} // namespace platform
} // namespace mirovex

namespace mirovex::annotate {

class AppBoardHooks;
class BoardCommands;
class PreviewSink;
class PreviewStandIn;
class Tfprev;
class SelectionActions;
class TfBoard;
class TfMenu;
class TFloat;
class TfAll;
class TfSettings;
class TfTisk;
class TSelectionMenu;
class TToolbarMenu;

// The control window: never shown; its window id is the address the
// display program sends to, marked with the annotation role.
class TStartForm : public QWidget {
    Q_OBJECT
public:
    TStartForm();
};

class AnnotateApp : public QObject {
    Q_OBJECT
public:
    // `displayId`: the display toolbar's id from the command line; `lock`
    // the held single-instance lock (null when none could be had).
    AnnotateApp(std::optional<std::uint32_t> displayId, platform::SingleInstance* lock);
    ~AnnotateApp() override;

    // The finishing step of start-up: the tray button, then board start.
    void finishStart();

    void boardStart();
    void putAway();
    // A click on the toolbar's grip: the toolbar goes to the tray button;
    // the drawing stays over the desktop unless "Hide Drawing on Toolbar
    // Minimize" is ticked.
    void minimizeFromGrip();
    // The toggle code: board start when the toolbar is hidden, else every
    // open window closes (dialogs rejected, innermost first) and then the
    // program is put away.
    void toggle();

    void closeFromToolbar();
    void closeFromTrayButton();
    void closeFromTray();
    void resetAllSettings();
    // How the program starts afresh after a reset: by default a new copy of
    // itself, and this one ends at once.
    void setRestarter(std::function<void(const QStringList& args)> restart) { restart_ = std::move(restart); }
    void openSettings();
    // The display the board covers (root coordinates); put away, the one
    // it would cover at the next board start.
    QRect workDisplay() const;

    // Windows the toggle code closes before putting away, in this order;
    // each entry hides its window without writing anything.
    void addDismisser(std::function<void()> dismiss) { dismissers_.push_back(std::move(dismiss)); }

    TStartForm& control() { return *control_; }
    TfBoard& board() { return *board_; }
    TfMenu& trayButton() { return *trayButton_; }
    TFloat& toolbar() { return *float_; }
    TfAll& toolPanel() { return *panel_; }
    TfSettings* settingsWindow() { return settingsWindow_.get(); }
    // The settings as they stand; change them through the model, which
    // every window follows.
    notel::Model& settings() { return settings_; }
    const notel::MainSettings& values() const { return settings_.get(); }
    bool hasTray() const { return tray_ != nullptr; }
    bool started() const { return started_; }
    // The window that had the focus when the tray menu opened.
    std::uint32_t focusBeforeMenu() const { return focusBeforeMenu_; }
    const notel::Hotkeys& hotkeys() const { return hotkeys_; }
    // Registers and writes the edited hotkeys; false when the file could not
    // be written.
    bool setHotkeys(const notel::Hotkeys& keys);
    hotkey::Status hotkeyStatus(int slot) const { return registry_->status(slot); }
    platform::KeyGrabber& grabber() { return *grabber_; }
    // The tool by its code, with the toolbar's steps (menus, hotkeys).
    void chooseTool(int code);
    SelectionActions& selectionActions() { return *actions_; }
    PreviewStandIn& preview() { return *preview_; }
    BoardCommands& commands() { return *commands_; }
    TfTisk& stamps() { return *stamps_; }
    TToolbarMenu& toolbarMenu() { return *toolbarMenu_; }
    TSelectionMenu& selectionMenu() { return *selectionMenu_; }
    Tfprev& previewWindow() { return *previewWindow_; }
    // The screen in `root` (root coordinates, clamped to the root), or a null
    // picture when it cannot be read.
    QImage captureRoot(const QRect& root);

    // The Stamps window; OK makes Stamp the tool.
    void openStamps();
    // Our windows back in the order of their levels (a window of another
    // program may have come over the toolbar).
    void restack();
    platform::Stacking& stacking() { return *stacking_; }

    // The one colour dialog of the program, custom colours included; its
    // state is kept in "color.cld", which the display program shares.
    ui::ColorDialog& colourDialog() { return *colourDialog_; }
    // The dialog opened on `initial`; the state is written after each choice.
    std::optional<QColor> chooseColour(const QColor& initial, QWidget* parent);

signals:
    void exitRequested();

private:
    void handshake(std::uint32_t displayId);
    void adopt(std::uint32_t displayId);
    void onLink(const platform::link::Message& message);
    void finishToggle();
    void makeTray();
    void makeMenus();
    void makeHotkeys();
    void hotkeyPressed(int slot);
    void endProgram();

    // First: every window of ours is stacked by its level from its first show.
    std::unique_ptr<platform::Stacking> stacking_;
    platform::SingleInstance* lock_;
    std::optional<std::uint32_t> displayId_;
    std::unique_ptr<TStartForm> control_;
    std::unique_ptr<platform::link::Receiver> receiver_;
    std::unique_ptr<TfBoard> board_;
    std::unique_ptr<AppBoardHooks> boardHooks_;
    std::unique_ptr<PreviewStandIn> preview_;
    std::unique_ptr<Tfprev> previewWindow_;
    std::unique_ptr<PreviewSink> previewSink_;
    std::unique_ptr<PreviewSink> sketchSink_;
    std::unique_ptr<SelectionActions> actions_;
    std::unique_ptr<BoardCommands> commands_;
    std::unique_ptr<TfTisk> stamps_;
    std::unique_ptr<TToolbarMenu> toolbarMenu_;
    std::unique_ptr<TSelectionMenu> selectionMenu_;
    std::unique_ptr<TfMenu> trayButton_;
    std::unique_ptr<TFloat> float_;
    std::unique_ptr<TfAll> panel_;
    std::unique_ptr<TfSettings> settingsWindow_;
    std::unique_ptr<QMenu> trayMenu_;
    std::unique_ptr<platform::ScreenCapture> capture_;
    std::unique_ptr<QSystemTrayIcon> tray_;
    std::unique_ptr<platform::KeyGrabber> grabber_;
    std::unique_ptr<hotkey::Registry> registry_;
    std::unique_ptr<ui::ColorDialog> colourDialog_;
    notel::Model settings_;
    notel::Hotkeys hotkeys_;
    std::vector<std::function<void()>> dismissers_;
    std::function<void(const QStringList&)> restart_;
    std::uint32_t focusBeforeMenu_ = 0;
    bool started_ = false;
    bool toolbarBeforeFreeze_ = false;
    bool toggling_ = false;
    bool ending_ = false;
};

// The process ends at once, as the quit code asks: nothing saved, nothing
// closed in order; only a picture still being written is finished first.
[[noreturn]] void quitAtOnce();

} // namespace mirovex::annotate
