#include "annotate/shell/annotateapp.h"

#include "common/picture/numberedsave.h"

#include "annotate/board/board.h"
#include "annotate/commands/boardcommands.h"
#include "annotate/commands/hotkeycommands.h"
#include "annotate/commands/menus.h"
#include "annotate/stamps/stampswindow.h"
#include "annotate/board/cutoutframe.h"
#include "annotate/board/placement.h"
#include "annotate/board/selectionactions.h"
#include "annotate/panel/tfall.h"
#include "annotate/panel/tfpicker.h"
#include "annotate/preview/preview.h"
#include "annotate/settings/toolholders.h"
#include "annotate/shell/floatbar.h"
#include "annotate/shell/settingswindow.h"
#include "annotate/shell/traybutton.h"
#include "annotate/shell/windowstacking.h"
#include "annotate/board/passthrough.h"
#include "common/settings/settingsfile.h"
#include "common/settings/settingsfolder.h"
#include "common/settings/settingsreset.h"
#include "common/ui/colordialog.h"
#include "common/ui/dialogs.h"
#include "platform/clipboardhandover.h"
#include "platform/desktopstate.h"
#include "platform/hotkeys.h"
#include "platform/link.h"
#include "platform/monitors.h"
#include "platform/screencapture.h"
#include "platform/singleinstance.h"
#include "platform/stacking.h"
#include "platform/windowstate.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QPainter>
#include <QPrintDialog>
#include <QWindow>

#include <cstdio>
#include <unistd.h>

namespace mirovex::annotate {

namespace link = platform::link;

namespace {

// The preview window shows what the board hands over; the stand-in keeps a
// record of it.
class RecordingSink : public PreviewSink {
public:
    RecordingSink(PreviewStandIn& record, Tfprev& window) : record_(record), window_(window) {}
    void showPicture(const QImage& picture) override
    {
        record_.showPicture(picture);
        window_.showPicture(picture);
    }

private:
    PreviewStandIn& record_;
    Tfprev& window_;
};

// A sink that hands the picture to a function.
class FunctionSink : public PreviewSink {
public:
    explicit FunctionSink(std::function<void(const QImage&)> show) : show_(std::move(show)) {}
    void showPicture(const QImage& picture) override { show_(picture); }

private:
    std::function<void(const QImage&)> show_;
};

// Printer, paper and orientation for the next print on the program's one
// printer; nothing prints.
void printerSetup()
{
    QPrintDialog dialog(&programPrinter());
    dialog.setWindowTitle(QStringLiteral("Printer Setup"));
    ui::runModal(dialog);
}

// Calls `hidden` whenever the watched window hides.
class HideWatch : public QObject {
public:
    HideWatch(QObject* parent, std::function<void()> hidden) : QObject(parent), hidden_(std::move(hidden)) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            hidden_();
        return false;
    }

private:
    std::function<void()> hidden_;
};

void deleteGraphic() { QFile::remove(settingsPath(notel::kGraphicFile)); }

QString colourDialogPath() { return settingsPath(QStringLiteral("color.cld")); }

QIcon trayIcon()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0xF0, 0xF0, 0xF0));
    p.setPen(QColor(0x60, 0x60, 0x60));
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 5, 5);
    p.setPen(QPen(QColor(0x20, 0x60, 0xC0), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9, 23), QPointF(23, 9));
    p.end();
    return QIcon(pm);
}
} // namespace

// What the board asks of the windows around it. The tool panel, the
// toolbar's move and the menus come with their own windows.
class AppBoardHooks : public BoardHooks {
public:
    explicit AppBoardHooks(AnnotateApp& app) : app_(app) {}
    void toolbarToFront() override { app_.toolbar().showFully(); }
    void captureStarts() override
    {
        // Hidden, not only transparent: without a compositor a window's
        // opacity changes nothing on the screen.
        toolbarWasShown_ = app_.toolbar().isVisible();
        app_.toolbar().hide();
    }
    void captureEnds() override
    {
        if (toolbarWasShown_)
            app_.toolbar().show();
    }
    void stampsWindow() override { app_.openStamps(); }
    void selectionMenu(QPoint global) override { app_.selectionMenu().popup(global); }
    void rightClick(QPoint global) override
    {
        // "Show Main Menu" brings the toolbar to the pointer; otherwise the
        // tool panel opens there.
        if (app_.values().rbmb) {
            TFloat& bar = app_.toolbar();
            bar.move(toolbarAtPointer(global, app_.board().geometry(), bar.size()));
            bar.showFully();
        } else {
            app_.toolPanel().showAtPointer(global);
        }
    }
    void leftPressed() override
    {
        app_.toolbar().pressedOnBoard();
        app_.toolPanel().hidePanel();
    }
    void keepToolbarAbove() override { app_.restack(); }

private:
    AnnotateApp& app_;
    bool toolbarWasShown_ = false;
};

// A copy on the clipboard is ours to give: a running clipboard manager may
// take it before we go, within a second.
void handClipboardOver()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || !clipboard->ownsClipboard())
        return;
    const QImage picture = clipboard->image();
    if (picture.isNull())
        return;
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG", 90))
        return;
    platform::handClipboardToManager(png, 1000);
}

void quitAtOnce()
{
    // A quick save the presenter asked for is theirs: it lands whole.
    picture::waitForNumberedSaves();
    handClipboardOver();
    std::fflush(nullptr);
    ::_exit(0);
}

TStartForm::TStartForm() : QWidget(nullptr, Qt::Tool)
{
    setObjectName(QStringLiteral("TStartForm"));
    setWindowTitle(QStringLiteral("Mirovex"));
    // A native window that is never shown: the link's address.
    setAttribute(Qt::WA_DontShowOnScreen);
    winId();
    link::setRole(std::uint32_t(winId()), link::Role::AnnotationControl);
}

AnnotateApp::AnnotateApp(std::optional<std::uint32_t> displayId, platform::SingleInstance* lock)
    : stacking_(stackByLevels()), lock_(lock)
{
    control_ = std::make_unique<TStartForm>();
    receiver_ = link::receive(
        [this](const link::Message& message) { onLink(message); },
        [](const link::Message& message) {
            if (link::annotationAction(message) != link::Action::Quit)
                return false;
            // Acknowledged already; the display program now waits for our
            // windows to go.
            static bool quitting = false;
            if (!quitting) {
                quitting = true;
                quitAtOnce();
            }
            return true;
        });
    if (displayId)
        handshake(*displayId);
    if (lock_)
        lock_->publishWindow(std::uint32_t(control_->winId()));

    settingsFolder();
    setSettingsFailureNotice([](const QString& folder, const QString& reason) {
        ui::Message m;
        m.caption = notel::kCaption;
        m.text = QStringLiteral("The settings could not be saved in %1: %2\n\nSettings changed now are used until "
                                "the program closes.")
                     .arg(folder, reason);
        m.icon = QMessageBox::Warning;
        ui::ask(m);
    });
    settings_.replace(notel::loadSettings(notel::pathB()));
    makeHotkeys();
    colourDialog_ = std::make_unique<ui::ColorDialog>(QStringLiteral("ColorDialog"));
    colourDialog_->load(colourDialogPath()); // missing or damaged: the dialog's defaults

    board_ = std::make_unique<TfBoard>();
    board_->model().holders() = notel::loadHolders(settingsFolder());
    // The board draws with the held grid and "Curved Lines", and again
    // whenever they change, wherever that happens.
    const auto boardFollows = [this](notel::Aspect a) {
        if (a == notel::Aspect::Curved)
            board_->model().curved = values().curved;
        else if (a == notel::Aspect::Grid)
            board_->setGridCells(QSize(values().mrezaX, values().mrezaY), toolPixel(values().mrezaBarva));
    };
    boardFollows(notel::Aspect::Curved);
    boardFollows(notel::Aspect::Grid);
    connect(&settings_, &notel::Model::changed, this, boardFollows);
    board_->captureScreen = [this](const QRect& root) { return captureRoot(root); };
    boardHooks_ = std::make_unique<AppBoardHooks>(*this);
    board_->setHooks(boardHooks_.get());
    trayButton_ = std::make_unique<TfMenu>();
    trayButton_->placeFromSettings();
    float_ = std::make_unique<TFloat>(*board_, settings_);
    // The toolbar belongs to the board: it stays above it.
    float_->winId();
    float_->windowHandle()->setTransientParent(board_->windowHandle());
    settingsWindow_ = std::make_unique<TfSettings>(*this);
    addDismisser([this] { settingsWindow_->dismiss(); });
    addDismisser([this] { board_->cancelText(); });
    addDismisser([this] { board_->cutOutFrame().dismiss(); });
    preview_ = std::make_unique<PreviewStandIn>();
    actions_ = std::make_unique<SelectionActions>(settings_, notel::pathB(), *preview_);
    // Export Sketch's picture: kept by the stand-in, shown by the preview
    // with its "BackGround Color".
    sketchSink_ = std::make_unique<FunctionSink>([this](const QImage& sketch) {
        preview_->showPicture(sketch);
        if (previewWindow_)
            previewWindow_->showSketch(sketch);
    });
    commands_ = std::make_unique<BoardCommands>(*board_, settings_.get(), *sketchSink_, notel::pathA());
    commands_->chooseColour = [this](const QColor& initial) { return chooseColour(initial, board_.get()); };
    commands_->showToolbar = [this](bool on) {
        // Back as it was: a toolbar the presenter had put away stays away.
        if (!on) {
            toolbarBeforeFreeze_ = float_->isVisible();
            float_->hide();
        } else if (toolbarBeforeFreeze_) {
            float_->show();
        }
    };
    stamps_ = std::make_unique<TfTisk>(settings_.stampValues(), notel::pathB());
    stamps_->chooseColour = [this](const QColor& initial) { return chooseColour(initial, stamps_.get()); };
    board_->currentStamp = [this] { return stamps_->stamp(); };
    board_->sequenceStampPlaced = [this] { stamps_->advance(); };
    // The Stamps window closes first, its sequence dialogs with it.
    dismissers_.insert(dismissers_.begin(), [this] { stamps_->dismiss(); });
    actions_->openQuickSaveSettings = [this] { settingsWindow_->open(TfSettings::SelectedArea); };
    previewWindow_ = std::make_unique<Tfprev>(*actions_, settingsFolder(), board_.get());
    previewWindow_->chooseColour = [this](const QColor& c, QWidget* parent) { return chooseColour(c, parent); };
    previewWindow_->desktopMode = [this] { chooseTool(DesktopTool); };
    previewWindow_->openQuickSaveSettings = [this] { settingsWindow_->open(TfSettings::SelectedArea); };
    previewSink_ = std::make_unique<RecordingSink>(*preview_, *previewWindow_);
    actions_->setPreview(*previewSink_);
    commands_->emptyPreviewUndo = [this] { previewWindow_->clearUndo(); };
    previewWindow_->printerSetup = [] { printerSetup(); };
    addDismisser([this] { previewWindow_->dismiss(); });
    // The preview's name field follows the quick-save settings.
    settingsWindow_->installEventFilter(new HideWatch(this, [this] { previewWindow_->refreshName(); }));
    board_->wholeScreenChosen = [this] { return values().fullDesk == 1; };
    board_->focusBeforeMenu = [this] { return focusBeforeMenu_; };
    connect(board_.get(), &TfBoard::areaSelected, actions_.get(), &SelectionActions::selected);
    connect(board_.get(), &TfBoard::screenCaptured, actions_.get(), &SelectionActions::capturedScreen);

    connect(trayButton_.get(), &TfMenu::clicked, this, [this] { boardStart(); });
    connect(trayButton_.get(), &TfMenu::doubleClicked, this, [this] { boardStart(); });
    connect(trayButton_.get(), &TfMenu::draggedAway, this, [this] { board_->hide(); });
    connect(trayButton_.get(), &TfMenu::putAwayRequested, this, &AnnotateApp::putAway);
    connect(trayButton_.get(), &TfMenu::closeRequested, this, &AnnotateApp::closeFromTrayButton);
    // Desktop mode is left for the tool drawn with before: before the tray
    // button's menu opens, and for a page, which is drawn on.
    const auto leaveDesktop = [this] { float_->leaveDesktop(); };
    connect(trayButton_.get(), &TfMenu::menuOpening, this, leaveDesktop);
    commands_->leaveDesktop = leaveDesktop;
    connect(float_.get(), &TFloat::putAwayRequested, this, &AnnotateApp::putAway);
    connect(float_.get(), &TFloat::gripClicked, this, &AnnotateApp::minimizeFromGrip);
    connect(float_.get(), &TFloat::closeRequested, this, &AnnotateApp::closeFromToolbar);
    connect(float_.get(), &TFloat::settingsRequested, this, &AnnotateApp::openSettings);
    panel_ = std::make_unique<TfAll>(*board_, *float_, settings_);
    panel_->winId();
    panel_->windowHandle()->setTransientParent(board_->windowHandle());
    panel_->colourDialog = [this](const QColor& initial) { return chooseColour(initial, nullptr); };
    panel_->picker().readRoot = [this](const QRect& root) { return captureRoot(root); };
    panel_->picker().winId();
    panel_->picker().windowHandle()->setTransientParent(board_->windowHandle());
    float_->togglePanel = [this](int offset) { panel_->toggleBeside(offset); };
    float_->hidePanel = [this] { panel_->hidePanel(); };
    float_->panelFollow = [this] { panel_->follow(); };
    float_->panelAtStoredPlace = [this] { panel_->showAtStoredPlace(); };
    float_->panelShown = [this] { return panel_->isVisible(); };
    float_->toolChanged = [this](int) { panel_->showTool(); };
    float_->cornerStart = [this] { boardStart(); };
    float_->restack = [this] { restack(); };
    if (auto* passThrough = qobject_cast<TPassThrough*>(board_->passThrough()))
        passThrough->restack = [this] { restack(); };
    float_->strip().winId();
    float_->strip().windowHandle()->setTransientParent(board_->windowHandle());
    // The toolbar's layout follows the settings window: waiting while it is
    // open, rebuilt from its buttons on "OK".
    connect(settingsWindow_.get(), &TfSettings::opened, this, [this] {
        if (float_->isVisible())
            float_->showFully();
        float_->setColumnEnabled(false);
    });
    connect(settingsWindow_.get(), &TfSettings::closed, this, [this] {
        float_->setColumnEnabled(true);
        float_->rebuild(notel::loadButtons(notel::pathC()));
    });
    addDismisser([this] { panel_->hidePanel(); });
    addDismisser([this] { panel_->picker().close(); });
    addDismisser([this] { float_->strip().hide(); });
    makeMenus();
    // The toolbar's buttons open the menus and run the board's commands.
    float_->settingsMenu = [this](QPoint global) { toolbarMenu_->popup(global); };
    float_->selectionMenu = [this](QPoint global) { selectionMenu_->popup(global); };
    float_->stampsWindow = [this] { openStamps(); };
    float_->textDialog = [this] { board_->textSettings(); };
    float_->clearAll = [this] { commands_->clearAll(); };
    float_->undo = [this] { commands_->undo(); };
    float_->drawOnce = [this](bool on) { commands_->setDrawOnce(on); };
    commands_->hideStrip = [this] { float_->strip().hide(); };
    commands_->hidePanel = [this] { panel_->hidePanel(); };
    panel_->clearButton()->setEnabled(true);
    connect(panel_->clearButton(), &QAbstractButton::clicked, this, [this] { commands_->clearAll(); });
    makeTray();
}

AnnotateApp::~AnnotateApp() = default;

QImage AnnotateApp::captureRoot(const QRect& root)
{
    if (!capture_)
        capture_ = std::make_unique<platform::ScreenCapture>();
    if (!capture_->ok())
        return {};
    // Only the part on the root can be read; the rest stays black.
    const QRect onRoot = root.intersected(QRect(QPoint(0, 0), capture_->rootSize()));
    QImage out(root.size(), QImage::Format_RGB32);
    out.fill(Qt::black);
    if (onRoot.isEmpty() || capture_->capture(onRoot, false) != platform::ScreenCapture::Result::Ok)
        return onRoot.isEmpty() ? out : QImage();
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(onRoot.topLeft() - root.topLeft(), capture_->frame(onRoot.size()));
    return out;
}

void AnnotateApp::openStamps()
{
    if (ui::busy())
        return;
    // The strip would lie over the window's symbols.
    float_->strip().hide();
    if (stamps_->choose())
        chooseTool(StampTool);
}

void AnnotateApp::chooseTool(int code) { float_->selectTool(code); }

void AnnotateApp::restack() { stacking_->restack(); }

void AnnotateApp::makeMenus()
{
    MenuHooks hooks;
    hooks.openSettings = [this] { openSettings(); };
    hooks.hideStripAndPanel = [this] {
        float_->strip().hide();
        panel_->hidePanel();
    };
    hooks.autoHideNotice = [this] { float_->autoHideNotice(); };
    hooks.openQuickSaveSettings = [this] { settingsWindow_->open(TfSettings::SelectedArea); };
    hooks.putAway = [this] { putAway(); };
    hooks.closeProgram = [this] { closeFromToolbar(); };
    hooks.hotkeyText = [this](const char* slot) {
        const int i = notel::hotkeySlot(slot);
        return i < 0 ? QString() : hotkey::toText(hotkeys_.keys[std::size_t(i)]).replace(QStringLiteral("None"), QString());
    };
    hooks.sequenceChosen = [this] { return stamps_->sequenceChosen(); };
    hooks.restartSequence = [this] { stamps_->restartSequence(); };
    // Never waited for: until the answer is in, the item stays hidden.
    hooks.mailAvailable = [this] { return actions_->mail().known().value_or(false); };
    hooks.quickSaveFolderExists = [this] { return actions_->quickSaveFolderExists(); };
    hooks.printerSetup = [] { printerSetup(); };
    toolbarMenu_ = std::make_unique<TToolbarMenu>(*board_, *commands_, settings_, notel::pathB(), hooks);
    toolbarMenu_->setTitle(QStringLiteral("Settings"));
    // The preview window shows the sketch.
    toolbarMenu_->exportSketchItem()->setVisible(true);
    toolbarMenu_->exportSketchItem()->setEnabled(true);
    selectionMenu_ = std::make_unique<TSelectionMenu>(settings_, notel::pathB(), hooks);
    selectionMenu_->setTitle(QStringLiteral("Select Area"));
    connect(&actions_->mail(), &MailProgram::answered, selectionMenu_.get(), &TSelectionMenu::refresh);
}


std::optional<QColor> AnnotateApp::chooseColour(const QColor& initial, QWidget* parent)
{
    colourDialog_->setColor(initial);
    const std::optional<QColor> chosen = colourDialog_->choose(parent);
    // Losing the custom colours costs nothing worth a message.
    if (chosen)
        colourDialog_->save(colourDialogPath());
    return chosen;
}

void AnnotateApp::handshake(std::uint32_t displayId)
{
    // Only a window that says it is the display toolbar hears from us: X
    // reuses ids, and a foreign window must get nothing.
    if (link::send(displayId, link::Role::DisplayToolbar, link::Kind::Handshake, std::uint32_t(control_->winId())) ==
        link::SendResult::Acked)
        displayId_ = displayId;
}

void AnnotateApp::adopt(std::uint32_t displayId)
{
    // A second copy was started with the display program's id: that program
    // lost track of us, so we tell it where we are.
    handshake(displayId);
    if (float_->isVisible()) {
        board_->raise();
        restack();
    }
}

void AnnotateApp::onLink(const link::Message& message)
{
    switch (link::annotationAction(message)) {
    case link::Action::Toggle:
        toggle();
        break;
    case link::Action::Adopt:
        adopt(message.value);
        break;
    case link::Action::Quit: // taken at once, in the filter
    case link::Action::Store:
    case link::Action::None:
        break;
    }
}

void AnnotateApp::makeTray()
{
    trayMenu_ = std::make_unique<QMenu>();
    QAction* reset = trayMenu_->addAction(QStringLiteral("Reset All Settings"), this, &AnnotateApp::resetAllSettings);
    reset->setVisible(false);
    trayMenu_->addAction(QStringLiteral("Close Vidizizu"), this, &AnnotateApp::closeFromTray);
    connect(trayMenu_.get(), &QMenu::aboutToShow, this, [this] { focusBeforeMenu_ = platform::activeWindow(); });
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    tray_ = std::make_unique<QSystemTrayIcon>(trayIcon());
    tray_->setToolTip(notel::kCaption);
    tray_->setContextMenu(trayMenu_.get());
    connect(tray_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r != QSystemTrayIcon::Trigger)
            return;
        boardStart();
        if (float_->isVisible())
            restack();
    });
    tray_->show();
}

void AnnotateApp::makeHotkeys()
{
    grabber_ = std::make_unique<platform::KeyGrabber>();
    registry_ = std::make_unique<hotkey::Registry>(*grabber_);
    // Only slots whose command exists take their key from other programs.
    for (int i = 0; i < notel::kHotkeySlots; ++i) {
        const auto command = hotkeyCommand(i);
        registry_->addSlot(command.has_value());
    }
    hotkeys_ = notel::loadHotkeys(notel::hotkeyPath());
    registry_->setKeys({hotkeys_.keys.begin(), hotkeys_.keys.end()});
    connect(grabber_.get(), &platform::KeyGrabber::pressed, this, [this](const hotkey::Shortcut& key, bool repeat) {
        if (repeat)
            return;
        if (const auto slot = registry_->slotFor(key))
            hotkeyPressed(*slot);
    });
    connect(grabber_.get(), &platform::KeyGrabber::keyboardChanged, this, [this] { registry_->regrabAll(); });
}

bool AnnotateApp::setHotkeys(const notel::Hotkeys& keys)
{
    hotkeys_ = keys;
    registry_->setKeys({hotkeys_.keys.begin(), hotkeys_.keys.end()});
    return notel::saveHotkeys(notel::hotkeyPath(), hotkeys_);
}

void AnnotateApp::hotkeyPressed(int slot)
{
    const auto command = hotkeyCommand(slot);
    // A dialog is open: commands wait until it is answered.
    // A collapsed or faded toolbar is still there for the presenter; only
    // one put away is not.
    if (!command || !hotkeyActs(*command, !float_->isPutAway(), ui::busy() || commands_->freezing()))
        return;
    HotkeyTarget t;
    t.tool = [this] { return board_->tool(); };
    t.chooseTool = [this](int code) { chooseTool(code); };
    t.openStamps = [this] { openStamps(); };
    t.clearAll = [this] { commands_->clearAll(); };
    t.undo = [this] { commands_->undo(); };
    t.toggleDrawOnce = [this] { commands_->setDrawOnce(!commands_->drawOnce()); };
    t.showToolbar = [this] {
        boardStart();
        restack();
    };
    t.toggleGrid = [this] { board_->setGrid(!board_->grid()); };
    t.openSettings = [this] { openSettings(); };
    t.toggleFreeze = [this] {
        // Put away, the board comes back first: a frozen page nobody sees
        // would only surprise later.
        if (float_->isPutAway())
            boardStart();
        commands_->toggleFreeze();
    };
    runHotkey(*command, t);
}

void AnnotateApp::finishStart()
{
    trayButton_->show();
    platform::keepOffTaskbar(trayButton_->windowHandle());
    boardStart();
    started_ = true;
}

void AnnotateApp::boardStart()
{
    if (float_->isVisible() || float_->collapsed()) {
        float_->showFully();
        board_->raise();
        restack();
        return;
    }
    const QList<QRect> displays = platform::displayFrames();
    const QRect button(trayButton_->framePos(), trayButton_->size());
    // The board takes the whole display the tray button is on, wherever that
    // display lies, also for a click on the tray button.
    const QRect display = boardDisplay(button, displays);
    float_->moveToFrame(button.topLeft());
    board_->showOver(platform::desktopFrame().toRoot(display));
    float_->showUnrolling();
    platform::keepOffTaskbar(float_->windowHandle());
    trayButton_->hide();
    board_->activateWindow();
    board_->setFocus();
}

void AnnotateApp::putAway()
{
    panel_->hidePanel();
    float_->putAway();
    board_->hide();
    trayButton_->moveToFrame(float_->framePos());
    // Without a tray the tray button is the only way back: it stays.
    if (!tray_) {
        trayButton_->show();
        trayButton_->raise();
    } else {
        trayButton_->hide();
    }
}

void AnnotateApp::minimizeFromGrip()
{
    // Desktop mode first, so that the next board start comes back to it.
    // A page (blank or frozen) has no desktop to show through: it goes.
    const bool page = board_->model().pageMode();
    if (!page && board_->isVisible() && !board_->desktopMode())
        chooseTool(DesktopTool);
    board_->resetZoom();
    if (values().clearOn != 0 || page) {
        putAway();
    } else {
        // The drawing stays over the desktop, every click reaching the
        // programs below it; only the toolbar and the panel go.
        panel_->hidePanel();
        float_->putAway();
    }
    // The tray button takes the toolbar's place: one click brings it back.
    trayButton_->moveToFrame(float_->framePos());
    trayButton_->show();
    trayButton_->raise();
}

void AnnotateApp::toggle()
{
    if (float_->isPutAway()) {
        boardStart();
        return;
    }
    if (toggling_)
        return;
    toggling_ = true;
    // Open dialogs are answered "Cancel", innermost first; their loops
    // unwind before anything is put away.
    QWidget* last = nullptr;
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (modal == last)
            break;
        last = modal;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
    for (const auto& dismiss : dismissers_)
        dismiss();
    finishToggle();
}

void AnnotateApp::finishToggle()
{
    if (ui::busy() || QApplication::activeModalWidget()) {
        QTimer::singleShot(10, this, &AnnotateApp::finishToggle);
        return;
    }
    toggling_ = false;
    putAway();
}

void AnnotateApp::endProgram()
{
    if (ending_)
        return;
    ending_ = true;
    actions_->waitForWrites();
    previewWindow_->settle();
    handClipboardOver();
    deleteGraphic();
    board_->allowClose();
    trayButton_->allowClose();
    float_->allowClose();
    emit exitRequested();
}

void AnnotateApp::closeFromToolbar()
{
    notel::saveMainSettings(notel::pathB(), values());
    const QPoint at = float_->framePos();
    SettingsEdit(notel::pathA())
        .set(notel::a::menuSx, at.x())
        .set(notel::a::menuTop, at.y())
        .set(notel::a::clearOn, values().clearOn != 0)
        .commit();
    endProgram();
}

void AnnotateApp::closeFromTrayButton()
{
    const QPoint at = trayButton_->framePos();
    SettingsEdit(notel::pathA()).set(notel::a::menuSx, at.x()).set(notel::a::menuTop, at.y()).commit();
    endProgram();
}

void AnnotateApp::closeFromTray() { endProgram(); }

QRect AnnotateApp::workDisplay() const
{
    if (board_->isVisible())
        return board_->geometry();
    const QRect button(trayButton_->framePos(), trayButton_->size());
    return platform::desktopFrame().toRoot(boardDisplay(button, platform::displayFrames()));
}

void AnnotateApp::openSettings()
{
    settingsWindow_->open();
}

void AnnotateApp::resetAllSettings()
{
    ui::Message question;
    question.caption = notel::kCaption;
    question.text = QStringLiteral("Do you want to reset all settings in Mirovex - Vidizizu? \n\nThis will delete all "
                                   "settings files, and Mirovex - Vidizizu will close.");
    question.icon = QMessageBox::Warning;
    question.buttons = QMessageBox::Yes | QMessageBox::No;
    question.defaultButton = QMessageBox::No;
    if (ui::ask(question) != QMessageBox::Yes)
        return;
    if (!removeSettingsFiles(settingsFolder())) {
        ui::Message failed;
        failed.caption = notel::kCaption;
        failed.text = QStringLiteral("Some settings files in %1 could not be deleted.").arg(settingsFolder());
        failed.icon = QMessageBox::Warning;
        ui::ask(failed);
    }
    // The fresh copy takes the lock and, while the display program still
    // answers as itself, the link.
    if (lock_)
        lock_->release();
    QStringList args;
    if (displayId_ && link::hasRole(*displayId_, link::Role::DisplayToolbar))
        args << QString::number(*displayId_);
    if (restart_) {
        restart_(args);
        return;
    }
    QProcess::startDetached(QCoreApplication::applicationFilePath(), args);
    quitAtOnce();
}

} // namespace mirovex::annotate
