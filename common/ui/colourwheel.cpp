#include "common/ui/colourwheel.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>

namespace mirovex::ui {

// The picture itself; it hands its mouse to the picker.
class WheelImage : public QWidget {
public:
    explicit WheelImage(ColourWheelPicker* picker) : QWidget(picker), picker_(picker)
    {
        setObjectName(QStringLiteral("ImagePAL"));
        setFixedSize(paint::kWheelSide, paint::kWheelSide);
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(0, 0, picker_->picture_);
    }
    void mousePressEvent(QMouseEvent* e) override { picker_->mousePress(e->position().toPoint(), e->button()); }
    void mouseMoveEvent(QMouseEvent* e) override { picker_->mouseMove(e->position().toPoint()); }
    void mouseReleaseEvent(QMouseEvent*) override { picker_->mouseRelease(); }
    void leaveEvent(QEvent*) override { picker_->mouseLeave(); }

private:
    ColourWheelPicker* picker_;
};

ColourWheelPicker::ColourWheelPicker(QWidget* parent) : QWidget(parent), wheelTable_(paint::kWheelSide)
{
    setObjectName(QStringLiteral("ColourWheel"));
    image_ = new WheelImage(this);
    image_->move(0, 0);

    auto* caption = new QLabel(QStringLiteral("Brightness:"), this);
    caption->setObjectName(QStringLiteral("Label5"));
    caption->setGeometry(0, paint::kWheelSide + 4, 80, 16);
    value_ = new QLabel(this);
    value_->setObjectName(QStringLiteral("LTISk5"));
    value_->setGeometry(84, paint::kWheelSide + 4, 40, 16);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName(QStringLiteral("scbsvetlost"));
    slider_->setRange(1, 255);
    slider_->setGeometry(0, paint::kWheelSide + 22, paint::kWheelSide, 20);
    setFixedSize(paint::kWheelSide, paint::kWheelSide + 44);

    slider_->setValue(255);
    rebuild(255);
    connect(slider_, &QSlider::valueChanged, this, [this](int v) {
        rebuild(v);
        emit brightnessChanged(v);
    });
}

ColourWheelPicker::~ColourWheelPicker() = default;

QWidget* ColourWheelPicker::wheel() const { return image_; }

int ColourWheelPicker::brightness() const { return slider_->value(); }

void ColourWheelPicker::setBrightness(int value) { slider_->setValue(value); }

void ColourWheelPicker::rebuild(int value)
{
    wheelTable_.render(value, picture_);
    value_->setText(QString::number(value));
    image_->update();
}

std::optional<QRgb> ColourWheelPicker::colourAt(QPoint p) const
{
    const std::optional<QRgb> c = paint::wheelPixel(picture_, p);
    if (!c)
        return std::nullopt;
    return *c | 0xff000000u;
}

void ColourWheelPicker::mousePress(QPoint p, Qt::MouseButton button)
{
    const std::optional<QRgb> c = colourAt(p);
    if (!c || !paint::insideWheel(p)) {
        overCircle_ = false;
        image_->unsetCursor();
        emit sampleLost();
        return;
    }
    image_->setCursor(insideCursor_);
    overCircle_ = true;
    emit sampled(*c);
    if (button != Qt::LeftButton && button != Qt::RightButton)
        return;
    drag_ = button;
    emit pressed(*c, button);
}

void ColourWheelPicker::mouseMove(QPoint p)
{
    if (!paint::insideWheel(p)) {
        if (overCircle_) {
            overCircle_ = false;
            image_->unsetCursor();
            emit sampleLost();
        }
        return;
    }
    // A pixel that cannot be read keeps the last sample.
    const std::optional<QRgb> c = colourAt(p);
    if (!c)
        return;
    if (!overCircle_)
        image_->setCursor(insideCursor_);
    overCircle_ = true;
    emit sampled(*c);
    if (drag_ != Qt::NoButton)
        emit dragged(*c, drag_);
}

void ColourWheelPicker::mouseRelease()
{
    if (drag_ == Qt::NoButton)
        return;
    drag_ = Qt::NoButton;
    emit released();
}

void ColourWheelPicker::mouseLeave()
{
    overCircle_ = false;
    emit sampleLost();
}

} // namespace mirovex::ui
