// "Mirovex - Arrows": the arrow tool's size, head length and width, and one
// or two heads, beside the editor while the Arrow tool is chosen. It edits
// the editor's tool settings directly and has the editor write its settings
// file when it closes.
#pragma once

#include "common/paint/shapes.h"
#include "common/ui/adjustdialogs.h"

#include <QImage>

#include <functional>

class QFrame;
class QLabel;
class QSlider;

namespace mirovex::editor {

class Board;

// The sample on a 465 × 165 picture: white 270 × 150, a black shaft of
// `size` from (25, 75) to (245, 75), a head at (10, 75) pointing left and,
// with two heads, one at (245, 75) pointing right.
QImage arrowSample(int size, const paint::ArrowHeadStyle& style);

class Tfarrow : public ui::FixedDialog {
    Q_OBJECT
public:
    // `saveSettings` writes the editor's settings file.
    Tfarrow(Board& board, std::function<void()> saveSettings, QWidget* parent = nullptr);

    QSlider* sizeSlider() const { return tbr102_; }
    QSlider* headLength() const { return xhl_; }
    QSlider* headWidth() const { return xhw_; }
    void chooseHeads(bool two);
    const QImage& sample() const { return sample_; }
    // The editor follows the "Size" slider.
    std::function<void()> onSizeChanged;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void redraw();
    Board& board_;
    std::function<void()> save_;
    QSlider* tbr102_ = nullptr;
    QSlider* xhl_ = nullptr;
    QSlider* xhw_ = nullptr;
    QFrame* panel3_ = nullptr;
    QFrame* panel4_ = nullptr;
    QLabel* image1_ = nullptr;
    QLabel* image2_ = nullptr;
    QLabel* imageArrow_ = nullptr;
    QImage sample_;
    bool syncing_ = false;
};

} // namespace mirovex::editor
