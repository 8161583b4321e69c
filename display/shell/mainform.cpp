/*
 * Shows a frameless, always-on-top tool window with four buttons (options menu, send one frame,
 * quick source menu, run/stop) and drives a MirrorController from them and from two popup menus.
 * Items whose handlers live elsewhere start disabled and are later found by caption and wired by
 * setAreaSelection and setImageWindow. Transparency is painted as real alpha when a compositor
 * runs; otherwise the window is cut to a mask, and mask updates are coalesced through a zero-delay
 * single-shot timer. Four timers poll pointer-driven opacity, keep the toolbar in front, fade it,
 * and blink its find strips. Every move of ours goes through placeAt, settlePosition holds the
 * window manager to it, and the position is written on drag release, hide and close.
 */
#include "display/shell/mainform.h"

#include "display/selection/areaselection.h"
#include "platform/desktopstate.h"
#include "common/geometry/displays.h"
#include "display/settings/mirovexsettings.h"
#include "display/engine/mirrorcontroller.h"
#include "platform/monitors.h"
#include "display/shell/toolbarstyle.h"
#include "platform/windowstate.h"
#include "platform/windowshape.h"

#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <utility>
#include <vector>

namespace mirovex {

namespace {
// The pointer poll runs only while the toolbar is faded below full (see setOpacity); the
// keep-in-front tick also rechecks the compositor and the tray hint.
constexpr int kOpacityPollMs = 10;
constexpr int kKeepInFrontMs = 2500;

// Turns a stored colour value into the "#rrggbb" form the panel's style sheet needs.
QString css(quint32 bgr) { return style::colour(bgr).name(); }

// The effect items and their codes.
const struct {
    const char* caption;
    int code;
} kEffectItems[] = {
    {"Anti-Aliasing", fx::kSmoothing},      {"Contrast", fx::kContrast},           {"Embos", fx::kEmboss},
    {"Extract Blue", fx::kExtractBlue},     {"Extract Green", fx::kExtractGreen},  {"Extract Red", fx::kExtractRed},
    {"Extract X Blue", fx::kExtractXBlue},  {"Extract X Green", fx::kExtractXGreen}, {"Extract X Red", fx::kExtractXRed},
    {"Mono Noise", fx::kMonoNoise},         {"Posterize", fx::kPosterize},         {"Saturation", fx::kSaturation},
    {"Semi Opaque", fx::kSemiOpaque},       {"Sharpen", fx::kSharpen},             {"Solorize", fx::kSolarize},
    {"Split Blur", fx::kSplitBlur},         {"Trace", fx::kTrace},                 {"Wavy", fx::kWavy},
};

// A disabled placeholder item. setAreaSelection and setImageWindow enable some of these by looking
// them up with action(), so their captions must match the ones those functions use exactly.
QAction* later(QMenu* menu, const char* caption)
{
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    a->setEnabled(false);
    return a;
}

// Flattens a rounded rectangle into a polygon region; updateShape uses it as the base outline of
// the window mask.
QRegion roundedRegion(QSize size)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, size.width(), size.height()), 2.5, 2.5);
    return QRegion(path.toFillPolygon().toPolygon());
}
} // namespace

// Settings are read before layOut and applyLook run, because both depend on showSend_,
// transparent_ and byAlpha_. The position is restored last, once the fixed size is known.
TMainForm::TMainForm(MirrorController& controller)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), controller_(controller)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Mirovex"));
    setWindowIcon(style::productIcon());
    // An alpha visual from the start: switching "Transparent Toolbar" never
    // has to re-create the window.
    setAttribute(Qt::WA_TranslucentBackground);

    // Read once here; later changes are written back through SettingsEdit in writePosition and
    // saveAllSettings.
    const SettingsFile file(settings::mainFilePath());
    showSend_ = file.read(settings::key::showSendOne);
    transparent_ = file.read(settings::key::prosojenBar);
    autoHide_ = file.read(settings::key::optAutohide);
    // Chooses between painting real alpha and cutting a mask. It is only a snapshot:
    // keepInFrontTick rechecks it and reapplies the look when it changes.
    byAlpha_ = platform::compositorRunning();

    // The buttons are children of panel_, so the one style sheet set in applyLook styles all of
    // them.
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("RGPanel1"));
    xbMenu_ = makeButton(QString());
    xbMenu_->setObjectName(QStringLiteral("xbMenu"));
    speedButton8_ = makeButton(QStringLiteral("Send To Target Display"));
    speedButton8_->setObjectName(QStringLiteral("SpeedButton8"));
    xiQuick_ = makeButton(QStringLiteral("Quick Show"));
    xiQuick_->setObjectName(QStringLiteral("xiQuick"));
    xiTekanje_ = makeButton(QStringLiteral("Run"));
    xiTekanje_->setObjectName(QStringLiteral("xiTekanje"));

    // The menu builders read the controller's current state for their initial checks, e.g. auto
    // run.
    buildQuickMenu();
    buildOptionsMenu();

    connect(xbMenu_, &QToolButton::clicked, this, [this] { popUpBelow(xbMenu_, popupMenu2_); });
    connect(speedButton8_, &QToolButton::clicked, this, [this] { controller_.session().sendOneFrame(); });
    connect(xiQuick_, &QToolButton::clicked, this, [this] { popUpBelow(xiQuick_, popQuick_); });
    connect(xiTekanje_, &QToolButton::clicked, this, [this] { controller_.session().toggle(); });
    // The "Stop All" menu item calls through this member instead of calling the session directly.
    stopAll_ = [this] { controller_.session().stopAll(); };
    connect(&controller_, &MirrorController::runningChanged, this, &TMainForm::updateRunButton);
    connect(&controller_, &MirrorController::sourcesWanted, this, &TMainForm::offerSources);

    // Created but not started: setOpacity starts it only while opacity is below 255.
    timer1_ = new QTimer(this);
    timer1_->setInterval(kOpacityPollMs);
    connect(timer1_, &QTimer::timeout, this, &TMainForm::opacityTick);
    timer3_ = new QTimer(this);
    timer3_->setInterval(kKeepInFrontMs);
    connect(timer3_, &QTimer::timeout, this, &TMainForm::keepInFrontTick);
    // The only timer running from the start; the fade timer waits for auto-hide and a visible
    // window.
    timer3_->start();
    fadeTimer_ = new QTimer(this);
    fadeTimer_->setInterval(toolbar::kFadeMs);
    connect(fadeTimer_, &QTimer::timeout, this, &TMainForm::fadeTick);
    findTimer_ = new QTimer(this);
    findTimer_->setInterval(toolbar::kFindStepMs);
    connect(findTimer_, &QTimer::timeout, this, &TMainForm::findStep);
    // Single-shot and restarted with 0 by scheduleShape, so several look changes within one event
    // pass give a single updateShape.
    shapeTimer_ = new QTimer(this);
    shapeTimer_->setSingleShot(true);
    connect(shapeTimer_, &QTimer::timeout, this, &TMainForm::updateShape);

    // Fixes the window size first, because restoredPosition below fits the window by size().
    layOut();
    updateRunButton(controller_.session().running());
    applyLook();

    // Stored coordinates are relative to the desktop frame. restoredPosition fits them to the
    // monitors, and toRoot converts them to the root coordinates that move() uses.
    const QPoint stored(file.read(settings::key::velikostLevo), file.read(settings::key::velikostGor));
    const QPoint place = toolbar::restoredPosition(stored, size(), displaysInFrame());
    placeAt(platform::desktopFrame().toRoot(place));
}

TMainForm::~TMainForm() = default;

// Our only path for moving the window. placed_ keeps the position we asked for, which livePosition
// and settlePosition rely on.
void TMainForm::placeAt(const QPoint& rootPos)
{
    placed_ = rootPos;
    move(rootPos);
}

// NoFocus keeps clicks from taking keyboard focus. The event filter lets eventFilter refresh the
// cut mask when a button lights up or is pressed.
QToolButton* TMainForm::makeButton(const QString& hint)
{
    auto* b = new QToolButton(panel_);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setIconSize(QSize(24, 24));
    b->installEventFilter(this);
    return b;
}

// Monitor frames in desktop-frame coordinates, the form the toolbar helpers take.
QList<QRect> TMainForm::displaysInFrame() const
{
    QList<QRect> out;
    for (const platform::Monitor& m : platform::monitors())
        out.append(m.frame);
    return out;
}

void TMainForm::buildQuickMenu()
{
    popQuick_ = new QMenu(this);
    popQuick_->setObjectName(QStringLiteral("PopQuick"));
    later(popQuick_, "Select Desktop Area");
    later(popQuick_, "Previously Selected Desktop Area");
    popQuick_->addSeparator();
    // After Focus is chosen, the target is raised and keepInFrontTick may raise the toolbar again.
    popQuick_->addAction(QStringLiteral("Focus"), this, [this] {
        controller_.chooseFocus();
        controller_.target().raise();
        setBringToFrontAllowed(true);
    });
    popQuick_->addAction(QStringLiteral("Desktop"), this, [this] { controller_.chooseDesktop(); });
    later(popQuick_, "Window Area");
    popQuick_->addAction(QStringLiteral("Clipboard"), this, [this] { controller_.chooseClipboard(); });
    popQuick_->addSeparator();
    // Its check follows the session and is refreshed in menuOpening. Toggling it writes every
    // setting, because auto run is one of the saved keys.
    samozagon_ = popQuick_->addAction(QStringLiteral("Auto Run After Selection"));
    samozagon_->setCheckable(true);
    samozagon_->setChecked(controller_.session().autoRun());
    connect(samozagon_, &QAction::triggered, this, [this](bool on) {
        controller_.session().setAutoRun(on);
        saveAllSettings();
    });
    style::applyFlatMenuStyle(popQuick_);
}

void TMainForm::buildOptionsMenu()
{
    popupMenu2_ = new QMenu(this);
    popupMenu2_->setObjectName(QStringLiteral("PopupMenu2"));
    later(popupMenu2_, "Control Panel");
    // Wired to the annotation link by the shell that owns it.
    popupMenu2_->addAction(QStringLiteral("Vidizizu"));
    later(popupMenu2_, "Window Management");
    // Unlike auto run, this item writes only its own key.
    transparentItem_ = popupMenu2_->addAction(QStringLiteral("Transparent Toolbar"));
    transparentItem_->setCheckable(true);
    transparentItem_->setChecked(transparent_);
    connect(transparentItem_, &QAction::triggered, this, [this](bool on) {
        setTransparent(on);
        writeSetting(settings::mainFilePath(), settings::key::prosojenBar, on);
    });
    popupMenu2_->addSeparator();

    QMenu* display = popupMenu2_->addMenu(QStringLiteral("Display Options"));
    later(display, "Mark Selected Area");
    later(display, "Blur Unselected Area");
    display->addSeparator();
    // menuOpening sets the check from the target's visibility each time a menu opens, so hiding
    // the target elsewhere shows here too.
    showTargetItem_ = display->addAction(QStringLiteral("Show Target Display"));
    showTargetItem_->setCheckable(true);
    connect(showTargetItem_, &QAction::triggered, this, [this](bool on) {
        if (on)
            controller_.showTargetOnStoredDisplay();
        else
            controller_.hideTarget();
    });
    display->addAction(QStringLiteral("Show On Next Display"), this, [this] { controller_.showOnNextDisplay(); });
    display->addAction(QStringLiteral("Full Screen"), this, [this] { controller_.toggleFullScreen(); });
    display->addSeparator();
    later(display, "Preview");

    QMenu* cursorMenu = popupMenu2_->addMenu(QStringLiteral("Cursor Options"));
    const struct {
        const char* caption;
        cursor::Kind kind;
    } kinds[] = {{"Dot Cursor", cursor::Kind::Dot}, {"Cross Cursor", cursor::Kind::Cross}, {"Arrow Cursor", cursor::Kind::System}};
    // Copied into the aboutToShow lambda by value, because this vector ends with the function.
    std::vector<std::pair<QAction*, cursor::Kind>> kindItems;
    for (const auto& k : kinds) {
        QAction* a = cursorMenu->addAction(QString::fromUtf8(k.caption), this, [this, kind = k.kind] { controller_.setCursorKind(kind); });
        a->setCheckable(true);
        kindItems.push_back({a, k.kind});
    }
    // The marks show the kind there is, whichever window chose it.
    connect(cursorMenu, &QMenu::aboutToShow, this, [this, kindItems] {
        for (const auto& [item, kind] : kindItems)
            item->setChecked(controller_.cursorStyle().kind == kind);
    });
    cursorMenu->addAction(QStringLiteral("Animation Around Cursor"), this, [this] { controller_.toggleRing(); });
    cursorMenu->addSeparator();
    cursorMenu->addAction(QStringLiteral("Hide Custom Cursor On Target Display"), this, [this] { controller_.toggleHideCursor(); });
    later(cursorMenu, "Set Cursor");

    QMenu* effects = popupMenu2_->addMenu(QStringLiteral("Effects"));
    invertItem_ = effects->addAction(QStringLiteral("Invert Image"));
    invertItem_->setCheckable(true);
    connect(invertItem_, &QAction::triggered, this, [this](bool on) { controller_.setInvert(on); });
    // Captured by reference only while the menus are built. The slot itself holds this and the
    // member pointer, so it outlives the helper.
    const auto toggle = [&](QMenu* menu, const char* caption, void (MirrorController::*command)()) {
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, command] { (controller_.*command)(); });
        return a;
    };
    greyItem_ = toggle(effects, "Gray Scale", &MirrorController::toggleGreyscale);
    isolationItem_ = toggle(effects, "Color Isolation", &MirrorController::toggleIsolation);
    spotlightItem_ = toggle(effects, "Spotlight", &MirrorController::toggleSpotlight);
    QMenu* spotSize = effects->addMenu(QStringLiteral("Spotlight Size"));
    const char* const sizes[] = {"Small", "Medium", "Large"};
    // Spot sizes are 1-based on the controller: "Medium" (i = 1) calls setSpotSize(2), and
    // showEffectChecks compares with the same +1.
    for (int i = 0; i < 3; ++i) {
        QAction* a = spotSize->addAction(QString::fromUtf8(sizes[i]));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, i] { controller_.setSpotSize(i + 1); });
        spotSizeItems_.append(a);
    }
    swapItem_ = toggle(effects, "Swap Colors", &MirrorController::toggleSwap);
    QMenu* swapModes = effects->addMenu(QStringLiteral("Set Effects"))->addMenu(QStringLiteral("Swap Colors"));
    const char* const modes[] = {"RGB -> RBG", "RGB -> BGR", "RGB -> BRG", "RGB -> GRB", "RGB -> GBR"};
    // Swap modes are 0-based: "RGB -> BGR" is i = 1, passed as setSwapMode(1) and checked back
    // against e.swapMode == 1.
    for (int i = 0; i < 5; ++i) {
        QAction* a = swapModes->addAction(QString::fromUtf8(modes[i]));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, i] { controller_.setSwapMode(i); });
        swapModeItems_.append(a);
    }
    effects->addSeparator();
    const struct {
        const char* caption;
        fx::Tint tint;
    } tints[] = {{"Bright & Cool (Day Mode)", fx::Tint::Day}, {"Soft & Warm (Night Mode)", fx::Tint::Night}};
    for (const auto& t : tints) {
        QAction* a = effects->addAction(QString::fromUtf8(t.caption));
        a->setCheckable(true);
        const fx::Tint tint = t.tint;
        connect(a, &QAction::triggered, this, [this, tint] { controller_.chooseTint(tint); });
        // The tint is stored as an int so that showEffectChecks can compare it with int(e.tint).
        tintItems_.append({a, int(tint)});
    }
    effects->addSeparator();
    // Each effect code has its own item. showEffectChecks checks only the item whose code equals
    // the controller's current code, so at most one is marked.
    for (const auto& item : kEffectItems) {
        QAction* a = effects->addAction(QString::fromUtf8(item.caption));
        a->setCheckable(true);
        const int code = item.code;
        connect(a, &QAction::triggered, this, [this, code] { controller_.chooseEffect(code); });
        effectItems_.append({a, code});
    }
    effects->addSeparator();
    effects->addAction(QStringLiteral("Reset Effects"), this, [this] { controller_.resetEffects(); });
    // Checks are rebuilt from the controller on every opening, so effects changed through other
    // windows or hotkeys show correctly.
    connect(effects, &QMenu::aboutToShow, this, &TMainForm::showEffectChecks);

    popupMenu2_->addSeparator();
    popupMenu2_->addAction(QStringLiteral("Stop Projection"), this, [this] { controller_.session().stopProjection(); });
    popupMenu2_->addAction(QStringLiteral("Stop All"), this, [this] { stopAll_(); });
    style::applyFlatMenuStyle(popupMenu2_);
}

// Enables the five area placeholders made by buildQuickMenu and buildOptionsMenu, found by their
// exact captions, and connects each one to its AreaSelection command.
void TMainForm::setAreaSelection(AreaSelection& area)
{
    const struct {
        const char* caption;
        void (AreaSelection::*command)();
    } items[] = {
        {"Select Desktop Area", &AreaSelection::selectDesktopArea},
        {"Previously Selected Desktop Area", &AreaSelection::previouslySelected},
        {"Window Area", &AreaSelection::chooseWindowArea},
        {"Mark Selected Area", &AreaSelection::toggleMarkSelected},
        {"Blur Unselected Area", &AreaSelection::toggleBlurUnselected},
    };
    for (const auto& item : items) {
        QAction* a = action(QLatin1String(item.caption));
        a->setEnabled(true);
        // Queued: the selection is modal, and the menu must be gone first.
        connect(a, &QAction::triggered, &area, item.command, Qt::QueuedConnection);
    }
}

// Turns the "Preview" placeholder into a show/hide switch for the given window, based on whether
// the window is visible at the moment of the click.
void TMainForm::setImageWindow(QWidget& window)
{
    QAction* a = action(QStringLiteral("Preview"));
    a->setEnabled(true);
    a->setCheckable(true);
    connect(a, &QAction::triggered, &window, [&window] {
        if (window.isVisible())
            window.close();
        else
            window.show();
    });
}

// Hiding saves first, so the settings file holds the last state even if the program ends while the
// toolbar is hidden.
void TMainForm::toggleShown()
{
    if (isVisible()) {
        // Put away, not closed: closing a top-level window destroys its X
        // window, and its id is how a second start and the annotation
        // program reach us for the whole run.
        saveAllSettings();
        // saveAllSettings writes only the start-up pair; writePosition adds the mainFormX/Y pair
        // as well.
        writePosition();
        hide();
    } else {
        show();
        raise();
    }
}

// Searches the quick menu before the options menu, each with all nested submenus, and returns the
// first item whose toolbar::captionOf text equals caption. Returns nullptr when none matches.
QAction* TMainForm::action(const QString& caption) const
{
    for (QMenu* top : {popQuick_, popupMenu2_}) {
        QList<QMenu*> menus{top};
        // findChildren is recursive, so submenus of submenus (e.g. Set Effects > Swap Colors) are
        // searched too.
        menus += top->findChildren<QMenu*>();
        for (QMenu* m : menus)
            for (QAction* a : m->actions())
                if (toolbar::captionOf(a->text()) == caption)
                    return a;
    }
    return nullptr;
}

void TMainForm::layOut()
{
    // toolbar::layout gives the client size and button positions; a negative sendLeft means the
    // send button has no place in this layout.
    const toolbar::Layout l = toolbar::layout(showSend_);
    setFixedSize(l.client);
    panel_->setGeometry(0, 0, l.panelWidth, l.client.height());
    const auto place = [](QToolButton* b, int left) { b->setGeometry(QRect(QPoint(left, toolbar::kButtonTop), toolbar::kButtonSize)); };
    place(xbMenu_, l.menuLeft);
    speedButton8_->setVisible(l.sendLeft >= 0);
    if (l.sendLeft >= 0)
        place(speedButton8_, l.sendLeft);
    place(xiQuick_, l.quickLeft);
    place(xiTekanje_, l.runLeft);
    scheduleShape();
}

// An unchanged value returns early, so the layout and mask are not rebuilt for nothing.
void TMainForm::setShowSendButton(bool on)
{
    if (on == showSend_)
        return;
    showSend_ = on;
    layOut();
}

// The look is reapplied even when nothing changed (e.g. the menu item toggled back), but the
// signal is sent only on a real change.
void TMainForm::setTransparent(bool on)
{
    const bool changed = on != transparent_;
    transparent_ = on;
    transparentItem_->setChecked(on);
    applyLook();
    if (changed)
        emit transparentChanged(on);
}

// The face is truly hollow only with a compositor. Without one it is painted in the toolbar face
// colour, and updateShape cuts that key colour out of the mask.
void TMainForm::applyLook()
{
    const bool hollow = transparent_ && byAlpha_;
    const QString face = hollow ? QStringLiteral("transparent") : css(style::kToolbarFace);
    // The hover colour follows the setting alone, not the compositor, so hovering looks the same
    // either way.
    const QString hover = css(transparent_ ? style::kButtonHoverSeeThrough : style::kButtonHoverOpaque);
    panel_->setStyleSheet(QStringLiteral(
                              "QToolButton { background: %1; border: none; border-radius: 2px; color: white; }"
                              "QToolButton:hover, QToolButton[open=\"true\"] { background: %2; }"
                              "QToolButton:pressed { background: %3; }")
                              .arg(face, hover, css(style::kButtonPressed)));
    // The icon set depends on transparency; the run button's icon is redone through
    // updateRunButton.
    xbMenu_->setIcon(style::picture(style::Picture::Menu, transparent_));
    speedButton8_->setIcon(style::picture(style::Picture::Send, transparent_));
    xiQuick_->setIcon(style::picture(style::Picture::Quick, transparent_));
    updateRunButton(controller_.session().running());
    update();
    scheduleShape();
}

void TMainForm::updateRunButton(bool running)
{
    xiTekanje_->setIcon(style::picture(running ? style::Picture::Stop : style::Picture::Run, transparent_));
    xiTekanje_->setToolTip(running ? QStringLiteral("Stop") : QStringLiteral("Run"));
    scheduleShape();
}

// Restarting an already pending zero-delay timer merges requests, so many calls in one pass give
// one mask update.
void TMainForm::scheduleShape()
{
    if (shapeTimer_)
        shapeTimer_->start(0);
}

// Builds the window mask: the rounded outline, further cut to the drawn pixels when transparency
// has to be faked. While shapeEmptied_ is set, applyOpacity owns the shape and this does nothing.
void TMainForm::updateShape()
{
    // A faded toolbar without a compositor keeps its empty outline.
    if (shapeEmptied_)
        return;
    QRegion shape = roundedRegion(size());
    if (transparent_ && !byAlpha_) {
        // No compositor to blend with: cut the key colour out of the window,
        // which leaves the pictures and whatever button is lit.
        const QImage drawn = grab().toImage();
        const QRgb key = style::colour(style::kToolbarFace).rgb();
        const QBitmap keep = QBitmap::fromImage(drawn.createMaskFromColor(key, Qt::MaskInColor));
        shape &= QRegion(keep);
    }
    // The mask is set only when it differs, since every setMask goes to the display server.
    if (shape != mask())
        setMask(shape);
}

// With a compositor and transparency, Source mode writes zero alpha instead of blending onto the
// old contents, leaving only the find strips and buttons visible.
void TMainForm::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (transparent_ && byAlpha_) {
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(rect(), Qt::transparent);
        paintFindStrips(p);
        return;
    }
    p.fillRect(rect(), style::colour(style::kToolbarFace));
    p.setRenderHint(QPainter::Antialiasing);
    // When faking transparency, the border is drawn in the face colour so the mask cut removes it
    // along with the face.
    p.setPen(QPen(style::colour(transparent_ ? style::kToolbarFace : style::kToolbarBorder), 5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), 2.5, 2.5);
    paintFindStrips(p);
}

// Draws nothing unless findStrips has colours for the current step; findStep_ = -1 after the blink
// ends gives none.
void TMainForm::paintFindStrips(QPainter& p)
{
    const auto strips = toolbar::findStrips(findStep_);
    if (!strips)
        return;
    p.setRenderHint(QPainter::Antialiasing, false);
    // Source mode makes the strips fully opaque even over the transparent background.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRect(0, 0, width(), toolbar::kFindStrip), style::colour(strips->top));
    p.fillRect(QRect(0, height() - toolbar::kFindStrip, width(), toolbar::kFindStrip), style::colour(strips->bottom));
}

// Watches the buttons (installed in makeButton). The mask update is deferred to the next event
// pass so the button's new look is in place before updateShape grabs the window. Events are always
// passed on.
bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // A lit or pressed button changes which pixels carry the key colour.
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        if (transparent_ && !byAlpha_)
            QTimer::singleShot(0, this, &TMainForm::updateShape);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Records the state menus depend on, lights the button, and opens the menu 5 px below the button's
// left edge.
void TMainForm::popUpBelow(QToolButton* button, QMenu* menu)
{
    menuOpening();
    // The button looks lit while its menu is open.
    const auto lit = [button](bool on) {
        button->setProperty("open", on);
        button->style()->unpolish(button);
        button->style()->polish(button);
    };
    lit(true);
    // The connection removes itself after the first hide, so repeated openings do not pile up
    // handlers.
    connect(menu, &QMenu::aboutToHide, button, [lit] { lit(false); }, Qt::SingleShotConnection);
    menu->popup(button->mapToGlobal(QPoint(0, button->height() + 5)));
}

// A hidden toolbar has no button to anchor to, so the menu opens at the pointer, after the same
// refresh popUpBelow does.
void TMainForm::offerSources()
{
    if (isVisible()) {
        popUpBelow(xiQuick_, popQuick_);
        return;
    }
    menuOpening();
    popQuick_->popup(QCursor::pos());
}

// Called on each opening of the Effects menu, so every check mirrors the controller's current
// state.
void TMainForm::showEffectChecks()
{
    const fx::EffectState& e = controller_.effects();
    greyItem_->setChecked(e.greyscale);
    isolationItem_->setChecked(e.isolation);
    spotlightItem_->setChecked(e.spotlight);
    swapItem_->setChecked(e.swap);
    invertItem_->setChecked(e.invert);
    for (int i = 0; i < spotSizeItems_.size(); ++i)
        spotSizeItems_[i]->setChecked(controller_.spotSize() == i + 1);
    for (int i = 0; i < swapModeItems_.size(); ++i)
        swapModeItems_[i]->setChecked(e.swapMode == i);
    for (const auto& [a, tint] : tintItems_)
        a->setChecked(int(e.tint) == tint);
    for (const auto& [a, code] : effectItems_)
        a->setChecked(e.code == code);
}

// Refreshes everything a menu shows, and remembers the active window so keepInFrontTick can tell
// focus changes caused by the menu.
void TMainForm::menuOpening()
{
    foregroundAtMenu_ = platform::activeWindow();
    showShortcutTexts();
    showTargetItem_->setChecked(controller_.target().isVisible());
    samozagon_->setChecked(controller_.session().autoRun());
    // Another copy or the control panel may have switched it meanwhile.
    const bool invert = SettingsFile(settings::mainFilePath()).read(settings::key::on2C);
    controller_.frameLoop().setInvert(invert);
    invertItem_->setChecked(invert);
}

// Does nothing until keys_ has been set; otherwise every item that belongs to a hotkey slot shows
// that slot's key.
void TMainForm::showShortcutTexts()
{
    if (!keys_)
        return;
    const hotkeys::Keys keys = keys_();
    for (QMenu* top : {popQuick_, popupMenu2_})
        mirovex::showShortcutTexts(top, keys);
}

// Walks a menu and all nested submenus. Items whose caption maps to a hotkey slot get their text
// rebuilt with that slot's key; other items are left unchanged.
void showShortcutTexts(QMenu* menu, const hotkeys::Keys& keys)
{
    QList<QMenu*> menus{menu};
    menus += menu->findChildren<QMenu*>();
    for (QMenu* m : menus) {
        for (QAction* a : m->actions()) {
            const QString caption = toolbar::captionOf(a->text());
            if (const auto slot = toolbar::shortcutSlot(caption))
                a->setText(toolbar::withShortcutText(caption, keys[std::size_t(*slot)]));
        }
    }
}

// Clamps to 0..255, so e.g. 300 becomes 255 and stops the pointer poll, and -5 becomes 0.
void TMainForm::setOpacity(int value)
{
    opacity_ = std::clamp(value, 0, 255);
    applyOpacity();
    // Watch the pointer only while there is something to bring back.
    if (opacity_ < 255)
        timer1_->start();
    else
        timer1_->stop();
}

void TMainForm::applyOpacity()
{
    // Only a change reaches the server: a fading tick mostly changes
    // nothing that is drawn.
    const int alpha = toolbar::drawnAlpha(opacity_);
    // drawnAlpha_ = -1 (set in showEvent) never equals a real alpha, so the first call after
    // showing always sets the opacity.
    if (alpha != drawnAlpha_) {
        drawnAlpha_ = alpha;
        setWindowOpacity(alpha / 255.0);
    }
    // Without a compositor the alpha is not drawn: a toolbar faded below
    // whole is cut to nothing instead, still mapped and in its place, so
    // the pointer over its corner brings it back where it was.
    const bool empty = !byAlpha_ && alpha < 255;
    // Before the window exists, windowHandle() is null and shapeEmptied_ stays unchanged;
    // showEvent resets it before the first real call.
    if (empty != shapeEmptied_ && windowHandle()) {
        shapeEmptied_ = empty;
        if (empty) {
            platform::setEmptyShape(windowHandle(), true);
        } else {
            platform::setEmptyShape(windowHandle(), false);
            // Qt's idea of the outline is unchanged; set it on the server again.
            clearMask();
            updateShape();
        }
    }
}

// True only while opacity is below 255, because setOpacity starts and stops the timer.
bool TMainForm::watchingPointer() const { return timer1_->isActive(); }

// Any change starts from full opacity and clears the resting state. Fading runs only when
// auto-hide is on and the toolbar is visible.
void TMainForm::setAutoHide(bool on)
{
    autoHide_ = on;
    fadeResting_ = false;
    setOpacity(255);
    if (on && isVisible())
        fadeTimer_->start();
    else
        fadeTimer_->stop();
    emit autoHideChanged(on);
}

// A resting toolbar (after moveToNextDisplay) reports false here even with auto-hide on.
bool TMainForm::fading() const { return fadeTimer_->isActive(); }

// toolbar::autoHideTick works out the next opacity from the pointer, the current opacity and the
// toolbar's display. Only a different value goes through setOpacity, which also starts or stops
// the pointer poll.
void TMainForm::fadeTick()
{
    const QRect display = displayRoot();
    if (!isVisible() || !autoHide_ || display.isEmpty())
        return;
    const int next = toolbar::autoHideTick(QCursor::pos(), geometry(), opacity_, display);
    if (next != opacity_)
        setOpacity(next);
}

// Does nothing while hidden. Otherwise it brings the toolbar to full opacity and the front, and
// starts the strip blink from step 0.
void TMainForm::findToolbar()
{
    if (!isVisible())
        return;
    setOpacity(255);
    raise();
    findStep_ = 0;
    findTimer_->start();
    update();
    scheduleShape();
}

// Advances the blink until findStrips has no colours for the step, then parks at -1 and stops.
// Each step repaints and reshapes, since the strips change drawn pixels.
void TMainForm::findStep()
{
    ++findStep_;
    if (!toolbar::findStrips(findStep_)) {
        findStep_ = -1;
        findTimer_->stop();
    }
    update();
    scheduleShape();
}

// Returns false when hidden or when there is only one display. The position is worked out in frame
// coordinates, like displaysInFrame, then converted back to root coordinates.
bool TMainForm::moveToNextDisplay()
{
    const QList<QRect> displays = displaysInFrame();
    if (!isVisible() || displays.size() < 2)
        return false;
    const platform::DesktopFrame frame = platform::desktopFrame();
    const QPoint at = toolbar::nextDisplayPosition(QRect(frame.fromRoot(pos()), size()), displays);
    placeAt(frame.toRoot(at));
    writePosition();
    // Rests until the toolbar is activated again, so that it is seen first.
    fadeTimer_->stop();
    // Fading resumes only through resumeFading: on click, activation or a new show.
    fadeResting_ = autoHide_;
    setOpacity(255);
    return true;
}

// findToolbar then makes the moved toolbar easy to spot.
void TMainForm::moveToDefaultPosition()
{
    placeAt(platform::desktopFrame().toRoot(toolbar::kDefaultPosition));
    writePosition();
    findToolbar();
}

// Returns the root rectangle of the monitor that holds most of the toolbar, as chosen by
// geometry::displayOf, or an empty rectangle when no monitors are reported; the ticks treat that
// as nothing to do.
QRect TMainForm::displayRoot() const
{
    QList<QRect> roots;
    for (const platform::Monitor& m : platform::monitors())
        roots.append(m.root);
    // The toolbar has no decorations: its place and size are its frame. Qt's
    // frame size can be stale, taken from a window manager frame that was
    // not sized yet.
    return roots.isEmpty() ? QRect() : roots[geometry::displayOf(QRect(pos(), size()), roots)];
}

// Brings the toolbar back to full opacity when toolbar::restoresOpacity judges the pointer close
// enough.
void TMainForm::opacityTick()
{
    const QRect display = displayRoot();
    if (display.isEmpty())
        return;
    if (toolbar::restoresOpacity(QCursor::pos(), geometry(), opacity_, display))
        setOpacity(255);
}

// Runs every 2.5 s: passes a tray hint on, follows compositor changes, and raises the toolbar when
// toolbar::bringsToFront allows it.
void TMainForm::keepInFrontTick()
{
    if (const auto hint = toolbar::trayHintText(controller_.session().trayHint()); hint && trayHintSink_)
        trayHintSink_(*hint);
    // The compositor may have come or gone since the last look.
    if (const bool alpha = platform::compositorRunning(); alpha != byAlpha_) {
        byAlpha_ = alpha;
        applyLook();
        // The opacity is reapplied as well, because the empty-shape fallback depends on byAlpha_.
        applyOpacity();
    }
    // Never over an open menu: restacking could put the toolbar above it.
    if (QApplication::activePopupWidget())
        return;
    if (toolbar::bringsToFront(isVisible(), bringToFrontAllowed_, platform::activeWindow(), foregroundAtMenu_))
        raise();
}

void TMainForm::mousePressEvent(QMouseEvent* event)
{
    // The real position is learned first, so the drag offset below is measured from where the
    // window really is.
    settlePosition();
    // A click activates the toolbar, whatever the window manager makes of it.
    resumeFading();
    if (event->button() == Qt::LeftButton)
        dragOffset_ = event->globalPosition().toPoint() - pos();
    QWidget::mousePressEvent(event);
}

void TMainForm::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragOffset_)
        return;
    const QRect wanted(event->globalPosition().toPoint() - *dragOffset_, size());
    // Each drag step is snapped to the work areas and goes through placeAt, so placed_ follows the
    // drag.
    placeAt(geometry::snapped(wanted, platform::workAreas()));
}

void TMainForm::mouseReleaseEvent(QMouseEvent* event)
{
    // The position is written once, at the end of a left drag, not on every move.
    if (event->button() == Qt::LeftButton && dragOffset_) {
        dragOffset_.reset();
        writePosition();
    }
    QWidget::mouseReleaseEvent(event);
}

QPoint TMainForm::livePosition() const
{
    // Every move of ours goes through placeAt, and settlePosition holds the
    // window manager to it. Qt's own idea can still be the spot inside the
    // window manager's new frame (0, 0) just after showing.
    return placed_.value_or(pos());
}

// Writes both the current and the start-up position keys, in desktop-frame coordinates. Returns
// the commit result.
bool TMainForm::writePosition()
{
    const QPoint p = platform::desktopFrame().fromRoot(livePosition());
    SettingsEdit e(settings::mainFilePath());
    e.set(settings::key::mainFormX, p.x()).set(settings::key::mainFormY, p.y());
    // The start-up position too, so a crash does not bring back an old one.
    e.set(settings::key::velikostLevo, p.x()).set(settings::key::velikostGor, p.y());
    return e.commit();
}

// Writes every setting in one commit. The toolbar's own values are set after addEveryKey, so they
// win over what it copied from the file.
bool TMainForm::saveAllSettings()
{
    const QString path = settings::mainFilePath();
    const QScreen* primary = QGuiApplication::primaryScreen();
    SettingsEdit e(path);
    // Every key, not just those the toolbar knows: after a reset the
    // presenter declined to restart from, the file is empty while the program
    // still runs on its settings, and this is where they are written again.
    settings::addEveryKey(e, SettingsFile(path), primary ? primary->geometry().width() : 0);
    const QPoint p = platform::desktopFrame().fromRoot(livePosition());
    e.set(settings::key::velikostLevo, p.x()).set(settings::key::velikostGor, p.y());
    e.set(settings::key::samozagon, controller_.session().autoRun());
    e.set(settings::key::showSendOne, showSend_);
    e.set(settings::key::prosojenBar, transparent_);
    e.set(settings::key::optAutohide, autoHide_);
    return e.commit();
}

// A show is a fresh start: full shape and opacity, fading resumed, and two later position checks.
void TMainForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // No task-bar button: the toolbar is a tool, not an application window.
    platform::keepOffTaskbar(windowHandle());
    // A window shown anew has its whole shape and opacity.
    drawnAlpha_ = -1;
    shapeEmptied_ = false;
    setOpacity(255);
    resumeFading();
    emit shownChanged(true);
    // A loaded machine can take its time over the first placement: look twice.
    QTimer::singleShot(300, this, &TMainForm::settlePosition);
    QTimer::singleShot(1200, this, &TMainForm::settlePosition);
}

// Clears the rest set by moveToNextDisplay; the fade timer starts only with auto-hide on and a
// visible window.
void TMainForm::resumeFading()
{
    fadeResting_ = false;
    if (autoHide_ && isVisible())
        fadeTimer_->start();
}

// Stops both animations and resets findStep_ to -1, so a later show does not carry on a blink.
void TMainForm::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    fadeTimer_->stop();
    findTimer_->stop();
    findStep_ = -1;
    emit shownChanged(false);
}

// Activation counts as a click: it brings back full opacity and restarts fading.
void TMainForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        setOpacity(255);
        resumeFading();
    }
}

// Skipped while hidden or during a drag, when placed_ changes with each move.
void TMainForm::settlePosition()
{
    if (!isVisible() || dragOffset_)
        return;
    const auto real = platform::rootPosition(windowHandle());
    if (!real)
        return;
    // Qt's first idea of where the window is can be stale: learn the real
    // spot first, so that a move to the place we asked for is not taken for
    // one that is already done.
    if (*real != geometry().topLeft())
        move(*real);
    // A window manager that put the toolbar somewhere else on mapping it
    // (under load some do) is asked once more for the stored place.
    if (placed_ && *real != *placed_)
        move(*placed_);
}

// Saves the same way as toggleShown before the close goes ahead.
void TMainForm::closeEvent(QCloseEvent* event)
{
    saveAllSettings();
    writePosition();
    QWidget::closeEvent(event);
}

} // namespace mirovex
