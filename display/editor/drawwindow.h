// "Mirovex - Draw": the paint editor's window. The toolbox on the left, the
// size and the board's commands on top, the colours and the sample on the
// right, the status line below, the board in the middle. The window only
// wires controls to the board and shows the board's state.
#pragma once

#include "common/ui/adjustdialogs.h"
#include "display/editor/board.h"
#include "display/editor/lastcolours.h"

#include <QCursor>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class QComboBox;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QSlider;
class QToolButton;
class QFrame;
class QMenu;
class QPrinter;
class QTimer;

namespace mirovex::platform {
class ClipboardReader;
struct ClipboardData;
} // namespace mirovex::platform

namespace mirovex::ui {
class TfdrawText;
}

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

    // *Start*: the picture made from what the target display shows; with
    // nothing shown the editor has no picture (the toolbox stays disabled).
    void start(const QImage& shown);

    // What the editor's session commands do, set by whoever links the
    // editor to the session: "Send To Target Display", "Run", and the close
    // steps (run whichever way the window closes) and every activation.
    std::function<void()> onSend;
    std::function<void()> onRun;
    std::function<void()> onClosed;
    std::function<void()> onActivated;
    // The "Run" button follows the session.
    void setRunning(bool running);
    // "Close": the window closes, running its close steps.
    void closeEditor();

    // --- documents
    // "Open" of a given file (the dialog's answer); false when it does not
    // open (nothing changes then).
    bool openFile(const QString& path);
    // "Save" under a given name: the picture is encoded and written off
    // this thread; false when nothing is written (no picture, an extension
    // that is none of the four). A failure while writing is told.
    bool saveTo(const QString& path);
    // "QuickSave" and "Set Quick Save".
    void quickSave();
    void setQuickSave();
    class TfSpeedSave* quickSaveDialog();
    // Waits for every save on its way to the disk, then delivers its result
    // (tests, the end of the program).
    void waitForWrites();
    // Print: the chooser gives the printer (a print dialog by default),
    // none when the presenter cancels.
    using PrinterChooser = std::function<std::unique_ptr<QPrinter>()>;
    void setPrinterChooser(PrinterChooser chooser) { printer_ = std::move(chooser); }
    void printPicture();
    // The clipboard's picture as a new picture, or placed onto this one.
    enum class PasteKind { NewPicture, Special };
    void paste(PasteKind kind);
    // "Copy to clipboard": the selection's area or the whole picture.
    void copyPicture();
    // "Preview": the picture full screen until a click or Escape.
    void previewPicture();
    QDialog* fullView() const;
    // The zoom level (1 to 100; 10 is 100 %) and what `ZOOMsize` shows.
    void setZoom(int level);
    QString zoomShown() const;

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
    // The title given to the last new picture (the save dialog's proposal).
    QString documentTitle() const { return documentTitle_; }

    // What asks for a text to place in place of the text dialog (tests);
    // returns nothing when the presenter cancels.
    using TextPrompt = std::function<std::optional<QString>()>;
    void setTextPrompt(TextPrompt prompt) { prompt_ = std::move(prompt); }

    // What the image dialogs do here: the display program's policy, its
    // colour file in the settings folder unless set otherwise.
    void setAdjustPolicy(const ui::AdjustPolicy& policy) { policy_ = policy; }
    // The arrow settings window, once the Arrow tool was chosen (tests).
    QDialog* arrowSettings() const;
    // The image dialogs, once made (tests).
    QDialog* dialog(const QString& objectName) const;

protected:
    bool event(QEvent* e) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Holder;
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
    // Runs a whole-picture command off the window's thread with the busy
    // cursor, the board taking no input, then shows its result.
    void applyAside(const std::function<bool(QImage&)>& work, bool undoStep);
    enum class Dialog { Brightness, Swap, Splash, Rotate };
    void openDialog(Dialog which);
    std::optional<TextLabel> textFromDialog();
    // "New": a picture of the new-document dialog's size and colour.
    void newPicture();
    void openPicture();
    void savePicture();
    // A new picture from a file or the clipboard: zoom units in whole tenths.
    void takeDocument(const QImage& image);
    void pasted(const platform::ClipboardData& data);
    void layoutBars();
    // Encodes and writes off this thread; `done` runs here afterwards.
    void writeAside(const QString& path, const QImage& picture, std::function<QByteArray(const QImage&, QString*)> encode,
                    std::function<void(bool ok, const QString& why)> done);
    void saveFailed(const QString& path, const QString& why);
    void showArrowSettings(bool show);
    const ui::AdjustPolicy& adjustPolicy();

    Board board_;
    ui::ColorDialog& colourDialog_;
    BoardView* view_ = nullptr;
    QWidget* toolbox_ = nullptr;
    QWidget* colours_ = nullptr;
    QWidget* effects_ = nullptr;
    QComboBox* effect_ = nullptr;
    QSlider* effectValue_ = nullptr;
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
    std::optional<ui::AdjustPolicy> policy_;
    std::unique_ptr<ui::PictureHolder> holder_;
    std::map<Dialog, QDialog*> dialogs_;
    ui::TfdrawText* text_ = nullptr;
    class TfDrawNew* newDocument_ = nullptr;
    class Tfarrow* arrow_ = nullptr;
    QString documentTitle_;
    // The board cursors, loaded once by name.
    std::map<QString, QCursor> cursors_;
    QString cursorShown_ = QStringLiteral("-");
    bool syncing_ = false;
    bool askingText_ = false; // the text dialog is open
    bool working_ = false;

    QFrame* topBar_ = nullptr;
    QFrame* secondBar_ = nullptr;
    QWidget* closePanel_ = nullptr;
    std::vector<QWidget*> groups_; // send, documents, zoom, size, effects
    bool barsPlaced_ = false;
    QToolButton* run_ = nullptr;
    bool running_ = false;
    QLineEdit* zoomText_ = nullptr;
    QMenu* zoomMenu_ = nullptr;
    PrinterChooser printer_;
    class TfSpeedSave* quickSave_ = nullptr;
    class TFFullView* fullView_ = nullptr;
    platform::ClipboardReader* clipboard_ = nullptr;
    std::optional<PasteKind> pasteWanted_;
    QThreadPool writer_;
    int writesPending_ = 0;
};

} // namespace mirovex::editor
