// "Mirovex - Splash": keeps the pixels near one key colour and turns the
// rest grey. The key comes from the colour wheel, from a press on the
// preview or from the colour dialog; the preview is a copy at most 300
// pixels on its longer side, the full picture is worked only when applied.
#pragma once

#include "common/ui/adjustdialogs.h"

class QFrame;
class QSpinBox;

namespace mirovex::ui {

class ColourWheelPicker;

class TfSplash : public FixedDialog {
    Q_OBJECT
public:
    TfSplash(PictureHolder& holder, AdjustPolicy policy, QWidget* parent = nullptr);

    void setKey(QRgb colour, bool showInPanel = true);
    QRgb key() const { return key_; }
    QSlider* range() const { return xRange_; }
    ColourWheelPicker* wheel() const { return wheel_; }
    QLabel* original() const { return original_; }
    QImage result() const { return result_; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void sample(QRgb colour);
    bool apply();
    std::optional<QRgb> previewColour(QPoint at) const;
    PictureHolder& holder_;
    AdjustPolicy policy_;
    StartingPicture start_{holder_, policy_};
    QImage preview_, result_;
    QRgb key_ = 0xffff0000;
    ColourWheelPicker* wheel_ = nullptr;
    QLabel* original_ = nullptr;
    QLabel* slika_ = nullptr;
    QFrame* keyPanel_ = nullptr;
    QFrame* sample_ = nullptr;
    QLabel* red_ = nullptr;
    QLabel* green_ = nullptr;
    QLabel* blue_ = nullptr;
    QSlider* xRange_ = nullptr;
    QSpinBox* erange_ = nullptr;
};

} // namespace mirovex::ui
