// The see-through board that lies over one display: the drawing layer over
// the marker layer in one ARGB window. With a compositor, pixels in the key
// colour are alpha 0 and the marker shows at alpha 75; without one, the
// window's X shape is exactly what is painted (marker opaque), and a window
// of our own that only takes input (platform/inputcatcher) lies over the
// board, so a press on a see-through pixel still draws. The window is made
// once; a compositor starting or stopping only switches the mode. Only our
// own close paths end it; the window manager's close (Alt+F4) is ignored.
#pragma once

#include "annotate/board/boardmodel.h"
#include "annotate/board/stampplace.h"
#include "annotate/board/tools.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace mirovex::ui {
class TfdrawText;
}

namespace mirovex::platform {
class ActiveWindowWatch;
class CompositorWatch;
class InputCatcher;
} // namespace mirovex::platform

namespace mirovex::annotate {

// Where the board hands the pictures its selection and capture make, until
// the preview window takes them.
class PreviewSink {
public:
    virtual ~PreviewSink() = default;
    virtual void showPicture(const QImage& picture) = 0;
};

// Until the preview window exists: the last picture is kept, nothing shows.
class PreviewStandIn : public PreviewSink {
public:
    void showPicture(const QImage& picture) override
    {
        last = picture;
        ++count;
    }
    QImage last;
    int count = 0;
};

// A window of ours with this property set keeps the focus when it covers
// the board's display.
inline constexpr const char* kKeepsFocusOverBoard = "keepsFocusOverBoard";

class TfIzrez;
class TextLabelWidget;

class TPassThrough;

class TfBoard : public QWidget, public ToolHost {
    Q_OBJECT
public:
    TfBoard();
    ~TfBoard() override;

    // Covers `display` (root coordinates) and comes up above everything,
    // a focused full-screen window included. The layers take the display's
    // size; a new size starts them over.
    void showOver(const QRect& display);
    // Our own close paths let the board close.
    void allowClose() { closeAllowed_ = true; }

    BoardModel& model() { return model_; }
    BoardInput& input() { return input_; }
    void setHooks(BoardHooks* hooks) { hooks_ = hooks ? hooks : &noHooks_; }

    // The tool by its code (the toolbar's choice); Desktop lets every press
    // through to the windows underneath.
    void setTool(int code);
    int tool() const { return model_.tool(); }
    bool desktopMode() const { return model_.tool() == DesktopTool; }

    void undo();
    void clearAll();
    void setGrid(bool on);
    bool grid() const { return grid_; }
    void setGridCells(QSize cell, QRgb colour);

    // Zoom: level 10 is 1:1.
    double zoomLevel() const { return zoomLevel_; }
    bool zoomed() const { return zoomed_; }
    void zoomAtPoint(QPoint at);
    void resetZoom();

    // Page mode: a blank page in `colour`, or the desktop frozen.
    void openBlankPage(QRgb colour);
    // The board's display captured as the page (a null picture when it
    // cannot be read); the page as it was frozen.
    QImage freezeDesktop();
    // `picture` (of the layers' size, no key-coloured pixels) as the page.
    void showPage(const QImage& picture);
    void closePage();

    // The window's mode: alpha with a compositor, a shape without.
    bool compositing() const { return compositing_; }
    void setCompositing(bool on);
    // The painted outline (without a compositor).
    QRegion outline() const { return outline_; }
    // The window that shows the strokes in Desktop mode.
    QWidget* passThrough() const;

    // The screen under the board, captured (strokes included).
    std::function<QImage(const QRect& root)> captureScreen;

    // Pushes the layers' changes to the window: what changed only.
    void showChanges();

    // The window that had the focus when the tray menu opened: a press does
    // not take the focus from it.
    std::function<std::uint32_t()> focusBeforeMenu;

    // "Capture the Entire Screen" is chosen: a press with "Select Area"
    // captures the display at once.
    std::function<bool()> wholeScreenChosen;
    // The cut-out frame (for the toggle code's close list).
    TfIzrez& cutOutFrame() { return *cutOut_; }
    // How long the screen is given to repaint once the toolbar, the cut-out
    // frame and the read-out are gone, before it is captured.
    static constexpr int kCaptureSettleMs = 60;
    bool capturing() const { return capturing_; }

    // The stamp the Stamp tool places (null: none chosen yet), and what
    // follows a sequence stamp's placement (the sequence advances).
    std::function<const BoardStamp*()> currentStamp;
    std::function<void()> sequenceStampPlaced;

    // The text dialog, made when first needed (the toggle code rejects it
    // with the other open dialogs).
    QDialog* textDialog() const { return textDialog_; }
    // The text tool chosen again: the dialog alone, for the next label's look.
    void textSettings();
    // A text label waiting for its confirm or cancel.
    bool textWaiting() const;
    TextLabelWidget* textLabel() const { return textLabel_; }
    void confirmText();
    void cancelText();

signals:
    void toolChanged(int code);
    // A selection's picture, cut to the area inside its frame.
    void areaSelected(const QImage& picture);
    // The whole display, captured on a press.
    void screenCaptured(const QImage& picture);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void tabletEvent(QTabletEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    // ToolHost
    void setBoardCursor(int id) override;
    void selectionMoved(QPoint press, QPoint pointer) override;
    void selectionReleased(QPoint press, QPoint release) override;
    void textRequested(QPoint at) override;
    void stampRequested(QPoint at) override;
    bool capturesWholeScreen() const override { return wholeScreenChosen && wholeScreenChosen(); }
    void captureWholeScreen() override;

private:
    void pointer(int kind, const PointerEvent& e, QPoint global);
    void applySeeThrough();
    void rebuildOutline();
    void updateOutline(const QRect& area);
    QRegion overlayRegion() const;
    void paintOverlays(QPainter& p, const QRect& area);
    void updateInputCatcher();
    void updatePassThrough();
    void clearSelection();
    void activeWindowChanged(std::uint32_t window);
    void takeFocusBack();
    // Hides what must not be in the picture, lets the screen repaint, then
    // captures the display and hands on `crop` of it (all when empty).
    void captureAfterSettling(const QRect& crop, bool whole);

    BoardModel model_;
    BoardInput input_{model_};
    BoardHooks noHooks_;
    BoardHooks* hooks_ = &noHooks_;
    QImage frame_;
    QRegion outline_;
    bool compositing_ = false;
    bool closeAllowed_ = false;
    bool grid_ = false;
    QSize gridCell_{40, 40};
    QRgb gridColour_ = 0x808080;
    // Zoom.
    double zoomLevel_ = 10.0;
    bool zoomed_ = false;
    QImage zoomPicture_;
    ZoomView zoomView_;
    QPoint lastZoomClick_{-1000000, -1000000};
    // The selection being dragged (board coordinates), shown as an outline.
    QRect selection_;
    QString selectionRatio_;
    std::unique_ptr<TfIzrez> cutOut_;
    bool capturing_ = false;
    QElapsedTimer sinceSequenceStamp_;
    ui::TfdrawText& textDialogWindow();
    QDialog* textDialog_ = nullptr;
    TextLabelWidget* textLabel_ = nullptr;
    std::unique_ptr<platform::CompositorWatch> watch_;
    std::unique_ptr<platform::ActiveWindowWatch> activeWatch_;
    std::unique_ptr<platform::InputCatcher> catcher_;
    std::unique_ptr<TPassThrough> passThrough_;
};

} // namespace mirovex::annotate
