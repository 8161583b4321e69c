// The board's commands as the toolbar, its menu and the hotkeys run them:
// Clear All with its question, Undo, Draw Once, the blank page, Freeze
// Desktop, Export Sketch and Open Images Folder. The windows around the
// board (toolbar, strip, panel, preview) are reached through hooks, so the
// commands work whichever of them exist.
#pragma once

#include "annotate/settings/notelsettings.h"

#include <QColor>
#include <QDialog>
#include <QImage>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <optional>

class QCheckBox;

namespace mirovex::annotate {

class PreviewSink;
class TfBoard;

// The strokes alone: the marker layer with the drawing layer over it, every
// key-coloured pixel white. The layers are only read.
QImage sketchOf(const QImage& drawing, const QImage& marker);

// The question before everything is deleted: "Yes", "No" and the box that
// stops the question for good.
class TClearAllDialog : public QDialog {
    Q_OBJECT
public:
    explicit TClearAllDialog(QWidget* parent = nullptr);
    QCheckBox& dontShowAgain() { return *check_; }

private:
    QCheckBox* check_;
};

class BoardCommands : public QObject {
    Q_OBJECT
public:
    // `pathA`: the file holding "optDelete"; `settings`: the quick-save folder.
    BoardCommands(TfBoard& board, const notel::MainSettings& settings, PreviewSink& preview, QString pathA);

    // Each returns whether it did what it names (false: refused or nothing
    // to do).
    bool clearAll();
    void undo();
    void setDrawOnce(bool on);
    bool drawOnce() const;
    bool newBlankPage();
    bool closeBlankPage();
    // On: the toolbar goes, the screen is given time to repaint, then the
    // board's display is captured and becomes the page. Off: asks, then
    // clears and shows the live desktop again.
    void toggleFreeze();
    bool frozen() const { return !frozen_.isNull(); }
    bool freezing() const { return freezeTimer_.isActive(); }
    void exportSketch();
    bool openImagesFolder();

    // How long the screen gets to repaint once the toolbar is gone.
    static constexpr int kFreezeWaitMs = 250;

    // The windows around the board; each may be left empty.
    std::function<void()> hideStrip;
    std::function<void()> hidePanel;
    std::function<void(bool)> showToolbar;
    // Leaves Desktop mode for the tool drawn with before; a page is drawn
    // on, never clicked through.
    std::function<void()> leaveDesktop;
    std::function<void()> emptyPreviewUndo;
    // The colour dialog (the program's one); nothing when cancelled.
    std::function<std::optional<QColor>(const QColor&)> chooseColour;
    // The shell's "explore": opens a folder in the file manager.
    std::function<bool(const QUrl&)> openUrl;

signals:
    void frozenChanged(bool on);
    void drawOnceChanged(bool on);

private:
    // The question, unless it was switched off; true to go on.
    bool confirmClear();
    // Both layers empty and undo with them; a page stays a page (the frozen
    // desktop put back as it was frozen).
    void clearLayers();
    void leavePage();
    void captureFrozen();
    void leaveDesktopMode();

    TfBoard& board_;
    const notel::MainSettings& settings_;
    PreviewSink& preview_;
    QString pathA_;
    QImage frozen_;
    QTimer freezeTimer_;
};

} // namespace mirovex::annotate
