/*
 * Gathers every command of the display program into one QMenu and shows it from a system tray icon
 * or, where the desktop has none, from a small stay-on-top window with a button. Items the toolbar
 * also offers are the toolbar's own QAction objects fetched by caption, so their enabling and
 * check marks are shared. Before each opening, prepare refreshes the state that other windows or
 * the system may have changed. Visibility watchers keep the "Show" check marks in step with their
 * windows, and the controller's running signal swaps the icon.
 */
#include "display/shell/traymenu.h"

#include "display/shell/mainform.h"
#include "display/engine/mirrorcontroller.h"
#include "display/engine/targetwindow.h"
#include "display/settings/mirovexsettings.h"
#include "display/shell/starthints.h"
#include "display/shell/toolbarstyle.h"
#include "common/program/userguide.h"
#include "common/ui/dialogs.h"
#include "platform/autostart.h"
#include "platform/displaysettings.h"
#include "platform/monitors.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QUrl>
#include <QWidget>

namespace mirovex {

namespace {
// The small "Mirovex" window that carries the tray's menu where the desktop
// has no notification area: a class of its own, so it has its stacking
// level as the toolbar has.
class TrayStandIn : public QWidget {
public:
    // A parentless top-level window kept above normal windows; it carries only a button that opens
    // the tray menu.
    TrayStandIn() : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint) {}
};

// Calls back with a window's visibility whenever it changes, so that check
// marks follow it even where the tray host never tells us the menu opens.
class VisibilityWatch : public QObject {
public:
    VisibilityWatch(QWidget& window, std::function<void(bool)> changed, QObject* parent)
        : QObject(parent), changed_(std::move(changed))
    {
        // Reports the current visibility at once, so the check mark is right before the first Show
        // or Hide event arrives.
        window.installEventFilter(this);
        changed_(window.isVisible());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            changed_(static_cast<QWidget*>(watched)->isVisible());
        // Returning false lets the Show or Hide event go on to the window unchanged.
        return false;
    }

private:
    std::function<void(bool)> changed_;
};

void watchVisibility(QWidget& window, QAction* item, QObject* parent)
{
    // The QPointer turns the callback into a no-op once the action is deleted; the watch itself is
    // owned by `parent` and dies with it.
    new VisibilityWatch(window, [item = QPointer<QAction>(item)](bool shown) {
        if (item)
            item->setChecked(shown);
    }, parent);
}

void warn(const QString& text)
{
    ui::Message m;
    m.text = text;
    m.icon = QMessageBox::Warning;
    m.beep = true;
    ui::ask(m);
}

void openUserGuide()
{
    // An empty result means no guide was found in the application folder or the source location.
    const QString guide = findUserGuide(QCoreApplication::applicationDirPath(), sourceUserGuide());
    if (guide.isEmpty())
        warn(QStringLiteral("The user guide is not installed."));
    else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(guide)))
        warn(QStringLiteral("The user guide \"%1\" could not be opened.").arg(guide));
}

void showAbout()
{
    ui::Message about;
    about.text = QStringLiteral("Mirovex %1\n\nShows the desktop on a second display.")
                     .arg(QCoreApplication::applicationVersion());
    about.buttons = QMessageBox::Close;
    ui::ask(about);
}
} // namespace

TrayMenu::TrayMenu(MirrorController& controller, TMainForm& toolbar)
    : controller_(controller), toolbar_(toolbar), menu_(std::make_unique<QMenu>()), hint_(QStringLiteral("Mirovex")),
      openDisplaySettings_([](bool select) { return platform::openDisplaySettings(select); })
{
    build();
    style::applyFlatMenuStyle(menu_.get());
    connect(menu_.get(), &QMenu::aboutToShow, this, &TrayMenu::prepare);

    const QIcon icon = style::trayIcon(false);
    // Tray availability is checked only here, so exactly one of tray_ and fallback_ is ever set
    // for the object's lifetime.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        tray_ = std::make_unique<QSystemTrayIcon>(icon);
        tray_->setToolTip(hint_);
        tray_->setContextMenu(menu_.get());
        connect(tray_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
            // Only a plain click opens the control panel; the context click shows the menu that is
            // attached to the icon.
            if (r == QSystemTrayIcon::Trigger)
                emit controlPanelRequested();
        });
    } else {
        fallback_ = std::make_unique<TrayStandIn>();
        fallback_->setWindowTitle(QStringLiteral("Mirovex"));
        fallback_->setWindowIcon(icon);
        auto* row = new QHBoxLayout(fallback_.get());
        auto* button = new QPushButton(QStringLiteral("Mirovex"));
        button->setMenu(menu_.get());
        row->addWidget(button);
    }
    connect(&controller_, &MirrorController::runningChanged, this, [this](bool running) {
        showsRunning_ = running;
        const QIcon now = style::trayIcon(running);
        if (tray_)
            tray_->setIcon(now);
        else
            fallback_->setWindowIcon(now);
    });
}

void TrayMenu::build()
{
    QMenu* m = menu_.get();
    // Adds the toolbar's existing action rather than a copy; a caption that the toolbar does not
    // have leaves the item out without any error.
    const auto shared = [this](QMenu* menu, const char* caption) {
        if (QAction* a = toolbar_.action(QString::fromLatin1(caption)))
            menu->addAction(a);
    };
    m->addAction(QStringLiteral("Control Panel"), this, &TrayMenu::controlPanelRequested);

    QMenu* quick = m->addMenu(QStringLiteral("Quick Display"));
    shared(quick, "Select Desktop Area");
    shared(quick, "Previously Selected Desktop Area");
    shared(quick, "Focus");
    quick->addSeparator();
    shared(quick, "Desktop");
    shared(quick, "Window Area");
    shared(quick, "Clipboard");
    QMenu* slides = quick->addMenu(QStringLiteral("Slideshow"));
    slides->addAction(QStringLiteral("Continue Last Session"), this, &TrayMenu::slideshowContinueRequested);
    slides->addSeparator();
    slides->addAction(QStringLiteral("Open Slideshow"), this, &TrayMenu::slideshowOpenRequested);
    slides->addAction(QStringLiteral("Make Slideshow"), this, &TrayMenu::slideshowMakeRequested);
    quick->addSeparator();
    quick->addAction(QStringLiteral("Scrolling Text"), this, &TrayMenu::scrollTextRequested);

    QMenu* display = m->addMenu(QStringLiteral("Display Settings"));
    display->setToolTipsVisible(true);
    display->addAction(QStringLiteral("Select Display Options"), this, [this] { displaySettings(true); });
    display->addAction(QStringLiteral("Change Display Options"), this, [this] { displaySettings(false); });
    shared(display, "Show Target Display");
    // The target window's visibility drives the toolbar's own action, so its check mark is correct
    // in the toolbar and in this menu alike.
    if (QAction* target = toolbar_.action(QStringLiteral("Show Target Display")))
        watchVisibility(controller_.target(), target, this);
    lockItem_ = display->addAction(QStringLiteral("Lock the Mouse on Primary Display"));
    lockItem_->setCheckable(true);
    // When the platform gives a reason, the item stays disabled and shows that reason as its
    // tooltip, which is visible because the Display Settings submenu enables tooltips.
    if (const QString why = platform::PointerLock::unavailableReason(); !why.isEmpty()) {
        lockItem_->setEnabled(false);
        lockItem_->setToolTip(why);
    }
    connect(lockItem_, &QAction::triggered, this, &TrayMenu::setMouseLocked);

    // The trailing blank is the menu's own caption.
    QMenu* bar = m->addMenu(QStringLiteral("Toolbar "));
    showBar_ = bar->addAction(QStringLiteral("Show Toolbar"));
    showBar_->setCheckable(true);
    // The toggle may be refused or delayed; the check mark is set by the visibility watch below,
    // not by the click.
    connect(showBar_, &QAction::triggered, &toolbar_, &TMainForm::toggleShown);
    watchVisibility(toolbar_, showBar_, this);
    bar->addAction(QStringLiteral("Find Toolbar"), &toolbar_, &TMainForm::findToolbar);
    bar->addSeparator();
    // Kept so that prepare can hide it when there is only one monitor.
    nextDisplay_ = bar->addAction(QStringLiteral("Move Toolbar to the Next Display"), &toolbar_,
                                  [this] { toolbar_.moveToNextDisplay(); });
    bar->addAction(QStringLiteral("Move Toolbar to the Default Position"), &toolbar_,
                   &TMainForm::moveToDefaultPosition);
    autoHide_ = bar->addAction(QStringLiteral("Auto Hide Toolbar"));
    autoHide_->setCheckable(true);
    autoHide_->setChecked(toolbar_.autoHide());
    connect(autoHide_, &QAction::triggered, this, &TrayMenu::toggleAutoHide);
    // Follows auto-hide changes made elsewhere, for example from the toolbar's own menu.
    connect(&toolbar_, &TMainForm::autoHideChanged, autoHide_, &QAction::setChecked);
    shared(bar, "Transparent Toolbar");

    m->addSeparator();
    shared(m, "Vidizizu");
    m->addAction(QStringLiteral("Draw"), this, &TrayMenu::drawRequested);
    shared(m, "Window Management");
    shared(m, "Preview");
    m->addAction(QStringLiteral("Copy Displayed To Clipboard"), this, [this] { controller_.copyDisplayedToClipboard(); });

    m->addSeparator();
    QMenu* preferences = m->addMenu(QStringLiteral("Preferences"));
    startup_ = preferences->addAction(QStringLiteral("Load Mirovex at Login"));
    startup_->setCheckable(true);
    connect(startup_, &QAction::triggered, this, [this](bool nowChecked) {
        // The entry on the disk decides, so a write that failed shows as off.
        const bool on = platform::toggleStartWithSystem(!nowChecked, QCoreApplication::applicationFilePath());
        startup_->setChecked(on);
        // The stored setting records the state actually reached, not the state that was asked for.
        writeSetting(settings::mainFilePath(), settings::key::configLoad, on);
    });
    QMenu* help = m->addMenu(QStringLiteral("Help"));
    help->addAction(QStringLiteral("User Guide"), this, &openUserGuide);
    help->addAction(QStringLiteral("About"), this, &showAbout);


    m->addSeparator();
    shared(m, "Stop Projection");
    shared(m, "Stop All");
    m->addAction(QStringLiteral("Exit"), this, &TrayMenu::quitRequested);
}

void TrayMenu::followPreview(QWidget& window)
{
    if (QAction* preview = toolbar_.action(QStringLiteral("Preview")))
        watchVisibility(window, preview, this);
}

QAction* TrayMenu::item(const QString& caption) const
{
    // Walks the menu breadth first. Submenus are appended to `menus` while it is being walked,
    // which is why it loops by index. A submenu's own action is tested before its menu is queued,
    // so "Quick Display" returns that submenu item.
    QList<QMenu*> menus{menu_.get()};
    for (int i = 0; i < menus.size(); ++i) {
        for (QAction* a : menus[i]->actions()) {
            if (toolbar::captionOf(a->text()) == caption)
                return a;
            if (a->menu())
                menus.append(a->menu());
        }
    }
    return nullptr;
}

void TrayMenu::prepare()
{
    // The toolbar is told first, so its shared actions are current before this menu's own items
    // are refreshed.
    toolbar_.menuOpening();
    // The control panel or another copy may have changed them meanwhile.
    controller_.reloadCursor();
    showShortcutTexts();
    // With one monitor there is no next display to move to, so the item is hidden.
    nextDisplay_->setVisible(platform::monitors().size() > 1);
    autoHide_->setChecked(toolbar_.autoHide());
    // Read from the system on every opening, because the login entry can change outside the
    // program.
    startup_->setChecked(platform::isStartWithSystemOn());
}

void TrayMenu::showShortcutTexts()
{
    // No key map means the shortcut texts are left as they are.
    if (const auto keys = toolbar_.shortcutKeys())
        mirovex::showShortcutTexts(menu_.get(), *keys);
}

void TrayMenu::displaySettings(bool select)
{
    if (!openDisplaySettings_(select))
        warn(QStringLiteral("No display settings program was found on this desktop."));
}

void TrayMenu::toggleAutoHide(bool on)
{
    toolbar_.setAutoHide(on);
    const QString path = settings::mainFilePath();
    writeSetting(path, settings::key::optAutohide, on);
    // The hint comes only when auto-hide is switched on and the "don't show again" setting is not
    // already set.
    if (!on || SettingsFile(path).read(settings::key::optAutohideagain))
        return;
    bool dontShow = false;
    // The "don't show again" choice is written only when the hint function returns true.
    if (hints::showWithDontShowAgain(
            QStringLiteral(" \n   Move cursor to upper left corner to show hidden Toolbar.          "), QSize(420, 185),
            QPoint(300, 120), dontShow))
        writeSetting(path, settings::key::optAutohideagain, dontShow);
}

void TrayMenu::setMouseLocked(bool on)
{
    // A disabled item is never checked. If holding the lock fails, the check is cleared again, and
    // any unchecked state releases the lock. For example, on=true with the item enabled but hold
    // failing ends with the item unchecked and the lock released.
    lockItem_->setChecked(on && lockItem_->isEnabled());
    if (lockItem_->isChecked() && !lock_.hold(platform::primaryRoot()))
        lockItem_->setChecked(false);
    if (!lockItem_->isChecked())
        lock_.release();
}

bool TrayMenu::mouseLocked() const { return lock_.held(); }

void TrayMenu::displaysChanged()
{
    // Re-holds the lock only if it was held, so it surrounds the new primary display; with no lock
    // held, nothing happens.
    if (lock_.held())
        setMouseLocked(true);
}

void TrayMenu::show()
{
    if (tray_)
        tray_->show();
    else
        fallback_->show();
}

TrayMenu::~TrayMenu() = default;

void TrayMenu::setHint(const QString& hint)
{
    // The hint is stored even without a tray icon, so hint() still returns it; an unchanged hint
    // does nothing.
    if (hint == hint_)
        return;
    hint_ = hint;
    if (tray_)
        tray_->setToolTip(hint);
}

QString TrayMenu::hint() const { return hint_; }


} // namespace mirovex
