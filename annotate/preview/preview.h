// "Mirovex - Vidizizu - Preview": one picture from a selection, a screen
// capture or the sketch, turned, cropped, adjusted with an undo of its own,
// then saved, printed, copied, mailed or opened. Transient for the board.
#pragma once

#include "annotate/board/board.h"
#include "common/picture/undoring.h"
#include "common/ui/adjustdialogs.h"

#include <QImage>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <future>
#include <map>

class QLabel;
class QLineEdit;
class QMenu;
class QPrinter;
class QTimer;
class QToolButton;
class QWidget;

namespace mirovex::annotate {

class SelectionActions;

namespace preview {
class PreviewView;
}

class Tfprev : public QMainWindow, public PreviewSink, public ui::PictureHolder {
    Q_OBJECT
public:
    // `actions`: the board's quick save, clipboard and mail; `settingsFolder`
    // holds "NotelA.cfg", "PenvaleB.cfg", "color.cld" and the picture handed
    // to the viewer and the mail program.
    Tfprev(SelectionActions& actions, QString settingsFolder, QWidget* owner = nullptr);
    ~Tfprev() override;

    // The hand-over of a selection or screen capture.
    void showPicture(const QImage& picture) override;
    // The hand-over of "Export Sketch": the only one with "BackGround Color".
    void showSketch(const QImage& picture);
    // "Clear All" on the board empties the preview's undo too.
    void clearUndo();

    // Hooks set by the program: its colour dialog, "Printer Setup",
    // Desktop mode, the quick-save settings.
    std::function<std::optional<QColor>(const QColor&, QWidget*)> chooseColour;
    std::function<void()> printerSetup;
    std::function<void()> desktopMode;
    std::function<void()> openQuickSaveSettings;

    // PictureHolder: the dialogs' picture (their undo snapshot is pushed
    // before they open).
    QImage picture() const override { return working_; }
    bool setPicture(const QImage& picture, bool undoStep) override;

    const QImage& working() const { return working_; }
    const QImage& reference() const { return reference_; }
    double divisor() const;
    int undoCount() const { return undo_.count(); }
    bool cropMode() const;
    bool busy() const { return busy_; }
    preview::PreviewView& view() { return *view_; }
    QWidget& effectsColumn() { return *column_; }

    // The commands (buttons, menu items and keys call these).
    void effect(const QString& name, std::function<void(QImage&)> work);
    void undo();
    void reset();
    void zoomIn(std::optional<QPoint> pointer = std::nullopt);
    void zoomOut(std::optional<QPoint> pointer = std::nullopt);
    void fit();
    void setCropMode(bool on);
    // A crop of the drag from `a` to `b` (points on the shown picture).
    bool crop(QPoint a, QPoint b);
    void replaceBackground(const QColor& colour);
    void showEffects(bool on);

    void quickSave();
    // "Save as" to `path` without the dialog; the extension decides.
    bool saveAs(const QString& path);
    bool print(QPrinter& printer);
    bool copy();
    // Writes "Mirovex_graphic.jpg" off the UI thread, then `then(path)` or
    // "Error processing attachment".
    void writeGraphic(std::function<void(const QString&)> then);
    void openDefault();
    void mail();
    void refreshName();
    // The toggle code puts the window away: its dialogs are rejected and
    // nothing is written.
    void dismiss();
    QString graphicPath() const;
    // Waits for the running effect and file writes (tests, closing).
    void settle();

signals:
    void changed();
    void saved(const QString& path);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void handOver(const QImage& picture, bool sketch);
    void build();
    QToolButton* button(QWidget* parent, const char* name, const QString& text, std::function<void()> act);
    void buildColumn();
    void buildMenus();
    void refresh();
    void warn(const QString& text);
    void openDialog(QDialog* dialog, bool centred);
    void openSaveAs();
    void pushSnapshot();
    void closeFromButton();
    void finishEffect(const QImage& result, int handOver);
    void updateMail();
    void readPrinterMemory();
    void writeLeaving();

    SelectionActions& actions_;
    QString folder_;
    QImage working_, reference_;
    picture::UndoRing undo_;
    ui::AdjustPolicy policy_;
    preview::PreviewView* view_ = nullptr;
    QWidget* column_ = nullptr;
    QLineEdit* name_ = nullptr;
    QWidget* strip_ = nullptr;
    QLabel* grip_ = nullptr;
    QTimer* gripTimer_ = nullptr;
    QToolButton* cropButton_ = nullptr;
    QToolButton* background_ = nullptr;
    QToolButton* mailButton_ = nullptr;
    QAction* mailItem_ = nullptr;
    QTimer* mailTimer_ = nullptr;
    bool busy_ = false;
    bool fitPending_ = false;
    bool placed_ = false;
    bool dismissing_ = false;
    // Counts hand-overs: an effect still running for an earlier picture
    // does not replace the new one.
    int handOvers_ = 0;
    std::vector<std::future<void>> writes_;
    std::future<QImage> running_;
};

} // namespace mirovex::annotate
