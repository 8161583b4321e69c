/*
 * A floating toolbar: a column of tool and command buttons for the drawing board, plus a one-row
 * strip window that holds the strip tools in minimalistic mode. TFloat makes one BarButton per
 * Button entry, puts the tool buttons in an exclusive group, and sends clicks through clickButton
 * to chooseDrawingTool or to optional callbacks such as undo, clearAll or stampsWindow, which set
 * the board's tool. Icons are rebuilt from resource pictures, recoloured for the panel and for
 * each tool's colour, whenever the tool or the look changes. Two timers drive auto-hide:
 * autoHideTick fades or collapses the window through autoHide_, and rollOutTick brings a collapsed
 * toolbar back at the screen edge, growing it through rollStep when smooth is set. Settings
 * changes arrive through the model's changed signal, and follow updates the menu or the layout.
 */
#include "annotate/toolbar/tfloat.h"

#include "annotate/board/board.h"
#include "annotate/board/boardmodel.h"
#include "annotate/board/strokes.h"
#include "annotate/settings/notelsettings.h"
#include "annotate/settings/settingsmodel.h"
#include "common/settings/settingsfile.h"
#include "common/ui/dialogs.h"
#include "platform/desktopstate.h"
#include "platform/monitors.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QMessageBox>
#include <QCloseEvent>
#include <QCursor>
#include <QEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

// A static library's resources are registered only when asked for.
static void initPictures() { Q_INIT_RESOURCE(annotate); }

namespace mirovex::annotate {

using namespace bar;

namespace {

// The y position of the small mark that shows, in minimalistic mode, that a button has a strip
// beside it.
inline constexpr int kMarkerPanelTop = 84;
// Interval of the hover timer. hoverEntered starts this timer, and its tick opens the strip.
inline constexpr int kHoverMs = 125;
double timeScale = 1.0;
// Every timer interval passes through here. The interval is divided by timeScale and never goes
// below 1 ms, so a scale of 4 turns a 10 ms roll step into 2 ms, and a 1 ms interval stays 1 ms.
int scaled(int ms) { return std::max(1, int(ms / timeScale)); }
// Fill colours for a pressed button, one for a dark panel and one for a light panel; the outline
// is drawn over either fill.
inline constexpr QRgb kPressedDark = 0x333333;  // 3355443
inline constexpr QRgb kPressedLight = 0x94C8D6; // 14076052 (0x00BBGGRR D6C894)
inline constexpr QRgb kPressedOutline = 0xC0C0C0;

// Keeps only the low 24 bits of toolPixel's result, so the alpha byte is dropped and the panel
// colour compares and paints as plain RGB.
QRgb rgbOf(quint32 bgr) { return toolPixel(bgr) & 0xFFFFFF; }

const char* pictureName(Button b)
{
    // Ellipse has no resource name because toolPicture draws its picture; a null name makes
    // toolPicture return an empty image.
    switch (b) {
    case Desktop: return "desktop";
    case Pen: return "pen";
    case Marker: return "marker";
    case Arrow: return "arrow";
    case Spray: return "spray";
    case FloodFill: return "floodfill";
    case Rectangle: return "rectangle";
    case Ellipse: return nullptr;
    case Line: return "line";
    case FreehandArrow: return "freehandarrow";
    case Text: return "text";
    case Stamp: return "stamp";
    case Eraser: return "eraser";
    case Undo: return "undo";
    case ClearAll: return "clearall";
    case DrawOnce: return "drawonce";
    case SelectArea: return "selectarea";
    case AdditionalMenu: return "additional";
    case Settings: return "settings";
    case ButtonCount: break;
    }
    return nullptr;
}

// Where each tool picture carries the colour to be replaced.
std::vector<QPoint> markerPixels(Button b)
{
    // A button not listed here gets an empty list, so iconFor's loop leaves its picture as it was
    // loaded. FloodFill is recoloured at two points.
    switch (b) {
    case Pen: return {{12, 8}};
    case FreehandArrow: return {{19, 6}};
    case Spray: return {{13, 18}};
    case Marker: return {{11, 7}};
    case Eraser: return {{20, 8}};
    case Rectangle: return {{7, 5}};
    case Line: return {{16, 15}};
    case Arrow: return {{19, 5}};
    case FloodFill: return {{18, 19}, {7, 23}};
    default: return {};
    }
}

QImage picture(const char* name)
{
    // A missing resource gives a 26×26 image rather than a null one. Every result is converted to
    // ARGB32, because contrasting reads scan lines as QRgb.
    QImage img(QStringLiteral(":/mirovex/toolbar/%1.png").arg(QString::fromLatin1(name)));
    return img.isNull() ? QImage(26, 26, QImage::Format_ARGB32) : img.convertToFormat(QImage::Format_ARGB32);
}

// Command pictures are one colour: white on a dark toolbar, black on a
// light one.
QImage contrasting(QImage img, QRgb panel)
{
    // Only the RGB of each visible pixel is replaced and its alpha is kept. On a dark panel,
    // 0x80123456 becomes 0x80FFFFFF; fully transparent pixels are left alone.
    const QRgb ink = isDark(panel) ? 0xFFFFFFFFu : 0xFF000000u;
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(row[x]) > 0)
                row[x] = (row[x] & 0xFF000000u) | (ink & 0xFFFFFF);
    }
    return img;
}

// A negative tool code in the button table marks a button that runs a command instead of choosing
// a board tool.
bool isCommand(Button b) { return buttonTable()[b].tool < 0; }
// Strip tools and the Eraser are the buttons where a second click on the current tool opens its
// panel or dialog.
bool isDrawing(Button b) { return inStrip(b) || b == Eraser; }

} // namespace

BarButton::BarButton(QWidget* parent) : QAbstractButton(parent) { setFixedSize(kButtonSize, kButtonSize); }

// Painting order: panel fill, then either the pressed fill with its outline or the hover outline,
// then the centred glyph, then a grey wash when disabled. While hovered, a pressed button shows
// only the hover outline.
void BarButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    const bool pressed = isChecked() || isDown();
    p.fillRect(r, QColor::fromRgb(panel_));
    if (pressed && !hover_) {
        p.fillRect(r, QColor::fromRgb(isDark(panel_) ? kPressedDark : kPressedLight));
        p.setPen(QColor::fromRgb(kPressedOutline));
        p.drawRect(r.adjusted(0, 0, -1, -1));
    } else if (hover_) {
        // Each channel is darkened by 90 and clamped at 0, so a panel of (200, 60, 240) gets an
        // outline of (110, 0, 150).
        const auto dark = [](int c) { return std::max(0, c - 90); };
        p.setPen(QColor(dark(qRed(panel_)), dark(qGreen(panel_)), dark(qBlue(panel_))));
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    if (!glyph_.isNull()) {
        QPoint at((width() - glyph_.width()) / 2, (height() - glyph_.height()) / 2);
        // The glyph moves down and right by one pixel so that a pressed button looks sunk.
        if (pressed && !hover_)
            at += QPoint(1, 1);
        p.drawImage(at, glyph_);
    }
    // The wash is drawn last so that it covers the glyph too.
    if (!isEnabled())
        p.fillRect(r, QColor(128, 128, 128, 90));
}

void BarButton::enterEvent(QEnterEvent* event)
{
    // The base handler runs first. Then the hover look is repainted, and entered is emitted so
    // TFloat can start its hover timer.
    QAbstractButton::enterEvent(event);
    hover_ = true;
    update();
    emit entered();
}

void BarButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    hover_ = false;
    update();
    emit left();
}

void BarButton::mousePressEvent(QMouseEvent* event)
{
    // A right press never reaches QAbstractButton, so it neither presses, checks nor clicks the
    // button. Only the Alt state is passed on.
    if (event->button() == Qt::RightButton) {
        emit rightClicked(event->modifiers() & Qt::AltModifier);
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

TfMinimal::TfMinimal()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint)
{
    setObjectName(QStringLiteral("TfMinimal"));
    setWindowTitle(QStringLiteral("Mirovex Vidizizu"));
    setFixedSize(int(kStripButtons.size()) * kButtonSize, kButtonSize);
}

void TfMinimal::setPanelColour(QRgb rgb)
{
    panel_ = rgb;
    update();
}

void TfMinimal::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), QColor::fromRgb(panel_)); }

// The window manager cannot close the strip; the toolbar hides and shows it.
void TfMinimal::closeEvent(QCloseEvent* event) { event->ignore(); }

// Override-redirect: a click passed through the board in Desktop mode can
// focus a full-screen presentation, which the window manager then stacks
// above every window it manages; the toolbar must stay reachable above it,
// so it keeps itself above other programs' windows, and under the windows
// of ours the program's order puts above it (dialogs, the settings window).
TFloat::TFloat(TfBoard& board, notel::Model& settings)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint),
      board_(board), model_(settings), settings_(settings.get())
{
    // Must run before any picture() call, and the rebuild below makes such calls.
    initPictures();
    setObjectName(QStringLiteral("TFloat"));
    setWindowTitle(QStringLiteral("Mirovex Vidizizu"));
    // Started in showEvent and stopped in hideEvent, so restacking happens only while the toolbar
    // is shown.
    keepAbove_.setInterval(250);
    // A full-screen window another program raised may have come over it.
    connect(&keepAbove_, &QTimer::timeout, this, &TFloat::toFront);
    hoverTimer_.setInterval(kHoverMs);
    connect(&hoverTimer_, &QTimer::timeout, this, [this] {
        // hoverSince_ restarts together with the timer in hoverEntered; a tick that comes under 5
        // ms after it is ignored.
        if (hoverSince_.elapsed() < 5)
            return;
        // The timer keeps ticking here and opens the strip once the panel is gone, unless the
        // pointer has left and stopped it.
        if (panelShown && panelShown())
            return; // waits while the tool panel shows
        hoverTimer_.stop();
        if (settings_.minimalistic && !strip_->isVisible())
            showStrip();
    });

    // The strip has no parent, so the destructor deletes it.
    strip_ = new TfMinimal;
    grip_ = new QLabel(this);
    grip_->setObjectName(QStringLiteral("Image1"));
    grip_->setGeometry(0, 0, kButtonSize + 2, kButtonSize);
    grip_->setCursor(Qt::PointingHandCursor);
    grip_->setAlignment(Qt::AlignCenter);
    // Presses pass through the grip to TFloat::mousePressEvent, which uses the top button-high
    // band to drag the window.
    grip_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Shown only in minimalistic mode by placeButtons; rebuild colours it to contrast with the
    // panel.
    stripMark_ = new QWidget(this);
    stripMark_->setGeometry(kButtonSize - 3, kMarkerPanelTop, 4, 4);
    stripMark_->setAutoFillBackground(true);

    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    for (int i = 0; i < ButtonCount; ++i) {
        const Button b = Button(i);
        auto* button = new BarButton(this);
        button->setObjectName(QString::fromLatin1(buttonTable()[i].name));
        button->setToolTip(QString::fromLatin1(buttonTable()[i].hint));
        buttons_[i] = button;
        // DrawOnce is checkable but stays out of the group, so it toggles on its own. Tool buttons
        // are checkable and join the exclusive group.
        if (!isCommand(b) || b == DrawOnce)
            button->setCheckable(true);
        if (!isCommand(b))
            group_->addButton(button);
        connect(button, &QAbstractButton::clicked, this,
                [this, b] { clickButton(b, QApplication::queryKeyboardModifiers() & Qt::AltModifier); });
        connect(button, &BarButton::rightClicked, this, [this, b](bool alt) { rightClick(b, alt); });
        connect(button, &BarButton::entered, this, [this, b] { hoverEntered(b); });
        connect(button, &BarButton::left, this, [this] { hoverTimer_.stop(); });
    }
    fake_ = new BarButton(this);
    fake_->setObjectName(QStringLiteral("FakeButton"));
    fake_->setCheckable(true);
    fake_->hide();
    group_->addButton(fake_);
    buttons_[Pen]->setChecked(true);

    menu_ = new QMenu(this);
    menu_->addAction(QStringLiteral("Settings"), this, &TFloat::settingsRequested);
    QMenu* hideMenu = menu_->addMenu(QStringLiteral("Auto Hide Toolbar"));
    const char* modeNames[] = {"After a Few Seconds", "Until Another App Is in Focus", "On Mouse Down"};
    // The loop index is passed as the mode and used as the array index, so the names must follow
    // the order AfterSeconds, UntilFocus, OnMouseDown.
    for (int i = 0; i < 3; ++i) {
        QAction* a = hideMenu->addAction(QString::fromLatin1(modeNames[i]));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, i](bool on) { setAutoHideMode(i, on); });
        modeActions_[std::size_t(i)] = a;
    }
    // hideSek and hideMdwn are stored as integers, and only 1 counts as on.
    modeActions_[AfterSeconds]->setChecked(settings_.hideSek == 1);
    modeActions_[UntilFocus]->setChecked(settings_.untilFokus);
    modeActions_[OnMouseDown]->setChecked(settings_.hideMdwn == 1);
    menu_->addSeparator();
    menu_->addAction(QStringLiteral("Minimize to Tray"), this, &TFloat::putAwayRequested);
    menu_->addAction(QStringLiteral("Close Vidizizu"), this, &TFloat::closeRequested);
    // This is the default target for the Settings button and for a right press on the toolbar. The
    // callback can be replaced.
    settingsMenu = [this](QPoint at) { menu_->popup(at); };
    // Loads the button layout and lays out the column, which fixes the window size before the
    // first move.
    rebuild(notel::loadButtons(notel::pathC()));
    move(100, 100);

    connect(&model_, &notel::Model::changed, this, &TFloat::follow);
    // These timers are connected here but start only through startAutoHide, which showEvent calls.
    connect(&timer2_, &QTimer::timeout, this, &TFloat::autoHideTick);
    connect(&timer1_, &QTimer::timeout, this, &TFloat::rollOutTick);
    connect(&rollTimer_, &QTimer::timeout, this, &TFloat::rollStep);
}

// A zero, negative or NaN scale fails the test and falls back to 1.0, so scaled never divides by
// zero.
void TFloat::setTimeScale(double scale) { timeScale = scale > 0 ? scale : 1.0; }

void TFloat::startAutoHide()
{
    timer2_.start(scaled(bar::kAutoHideTickMs));
    // timer1_ starts with the first roll-out interval; rollOutTick then sets its own interval on
    // each tick.
    timer1_.start(scaled(bar::kRollOutFirstMs));
}

QRect TFloat::monitorRect() const
{
    // Uses the centre of the top button, so the monitor that holds the grip wins when the toolbar
    // spans two monitors.
    const QPoint c = pos() + QPoint(kButtonSize / 2, kButtonSize / 2);
    for (const platform::Monitor& m : platform::monitors())
        if (m.root.contains(c))
            return m.root;
    const QScreen* s = screen();
    // Used when no monitor contains that point, with the window's screen first and a fixed size
    // last.
    return s ? s->geometry() : QRect(0, 0, 1920, 1080);
}

void TFloat::applyAlpha()
{
    const int alpha = autoHide_.alpha();
    // alpha runs from 0 to 255 and becomes an opacity, so 128 gives about 0.5. The strip fades
    // with the toolbar and is hidden once alpha drops below 150.
    setWindowOpacity(alpha / 255.0);
    strip_->setWindowOpacity(alpha / 255.0);
    if (alpha < 150)
        strip_->hide();
    // X has no window of height 0: a collapsed toolbar is hidden, and
    // without a compositor, where opacity shows nothing, that is all the
    // fading there is.
    if (autoHide_.collapsed() && !collapsed_ && isVisible()) {
        collapsed_ = true;
        hide();
    }
}

void TFloat::showFully()
{
    // autoHide_ is reset first so that applyAlpha sets full opacity. A collapsed toolbar is then
    // shown again and raised.
    autoHide_.show();
    applyAlpha();
    if (collapsed_) {
        collapsed_ = false;
        show();
    }
    toFront();
}

void TFloat::toFront()
{
    // A set restack callback takes over the whole stacking job. Otherwise the strip is raised
    // after the toolbar so that it stays on top of it.
    if (restack) {
        restack();
        return;
    }
    raise();
    if (strip_->isVisible())
        strip_->raise();
}

void TFloat::putAway()
{
    away_ = true;
    // collapsed_ is cleared before hide, so hideEvent treats this as put away. The timers are also
    // stopped here, and only showEvent starts them again.
    collapsed_ = false;
    rollTimer_.stop();
    hide();
    timer1_.stop();
    timer2_.stop();
}

void TFloat::pressedOnBoard()
{
    // Every press on the board closes the strip. Only in mouse-down mode, with the toolbar
    // visible, does the press start the fade.
    strip_->hide();
    if (settings_.hideMdwn != 1 || !isVisible())
        return;
    autoHide_.pressOnBoard();
    applyAlpha();
}

void TFloat::autoHideTick()
{
    // Runs while the toolbar is visible or collapsed; a put-away toolbar is neither and is
    // ignored.
    if (!isVisible() && !collapsed_)
        return;
    // "Until Another App Is in Focus" keeps the fading to Desktop mode; a
    // toolbar a press on the board took away comes back over its place in
    // every mode, or it could never come back while drawing.
    if (settings_.untilFokus && !board_.desktopMode() && !autoHide_.hiddenByPress)
        return;
    // The settings window is open: the toolbar stays as it is.
    if (!buttons_[Settings]->isEnabled())
        return;
    const QPoint pointer = QCursor::pos();
    const QRect monitor = monitorRect();
    // The pointer over the open strip counts as being over the toolbar, so the toolbar does not
    // fade while a strip tool is being picked.
    const bool over = frameGeometry().contains(pointer) || (strip_->isVisible() && strip_->frameGeometry().contains(pointer));
    const bool corner = bar::inShowCorner(pointer, monitor);
    // The corner callback fires only when the toolbar is not already the active window.
    if (corner && cornerStart && !isActiveWindow())
        cornerStart();
    if (!isVisible() && !over && !corner)
        return; // collapsed: only the edge or the corner brings it back
    const bool wasHidden = autoHide_.collapsed();
    // The first argument keeps the toolbar from fading. The second lets it fade only in seconds
    // mode or after a press on the board took it away.
    autoHide_.tick(over || corner, settings_.hideSek == 1 || autoHide_.hiddenByPress);
    applyAlpha();
    // autoHide_ left the collapsed state on this tick, so the hidden window is shown again and
    // raised.
    if (wasHidden && !autoHide_.collapsed() && collapsed_) {
        collapsed_ = false;
        show();
        toFront();
    }
}

void TFloat::rollOutTick()
{
    // The interval follows the toolbar's height. A 400 px toolbar waits 410 ms at scale 1 and 205
    // ms at scale 2.
    timer1_.setInterval(scaled(height() + 10));
    if (!collapsed_)
        return;
    if (!bar::inRollOutEdge(QCursor::pos().x(), monitorRect()))
        return;
    autoHide_.show();
    collapsed_ = false;
    setWindowOpacity(1.0);
    // fullHeight_ is the same height placeButtons gives the window, computed from tops_ before the
    // window is cut down.
    fullHeight_ = columnHeight(tops_) + 1;
    if (settings_.smooth) {
        // Grows 5 pixels a step on its own timer; the screen repaints
        // between steps.
        setFixedHeight(bar::kRollOutStep);
        show();
        toFront();
        rollTimer_.start(scaled(10));
    } else {
        // Without smooth rolling, placeButtons sets the full height at once.
        placeButtons();
        show();
        toFront();
    }
}

void TFloat::showUnrolling()
{
    // A roll that is already running is stopped first, so it does not keep growing toward an old
    // fullHeight_.
    rollTimer_.stop();
    collapsed_ = false;
    autoHide_.show();
    applyAlpha();
    // The layout runs first to learn the full height. A toolbar no taller than the start height is
    // shown at once, without rolling.
    placeButtons();
    fullHeight_ = height();
    if (settings_.smooth && fullHeight_ > bar::kRollOutStartHeight) {
        // Cut to 32 pixels, it grows 5 pixels a step to its full height.
        setFixedHeight(bar::kRollOutStartHeight);
        rollTimer_.start(scaled(10));
    }
    show();
    toFront();
}

void TFloat::rollStep()
{
    // The last step is clamped. With a start of 32 and steps of 5, the heights run 32, 37, … 397,
    // then 400 for a 400 px toolbar.
    const int h = std::min(height() + bar::kRollOutStep, fullHeight_);
    setFixedHeight(h);
    if (h >= fullHeight_) {
        rollTimer_.stop();
        // The final layout sets the window's fixed size once more, at full height.
        placeButtons();
    }
}

void TFloat::setAutoHideMode(int mode, bool on)
{
    // An out-of-range mode is ignored.
    if (mode < AfterSeconds || mode > OnMouseDown)
        return;
    model_.edit([&](notel::MainSettings& s) {
        if (mode == AfterSeconds)
            s.hideSek = on ? 1 : 0;
        else if (mode == UntilFocus)
            s.untilFokus = on; // only limits the other modes to Desktop mode
        else
            s.hideMdwn = on ? 1 : 0;
    });
    // All three values are written together after the model edit, so the stored file matches the
    // model whichever mode changed.
    SettingsEdit(notel::pathB())
        .set(notel::b::hideSek, settings_.hideSek)
        .set(notel::b::untilFokus, settings_.untilFokus)
        .set(notel::b::hideMdwn, settings_.hideMdwn)
        .commit();
    // The notice shows only when a mode is turned on.
    if (on)
        autoHideNotice();
}

void TFloat::follow(notel::Aspect aspect)
{
    switch (aspect) {
    case notel::Aspect::AutoHide:
        // Brings the check marks back in line when the auto-hide values change elsewhere, for
        // example in the settings window.
        modeActions_[AfterSeconds]->setChecked(settings_.hideSek == 1);
        modeActions_[UntilFocus]->setChecked(settings_.untilFokus);
        modeActions_[OnMouseDown]->setChecked(settings_.hideMdwn == 1);
        break;
    case notel::Aspect::Look:
        rebuild();
        break;
    case notel::Aspect::Layout:
        // The strip is hidden before the relayout, because its buttons may move back into the
        // column.
        strip_->hide();
        rebuild();
        break;
    default:
        break;
    }
}

void TFloat::autoHideNotice()
{
    // Stays silent once "Don't Show Me Again" has been stored.
    if (SettingsFile(notel::pathA()).read(notel::a::optAutohide))
        return;
    // The line break is a "\n" here, where a lone carriage return shows
    // nothing.
    QMessageBox box(QMessageBox::NoIcon, notel::kCaption,
                    QStringLiteral(" \n    Move Cursor to the Left Side of the Desktop to Show Hidden Toolbar          "),
                    QMessageBox::Ok);
    box.setObjectName(QStringLiteral("AutoHideNotice"));
    // The message box takes the check box, which is read after the modal run while the box still
    // exists. Its state is written every time the notice closes.
    auto* again = new QCheckBox(QStringLiteral("Don't Show Me Again.      "));
    box.setCheckBox(again);
    box.setMinimumSize(480, 185);
    ui::runModal(box);
    writeSetting(notel::pathA(), notel::a::optAutohide, again->isChecked());
}

TFloat::~TFloat()
{
    // The strip has no parent, so it is deleted here. Buttons placed in it are its children and
    // are deleted with it.
    delete strip_;
}

QMenu* TFloat::ownMenu() const { return menu_; }

QPoint TFloat::framePos() const { return platform::desktopFrame().fromRoot(pos()); }

// The clamp works in frame coordinates, and the result is converted back to root coordinates for
// move.
void TFloat::moveToFrame(QPoint p) { move(platform::desktopFrame().toRoot(clampToolbar(p))); }

QImage TFloat::toolPicture(Button b)
{
    // The ellipse picture is drawn as a thick grey ring with a thinner blue ring over it, so
    // iconFor recolours it at (4, 13), a point on the ring's left edge.
    if (b == Ellipse) {
        // The ellipse's icon is a circle in the tool's colour; the picture
        // holds it in the marker colour.
        QImage img(26, 26, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setPen(QPen(QColor(0x50, 0x50, 0x50), 5));
        p.drawEllipse(QRect(4, 4, 18, 18));
        p.setPen(QPen(QColor(0x30, 0x70, 0xE0), 3));
        p.drawEllipse(QRect(4, 4, 18, 18));
        return img;
    }
    const char* name = pictureName(b);
    return name ? picture(name) : QImage();
}

QImage TFloat::iconFor(Button b) const
{
    QImage img = toolPicture(b);
    // Commands and these four tools keep a single contrasting colour. The other tools get
    // iconPaint's colour at their marker points.
    if (isCommand(b) || b == Desktop || b == Text || b == Stamp || b == SelectArea)
        return contrasting(img, panel_);
    const int tool = buttonTable()[b].tool;
    const bool current = board_.tool() == tool;
    // The Eraser's icon takes the Marker's colour.
    const QRgb own = board_.model().colourOf(tool == EraserTool ? MarkerTool : tool) & 0xFFFFFF;
    // The paint depends on the panel setting, on whether this tool is current, on the tool's own
    // colour and on the stored icon colour.
    const QRgb paint = iconPaint(settings_.chfPanel, current, own, rgbOf(settings_.fIkona));
    if (b == Ellipse)
        return recolour(img, {4, 13}, paint);
    for (const QPoint m : markerPixels(b))
        img = recolour(img, m, paint);
    return img;
}

void TFloat::recolourIcons()
{
    // Every button gets the current panel colour and a fresh glyph, including buttons that now sit
    // in the strip.
    for (int i = 0; i < ButtonCount; ++i) {
        buttons_[i]->setPanelColour(panel_);
        buttons_[i]->setGlyph(iconFor(Button(i)));
    }
    grip_->setPixmap(QPixmap::fromImage(contrasting(picture("grip"), panel_)));
}

void TFloat::rebuild(const notel::Buttons& vidno)
{
    vidno_ = vidno;
    rebuild();
}

void TFloat::rebuild()
{
    // The panel colour is set first, because recolourIcons and the mark's palette both depend on
    // it.
    panel_ = rgbOf(settings_.panelColour());
    strip_->setPanelColour(panel_);
    QPalette pal = stripMark_->palette();
    pal.setColor(QPalette::Window, isDark(panel_) ? Qt::white : Qt::black);
    stripMark_->setPalette(pal);
    placeButtons();
    recolourIcons();
    update();
}

void TFloat::placeButtons()
{
    const bool minimal = settings_.minimalistic;
    // layoutTops gives each button's y position in the column. A negative value means the button
    // is not shown in the column.
    tops_ = layoutTops(vidno_, minimal, stripCurrent_);
    for (int i = 0; i < ButtonCount; ++i) {
        const Button b = Button(i);
        BarButton* button = buttons_[i];
        // In minimalistic mode, every strip tool except the current one moves into the strip
        // window at its slot.
        if (minimal && inStrip(b) && b != stripCurrent_) {
            const int slot = int(std::find(kStripButtons.begin(), kStripButtons.end(), b) - kStripButtons.begin());
            // setParent hides a widget, so show must follow each time a button changes parent.
            button->setParent(strip_);
            button->move(slot * kButtonSize, 0);
            button->show();
            continue;
        }
        if (button->parentWidget() != this)
            button->setParent(this);
        if (tops_[i] < 0) {
            button->hide();
            continue;
        }
        // The x offset of 1 matches the window width of kButtonSize + 2, which leaves a one-pixel
        // border on each side.
        button->move(1, tops_[i]);
        button->show();
    }
    stripMark_->setVisible(minimal);
    stripMark_->raise();
    if (!minimal)
        strip_->hide();
    // The window's size follows the layout, so roll-out and auto-hide read the full height from
    // here.
    setFixedSize(kButtonSize + 2, columnHeight(tops_) + 1);
}

int TFloat::currentTool() const { return board_.tool(); }

void TFloat::setColumnEnabled(bool on)
{
    // Includes buttons that sit in the strip. autoHideTick treats a disabled Settings button as a
    // sign that the settings window is open.
    for (BarButton* b : buttons_)
        b->setEnabled(on);
}

void TFloat::showStrip()
{
    const QRect bar(pos(), size());
    const QRect monitor = screen() ? screen()->geometry() : QRect(0, 0, 1920, 1080);
    // The strip is no taller than a button: the bottom rule never moves it.
    QPoint at = besideToolbar(QRect(bar.topLeft(), QSize(bar.width(), bar.height() + strip_->height())), monitor,
                              strip_->size(), 60);
    strip_->move(at);
    strip_->setWindowOpacity(windowOpacity());
    strip_->show();
    toFront();
}

void TFloat::selectTool(int code)
{
    // A tool code with no button of its own goes straight to the board.
    const Button b = buttonOfTool(code);
    if (b == ButtonCount) {
        board_.setTool(code);
        return;
    }
    // Desktop is only ever entered here, never left.
    if (b == Desktop) {
        if (!board_.desktopMode())
            toggleDesktop();
        return;
    }
    // Selecting the tool that is already current does nothing.
    if (board_.tool() == code)
        return;
    // Chosen from elsewhere (the Stamps window's "OK", a hotkey): selected,
    // never the Stamps window opened once more.
    if (b == Stamp) {
        chooseDrawingTool(b, false);
        return;
    }
    // Every other tool behaves as if its button had been clicked.
    clickButton(b);
}

void TFloat::clickButton(Button b, bool alt)
{
    switch (b) {
    case Desktop:
        toggleDesktop();
        return;
    case Undo:
        if (undo)
            undo();
        else
            board_.undo();
        return;
    case ClearAll:
        if (clearAll)
            clearAll();
        return;
    case DrawOnce:
        if (drawOnce)
            drawOnce(buttons_[DrawOnce]->isChecked());
        else
            board_.model().drawOnce = buttons_[DrawOnce]->isChecked();
        return;
    case AdditionalMenu:
        if (panelAtStoredPlace)
            panelAtStoredPlace();
        return;
    case Settings:
        if (settingsMenu)
            settingsMenu(buttons_[Settings]->mapToGlobal(QPoint(buttons_[Settings]->width(), 0)));
        return;
    case Stamp:
        if (!stampsWindow) {
            chooseDrawingTool(b, alt);
            return;
        }
        // The window's "OK" makes the Stamp current; a cancelled window
        // leaves the tool that was, and its button pressed. Chosen from the
        // strip, the strip goes first: it would lie over the window.
        strip_->hide();
        stampsWindow();
        // Clicking Stamp checked its button in the exclusive group. If the window did not make
        // Stamp the tool, the current tool's button is checked again; a tool with no button leaves
        // Stamp checked.
        if (board_.tool() != buttonTable()[Stamp].tool) {
            const Button current = buttonOfTool(board_.tool());
            if (current != ButtonCount)
                buttons_[current]->setChecked(true);
        }
        return;
    default:
        chooseDrawingTool(b, alt);
        return;
    }
}

void TFloat::chooseDrawingTool(Button b, bool alt)
{
    const int code = buttonTable()[b].tool;
    // A new strip choice becomes the column's strip button, and the relayout moves it into the
    // column. Alt on the current strip button only opens the strip.
    if (settings_.minimalistic && inStrip(b)) {
        if (b != stripCurrent_) {
            stripCurrent_ = b;
            placeButtons();
            strip_->hide();
        } else if (alt) {
            showStrip();
            return;
        }
    }
    // This is read before setTool, so a click on the tool that is already current counts as a
    // second click.
    const bool again = board_.tool() == code;
    buttons_[b]->setChecked(true);
    if (b == SelectArea) {
        board_.resetZoom();
        // A second click on Select Area opens the selection menu instead of the panel.
        if (again && selectionMenu) {
            selectionMenu(buttons_[b]->mapToGlobal(QPoint(buttons_[b]->width(), 0)));
            return;
        }
    }
    if (b == Eraser) {
        if (hidePanel)
            hidePanel();
        // The Eraser turns draw-once off both on the button and in the model.
        buttons_[DrawOnce]->setChecked(false);
        board_.model().drawOnce = false;
    } else if (again && isDrawing(b)) {
        if (b == Text) {
            // Text has no holder: a second click opens the text dialog.
            if (textDialog)
                textDialog();
        } else if (togglePanel && holderOf(code)) {
            // The panel opens at the button's y position, or at 60 when the button is not in the
            // column.
            togglePanel(tops_[b] >= 0 ? tops_[b] : 60);
        }
    } else if (hidePanel) {
        hidePanel();
    }
    // The board's tool, lastDrawingTool_ and the toolChanged callback change only when the tool is
    // new.
    if (!again) {
        board_.setTool(code);
        lastDrawingTool_ = code;
        if (toolChanged)
            toolChanged(code);
    }
    // The icons are recoloured because the current tool's icon uses a different paint.
    recolourIcons();
    // Focus goes back to the board so that keys reach it, except in Desktop mode.
    if (!board_.desktopMode() && board_.isVisible()) {
        board_.activateWindow();
        board_.setFocus();
    }
}

void TFloat::leaveDesktop()
{
    if (board_.desktopMode())
        toggleDesktop();
}

void TFloat::toggleDesktop()
{
    // The click checked Desktop, so the current tool's button is checked again, or Pen when the
    // tool has no button.
    if (board_.model().pageMode() && !board_.desktopMode()) {
        // A page covers the desktop: there is nothing to click through to.
        buttons_[buttonOfTool(board_.tool()) == ButtonCount ? Pen : buttonOfTool(board_.tool())]->setChecked(true);
        return;
    }
    if (hidePanel)
        hidePanel();
    board_.resetZoom();
    if (board_.desktopMode()) {
        // Leaving: back to the tool drawn with before.
        const Button back = buttonOfTool(lastDrawingTool_);
        // Leaving goes through chooseDrawingTool with the last tool, or Pen when that tool has no
        // button.
        chooseDrawingTool(back == ButtonCount ? Pen : back, false);
        return;
    }
    buttons_[Desktop]->setChecked(true);
    board_.setTool(DesktopTool);
    if (toolChanged)
        toolChanged(DesktopTool);
    recolourIcons();
    toFront();
}

void TFloat::rightClick(Button b, bool alt)
{
    // Stamp with Alt skips this branch and falls through to the checks below.
    if (b == Stamp && !alt) {
        // Window managers commonly keep Alt + right click for themselves:
        // the strip shows as for the other tools.
        if (settings_.minimalistic && buttons_[b]->parentWidget() == this)
            showStrip();
        return;
    }
    // Right-clicking Select Area opens the selection menu at the pointer, but only while that tool
    // is active.
    if (b == SelectArea && board_.tool() == SelectAreaTool && selectionMenu) {
        selectionMenu(QCursor::pos());
        return;
    }
    // The strip opens only from the strip button that sits in the column.
    if (settings_.minimalistic && inStrip(b) && buttons_[b]->parentWidget() == this)
        showStrip();
}

void TFloat::hoverEntered(Button b)
{
    BarButton* button = buttons_[b];
    // Hover opens the strip only for the checked button in the column, and only when its top lies
    // strictly between 30 and 90.
    if (!button->isChecked() || button->parentWidget() != this || tops_[b] <= 30 || tops_[b] >= 90)
        return;
    hoverSince_.start();
    hoverTimer_.start();
}

void TFloat::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgb(panel_));
    // The border uses a mid grey, lighter on a dark panel and darker on a light one.
    p.setPen(isDark(panel_) ? QColor(0x70, 0x70, 0x70) : QColor(0xA0, 0xA0, 0xA0));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TFloat::mousePressEvent(QMouseEvent* event)
{
    // A right press on the toolbar's background opens the settings menu at the pointer. The
    // buttons handle their own right presses.
    if (event->button() == Qt::RightButton) {
        if (settingsMenu)
            settingsMenu(event->globalPosition().toPoint());
        return;
    }
    // Only a left press in the top, button-high band starts a drag.
    if (event->button() != Qt::LeftButton || event->position().y() >= kButtonSize)
        return;
    pressed_ = true;
    dragged_ = false;
    pressGlobal_ = event->globalPosition().toPoint();
    pressPos_ = pos();
}

void TFloat::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressed_)
        return;
    const QPoint delta = event->globalPosition().toPoint() - pressGlobal_;
    // A move shorter than the system drag distance leaves the toolbar in place, so the release
    // still counts as a click on the grip.
    if (!dragged_ && delta.manhattanLength() < QApplication::startDragDistance())
        return;
    if (!dragged_)
        strip_->hide();
    dragged_ = true;
    // The new position is the start position plus the pointer's travel. With the window at (100,
    // 100) and a travel of (40, 5), the target is (140, 105) before clamping.
    const QPoint root = pressPos_ + delta;
    move(platform::desktopFrame().toRoot(clampToolbar(platform::desktopFrame().fromRoot(root))));
}

void TFloat::mouseReleaseEvent(QMouseEvent* event)
{
    if (!pressed_ || event->button() != Qt::LeftButton)
        return;
    pressed_ = false;
    // A press and release without a drag counts as a click on the grip.
    if (!dragged_)
        emit gripClicked();
}

void TFloat::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // The panel is moved along with the toolbar before other listeners hear of the move.
    if (panelFollow)
        panelFollow();
    emit moved();
}

void TFloat::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    toFront();
    // Entering a faded toolbar brings it back to full opacity at once.
    if (autoHide_.counter < bar::AutoHide::kFull) {
        autoHide_.show();
        applyAlpha();
    }
}

void TFloat::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    away_ = false;
    keepAbove_.start();
    // The timers keep running through a collapse, so they are started only when they are not
    // active, that is after a put-away or on the first show.
    if (!timer2_.isActive())
        startAutoHide();
}

void TFloat::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    keepAbove_.stop();
    // The strip is never left on screen without the column.
    strip_->hide();
    // Put away: the timers wait for the next start; collapsed: they bring
    // it back.
    if (!collapsed_) {
        timer1_.stop();
        timer2_.stop();
    }
}

void TFloat::closeEvent(QCloseEvent* event)
{
    // The window manager cannot close the toolbar; it closes only once closeAllowed_ is set.
    if (closeAllowed_)
        event->accept();
    else
        event->ignore();
}

} // namespace mirovex::annotate
