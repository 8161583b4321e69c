/*
 * Builds the "Draw" editor window around a board (the picture and its tool state) and a BoardView
 * that shows it: a top bar (plus a second bar for narrow windows), a toolbox, a colour panel and a
 * status line. Each command changes board_, then calls view_->refresh() and sync(). sync() copies
 * the board's state back into the widgets and sets syncing_ while it does, so their change signals
 * do not write back. Settings are read at creation and at the first activation after each showing,
 * and written on hiding, on destruction or after a short delay. Long picture work goes through
 * applyAside, which runs it on a worker thread while a local event loop keeps painting but drops
 * user input.
 */
#include "display/editor/drawwindow.h"

#include "common/effects/imageeffects.h"
#include "common/settings/settingsfile.h"
#include "common/settings/settingsfolder.h"
#include "common/ui/colordialog.h"
#include "common/ui/colourwheel.h"
#include "common/ui/dialogs.h"
#include "common/ui/splashdialog.h"
#include "common/ui/textdialog.h"
#include "display/editor/arrowsettings.h"
#include "display/editor/boardview.h"
#include "display/editor/boardgeometry.h"
#include "display/editor/documents.h"
#include "display/editor/fullview.h"
#include "display/editor/newdocument.h"
#include "display/editor/quicksave.h"
#include "display/editor/progset.h"
#include "display/editor/toolicons.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QCursor>
#include <QEventLoop>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <system_error>
#include <thread>

// Q_INIT_RESOURCE has to be expanded outside any namespace, so it sits in this free function. The
// constructor calls it before it loads the cursor pictures.
static void loadEditorResources() { Q_INIT_RESOURCE(editor); }

namespace mirovex::editor {

namespace {

// Makes a work function for applyAside that flips the image in place. It reports success as the
// image not being null, so applyAside never puts a null result on the board.
std::function<bool(QImage&)> flipper(Qt::Orientation direction)
{
    return [direction](QImage& img) {
        if (direction == Qt::Horizontal)
            effects::flipHorizontally(img);
        else
            effects::flipVertically(img);
        return !img.isNull();
    };
}

// A picture name under ":/mirovex/cursors" and the hot spot, in that picture's pixels, that the
// QCursor is built with.
struct CursorSpot {
    const char* name;
    int x, y;
};
// Where each cursor picture points: the tip of a pen or dropper, the
// centre of a cross.
const CursorSpot kCursors[] = {
    {"KANTA", 4, 28},  {"KAPALKA", 2, 29}, {"PRSILEC", 4, 4},    {"RECT", 15, 15},  {"SVINCNIK", 2, 29},
    {"RAVNACRTA", 15, 15}, {"KROG", 15, 15}, {"RADIRKA", 15, 15}, {"PORAVNAVA", 15, 15}, {"MEHCALEC", 15, 15},
    {"ROUND", 15, 15}, {"CURVE", 15, 15}, {"MARKER", 2, 29},
};

// Draws an 18x18 white icon with a 15x15 black-outlined square filled in the style's pattern. The
// qt[] array is indexed by the style's numeric value, so its order must match paint::BrushStyle;
// makeToolbox passes only 0..7. For example, style 1 maps to Qt::NoBrush and gives an empty
// outlined square.
QIcon brushIcon(paint::BrushStyle style)
{
    QPixmap pm(18, 18);
    pm.fill(Qt::white);
    QPainter p(&pm);
    const Qt::BrushStyle qt[] = {Qt::SolidPattern, Qt::NoBrush,        Qt::HorPattern,   Qt::VerPattern,
                                 Qt::FDiagPattern, Qt::BDiagPattern,   Qt::CrossPattern, Qt::DiagCrossPattern};
    p.setPen(Qt::black);
    p.setBrush(QBrush(Qt::black, qt[int(style)]));
    p.drawRect(1, 1, 15, 15);
    return QIcon(pm);
}

// A colour panel that answers a click: a press and a release of the same
// button over it.
class ClickPanel : public QFrame {
public:
    using QFrame::QFrame;
    // Called only when set; the argument is the button that was both pressed and released.
    std::function<void(Qt::MouseButton)> onClick;

protected:
    // Only the last pressed button is remembered.
    void mousePressEvent(QMouseEvent* e) override { armed_ = e->button(); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // std::exchange clears the armed button before any check. A release with no press before
        // it, or a second release, therefore does nothing. A press inside followed by a release
        // outside the rectangle fails the contains() test and gives no click.
        const Qt::MouseButton armed = std::exchange(armed_, Qt::NoButton);
        if (armed == e->button() && rect().contains(e->position().toPoint()) && onClick)
            onClick(armed);
    }

private:
    Qt::MouseButton armed_ = Qt::NoButton;
};

// The one settings file that placement, tools and last colours are all read from and written to.
QString progsetPath() { return settingsPath(kProgsetFile); }

// The sample panel's fill while nothing is sampled; the crossed pixmap made in makeColourPanel
// then covers it.
constexpr QRgb kNeutralSample = 0xff808080; // 8421504

// Always returns a ClickPanel. makeColourPanel relies on this when it static_casts the result back
// to set onClick.
QFrame* colourPanel(const char* name, QSize size, QWidget* parent)
{
    return ui::setUpColourPanel(new ClickPanel(parent), name, size);
}

} // namespace

// Order matters here: the cursors are loaded before makeColourPanel asks for one, and view_ exists
// before any handler that uses it is connected.
Tfdraw::Tfdraw(ui::ColorDialog& colours, QWidget* parent) : QWidget(parent, Qt::Window), colourDialog_(colours)
{
    loadEditorResources();
    for (const CursorSpot& c : kCursors)
        cursors_.emplace(QLatin1String(c.name),
                         QCursor(QPixmap(QStringLiteral(":/mirovex/cursors/%1.png").arg(QLatin1String(c.name))), c.x, c.y));
    setObjectName(QStringLiteral("Tfdraw"));
    setWindowTitle(QStringLiteral("Mirovex - Draw"));
    // An ordinary window with its own task-bar entry, never kept on top.
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    setMinimumWidth(860);
    resize(1100, 760);
    // At most one thread ever runs in the writer's pool; the destructor waits for it to finish.
    writer_.setMaxThreadCount(1);

    // The view is made before the bars because their handlers and makeColourPanel's setSample path
    // refer to view_ and board_.
    view_ = new BoardView(board_, this);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(makeTopBar());
    // secondBar_ is created inside makeTopBar, so this line must come after that call.
    root->addWidget(secondBar_);
    // Every resize of the top bar reaches eventFilter, which re-places the groups through
    // layoutBars.
    topBar_->installEventFilter(this);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    middle->addWidget(makeToolbox());
    auto* area = new QWidget(this); // `Panel5`, black under the board
    area->setObjectName(QStringLiteral("Panel5"));
    area->setAutoFillBackground(true);
    QPalette black = area->palette();
    black.setColor(QPalette::Window, Qt::black);
    area->setPalette(black);
    auto* areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->setSpacing(0);
    // Shown by sync only while board_.placing() holds; its button commits the placement.
    confirmBar_ = new QWidget(area);
    confirmBar_->setObjectName(QStringLiteral("Panel105"));
    auto* confirmLayout = new QHBoxLayout(confirmBar_);
    auto* confirm = new QToolButton(confirmBar_);
    confirm->setObjectName(QStringLiteral("SpeedButton10"));
    confirm->setText(QStringLiteral("Confirm"));
    confirmLayout->addWidget(confirm);
    confirmLayout->addStretch();
    confirmBar_->setAutoFillBackground(true);
    confirmBar_->hide();
    areaLayout->addWidget(confirmBar_);
    areaLayout->addWidget(view_, 1);
    middle->addWidget(area, 1);
    middle->addWidget(makeColourPanel());
    root->addLayout(middle, 1);

    auto* statusBar = new QFrame(this);
    statusBar->setObjectName(QStringLiteral("Panel3"));
    statusBar->setFrameShape(QFrame::StyledPanel);
    auto* statusLayout = new QHBoxLayout(statusBar);
    statusLayout->setContentsMargins(6, 2, 6, 2);
    status_ = new QLabel(statusBar);
    status_->setObjectName(QStringLiteral("pd1"));
    status_->setMinimumWidth(320);
    statusLayout->addWidget(status_);
    statusLayout->addStretch();
    root->addWidget(statusBar);

    // The board receives the placement rectangle as the view computes it on the board, then the
    // view and widgets catch up.
    connect(confirm, &QToolButton::clicked, this, [this] {
        board_.confirmPlacement(view_->placementOnBoard());
        view_->refresh();
        sync();
    });
    // A touch changes board state, so a full sync follows. A plain move (next handler) only
    // updates the status text and the pick sample, which is lighter on every mouse move.
    connect(view_, &BoardView::boardTouched, this, [this] {
        sync();
        showSample();
    });
    connect(view_, &BoardView::boardMoved, this, [this] {
        status_->setText(board_.status());
        showSample();
    });
    // Changes made while sync() runs are skipped. Others are deferred with a zero-delay timer, so
    // the board finishes the operation that raised them before the view repaints and the widgets
    // are read back.
    board_.onStateChanged = [this] {
        if (!syncing_)
            QTimer::singleShot(0, this, [this] {
                view_->refresh();
                sync();
            });
    };
    // askForText defers its dialog itself, so the board's press handler returns first.
    board_.onTextWanted = [this](QPoint v) { askForText(v); };

    // `Timer2`: the status line empties once the mouse has left the board.
    statusTimer_ = new QTimer(this);
    // The mouse position is polled every 150 ms.
    statusTimer_->setInterval(150);
    connect(statusTimer_, &QTimer::timeout, this, [this] {
        // The global cursor position is mapped into viewport coordinates and compared with the
        // board's rectangle, origin plus boardSize.
        const QPoint at = view_->viewport()->mapFromGlobal(QCursor::pos());
        // Nothing is cleared while a stroke is in progress, and an already empty status is left
        // alone, so the label is not rewritten on every tick.
        if (!board_.drawing() && !QRect(view_->origin(), view_->boardSize()).contains(at) && !board_.status().isEmpty()) {
            board_.clearStatus();
            status_->clear();
        }
    });
    // Started here, stopped by closeEditor and closeEvent, and started again on each activation.
    statusTimer_->start();

    // `LoadSettings` at creation; the place waits for the first showing.
    // The strip is read now as well: a save before the first activation (a
    // window manager that never activates the editor) must write back what
    // the file held, not the defaults.
    loadSettings();
    // Colours picked from the board join the last-colours strip only if they are not already in
    // it; the strip is repainted only then.
    board_.onColourPicked = [this](QRgb c) {
        if (strip_.pushIfNew(c))
            showStrip();
    };
    // A size dragged across the slider is written once it settles: each
    // write of the file is synced to disk.
    saveTimer_ = new QTimer(this);
    // start() restarts a running single-shot timer, so a drag over many slider steps ends in one
    // write 300 ms after the last step.
    saveTimer_->setSingleShot(true);
    saveTimer_->setInterval(300);
    connect(saveTimer_, &QTimer::timeout, this, &Tfdraw::saveSettings);

    // No picture exists yet, so this first sync disables the toolbox, colour panel and effects.
    sync();
}

Tfdraw::~Tfdraw()
{
    // A save on its way to the disk is finished, not cut off.
    writer_.waitForDone();
    // The program quits with the editor open (no close comes), or a size
    // waits to be written.
    if (isVisible() || saveTimer_->isActive())
        saveSettings();
}

void Tfdraw::saveSettings()
{
    // Stopping the delayed save first keeps a pending timer from writing the same settings a
    // second time.
    saveTimer_->stop();
    Progset s;
    // The normal (restored) rectangle is stored so a maximised editor reopens at its restored
    // size; geometry() is used when that rectangle is not valid.
    s.place.normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    // Stored as 1 for minimised, 2 for maximised and 0 otherwise; placeOnce acts only on 2.
    s.place.status = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    s.tools = board_.toolSettings();
    s.colours = strip_;
    s.secondary = board_.secondary();
    writeProgset(progsetPath(), s);
}

// True while a size change is waiting for its delayed write.
bool Tfdraw::saveScheduled() const { return saveTimer_->isActive(); }

void Tfdraw::setVisible(bool visible)
{
    // Only the change from hidden to shown counts. placeOnce acts on the first one alone
    // (placed_), while freshOpening_ asks the next activation to reload the settings.
    if (visible && !isVisible()) {
        placeOnce();
        freshOpening_ = true;
    }
    // Closed or hidden by its owner: the next opening reads the file again,
    // so what changed must be in it.
    if (!visible && isVisible())
        saveSettings();
    // The save above runs before the base call, while the window still reports its visible,
    // maximised or minimised state.
    QWidget::setVisible(visible);
}

void Tfdraw::placeOnce()
{
    // The stored place is applied once per editor object; later openings keep wherever the window
    // was left.
    if (placed_)
        return;
    placed_ = true;
    const WindowPlace stored = readWindowPlace(progsetPath(), geometry());
    QList<QRect> displays;
    for (const QScreen* s : QGuiApplication::screens())
        displays.append(s->geometry());
    // Without a home callback, or with an empty rectangle from it, the primary screen stands in
    // for the toolbar's display.
    QRect home = home_ ? home_() : QRect();
    if (home.isEmpty() && QGuiApplication::primaryScreen())
        home = QGuiApplication::primaryScreen()->geometry();
    // Nothing stored: the editor's own size in the middle of the toolbar's
    // display.
    setGeometry(editorPlacement(stored.stored ? stored.normal : QRect(), geometry(), displays, home));
    // A minimised state at the first "Draw" would hide the editor the
    // presenter just asked for: it opens normal.
    if (stored.status == 2)
        setWindowState(windowState() | Qt::WindowMaximized);
}

// Each activation restarts the status poll and reloads the shared custom colours. Only the first
// activation after a showing reloads the tool settings, because std::exchange resets
// freshOpening_.
bool Tfdraw::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate) {
        statusTimer_->start();
        if (onActivated)
            onActivated();
        // Another window or the annotation program may have changed the
        // custom colours; a missing or damaged file keeps them.
        colourDialog_.load(settingsPath(QStringLiteral("color.cld")));
        if (std::exchange(freshOpening_, false))
            loadSettings();
    }
    return QWidget::event(e);
}

// Overwrites the board's tool settings and colours with the file's. For example, a strip read as
// [red, blue, ...] makes red the primary and blue the secondary.
void Tfdraw::loadSettings()
{
    // `LoadSettings` and `loadColors`: what the file holds now, with the
    // colours of its first two swatches.
    const QString path = progsetPath();
    board_.setToolSettings(readToolSettings(path));
    strip_ = readLastColours(path);
    board_.setPrimary(strip_.colours[0]);
    board_.setSecondary(strip_.colours[1]);
    // The strip and widgets are redrawn here; board callbacks raised by the setters only reach
    // sync through the deferred handler.
    showStrip();
    sync();
}
// The editor's picture as the image dialogs see it: their results go in
// as whole-picture changes and the view follows.
class Tfdraw::Holder : public ui::PictureHolder {
public:
    // Holds a reference, not a copy: it must not outlive the window that made it, which owns it
    // through holder_.
    explicit Holder(Tfdraw& window) : w_(window) {}
    // Under a selection the dialogs start from what the view shows, so a
    // result or a picture put back never brings in what was drawn outside
    // the rectangle.
    QImage picture() const override { return w_.board_.shownPicture(); }
    // The view and widgets are refreshed even when the board rejects the picture; the board's
    // answer is passed back to the dialog.
    bool setPicture(const QImage& picture, bool undoStep) override
    {
        const bool ok = w_.board_.putPicture(picture, undoStep);
        w_.view_->refresh();
        w_.sync();
        return ok;
    }

private:
    Tfdraw& w_;
};

// Null until the Arrow tool has been chosen once.
QDialog* Tfdraw::arrowSettings() const { return arrow_; }

// Searches only the dialogs already made, by their object names; it returns null for one never
// opened.
QDialog* Tfdraw::dialog(const QString& objectName) const
{
    for (const auto& [which, d] : dialogs_)
        if (d->objectName() == objectName)
            return d;
    return nullptr;
}

void Tfdraw::openDialog(Dialog which)
{
    // Without a picture no dialog is made or shown.
    if (!board_.hasPicture())
        return;
    // A stroke in progress is finished first so the dialog starts from a picture that includes it.
    board_.endStroke();
    // operator[] inserts an empty entry for a new kind; it is erased below if nothing gets made,
    // so dialogs_ never keeps a null that dialog() would dereference.
    QDialog*& d = dialogs_[which];
    if (!d) {
        // One Holder serves every dialog; it is made with the first one.
        if (!holder_)
            holder_ = std::make_unique<Holder>(*this);
        ui::FixedDialog* made = nullptr;
        switch (which) {
        case Dialog::Brightness:
            made = new ui::TFBrigthness(*holder_, adjustPolicy(), this);
            break;
        case Dialog::Swap:
            made = new ui::Tfdrawswapcolors(*holder_, adjustPolicy(), this);
            break;
        case Dialog::Rotate:
            made = new ui::TFRotate(*holder_, adjustPolicy(), this);
            break;
        case Dialog::Splash:
            made = new ui::TfSplash(*holder_, adjustPolicy(), this);
            break;
        }
        if (!made) {
            dialogs_.erase(which);
            return;
        }
        // A dialog is centred on the editor's screen once, when it is made; later openings keep
        // its place.
        if (const QScreen* screen = this->screen())
            made->placeCentred(screen->availableGeometry());
        d = made;
    }
    // After the modal run the view and widgets are brought in line with whatever the dialog put on
    // the board.
    ui::runModal(*d);
    view_->refresh();
    sync();
}


QWidget* Tfdraw::makeTopBar()
{
    // `PanelA`: the groups stand where the bar layout puts them (no layout
    // manager: the narrow-window rule moves them between the two bars).
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("PanelA"));
    bar->setFixedHeight(41);
    topBar_ = bar;
    QFont small = font();
    // One point smaller than the window font, never below 7 points.
    small.setPointSizeF(std::max(7.0, small.pointSizeF() - 1));
    bar->setFont(small);
    // The hint serves as both the tooltip and the accessible name.
    const auto button = [](QWidget* parent, const char* name, const QString& text, const QString& hint) {
        auto* b = new QToolButton(parent);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(hint);
        b->setAccessibleName(hint);
        b->setAutoRaise(true);
        return b;
    };
    const auto row = [](QWidget* group) {
        auto* l = new QHBoxLayout(group);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(1);
        return l;
    };

    // `GroupBox5`: the picture on the target display.
    auto* target = new QWidget(bar);
    target->setObjectName(QStringLiteral("GroupBox5"));
    auto* tl = row(target);
    auto* send = button(target, "XiButton2", QStringLiteral("Send"), QStringLiteral("Send To Target Display"));
    run_ = button(target, "xiTekanje2", QStringLiteral("Run"), QStringLiteral("Run"));
    run_->setCheckable(true);
    // Sending needs a picture and a handler set by the owner; otherwise the click does nothing.
    connect(send, &QToolButton::clicked, this, [this] {
        if (board_.hasPicture() && onSend)
            onSend();
    });
    connect(run_, &QToolButton::clicked, this, [this] {
        // The checked state is put back to running_ straight away, so a click never toggles the
        // button by itself. Only setRunning changes it, once the owner reports the new state.
        run_->setChecked(running_);
        if (board_.hasPicture() && onRun)
            onRun();
    });
    tl->addWidget(send);
    tl->addWidget(run_);

    // `GroupBox4`: documents and the board's commands.
    auto* documents = new QWidget(bar);
    documents->setObjectName(QStringLiteral("GroupBox4"));
    auto* dl = row(documents);
    auto* newDocument = button(documents, "sbnew", QStringLiteral("New"), QStringLiteral("New"));
    connect(newDocument, &QToolButton::clicked, this, [this] { newPicture(); });
    auto* open = button(documents, "SpeedButton15", QStringLiteral("Open"), QStringLiteral("Open"));
    connect(open, &QToolButton::clicked, this, [this] { openPicture(); });
    auto* save = button(documents, "bbsave", QStringLiteral("Save"), QStringLiteral("Save"));
    connect(save, &QToolButton::clicked, this, [this] { savePicture(); });
    auto* quick = button(documents, "sbSpeedSave", QStringLiteral("Quick"), QStringLiteral("QuickSave"));
    connect(quick, &QToolButton::clicked, this, [this] { quickSave(); });
    auto* quickMenu = button(documents, "sbSpeed", QStringLiteral("\u25be"), QStringLiteral("Set Quick Save"));
    auto* popQuick = new QMenu(quickMenu);
    popQuick->setObjectName(QStringLiteral("PopQuickSave"));
    popQuick->addAction(QStringLiteral("Set Quick Save"), this, [this] { setQuickSave(); });
    // The quick-save menu opens just below its button.
    connect(quickMenu, &QToolButton::clicked, this, [quickMenu, popQuick] {
        popQuick->popup(quickMenu->mapToGlobal(QPoint(0, quickMenu->height())));
    });
    auto* print = button(documents, "SpeedButton16", QStringLiteral("Print"), QStringLiteral("Print"));
    connect(print, &QToolButton::clicked, this, [this] { printPicture(); });
    auto* copy = button(documents, "sbkopi", QStringLiteral("Copy"), QStringLiteral("Copy to clipboard"));
    connect(copy, &QToolButton::clicked, this, [this] { copyPicture(); });
    auto* pasteSpecial = button(documents, "sbpaste", QStringLiteral("Paste+"), QStringLiteral("Paste Special"));
    connect(pasteSpecial, &QToolButton::clicked, this, [this] { paste(PasteKind::Special); });
    auto* paste = button(documents, "sbtransparent", QStringLiteral("Paste"), QStringLiteral("Paste from Clipboard"));
    connect(paste, &QToolButton::clicked, this, [this] { this->paste(PasteKind::NewPicture); });
    auto* undo = button(documents, "bbundo", QStringLiteral("Undo"), QStringLiteral("Undo"));
    connect(undo, &QToolButton::clicked, this, [this] {
        board_.undo();
        view_->refresh();
        sync();
    });
    drawOnce_ = button(documents, "sbFlash", QStringLiteral("Once"), QStringLiteral("Draw Once"));
    drawOnce_->setCheckable(true);
    connect(drawOnce_, &QToolButton::clicked, this, [this](bool down) {
        // The board decides whether draw-once is on; the button shows its answer rather than the
        // click.
        drawOnce_->setChecked(board_.setDrawOnce(down));
    });
    auto* preview = button(documents, "SpeedButton35", QStringLiteral("View"), QStringLiteral("Preview"));
    connect(preview, &QToolButton::clicked, this, [this] { previewPicture(); });
    grid_ = button(documents, "sbmreza", QStringLiteral("Grid"), QStringLiteral("Grid"));
    grid_->setCheckable(true);
    // The grid belongs to the view only; it is neither stored on the board nor saved.
    connect(grid_, &QToolButton::toggled, this, [this](bool on) { view_->setGrid(on); });
    for (QWidget* w : std::initializer_list<QWidget*>{newDocument, open, save, quick, quickMenu, print, copy, pasteSpecial, paste,
                                                      undo, drawOnce_, preview, grid_})
        dl->addWidget(w);

    // `GroupBox3`: the zoom.
    auto* zoom = new QWidget(bar);
    zoom->setObjectName(QStringLiteral("GroupBox3"));
    auto* zl = row(zoom);
    auto* minus = button(zoom, "SpeedButton1", QStringLiteral("\u2212"), QStringLiteral("Zoom out"));
    auto* plus = button(zoom, "sbUsredini", QStringLiteral("+"), QStringLiteral("Zoom in"));
    zoomText_ = new QLineEdit(zoom);
    zoomText_->setObjectName(QStringLiteral("ZOOMsize"));
    zoomText_->setReadOnly(true);
    zoomText_->setFixedWidth(50);
    zoomText_->setAlignment(Qt::AlignCenter);
    zoomText_->setText(zoomText(kStartLevel));
    auto* zoomMenuButton = button(zoom, "sbZoom", QStringLiteral("\u25be"), QStringLiteral("Zoom"));
    zoomMenu_ = new QMenu(zoomMenuButton);
    zoomMenu_->setObjectName(QStringLiteral("popzoom"));
    for (const ZoomItem& item : zoomMenu())
        zoomMenu_->addAction(QLatin1String(item.caption), this, [this, level = item.level] { setZoom(level); });
    connect(zoomMenuButton, &QToolButton::clicked, this, [this, zoomMenuButton] {
        zoomMenu_->popup(zoomMenuButton->mapToGlobal(QPoint(0, zoomMenuButton->height())));
    });
    // The next level down or up is worked out from the view's current level.
    connect(minus, &QToolButton::clicked, this, [this] { setZoom(zoomMinus(view_->level())); });
    connect(plus, &QToolButton::clicked, this, [this] { setZoom(zoomPlus(view_->level())); });
    zl->addWidget(new QLabel(QStringLiteral("Zoom"), zoom));
    zl->addWidget(minus);
    zl->addWidget(plus);
    zl->addWidget(zoomText_);
    zl->addWidget(zoomMenuButton);

    // `Panel16`: "Close" at the right end.
    closePanel_ = new QWidget(bar);
    closePanel_->setObjectName(QStringLiteral("Panel16"));
    // The panel has a fixed size and the button absolute geometry inside it; layoutBars keeps the
    // panel at the bar's right end.
    closePanel_->setFixedSize(83, 41);
    auto* close = new QToolButton(closePanel_);
    close->setObjectName(QStringLiteral("xbMenu"));
    close->setText(QStringLiteral("Close"));
    close->setGeometry(6, 6, 71, 29);
    connect(close, &QToolButton::clicked, this, [this] { closeEditor(); });

    // `PanelB`: the second bar for a narrow window.
    secondBar_ = new QFrame(this);
    secondBar_->setObjectName(QStringLiteral("PanelB"));
    secondBar_->setFixedHeight(41);
    // Hidden until layoutBars decides the window is narrow enough to need it.
    secondBar_->hide();

    // `GroupBox1`: the size slider, its number and the bar as thick as the size.
    auto* sizeGroup = new QWidget(bar);
    sizeGroup->setObjectName(QStringLiteral("GroupBox1"));
    auto* sl = new QHBoxLayout(sizeGroup);
    sl->setContentsMargins(0, 0, 0, 0);
    size_ = new QSlider(Qt::Horizontal, sizeGroup);
    size_->setObjectName(QStringLiteral("tbr"));
    // Sizes run from 1 to 20. sync makes the black bar exactly that many pixels high inside the
    // 26-pixel frame, so even 20 leaves 3 pixels above and below.
    size_->setRange(1, 20);
    size_->setFixedWidth(96);
    sizeText_ = new QLineEdit(sizeGroup);
    sizeText_->setObjectName(QStringLiteral("pensize"));
    sizeText_->setReadOnly(true);
    sizeText_->setFixedWidth(34);
    sizeFrame_ = new QFrame(sizeGroup);
    sizeFrame_->setObjectName(QStringLiteral("Panel11"));
    sizeFrame_->setFixedSize(40, 26);
    sizeFrame_->setFrameShape(QFrame::Box);
    sizeBar_ = new QFrame(sizeFrame_);
    sizeBar_->setObjectName(QStringLiteral("Panel12"));
    sizeBar_->setAutoFillBackground(true);
    QPalette pb = sizeBar_->palette();
    pb.setColor(QPalette::Window, Qt::black);
    sizeBar_->setPalette(pb);
    sl->addWidget(new QLabel(QStringLiteral("Size"), sizeGroup));
    sl->addWidget(size_);
    sl->addWidget(sizeText_);
    sl->addWidget(sizeFrame_);
    connect(size_, &QSlider::valueChanged, this, [this](int v) {
        // sync() sets this slider, which emits valueChanged. Without this return, every sync would
        // write the size back to the board and restart the save timer.
        if (syncing_)
            return;
        board_.setSize(v);
        // The delayed save runs only when the current tool uses a size.
        if (ToolSettings::hasSize(board_.tool()))
            saveTimer_->start();
        sync();
    });

    // The effects group: a name, a value, and the button that applies them;
    // choosing either changes nothing by itself.
    auto* effectsGroup = new QWidget(bar);
    effectsGroup->setObjectName(QStringLiteral("GroupBox2"));
    auto* el = new QHBoxLayout(effectsGroup);
    el->setContentsMargins(0, 0, 0, 0);
    effect_ = new QComboBox(effectsGroup);
    effect_->setObjectName(QStringLiteral("efectbox"));
    effect_->addItems(effects::effectNames());
    effect_->setMaxVisibleItems(16);
    // The effect starts as "Anti Alias" with value 1.
    effect_->setCurrentText(QStringLiteral("Anti Alias"));
    effectValue_ = new QSlider(Qt::Horizontal, effectsGroup);
    effectValue_->setObjectName(QStringLiteral("tb1"));
    effectValue_->setRange(1, 10);
    effectValue_->setValue(1);
    effectValue_->setFixedWidth(100);
    auto* confirmEffect = new QToolButton(effectsGroup);
    confirmEffect->setObjectName(QStringLiteral("SpeedButton13"));
    confirmEffect->setText(QStringLiteral("Confirm Effect"));
    el->addWidget(new QLabel(QStringLiteral("Effects"), effectsGroup));
    el->addWidget(effect_);
    el->addWidget(new QLabel(QStringLiteral("Value"), effectsGroup));
    el->addWidget(effectValue_);
    el->addWidget(confirmEffect);
    connect(confirmEffect, &QToolButton::clicked, this, [this] {
        // The name and value are read at the click and captured by value, so later changes to the
        // controls do not touch the work already running.
        const QString name = effect_->currentText();
        const int value = effectValue_->value();
        // Under a selection no undo step: ending it keeps only the inside.
        applyAside([this, name, value](QImage& img) { return effects::applyEffect(img, name, value, board_.effectsRandom()); },
                   !board_.selecting());
    });
    effects_ = effectsGroup;
    // layoutBars reads this vector by position: target, documents, zoom, size, effects. The order
    // must not change.
    groups_ = {target, documents, zoom, sizeGroup, effectsGroup};
    for (QWidget* g : groups_)
        g->adjustSize();
    closePanel_->raise();
    return bar;
}

void Tfdraw::layoutBars()
{
    if (!topBar_)
        return;
    // The close panel hugs the right edge, clamped at 0. Its x is the width the groups may use.
    closePanel_->move(std::max(0, topBar_->width() - closePanel_->width()), 0);
    // No layout for this width means the groups keep their present places, except before the first
    // placement.
    std::optional<BarLayout> layout = barLayout(closePanel_->x());
    if (!layout && !barsPlaced_)
        layout = barLayout(1371); // the first placement: the wide one
    if (layout) {
        barsPlaced_ = true;
        QWidget* const target = groups_[0];
        QWidget* const documents = groups_[1];
        QWidget* const zoom = groups_[2];
        QWidget* const size = groups_[3];
        QWidget* const effects = groups_[4];
        const auto put = [this](QWidget* group, GroupPlace place) {
            QWidget* parent = place.bar == Bar::Top ? topBar_ : secondBar_;
            // setParent hides a widget, so a group moved to the other bar has to be shown again.
            if (group->parentWidget() != parent) {
                group->setParent(parent);
                group->show();
            }
            group->move(place.left, 3);
        };
        // The target and documents groups stay on the top bar at fixed places; documents starts 4
        // pixels past target's right edge.
        target->move(6, 3);
        documents->move(target->geometry().right() + 4, 3);
        // A layout without a zoom place leaves zoom at its current x and puts it on the top bar.
        put(zoom, layout->zoom.value_or(GroupPlace{Bar::Top, zoom->x()}));
        put(size, layout->size);
        put(effects, layout->effects);
        secondBar_->setVisible(layout->secondShown);
    }
    // The places above suit the narrowest buttons: a group never runs
    // into the one before it on the same bar.
    for (QWidget* bar : {topBar_, secondBar_}) {
        // right() is x + width - 1. A group at x 6 and 100 wide ends at 105, so the next group on
        // the same bar starts no earlier than 109.
        int right = 0;
        for (QWidget* g : groups_) {
            if (g->parentWidget() != bar)
                continue;
            if (g->x() < right)
                g->move(right, 3);
            right = g->geometry().right() + 4;
        }
    }
    // Raised last so moved groups never cover the close button.
    closePanel_->raise();
}

void Tfdraw::applyAside(const std::function<bool(QImage&)>& work, bool undoStep)
{
    // working_ blocks a second request while the local loop below is still waiting.
    if (!board_.hasPicture() || working_)
        return;
    board_.endStroke();
    working_ = true;
    // A large picture takes a while: the work runs beside the window, which
    // keeps painting; the cursor says so, and no input reaches the board or
    // its commands until the picture comes back.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The cache key taken now is compared afterwards to detect whether another path replaced the
    // picture during the work.
    const qint64 before = board_.picture().cacheKey();
    // Under a selection the work gets what the view shows, as the image dialogs do.
    QImage result = board_.shownPicture();
    bool ok = false;
    QEventLoop wait;
    try {
        // The worker writes ok and result, which are read only after join(). The quit is queued to
        // the loop, so a worker that ends before exec() starts still stops it once the loop
        // begins.
        std::thread worker([&] {
            ok = work(result);
            QMetaObject::invokeMethod(&wait, &QEventLoop::quit, Qt::QueuedConnection);
        });
        // Painting and timers keep running here; mouse and keyboard input are held back.
        wait.exec(QEventLoop::ExcludeUserInputEvents);
        worker.join();
    } catch (const std::system_error&) {
        // std::thread throws system_error when no thread can be started; the lambda never ran, so
        // the work runs once on this thread.
        ok = work(result); // no thread to be had: here, then
    }
    // Nothing else may have replaced the picture meanwhile.
    if (ok && board_.picture().cacheKey() == before)
        board_.putPicture(result, undoStep);
    // The wait cursor is restored and working_ cleared whether or not the result was kept.
    QApplication::restoreOverrideCursor();
    working_ = false;
    view_->refresh();
    sync();
}

QWidget* Tfdraw::makeToolbox()
{
    toolbox_ = new QFrame(this);
    toolbox_->setObjectName(QStringLiteral("Panelc"));
    // A checked tool button gets a red frame and a pale red background.
    toolbox_->setStyleSheet(QStringLiteral("QToolButton:checked { border: 2px solid red; background: #ffd0d0; }"));
    auto* g = new QGridLayout(toolbox_);
    g->setContentsMargins(4, 4, 4, 4);
    g->setSpacing(2);
    tools_ = new QButtonGroup(this);
    tools_->setExclusive(true);

    int n = 0;
    const ToolInfo* table = toolTable(&n);
    int at = 0;
    // Buttons fill a two-column grid in order: the button at position 4 goes to row 2, column 0.
    auto place = [&](QToolButton* b) {
        b->setFixedSize(34, 34);
        b->setIconSize(QSize(kToolIconSize, kToolIconSize));
        g->addWidget(b, at / 2, at % 2);
        ++at;
    };
    for (int i = 0; i < n; ++i) {
        const ToolInfo& t = table[i];
        auto* b = new QToolButton(toolbox_);
        b->setObjectName(QLatin1String(t.button));
        b->setToolTip(QLatin1String(t.hint));
        b->setCheckable(true);
        b->setIcon(toolIcon(t.id));
        place(b);
        // Select stays out of the exclusive group and out of toolButtons_, so it can be down
        // together with any tool.
        if (t.id == ToolId::Select) {
            // A toggle of its own: down starts a selection, up ends it.
            select_ = b;
            connect(b, &QToolButton::clicked, this, [this](bool down) {
                board_.setSelecting(down);
                view_->refresh();
                sync();
            });
            continue;
        }
        toolButtons_[t.id] = b;
        tools_->addButton(b);
        // Each button captures its own tool id; the exclusive group keeps only one down.
        connect(b, &QToolButton::clicked, this, [this, id = t.id] { chooseTool(id); });
    }
    // The flips and the image adjustment dialogs.
    const struct {
        const char* name;
        const char* text;
        const char* hint;
        std::function<void()> run;
    } commands[] = {
        {"sb11", "FH", "Flip Horizontally", [this] { applyAside(flipper(Qt::Horizontal), true); }},
        {"sb12", "FV", "Flip Vertically", [this] { applyAside(flipper(Qt::Vertical), true); }},
        {"sb15", "B/C", "Adjust Brightness / Contrast", [this] { openDialog(Dialog::Brightness); }},
        {"r1", "Sw", "Swap Colors", [this] { openDialog(Dialog::Swap); }},
        {"SpeedButton5", "Sp", "Splash Colors", [this] { openDialog(Dialog::Splash); }},
        {"SpeedButton14", "Rot", "Rotate", [this] { openDialog(Dialog::Rotate); }},
    };
    // The command buttons are not checkable and take the next grid cells after the tools.
    for (const auto& c : commands) {
        auto* b = new QToolButton(toolbox_);
        b->setObjectName(QLatin1String(c.name));
        b->setText(QLatin1String(c.text));
        b->setToolTip(QLatin1String(c.hint));
        connect(b, &QToolButton::clicked, this, c.run);
        place(b);
    }

    // The eight brushes, one handler for all.
    brushes_ = new QButtonGroup(this);
    brushes_->setExclusive(true);
    const char* names[] = {"SolidBrush",     "ClearBrush",     "HorizontalBrush", "VerticalBrush",
                           "FDiagonalBrush", "BDiagonalBrush", "CrossBrush",      "DiagCrossBrush"};
    for (int i = 0; i < 8; ++i) {
        auto* b = new QToolButton(toolbox_);
        b->setObjectName(QLatin1String(names[i]));
        b->setCheckable(true);
        b->setIcon(brushIcon(paint::BrushStyle(i)));
        b->setFixedSize(34, 24);
        // The button id is the brush style's value, which idClicked passes back and sync uses to
        // find the button.
        brushes_->addButton(b, i);
        g->addWidget(b, at / 2, at % 2);
        ++at;
    }
    connect(brushes_, &QButtonGroup::idClicked, this, [this](int id) {
        board_.setBrushStyle(paint::BrushStyle(id));
        sync();
    });
    // A stretching row after the last used row keeps the buttons packed at the top.
    g->setRowStretch(at / 2 + 1, 1);
    return toolbox_;
}

QWidget* Tfdraw::makeColourPanel()
{
    colours_ = new QFrame(this);
    colours_->setObjectName(QStringLiteral("Panel4"));
    // Everything in this panel is placed by absolute coordinates inside the fixed 162-pixel width.
    colours_->setFixedWidth(162);

    wheel_ = new ui::ColourWheelPicker(colours_);
    wheel_->move(14, 6);
    // The wheel shows the dropper cursor while the mouse is inside it.
    wheel_->setInsideCursor(cursor("KAPALKA"));
    connect(wheel_, &ui::ColourWheelPicker::sampled, this, [this](QRgb c) { setSample(c); });
    // Leaving the wheel clears the hover sample, except under the pick tool, whose sample comes
    // from the picture instead.
    connect(wheel_, &ui::ColourWheelPicker::sampleLost, this, [this] {
        // The pick tool shows the picture's pixels in the same sample.
        if (board_.tool() != ToolId::Pick)
            setSample(std::nullopt);
    });
    // A right press sets the secondary colour, any other press the primary; both go through
    // pickedColour, which also updates the strip.
    connect(wheel_, &ui::ColourWheelPicker::pressed, this,
            [this](QRgb c, Qt::MouseButton b) { pickedColour(c, b == Qt::RightButton); });
    // Only the press joins the last-used colours, not where a drag ends.
    connect(wheel_, &ui::ColourWheelPicker::dragged, this, [this](QRgb c, Qt::MouseButton b) {
        if (b == Qt::RightButton)
            board_.setSecondary(c);
        else
            board_.setPrimary(c);
        sync();
    });

    auto* caption = new QLabel(QStringLiteral("Last Colors"), colours_);
    caption->setObjectName(QStringLiteral("Label4"));
    caption->setGeometry(10, 189, 140, 16);
    for (int i = 0; i < kLastColourCount; ++i) {
        // Swatches are named B1, B2 and so on; colourPanel makes ClickPanels, which makes the cast
        // valid.
        auto* b = static_cast<ClickPanel*>(colourPanel(QStringLiteral("B%1").arg(i + 1).toLatin1().constData(),
                                                       QSize(22, 22), colours_));
        // Six swatches to a row, 24 pixels apart: swatch 7 lands at (34, 232).
        b->move(10 + 24 * (i % 6), 208 + 24 * (i / 6));
        b->onClick = [this, i](Qt::MouseButton button) { swatchClicked(i, button); };
        swatches_.push_back(b);
    }

    primary_ = colourPanel("pTbarva", QSize(61, 43), colours_);
    secondary_ = colourPanel("pObarva", QSize(61, 35), colours_);
    primary_->move(10, 314);
    secondary_->move(10, 362);
    primary_->setCursor(cursor("KAPALKA"));
    secondary_->setCursor(cursor("KAPALKA"));
    // Only a left click opens the colour dialog; other buttons do nothing on these panels.
    static_cast<ClickPanel*>(primary_)->onClick = [this](Qt::MouseButton b) {
        if (b == Qt::LeftButton)
            chooseWithDialog(false);
    };
    static_cast<ClickPanel*>(secondary_)->onClick = [this](Qt::MouseButton b) {
        if (b == Qt::LeftButton)
            chooseWithDialog(true);
    };

    sample_ = colourPanel("PanelRGB", QSize(61, 43), colours_);
    sample_->move(86, 314);
    // A grey pixmap with a darker cross lies over the sample panel while there is no sample;
    // setSample shows or hides it.
    noSample_ = new QLabel(sample_);
    noSample_->setObjectName(QStringLiteral("imgNislike"));
    QPixmap none(61, 43);
    none.fill(QColor(0x80, 0x80, 0x80));
    {
        QPainter p(&none);
        p.setPen(QPen(QColor(0x60, 0x60, 0x60), 2));
        p.drawLine(0, 0, 60, 42);
        p.drawLine(0, 42, 60, 0);
    }
    noSample_->setPixmap(none);
    noSample_->setGeometry(0, 0, 61, 43);
    red_ = new QLabel(colours_);
    red_->setObjectName(QStringLiteral("RLabel"));
    green_ = new QLabel(colours_);
    green_->setObjectName(QStringLiteral("GLabel"));
    blue_ = new QLabel(colours_);
    blue_->setObjectName(QStringLiteral("bLabel"));
    // The red, green and blue labels stack at 16-pixel steps from y 360.
    int y = 360;
    for (QLabel* label : {red_, green_, blue_}) {
        label->setGeometry(86, y, 70, 16);
        y += 16;
    }
    // The panel starts with no sample and the strip as it stands before loadSettings runs.
    setSample(std::nullopt);
    showStrip();
    return colours_;
}

void Tfdraw::setSample(std::optional<QRgb> colour)
{
    // With no colour the panel takes the neutral grey under the cross. A colour 0xff102030 reads
    // R: 16, G: 32, B: 48.
    ui::paintPanel(sample_, colour.value_or(kNeutralSample));
    noSample_->setVisible(!colour);
    red_->setText(colour ? QStringLiteral("R: %1").arg(qRed(*colour)) : QStringLiteral(" "));
    green_->setText(colour ? QStringLiteral("G: %1").arg(qGreen(*colour)) : QStringLiteral(" "));
    blue_->setText(colour ? QStringLiteral("B: %1").arg(qBlue(*colour)) : QStringLiteral(" "));
}

// Sets the chosen slot, adds the colour to the strip if it is new, then lets sync repaint the
// primary and secondary panels.
void Tfdraw::pickedColour(QRgb colour, bool secondary)
{
    if (secondary)
        board_.setSecondary(colour);
    else
        board_.setPrimary(colour);
    if (strip_.pushIfNew(colour))
        showStrip();
    sync();
}

void Tfdraw::chooseWithDialog(bool secondary)
{
    // Only the primary colour's dialog keeps its custom colours in
    // "colorx.cld"; "color.cld" belongs to the windows that share it.
    const QString path = settingsPath(QStringLiteral("colorx.cld"));
    // For the primary colour the shared dialog loads "colorx.cld" first. For the secondary it
    // keeps whatever custom colours it last loaded.
    if (!secondary)
        colourDialog_.load(path);
    colourDialog_.setColor(QColor::fromRgb(secondary ? board_.secondary() : board_.primary()));
    const std::optional<QColor> chosen = colourDialog_.choose(this);
    // A cancelled dialog changes nothing and saves nothing.
    if (!chosen)
        return;
    // The custom colours are saved back only after an accepted choice for the primary colour.
    if (!secondary)
        colourDialog_.save(path);
    pickedColour(chosen->rgb(), secondary);
}

void Tfdraw::swatchClicked(int index, Qt::MouseButton button)
{
    // Only left and right clicks act on a swatch.
    if (button != Qt::LeftButton && button != Qt::RightButton)
        return;
    // The strip decides the new pair from the swatch index, the button and the current pair; both
    // slots are set from its answer.
    const LastColours::Chosen now =
        strip_.click(index, button == Qt::RightButton, {board_.primary(), board_.secondary()});
    board_.setPrimary(now.primary);
    board_.setSecondary(now.secondary);
    showStrip();
    sync();
}

void Tfdraw::showStrip()
{
    // Swatch i shows colour i of the strip with a tooltip made from that colour.
    for (std::size_t i = 0; i < swatches_.size(); ++i) {
        ui::paintPanel(swatches_[i], strip_.colours[i]);
        swatches_[i]->setToolTip(swatchHint(strip_.colours[i]));
    }
}

QCursor Tfdraw::cursor(const char* name) const
{
    const auto it = cursors_.find(QLatin1String(name));
    // An unknown name gives the arrow cursor instead of failing.
    return it == cursors_.end() ? QCursor(Qt::ArrowCursor) : it->second;
}

QAbstractButton* Tfdraw::button(const QString& name) const
{
    // Looks up buttons by object name among all children of the window.
    return findChild<QAbstractButton*>(name);
}

// Starts the board on the picture taken from the target display. The brush is reset to Clear on
// each start, and the zoom text shows the level the view chose for the new picture.
void Tfdraw::start(const QImage& shown)
{
    board_.start(shown);
    board_.setBrushStyle(paint::BrushStyle::Clear);
    view_->pictureChanged();
    zoomText_->setText(zoomText(view_->level()));
    sync();
}

void Tfdraw::setRunning(bool running)
{
    // The only place where run_'s checked state, text and tooltip change; its click handler
    // restores running_ rather than toggling.
    running_ = running;
    run_->setChecked(running);
    run_->setText(running ? QStringLiteral("Stop") : QStringLiteral("Run"));
    run_->setToolTip(running ? QStringLiteral("Stop") : QStringLiteral("Run"));
}

void Tfdraw::closeEditor()
{
    // The status poll stops before close() runs closeEvent.
    statusTimer_->stop();
    close();
}

void Tfdraw::closeEvent(QCloseEvent* event)
{
    // The base handler runs first; an event it leaves refused ends the work here.
    QWidget::closeEvent(event);
    if (!event->isAccepted())
        return;
    statusTimer_->stop();
    // The editor's other windows go with it.
    for (QWidget* w : std::initializer_list<QWidget*>{arrow_, newDocument_, text_, fullView_, quickSave_})
        if (w && w->isVisible())
            w->close();
    for (auto& [which, d] : dialogs_)
        if (d && d->isVisible())
            d->close();
    if (onClosed)
        onClosed();
}

bool Tfdraw::eventFilter(QObject* watched, QEvent* event)
{
    // Only the top bar's resizes are acted on; every event still goes on to the base filter.
    if (watched == topBar_ && event->type() == QEvent::Resize)
        layoutBars();
    return QWidget::eventFilter(watched, event);
}

void Tfdraw::chooseTool(ToolId id)
{
    board_.chooseTool(id);
    view_->refresh();
    sync();
    // The arrow settings window is shown only with the Arrow tool and hidden for every other tool.
    showArrowSettings(id == ToolId::Arrow);
}

void Tfdraw::showArrowSettings(bool show)
{
    if (!show) {
        if (arrow_)
            arrow_->hide();
        return;
    }
    // Made on first use with a callback that saves the settings, and placed once: its right edge
    // at the editor frame's right edge, 80 pixels below its top.
    if (!arrow_) {
        arrow_ = new Tfarrow(board_, [this] { saveSettings(); }, this);
        const QRect frame = frameGeometry();
        arrow_->move(frame.x() + frame.width() - arrow_->frameGeometry().width(), frame.y() + 80);
        // A size changed in the arrow window is mirrored in the size slider and bar through sync.
        arrow_->onSizeChanged = [this] { sync(); };
    }
    arrow_->show();
    arrow_->raise();
}

void Tfdraw::hideEvent(QHideEvent* event)
{
    // The arrow settings live beside the editor and go with it.
    if (arrow_ && arrow_->isVisible())
        arrow_->close();
    QWidget::hideEvent(event);
}

void Tfdraw::askForText(QPoint view)
{
    // Asked once the press handler has returned: a dialog opened inside it
    // would take the release that belongs to the board.
    QTimer::singleShot(0, this, [this, view] {
        // While the text is asked for, and until it is put in, the toolbox
        // shows no tool: the Text button is up, the press that comes next
        // places nothing new.
        askingText_ = true;
        sync();
        std::optional<TextLabel> label;
        // A prompt set by the owner replaces the text dialog and yields a default label for the
        // text it returns.
        if (prompt_) {
            if (const std::optional<QString> text = prompt_())
                label = defaultTextLabel(*text);
        } else {
            label = textFromDialog();
        }
        askingText_ = false;
        // A cancelled dialog or empty text drops the Text tool altogether.
        if (!label || label->text.isEmpty()) {
            chooseTool(ToolId::None);
            return;
        }
        // The label is placed at the view point captured when the board asked for text.
        board_.placeText(*label, view);
        view_->refresh();
        sync();
    });
}

void Tfdraw::newPicture()
{
    // The dialog is made and centred only once; later openings keep its place and state.
    if (!newDocument_) {
        newDocument_ = new TfDrawNew(this);
        if (const QScreen* screen = this->screen())
            newDocument_->placeCentred(screen->availableGeometry());
    }
    // The proposal: the board area in tens, less a margin.
    newDocument_->propose(newProposal(view_->viewport()->size()));
    if (ui::runModal(*newDocument_) != QDialog::Accepted)
        return;
    QImage picture(newDocument_->documentSize(), QImage::Format_RGB32);
    // A size that cannot make an image gives a null image, and the current picture is kept.
    if (picture.isNull())
        return;
    picture.fill(newDocument_->background());
    // The title is taken only once the new picture is sure to replace the old one.
    documentTitle_ = newDocument_->title();
    board_.start(picture);
    board_.setBrushStyle(paint::BrushStyle::Clear);
    // The view receives the document's units along with the picture, unlike start().
    view_->pictureChanged(documentUnits(picture.size()));
    zoomText_->setText(zoomText(view_->level()));
    sync();
}

std::optional<TextLabel> Tfdraw::textFromDialog()
{
    // The text dialog is made once; its state carries over to the next request.
    if (!text_) {
        text_ = new ui::TfdrawText(settingsFolder(), adjustPolicy(), this);
        if (const QScreen* screen = this->screen())
            text_->placeCentred(screen->availableGeometry());
    }
    if (ui::runModal(*text_) != QDialog::Accepted)
        return std::nullopt;
    const ui::TextDialogState s = text_->state();
    TextLabel l;
    // Blanks and empty lines around the text would widen the label and add
    // rows of background to it: they go.
    l.text = ui::textOf(s).trimmed();
    l.font = ui::textFont(s);
    l.colour = colourFromValue(s.fontColour).rgb();
    l.background = colourFromValue(s.colour).rgb();
    l.alignment = ui::textAlignment(s);
    l.transparent = s.transparent;
    l.frame = s.frame;
    l.frameWidth = s.frameWidth;
    l.frameColour = colourFromValue(s.frameColour).rgb();
    return l;
}

const ui::AdjustPolicy& Tfdraw::adjustPolicy()
{
    // Built once and shared by every dialog made afterwards; its colour dialog is the editor's
    // own.
    if (!policy_) {
        policy_ = ui::AdjustPolicy::displayProgram(settingsFolder());
        policy_->colours = &colourDialog_;
    }
    return *policy_;
}

void Tfdraw::showSample()
{
    // Only the pick tool, and only when the board holds a sample, shows the picture's colour here.
    if (board_.tool() != ToolId::Pick || !board_.sample())
        return;
    setSample(*board_.sample());
}

void Tfdraw::sync()
{
    // Every setter below can emit signals; handlers that check syncing_ ignore them until it is
    // cleared at the end.
    syncing_ = true;
    const bool picture = board_.hasPicture();
    toolbox_->setEnabled(picture);
    colours_->setEnabled(picture);
    effects_->setEnabled(picture);

    const ToolId tool = board_.tool();
    // The text tool's button is down only while it waits for a place.
    const ToolId shown =
        tool == ToolId::Text && (askingText_ || board_.textState() == Board::TextState::Placed) ? ToolId::None : tool;
    if (auto it = toolButtons_.find(shown); it != toolButtons_.end()) {
        it->second->setChecked(true);
    } else {
        // An exclusive group does not let its last checked button be unchecked, so exclusivity is
        // turned off while every button is cleared.
        tools_->setExclusive(false);
        for (auto& [id, b] : toolButtons_)
            b->setChecked(false);
        tools_->setExclusive(true);
    }
    select_->setChecked(board_.selecting());
    drawOnce_->setChecked(board_.drawOnce());
    if (QAbstractButton* b = brushes_->button(int(board_.brushStyle())))
        b->setChecked(true);

    size_->setValue(board_.size());
    sizeText_->setText(QStringLiteral(" %1").arg(board_.size()));
    const int h = board_.size();
    // The bar is as high as the size and centred in the frame: size 6 gives y = (26 - 6) / 2 = 10.
    sizeBar_->setGeometry(4, (sizeFrame_->height() - h) / 2, sizeFrame_->width() - 8, h);

    ui::paintPanel(primary_, board_.primary());
    ui::paintPanel(secondary_, board_.secondary());
    status_->setText(board_.status());
    // The board cursor is replaced only when the tool's cursor name changes, not on every sync.
    if (cursorShown_ != QLatin1String(toolInfo(tool).cursor)) {
        cursorShown_ = QLatin1String(toolInfo(tool).cursor);
        view_->setBoardCursor(cursor(toolInfo(tool).cursor));
    }
    // The Confirm strip above the board shows only while a placement waits for confirmation.
    confirmBar_->setVisible(board_.placing());
    syncing_ = false;
}

} // namespace mirovex::editor
