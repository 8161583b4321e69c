// "Mirovex - Draw": the paint editor's window. The toolbox on the left, the
// size and the board's commands on top, the colours and the sample on the
// right, the status line below, the board in the middle. The window only
// wires controls to the board and shows the board's state.
#pragma once

#include "display/editor/board.h"
#include "display/editor/lastcolours.h"

#include <QCursor>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QSlider;
class QToolButton;
class QFrame;
class QTimer;

namespace mirovex::ui {
class ColorDialog;
class ColourWheelPicker;
} // namespace mirovex::ui

namespace mirovex::editor {

class BoardView;

class Tfdraw : public QWidget {
    Q_OBJECT
public:
    // `colours`: the display program's one colour dialog, shared with its
    // other windows.
    explicit Tfdraw(ui::ColorDialog& colours, QWidget* parent = nullptr);
    ~Tfdraw() override;

    // *Start*: the picture made from what the target display shows (nothing
    // when it shows nothing: the toolbox stays disabled).
    void start(const QImage& shown);

    Board& board() { return board_; }
    // The tool sizes and the arrowhead, one model for the board, the arrow
    // settings and the settings file.
    ToolSettings& toolSettings() { return board_.toolSettings(); }
    // Writes every key of "progset.cfg": the window's place, the tool
    // settings, the last-used colours and the secondary colour. The arrow
    // settings window calls it when it closes.
    void saveSettings();
    // The display the toolbar is on, where the editor opens when its stored
    // place is on no display (the primary display when unset).
    void setHomeDisplay(std::function<QRect()> home) { home_ = std::move(home); }

    const LastColours& lastColours() const { return strip_; }
    ui::ColourWheelPicker& colourWheel() { return *wheel_; }
    // Whether a write of the settings waits for the size slider to settle.
    bool saveScheduled() const;

    void setVisible(bool visible) override;

    BoardView& view() { return *view_; }
    // A control by its name (tests and later features).
    QAbstractButton* button(const QString& name) const;

    // What asks for a text to place; a one-line prompt by default. Returns
    // nothing when the presenter cancels.
    using TextPrompt = std::function<std::optional<QString>()>;
    void setTextPrompt(TextPrompt prompt) { prompt_ = std::move(prompt); }

protected:
    bool event(QEvent* e) override;

private:
    QWidget* makeToolbox();
    QWidget* makeTopBar();
    QWidget* makeColourPanel();
    void chooseTool(ToolId id);
    void sync();
    void showSample();
    // The sample panel: a colour with its components, or the neutral state.
    void setSample(std::optional<QRgb> colour);
    void pickedColour(QRgb colour, bool secondary);
    void chooseWithDialog(bool secondary);
    void swatchClicked(int index, Qt::MouseButton button);
    void showStrip();
    void placeOnce();
    void loadSettings();
    QCursor cursor(const char* name) const;
    void askForText(QPoint view);

    Board board_;
    ui::ColorDialog& colourDialog_;
    BoardView* view_ = nullptr;
    QWidget* toolbox_ = nullptr;
    QWidget* colours_ = nullptr;
    QButtonGroup* tools_ = nullptr;
    QButtonGroup* brushes_ = nullptr;
    std::map<ToolId, QToolButton*> toolButtons_;
    QToolButton* select_ = nullptr;
    QToolButton* drawOnce_ = nullptr;
    QToolButton* grid_ = nullptr;
    QSlider* size_ = nullptr;
    QLineEdit* sizeText_ = nullptr;
    QFrame* sizeBar_ = nullptr;
    QFrame* sizeFrame_ = nullptr;
    QLabel* status_ = nullptr;
    ui::ColourWheelPicker* wheel_ = nullptr;
    std::vector<QFrame*> swatches_;
    LastColours strip_ = LastColours::defaults();
    QTimer* saveTimer_ = nullptr;
    std::function<QRect()> home_;
    bool placed_ = false;
    bool maximiseAtShow_ = false;
    bool freshOpening_ = false;
    QFrame* primary_ = nullptr;
    QFrame* secondary_ = nullptr;
    QFrame* sample_ = nullptr;
    QLabel* noSample_ = nullptr;
    QLabel* red_ = nullptr;
    QLabel* green_ = nullptr;
    QLabel* blue_ = nullptr;
    QWidget* confirmBar_ = nullptr;
    QTimer* statusTimer_ = nullptr;
    TextPrompt prompt_;
    // The board cursors, loaded once by name.
    std::map<QString, QCursor> cursors_;
    QString cursorShown_ = QStringLiteral("-");
    bool syncing_ = false;
};

} // namespace mirovex::editor
