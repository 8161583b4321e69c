/*
 * A dialog for scrolling text. The user edits a line of text and its look, and sees it scroll in a
 * preview control (rtmSet_) set inside a fixed panel. Send Text copies that control's properties
 * to a strip, shown either on the target display or as a floating window on a chosen display. The
 * widgets' signals drive the preview. settings() collects the dialog's state for an .sct file, and
 * openFile pushes a read file back into the widgets, with reading_ keeping the dynamic height from
 * overwriting the stored one. Hooks let the owner refuse opening, supply the toolbar's display,
 * toggle the target and hear of closing.
 */
#include "display/scrolltext/scrollset.h"

#include "common/settings/settingsfile.h"
#include "common/settings/settingsfolder.h"
#include "common/ui/colordialog.h"
#include "common/ui/dialogs.h"
#include "display/engine/mirrorcontroller.h"
#include "display/settings/mirovexsettings.h"
#include "platform/clipboardreader.h"
#include "platform/monitors.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace mirovex {

namespace {
using scrolltext::Direction;
using scrolltext::Position;

// These packed colour values become QColor through colourFromValue, for the window, the left band
// and the preview panel; the panel's value is also handed to writeSettings.
constexpr quint32 kWindowColour = 5524035;
constexpr quint32 kBandColour = 3353896;
constexpr quint32 kPreviewPanelColour = 2697513;
// The floating strip's background when only the letters are to be seen.
constexpr quint32 kSeeThroughKey = 15701674;
// The width of the band painted at the left edge; the layout's left margin is this plus 10, so no
// widget covers the band.
constexpr int kBandWidth = 14;
// The vertical middle of the preview panel, which is twice this high; the control is centred on
// it, e.g. a 36 px background gives y = 140 - 18 = 122.
constexpr int kPreviewMiddle = 140;
constexpr int kFirstFloatingIndex = 110;
constexpr int kTargetIndexFrom = 100;

// Built by plain concatenation onto settingsFolder(), with nothing put between them.
QString colorFile(const char* name) { return settingsFolder() + QString::fromLatin1(name); }

// The caption follows the checked state, so these boxes read as On/Off switches.
void setSwitchCaption(QCheckBox* box) { box->setText(box->isChecked() ? QStringLiteral("On") : QStringLiteral("Off")); }

// The fonts of the stored files' default, on this system.
void substituteFonts()
{
    // A function-local static is initialised once, so the substitution runs only on the first
    // construction, however many dialogs are made.
    static const bool done = [] {
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
        return true;
    }();
    (void)done;
}
} // namespace

// Without a parent, the Qt::Dialog flag makes this its own window. The constructor builds the
// widgets, wires them, then applies the first font and background height.
Tfscrolset::Tfscrolset(MirrorController& mirror, ui::ColorDialog& colours, Hooks hooks)
    : QWidget(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), mirror_(mirror), colours_(colours), hooks_(std::move(hooks))
{
    substituteFonts();
    setWindowTitle(QStringLiteral("  Mirovex - Scrolling Text"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colourFromValue(kWindowColour));
    pal.setColor(QPalette::WindowText, QColor(230, 232, 235));
    setPalette(pal);
    setAutoFillBackground(true);

    // The strip is built on the target widget and owned here, so it lives exactly as long as the
    // dialog.
    strip_ = std::make_unique<ScrollStrip>(mirror.target());
    // The toolbar's show and hide of the target display change the caption too.
    mirror.target().installEventFilter(this);
    // The strip does not belong to a source: a change of source, even to
    // none (the slideshow editor closing), leaves it; Stop Projection and
    // Stop All put it away.
    connect(&mirror, &MirrorController::projectionStopped, this, &Tfscrolset::hideStrip);
    // The reader answers asynchronously through textRead; an empty optional leaves the text field
    // as it is, and read text is cleaned before it is set.
    clipboard_ = new platform::ClipboardReader(this);
    connect(clipboard_, &platform::ClipboardReader::textRead, this, [this](const std::optional<QString>& text) {
        if (text)
            edit1_->setText(scrolltext::cleanText(*text));
    });

    auto* outer = new QVBoxLayout(this);
    // The left margin keeps the layout clear of the painted band.
    outer->setContentsMargins(kBandWidth + 10, 10, 10, 10);

    // The text.
    auto* textBox = new QGroupBox(QStringLiteral(" Enter Your Text  "));
    auto* textRow = new QHBoxLayout(textBox);
    edit1_ = new QLineEdit;
    edit1_->setObjectName(QStringLiteral("Edit1"));
    edit1_->setMaxLength(scrolltext::kMaxTextLength);
    textRow->addWidget(edit1_, 1);
    outer->addWidget(textBox);

    // The preview.
    gb2_ = new QWidget;
    gb2_->setObjectName(QStringLiteral("gb2"));
    QPalette gp = gb2_->palette();
    gp.setColor(QPalette::Window, colourFromValue(kPreviewPanelColour));
    gb2_->setPalette(gp);
    gb2_->setAutoFillBackground(true);
    // 280 px high, so kPreviewMiddle is its vertical centre.
    gb2_->setFixedHeight(2 * kPreviewMiddle);
    // Its width is known only once laid out: the strip follows it.
    gb2_->installEventFilter(this);
    // The control is a child of the panel but not in a layout: its geometry is set by hand in
    // backgroundHeightChanged, centrePreview, openFile and the resize filter.
    rtmSet_ = new ScrollingText(gb2_);
    rtmSet_->setObjectName(QStringLiteral("rtmSet"));
    rtmSet_->setText(QString());
    rtmSet_->setInterval(1);
    rtmSet_->setStep(2);
    rtmSet_->setBackground(Qt::white);
    rtmSet_->setDirection(Direction::RightToLeft);
    rtmSet_->setScrolling(true);
    outer->addWidget(gb2_);

    // Sizes, speed, position and direction.
    auto* grid = new QGridLayout;
    // Both sliders start with a maximum of 200; open() resets the maximum to the target display's
    // height. The label beside each shows the value in px.
    const auto addSlider = [&](int row, const QString& caption, int value, QSlider*& slider, QLabel*& label) {
        grid->addWidget(new QLabel(caption), row, 0);
        slider = new QSlider(Qt::Horizontal);
        slider->setRange(scrolltext::kMinHeight, 200);
        slider->setValue(value);
        grid->addWidget(slider, row, 1, 1, 3);
        label = new QLabel(QString::number(value) + QStringLiteral(" px"));
        label->setMinimumWidth(60);
        grid->addWidget(label, row, 4);
    };
    addSlider(0, QStringLiteral("Text Height"), 30, xiFont_, xiFontLabel_);
    xiFont_->setObjectName(QStringLiteral("xiFont"));
    addSlider(1, QStringLiteral("Background Height"), 36, xHeight_, xHeightLabel_);
    xHeight_->setObjectName(QStringLiteral("xHeight"));
    grid->addWidget(new QLabel(QStringLiteral("Dynamic Background Height")), 2, 0);
    // Dynamic height starts on: text height changes then drive the background height.
    dinamikVisina_ = switchBox(true);
    grid->addWidget(dinamikVisina_, 2, 1);

    // Interval and step share the kMinStep to kMaxStep range.
    const auto addSpin = [&](int row, int column, const QString& caption, int value) {
        grid->addWidget(new QLabel(caption), row, column);
        auto* spin = new QSpinBox;
        spin->setRange(scrolltext::kMinStep, scrolltext::kMaxStep);
        spin->setValue(value);
        grid->addWidget(spin, row, column + 1);
        return spin;
    };
    seInterval_ = addSpin(3, 0, QStringLiteral("Interval"), 10);
    seStep_ = addSpin(3, 2, QStringLiteral("Step"), 2);

    // Adding the box to a QButtonGroup makes the boxes of one group exclusive, so a position and a
    // direction are always picked; Bottom and Right To Left start checked.
    const auto addChoice = [&](int row, int column, const QString& caption, bool on, QButtonGroup* group) {
        grid->addWidget(new QLabel(caption), row, column);
        QCheckBox* box = switchBox(on);
        group->addButton(box);
        grid->addWidget(box, row, column + 1);
        return box;
    };
    auto* positions = new QButtonGroup(this);
    pTop_ = addChoice(4, 0, QStringLiteral("Top"), false, positions);
    pCenter_ = addChoice(4, 2, QStringLiteral("Center"), false, positions);
    pDol_ = addChoice(4, 4, QStringLiteral("Bottom"), true, positions);
    auto* directions = new QButtonGroup(this);
    bbrtl_ = addChoice(5, 0, QStringLiteral("Right To Left"), true, directions);
    bbltr_ = addChoice(5, 2, QStringLiteral("Left To Right"), false, directions);
    grid->addWidget(new QLabel(QStringLiteral("Transparent Background")), 6, 0);
    cbTransparent_ = switchBox(false);
    grid->addWidget(cbTransparent_, 6, 1);
    grid->addWidget(new QLabel(QStringLiteral("Floating Text")), 6, 2);
    cbFloat_ = switchBox(false);
    grid->addWidget(cbFloat_, 6, 3);
    outer->addLayout(grid);

    // The buttons.
    auto* row1 = new QHBoxLayout;
    auto* row2 = new QHBoxLayout;
    auto* row3 = new QHBoxLayout;
    // Buttons made with a null slot are wired further down, found again through button() by
    // caption.
    row1->addWidget(addButton(QStringLiteral("Font"), &Tfscrolset::chooseFont));
    row1->addWidget(addButton(QStringLiteral("Background Color"), nullptr));
    row1->addWidget(addButton(QStringLiteral("Font Color"), nullptr));
    row1->addWidget(addButton(QStringLiteral("Paste Text"), &Tfscrolset::pasteText));
    row1->addWidget(addButton(QStringLiteral("Clear"), &Tfscrolset::clearText));
    row2->addWidget(addButton(QStringLiteral("Open Text"), &Tfscrolset::openTextFile));
    row2->addWidget(addButton(QStringLiteral("Save Text"), &Tfscrolset::saveTextFile));
    row2->addWidget(addButton(QStringLiteral("Open"), &Tfscrolset::openSctFile));
    row2->addWidget(addButton(QStringLiteral("Save"), &Tfscrolset::saveSctFile));
    // Choosing the next display only matters for a floating strip, so it is enabled by the
    // Floating Text switch.
    nextDisplay_ = addButton(QStringLiteral("Show on next display"), &Tfscrolset::showOnNextDisplay);
    nextDisplay_->setEnabled(false);
    row3->addWidget(nextDisplay_);
    showDisplay_ = addButton(QStringLiteral("Show Target Display"), &Tfscrolset::showDisplay);
    row3->addWidget(showDisplay_);
    row3->addWidget(addButton(QStringLiteral("Hide"), &Tfscrolset::hideStrip));
    row3->addWidget(addButton(QStringLiteral("  Send Text"), &Tfscrolset::sendText));
    QPushButton* close = addButton(QStringLiteral("Close"), nullptr);
    row3->addWidget(close);
    outer->addLayout(row1);
    outer->addLayout(row2);
    outer->addLayout(row3);

    connect(button(QStringLiteral("Background Color")), &QPushButton::clicked, this, [this] { chooseColour(true); });
    connect(button(QStringLiteral("Font Color")), &QPushButton::clicked, this, [this] { chooseColour(false); });
    // focusText_ makes the next window activation put the focus in the text field.
    connect(close, &QPushButton::clicked, this, [this] {
        focusText_ = true;
        this->close();
    });
    connect(edit1_, &QLineEdit::textChanged, this, &Tfscrolset::textChanged);
    connect(xiFont_, &QSlider::valueChanged, this, &Tfscrolset::textHeightChanged);
    connect(xHeight_, &QSlider::valueChanged, this, &Tfscrolset::backgroundHeightChanged);
    // Interval and step go straight to the preview control; sendText later copies them from it.
    connect(seInterval_, &QSpinBox::valueChanged, rtmSet_, &ScrollingText::setInterval);
    connect(seStep_, &QSpinBox::valueChanged, rtmSet_, &ScrollingText::setStep);
    // Only the box being turned on sets the direction; the box the group turns off emits
    // toggled(false), which is ignored.
    connect(bbrtl_, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            rtmSet_->setDirection(Direction::RightToLeft);
    });
    connect(bbltr_, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            rtmSet_->setDirection(Direction::LeftToRight);
    });
    connect(cbFloat_, &QCheckBox::toggled, nextDisplay_, &QPushButton::setEnabled);
    // Clipboard-style pastes and drops go through the same cleaning as
    // everything else.
    connect(edit1_, &QLineEdit::textEdited, this, [this](const QString& t) {
        const QString clean = scrolltext::cleanText(t);
        if (clean != t)
            edit1_->setText(clean);
    });

    // font_ keeps family and style only; applyFont adds the pixel size from the slider.
    font_ = QFont(QStringLiteral("MS Sans Serif"));
    applyFont();
    // The slider got its value before the connection, so no signal placed the control; this call
    // sets its first geometry.
    backgroundHeightChanged(xHeight_->value());
    adjustSize();
    // The dialog's size is fixed at its size hint, but never narrower than 760 px.
    setFixedSize(std::max(sizeHint().width(), 760), sizeHint().height());
}

// The target widget belongs to the mirror controller, so the filter installed on it is removed
// when the dialog goes.
Tfscrolset::~Tfscrolset() { mirror_.target().removeEventFilter(this); }

QCheckBox* Tfscrolset::switchBox(bool on)
{
    auto* box = new QCheckBox;
    box->setChecked(on);
    setSwitchCaption(box);
    connect(box, &QCheckBox::toggled, box, [box] { setSwitchCaption(box); });
    return box;
}

// The object name is the trimmed caption, so "  Send Text" is found as "Send Text"; each button is
// kept in buttons_ for button().
QPushButton* Tfscrolset::addButton(const QString& caption, void (Tfscrolset::*slot)())
{
    auto* b = new QPushButton(caption);
    b->setObjectName(caption.trimmed());
    if (slot)
        connect(b, &QPushButton::clicked, this, slot);
    buttons_.push_back(b);
    return b;
}

// A linear search over the buttons made by addButton; nullptr when none matches.
QPushButton* Tfscrolset::button(const QString& caption) const
{
    for (QPushButton* b : buttons_)
        if (b->objectName() == caption.trimmed())
            return b;
    return nullptr;
}

QCheckBox* Tfscrolset::positionBox(Position p) const
{
    switch (p) {
    case Position::Top: return pTop_;
    case Position::Center: return pCenter_;
    case Position::Bottom: return pDol_;
    }
    // Reached only by a value outside the enum's three cases, which then maps to Bottom.
    return pDol_;
}

QCheckBox* Tfscrolset::directionBox(Direction d) const { return d == Direction::RightToLeft ? bbrtl_ : bbltr_; }

// Bottom is the answer when neither Top nor Center is checked.
Position Tfscrolset::position() const
{
    if (pTop_->isChecked())
        return Position::Top;
    if (pCenter_->isChecked())
        return Position::Center;
    return Position::Bottom;
}

// The band is painted over the base class's painting, down the full height of the dialog.
void Tfscrolset::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter p(this);
    p.fillRect(QRect(0, 0, kBandWidth, height()), colourFromValue(kBandColour));
}

// The stored selectMonitor is read on each call and bounded by the current monitor count.
int Tfscrolset::targetIndex() const
{
    return platform::validDisplayIndex(SettingsFile(settings::mainFilePath()).read(settings::key::selectMonitor),
                                       int(platform::monitors().size()));
}

// A hook that answers false cancels the opening. Otherwise the slider maxima follow the target
// display's height, and the dialog is centred on the toolbar's display only if it is not already
// visible.
void Tfscrolset::open()
{
    if (hooks_.opening && !hooks_.opening())
        return;
    const QList<platform::Monitor> list = platform::monitors();
    // E.g. a 1080 px target display gives a maximum of 1080; with no monitors the maximum is 200,
    // and it is never below kMinHeight.
    const int maxHeight = list.isEmpty() ? 200 : std::max(list[targetIndex()].root.height(), scrolltext::kMinHeight);
    xiFont_->setMaximum(maxHeight);
    xHeight_->setMaximum(maxHeight);
    if (!isVisible()) {
        QRect display = hooks_.toolbarDisplay ? hooks_.toolbarDisplay() : platform::primaryRoot();
        // The primary root also stands in when the hook is missing or gives an empty rectangle.
        if (display.isEmpty())
            display = platform::primaryRoot();
        move(display.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
    activateWindow();
}

bool Tfscrolset::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &mirror_.target() && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        updateShowCaption();
    if (watched == gb2_ && event->type() == QEvent::Resize)
        rtmSet_->setGeometry(0, rtmSet_->y(), gb2_->width(), rtmSet_->height());
    return QWidget::eventFilter(watched, event);
}

bool Tfscrolset::event(QEvent* event)
{
    // On each activation the caption is refreshed, and after the Close button the text field takes
    // the focus once.
    if (event->type() == QEvent::WindowActivate) {
        updateShowCaption();
        if (focusText_) {
            focusText_ = false;
            edit1_->setFocus();
        }
    }
    return QWidget::event(event);
}

void Tfscrolset::closeEvent(QCloseEvent* event)
{
    // Failing to keep the dialog's state costs nothing worth a message.
    colours_.save(colorFile("color.cld"));
    if (hooks_.closed)
        hooks_.closed();
    event->accept();
}

void Tfscrolset::textChanged()
{
    rtmSet_->setText(edit1_->text());
    centrePreview();
}

// Centres the control at its current height, e.g. 40 px high gives y = 120.
void Tfscrolset::centrePreview()
{
    rtmSet_->setGeometry(0, kPreviewMiddle - rtmSet_->height() / 2, gb2_->width(), rtmSet_->height());
}

void Tfscrolset::applyFont()
{
    // A copy, so font_ itself never carries a pixel size.
    QFont f = font_;
    f.setPixelSize(xiFont_->value());
    rtmSet_->setTextFont(f);
}

void Tfscrolset::textHeightChanged(int value)
{
    applyFont();
    xiFontLabel_->setText(QString::number(value) + QStringLiteral(" px"));
    // The background keeps 10 px more than the text, e.g. text 30 gives background 40; skipped
    // while a file is being read.
    if (dinamikVisina_->isChecked() && !reading_)
        xHeight_->setValue(value + 10);
}

void Tfscrolset::backgroundHeightChanged(int value)
{
    // A new background height re-centres the control at that height.
    rtmSet_->setGeometry(0, kPreviewMiddle - value / 2, gb2_->width(), value);
    xHeightLabel_->setText(QString::number(value) + QStringLiteral(" px"));
}

void Tfscrolset::chooseFont()
{
    // "Text Height" is in pixels; the dialog sizes in points. One height,
    // two numbers: the dialog's sample shows the text as the strip will.
    const double dpi = logicalDpiY() > 0 ? logicalDpiY() : 96.0;
    QFont preset = font_;
    preset.setPointSizeF(scrolltext::pointsOfPixels(xiFont_->value(), dpi));
    QFontDialog dialog(preset, this);
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (ui::runModal(dialog) != QDialog::Accepted)
        return;
    const QFont chosen = dialog.currentFont();
    font_ = chosen;
    // The size comes from points when the chosen font has a point size, else from its pixel size;
    // a non-positive size leaves the slider alone, any other is clamped to its range.
    const int size = chosen.pointSizeF() > 0 ? scrolltext::pixelsOfPoints(chosen.pointSizeF(), dpi) : chosen.pixelSize();
    if (size > 0)
        xiFont_->setValue(std::clamp(size, xiFont_->minimum(), xiFont_->maximum()));
    applyFont();
}

void Tfscrolset::chooseColour(bool background)
{
    const QString path = colorFile("colorx.cld");
    // The palette file is loaded before each choice and saved only when a colour was chosen.
    colours_.load(path); // a missing or bad file keeps the dialog as it is
    const std::optional<QColor> chosen = colours_.choose(this);
    if (!chosen)
        return;
    colours_.save(path);
    if (background)
        rtmSet_->setBackground(*chosen);
    else
        rtmSet_->setTextColour(*chosen);
}

// The text arrives later through the textRead connection made in the constructor.
void Tfscrolset::pasteText() { clipboard_->requestText(); }

void Tfscrolset::clearText() { edit1_->clear(); }

// Returns the first selected path, or nothing when the dialog is cancelled; start, when given, is
// preselected.
std::optional<QString> Tfscrolset::askFile(bool save, const QString& filterName, const QString& suffix, const QString& start)
{
    QFileDialog dialog(this);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Names on Linux keep their case: either case of the suffix is shown.
    dialog.setNameFilter(QStringLiteral("%1 (*.%2 *.%3)").arg(filterName, suffix, suffix.toUpper()));
    dialog.setDefaultSuffix(suffix);
    if (!start.isEmpty())
        dialog.selectFile(start);
    if (ui::runModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

void Tfscrolset::openTextFile()
{
    const auto path = askFile(false, QStringLiteral("text"), QStringLiteral("txt"), textFolder_);
    if (!path)
        return;
    // The last full path is kept and preselected next time, for opening and saving alike; a failed
    // read leaves the field as it is.
    textFolder_ = *path;
    if (const std::optional<QString> text = scrolltext::readTextFile(*path))
        edit1_->setText(*text);
}

void Tfscrolset::saveTextFile()
{
    const auto path = askFile(true, QStringLiteral("text"), QStringLiteral("txt"), textFolder_);
    if (!path)
        return;
    textFolder_ = *path;
    QString why;
    // A failed write is reported with the path and the reason from writeTextFile.
    if (!scrolltext::writeTextFile(*path, edit1_->text(), &why))
        ui::ask({.text = QStringLiteral("The text could not be saved to \"%1\".").arg(*path) + QStringLiteral("\n\n%1: %2").arg(*path, why),
                 .icon = QMessageBox::Warning,
                 .beep = true},
                this);
}

void Tfscrolset::openSctFile()
{
    const auto path = askFile(false, QStringLiteral("Scroll Text File (.sct)"), QStringLiteral("sct"), saveName_);
    if (path)
        openFile(*path);
}

void Tfscrolset::saveSctFile()
{
    const auto path = askFile(true, QStringLiteral("Scroll Text File (.sct)"), QStringLiteral("sct"), saveName_);
    if (!path)
        return;
    QString why;
    if (!saveFile(*path, &why))
        ui::ask({.text = QStringLiteral("The scrolling text could not be saved to \"%1\".").arg(*path) + QStringLiteral("\n\n%1: %2").arg(*path, why),
                 .icon = QMessageBox::Warning,
                 .beep = true},
                this);
}

// A snapshot of the widgets and font_; the colours come from the preview control, not from stored
// fields.
scrolltext::Settings Tfscrolset::settings() const
{
    scrolltext::Settings s;
    s.text = edit1_->text();
    s.interval = seInterval_->value();
    s.step = seStep_->value();
    s.backgroundHeight = xHeight_->value();
    s.textHeight = xiFont_->value();
    s.background = colourValue(rtmSet_->background());
    s.previewHeight = rtmSet_->height();
    s.transparent = cbTransparent_->isChecked();
    s.direction = bbrtl_->isChecked() ? Direction::RightToLeft : Direction::LeftToRight;
    s.floating = cbFloat_->isChecked();
    s.position = position();
    s.fontColour = colourValue(rtmSet_->textColour());
    s.fontName = font_.family();
    s.bold = font_.bold();
    s.italic = font_.italic();
    s.underline = font_.underline();
    s.strikeOut = font_.strikeOut();
    return s;
}

bool Tfscrolset::saveFile(const QString& path, QString* error)
{
    return scrolltext::writeSettings(path, settings(), kPreviewPanelColour, error);
}

// A file that cannot be read returns false with every widget unchanged. The display height handed
// to readSettings is 1080 when no monitors are known.
bool Tfscrolset::openFile(const QString& path)
{
    const QList<platform::Monitor> list = platform::monitors();
    const int displayHeight = list.isEmpty() ? 1080 : list[targetIndex()].root.height();
    const std::optional<scrolltext::Settings> s = scrolltext::readSettings(path, displayHeight);
    if (!s)
        return false;
    // A stored "Background Height" is never overwritten by the dynamic
    // height while the text height is set from the same file.
    reading_ = true;
    edit1_->setText(s->text);
    seInterval_->setValue(s->interval);
    seStep_->setValue(s->step);
    // The maxima are raised before the values are set, so stored heights above the current range
    // are not clamped.
    xHeight_->setMaximum(std::max(xHeight_->maximum(), s->backgroundHeight));
    xiFont_->setMaximum(std::max(xiFont_->maximum(), s->textHeight));
    xHeight_->setValue(s->backgroundHeight);
    xiFont_->setValue(s->textHeight);
    rtmSet_->setBackground(colourFromValue(s->background));
    // The control is first placed at y 0 with the stored height; centrePreview at the end
    // re-centres it.
    rtmSet_->setGeometry(0, 0, gb2_->width(), s->previewHeight);
    cbTransparent_->setChecked(s->transparent);
    directionBox(s->direction)->setChecked(true);
    // Set directly as well, because checking a box that is already checked emits no toggled
    // signal.
    rtmSet_->setDirection(s->direction);
    cbFloat_->setChecked(s->floating);
    positionBox(s->position)->setChecked(true);
    rtmSet_->setTextColour(colourFromValue(s->fontColour));
    QFont f(s->fontName);
    f.setBold(s->bold);
    f.setItalic(s->italic);
    f.setUnderline(s->underline);
    f.setStrikeOut(s->strikeOut);
    font_ = f;
    applyFont();
    reading_ = false;
    saveName_ = path;
    // textChanged fires only when the text differed, so the preview is set explicitly.
    rtmSet_->setText(edit1_->text());
    centrePreview();
    return true;
}

void Tfscrolset::showDisplay()
{
    if (hooks_.toggleTarget)
        hooks_.toggleTarget();
    updateShowCaption();
}

void Tfscrolset::updateShowCaption()
{
    showDisplay_->setText(mirror_.target().isVisible() ? QStringLiteral("Hide Target Display") : QStringLiteral("Show Target Display"));
}

// The strip's control is given every property of the preview control, then restarted. A strip that
// is not floating needs the target window, which is shown on its stored display first when hidden.
void Tfscrolset::sendText()
{
    ScrollingText* rtmdis = strip_->control();
    rtmdis->setText(edit1_->text());
    rtmdis->setInterval(rtmSet_->interval());
    rtmdis->setStep(rtmSet_->step());
    rtmdis->setTextFont(rtmSet_->textFont());
    rtmdis->setTextColour(rtmSet_->textColour());
    rtmdis->setBackground(rtmSet_->background());
    rtmdis->setDirection(rtmSet_->direction());
    rtmdis->restart();
    if (!cbFloat_->isChecked()) {
        if (!mirror_.target().isVisible())
            mirror_.showTargetOnStoredDisplay();
        strip_->showOnTarget(position(), xHeight_->value());
    } else {
        placeFloating();
    }
    updateShowCaption();
}

void Tfscrolset::placeFloating()
{
    const QList<platform::Monitor> list = platform::monitors();
    if (list.isEmpty())
        return;
    // 100 and up stand for the target display, and so does a display that
    // is gone since the index was chosen.
    int index = floatingIndex_ >= kTargetIndexFrom || floatingIndex_ >= list.size() ? targetIndex() : floatingIndex_;
    index = platform::validDisplayIndex(index, int(list.size()));
    const QList<QRect> areas = platform::workAreas();
    const QRect display = list[index].root;
    // The work area stands in for the display's own rectangle only when one exists for that index
    // and is not empty.
    const QRect work = index < areas.size() && !areas[index].isEmpty() ? areas[index] : display;
    const bool lettersOnly = cbTransparent_->isChecked();
    // With the transparent switch on, the strip gets the key colour instead of the preview's
    // background, and showFloating is told it is letters only.
    strip_->control()->setBackground(lettersOnly ? colourFromValue(kSeeThroughKey) : rtmSet_->background());
    strip_->showFloating(display, work, position(), xHeight_->value(), lettersOnly);
    // The target window is raised by every source command; the strip is
    // raised after it whenever the target is shown.
    strip_->floatWindow()->raise();
}

void Tfscrolset::showOnNextDisplay()
{
    // With fewer than two displays there is nothing to move to.
    const int count = int(platform::monitors().size());
    if (count < 2)
        return;
    if (floatingIndex_ >= kTargetIndexFrom || floatingIndex_ >= count)
        floatingIndex_ = targetIndex();
    // E.g. three displays and a target index of 2 give 0 next. The strip moves at once only if the
    // floating window is showing; otherwise the index waits for the next Send Text.
    floatingIndex_ = (floatingIndex_ + 1) % count;
    if (strip_->floatWindow()->isVisible())
        placeFloating();
}

// Reached from the Hide button and from the mirror's projectionStopped signal.
void Tfscrolset::hideStrip() { strip_->clear(); }

} // namespace mirovex
