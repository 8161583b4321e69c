// The colour wheel as a control: the wheel picture (`ImagePAL`, transparent
// outside the circle) with its brightness slider (`scbsvetlost`, 1 … 255,
// caption "Brightness:" and the value in `LTISk5`) below it. The paint
// editor's colour panel and the colour-splash dialogs of both programs use
// it; what a press or a hover means is theirs, told through the signals.
#pragma once

#include "common/paint/colourwheel.h"

#include <QCursor>
#include <QImage>
#include <QRgb>
#include <QWidget>

#include <optional>

class QLabel;
class QSlider;

namespace mirovex::ui {

class WheelImage;

class ColourWheelPicker : public QWidget {
    Q_OBJECT
public:
    explicit ColourWheelPicker(QWidget* parent = nullptr);
    ~ColourWheelPicker() override;

    int brightness() const;
    void setBrightness(int value);
    // The cursor over the circle (a dropper); the normal one elsewhere.
    void setInsideCursor(const QCursor& cursor) { insideCursor_ = cursor; }

    // The wheel picture as shown, and its colour at a point of it (none
    // outside the picture).
    const QImage& picture() const { return picture_; }
    std::optional<QRgb> colourAt(QPoint p) const;
    QWidget* wheel() const;
    QSlider* slider() const { return slider_; }
    // The button of the drag in progress, Qt::NoButton when none.
    Qt::MouseButton dragging() const { return drag_; }

signals:
    // A left or right press inside the circle, with the colour under it.
    void pressed(QRgb colour, Qt::MouseButton button);
    // The pointer over the circle (pressed or not): the colour under it.
    void sampled(QRgb colour);
    // A drag begun by a press moved over the circle: the colour follows.
    void dragged(QRgb colour, Qt::MouseButton button);
    // The pointer is off the circle or has left the wheel: nothing to sample.
    void sampleLost();
    void released();
    void brightnessChanged(int value);

private:
    friend class WheelImage;
    void mousePress(QPoint p, Qt::MouseButton button);
    void mouseMove(QPoint p);
    void mouseRelease();
    void mouseLeave();
    void rebuild(int value);

    paint::ColourWheel wheelTable_;
    QImage picture_;
    WheelImage* image_ = nullptr;
    QSlider* slider_ = nullptr;
    QLabel* value_ = nullptr;
    QCursor insideCursor_ = QCursor(Qt::CrossCursor);
    Qt::MouseButton drag_ = Qt::NoButton;
    bool overCircle_ = false;
};

} // namespace mirovex::ui
