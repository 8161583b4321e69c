/*
 * Implements the image adjustment dialogs shared by both programs, the helpers they build on, and
 * the snap-back behaviour of their fixed-size base dialog. Each dialog reads the holder's picture
 * when shown and writes results back through PictureHolder::setPicture, passing the policy's undo
 * flag. Rotate and brightness preview their effect on a small fitted copy and run it on the full
 * picture only on OK or Apply. Brightness keeps its starting picture in a StartingPicture, which
 * is taken in showEvent and released in done. FixedDialog restarts a single-shot timer on every
 * move and snaps the window back once moves stop.
 */
#include "common/ui/adjustdialogs.h"

#include "common/picture/decode.h"
#include "common/ui/colordialog.h"
#include "common/ui/dialogs.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMoveEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace mirovex::ui {

namespace {

// The image labels are made 4 px larger each way, and showImage fits into the label size less 4,
// so a preview fills exactly these sizes.
constexpr QSize kRotatePreview(360, 270);
constexpr QSize kBrightnessPreview(300, 225);

// The busy cursor while a whole picture is worked.
struct BusyCursor {
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// A copy for the previews: the picture fitted into `box`, never enlarged.
QImage fitted(const QImage& img, QSize box)
{
    // A null picture gives a null result, which showImage turns into a cleared label.
    if (img.isNull())
        return {};
    // Only shrinking: 200x150 in a 300x225 box stays 200x150, 800x600 becomes 300x225, 1000x300
    // becomes 300x90; both paths end in RGB32 so previews share one format.
    if (img.width() <= box.width() && img.height() <= box.height())
        return img.convertToFormat(QImage::Format_RGB32);
    return img.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
}

QLabel* imageBox(QWidget* parent, const char* name, QSize size)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setFixedSize(size);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::StyledPanel);
    return l;
}

void showImage(QLabel* box, const QImage& img)
{
    if (img.isNull()) {
        box->clear();
        return;
    }
    // Fitting to the label less 4 px leaves room for its StyledPanel frame.
    box->setPixmap(QPixmap::fromImage(fitted(img, box->size() - QSize(4, 4))));
}


} // namespace

// ---------------------------------------------------------------- policy

AdjustPolicy AdjustPolicy::displayProgram(const QString& settingsFolder)
{
    // The display program keeps every default flag on (undo steps, Cancel restores, Apply closes,
    // splash reset).
    AdjustPolicy p;
    p.colourFile = settingsFolder + QStringLiteral("colorx.cld");
    p.colourDialogName = QStringLiteral("ColorDialog1");
    p.swapCaption = QStringLiteral("Mirovex - Swap Colors");
    p.swapLabel = QStringLiteral("Swap colors");
    return p;
}

AdjustPolicy AdjustPolicy::annotateProgram(const QString& settingsFolder)
{
    AdjustPolicy p;
    // The annotation program turns all four flags off: its preview keeps its own undo, and Cancel
    // does not undo an applied change.
    p.undoSteps = false;
    p.cancelRestores = false;
    p.applyCloses = false;
    p.splashReset = false;
    p.colourFile = settingsFolder + QStringLiteral("color.cld");
    p.colourDialogName = QStringLiteral("ColorDialog");
    p.swapCaption = QStringLiteral("Mirovex - Vidizizu - Replace Color");
    p.swapLabel = QStringLiteral("Replace Color");
    return p;
}

std::optional<QColor> chooseColour(const AdjustPolicy& policy, QWidget* parent, const QColor& start)
{
    // With no shared dialog in the policy, a private one is made and destroyed on return, so only
    // the file carries its custom colours between calls.
    std::unique_ptr<ColorDialog> own;
    ColorDialog* dialog = policy.colours;
    if (!dialog) {
        own = std::make_unique<ColorDialog>(policy.colourDialogName);
        dialog = own.get();
    }
    dialog->load(policy.colourFile); // a missing or bad file keeps the dialog as it is
    dialog->setColor(start);
    const std::optional<QColor> chosen = dialog->choose(parent);
    // The file is written only after a confirmed choice; a cancelled dialog leaves it untouched.
    if (chosen)
        dialog->save(policy.colourFile);
    return chosen;
}

// ---------------------------------------------------------------- shared parts

void StartingPicture::take()
{
    // Clears applied_, so putBack does nothing until an apply has succeeded on this starting
    // picture.
    start_ = holder_.picture().convertToFormat(QImage::Format_RGB32);
    applied_ = false;
}

bool StartingPicture::apply(const std::function<void(QImage&)>& work)
{
    // Before take, or after close, nothing is worked and false is returned.
    if (start_.isNull())
        return false;
    const BusyCursor busy;
    // Working on a deep copy keeps start_ unchanged, so each apply starts from the opening
    // picture: applying brightness 20 twice gives 20, not 40.
    QImage full = start_.copy();
    work(full);
    // A work that leaves a null image, or a holder that refuses, leaves applied_ as it was.
    if (full.isNull() || !holder_.setPicture(full, policy_.undoSteps))
        return false;
    applied_ = true;
    return true;
}

void StartingPicture::putBack()
{
    // Restored without an undo step; only a picture that was actually applied is replaced.
    if (applied_)
        holder_.setPicture(start_, false);
    applied_ = false;
}

void StartingPicture::close(bool cancelled)
{
    // Whether Cancel undoes applied changes is the policy's choice; the copy is dropped in every
    // case.
    if (cancelled && policy_.cancelRestores)
        putBack();
    start_ = {};
    applied_ = false;
}

QPushButton* dialogButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Not auto-default, so a focused button does not become the one Enter presses.
    b->setAutoDefault(false);
    return b;
}

ClosingButtons addClosingButtons(QWidget* dialog, QBoxLayout* into)
{
    auto* row = new QHBoxLayout;
    // The order reset, ok, apply, cancel is the order the dialogs unpack with structured bindings.
    ClosingButtons b{dialogButton(dialog, "bbReset", QStringLiteral("Reset")), dialogButton(dialog, "bbOK", QStringLiteral("OK")),
                     dialogButton(dialog, "bbApply", QStringLiteral("Apply To Original")),
                     dialogButton(dialog, "bbCancel", QStringLiteral("Cancel"))};
    row->addWidget(b.reset);
    // The stretch keeps Reset at the left, apart from the three closing buttons.
    row->addStretch();
    row->addWidget(b.ok);
    row->addWidget(b.apply);
    row->addWidget(b.cancel);
    into->addLayout(row);
    return b;
}

QFrame* colourPanel(QWidget* parent, const char* name, QSize size)
{
    return setUpColourPanel(new QFrame(parent), name, size);
}

QFrame* setUpColourPanel(QFrame* f, const char* name, QSize size)
{
    f->setObjectName(QLatin1String(name));
    f->setFixedSize(size);
    f->setFrameShape(QFrame::Box);
    // Needed for the Window colour set by paintPanel to be painted at all.
    f->setAutoFillBackground(true);
    return f;
}

void paintPanel(QFrame* panel, QRgb colour)
{
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(colour));
    panel->setPalette(pal);
}

// ---------------------------------------------------------------- placement

std::optional<int> snappedLeft(QRect frame, QRect primary, int displays, bool needsTwoDisplays, int gap)
{
    // With too few displays nothing moves, whatever the position.
    if (needsTwoDisplays && displays < 2)
        return std::nullopt;
    const int primaryRight = primary.x() + primary.width();
    // Primary at x 0 and width 1920, frame width 400: the limit is 1521, so left 1521 stays and
    // left 1522 moves to 1520 less gap. A frame left of the primary's right side is never moved.
    if (frame.left() <= primaryRight - frame.width() + 1)
        return std::nullopt;
    return primaryRight - frame.width() - gap;
}

FixedDialog::FixedDialog(QWidget* parent, bool needsTwoDisplays, int gap)
    : QDialog(parent), needsTwo_(needsTwoDisplays), gap_(gap)
{
    // No context-help button in the title bar.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    settle_ = new QTimer(this);
    settle_->setSingleShot(true);
    // X says nothing when a drag ends: a move is taken as settled once no
    // other has followed for this long.
    settle_->setInterval(300);
    // Each move restarts this single-shot timer, so snapBack runs only after 300 ms without moves.
    connect(settle_, &QTimer::timeout, this, &FixedDialog::snapBack);
}

void FixedDialog::fixSize()
{
    adjustSize();
    // expandedTo(size()) keeps the fixed size from going below the current one.
    setFixedSize(sizeHint().expandedTo(size()));
}

void FixedDialog::placeCentred(QRect area)
{
    // An empty area leaves the position as it is.
    if (area.isEmpty())
        return;
    const QSize frame = frameGeometry().size().expandedTo(size());
    // Area 1920x1080 at 0,0 and frame 400x300 moves to 760,390.
    move(area.x() + (area.width() - frame.width()) / 2, area.y() + (area.height() - frame.height()) / 2);
}

void FixedDialog::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    // Only while visible, so placing the dialog before it is shown does not arm the timer.
    if (snaps_ && isVisible())
        settle_->start();
}

void FixedDialog::snapBack()
{
    // Checked again because the dialog may have been hidden during the 300 ms wait.
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary || !isVisible())
        return;
    const QRect frame = frameGeometry();
    // snappedLeft works on the frame, but move() takes the widget position, so the frame's offset
    // is added back: left 1520 with frame x 1000 and x 1004 gives 1524.
    if (const auto left = snappedLeft(frame, primary->geometry(), int(QGuiApplication::screens().size()), needsTwo_, gap_))
        move(*left + (x() - frame.x()), y());
}

// ---------------------------------------------------------------- rotate

TFRotate::TFRotate(PictureHolder& holder, AdjustPolicy policy, QWidget* parent)
    : FixedDialog(parent), holder_(holder), policy_(std::move(policy))
{
    setObjectName(QStringLiteral("FRotate"));
    setWindowTitle(QStringLiteral("Mirovex - Rotate"));
    auto* root = new QVBoxLayout(this);
    image_ = imageBox(this, "imageRotate", kRotatePreview + QSize(4, 4));
    root->addWidget(image_);

    auto* angleRow = new QHBoxLayout;
    angleRow->addWidget(new QLabel(QStringLiteral("Angle"), this));
    tbAngle_ = new QSlider(Qt::Horizontal, this);
    tbAngle_->setObjectName(QStringLiteral("TBAngle"));
    // Degrees; the edit's validator accepts the same range.
    tbAngle_->setRange(-180, 180);
    tbAngle_->setValue(0);
    angleRow->addWidget(tbAngle_, 1);
    edit1_ = new QLineEdit(QStringLiteral("0"), this);
    edit1_->setObjectName(QStringLiteral("Edit1"));
    edit1_->setValidator(new QIntValidator(-180, 180, edit1_));
    edit1_->setFixedWidth(50);
    angleRow->addWidget(edit1_);
    root->addLayout(angleRow);

    auto* options = new QHBoxLayout;
    cbas_ = new QCheckBox(QStringLiteral("Adjust Size"), this);
    cbas_->setObjectName(QStringLiteral("CBAS"));
    auto* colour = new QToolButton(this);
    colour->setObjectName(QStringLiteral("SpeedButton1"));
    colour->setText(QStringLiteral("Background Color"));
    grid_ = new QToolButton(this);
    grid_->setObjectName(QStringLiteral("sbmreza"));
    grid_->setText(QStringLiteral("Grid"));
    grid_->setCheckable(true);
    options->addWidget(cbas_);
    options->addWidget(colour);
    options->addWidget(grid_);
    options->addStretch();
    root->addLayout(options);

    const auto [reset, ok, applyButton, cancel] = addClosingButtons(this, root);

    connect(tbAngle_, &QSlider::valueChanged, this, [this](int v) {
        // setText only on a difference, so the user's typing is not reset; setText does not emit
        // textEdited, so the two never loop.
        if (edit1_->text() != QString::number(v))
            edit1_->setText(QString::number(v));
        rebuild();
    });
    connect(edit1_, &QLineEdit::textEdited, this, [this](const QString& t) {
        bool ok = false;
        const int v = t.toInt(&ok);
        // Text like "-" or "" fails to parse and leaves the slider alone.
        if (ok)
            tbAngle_->setValue(v);
    });
    connect(cbas_, &QCheckBox::toggled, this, [this] { rebuild(); });
    connect(grid_, &QToolButton::toggled, this, [this] { rebuild(); });
    connect(colour, &QToolButton::clicked, this, [this] {
        if (const auto c = chooseColour(policy_, this, QColor::fromRgb(background_)))
            setBackground(c->rgb());
    });
    // Setting 0 emits valueChanged only if the angle was not 0 already, and that rebuilds the
    // preview.
    connect(reset, &QPushButton::clicked, this, [this] { tbAngle_->setValue(0); });
    connect(ok, &QPushButton::clicked, this, [this] {
        if (apply())
            accept();
    });
    connect(applyButton, &QPushButton::clicked, this, [this] {
        if (apply() && policy_.applyCloses)
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    fixSize();
}

void TFRotate::setBackground(QRgb colour)
{
    // Alpha is forced opaque: 0x00123456 becomes 0xff123456.
    background_ = colour | 0xff000000u;
    rebuild();
}

void TFRotate::showEvent(QShowEvent* event)
{
    // Each show reads the holder anew; the rotation preview works on the fitted copy of at most
    // 360x270.
    source_ = holder_.picture();
    small_ = fitted(source_, kRotatePreview);
    rebuild();
    FixedDialog::showEvent(event);
}

void TFRotate::rebuild()
{
    if (small_.isNull()) {
        preview_ = {};
        image_->clear();
        return;
    }
    const std::optional<QImage> r =
        effects::rotated(small_, tbAngle_->value(), cbas_->isChecked(), background_, picture::kMaxPixels);
    // A failed rotation shows the unrotated preview.
    preview_ = r ? *r : small_;
    // Fitted again because rotating with Adjust Size can grow the bounds past the box.
    QImage shown = fitted(preview_, kRotatePreview);
    if (grid_->isChecked()) {
        // Over the preview only, never into the picture.
        QPainter p(&shown);
        p.setPen(QColor(192, 192, 192));
        // Lines every 50 px, none at the 0 edges.
        for (int x = 50; x < shown.width(); x += 50)
            p.drawLine(x, 0, x, shown.height() - 1);
        for (int y = 50; y < shown.height(); y += 50)
            p.drawLine(0, y, shown.width() - 1, y);
    }
    image_->setPixmap(QPixmap::fromImage(shown));
}

bool TFRotate::apply()
{
    if (source_.isNull())
        return false;
    // Held in an optional so the cursor is restored before the modal message appears.
    std::optional<BusyCursor> busy;
    busy.emplace();
    const std::optional<QImage> r =
        effects::rotated(source_, tbAngle_->value(), cbas_->isChecked(), background_, picture::kMaxPixels);
    // Either a failed rotation or a refusing holder ends in the warning.
    const bool ok = r && holder_.setPicture(*r, policy_.undoSteps);
    busy.reset();
    if (!ok) {
        Message m;
        m.text = QStringLiteral("error 5032");
        m.icon = QMessageBox::Warning;
        m.beep = true;
        ask(m, this);
        return false;
    }
    // Staying open, the dialog goes on from the picture as it now is.
    source_ = holder_.picture();
    // The preview is rebuilt from the new picture at the slider's current angle.
    small_ = fitted(source_, kRotatePreview);
    rebuild();
    return true;
}

void TFRotate::done(int result)
{
    {
        // Blocked so resetting the controls on close runs no rebuild; the next show rebuilds
        // anyway.
        const QSignalBlocker block(tbAngle_);
        tbAngle_->setValue(0);
        edit1_->setText(QStringLiteral("0"));
    }
    // Released so the hidden dialog holds no copy of the picture.
    source_ = {};
    small_ = {};
    preview_ = {};
    FixedDialog::done(result);
}

// ---------------------------------------------------------------- brightness and contrast

TFBrigthness::TFBrigthness(PictureHolder& holder, AdjustPolicy policy, QWidget* parent)
    : FixedDialog(parent), holder_(holder), policy_(std::move(policy))
{
    setObjectName(QStringLiteral("FBrigthness"));
    setWindowTitle(QStringLiteral("Penvale - Brightness and contrast"));
    auto* root = new QVBoxLayout(this);
    auto* images = new QGridLayout;
    images->addWidget(new QLabel(QStringLiteral("Original Image"), this), 0, 0);
    images->addWidget(new QLabel(QStringLiteral("New Image"), this), 0, 1);
    image1_ = imageBox(this, "Image1", kBrightnessPreview + QSize(4, 4));
    image2_ = imageBox(this, "Image2", kBrightnessPreview + QSize(4, 4));
    images->addWidget(image1_, 1, 0);
    images->addWidget(image2_, 1, 1);
    root->addLayout(images);

    auto* sliders = new QGridLayout;
    // Each slider runs from -255 to 255 and keeps its number label in step.
    const auto slider = [this, sliders](const char* name, const QString& caption, int row) {
        auto* s = new QSlider(Qt::Horizontal, this);
        s->setObjectName(QLatin1String(name));
        s->setRange(-255, 255);
        s->setValue(0);
        sliders->addWidget(new QLabel(caption, this), row, 0);
        sliders->addWidget(s, row, 1);
        auto* value = new QLabel(QStringLiteral("0"), this);
        value->setFixedWidth(36);
        sliders->addWidget(value, row, 2);
        connect(s, &QSlider::valueChanged, value, [value](int v) { value->setText(QString::number(v)); });
        return s;
    };
    sbs_ = slider("sbs", QStringLiteral("Brightness"), 0);
    sbc_ = slider("sbc", QStringLiteral("Contrast "), 1);
    root->addLayout(sliders);

    const auto [reset, ok, applyButton, cancel] = addClosingButtons(this, root);

    // The slider moved last is recorded and passed to brightnessContrast along with both values.
    connect(sbs_, &QSlider::valueChanged, this, [this] { moved(effects::LastMoved::Brightness); });
    connect(sbc_, &QSlider::valueChanged, this, [this] { moved(effects::LastMoved::Contrast); });
    connect(reset, &QPushButton::clicked, this, [this] {
        // Signals blocked so last_ stays as it was and no rebuild runs; the untouched preview is
        // shown directly.
        const QSignalBlocker b(sbs_), c(sbc_);
        sbs_->setValue(0);
        sbc_->setValue(0);
        shown_ = small_;
        showImage(image2_, shown_);
    });
    connect(ok, &QPushButton::clicked, this, [this] {
        if (apply())
            accept();
    });
    // Apply never closes this dialog, whatever the policy says.
    connect(applyButton, &QPushButton::clicked, this, [this] { apply(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    fixSize();
}

void TFBrigthness::showEvent(QShowEvent* event)
{
    // The starting picture is taken first, so the preview comes from the same copy that apply
    // works on.
    start_.take();
    small_ = fitted(start_.picture(), kBrightnessPreview);
    {
        const QSignalBlocker b(sbs_), c(sbc_);
        sbs_->setValue(0);
        sbc_->setValue(0);
    }
    shown_ = small_;
    showImage(image1_, small_);
    showImage(image2_, shown_);
    FixedDialog::showEvent(event);
}

void TFBrigthness::moved(effects::LastMoved which)
{
    last_ = which;
    rebuild();
}

void TFBrigthness::rebuild()
{
    if (small_.isNull())
        return;
    // Every step starts again from the starting copy, at preview size.
    shown_ = small_.copy();
    effects::brightnessContrast(shown_, sbs_->value(), sbc_->value(), last_);
    showImage(image2_, shown_);
}

bool TFBrigthness::apply()
{
    const int b = sbs_->value(), c = sbc_->value();
    // Copied into locals so the lambda captures values, not the dialog.
    const effects::LastMoved last = last_;
    return start_.apply([=](QImage& full) { effects::brightnessContrast(full, b, c, last); });
}

void TFBrigthness::done(int result)
{
    // Any rejection, including Escape or the window's close button, counts as cancelled.
    start_.close(result == QDialog::Rejected);
    small_ = {};
    shown_ = {};
    FixedDialog::done(result);
}

// ---------------------------------------------------------------- swap colours

Tfdrawswapcolors::Tfdrawswapcolors(PictureHolder& holder, AdjustPolicy policy, QWidget* parent)
    : FixedDialog(parent), holder_(holder), policy_(std::move(policy))
{
    setObjectName(QStringLiteral("fdrawswapcolors"));
    setWindowTitle(policy_.swapCaption);
    auto* root = new QVBoxLayout(this);
    auto* label = new QLabel(policy_.swapLabel, this);
    label->setObjectName(QStringLiteral("Label1"));
    root->addWidget(label);
    // The index of a caption is the mode passed to swapChannels, so order matters.
    const char* captions[] = {"   RGB - > RBG", "   RGB - > BGR", "   RGB - > BRG", "   RGB - > GRB", "   RGB - > GBR"};
    for (int i = 0; i < 5; ++i) {
        // Made unnamed, then named r1 to r5 on the next line.
        auto* b = dialogButton(this, "", QLatin1String(captions[i]));
        b->setObjectName(QStringLiteral("r%1").arg(i + 1));
        b->setStyleSheet(QStringLiteral("text-align: left; padding: 4px 12px;"));
        root->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, i] {
            const BusyCursor busy;
            // One click works the full picture at once and closes the dialog; there is no preview.
            QImage img = holder_.picture().convertToFormat(QImage::Format_RGB32);
            effects::swapChannels(img, i);
            if (!img.isNull())
                holder_.setPicture(img, policy_.undoSteps);
            accept();
        });
    }
    auto* cancel = dialogButton(this, "bbCancel", QStringLiteral("Cancel"));
    root->addWidget(cancel);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Wide enough for the caption to show whole.
    setMinimumWidth(320);
    fixSize();
}

} // namespace mirovex::ui
