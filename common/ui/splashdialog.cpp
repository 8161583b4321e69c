#include "common/ui/splashdialog.h"

#include "common/effects/adjustments.h"
#include "common/ui/colourwheel.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace mirovex::ui {

namespace {
// The preview's area; the preview copy sits centred in it.
constexpr int kArea = 300;
} // namespace

TfSplash::TfSplash(PictureHolder& holder, AdjustPolicy policy, QWidget* parent)
    : FixedDialog(parent), holder_(holder), policy_(std::move(policy))
{
    setObjectName(QStringLiteral("fSplash"));
    setWindowTitle(QStringLiteral("Mirovex - Splash"));
    auto* root = new QHBoxLayout(this);

    auto* images = new QGridLayout;
    images->addWidget(new QLabel(QStringLiteral("Original Image"), this), 0, 0);
    images->addWidget(new QLabel(QStringLiteral("New image"), this), 0, 1);
    original_ = new QLabel(this);
    original_->setObjectName(QStringLiteral("imageOsnova"));
    original_->setFixedSize(kArea, kArea);
    original_->setAlignment(Qt::AlignCenter);
    original_->setCursor(Qt::CrossCursor);
    original_->setMouseTracking(true);
    original_->installEventFilter(this);
    original_->setToolTip(QStringLiteral("Click into the image to set the source color"));
    slika_ = new QLabel(this);
    slika_->setObjectName(QStringLiteral("Slika"));
    slika_->setFixedSize(kArea, kArea);
    slika_->setAlignment(Qt::AlignCenter);
    images->addWidget(original_, 1, 0);
    images->addWidget(slika_, 1, 1);
    images->addWidget(new QLabel(QStringLiteral("Click into the image to set the source color"), this), 2, 0, 1, 2);
    root->addLayout(images);

    auto* side = new QVBoxLayout;
    wheel_ = new ColourWheelPicker(this);
    wheel_->setBrightness(255);
    side->addWidget(wheel_);
    auto* colours = new QHBoxLayout;
    keyPanel_ = colourPanel(this, "pTbarva", QSize(61, 43));
    sample_ = colourPanel(this, "PanelRGB", QSize(61, 43));
    colours->addWidget(keyPanel_);
    colours->addWidget(sample_);
    side->addLayout(colours);
    red_ = new QLabel(QStringLiteral("Red: "), this);
    green_ = new QLabel(QStringLiteral("Green: "), this);
    blue_ = new QLabel(QStringLiteral("Blue: "), this);
    side->addWidget(red_);
    side->addWidget(green_);
    side->addWidget(blue_);
    auto* colourDialog = dialogButton(this, "bbColorDialog", QStringLiteral("Color Dialog"));
    side->addWidget(colourDialog);

    auto* rangeRow = new QHBoxLayout;
    rangeRow->addWidget(new QLabel(QStringLiteral("Color Range"), this));
    xRange_ = new QSlider(Qt::Horizontal, this);
    xRange_->setObjectName(QStringLiteral("xRange"));
    xRange_->setRange(0, 255);
    xRange_->setValue(10);
    erange_ = new QSpinBox(this);
    erange_->setObjectName(QStringLiteral("erange"));
    erange_->setRange(0, 255);
    erange_->setValue(10);
    // The arrows act once released, not on every repeat.
    erange_->setKeyboardTracking(false);
    rangeRow->addWidget(xRange_, 1);
    rangeRow->addWidget(erange_);
    side->addLayout(rangeRow);

    const auto [reset, ok, applyButton, cancel] = addClosingButtons(this, side);
    reset->setVisible(policy_.splashReset);
    side->addStretch();
    root->addLayout(side);

    connect(wheel_, &ColourWheelPicker::pressed, this,
            [this](QRgb c, Qt::MouseButton b) { setKey(c, b == Qt::LeftButton); });
    connect(wheel_, &ColourWheelPicker::sampled, this, [this](QRgb c) { sample(c); });
    connect(colourDialog, &QPushButton::clicked, this, [this] {
        if (const auto c = chooseColour(policy_, this, QColor::fromRgb(key_)))
            setKey(c->rgb());
    });
    connect(xRange_, &QSlider::valueChanged, this, [this](int v) {
        if (erange_->value() != v)
            erange_->setValue(v);
        rebuild();
    });
    connect(erange_, &QSpinBox::valueChanged, xRange_, &QSlider::setValue);
    connect(reset, &QPushButton::clicked, this, [this] {
        start_.putBack();
        result_ = preview_;
        slika_->setPixmap(QPixmap::fromImage(result_));
    });
    connect(ok, &QPushButton::clicked, this, [this] {
        if (apply())
            accept();
    });
    connect(applyButton, &QPushButton::clicked, this, [this] { apply(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    paintPanel(keyPanel_, key_);
    paintPanel(sample_, 0xff808080);
    fixSize();
}

void TfSplash::setKey(QRgb colour, bool showInPanel)
{
    key_ = colour | 0xff000000u;
    if (showInPanel)
        paintPanel(keyPanel_, key_);
    rebuild();
}

void TfSplash::sample(QRgb c)
{
    paintPanel(sample_, c);
    red_->setText(QStringLiteral("Red: %1").arg(qRed(c)));
    green_->setText(QStringLiteral("Green: %1").arg(qGreen(c)));
    blue_->setText(QStringLiteral("Blue: %1").arg(qBlue(c)));
}

void TfSplash::showEvent(QShowEvent* event)
{
    start_.take();
    const QImage& start = start_.picture();
    preview_ = start.isNull() ? QImage()
                              : start.scaled(effects::splashPreviewSize(start.size()), Qt::IgnoreAspectRatio,
                                             Qt::SmoothTransformation)
                                    .convertToFormat(QImage::Format_RGB32);
    original_->setPixmap(QPixmap::fromImage(preview_));
    rebuild();
    FixedDialog::showEvent(event);
}

std::optional<QRgb> TfSplash::previewColour(QPoint at) const
{
    // The preview sits centred in its 300 × 300 area.
    const QPoint origin((kArea - preview_.width()) / 2, (kArea - preview_.height()) / 2);
    const QPoint p = at - origin;
    if (preview_.isNull() || !preview_.rect().contains(p))
        return std::nullopt;
    return preview_.pixel(p);
}

bool TfSplash::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == original_) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* e = static_cast<QMouseEvent*>(event);
            if (const auto c = previewColour(e->position().toPoint()))
                setKey(*c, e->button() == Qt::LeftButton);
            return true;
        }
        if (event->type() == QEvent::MouseMove) {
            if (const auto c = previewColour(static_cast<QMouseEvent*>(event)->position().toPoint()))
                sample(*c);
        }
    }
    return FixedDialog::eventFilter(watched, event);
}

void TfSplash::rebuild()
{
    if (preview_.isNull())
        return;
    result_ = preview_.copy();
    effects::splash(result_, key_, xRange_->value());
    slika_->setPixmap(QPixmap::fromImage(result_));
}

bool TfSplash::apply()
{
    const QRgb key = key_;
    const int range = xRange_->value();
    return start_.apply([=](QImage& full) { effects::splash(full, key, range); });
}

void TfSplash::done(int result)
{
    start_.close(result == QDialog::Rejected);
    preview_ = {};
    result_ = {};
    FixedDialog::done(result);
}

} // namespace mirovex::ui
