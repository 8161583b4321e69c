/*
 * Preview window for a picture handed over from the board: it applies image effects with undo,
 * crops, zooms, and copies, saves, prints, mails or opens the result. handOver() sets working_ and
 * keeps a copy in reference_ as the Reset target. Each effect snapshots working_ into the undo
 * stack, runs on a std::async worker over its own copy, and posts the result back as a queued call
 * to finishEffect(). A result from before a newer hand-over is dropped. File writes run as futures
 * in writes_, and settle() waits for them and for the effect before a hand-over and on
 * destruction. Printer memory and the window placement are read from the settings folder, and they
 * are written on close unless dismiss() is closing.
 */
#include "annotate/preview/preview.h"

#include "annotate/board/selectionactions.h"
#include "annotate/board/strokes.h"
#include "annotate/preview/previewmodel.h"
#include "annotate/preview/previewview.h"
#include "common/effects/imageeffects.h"
#include "common/picture/picturefile.h"
#include "common/ui/dialogs.h"
#include "common/ui/splashdialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace mirovex::annotate {

using namespace preview;

namespace {
const QString kCaption = QStringLiteral("Mirovex - Vidizizu - Preview");

// Mosaic menu item i+1 uses kMosaic[i] as its block size, e.g. item "4" gives 6. The ten entries
// match the menu loop's count.
constexpr int kMosaic[] = {2, 3, 4, 6, 7, 10, 15, 20, 30, 40};
// Paired by index with kSaturationNames, e.g. "Minimal" is 360 and "Intense" is 2400. There are
// six of each, as the menu loop expects.
constexpr int kSaturation[] = {360, 720, 1200, 1680, 2040, 2400};
const char* const kSaturationNames[] = {"Minimal", "Low", "Moderately Low", "Moderately High", "High", "Intense"};

QString settingsFile(const QString& folder, const QString& name) { return QDir(folder).filePath(name); }
} // namespace

// The quick-save policy gets the folder as an absolute path ending in '/'.
Tfprev::Tfprev(SelectionActions& actions, QString settingsFolder, QWidget* owner)
    : QMainWindow(owner, Qt::Window | Qt::WindowStaysOnTopHint), actions_(actions), folder_(std::move(settingsFolder)),
      undo_(picture::defaultUndoBudget(), kUndoSteps),
      policy_(ui::AdjustPolicy::annotateProgram(QDir(folder_).absolutePath() + QLatin1Char('/')))
{
    setObjectName(QStringLiteral("fprev"));
    setWindowTitle(kCaption);
    setProperty(kKeepsFocusOverBoard, true);
    build();
    readPrinterMemory();
    // Here the placement only decides whether the effects column shows (levi non-zero). Its
    // geometry is applied at the first hand-over.
    const Placement placement = readPlacement(settingsFile(folder_, QStringLiteral("NotelA.cfg")));
    showEffects(placement.levi != 0);
    // A 1x1 white picture, so working_ and reference_ are never null before the first hand-over.
    // Handlers that read pixel(0, 0) or the size still work.
    working_ = reference_ = QImage(QSize(1, 1), QImage::Format_RGB32);
    working_.fill(Qt::white);
    reference_ = working_;
}

// Waiting here means no worker thread is still running once the window's members are gone.
Tfprev::~Tfprev() { settle(); }

// This blocks the UI thread until the effect and every queued write finish. Their posted
// completions can still arrive afterwards; those check the QPointer and the hand-over count.
void Tfprev::settle()
{
    if (running_.valid())
        running_.wait();
    for (auto& w : writes_)
        if (w.valid())
            w.wait();
    writes_.clear();
}

// An empty act gives a button with no click handler, for callers that connect it themselves (the
// popup-menu buttons). The button joins the parent's layout only when the parent has one.
QToolButton* Tfprev::button(QWidget* parent, const char* name, const QString& text, std::function<void()> act)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (act)
        connect(b, &QToolButton::clicked, this, [act = std::move(act)] { act(); });
    if (parent && parent->layout())
        parent->layout()->addWidget(b);
    return b;
}

void Tfprev::build()
{
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* top = new QWidget(central);
    top->setObjectName(QStringLiteral("Panel1"));
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(4, 2, 4, 2);
    button(top, "xiCopyKlip", QStringLiteral("Copy to Clipboard"), [this] { copy(); });
    mailButton_ = button(top, "xemail", QStringLiteral("Send by email"), [this] { mail(); });
    button(top, "XiButton3", QStringLiteral("Print"), [this] {
        if (!print(programPrinter()))
            warn(QStringLiteral("Selected area cannot be printed. Please select a valid printing area or adjust your "
                                "printing settings."));
    });
    button(top, "XiButton4", QStringLiteral("Save as"), [this] { openSaveAs(); });
    button(top, "XiButton6", QStringLiteral("Open with the default application"), [this] { openDefault(); });
    // The dialog starts from the top-left pixel. The chooseColour hook takes precedence over the
    // shared dialog. The button is shown only for sketches (see handOver).
    background_ = button(top, "xiPreliv", QStringLiteral("BackGround Color"), [this] {
        const QColor start = working_.isNull() ? QColor(Qt::white) : QColor(working_.pixel(0, 0));
        std::optional<QColor> c = chooseColour ? chooseColour(start, this) : ui::chooseColour(policy_, this, start);
        if (c)
            replaceBackground(*c);
    });
    button(top, "xiLeftPrev", QStringLiteral("Effects"), [this] { showEffects(column_->isHidden()); });
    topRow->addStretch(1);
    outer->addWidget(top);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    column_ = new QWidget(central);
    column_->setObjectName(QStringLiteral("Panelc"));
    // The layout must exist before buildColumn(), because button() adds each button to its
    // parent's layout.
    new QVBoxLayout(column_);
    column_->layout()->setContentsMargins(1, 1, 1, 1);
    column_->layout()->setSpacing(1);
    buildColumn();
    // The column sits in a scroll area so a tall button list can scroll. showEffects() hides both
    // together.
    auto* columnScroll = new QScrollArea(central);
    columnScroll->setWidget(column_);
    columnScroll->setWidgetResizable(true);
    columnScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    columnScroll->setFrameShape(QFrame::NoFrame);
    columnScroll->setObjectName(QStringLiteral("PanelcScroll"));
    middle->addWidget(columnScroll);
    view_ = new PreviewView(central);
    middle->addWidget(view_, 1);
    outer->addLayout(middle, 1);

    // The strip and its grip readout are visible only in crop mode (setCropMode).
    strip_ = new QWidget(central);
    strip_->setObjectName(QStringLiteral("Panel7"));
    auto* stripRow = new QHBoxLayout(strip_);
    stripRow->setContentsMargins(4, 0, 4, 0);
    grip_ = new QLabel(strip_);
    grip_->setObjectName(QStringLiteral("pGrip"));
    stripRow->addWidget(grip_);
    stripRow->addStretch(1);
    strip_->hide();
    outer->addWidget(strip_);

    auto* lower = new QWidget(central);
    lower->setObjectName(QStringLiteral("Panel2"));
    auto* lowerRow = new QHBoxLayout(lower);
    lowerRow->setContentsMargins(4, 2, 4, 2);
    button(lower, "xQsave", QStringLiteral("Save"), [this] { quickSave(); });
    name_ = new QLineEdit(lower);
    name_->setObjectName(QStringLiteral("Edit1"));
    name_->setReadOnly(true);
    name_->setMinimumWidth(260);
    lowerRow->addWidget(name_, 1);
    button(lower, "xCongigurequicksave", QStringLiteral("Configure Save selection as image"), [this] {
        if (openQuickSaveSettings)
            openQuickSaveSettings();
    });
    button(lower, "xiIF", QStringLiteral("Open Image Folder"), [this] {
        QDesktopServices::openUrl(QUrl::fromLocalFile(actions_.settings().imageSavePath));
    });
    button(lower, "XiButton5", QStringLiteral("Printer Setup"), [this] {
        if (printerSetup) {
            printerSetup();
            return;
        }
        auto* d = new QPrintDialog(&programPrinter(), this);
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->open();
    });
    button(lower, "XiButton23", QStringLiteral("Desktop"), [this] {
        // The window closes before Desktop mode is requested, so its closeEvent has run first.
        close();
        if (desktopMode)
            desktopMode();
    });
    button(lower, "XiButton1", QStringLiteral("Close"), [this] { closeFromButton(); });
    outer->addWidget(lower);
    setCentralWidget(central);

    connect(view_, &PreviewView::wheelZoom, this, [this](bool in, QPoint at) { in ? zoomIn(at) : zoomOut(at); });
    connect(view_, &PreviewView::hovered, this, [this](QPoint p) {
        grip_->setText(pointReadout(p));
        grip_->show();
    });
    connect(view_, &PreviewView::dragging, this, [this](QPoint s, QPoint e) {
        grip_->setText(dragReadout(s, e));
        grip_->show();
    });
    connect(view_, &PreviewView::cropDragged, this, [this](QPoint a, QPoint b) { crop(a, b); });
    // While crop mode is on, this checks every 500 ms and hides the readout once the pointer
    // leaves the viewport or the view's panel.
    gripTimer_ = new QTimer(this);
    gripTimer_->setInterval(500);
    connect(gripTimer_, &QTimer::timeout, this, [this] {
        const QPoint at = view_->viewport()->mapFromGlobal(QCursor::pos());
        if (!view_->viewport()->rect().contains(at) || !view_->panel().contains(at))
            grip_->hide();
    });
    // Mail availability is polled every 200 ms until it is known; updateMail() then stops the
    // timer.
    mailTimer_ = new QTimer(this);
    mailTimer_->setInterval(200);
    connect(mailTimer_, &QTimer::timeout, this, &Tfprev::updateMail);
    buildMenus();
}

void Tfprev::buildColumn()
{
    QWidget* c = column_;
    // Every effect button goes through effect(), which snapshots and runs the work off the UI
    // thread.
    button(c, "XiButton2", QStringLiteral("Turn right"), [this] { effect(QStringLiteral("Turn right"), [](QImage& i) { effects::turnRight(i); }); });
    button(c, "XiButton7", QStringLiteral("Turn Left"), [this] { effect(QStringLiteral("Turn Left"), [](QImage& i) { effects::turnLeft(i); }); });
    button(c, "XiButton8", QStringLiteral("Flip right"), [this] { effect(QStringLiteral("Flip right"), effects::flipHorizontally); });
    button(c, "XiButton9", QStringLiteral("Flip Down"), [this] { effect(QStringLiteral("Flip Down"), effects::flipVertically); });
    button(c, "XiButton10", QStringLiteral("Undo"), [this] { undo(); });
    button(c, "XiButton11", QStringLiteral("Brightness and Contrast"), [this] {
        // The snapshot is pushed before the dialog opens, so the state from before the dialog
        // stays on the undo stack.
        pushSnapshot();
        openDialog(new ui::TFBrigthness(*this, policy_, this), false);
    });
    button(c, "XiButton12", QStringLiteral("Antialias"), [this] { effect(QStringLiteral("Antialias"), effects::antiAlias); });
    button(c, "XiButton13", QStringLiteral("Invert"), [this] { effect(QStringLiteral("Invert"), effects::invert); });
    button(c, "XiButton14", QStringLiteral("Grey Scale"), [this] { effect(QStringLiteral("Grey Scale"), effects::grey); });
    button(c, "XiButton15", QStringLiteral("Emboss"), [this] { effect(QStringLiteral("Emboss"), effects::emboss); });

    auto* shadowMenu = new QMenu(this);
    shadowMenu->setObjectName(QStringLiteral("PopupShadow"));
    const std::pair<const char*, effects::Shadow> shadows[] = {{"Down Right", effects::Shadow::DownRight},
                                                                {"Down Left", effects::Shadow::DownLeft},
                                                                {"Up Right", effects::Shadow::UpRight},
                                                                {"Up Left", effects::Shadow::UpLeft}};
    for (const auto& [text, dir] : shadows)
        shadowMenu->addAction(QLatin1String(text), this, [this, dir = dir] {
            effect(QStringLiteral("Shadow"), [dir](QImage& i) { effects::shadow(i, dir); });
        });
    // The button has no action of its own; it pops up the menu at its own top-right corner.
    QToolButton* sh = button(c, "xiShadow", QStringLiteral("Shadow Down Right"), {});
    connect(sh, &QToolButton::clicked, this, [sh, shadowMenu] { shadowMenu->popup(sh->mapToGlobal(QPoint(sh->width(), 0))); });

    button(c, "XiButton17", QStringLiteral("Splash Colors"), [this] {
        pushSnapshot();
        openDialog(new ui::TfSplash(*this, policy_, this), true);
    });
    button(c, "XiButton20", QStringLiteral("Replace Colors"), [this] {
        pushSnapshot();
        openDialog(new ui::Tfdrawswapcolors(*this, policy_, this), true);
    });
    button(c, "XiButton21", QStringLiteral("Reset"), [this] { reset(); });
    button(c, "XiButton18", QStringLiteral("Trace"), [this] { effect(QStringLiteral("Trace"), [](QImage& i) { effects::trace(i, 10); }); });

    auto* mosaicMenu = new QMenu(this);
    mosaicMenu->setObjectName(QStringLiteral("PopupMozaik"));
    for (int i = 0; i < 10; ++i)
        mosaicMenu->addAction(QString::number(i + 1), this, [this, block = kMosaic[i]] {
            effect(QStringLiteral("Mosaic"), [block](QImage& img) { effects::mosaic(img, block); });
        });
    QToolButton* mo = button(c, "xiMozaik", QStringLiteral("Mosaic"), {});
    connect(mo, &QToolButton::clicked, this, [mo, mosaicMenu] { mosaicMenu->popup(mo->mapToGlobal(QPoint(mo->width(), 0))); });

    button(c, "XiButton19", QStringLiteral("Rotate"), [this] {
        pushSnapshot();
        openDialog(new ui::TFRotate(*this, policy_, this), false);
    });

    auto* saturationMenu = new QMenu(this);
    saturationMenu->setObjectName(QStringLiteral("PopupSaturn"));
    for (int i = 0; i < 6; ++i)
        saturationMenu->addAction(QLatin1String(kSaturationNames[i]), this, [this, amount = kSaturation[i]] {
            effect(QStringLiteral("Saturation"), [amount](QImage& img) { effects::saturation(img, amount); });
        });
    QToolButton* sa = button(c, "xiSaturn", QStringLiteral("Saturation"), {});
    connect(sa, &QToolButton::clicked, this, [sa, saturationMenu] { saturationMenu->popup(sa->mapToGlobal(QPoint(sa->width(), 0))); });

    button(c, "XiButton16", QStringLiteral("Zuum +"), [this] { zoomIn(); });
    button(c, "XiButton22", QStringLiteral("Zoom -"), [this] { zoomOut(); });
    cropButton_ = button(c, "xiKrop", QStringLiteral("Crop"), {});
    cropButton_->setCheckable(true);
    // setCropMode() syncs the button back under a signal blocker, so this toggled handler does not
    // fire again.
    connect(cropButton_, &QToolButton::toggled, this, [this](bool on) { setCropMode(on); });
    button(c, "xusredini", QStringLiteral("Proportional "), [this] { fit(); });
    // The trailing stretch keeps the buttons packed at the top of the column.
    static_cast<QVBoxLayout*>(c->layout())->addStretch(1);
}

void Tfprev::buildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    file->addAction(QStringLiteral("Save"), this, &Tfprev::quickSave);
    file->addAction(QStringLiteral("Configure Save selection as image"), this, [this] {
        if (openQuickSaveSettings)
            openQuickSaveSettings();
    });
    file->addAction(QStringLiteral("Open Image Folder"), this,
                    [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(actions_.settings().imageSavePath)); });
    file->addAction(QStringLiteral("Save As"), this, &Tfprev::openSaveAs);
    file->addAction(QStringLiteral("Open with the default application"), this, &Tfprev::openDefault);
    QAction* printItem = file->addAction(QStringLiteral("Print"), this, [this] {
        if (!print(programPrinter()))
            warn(QStringLiteral("Selected area cannot be printed. Please select a valid printing area or adjust your "
                                "printing settings."));
    });
    printItem->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    // This clicks the toolbar button, so the printerSetup hook and the fallback dialog stay in one
    // place.
    file->addAction(QStringLiteral("Printer Setup"), this, [this] { findChild<QToolButton*>(QStringLiteral("XiButton5"))->click(); });
    mailItem_ = file->addAction(QStringLiteral("Send image by email"), this, &Tfprev::mail);
    file->addAction(QStringLiteral("Exit"), this, &QWidget::close);
    QMenu* edit = menuBar()->addMenu(QStringLiteral("Edit"));
    QAction* copyItem = edit->addAction(QStringLiteral("Copy"), this, &Tfprev::copy);
    copyItem->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    // The menu acts as the buttons do: a snapshot first, and the shadow item
    // casts its shadow.
    QMenu* image = menuBar()->addMenu(QStringLiteral("Image"));
    const std::pair<const char*, const char*> items[] = {
        {"Turn Right", "XiButton2"}, {"Turn Left", "XiButton7"}, {"Flip Right", "XiButton8"}, {"Flip Down", "XiButton9"},
        {"Antialiasing ", "XiButton12"}, {"Invert", "XiButton13"}, {"Gray", "XiButton14"}, {"Emboss", "XiButton15"}};
    for (const auto& [text, name] : items)
        image->addAction(QLatin1String(text), this, [this, name = name] { findChild<QToolButton*>(QLatin1String(name))->click(); });
    image->addAction(QStringLiteral("Shadow Down Right"), this, [this] {
        effect(QStringLiteral("Shadow"), [](QImage& i) { effects::shadow(i, effects::Shadow::DownRight); });
    });
    // Restores the reference picture at divisor 1. Unlike reset(), this neither checks busy_ nor
    // fits to the viewport.
    image->addAction(QStringLiteral("Reset"), this, [this] {
        working_ = reference_;
        view_->setPicture(working_);
        view_->setDivisor(1);
        emit changed();
    });
}

double Tfprev::divisor() const { return view_->divisor(); }
bool Tfprev::cropMode() const { return view_->cropMode(); }

void Tfprev::warn(const QString& text)
{
    ui::Message m;
    m.caption = notel::kCaption;
    m.text = text;
    m.icon = QMessageBox::Warning;
    m.beep = true;
    ui::ask(m, this);
}

void Tfprev::showPicture(const QImage& picture) { handOver(picture, false); }
void Tfprev::showSketch(const QImage& picture) { handOver(picture, true); }

// Null or empty pictures are ignored. settle() lets a running effect end, and bumping handOvers_
// marks any result still queued as stale.
void Tfprev::handOver(const QImage& picture, bool sketch)
{
    if (picture.isNull() || picture.width() < 1 || picture.height() < 1)
        return;
    settle();
    ++handOvers_;
    working_ = picture.convertToFormat(QImage::Format_RGB32);
    reference_ = working_;
    // Undo history belongs to one hand-over.
    undo_.clear();
    setCropMode(false);
    background_->setVisible(sketch);
    view_->setPicture(working_);
    view_->setDivisor(1);
    // Placement is applied only on the first hand-over, fitted to the current screens. A stored
    // rect gives a normal window. Otherwise the window is maximised on the owner's screen. Later
    // hand-overs only re-show a hidden window.
    if (!placed_) {
        placed_ = true;
        Placement placement = readPlacement(settingsFile(folder_, QStringLiteral("NotelA.cfg")));
        QList<QRect> screens;
        for (QScreen* s : QGuiApplication::screens())
            screens << s->geometry();
        placement = placedOnScreens(placement, screens);
        if (placement.stored) {
            setGeometry(placement.rect);
            showNormal();
        } else {
            if (parentWidget() && parentWidget()->screen())
                move(parentWidget()->screen()->geometry().topLeft());
            showMaximized();
        }
    } else if (!isVisible()) {
        show();
    }
    raise();
    activateWindow();
    refreshName();
    // Lets resizeEvent() repeat the fit. It is cleared by zooming or closing.
    fitPending_ = true;
    view_->setDivisor(fitIfLarger(working_.size(), view_->maximumViewportSize(), 1));
    emit changed();
}

void Tfprev::clearUndo() { undo_.clear(); }

// A null picture is rejected with false. With undoStep the previous picture is pushed before it is
// replaced.
bool Tfprev::setPicture(const QImage& picture, bool undoStep)
{
    if (picture.isNull())
        return false;
    if (undoStep)
        pushSnapshot();
    working_ = picture.convertToFormat(QImage::Format_RGB32);
    refresh();
    return true;
}

void Tfprev::pushSnapshot() { undo_.push(working_); }

void Tfprev::refresh()
{
    view_->setPicture(working_);
    emit changed();
}

// The name argument is unused. The snapshot is pushed before the work, so undo returns to the
// picture from before the effect. The column stays disabled and the cursor busy until
// finishEffect().
void Tfprev::effect(const QString&, std::function<void(QImage&)> work)
{
    if (busy_ || working_.isNull())
        return;
    pushSnapshot();
    busy_ = true;
    column_->setEnabled(false);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    QPointer<Tfprev> self(this);
    // The worker changes its own copy (the shared pixels are copied there,
    // not here), the view keeps showing the picture until it is done.
    running_ = std::async(std::launch::async, [self, picture = working_, work = std::move(work),
                                               handOver = handOvers_]() mutable {
        work(picture);
        // The result is posted to the main thread. If the window is already destroyed, the
        // QPointer is null and the result is skipped.
        QMetaObject::invokeMethod(
            qApp,
            [self, picture, handOver] {
                if (self)
                    self->finishEffect(picture, handOver);
            },
            Qt::QueuedConnection);
        return picture;
    });
}

// The busy_ check drops a second delivery. Controls and cursor are restored even for a stale
// result. Example: an effect started at hand-over 3 and a new picture arrived (count 4), so the
// result is dropped and refresh() shows the new picture.
void Tfprev::finishEffect(const QImage& result, int handOver)
{
    if (!busy_)
        return;
    busy_ = false;
    column_->setEnabled(true);
    QApplication::restoreOverrideCursor();
    if (!result.isNull() && handOver == handOvers_)
        working_ = result;
    refresh();
}

// Blocked while an effect runs. With an empty history it does nothing.
void Tfprev::undo()
{
    if (busy_)
        return;
    std::optional<QImage> last = undo_.undo();
    if (!last)
        return;
    working_ = *last;
    refresh();
}

// Divisor 1 comes first so the fit is computed from the unzoomed view.
void Tfprev::reset()
{
    if (busy_)
        return;
    working_ = reference_;
    view_->setPicture(working_);
    view_->setDivisor(1);
    view_->setDivisor(fitIfLarger(working_.size(), view_->maximumViewportSize(), 1));
    emit changed();
}

// Manual zoom cancels the pending fit. Without a screen a 1920x1080 size is assumed. pointer
// anchors the zoom.
void Tfprev::zoomIn(std::optional<QPoint> pointer)
{
    fitPending_ = false;
    QSize screenSize = screen() ? screen()->size() : QSize(1920, 1080);
    view_->setDivisor(zoomedIn(working_.size(), view_->divisor(), screenSize), pointer);
}

void Tfprev::zoomOut(std::optional<QPoint> pointer)
{
    fitPending_ = false;
    view_->setDivisor(zoomedOut(view_->divisor()), pointer);
}

void Tfprev::fit()
{
    // Twice: the first may take the scroll bars away.
    view_->setDivisor(fitDivisor(working_.size(), view_->viewport()->size(), view_->divisor()));
    view_->setDivisor(fitDivisor(working_.size(), view_->viewport()->size(), view_->divisor()));
}

// The button is synced only when it differs, and under a blocker, so toggled does not call back
// here.
void Tfprev::setCropMode(bool on)
{
    view_->setCropMode(on);
    if (cropButton_->isChecked() != on) {
        const QSignalBlocker block(cropButton_);
        cropButton_->setChecked(on);
    }
    strip_->setVisible(on);
    grip_->clear();
    if (on)
        gripTimer_->start();
    else
        gripTimer_->stop();
}

// cropRect() maps the two view points through the divisor into the picture. With no rect, nothing
// changes and no snapshot is pushed.
bool Tfprev::crop(QPoint a, QPoint b)
{
    if (busy_)
        return false;
    const std::optional<QRect> r = cropRect(a, b, view_->divisor(), working_.size());
    if (!r)
        return false;
    pushSnapshot();
    working_ = working_.copy(*r);
    view_->setPicture(working_);
    view_->setDivisor(1);
    emit changed();
    return true;
}

void Tfprev::replaceBackground(const QColor& colour)
{
    // Pixel (1, 1) is taken as the background colour, so pictures smaller than 2x2 are left alone.
    if (working_.width() < 2 || working_.height() < 2)
        return;
    pushSnapshot();
    QImage changed = working_;
    if (!replaceExact(changed, working_.pixel(1, 1), colour.rgb())) {
        // The snapshot is popped again on failure, so a refused replace leaves no undo step.
        undo_.undo();
        warn(QStringLiteral("Bitmap must be 24-bit or 32-bit format!"));
        return;
    }
    working_ = changed;
    refresh();
}

void Tfprev::showEffects(bool on)
{
    column_->setVisible(on);
    if (auto* scroll = findChild<QScrollArea*>(QStringLiteral("PanelcScroll")))
        scroll->setVisible(on);
}

// Each dialog deletes itself on close. Centring applies only to FixedDialog. open() returns at
// once and does not block.
void Tfprev::openDialog(QDialog* dialog, bool centred)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (centred)
        if (auto* fixed = qobject_cast<ui::FixedDialog*>(dialog))
            fixed->placeCentred(frameGeometry());
    dialog->open();
}

void Tfprev::refreshName()
{
    const notel::MainSettings& s = actions_.settings();
    name_->setText(QLatin1Char(' ') + quickSaveName(s.imageSavePath, s.imageName, s.imageCounter, s.imgType));
}

// The name is refreshed in the callback because a quick save can move the counter the name is
// built from.
void Tfprev::quickSave()
{
    // The field shows the settings' folder, so the settings' folder is the
    // one checked.
    if (!actions_.quickSaveFolderExists()) {
        warn(QStringLiteral("The destination directory does not exist or is not writable."));
        return;
    }
    QPointer<Tfprev> self(this);
    actions_.quickSave(working_, [self](bool) {
        if (self)
            self->refreshName();
    });
}

// Synchronous. A path with no known format returns false without writing.
bool Tfprev::saveAs(const QString& path)
{
    const SaveFormat format = saveFormatFor(path);
    if (format == SaveFormat::None)
        return false;
    return writeAs(path, working_, format);
}

// The dialog is asynchronous and deletes itself. JPEG is the preselected filter and "jpg" the
// default suffix, and overwrite is confirmed.
void Tfprev::openSaveAs()
{
    auto* d = new QFileDialog(this, QStringLiteral("Save As"));
    d->setObjectName(QStringLiteral("SavePictureDialog1"));
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setAcceptMode(QFileDialog::AcceptSave);
    d->setNameFilters(saveFilters().split(QStringLiteral(";;")));
    d->selectNameFilter(jpegFilter());
    d->setDefaultSuffix(QStringLiteral("jpg"));
    d->setOption(QFileDialog::DontConfirmOverwrite, false);
    connect(d, &QFileDialog::fileSelected, this, [this](const QString& path) {
        const SaveFormat format = saveFormatFor(path);
        if (format == SaveFormat::None)
            return;
        QPointer<Tfprev> self(this);
        // The picture is captured when the file is chosen. The future goes into writes_ so
        // settle() waits for it. The outcome comes back queued, as saved() or a warning with the
        // reason.
        writes_.push_back(std::async(std::launch::async, [self, path, format, picture = working_] {
            QString why;
            const bool ok = writeAs(path, picture, format, &why);
            QMetaObject::invokeMethod(
                qApp,
                [self, ok, path, why] {
                    if (!self)
                        return;
                    if (ok)
                        emit self->saved(path);
                    else
                        self->warn(QStringLiteral("Image not saved.\n\n%1: %2").arg(path, why));
                },
                Qt::QueuedConnection);
        }));
    });
    d->open();
}

bool Tfprev::print(QPrinter& printer) { return printPicture(printer, working_); }

bool Tfprev::copy() { return actions_.copyToClipboard(working_); }

QString Tfprev::graphicPath() const { return settingsFile(folder_, notel::kGraphicFile); }

// Writes a JPEG to the fixed graphic path. then runs on the UI thread only after a successful
// write; a failure warns instead.
void Tfprev::writeGraphic(std::function<void(const QString&)> then)
{
    QPointer<Tfprev> self(this);
    const QString path = graphicPath();
    writes_.push_back(std::async(std::launch::async, [self, path, picture = working_, then = std::move(then)] {
        const bool ok = picture::writePictureFile(path, picture, picture::FileType::Jpeg);
        QMetaObject::invokeMethod(
            qApp,
            [self, ok, path, then] {
                if (!self)
                    return;
                if (!ok)
                    self->warn(QStringLiteral("Error processing attachment"));
                else if (then)
                    then(path);
            },
            Qt::QueuedConnection);
    }));
}

void Tfprev::openDefault()
{
    writeGraphic([](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); });
}

void Tfprev::mail()
{
    // Only when mail is known to be available; unknown or false does nothing.
    if (actions_.mail().known() != std::optional<bool>(true))
        return;
    QPointer<Tfprev> self(this);
    writeGraphic([self](const QString& path) {
        if (self)
            self->actions_.mail().send(path);
    });
}

// Unknown counts as unavailable. Once known either way, polling stops.
void Tfprev::updateMail()
{
    const std::optional<bool> known = actions_.mail().known();
    const bool on = known.value_or(false);
    mailButton_->setEnabled(on);
    mailItem_->setEnabled(on);
    if (known)
        mailTimer_->stop();
}

void Tfprev::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    refreshName();
    updateMail();
    // Polling restarts on each show while availability is still unknown.
    if (mailTimer_ && !actions_.mail().known())
        mailTimer_->start();
}

void Tfprev::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // The window manager's maximising comes after the hand-over's fit.
    if (fitPending_)
        view_->setDivisor(fitIfLarger(working_.size(), view_->maximumViewportSize(), 1));
}

void Tfprev::readPrinterMemory()
{
    const PrinterMemory m = preview::readPrinterMemory(settingsFile(folder_, kPrinterFile));
    QPrinter& printer = programPrinter();
    // The stored printer name is applied only if it is non-empty and that printer exists.
    // Orientation is always applied.
    if (!m.name.isEmpty() && !QPrinterInfo::printerInfo(m.name).isNull())
        printer.setPrinterName(m.name);
    printer.setPageOrientation(m.portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
}

void Tfprev::writeLeaving()
{
    QPrinter& printer = programPrinter();
    PrinterMemory m;
    m.name = printer.printerName();
    m.portrait = printer.pageLayout().orientation() == QPageLayout::Portrait;
    // Stored as the page height in device pixels at the printer's resolution.
    m.paperSize = printer.pageLayout().fullRectPixels(printer.resolution()).height();
    writePrinterMemory(settingsFile(folder_, kPrinterFile), m);
    // 1 when the application is hidden or the window minimised, 2 when maximised, else 0.
    // normalGeometry() stores the unmaximised rect.
    const int status = QGuiApplication::applicationState() == Qt::ApplicationHidden ? 1
                       : isMaximized()                                          ? 2
                       : isMinimized()                                          ? 1
                                                                                : 0;
    writePlacement(settingsFile(folder_, QStringLiteral("NotelA.cfg")), normalGeometry(), status);
}

void Tfprev::closeFromButton()
{
    // Written only on the Close button: 0 when the column is hidden. The undo history is also
    // cleared only on this path.
    writeEffectsWidth(settingsFile(folder_, QStringLiteral("NotelA.cfg")), column_->isHidden() ? 0 : kEffectsWidth);
    undo_.clear();
    close();
}

void Tfprev::dismiss()
{
    // Visible child dialogs are rejected first. The flag brackets close() because closeEvent()
    // runs inside it, and it skips writing printer memory and placement.
    for (QDialog* d : findChildren<QDialog*>())
        if (d->isVisible())
            d->reject();
    dismissing_ = true;
    close();
    dismissing_ = false;
}

void Tfprev::closeEvent(QCloseEvent* event)
{
    // Every close leaves crop mode, cancels the pending fit and resets the zoom to 1.
    setCropMode(false);
    fitPending_ = false;
    view_->setDivisor(1);
    if (!dismissing_)
        writeLeaving();
    QMainWindow::closeEvent(event);
}

} // namespace mirovex::annotate
