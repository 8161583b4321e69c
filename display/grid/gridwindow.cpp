/*
 * Runs a small floating panel that places another program's window on a grid of the display the
 * panel sits on. A 500 ms poll (chooseTarget) tracks the front application window as target_, and
 * refreshBar shows its icon and title. A press, drag and release on the map choose a span of
 * cells; a 100 ms tick moves the target there live, and the release settles it. The top bar pins,
 * fades, tiles and cascades windows and undoes moves. A second page sets the cell count and the
 * fade level, and close stores the panel's place and fade level.
 */
#include "display/grid/gridwindow.h"

#include "common/geometry/displays.h"
#include "common/settings/settingsfile.h"
#include "display/settings/mirovexsettings.h"
#include "platform/foreignwindows.h"
#include "platform/monitors.h"
#include "platform/windowstate.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace mirovex {

namespace {

// The top bar takes the first 32 pixels of this client; the pages fill the remaining 233.
constexpr QSize kClient{320, 265};
// Out of 255, so a released panel is drawn at 200/255, about 78 % opacity.
constexpr int kReleasedAlpha = 200;

// The cell count buttons: caption, name, count.
const struct {
    const char* caption;
    const char* name;
    int n;
} kCellButtons[] = {
    {"2X2", "N22", 2}, {"3X3", "N33", 3}, {"4X4", "N44", 4}, {"5X5", "N55", 5},
    {"6x6", "N66X", 6}, {"8X8", "N88", 8}, {"9X9", "N99", 9}, {"10X10", "N100", 10},
};

// The button that stands for a count: "6x6" also for 7, the only count
// the buttons do not offer.
int buttonFor(int n) { return n == 7 ? 6 : n; }

} // namespace

// A frameless tool window kept above the others, with a rounded mask and a palette and style sheet
// built from the grid colours; checked buttons take the highlight colour with black text.
TfGrid::TfGrid(platform::ForeignWindows& windows)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), windows_(windows)
{
    setObjectName(QStringLiteral("fGrid"));
    setWindowTitle(QStringLiteral("Mirovex"));
    setFixedSize(kClient);
    setMask(roundedRegion(QRect(QPoint(), kClient), 20));
    QPalette dark = palette();
    dark.setColor(QPalette::Window, colourFromValue(gridcolour::kBackground));
    dark.setColor(QPalette::WindowText, Qt::white);
    setPalette(dark);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("QLabel { color: white; }"
                                 "QToolButton { background: %1; color: white; border: 1px solid #3c4650; border-radius: 3px; }"
                                 "QToolButton:hover { background: #3c4650; }"
                                 "QToolButton:checked { background: %2; color: black; }")
                      .arg(colourFromValue(gridcolour::kBackground).name(), colourFromValue(gridcolour::kHighlight).name()));

    // The cell count and the fade level come from the settings file; n_ is clamped only where it
    // is used, not here.
    const SettingsFile file(settings::mainFilePath());
    n_ = file.read(settings::key::sew);
    transp_ = file.read(settings::key::transp);

    // The settings page brings the example window to the front, which then
    // has the keyboard: its Escape closes the grid too.
    refer_.installEventFilter(this);

    buildTopBar();
    pages_ = new QStackedWidget(this);
    pages_->setGeometry(0, 32, kClient.width(), kClient.height() - 32);
    auto* mapPage = new QWidget(pages_);
    auto* settingsPage = new QWidget(pages_);
    buildMapPage(mapPage);
    buildSettingsPage(settingsPage);
    pages_->addWidget(mapPage);
    pages_->addWidget(settingsPage);

    // Each timer is owned by the panel but not started; open starts all four and close stops them.
    const auto timer = [this](int ms, void (TfGrid::*tick)()) {
        auto* t = new QTimer(this);
        t->setInterval(ms);
        connect(t, &QTimer::timeout, this, tick);
        return t;
    };
    timer1_ = timer(1000, &TfGrid::showPreviewWhileOverMap);
    timer10_ = timer(100, &TfGrid::livePlacement);
    timer20_ = timer(1000, &TfGrid::barTick);
    timer300_ = timer(500, &TfGrid::chooseTarget);

    // Centred on the primary display until it is first opened.
    const QRect primary = platform::primaryRoot();
    // Puts the centre, not the corner, on the display's centre: for a primary display at (0,0)
    // sized 1920x1080, centre (959,539) minus (160,132) gives (799,407).
    move(primary.center() - QPoint(kClient.width() / 2, kClient.height() / 2));
    redrawMap();
}

// Undoes the filter the constructor installed on refer_.
TfGrid::~TfGrid() { refer_.removeEventFilter(this); }

// The six buttons sit 32 pixels apart from x = 8; none takes focus, so the keyboard, and with it
// Escape, stays with the panel.
void TfGrid::buildTopBar()
{
    const struct {
        const char* name;
        const char* hint;
        const char* glyph;
        int left;
        void (TfGrid::*command)();
    } buttons[] = {
        {"SBUNDO", "Undo", "undo", 8, &TfGrid::undo},
        {"sbPin", "Stay on top", "pin", 40, &TfGrid::togglePin},
        {"SpeedButton3", "Cascade", "cascade", 72, &TfGrid::cascadeWindows},
        {"SpeedButton4", "Tile Horizontal", "tile", 104, &TfGrid::tileWindows},
        {"sbMreza", "Grid property", "grid", 136, &TfGrid::toggleGridProperty},
        {"SpeedButton6", "Transparent", "transparent", 168, &TfGrid::toggleTransparent},
    };
    for (const auto& b : buttons) {
        auto* button = new QToolButton(this);
        button->setObjectName(QLatin1String(b.name));
        button->setToolTip(QLatin1String(b.hint));
        button->setIcon(gridGlyph(QLatin1String(b.glyph), 20));
        button->setIconSize(QSize(20, 20));
        button->setGeometry(b.left, 4, 28, 24);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, b.command);
    }
    // The actions on the target window; "Stay on top" is the one offered.
    auto* akcija1 = new QAction(QStringLiteral("Stay on top"), this);
    akcija1->setObjectName(QStringLiteral("Akcija1"));
    connect(akcija1, &QAction::triggered, this, &TfGrid::togglePin);
    addAction(akcija1);
    // A right click on the panel shows its actions, here only "Stay on top".
    setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("SpeedButton1"));
    close->setIcon(gridGlyph(QStringLiteral("close"), 20));
    close->setIconSize(QSize(20, 20));
    // At 284, the right end of the bar.
    close->setGeometry(kClient.width() - 36, 4, 28, 24);
    close->setFocusPolicy(Qt::NoFocus);
    connect(close, &QToolButton::clicked, this, &QWidget::close);
}

void TfGrid::buildMapPage(QWidget* page)
{
    // The map reports press, move, release and leave; these four handlers drive the whole drag.
    map_ = new GridMap(page);
    map_->move(10, 2);
    connect(map_, &GridMap::pressed, this, &TfGrid::mapPressed);
    connect(map_, &GridMap::moved, this, &TfGrid::mapMoved);
    connect(map_, &GridMap::released, this, &TfGrid::mapReleased);
    connect(map_, &GridMap::left, this, &TfGrid::mapLeft);
    icon_ = new QLabel(page);
    icon_->setObjectName(QStringLiteral("Image1"));
    icon_->setGeometry(10, 200, 28, 28);
    icon_->setScaledContents(true);
    title_ = new QLabel(page);
    title_->setObjectName(QStringLiteral("Label1"));
    title_->setGeometry(44, 200, 266, 28);
}

// Each button's id in the group is its cell count, so idClicked hands setCells the count directly.
void TfGrid::buildSettingsPage(QWidget* page)
{
    cellButtons_ = new QButtonGroup(this);
    cellButtons_->setExclusive(true);
    int i = 0;
    for (const auto& b : kCellButtons) {
        auto* button = new QToolButton(page);
        button->setObjectName(QLatin1String(b.name));
        button->setText(QLatin1String(b.caption));
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        // Four buttons per row: "8X8" (i = 5) lands in column 1, row 1, at (87,46).
        button->setGeometry(12 + (i % 4) * 75, 10 + (i / 4) * 36, 68, 28);
        cellButtons_->addButton(button, b.n);
        ++i;
    }
    // N22Click: one handler for every count.
    connect(cellButtons_, &QButtonGroup::idClicked, this, &TfGrid::setCells);
    // A stored 7 checks the "6x6" button; a count with no button checks nothing.
    if (QAbstractButton* b = cellButtons_->button(buttonFor(grid::clampCells(n_))))
        b->setChecked(true);

    auto* caption = new QLabel(QStringLiteral("Window Transparency"), page);
    caption->setGeometry(12, 96, 296, 20);
    xtr_ = new QSlider(Qt::Horizontal, page);
    xtr_->setObjectName(QStringLiteral("xtr"));
    // The slider runs opposite to transp_: position = 255 - transp_, set when the page is opened.
    xtr_->setRange(0, 255);
    xtr_->setGeometry(12, 120, 240, 24);
    label30_ = new QLabel(QStringLiteral("50 %"), page);
    label30_->setObjectName(QStringLiteral("Label30"));
    label30_->setGeometry(258, 120, 50, 24);
    connect(xtr_, &QSlider::valueChanged, this, &TfGrid::setTransparencyPosition);
}

// Null when no top-bar or cell button has that object name.
QToolButton* TfGrid::button(const QString& objectName) const { return findChild<QToolButton*>(objectName); }

QString TfGrid::shownTitle() const { return title_->text(); }

bool TfGrid::timersRunning() const
{
    // timer10_ is left out: mapPressed starts it and a release or leave stops it, so it can be off
    // while the panel is open.
    return timer1_->isActive() && timer20_->isActive() && timer300_->isActive();
}

bool TfGrid::timersStopped() const
{
    return !timer1_->isActive() && !timer10_->isActive() && !timer20_->isActive() && !timer300_->isActive();
}

bool TfGrid::onSettingsPage() const { return pages_->currentIndex() == 1; }

void TfGrid::open()
{
    // Every opening begins on the map page with the reference window hidden.
    pages_->setCurrentIndex(0);
    refer_.hide();
    // Position and target are chosen only when the panel comes up from hidden; a repeated open
    // just raises it.
    if (!isVisible()) {
        // The window that was in front before ours is the one to act on.
        chooseTarget();
        const SettingsFile file(settings::mainFilePath());
        QList<QRect> displays;
        for (const platform::Monitor& m : platform::monitors())
            displays.append(m.frame);
        const QPoint stored(file.read(settings::key::fgridX), file.read(settings::key::fgridY));
        // The stored place is in desktop-frame coordinates and is turned back into root
        // coordinates, the inverse of closeEvent.
        move(platform::desktopFrame().toRoot(grid::restoredPosition(stored, kClient, displays)));
        redrawMap();
    }
    show();
    raise();
    activateWindow();
    // All four polls start, timer10_ included, and the bar is filled at once rather than on the
    // next tick.
    startTimers(true);
    refreshBar();
}

void TfGrid::startTimers(bool on)
{
    for (QTimer* t : {timer1_, timer10_, timer20_, timer300_}) {
        if (on)
            t->start();
        else
            t->stop();
    }
}

void TfGrid::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TfGrid::eventFilter(QObject* watched, QEvent* event)
{
    // Escape pressed in the reference window closes the panel and is consumed there.
    if (watched == &refer_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfGrid::closeEvent(QCloseEvent* event)
{
    // Stored in desktop-frame coordinates so open can map it back; the cell count is written in
    // setCells instead.
    const QPoint at = platform::desktopFrame().fromRoot(pos());
    SettingsEdit(settings::mainFilePath())
        .set(settings::key::fgridX, at.x())
        .set(settings::key::fgridY, at.y())
        .set(settings::key::transp, transp_)
        .commit();
    refer_.hide();
    startTimers(false);
    // Any drag in progress ends with the close, and the close is always accepted.
    preview_.park();
    dragging_ = false;
    event->accept();
}

// The display whose root rectangle geometry::displayOf picks for the panel's frame; the primary
// display when no monitor is listed.
QRect TfGrid::chosenDisplay() const
{
    const QList<platform::Monitor> list = platform::monitors();
    if (list.isEmpty())
        return platform::primaryRoot();
    QList<QRect> roots;
    for (const platform::Monitor& m : list)
        roots.append(m.root);
    return roots[geometry::displayOf(frameGeometry(), roots)];
}

// The usable part of that display; when no monitor with a screen matches, the whole display.
QRect TfGrid::chosenWorkArea() const
{
    const QRect display = chosenDisplay();
    for (const platform::Monitor& m : platform::monitors())
        if (m.root == display && m.screen)
            return m.screen->availableGeometry().intersected(display);
    return display;
}

// Both the chosen display and its work area go to spanRect, with n_ cells per side.
QRect TfGrid::span(grid::Cell a, grid::Cell b) const { return grid::spanRect(chosenDisplay(), chosenWorkArea(), n_, a, b); }

// Ours means opened by this process, decided by process id.
bool TfGrid::isOurs(const platform::WindowInfo& w) const { return w.pid == int(QCoreApplication::applicationPid()); }

// Shown, or minimised: a window the grid can still bring back and place.
bool TfGrid::isShown(const platform::WindowInfo& w) const { return w.viewable || w.minimized; }

// Empty when no target has been chosen yet or the window no longer exists.
std::optional<platform::WindowInfo> TfGrid::describeTarget() { return target_ ? windows_.describe(target_) : std::nullopt; }

// Called every 500 ms and once by open.
void TfGrid::chooseTarget()
{
    std::uint32_t f = windows_.active();
    std::optional<platform::WindowInfo> info = f ? windows_.describe(f) : std::nullopt;
    const std::int64_t desktop = windows_.currentDesktop();
    const int ourPid = int(QCoreApplication::applicationPid());
    // No front window, or one that is not an application window on the current desktop, leaves the
    // target as it is.
    bool ignored = !info || !platform::isApplicationWindow(*info, desktop, ourPid);
    // A title of zero or one character counts as no title.
    if (!ignored && info->title.size() <= 1) {
        // A window without a real title stands for the last good one.
        const auto good = lastGood_ ? windows_.describe(lastGood_) : std::nullopt;
        if (good && good->title.size() > 1 && !isOurs(*good)) {
            f = lastGood_;
            info = good;
        } else {
            ignored = true;
        }
    }
    // lastCandidate_ makes the rest run once per change of front window, so the panel is raised
    // once, not on every tick.
    if (!ignored && f != lastCandidate_) {
        lastCandidate_ = f;
        if (isVisible())
            raise();
        // The screen saver is checked only when the front window changes, and then it closes the
        // panel.
        if (windows_.screenSaverOn() && isVisible()) {
            close();
            return;
        }
        target_ = f;
        lastGood_ = f;
    }
    if (isVisible()) {
        const auto t = describeTarget();
        // The bar is redrawn only when the target's id or title differs from what it shows.
        if (!t || t->id != shownWindow_ || t->title != shownTitle_)
            refreshBar();
    }
}

void TfGrid::refreshBar()
{
    auto t = describeTarget();
    // A minimised panel is treated like a missing target.
    if (!t || !isShown(*t) || isMinimized()) {
        // The target is gone: the desktop stands in the bar, and the next
        // titled window in front becomes the one to act on.
        if (!showingDesktop_) {
            icon_->setPixmap(gridGlyph(QStringLiteral("desktop"), 28));
            title_->setText(QStringLiteral("Desktop"));
            showingDesktop_ = true;
        }
        shownWindow_ = 0;
        shownExecutable_.clear();
        shownTitle_.clear();
        const std::int64_t desktop = windows_.currentDesktop();
        const int ourPid = int(QCoreApplication::applicationPid());
        // The first window in stacking() order that is shown, titled and an application window
        // becomes target_; when none fits, target_ is kept.
        for (const platform::WindowInfo& w : windows_.stacking())
            if (w.viewable && !w.minimized && !w.title.trimmed().isEmpty() && platform::isApplicationWindow(w, desktop, ourPid)) {
                target_ = w.id;
                break;
            }
        return;
    }
    // Our own windows leave the bar as it is.
    if (isOurs(*t))
        return;
    // The icon is fetched again only for another window, another program or a return from the
    // desktop caption; the title is updated every time.
    if (t->id != shownWindow_ || t->executable != shownExecutable_ || showingDesktop_) {
        const QImage icon = windows_.icon(t->id);
        icon_->setPixmap(icon.isNull() ? gridGlyph(QStringLiteral("desktop"), 28) : QPixmap::fromImage(icon));
    }
    shownWindow_ = t->id;
    shownExecutable_ = t->executable;
    shownTitle_ = t->title;
    showingDesktop_ = false;
    // Our own name is never shown as another program's title.
    const QString title = t->title.contains(QLatin1String("mirovex"), Qt::CaseSensitive) ? QString() : t->title;
    // Elided to the label's width, so a long title ends in an ellipsis.
    title_->setText(title_->fontMetrics().elidedText(title, Qt::ElideRight, title_->width()));
}

// Called every second; it redraws only when the target is gone or hidden or the title label is
// empty, since chooseTarget already follows title changes.
void TfGrid::barTick()
{
    const auto t = describeTarget();
    if (!t || !isShown(*t) || title_->text().isEmpty())
        refreshBar();
}

void TfGrid::redrawMap() { map_->redraw(n_, start_, current_); }

// The undo entry holds the target's frame before the drag moves it.
void TfGrid::mapPressed(QPoint at)
{
    const auto t = describeTarget();
    if (t && !t->title.isEmpty())
        undo_.push({t->id, t->frame});
    if (!t || isOurs(*t))
        return;
    // An untitled target is not dragged; its release only restores it.
    dragging_ = !t->title.isEmpty();
    start_ = current_ = grid::cellAt(at, n_);
    // Forgetting the last span lets the first tick place the window even if the span equals the
    // previous drag's.
    lastPlaced_.reset();
    redrawMap();
    timer10_->start();
}

// While dragging only the end cell follows the pointer; without a drag, each new cell under the
// pointer shows its own one-cell preview.
void TfGrid::mapMoved(QPoint at, bool buttonDown)
{
    const grid::Cell cell = grid::cellAt(at, n_);
    if (dragging_ && buttonDown) {
        if (cell == current_)
            return;
        current_ = cell;
        redrawMap();
        return;
    }
    // A button held without a drag does nothing.
    if (buttonDown || cell == current_)
        return;
    // Hovering: the preview frame shows the one cell.
    start_ = current_ = cell;
    showPreview(span(cell, cell));
    redrawMap();
}

void TfGrid::showPreview(const QRect& r)
{
    preview_.showOver(r, true);
    // Over the display, but never over the map the presenter drags on.
    if (isVisible())
        platform::stackBelow(preview_.windowHandle(), windowHandle());
}

// A 100 ms tick: the preview follows the span on every tick, the window only when the span has
// changed.
void TfGrid::livePlacement()
{
    if (!dragging_)
        return;
    const QRect r = span(start_, current_);
    showPreview(r);
    // One move per tick at most, and none while the span stays the same.
    if (lastPlaced_ == r)
        return;
    lastPlaced_ = r;
    // Counts the moves actually sent to the window manager.
    ++liveMoves_;
    windows_.place(target_, r);
}

void TfGrid::mapReleased(QPoint at)
{
    // The panel fades to kReleasedAlpha and takes a smaller rounding of 13 after the first
    // release.
    setWindowOpacity(kReleasedAlpha / 255.0);
    setMask(roundedRegion(QRect(QPoint(), kClient), 13));
    timer10_->stop();
    if (dragging_)
        current_ = grid::cellAt(at, n_);
    const auto t = describeTarget();
    if (t && isShown(*t) && !isOurs(*t)) {
        // A dragged, resizable target takes the span; otherwise the window is only restored.
        if (dragging_ && t->resizable)
            windows_.place(target_, span(start_, current_));
        else
            windows_.restore(target_);
    }
    preview_.park();
    dragging_ = false;
    lastPlaced_.reset();
    // Raised again, since placing the target can bring that window above the panel.
    raise();
    redrawMap();
}

void TfGrid::mapLeft()
{
    if (dragging_)
        return; // the press keeps the pointer until it is released
    // Without a drag, leaving stops live placement and hides the preview.
    timer10_->stop();
    preview_.park();
    const auto t = describeTarget();
    if (t && isShown(*t)) {
        // The span is moved to the same {-5,-5} value setCells uses, only while the target is
        // still shown.
        start_ = current_ = {-5, -5};
        dragging_ = false;
    }
    redrawMap();
}

// Called every second.
void TfGrid::showPreviewWhileOverMap()
{
    // Shows or hides the frame where it was left: after a release it is a
    // single pixel until the pointer moves to another cell.
    const bool over = map_->isVisible() && map_->rect().contains(map_->mapFromGlobal(QCursor::pos()));
    if (over && !preview_.isVisible() && preview_.width() > 1) {
        preview_.show();
        platform::stackBelow(preview_.windowHandle(), windowHandle());
    } else if (!over && !dragging_) {
        preview_.hide();
    }
}

// Each entry is a window and its earlier frame; the newest one whose window still exists is put
// back, and older entries stay.
void TfGrid::undo()
{
    // Windows closed since are passed over.
    while (const auto e = undo_.pop()) {
        if (windows_.describe(e->window)) {
            windows_.place(e->window, e->frame);
            return;
        }
    }
}

void TfGrid::togglePin()
{
    const auto t = describeTarget();
    // Nothing is done for a missing, hidden or own target.
    if (!t || !isShown(*t) || isOurs(*t))
        return;
    undo_.push({t->id, t->frame});
    const bool pin = !windows_.above(t->id);
    windows_.setAbove(t->id, pin);
    // The mark flashes at the target's top centre, 3 pixels down: a frame at left 100, top 50,
    // width 800 gives (500,53).
    pin_.flash(QPoint(t->frame.left() + t->frame.width() / 2, t->frame.top() + 3), pin);
}

// Switches the target between the stored fade level and no fade: any other level, or -1 from
// opacity, sets transp_, and a match clears it.
void TfGrid::toggleTransparent()
{
    const auto t = describeTarget();
    if (!t || isOurs(*t))
        return;
    const int alpha = windows_.opacity(t->id);
    if (alpha != transp_ || alpha == -1)
        windows_.setOpacity(t->id, transp_);
    else
        windows_.clearOpacity(t->id);
}

// Shown, unminimised, resizable, titled application windows of the current desktop, in the order
// stacking() gives them.
QList<platform::WindowInfo> TfGrid::arrangeable()
{
    const std::int64_t desktop = windows_.currentDesktop();
    const int ourPid = int(QCoreApplication::applicationPid());
    QList<platform::WindowInfo> out;
    for (const platform::WindowInfo& w : windows_.stacking())
        if (w.viewable && !w.minimized && w.resizable && !w.title.trimmed().isEmpty() &&
            platform::isApplicationWindow(w, desktop, ourPid))
            out.append(w);
    return out;
}

void TfGrid::tileWindows()
{
    const QList<platform::WindowInfo> list = arrangeable();
    QList<QRect> frames;
    for (const platform::WindowInfo& w : list)
        frames.append(w.frame);
    // Each placement's index points back into list, so the frames and the windows stay paired.
    for (const grid::Placement& p : grid::tile(frames, chosenDisplay(), chosenWorkArea()))
        windows_.place(list[p.index].id, p.frame);
}

void TfGrid::cascadeWindows()
{
    // From the back to the front, so the front window ends up on top of
    // the pile with every title above it showing.
    QList<platform::WindowInfo> list = arrangeable();
    // The frames are passed reversed, back first.
    std::reverse(list.begin(), list.end());
    QList<QRect> frames;
    int title = 0;
    for (const platform::WindowInfo& w : list) {
        frames.append(w.frame);
        // The tallest top edge of the window-manager frames is the title height; 24 is used when
        // none is above zero.
        title = std::max(title, w.wmFrame.top());
    }
    for (const grid::Placement& p : grid::cascade(frames, chosenDisplay(), chosenWorkArea(), title > 0 ? title : 24))
        windows_.place(list[p.index].id, p.frame);
}

// Toggles between the map page and the settings page; the reference window is shown only with the
// settings page.
void TfGrid::toggleGridProperty()
{
    if (onSettingsPage()) {
        pages_->setCurrentIndex(0);
        refer_.hide();
        return;
    }
    pages_->setCurrentIndex(1);
    // setValue emits nothing when the value is unchanged, so the label and fade are updated by the
    // explicit call below.
    xtr_->setValue(255 - transp_);
    setTransparencyPosition(xtr_->value());
    placeReference();
    refer_.show();
    refer_.raise();
    refer_.activateWindow();
    // The window manager's frame is known only once it has framed the window.
    QTimer::singleShot(250, this, [this] {
        if (onSettingsPage() && refer_.isVisible())
            placeReference();
    });
}

// Centres the reference window over the panel with its bottom at the panel's top: a panel at
// (800,400), 320 wide, and a 200x150 window give (860,250).
void TfGrid::placeReference()
{
    const QRect g = frameGeometry();
    const QRect r = refer_.frameGeometry();
    refer_.move(g.left() + (g.width() - r.width()) / 2, g.top() - r.height());
}

void TfGrid::setTransparencyPosition(int position)
{
    // Slider 0 gives transp_ 255, fully opaque; slider 255 gives 0.
    transp_ = 255 - position;
    label30_->setText(grid::percentText(position));
    const double alpha = transp_ / 255.0;
    // The reference window's opacity is set only when it differs, so a drag of the slider does not
    // reset it to the same value.
    if (!qFuzzyCompare(refer_.windowOpacity(), alpha))
        refer_.setWindowOpacity(alpha);
}

void TfGrid::setCells(int n)
{
    // Out-of-range counts are clamped first; the checked button is kept in step, with 7 shown on
    // "6x6".
    n_ = grid::clampCells(n);
    if (QAbstractButton* b = cellButtons_->button(buttonFor(n_)))
        b->setChecked(true);
    // The old span is dropped because its cells belong to the former grid.
    start_ = current_ = {-5, -5};
    redrawMap();
    // Written at once rather than at close, unlike the position and fade level.
    writeSetting(settings::mainFilePath(), settings::key::sew, n_);
}

} // namespace mirovex
