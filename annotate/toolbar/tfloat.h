// The floating toolbar (`TFloat`): the grip and a column of 30 x 30 buttons
// in one radio group, each tool's icon in its colour, over the board and
// kept above it. In the minimal layout the drawing tools live in the strip
// (`TfMinimal`) beside it. The toolbar moves by our own move(), never
// further than -13, with the strip and the tool panel following.
#pragma once

#include "annotate/toolbar/toolbarlogic.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>

class QButtonGroup;
class QMenu;
class QLabel;
class QAction;

namespace mirovex::notel {
struct MainSettings;
class Model;
enum class Aspect;
}

namespace mirovex::annotate {

class TfBoard;

// A flat button of the toolbar's look: the outline shows while the pointer
// is over it; pressed, it is filled and its icon moves 1 pixel.
class BarButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit BarButton(QWidget* parent = nullptr);
    void setPanelColour(QRgb rgb) { panel_ = rgb; update(); }
    void setGlyph(const QImage& glyph) { glyph_ = glyph; update(); }
    const QImage& glyph() const { return glyph_; }

signals:
    void rightClicked(bool alt);
    void entered();
    void left();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage glyph_;
    QRgb panel_ = 0xFFFFFF;
    bool hover_ = false;
};

// The strip of drawing tools in the minimal layout.
class TfMinimal : public QWidget {
    Q_OBJECT
public:
    TfMinimal();
    void setPanelColour(QRgb rgb);

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QRgb panel_ = 0xFFFFFF;
};

class TFloat : public QWidget {
    Q_OBJECT
public:
    TFloat(TfBoard& board, notel::Model& settings);
    ~TFloat() override;

    QPoint framePos() const;
    void moveToFrame(QPoint p);
    void allowClose() { closeAllowed_ = true; }

    // Layout from the "Vidno" keys and "Minimalistic"; colours from the
    // theme; every icon painted again.
    void rebuild(const notel::Buttons& vidno);
    void rebuild();
    void recolourIcons();

    // A button's click, as the presenter makes it (`alt`: Alt held).
    void clickButton(bar::Button b, bool alt = false);
    // The tool chosen by its code (menus, hotkeys, tests): the same steps.
    void selectTool(int code);
    // Out of Desktop mode, back to the tool drawn with before; nothing
    // when not in it.
    void leaveDesktop();
    int currentTool() const;
    bar::Button currentDrawingButton() const { return stripCurrent_; }

    BarButton* button(bar::Button b) const { return buttons_[b]; }
    TfMinimal& strip() { return *strip_; }
    void showStrip();
    // The top of a button in the column (-1 when it is not there).
    int buttonTop(bar::Button b) const { return tops_[b]; }
    // The settings window is open: the column waits.
    void setColumnEnabled(bool on);

    // Hooks the windows around the toolbar fill in.
    // The tool panel: toggled beside the toolbar at a vertical offset,
    // hidden, moved along with the toolbar, and opened at its stored place.
    std::function<void(int offset)> togglePanel;
    std::function<void()> hidePanel;
    std::function<void()> panelFollow;
    std::function<void()> panelAtStoredPlace;
    std::function<bool()> panelShown;
    // The toolbar menu ("Settings"), beside the button; a later menu may
    // replace it.
    std::function<void(QPoint global)> settingsMenu;
    // Select Area clicked while current: the selection menu.
    std::function<void(QPoint global)> selectionMenu;
    // The Stamps window, the text dialog, Clear All, undo.
    std::function<void()> stampsWindow;
    std::function<void()> textDialog;
    std::function<void()> clearAll;
    // Undo and Draw Once through the board's commands (zoom reset, the
    // snapshot Draw Once starts from); without them, the board's own.
    std::function<void()> undo;
    std::function<void(bool on)> drawOnce;
    // The tool changed (the panel shows its values).
    std::function<void(int tool)> toolChanged;
    // The top-left corner shows the toolbar; it also starts the board.
    std::function<void()> cornerStart;
    // Puts the toolbar and the strip back at their place in the program's
    // order of windows: above other programs' windows, under the windows
    // the presenter opened from them. Without it they go on top.
    std::function<void()> restack;

    // Auto-hide (`Timer2`) and roll-out (`Timer1`). Tests run the clock
    // faster: every interval is divided by the scale.
    static void setTimeScale(double scale);
    void startAutoHide();
    const bar::AutoHide& autoHide() const { return autoHide_; }
    bool collapsed() const { return collapsed_; }
    // Put away to the tray (or the tray button), as against collapsed or
    // faded by auto-hide, or hidden for a moment while the screen is read:
    // those still count as shown.
    bool isPutAway() const { return away_; }
    // "On Mouse Down": a left press on the board.
    void pressedOnBoard();
    // Opaque, counter full, shown whole (the board's double click, start).
    void showFully();
    // Shown at board start: with "Smooth Dropdown ToolBar" it comes cut to
    // 32 pixels and unrolls to its full height.
    void showUnrolling();
    bool unrolling() const { return rollTimer_.isActive(); }
    // Put away: hidden, not collapsed, the timers stopped.
    void putAway();
    // The auto-hide modes of the toolbar menu; switching one on shows the
    // notice unless it was suppressed.
    void setAutoHideMode(int mode, bool on);
    enum AutoHideMode { AfterSeconds, UntilFocus, OnMouseDown };
    // The notice that a mode was switched on, unless the presenter chose
    // never to see it again.
    void autoHideNotice();

    // The picture a tool's icon starts from, and the paint it wears now.
    static QImage toolPicture(bar::Button b);
    QImage iconFor(bar::Button b) const;
    QRgb panelColour() const { return panel_; }
    // The toolbar menu as it is so far ("Settings", "Auto Hide Toolbar",
    // "Minimize to Tray", "Close Vidizizu").
    QMenu* ownMenu() const;

signals:
    // "Minimize to Tray" in the toolbar's own menu.
    void putAwayRequested();
    // A click on the grip without moving it.
    void gripClicked();
    void closeRequested();
    void settingsRequested();
    void moved();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void placeButtons();
    void chooseDrawingTool(bar::Button b, bool alt);
    void toggleDesktop();
    void rightClick(bar::Button b, bool alt);
    void hoverEntered(bar::Button b);
    void autoHideTick();
    void rollOutTick();
    void rollStep();
    void applyAlpha();
    void toFront();
    QRect monitorRect() const;
    void follow(notel::Aspect aspect);

    TfBoard& board_;
    notel::Model& model_;
    const notel::MainSettings& settings_;
    notel::Buttons vidno_{};
    std::array<BarButton*, bar::ButtonCount> buttons_{};
    std::array<int, bar::ButtonCount> tops_{};
    BarButton* fake_ = nullptr;
    QButtonGroup* group_ = nullptr;
    TfMinimal* strip_ = nullptr;
    QLabel* grip_ = nullptr;
    QWidget* stripMark_ = nullptr;
    QMenu* menu_ = nullptr;
    bar::Button stripCurrent_ = bar::Pen;
    int lastDrawingTool_ = 3;
    QRgb panel_ = 0xFFFFFF;
    QTimer keepAbove_;
    QTimer hoverTimer_; // `TimerMenu`
    QElapsedTimer hoverSince_;
    QTimer timer1_; // roll-out
    QTimer timer2_; // auto-hide
    QTimer rollTimer_;
    bar::AutoHide autoHide_;
    bool collapsed_ = false;
    bool away_ = true;
    int fullHeight_ = 0;
    std::array<QAction*, 3> modeActions_{};
    QPoint pressGlobal_;
    QPoint pressPos_;
    bool pressed_ = false;
    bool dragged_ = false;
    bool closeAllowed_ = false;
};

} // namespace mirovex::annotate
