// The board's tools, each a small class behind one interface, chosen from a
// table by tool code; and the pointer rules every tool shares (right click,
// "Draw Once", the snapshot on a press, the drawing flag), kept apart from
// any window so they run the same for a mouse, a tablet and the tests.
#pragma once

#include "annotate/board/boardmodel.h"

#include <QPoint>

#include <memory>
#include <optional>

class QPainter;

namespace mirovex::annotate {

struct PointerEvent {
    QPoint at;                                  // layer pixels
    Qt::MouseButton button = Qt::LeftButton;    // the button pressed or released
    Qt::MouseButtons buttons = Qt::LeftButton;  // held during a move
    std::optional<double> pressure;             // 0 ... 1, from a tablet
};

// The named cursors the board shows.
enum BoardCursor { ArrowCursor = 0, FillCursor = 1, DropperCursor = 2, EraserCursor = 3, PenCursor = 5,
                   SprayStartCursor = 6, SelectCursor = 11, MarkerCursor = 13, FreehandCursor = 22,
                   StampChosenCursor = 23, ArrowToolCursor = 24, TextCursor = 25, LineCursor = 26,
                   RectangleCursor = 27, EllipseCursor = 28, SprayingCursor = 29 };

// The cursor the board shows over it while `tool` is current, between
// presses (a press may show another until its release).
int toolCursor(int tool);

// What a tool asks of the window it draws in.
class ToolHost {
public:
    virtual ~ToolHost() = default;
    virtual void setBoardCursor(int /*id*/) {}
    // The selection from its press point to the pointer, while dragged and
    // when released.
    virtual void selectionMoved(QPoint /*press*/, QPoint /*pointer*/) {}
    virtual void selectionReleased(QPoint /*press*/, QPoint /*release*/) {}
    // "Capture the Entire Screen": a press captures at once.
    virtual bool capturesWholeScreen() const { return false; }
    virtual void captureWholeScreen() {}
    // The text dialog for a label at `at`.
    virtual void textRequested(QPoint /*at*/) {}
    // A stamp with its bottom-left corner at `at`.
    virtual void stampRequested(QPoint /*at*/) {}
};

class Tool {
public:
    virtual ~Tool() = default;
    // The tool's values are read from the model at each press; a tool that
    // keeps more reads it here when it becomes current.
    virtual void readSettings(const BoardModel& /*model*/) {}
    virtual void press(BoardModel& model, ToolHost& host, const PointerEvent& e) = 0;
    virtual void move(BoardModel& /*model*/, ToolHost& /*host*/, const PointerEvent& /*e*/) {}
    virtual void release(BoardModel& /*model*/, ToolHost& /*host*/, const PointerEvent& /*e*/) {}
    // What the tool shows over the layers without being on them.
    virtual void paintOverlay(QPainter& /*p*/, const QRect& /*area*/) const {}
    // A press records the layers for undo first.
    virtual bool snapshotOnPress() const { return true; }
    // Tablet strokes draw with the pen's pressure.
    virtual bool takesTablet() const { return false; }
    // A move with no button held ends the stroke.
    virtual bool endsWithoutButton() const { return false; }
};

// The tool for a code; codes no button sets give a tool that does nothing.
std::unique_ptr<Tool> makeTool(int code);

// What a right click does with each tool besides the eraser's.
class BoardHooks {
public:
    virtual ~BoardHooks() = default;
    // Any tool but Eraser, Select Area, Stamp and Text: the tool panel and
    // the toolbar come to the pointer (root coordinates).
    virtual void rightClick(QPoint /*global*/) {}
    // Select Area: the selection menu at the pointer.
    virtual void selectionMenu(QPoint /*global*/) {}
    // Stamp: the Stamps window.
    virtual void stampsWindow() {}
    // A double click: the toolbar opaque and in front.
    virtual void toolbarToFront() {}
    // A left press (the auto-hide "On Mouse Down").
    virtual void leftPressed() {}
    // The toolbar out of the picture while the screen is captured, and back.
    virtual void captureStarts() {}
    virtual void captureEnds() {}
    // Windows shown over the board (the cut-out frame) must not cover the
    // toolbar.
    virtual void keepToolbarAbove() {}
};

// The shared pointer rules. One per board.
class BoardInput {
public:
    explicit BoardInput(BoardModel& model) : model_(model) { setTool(model.tool()); }

    void setTool(int code);
    Tool& tool() { return *tool_; }
    // Presses are ignored while zoomed or while a text label waits.
    void setBlocked(bool blocked) { blocked_ = blocked; }
    bool drawing() const { return drawing_; }

    // `global` only serves the right-click hooks.
    void press(ToolHost& host, BoardHooks& hooks, const PointerEvent& e, QPoint global = {});
    void move(ToolHost& host, const PointerEvent& e);
    void release(ToolHost& host, const PointerEvent& e);
    void undo() { model_.undo(); }

private:
    BoardModel& model_;
    std::unique_ptr<Tool> tool_;
    bool drawing_ = false;
    bool blocked_ = false;
};

// A right click with the eraser: the connected stroke under `at` goes in one
// step (eight-connected, so thin diagonals go whole), on both layers; false
// when nothing was there.
bool eraseStroke(BoardModel& model, QPoint at);

// The text label stamped onto the drawing layer at `at`: `label` is its
// picture; `transparent` leaves out its background (`background`) pixels;
// a frame of `frameWidth` − 2 pixels in `frameColour` around it when
// `frame`.
struct TextStamp {
    QImage label;
    QRgb background = 0xFFFFFF;
    bool transparent = false;
    bool frame = false;
    int frameWidth = 10;
    QRgb frameColour = 0;
};
void stampText(BoardModel& model, QPoint at, const TextStamp& stamp);

} // namespace mirovex::annotate
