// The tool panel (`TfAll`): colour, width and fill style of the current
// tool, kept in the nine holders and saved after every change. Shown beside
// the toolbar, at the pointer, or at its stored place.
#pragma once

#include <QColor>
#include <QThreadPool>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;

namespace mirovex::ui {
class ColourWheelPicker;
}
namespace mirovex::notel {
struct MainSettings;
class Model;
}

namespace mirovex::annotate {

class TfBoard;
class TFloat;
class TfPicker;

namespace panel {
// The fixed palette, in its swatches' order.
const std::array<quint32, 38>& paletteColours();
// The holder a width is committed to: none for the Eraser (its width is
// its own) and for the tools without a holder.
std::optional<int> widthHolderOf(int tool);
// Which parts the panel shows for a tool.
struct Contents {
    bool width = false;
    bool fill = false;
    bool clearFill = true; // "clear" among the fill styles
    bool curved = false;
};
Contents contentsFor(int tool);
inline constexpr QSize kExpanded{493, 419};
inline constexpr int kCollapsedWidth = 333;
inline constexpr int kCollapsedHeight = 265;
} // namespace panel

class TfAll : public QWidget {
    Q_OBJECT
public:
    TfAll(TfBoard& board, TFloat& toolbar, notel::Model& settings);
    ~TfAll() override;

    TfPicker& picker() { return *pickerWindow_; }
    // The picker at the panel's place; the panel hides meanwhile.
    void openPicker();

    bool expanded() const { return expanded_; }
    // Expanded (the colour wheel beside the palette) or collapsed; written
    // as "Tip" at once.
    void setExpanded(bool on);
    QAbstractButton* layoutButton() const;
    // Where it opens.
    void toggleBeside(int offset);
    void showAtPointer(QPoint global);
    void showAtStoredPlace();
    // The toolbar moved: the panel follows at the same offset.
    void follow();
    // Hiding commits the width and saves the holders.
    void hidePanel();

    // The colour from any source, in its five steps.
    void chooseColour(QRgb rgb);
    void setWidth(int width);
    void setFill(int style);
    // The values of the current tool into the controls.
    void showTool();
    // Writes the nine holders, off the UI thread and in order (each write
    // syncs its file); waitForSaves() waits for those under way.
    void saveHolders();
    void waitForSaves() { saver_.waitForDone(); }

    // The shared colour dialog (the program's one), preset to a colour.
    std::function<std::optional<QColor>(const QColor& initial)> colourDialog;

    QSlider* widthSlider() const { return width_; }
    QAbstractButton* fillButton(int style) const;
    QCheckBox* curvedBox() const { return curved_; }
    QAbstractButton* swatch(int i) const;
    QAbstractButton* recentSwatch(int i) const;
    QAbstractButton* pickerButton() const;
    // "Clear": disabled until Clear All is there to run.
    QPushButton* clearButton() const { return clear_; }
    QRgb previewColour() const { return current_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void layoutControls();
    void updateRecent();
    void updatePreview();
    void showAt(QPoint root);
    void readOut(std::optional<QRgb> colour);

    TfBoard& board_;
    TFloat& toolbar_;
    notel::Model& model_;
    const notel::MainSettings& settings_;
    bool expanded_ = true;
    ui::ColourWheelPicker* wheel_ = nullptr;
    QLabel* red_ = nullptr;
    QLabel* green_ = nullptr;
    QLabel* blue_ = nullptr;
    QLabel* sample_ = nullptr;
    std::array<QAbstractButton*, 38> swatches_{};
    std::array<QAbstractButton*, 16> recent_{};
    QPushButton* dialog_ = nullptr;
    QPushButton* picker_ = nullptr;
    std::unique_ptr<TfPicker> pickerWindow_;
    QSlider* width_ = nullptr;
    QLabel* penPreview_ = nullptr;
    QLabel* toolIcon_ = nullptr;
    QButtonGroup* fills_ = nullptr;
    QCheckBox* curved_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* undo_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPushButton* layout_ = nullptr;
    QWidget* widthArea_ = nullptr;
    QWidget* fillArea_ = nullptr;
    QRgb current_ = 0;
    QThreadPool saver_;
    int offset_ = 0;
    bool beside_ = false;
    bool atStoredPlace_ = false;
    bool hiding_ = false;
    QPoint dragFrom_;
    bool dragging_ = false;
};

} // namespace mirovex::annotate
