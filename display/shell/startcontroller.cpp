#include "display/shell/startcontroller.h"

#include "display/capture/capturewindow.h"
#include "display/grid/gridwindow.h"
#include "platform/foreignwindows.h"
#include "platform/globalshortcuts.h"
#include "display/scrolltext/scrollset.h"
#include "common/ui/colordialog.h"
#include "display/editor/drawlink.h"
#include "display/editor/drawwindow.h"
#include "display/shell/annotationlink.h"
#include "display/shell/controlpanel.h"

#include "display/selection/areaselection.h"
#include "display/selection/areageometry.h"
#include "display/editor/progset.h"
#include "display/settings/hotkeyslots.h"
#include "platform/autostart.h"
#include "platform/desktopstate.h"
#include "display/shell/hotkeyeditor.h"
#include "display/shell/hotkeyservice.h"
#include "display/content/imagewindow.h"
#include "display/shell/mainform.h"
#include "display/settings/mirovexsettings.h"
#include "display/engine/mirrorcontroller.h"
#include "display/engine/targetwindow.h"
#include "platform/monitors.h"
#include "display/settings/reset.h"
#include "common/settings/settingsfolder.h"
#include "platform/singleinstance.h"
#include "platform/stacking.h"
#include "display/shell/splash.h"
#include "platform/termination.h"
#include "display/shell/toolbarlogic.h"
#include "display/shell/traymenu.h"
#include "display/shell/windowstacking.h"
#include "display/slideshow/slideshow.h"
#include "common/ui/dialogs.h"
#include "display/selection/windowpicker.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace mirovex {

namespace {
// The auto-start choices as "AutoStartMirror" stores them.
enum AutoStart { None = 0, Desktop = 1, PartOfDesktop = 2, Clipboard = 3, Slideshow = 4, Fokus = 5 };
} // namespace

hints::Environment currentEnvironment(bool trayAvailable)
{
    hints::Environment env;
    env.wayland = qgetenv("XDG_SESSION_TYPE") == "wayland" || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    env.compositor = platform::compositorRunning();
    env.tray = trayAvailable;
    return env;
}

namespace {
// The settings files only this program writes; held in memory while it runs.
QStringList heldFiles()
{
    return {settings::kMainFile, hotkeys::kHotkeyFile, area::kAreaFile, editor::kProgsetFile};
}
} // namespace

StartController::StartController(platform::SingleInstance* lock, TSplashScreen* splash)
    : lock_(lock), splash_(splash), stacking_(stackByLevels())
{
    settingsFolder(); // made before anything reads or writes in it
    // Only this program writes these files: it runs on what they held at
    // start and on its own changes since. A reset the presenter declines to
    // restart from does not pull the settings from under the open windows,
    // and the save at exit writes them all again.
    for (const QString& name : heldFiles())
        holdInMemory(settingsPath(name));
    setSettingsFailureNotice([](const QString& folder, const QString& reason) {
        ui::Message m;
        m.text = QStringLiteral("Mirovex could not save its settings in %1: %2\n\nSettings changed now are kept "
                                "until Mirovex closes, which tries once more to save them.")
                     .arg(QDir::toNativeSeparators(folder), reason);
        m.icon = QMessageBox::Warning;
        ui::ask(m);
    });
    mirror_ = std::make_unique<MirrorController>();
    // Told after the event that stopped capture has been handled: the
    // message box must not run inside a D-Bus answer or a frame.
    connect(mirror_.get(), &MirrorController::captureFailed, this, [](const QString& why) {
        QTimer::singleShot(0, [why] {
            ui::Message m;
            m.text = why;
            m.icon = QMessageBox::Warning;
            ui::ask(m);
        });
    });
    toolbar_ = std::make_unique<TMainForm>(*mirror_);
    progress(2);
    image_ = std::make_unique<TFslika>([this] {
        // What the audience sees: the target window while it is up (also
        // when it is a window on the presenter's own display), else the
        // target display.
        const TFmonitor& t = mirror_->target();
        if (t.isVisible())
            return QRect(t.mapToGlobal(QPoint(0, 0)), t.size());
        return platform::displayRootAt(SettingsFile(settings::mainFilePath()).read(settings::key::selectMonitor));
    });
    toolbar_->setImageWindow(*image_);
    progress(3);
    progress(4); // the target window came with the mirror
    area_ = std::make_unique<AreaSelection>(*mirror_);
    area_->setShellHider([this, shown = false](bool hide) mutable {
        if (hide) {
            shown = toolbar_->isVisible();
            toolbar_->hide();
            if (panel_)
                panel_->putAway();
        } else {
            if (shown)
                toolbar_->show();
            if (panel_)
                panel_->bringBack();
        }
    });
    toolbar_->setAreaSelection(*area_);
    // While the marking darkens, the image window is brought to the front.
    connect(area_.get(), &AreaSelection::markingShown, this, [this](area::MarkMode shown) {
        if (shown == area::MarkMode::Dim && image_->isVisible())
            image_->raise();
    });
    capture_ = std::make_unique<TFsave>(*mirror_);
    capture_->setHomeDisplay([this] { return toolbarDisplay(); });
    // The toolbar's one colour dialog, which every colour choice shares.
    colours_ = std::make_unique<ui::ColorDialog>(QStringLiteral("ColorDialog1"));
    scrollText_ = std::make_unique<Tfscrolset>(*mirror_, *colours_, Tfscrolset::Hooks{
        .toggleTarget = [this] {
            QAction* item = toolbar_->action(QStringLiteral("Show Target Display"));
            item->setChecked(mirror_->target().isVisible());
            item->trigger();
        },
        .closed = [this] { toolbar_->setBringToFrontAllowed(!panelShown()); },
        .toolbarDisplay = [this] { return toolbarDisplay(); },
        // From every entry point: the slideshow editor closes through its
        // own prompt (an unsaved list asks first), the window picker and
        // the control panel go.
        .opening = [this] {
            if (slideshow_ && !slideshow_->closeEditor())
                return false;
            TFselectWindow::hideOpen();
            if (panel_ && panel_->isVisible())
                panel_->close();
            return true;
        },
    });
    progress(6);
    slideshow_ = std::make_unique<slides::Slideshow>(*mirror_);
    slideshow_->setToolbarCentre([this] { return toolbar_->geometry().center(); });
    slideshow_->setFrontAllowed([this](bool on) { toolbar_->setBringToFrontAllowed(on && !panelShown()); });
    area_->setBeforeChoosing([this] { slideshow_->closeEditor(); });
    progress(8);
    foreignWindows_ = platform::x11ForeignWindows();
    grid_ = std::make_unique<TfGrid>(*foreignWindows_);
    if (QAction* a = toolbar_->action(QStringLiteral("Window Management"))) {
        a->setEnabled(true);
        connect(a, &QAction::triggered, grid_.get(), &TfGrid::open);
    }
    tray_ = std::make_unique<TrayMenu>(*mirror_, *toolbar_);
    tray_->followPreview(*image_);
    annotation_ = std::make_unique<AnnotationLink>(*toolbar_);
    // From a menu the board waits for the menu to close, or it would come
    // up under it; a timer, so frames and hotkeys go on meanwhile.
    annotateDelay_ = new QTimer(this);
    annotateDelay_->setSingleShot(true);
    annotateDelay_->setInterval(500);
    connect(annotateDelay_, &QTimer::timeout, annotation_.get(), &AnnotationLink::vidizizu);
    connect(toolbar_->action(QStringLiteral("Vidizizu")), &QAction::triggered, annotateDelay_, qOverload<>(&QTimer::start));
    toolbar_->setStopAll([this] { stopAll(); });
    toolbar_->setTrayHintSink([this](const QString& hint) { tray_->setHint(hint); });
    makeHotkeys();
    toolbar_->setKeySource([this] { return hotkeys_->keys(); });
    // New keys show in the menus at once.
    connect(hotkeys_.get(), &HotkeyService::statusChanged, this, [this] {
        toolbar_->showShortcutTexts();
        tray_->showShortcutTexts();
    });
    tray_->showShortcutTexts();
    progress(TSplashScreen::kSteps + 3);

    if (lock_)
        lock_->publishWindow(std::uint32_t(toolbar_->winId()));
    raiseWatch_ = platform::watchRaiseRequests([this](std::uint32_t command) {
        // 0 is a plain second start; otherwise one more than a slot's index.
        if (command == 0 || command > std::uint32_t(hotkeys::kSlotCount)) {
            comeForward();
            return;
        }
        runCommand(QLatin1String(hotkeys::slotTable()[command - 1].command));
    });

    connect(tray_.get(), &TrayMenu::quitRequested, this, &StartController::exitOrderly);
    capture_->setHotkeyArmer([this](const QString& text, bool arm) {
        if (!arm) {
            hotkeys_->setCaptureKey(QString(), {});
            return QString();
        }
        // Suspended: a field is recording keys; the key is taken once it ends.
        const hotkey::Status status = hotkeys_->setCaptureKey(text, [this] { capture_->captureNow(); });
        if (status == hotkey::Status::Registered || status == hotkey::Status::Suspended)
            return QString();
        const QString why = hotkeys_->captureProblem();
        // Nothing armed stays behind a refusal.
        hotkeys_->setCaptureKey(QString(), {});
        return why;
    });
    capture_->setKeyboard(hotkeys_->keyboard());
    connect(tray_.get(), &TrayMenu::slideshowContinueRequested, slideshow_.get(), &slides::Slideshow::continueLastSession);
    connect(tray_.get(), &TrayMenu::slideshowOpenRequested, slideshow_.get(), &slides::Slideshow::openSlideshow);
    connect(tray_.get(), &TrayMenu::slideshowMakeRequested, slideshow_.get(), &slides::Slideshow::makeSlideshow);
    connect(tray_.get(), &TrayMenu::scrollTextRequested, scrollText_.get(), &Tfscrolset::open);
    draw_ = std::make_unique<editor::DrawLink>(*mirror_, *colours_, editor::DrawLink::Hooks{
        .frontAllowed = [this](bool on) { toolbar_->setBringToFrontAllowed(on); },
        .closeMarkings = [this] { area_->marking().unmark(); },
        .homeDisplay = [this] { return toolbarDisplay(); },
    });
    connect(tray_.get(), &TrayMenu::drawRequested, this, &StartController::showEditor);
    // Last: it calls every window made before it.
    panel_ = std::make_unique<TFoptions>(*this);
    connect(tray_.get(), &TrayMenu::controlPanelRequested, panel_.get(), &TFoptions::open);
    if (QAction* a = toolbar_->action(QStringLiteral("Control Panel"))) {
        a->setEnabled(true);
        connect(a, &QAction::triggered, panel_.get(), &TFoptions::toggle);
    }
    if (QAction* a = toolbar_->action(QStringLiteral("Set Cursor"))) {
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, [this] { panel_->openOn(TFoptions::Page::View); });
    }
    termination_ = new platform::TerminationWatch(this);
    connect(termination_, &platform::TerminationWatch::terminationRequested, this, &StartController::exitOrderly);

    // Displays that come and go move the target window; a list read before
    // the change is never used after it.
    for (const auto signal : {&QGuiApplication::screenAdded, &QGuiApplication::screenRemoved})
        connect(qGuiApp, signal, this, &StartController::screensChanged);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &StartController::screensChanged);

    env_ = currentEnvironment(tray_->hasTray());
    env_.portal = mirror_->portal() != nullptr;
    if (const QString line = hints::environmentLogLine(env_); !line.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(line));
}

StartController::~StartController()
{
    // Its message box goes with the windows that show it.
    setSettingsFailureNotice({});
    for (const QString& name : heldFiles())
        releaseFromMemory(settingsPath(name));
}

QRect StartController::toolbarDisplay() const { return toolbar_->displayRoot(); }

void StartController::showEditor() { draw_->draw(); }

editor::Tfdraw* StartController::editor() { return draw_->editor(); }

void StartController::makeHotkeys()
{
    using hotkeys::Slot;
    HotkeyService::Commands c;
    const auto bind = [&c](Slot slot, std::function<void()> run, bool repeats = false) {
        c[std::size_t(slot)] = {std::move(run), repeats};
    };
    MirrorController& m = *mirror_;
    bind(Slot::SendToTarget, [&m] { m.session().sendOneFrame(); });
    bind(Slot::RunStop, [&m] { m.session().toggle(); });
    bind(Slot::ShowToolbar, [this] { toolbar_->toggleShown(); });
    bind(Slot::StopAll, [this] { stopAll(); });
    bind(Slot::FindToolbar, [this] { toolbar_->findToolbar(); });
    const QString lockProblem = platform::PointerLock::unavailableReason();
    if (lockProblem.isEmpty())
        bind(Slot::LockMouse, [this] { tray_->setMouseLocked(!tray_->mouseLocked()); });
    bind(Slot::Annotate, [this] { annotation_->vidizizu(); });
    // A held key goes on zooming; the position is written once it stops.
    bind(Slot::FocusLarger, [&m] { m.zoomIn(); }, true);
    bind(Slot::FocusSmaller, [&m] { m.zoomOut(); }, true);
    // The menu items, so they do what the menus do and their check marks
    // follow.
    bind(Slot::Focus, [this] { toolbar_->action(QStringLiteral("Focus"))->trigger(); });
    bind(Slot::ShowPreview, [this] { toolbar_->action(QStringLiteral("Preview"))->trigger(); });
    bind(Slot::TransparentBar, [this] { toolbar_->action(QStringLiteral("Transparent Toolbar"))->trigger(); });
    bind(Slot::Desktop, [&m] { m.chooseDesktop(); });
    bind(Slot::CopyDisplayed, [&m] { m.copyDisplayedToClipboard(); });
    bind(Slot::WindowArea, [this] { area_->chooseWindowArea(); });
    bind(Slot::PreviousArea, [this] { area_->previouslySelected(); });
    bind(Slot::SelectArea, [this] { area_->selectDesktopArea(); });
    bind(Slot::HideCursor, [&m] { m.toggleHideCursor(); });
    bind(Slot::WindowGrid, [this] { grid_->open(); });
    hotkeys_ = std::make_unique<HotkeyService>(std::move(c));
    // Kept, not taken from other programs, and marked in the editor.
    if (!lockProblem.isEmpty())
        hotkeys_->setUnavailable(Slot::LockMouse, lockProblem);
    hotkeys_->load();
    hotkeyEditor_ = std::make_unique<THotkeyEditor>(*hotkeys_);
    bindDesktopShortcuts();
}

void StartController::bindDesktopShortcuts()
{
    // On a Wayland desktop X11 keys arrive only while an X11 window has the
    // keyboard: where the desktop's portal lends keys of its own, the slots
    // are bound there too, with the keys stored here as the wish.
    if (!mirror_->portal())
        return;
    auto* keys = new platform::GlobalShortcutsPortal(this);
    const hotkeys::Keys stored = hotkeys::load(hotkeys::filePath());
    QList<platform::GlobalShortcutsPortal::Shortcut> list;
    for (const hotkeys::SlotInfo& info : hotkeys::slotTable()) {
        QString key = hotkey::toText(stored[std::size_t(info.slot)]);
        if (key == QLatin1String("None"))
            key.clear();
        list.append({QString::fromLatin1(info.command), QString::fromUtf8(info.label), key});
    }
    connect(keys, &platform::GlobalShortcutsPortal::activated, this, [this](const QString& id) { runCommand(id); });
    connect(keys, &platform::GlobalShortcutsPortal::bound, this, [](int count) {
        std::fprintf(stderr, "Mirovex: %d keys bound through the desktop's global shortcuts\n", count);
    });
    connect(keys, &platform::GlobalShortcutsPortal::unavailable, keys, &QObject::deleteLater);
    keys->bind(list);
}

void StartController::stopAll()
{
    annotation_->quit();
    area_->marking().unmark();
    scrollText_->hideStrip();
    mirror_->hideTarget();
    // It may have outlived the first word, busy with its clipboard.
    annotation_->quit();
    mirror_->session().stopProjection();
}

void StartController::showHotkeyEditor() { panel_->openOn(TFoptions::Page::Hotkeys); }

bool StartController::panelShown() const { return panel_ && panel_->isVisible(); }

void StartController::progress(int step)
{
    if (splash_)
        splash_->setProgress(step);
}

void StartController::showShell()
{
    tray_->show();
    const SettingsFile file(settings::mainFilePath());
    // Without a tray the toolbar is the way in, whatever the setting says.
    if (file.read(settings::key::toolBarAutoStart) || !tray_->hasTray())
        toolbar_->show();
}

void StartController::firstActivation()
{
    if (activated_)
        return;
    activated_ = true;
    const SettingsFile file(settings::mainFilePath());
    // From the second start on "SelectMonitor" exists. The stored or default
    // index is written, not one corrected for today's displays, so that a
    // projector plugged in later becomes the target.
    if (file.read(settings::key::prvizagonMonitorja)) {
        SettingsEdit(settings::mainFilePath())
            .set(settings::key::selectMonitor, file.read(settings::key::selectMonitor))
            .set(settings::key::prvizagonMonitorja, false)
            .commit();
    }
    if (file.read(settings::key::preview))
        image_->show();
    if (file.read(settings::key::monitorAutoStart) && !mirror_->target().isVisible())
        mirror_->showTargetOnStoredDisplay();
    autoStart(file.read(settings::key::autoStartMirror));
    // The hints wait for the event loop: they never hold up the windows.
    QTimer::singleShot(0, this, &StartController::showStartHints);
}

void StartController::autoStart(int choice)
{
    switch (choice) {
    case Desktop:
        mirror_->showTargetOnStoredDisplay();
        mirror_->chooseDesktop();
        // Start, not toggle: with auto run on, choosing has started already.
        mirror_->session().start();
        break;
    case PartOfDesktop:
        mirror_->showTargetOnStoredDisplay();
        area_->previouslySelected();
        mirror_->session().start();
        break;
    case Clipboard:
        slideshow_->closeEditor();
        mirror_->showTargetOnStoredDisplay();
        mirror_->chooseClipboard();
        mirror_->session().start();
        break;
    case Fokus:
        mirror_->showTargetOnStoredDisplay();
        mirror_->chooseFocus();
        mirror_->session().start();
        break;
    case Slideshow: slideshow_->autoStart(); break;
    default:
        break;
    }
}

void StartController::showStartHints()
{
    const QString path = settings::mainFilePath();
    if (!SettingsFile(path).read(settings::key::displayOptions)) {
        bool dontShow = false;
        if (hints::showWithDontShowAgain(hints::displayHintText(), QSize(590, 265), QPoint(460, 200), dontShow))
            writeSetting(path, settings::key::displayOptions, dontShow);
    }
    const QStringList limits = hints::environmentLimits(env_);
    if (!limits.isEmpty() && SettingsFile(path).read(settings::key::envNotice)) {
        bool dontShow = false;
        const QString text = QStringLiteral("Some features of Mirovex are limited on this desktop:\n\n") +
                             limits.join(QStringLiteral("\n\n"));
        if (hints::showWithDontShowAgain(text, QSize(590, 0), QPoint(460, 0), dontShow))
            writeSetting(path, settings::key::envNotice, !dontShow);
    }
}

void StartController::comeForward()
{
    toolbar_->show();
    toolbar_->setOpacity(255);
    toolbar_->raise();
    toolbar_->activateWindow();
}

bool StartController::runCommand(const QString& name)
{
    const std::optional<hotkeys::Slot> slot = hotkeys::slotOfCommand(name);
    if (!slot)
        return false;
    const bool ran = hotkeys_->runCommand(*slot);
    if (!ran)
        std::fprintf(stderr, "Mirovex: the command \"%s\" did not run (not available, or a dialog is open).\n",
                     qPrintable(name));
    return ran;
}

void StartController::placeTarget()
{
    if (mirror_->target().isVisible())
        mirror_->showTargetOnStoredDisplay();
}

void StartController::screensChanged()
{
    // Qt finishes moving its windows off a removed screen first.
    QTimer::singleShot(0, this, [this] {
        placeTarget();
        tray_->displaysChanged();
        QList<QRect> displays;
        for (const platform::Monitor& m : platform::monitors())
            displays.append(m.frame);
        const QPoint at = platform::desktopFrame().fromRoot(toolbar_->pos());
        const QPoint kept = toolbar::restoredPosition(at, toolbar_->size(), displays);
        if (kept != at)
            toolbar_->placeAt(platform::desktopFrame().toRoot(kept));
    });
}

void StartController::exitOrderly()
{
    if (exiting_)
        return;
    exiting_ = true;
    annotation_->quit();
    tray_->setMouseLocked(false);
    mirror_->session().stop();
    scrollText_->hideStrip();
    // A capture on its way to the disk is finished, not cut off.
    capture_->waitForWrites();
    toolbar_->saveAllSettings();
    toolbar_->writePosition();
    for (const QString& name : heldFiles())
        if (name != settings::kMainFile) // written whole just above
            restoreHeldCopy(settingsPath(name));
    ++saves_;
    emit exitRequested();
}

void StartController::resetAllSettings()
{
    ui::Message question;
    question.text = QStringLiteral("All settings will be reset to defaults. Do you want to continue?");
    question.icon = QMessageBox::Warning;
    question.buttons = QMessageBox::Yes | QMessageBox::No;
    question.defaultButton = QMessageBox::No;
    question.beep = true;
    if (ui::ask(question) != QMessageBox::Yes)
        return;
    if (!settings::resetAllSettings(settingsFolder())) {
        ui::Message failed;
        failed.text = QStringLiteral("Some settings could not be reset: files in %1 could not be deleted.")
                          .arg(QDir::toNativeSeparators(settingsFolder()));
        failed.icon = QMessageBox::Warning;
        failed.beep = true;
        ui::ask(failed);
    }
    ui::Message restart;
    restart.text = QStringLiteral("You must restart Mirovex to apply those settings.");
    restart.buttons = QMessageBox::Yes | QMessageBox::No;
    if (ui::ask(restart) != QMessageBox::Yes) {
        platform::turnStartWithSystemOff();
        return;
    }
    // The fresh copy must find the lock free, and this one must not write
    // the old settings back on its way out.
    annotation_->quit();
    const bool hadLock = lock_ && lock_->held();
    if (lock_)
        lock_->release();
    const auto start = starter_ ? starter_ : [] {
        return QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
    };
    if (start()) {
        exiting_ = true;
        emit exitRequested();
        return;
    }
    if (hadLock)
        lock_->reacquire();
    ui::Message failed;
    failed.text = QStringLiteral("Mirovex could not be started again. The settings are reset; start Mirovex "
                                 "again yourself to use them.");
    failed.icon = QMessageBox::Warning;
    failed.beep = true;
    ui::ask(failed);
}

} // namespace mirovex
