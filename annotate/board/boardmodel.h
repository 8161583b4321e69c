// What the board holds, without a window: the drawing and marker layers of
// its display, the current tool with the nine holders' colours and widths,
// page mode, and undo. Every write to a layer goes through drew(), which
// tells undo and collects the rectangle the window must show again.
#pragma once

#include "annotate/board/history.h"
#include "annotate/board/strokes.h"
#include "annotate/settings/toolholders.h"
#include "common/paint/rastercanvas.h"

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <optional>

class QPainter;

namespace mirovex::annotate {

// The current tool, as the toolbar numbers it.
enum ToolCode {
    FloodFillTool = 0,
    StampTool = 1,
    PenTool = 3,
    FreehandArrowTool = 4,
    SprayTool = 5,
    RectangleTool = 6,
    EllipseTool = 7,
    EraserTool = 8,
    LineTool = 10,
    ArrowTool = 11,
    SelectAreaTool = 12,
    MarkerTool = 13,
    TextTool = 14,
    DesktopTool = 15,
};

// The holder a tool takes its colour and width from; none for the tools
// with fixed or no values.
std::optional<int> holderOf(int tool);

enum class Layer { Drawing, Marker };

// The pen the eraser sets at a press, and the width it erases with.
inline constexpr int kEraserPressWidth = 24;
inline constexpr int kEraserWidth = 25;
// The selection's frame.
inline constexpr QRgb kSelectionRed = 0xFF0000;
inline constexpr int kSelectionWidth = 3;
// The marker layer's alpha over the desktop (of 255).
inline constexpr int kMarkerAlpha = 75;

class BoardModel {
public:
    explicit BoardModel(QSize size = QSize(1, 1));

    // A new display size: both layers start over in the key colour, undo
    // empties.
    void resize(QSize size);
    QSize size() const { return drawing_.size(); }

    QImage& layer(Layer l) { return l == Layer::Drawing ? drawing_ : marker_; }
    QImage& drawing() { return drawing_; }
    QImage& marker() { return marker_; }
    const QImage& drawing() const { return drawing_; }
    const QImage& marker() const { return marker_; }
    paint::RasterCanvas& canvas(Layer l);

    // Every write to a layer reports its rectangle here.
    void drew(Layer l, const QRect& area);
    void drewAll();
    // What changed since the last call; `whole` when the window must take
    // everything again (undo, clear, page mode).
    QRect takeDirty(bool* whole = nullptr);

    // The tool and its values.
    int tool() const { return tool_; }
    void setTool(int code) { tool_ = code; }
    notel::Holders& holders() { return holders_; }
    const notel::Holders& holders() const { return holders_; }
    // The current tool's width and colour (picture pixel); the fixed ones
    // for the eraser and the selection.
    int width() const;
    QRgb colour() const;
    int widthOf(int tool) const;
    QRgb colourOf(int tool) const;
    // The fill style of rectangle, ellipse and flood fill: the holder's when
    // one was chosen, else outline only for shapes and solid for the fill.
    paint::BrushStyle fillOf(int tool) const;

    bool curved = false;
    bool drawOnce = false;
    // Marker strokes drawn since the last clear: the eraser works that
    // layer too.
    bool markerUsed = false;

    // Page mode: the marker layer holds an opaque page under the drawing.
    bool pageMode() const { return pageMode_; }
    QRgb pageColour() const { return pageColour_; }
    // A blank page in `colour`, or `picture` (the frozen desktop) as the page.
    void openPage(QRgb colour, const QImage* picture = nullptr);
    void closePage();
    // The colour erasing leaves on a layer: the key, or on the page the
    // page's colour.
    QRgb eraseColour(Layer l) const;

    // Undo, both layers together.
    void pushSnapshot();
    bool undo();
    History& history() { return history_; }
    // Both layers in the key colour, undo emptied.
    void clearAll();

    // The seam for the spray's numbers.
    paint::Random random;

private:
    QImage drawing_;
    QImage marker_;
    paint::RasterCanvas drawingCanvas_;
    paint::RasterCanvas markerCanvas_;
    History history_;
    notel::Holders holders_;
    int tool_ = PenTool;
    bool pageMode_ = false;
    QRgb pageColour_ = 0xFFFFFF;
    QRect dirty_;
    bool dirtyWhole_ = false;
};

// A captured screen made fit to be a page: key-coloured pixels become the
// key's neighbour, so no part of a frozen desktop turns into a hole.
QImage frozenPage(QImage shot);

// The window's picture of both layers in `area`: the drawing layer where it
// is not the key colour, opaque; else the marker layer at `markerAlpha`;
// else nothing (alpha 0). `frame` is Format_ARGB32_Premultiplied of the
// layers' size.
void compose(QImage& frame, const QImage& drawing, const QImage& marker, const QRect& area, int markerAlpha);

// The pixels of `area` that are not the key colour in either layer, as runs
// per row.
QRegion paintedRegion(const QImage& drawing, const QImage& marker, const QRect& area);

// The zoom view's `area` (window pixels): the captured screen, each pixel
// `zoom.scale` times larger, nearest source pixel for each target pixel;
// only `area` is painted, and no scaled copy of the picture is made.
void paintZoomView(QPainter& p, const QImage& picture, const ZoomView& zoom, const QRect& area);

// The grid's lines over a picture of `size`: every `cell` pixels, not at 0.
QRegion gridRegion(QSize size, QSize cell);

} // namespace mirovex::annotate
