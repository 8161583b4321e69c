#include "annotate/board/tools.h"

#include "common/paint/floodfill.h"

#include <QPainter>

namespace mirovex::annotate {

using paint::Brush;
using paint::BrushStyle;
using paint::Pen;
using paint::PenMode;

namespace {

bool left(const PointerEvent& e) { return e.buttons & Qt::LeftButton; }
bool onlyLeft(const PointerEvent& e) { return e.buttons == Qt::LeftButton; }

int strokeWidth(int w, const PointerEvent& e) { return e.pressure ? pressureWidth(w, *e.pressure) : w; }

// Draws on the drawing layer and reports it.
QRect drawLine(BoardModel& m, Layer l, QPoint a, QPoint b, const Pen& pen)
{
    const QRect r = m.canvas(l).line(a, b, pen);
    m.drew(l, r);
    return r;
}

class NoStroke : public Tool {
public:
    void press(BoardModel&, ToolHost&, const PointerEvent&) override {}
    bool snapshotOnPress() const override { return false; }
};

// Pen and freehand arrow: straight segments while dragged; with "Curved
// Lines" the kept points become one smooth curve at release, drawn over the
// layer as it was at the press.
class FreehandStroke : public Tool {
public:
    explicit FreehandStroke(bool arrow) : arrow_(arrow) {}

    void press(BoardModel& m, ToolHost& host, const PointerEvent& e) override
    {
        host.setBoardCursor(arrow_ ? FreehandCursor : PenCursor);
        w_ = m.width();
        colour_ = m.colour();
        last_ = e.at;
        path_.clear();
        kept_ = {e.at};
        curved_ = m.curved;
        drawLine(m, Layer::Drawing, e.at, e.at, Pen{colour_, strokeWidth(w_, e), PenMode::Copy});
    }

    void move(BoardModel& m, ToolHost&, const PointerEvent& e) override
    {
        if (arrow_ ? !onlyLeft(e) : !(e.buttons & (Qt::LeftButton | Qt::RightButton)))
            return;
        if (arrow_)
            path_.push_back(e.at);
        drawLine(m, Layer::Drawing, last_, e.at, Pen{colour_, strokeWidth(w_, e), PenMode::Copy});
        last_ = e.at;
        if (curved_ && keepsCurvePoint(kept_.back(), e.at))
            kept_.push_back(e.at);
    }

    void release(BoardModel& m, ToolHost&, const PointerEvent& e) override
    {
        if (e.button != Qt::LeftButton)
            return;
        if (curved_) {
            // The straight segments give way to the curve: the layer as it
            // was at the press (its snapshot), then the curve with the
            // stroke's own width.
            m.drew(Layer::Drawing, m.history().drawing().restoreTop());
            const Pen pen{colour_, w_, PenMode::Copy};
            drawLine(m, Layer::Drawing, kept_.front(), kept_.front(), pen);
            const std::vector<QPoint> pts = padCurve(kept_, e.at);
            m.drew(Layer::Drawing, m.canvas(Layer::Drawing).polyBezier(QPolygon(QList<QPoint>(pts.begin(), pts.end())), pen));
        }
        if (arrow_) {
            path_ = lastTen(path_);
            // A quick flick may bring one move only: the head then points
            // from the press on.
            if (!path_.empty() && (path_.size() < 2 || path_.front() == path_.back()))
                path_.insert(path_.begin(), kept_.front());
            if (path_.size() >= 2 && path_.front() != path_.back()) {
                // Shapes finish with the band's width, w + 1.
                const Pen pen{colour_, w_ + 1, PenMode::Copy};
                for (const QPoint& end : freehandHeadEnds(path_, w_))
                    drawLine(m, Layer::Drawing, path_.back(), end, pen);
            }
        }
    }

    bool takesTablet() const override { return true; }
    bool endsWithoutButton() const override { return !arrow_; }

private:
    bool arrow_;
    bool curved_ = false;
    int w_ = 1;
    QRgb colour_ = 0;
    QPoint last_;
    std::vector<QPoint> path_;
    std::vector<QPoint> kept_;
};

class SprayStroke final : public Tool {
public:
    void press(BoardModel& m, ToolHost& host, const PointerEvent& e) override
    {
        host.setBoardCursor(SprayStartCursor);
        spray(m, e.at);
    }
    void move(BoardModel& m, ToolHost& host, const PointerEvent& e) override
    {
        host.setBoardCursor(SprayingCursor);
        if (left(e))
            spray(m, e.at);
    }

private:
    static void spray(BoardModel& m, QPoint at)
    {
        m.drew(Layer::Drawing, m.canvas(Layer::Drawing).pixels(sprayPixels(at, m.width(), m.random), m.colour()));
    }
};

// A marker segment on a page: each pixel under the pen becomes what shows
// there (the drawing, else the page under it) ANDed with the marker's
// colour, on the drawing layer. Like a highlighter on paper, a light marker
// leaves dark page content readable, and the page itself is never written.
QRect markOverPage(BoardModel& m, QPoint a, QPoint b, const Pen& pen)
{
    // Which pixels the pen covers: the segment drawn on a scratch of its
    // bounds, the same pixels a line on the layer would take.
    const int reach = pen.width + 2;
    const QRect bounds = QRect(a, b).normalized().adjusted(-reach, -reach, reach, reach);
    QImage cover(bounds.size(), QImage::Format_RGB32);
    cover.fill(Qt::white);
    const QRect drawn = paint::RasterCanvas(&cover)
                            .line(a - bounds.topLeft(), b - bounds.topLeft(), Pen{0xFF000000u, pen.width, PenMode::Copy})
                            .translated(bounds.topLeft())
                            .intersected(m.drawing().rect());
    const QRgb nearKey = toolPixel(kNearKeyColour) & 0xFFFFFFu;
    for (int y = drawn.top(); y <= drawn.bottom(); ++y) {
        const QRgb* c = reinterpret_cast<const QRgb*>(cover.constScanLine(y - bounds.top()));
        const QRgb* page = reinterpret_cast<const QRgb*>(m.marker().constScanLine(y));
        QRgb* d = reinterpret_cast<QRgb*>(m.drawing().scanLine(y));
        for (int x = drawn.left(); x <= drawn.right(); ++x) {
            if (c[x - bounds.left()] & 0xFFFFFFu)
                continue;
            const QRgb under = isKey(d[x]) ? page[x] : d[x];
            QRgb px = under & pen.colour & 0xFFFFFFu;
            // Never a hole in the page.
            if (px == kKeyRgb)
                px = nearKey;
            d[x] = 0xFF000000u | px;
        }
    }
    m.drew(Layer::Drawing, drawn);
    return drawn;
}

class MarkerStroke final : public Tool {
public:
    void press(BoardModel& m, ToolHost& host, const PointerEvent& e) override
    {
        m.markerUsed = true;
        // On a page the marker goes onto the drawing, over what shows.
        page_ = m.pageMode();
        host.setBoardCursor(page_ ? SprayStartCursor : MarkerCursor);
        w_ = m.width();
        colour_ = m.colour();
        last_ = e.at;
    }
    void move(BoardModel& m, ToolHost& host, const PointerEvent& e) override
    {
        if (!(e.buttons & (Qt::LeftButton | Qt::RightButton)))
            return;
        if (e.buttons & Qt::RightButton)
            host.setBoardCursor(MarkerCursor);
        if (page_) {
            markOverPage(m, last_, e.at, Pen{colour_, strokeWidth(w_, e), PenMode::Mask});
        } else {
            const Pen pen{colour_, strokeWidth(w_, e), PenMode::Copy};
            drawLine(m, Layer::Marker, last_, e.at, pen);
        }
        last_ = e.at;
    }
    bool takesTablet() const override { return true; }

private:
    bool page_ = false;
    int w_ = 1;
    QRgb colour_ = 0;
    QPoint last_;
};

class EraserStroke final : public Tool {
    // On a page the marker layer is the page (a frozen desktop, say) and
    // marker strokes are on the drawing: erasing there would paint over
    // the page.
    static bool erasesMarkerLayer(const BoardModel& m) { return m.markerUsed && !m.pageMode(); }

public:
    void press(BoardModel& m, ToolHost& host, const PointerEvent& e) override
    {
        host.setBoardCursor(EraserCursor);
        last_ = e.at;
        if (erasesMarkerLayer(m))
            drawLine(m, Layer::Marker, e.at, e.at, Pen{m.eraseColour(Layer::Marker), kEraserPressWidth, PenMode::Copy});
    }
    void move(BoardModel& m, ToolHost&, const PointerEvent& e) override
    {
        if (!(e.buttons & (Qt::LeftButton | Qt::RightButton)))
            return;
        drawLine(m, Layer::Drawing, last_, e.at, Pen{m.eraseColour(Layer::Drawing), kEraserWidth, PenMode::Copy});
        if (erasesMarkerLayer(m))
            drawLine(m, Layer::Marker, last_, e.at, Pen{m.eraseColour(Layer::Marker), kEraserWidth, PenMode::Copy});
        last_ = e.at;
    }
    bool endsWithoutButton() const override { return true; }

private:
    QPoint last_;
};

class FillStroke final : public Tool {
public:
    void press(BoardModel& m, ToolHost&, const PointerEvent& e) override
    {
        if (e.button != Qt::LeftButton)
            return;
        m.drew(Layer::Drawing, paint::floodFill(m.drawing(), e.at, Brush{m.colour(), m.fillOf(FloodFillTool)}));
    }
};

// Rectangle, ellipse, line and arrow: a band while dragged (exclusive-or,
// or its negation for black, so drawing it again takes it away), then the
// final shape.
class ShapeStroke final : public Tool {
public:
    explicit ShapeStroke(int code) : code_(code) {}

    void press(BoardModel& m, ToolHost&, const PointerEvent& e) override
    {
        p0_ = last_ = e.at;
        banded_ = false;
        // Shapes are drawn one pixel wider than the tool's width while the
        // button is held, and keep that width when finished.
        w_ = m.width() + 1;
        colour_ = m.colour();
        fill_ = m.fillOf(code_);
    }

    void move(BoardModel& m, ToolHost&, const PointerEvent& e) override
    {
        if (!onlyLeft(e))
            return;
        const PenMode band = (colour_ & 0xFFFFFFu) == 0 ? PenMode::NotXor : PenMode::Xor;
        if (banded_)
            shape(m, p0_, last_, band, false);
        last_ = e.at;
        shape(m, p0_, last_, band, false);
        banded_ = true;
    }

    void release(BoardModel& m, ToolHost&, const PointerEvent& e) override
    {
        if (e.button != Qt::LeftButton)
            return;
        // The last band goes before the final shape, so none of it stays.
        if (banded_) {
            const PenMode band = (colour_ & 0xFFFFFFu) == 0 ? PenMode::NotXor : PenMode::Xor;
            shape(m, p0_, last_, band, false);
            banded_ = false;
        }
        shape(m, p0_, e.at, PenMode::Copy, true);
    }

    // The shape from a to b; `final` adds the arrowhead.
    void shape(BoardModel& m, QPoint a, QPoint b, PenMode mode, bool final) const
    {
        paint::RasterCanvas& c = m.canvas(Layer::Drawing);
        const Pen pen{colour_, w_, mode};
        const Brush brush{colour_, fill_};
        QRect r;
        switch (code_) {
        case RectangleTool: r = c.rectangle(a, b, pen, brush); break;
        case EllipseTool: r = c.ellipse(a, b, pen, brush); break;
        case LineTool: r = c.line(a, b, pen); break;
        case ArrowTool:
            r = c.line(a, b, pen);
            if (final && a != b)
                for (const QPoint& end : arrowHeadEnds(a, b, w_ - 1))
                    r |= c.line(b, end, pen);
            break;
        default: break;
        }
        m.drew(Layer::Drawing, r);
    }

private:
    int code_;
    QPoint p0_, last_;
    bool banded_ = false;
    int w_ = 1;
    QRgb colour_ = 0;
    BrushStyle fill_ = BrushStyle::Clear;
};

class SelectStroke final : public Tool {
public:
    void press(BoardModel&, ToolHost& host, const PointerEvent& e) override
    {
        host.setBoardCursor(SelectCursor);
        active_ = false;
        if (e.button != Qt::LeftButton)
            return;
        if (host.capturesWholeScreen()) {
            host.captureWholeScreen();
            return;
        }
        p0_ = e.at;
        active_ = true;
    }
    void move(BoardModel&, ToolHost& host, const PointerEvent& e) override
    {
        if (active_ && left(e))
            host.selectionMoved(p0_, e.at);
    }
    void release(BoardModel&, ToolHost& host, const PointerEvent& e) override
    {
        if (!active_ || e.button != Qt::LeftButton)
            return;
        active_ = false;
        host.selectionReleased(p0_, e.at);
    }
    bool snapshotOnPress() const override { return false; }

private:
    QPoint p0_;
    bool active_ = false;
};

class TextStroke final : public Tool {
public:
    void press(BoardModel&, ToolHost& host, const PointerEvent& e) override { host.textRequested(e.at); }
    // The snapshot comes when a text is confirmed.
    bool snapshotOnPress() const override { return false; }
};

class StampStroke final : public Tool {
public:
    void press(BoardModel&, ToolHost& host, const PointerEvent& e) override
    {
        if (e.button == Qt::LeftButton)
            host.stampRequested(e.at);
    }
    // The board records undo only when a stamp is placed: a press the
    // re-arm refuses leaves no empty step.
    bool snapshotOnPress() const override { return false; }
};

} // namespace

int toolCursor(int tool)
{
    switch (tool) {
    case FloodFillTool: return FillCursor;
    // The Stamp becomes current once a stamp was chosen.
    case StampTool: return StampChosenCursor;
    case PenTool: return PenCursor;
    case FreehandArrowTool: return FreehandCursor;
    case SprayTool: return SprayStartCursor;
    case RectangleTool: return RectangleCursor;
    case EllipseTool: return EllipseCursor;
    case EraserTool: return EraserCursor;
    case LineTool: return LineCursor;
    case ArrowTool: return ArrowToolCursor;
    case SelectAreaTool: return SelectCursor;
    case MarkerTool: return MarkerCursor;
    case TextTool: return TextCursor;
    default: return ArrowCursor;
    }
}

std::unique_ptr<Tool> makeTool(int code)
{
    switch (code) {
    case FloodFillTool: return std::make_unique<FillStroke>();
    case StampTool: return std::make_unique<StampStroke>();
    case PenTool: return std::make_unique<FreehandStroke>(false);
    case FreehandArrowTool: return std::make_unique<FreehandStroke>(true);
    case SprayTool: return std::make_unique<SprayStroke>();
    case RectangleTool:
    case EllipseTool:
    case LineTool:
    case ArrowTool: return std::make_unique<ShapeStroke>(code);
    case EraserTool: return std::make_unique<EraserStroke>();
    case SelectAreaTool: return std::make_unique<SelectStroke>();
    case MarkerTool: return std::make_unique<MarkerStroke>();
    case TextTool: return std::make_unique<TextStroke>();
    default: return std::make_unique<NoStroke>();
    }
}

void BoardInput::setTool(int code)
{
    model_.setTool(code);
    tool_ = makeTool(code);
    tool_->readSettings(model_);
    drawing_ = false;
}

bool eraseStroke(BoardModel& model, QPoint at)
{
    if (!model.drawing().rect().contains(at))
        return false;
    const bool onDrawing = !isKey(model.drawing().pixel(at));
    // On a page the marker layer is the page and holds no strokes: a frozen
    // desktop's picture is never erased.
    const bool markerStroke = !model.pageMode() && !isKey(model.marker().pixel(at));
    if (!onDrawing && !markerStroke)
        return false;
    model.pushSnapshot();
    if (onDrawing)
        model.drew(Layer::Drawing, paint::floodFill(model.drawing(), at, Brush{model.eraseColour(Layer::Drawing), BrushStyle::Solid},
                                                    paint::Connectivity::Eight));
    if (markerStroke)
        model.drew(Layer::Marker, paint::floodFill(model.marker(), at, Brush{model.eraseColour(Layer::Marker), BrushStyle::Solid},
                                                   paint::Connectivity::Eight));
    return true;
}

void BoardInput::press(ToolHost& host, BoardHooks& hooks, const PointerEvent& e, QPoint global)
{
    if (blocked_)
        return;
    const int code = model_.tool();
    if (e.button == Qt::RightButton) {
        switch (code) {
        case EraserTool: eraseStroke(model_, e.at); return;
        case SelectAreaTool: hooks.selectionMenu(global); return;
        case StampTool: hooks.stampsWindow(); return;
        case TextTool: break;
        case DesktopTool: return;
        default: hooks.rightClick(global); return;
        }
    } else if (e.button == Qt::LeftButton) {
        hooks.leftPressed();
    } else {
        return;
    }
    // "Draw Once": only the newest drawing stays.
    if (model_.drawOnce && code != SelectAreaTool)
        model_.undo();
    if (tool_->snapshotOnPress())
        model_.pushSnapshot();
    drawing_ = true;
    tool_->press(model_, host, e);
}

void BoardInput::move(ToolHost& host, const PointerEvent& e)
{
    if (!drawing_ || blocked_)
        return;
    if (tool_->endsWithoutButton() && !(e.buttons & (Qt::LeftButton | Qt::RightButton))) {
        drawing_ = false;
        return;
    }
    tool_->move(model_, host, e);
}

void BoardInput::release(ToolHost& host, const PointerEvent& e)
{
    if (!drawing_)
        return;
    tool_->release(model_, host, e);
    drawing_ = false;
}

void stampText(BoardModel& model, QPoint at, const TextStamp& s)
{
    if (s.label.isNull())
        return;
    QImage& layer = model.drawing();
    if (s.frame) {
        const int f = std::max(1, s.frameWidth - 2);
        const QPoint a(at.x() - f, at.y() - f);
        const QPoint b(at.x() + s.label.width() + f, at.y() + s.label.height() + f);
        const Brush brush{s.background, s.transparent ? BrushStyle::Clear : BrushStyle::Solid};
        model.drew(Layer::Drawing, model.canvas(Layer::Drawing).rectangle(a, b, Pen{toolPixel(storedColour(s.frameColour)), f, PenMode::Copy}, brush));
    }
    const QImage label = s.label.convertToFormat(QImage::Format_RGB32);
    const QRect target = QRect(at, label.size()).intersected(layer.rect());
    const QRgb skip = s.background & 0xFFFFFFu;
    for (int y = target.top(); y <= target.bottom(); ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(label.constScanLine(y - at.y()));
        QRgb* dst = reinterpret_cast<QRgb*>(layer.scanLine(y));
        for (int x = target.left(); x <= target.right(); ++x) {
            QRgb px = src[x - at.x()] & 0xFFFFFFu;
            if (s.transparent && px == skip)
                continue;
            if (px == kKeyRgb)
                px = toolPixel(kNearKeyColour);
            dst[x] = 0xFF000000u | px;
        }
    }
    model.drew(Layer::Drawing, target);
}

} // namespace mirovex::annotate
