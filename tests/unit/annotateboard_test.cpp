// The annotation board without a window: geometry of its marks, the tools on
// the layers, undo, and the see-through picture and outline made of them.
#include "annotate/board/boardmodel.h"
#include "annotate/board/history.h"
#include "annotate/board/strokes.h"
#include "annotate/board/tools.h"
#include "common/paint/floodfill.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

using namespace mirovex;
using namespace mirovex::annotate;

namespace {

// Hands out a fixed list of numbers in turn.
paint::Random sequence(std::vector<double> values)
{
    auto state = std::make_shared<std::pair<std::vector<double>, std::size_t>>(std::move(values), 0);
    return [state] {
        const double v = state->first[state->second % state->first.size()];
        ++state->second;
        return v;
    };
}

int countNotKey(const QImage& img, const QRect& r = {})
{
    const QRect a = r.isNull() ? img.rect() : r;
    int n = 0;
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x)
            n += !isKey(img.pixel(x, y));
    return n;
}

struct Host : ToolHost {
    QPoint selPress, selRelease;
    int selections = 0;
    int texts = 0;
    void selectionReleased(QPoint p, QPoint r) override
    {
        selPress = p;
        selRelease = r;
        ++selections;
    }
    void textRequested(QPoint) override { ++texts; }
};

struct Hooks : BoardHooks {
    int right = 0, menu = 0, stamps = 0;
    void rightClick(QPoint) override { ++right; }
    void selectionMenu(QPoint) override { ++menu; }
    void stampsWindow() override { ++stamps; }
};

// Drives a stroke as the window would: press, moves, release.
void stroke(BoardInput& in, Host& host, Hooks& hooks, std::vector<QPoint> pts, Qt::MouseButton b = Qt::LeftButton)
{
    in.press(host, hooks, PointerEvent{pts.front(), b, b, std::nullopt});
    for (std::size_t i = 1; i < pts.size(); ++i)
        in.move(host, PointerEvent{pts[i], Qt::NoButton, b, std::nullopt});
    in.release(host, PointerEvent{pts.back(), b, Qt::NoButton, std::nullopt});
}

void setHolder(BoardModel& m, int tool, int width, std::uint32_t colour, std::optional<char> fill = {})
{
    auto& h = m.holders()[std::size_t(*holderOf(tool))];
    h.width = width;
    h.colour = colour;
    h.fill = fill;
}

} // namespace

TEST(AnnotateStrokes, ArrowHeads)
{
    struct Case {
        QPoint from, tip;
        int w;
        QPoint a, b;
    };
    // Width 3 to the right: strokes of 12 at ±30°, 189.6 rounds to 190.
    const Case cases[] = {
        {{100, 100}, {200, 100}, 3, {190, 94}, {190, 106}},
        {{100, 100}, {100, 200}, 3, {106, 190}, {94, 190}},
        {{200, 100}, {100, 100}, 1, {103, 102}, {103, 98}},
    };
    for (const Case& c : cases) {
        const HeadEnds e = arrowHeadEnds(c.from, c.tip, c.w);
        EXPECT_EQ(e[0], c.a) << c.from.x() << "," << c.from.y();
        EXPECT_EQ(e[1], c.b);
    }
}

TEST(AnnotateStrokes, FreehandHeadFollowsTheLastTenPoints)
{
    // The stroke first runs right, then its last ten points go straight up:
    // the head opens downwards (both ends below the tip).
    std::vector<QPoint> path;
    for (int i = 0; i < 30; ++i)
        path.emplace_back(100 + i * 5, 300);
    for (int i = 1; i <= 10; ++i)
        path.emplace_back(245, 300 - i * 8);
    const std::vector<QPoint> last = lastTen(path);
    ASSERT_EQ(last.size(), 10u);
    EXPECT_EQ(last.front(), QPoint(245, 292));
    const HeadEnds e = freehandHeadEnds(last, 4);
    const QPoint tip = last.back();
    for (const QPoint& end : e) {
        EXPECT_GT(end.y(), tip.y());
        // 5w long at 25° either side of the vertical.
        EXPECT_NEAR(std::hypot(end.x() - tip.x(), end.y() - tip.y()), 20.0, 1.0);
    }
    EXPECT_LT(e[0].x() - tip.x(), 0);
    EXPECT_GT(e[1].x() - tip.x(), 0);
    EXPECT_EQ(lastTen({{1, 1}, {2, 2}}).size(), 2u);
}

TEST(AnnotateStrokes, CurvePaddingAndKeptPoints)
{
    struct Case {
        int kept;
        std::size_t padded;
    };
    for (const Case c : {Case{1, 4}, Case{2, 4}, Case{3, 7}, Case{4, 7}, Case{5, 7}, Case{6, 10}}) {
        std::vector<QPoint> pts;
        for (int i = 0; i < c.kept; ++i)
            pts.emplace_back(i * 10, 0);
        const auto out = padCurve(pts, {99, 9});
        EXPECT_EQ(out.size(), c.padded) << c.kept;
        EXPECT_EQ(out[out.size() - 1], QPoint(99, 9));
        EXPECT_EQ(out[out.size() - 2], QPoint(99, 9));
    }
    EXPECT_FALSE(keepsCurvePoint({10, 10}, {16, 16}));
    EXPECT_TRUE(keepsCurvePoint({10, 10}, {17, 10}));
    EXPECT_TRUE(keepsCurvePoint({10, 10}, {10, 3}));
}

TEST(AnnotateStrokes, SprayCountRadiusAndEdges)
{
    // Distances are w·v before rounding; with v < 1 every point lies within
    // w of the centre, give or take the rounding.
    std::vector<double> numbers;
    for (int i = 0; i < 400; ++i)
        numbers.push_back(std::fmod(i * 0.6180339887, 1.0));
    const auto pts = sprayPixels({500, 500}, 18, sequence(numbers));
    ASSERT_EQ(pts.size(), 181u);
    for (const QPoint& p : pts)
        EXPECT_LE(std::hypot(p.x() - 500, p.y() - 500), 18.0 + 0.71);
    EXPECT_EQ(sprayPixels({7, 8}, 0, sequence({0.5})), std::vector<QPoint>{QPoint(7, 8)});

    // At the corner of the layer the points outside are left out.
    BoardModel m(QSize(50, 50));
    m.random = sequence(numbers);
    setHolder(m, SprayTool, 10, 255);
    BoardInput in(m);
    in.setTool(SprayTool);
    Host host;
    Hooks hooks;
    stroke(in, host, hooks, {{0, 0}});
    const int painted = countNotKey(m.drawing());
    EXPECT_GT(painted, 0);
    EXPECT_LT(painted, 101);
}

TEST(AnnotateStrokes, PressureWidths)
{
    struct Case {
        int w;
        double p;
        int width;
    };
    const Case cases[] = {{8, 0.5, 8}, {8, 1.0, 16}, {8, 0.0, 1}, {8, 0.01, 1}, {8, 1.7, 16}, {1, 0.3, 1}, {5, 0.25, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(pressureWidth(c.w, c.p), c.width) << c.w << " " << c.p;
}

TEST(AnnotateStrokes, ZoomLevelsAndOffsets)
{
    EXPECT_DOUBLE_EQ(wheelZoom(10.0, false), 10.0);
    EXPECT_DOUBLE_EQ(wheelZoom(10.0, true), 10.5);
    EXPECT_DOUBLE_EQ(wheelZoom(1000.0, true), 1000.5);
    EXPECT_DOUBLE_EQ(wheelZoom(1000.5, true), 1000.5);
    EXPECT_DOUBLE_EQ(wheelZoom(11.0, false), 10.5);
    struct Case {
        double level;
        QPoint at;
        double scale;
        int dx, dy;
    };
    // Halves round up: level 12.5 is 13, offsets -0.5 go to 0 and so on.
    const Case cases[] = {{20.0, {100, 50}, 2.0, -100, -50},
                          {12.5, {10, 5}, 1.3, -3, -1},
                          {11.0, {5, 15}, 1.1, 0, -1},
                          {1000.0, {1, 0}, 100.0, -99, 0}};
    for (const Case& c : cases) {
        const ZoomView z = zoomAt(c.level, c.at);
        EXPECT_DOUBLE_EQ(z.scale, c.scale);
        EXPECT_EQ(z.dx, c.dx) << c.level;
        EXPECT_EQ(z.dy, c.dy) << c.level;
    }
}

TEST(AnnotateStrokes, SelectionsAndPrintPlace)
{
    EXPECT_EQ(selectionRect({300, 200}, {100, 50}), selectionRect({100, 50}, {300, 200}));
    EXPECT_EQ(selectionCrop(selectionRect({100, 50}, {300, 200})), QRect(103, 53, 195, 145));
    // Under 6 pixels either way there is nothing to keep.
    EXPECT_TRUE(selectionCrop(QRect(0, 0, 5, 100)).isEmpty());
    EXPECT_TRUE(selectionCrop(QRect(0, 0, 100, 5)).isEmpty());
    EXPECT_EQ(selectionCrop(QRect(0, 0, 6, 6)), QRect(3, 3, 1, 1));

    const PrintPlace p = printPlace({2000, 1000}, {4800, 6600});
    EXPECT_DOUBLE_EQ(p.scale, 2.4);
    EXPECT_EQ(p.target, QRect(0, 2100, 4800, 2400));
    EXPECT_TRUE(printPlace({0, 10}, {100, 100}).target.isEmpty());

    QString ratio;
    EXPECT_EQ(selectionReadout({10, 20}, {10, 50}, QString(), &ratio), QStringLiteral(" (10,20  :  10,50) (0 x 30 Pixels ,  "));
    EXPECT_TRUE(ratio.isEmpty());
    EXPECT_EQ(selectionReadout({10, 20}, {50, 40}, QString(), &ratio),
              QStringLiteral(" (10,20  :  50,40) (40 x 20 Pixels , 2.00) "));
}

TEST(AnnotateStrokes, ToolbarComesToARightClick)
{
    const QRect board(1920, 0, 1280, 720);
    const QSize bar(120, 32);
    struct Case {
        QPoint pointer, at;
    };
    const Case cases[] = {
        {{1930, 100}, {1950, 100}},  // near the left edge: to the right
        {{1959, 100}, {1979, 100}},
        {{1960, 100}, {1910, 100}},  // else 50 to the left
        {{2500, 360}, {2450, 360}},  // the upper half: at its height
        {{2500, 361}, {2450, 329}},  // the lower half: above it
    };
    for (const Case& c : cases)
        EXPECT_EQ(toolbarAtPointer(c.pointer, board, bar), c.at) << c.pointer.x() << "," << c.pointer.y();
}

TEST(AnnotateStrokes, QuickSaveNames)
{
    EXPECT_EQ(quickSaveName(QStringLiteral("/p/"), QStringLiteral("Image"), 7, 1), QStringLiteral("/p/Image7.png"));
    EXPECT_EQ(quickSaveName(QStringLiteral("/p/"), QStringLiteral("../x"), 3, 0), QStringLiteral("/p/Image3.jpg"));
    EXPECT_EQ(quickSaveName(QStringLiteral("/p/"), QStringLiteral("Shot"), 12, 2), QStringLiteral("/p/Shot12.bmp"));
}

TEST(AnnotateStrokes, ToolColoursNeverTheKey)
{
    EXPECT_EQ(toolPixel(255), qRgb(255, 0, 0));
    EXPECT_EQ(toolPixel(kKeyColour) & 0xFFFFFF, 0x484849u);
    EXPECT_FALSE(isKey(toolPixel(kKeyColour)));
    EXPECT_EQ(storedColour(qRgb(1, 2, 3)), 0x030201u);

    BoardModel m(QSize(100, 100));
    setHolder(m, PenTool, 4, kKeyColour);
    BoardInput in(m);
    Host host;
    Hooks hooks;
    stroke(in, host, hooks, {{10, 10}, {60, 10}});
    EXPECT_EQ(m.drawing().pixel(30, 10) & 0xFFFFFF, 0x484849u);
}

TEST(AnnotateTools, ShapesOnTheLayer)
{
    // A rectangle of width 2 is drawn with w + 1: its outline is 3 pixels.
    BoardModel m(QSize(200, 200));
    setHolder(m, RectangleTool, 2, 255);
    BoardInput in(m);
    in.setTool(RectangleTool);
    Host host;
    Hooks hooks;
    stroke(in, host, hooks, {{50, 50}, {70, 90}, {150, 120}});
    int run = 0;
    for (int x = 40; x < 100 && run == 0; ++x)
        if (!isKey(m.drawing().pixel(x, 100)))
            for (int k = x; !isKey(m.drawing().pixel(k, 100)); ++k)
                ++run;
    EXPECT_EQ(run, 3);
    // Nothing of the first band stays (it ran to 70, 90).
    EXPECT_TRUE(isKey(m.drawing().pixel(70, 70)));
    EXPECT_TRUE(isKey(m.drawing().pixel(100, 90)));
    EXPECT_TRUE(isKey(m.drawing().pixel(100, 85)));

    // The arrow ends in two head strokes.
    BoardModel a(QSize(300, 200));
    setHolder(a, ArrowTool, 3, 0xFF0000);
    BoardInput ain(a);
    ain.setTool(ArrowTool);
    stroke(ain, host, hooks, {{100, 100}, {150, 100}, {200, 100}});
    EXPECT_FALSE(isKey(a.drawing().pixel(190, 94)));
    EXPECT_FALSE(isKey(a.drawing().pixel(190, 106)));
    EXPECT_TRUE(isKey(a.drawing().pixel(190, 88)));
}

TEST(AnnotateTools, FreehandArrowEndsInAHead)
{
    BoardModel m(QSize(300, 200));
    setHolder(m, FreehandArrowTool, 3, 0xFF);
    BoardInput in(m);
    in.setTool(FreehandArrowTool);
    Host host;
    Hooks hooks;
    stroke(in, host, hooks, {{20, 100}, {100, 100}, {200, 100}, {250, 100}});
    // Strokes of 15 at 25° back from the tip (250, 100).
    const HeadEnds e = freehandHeadEnds({{100, 100}, {200, 100}, {250, 100}}, 3);
    EXPECT_EQ(e[0], QPoint(236, 94));
    for (const QPoint& p : e)
        EXPECT_FALSE(isKey(m.drawing().pixel(p))) << p.x() << "," << p.y();

    // One move only (a quick flick): the head points from the press on.
    BoardModel f(QSize(300, 200));
    setHolder(f, FreehandArrowTool, 3, 0xFF);
    BoardInput fin(f);
    fin.setTool(FreehandArrowTool);
    stroke(fin, host, hooks, {{20, 100}, {250, 100}});
    for (const QPoint& p : e)
        EXPECT_FALSE(isKey(f.drawing().pixel(p))) << p.x() << "," << p.y();
}

TEST(AnnotateTools, BandsDrawnTwiceLeaveTheLayerAsItWas)
{
    for (const std::uint32_t colour : {0u, 255u, 0xFFFFFFu}) {
        BoardModel m(QSize(120, 120));
        // Something under the band.
        m.drawing().setPixel(40, 40, qRgb(1, 2, 3));
        setHolder(m, EllipseTool, 5, colour, '7');
        BoardInput in(m);
        in.setTool(EllipseTool);
        Host host;
        Hooks hooks;
        const QImage before = m.drawing().copy();
        in.press(host, hooks, PointerEvent{{10, 10}, Qt::LeftButton, Qt::LeftButton, {}});
        in.move(host, PointerEvent{{90, 80}, Qt::NoButton, Qt::LeftButton, {}});
        EXPECT_NE(m.drawing(), before);
        in.move(host, PointerEvent{{60, 100}, Qt::NoButton, Qt::LeftButton, {}});
        // Drawn again where it is: gone, byte for byte.
        paint::RasterCanvas c(&m.drawing());
        const paint::PenMode mode = colour == 0 ? paint::PenMode::NotXor : paint::PenMode::Xor;
        c.ellipse({10, 10}, {60, 100}, paint::Pen{toolPixel(colour), 6, mode},
                  paint::Brush{toolPixel(colour), paint::BrushStyle::DiagCross});
        EXPECT_EQ(m.drawing(), before) << colour;
    }
}

TEST(AnnotateTools, FloodFillStylesAndConnectivity)
{
    // A closed 1-pixel square and a diagonal; fill inside with each style:
    // hatch gaps keep the old pixels, the outside stays.
    for (int style = 0; style < 8; ++style) {
        BoardModel m(QSize(64, 64));
        paint::RasterCanvas c(&m.drawing());
        c.rectangle({8, 8}, {40, 40}, paint::Pen{0, 1}, paint::Brush{0, paint::BrushStyle::Clear});
        setHolder(m, FloodFillTool, 1, 255, char('0' + style));
        BoardInput in(m);
        in.setTool(FloodFillTool);
        Host host;
        Hooks hooks;
        stroke(in, host, hooks, {{20, 20}});
        const int inside = countNotKey(m.drawing(), QRect(9, 9, 30, 30));
        const int outside = countNotKey(m.drawing()) - countNotKey(m.drawing(), QRect(8, 8, 32, 32));
        EXPECT_EQ(outside, 0) << style;
        switch (paint::BrushStyle(style)) {
        case paint::BrushStyle::Solid: EXPECT_EQ(inside, 30 * 30); break;
        case paint::BrushStyle::Clear: EXPECT_EQ(inside, 0); break;
        default: EXPECT_GT(inside, 0); EXPECT_LT(inside, 30 * 30 / 2);
        }
    }
    // Forward diagonal runs "\": (x − y) a multiple of 8.
    EXPECT_TRUE(paint::brushCovers(paint::BrushStyle::FDiagonal, 10, 10));
    EXPECT_TRUE(paint::brushCovers(paint::BrushStyle::FDiagonal, 11, 11));
    EXPECT_FALSE(paint::brushCovers(paint::BrushStyle::FDiagonal, 11, 9));

    // A fill in the area's own colour ends, changing nothing.
    BoardModel same(QSize(64, 64));
    setHolder(same, FloodFillTool, 1, kKeyColour);
    // (The key colour draws its neighbour, so use a painted area.)
    same.drawing().fill(qRgb(0, 0, 255));
    setHolder(same, FloodFillTool, 1, 0xFF0000);
    BoardInput sin(same);
    sin.setTool(FloodFillTool);
    Host host;
    Hooks hooks;
    const QImage before = same.drawing().copy();
    stroke(sin, host, hooks, {{5, 5}});
    EXPECT_EQ(same.drawing(), before);

    // Four-connected: a diagonal of single pixels is a wall for the fill;
    // eight-connected takes it whole.
    QImage diag(32, 32, QImage::Format_RGB32);
    diag.fill(QColor::fromRgb(kKeyRgb));
    for (int i = 0; i < 32; ++i)
        diag.setPixel(i, i, qRgb(0, 0, 0));
    QImage four = diag.copy();
    paint::floodFill(four, {0, 0}, paint::Brush{qRgb(255, 0, 0), paint::BrushStyle::Solid});
    EXPECT_EQ(four.pixel(31, 31), qRgb(0, 0, 0));
    EXPECT_EQ(four.pixel(1, 1), qRgb(0, 0, 0));
    QImage eight = diag.copy();
    paint::floodFill(eight, {0, 0}, paint::Brush{qRgb(255, 0, 0), paint::BrushStyle::Solid}, paint::Connectivity::Eight);
    EXPECT_EQ(eight.pixel(31, 31), qRgb(255, 0, 0));
    EXPECT_TRUE(isKey(eight.pixel(5, 0)));
}

TEST(AnnotateTools, RightClickEraserTakesAWholeStroke)
{
    BoardModel m(QSize(100, 100));
    setHolder(m, LineTool, 1, 0xFF);
    BoardInput in(m);
    in.setTool(LineTool);
    Host host;
    Hooks hooks;
    // A thin diagonal line and a separate stroke.
    stroke(in, host, hooks, {{10, 10}, {60, 60}});
    stroke(in, host, hooks, {{80, 10}, {80, 50}});
    const int before = countNotKey(m.drawing());
    in.setTool(EraserTool);
    const QPoint on = [&] {
        for (int x = 20; x < 60; ++x)
            if (!isKey(m.drawing().pixel(x, 30)))
                return QPoint(x, 30);
        return QPoint();
    }();
    ASSERT_FALSE(on.isNull());
    in.press(host, hooks, PointerEvent{on, Qt::RightButton, Qt::RightButton, {}});
    const int after = countNotKey(m.drawing());
    EXPECT_LT(after, before);
    EXPECT_EQ(countNotKey(m.drawing(), QRect(0, 0, 70, 100)), 0);
    EXPECT_GT(after, 0);
    // One step back brings it again.
    EXPECT_TRUE(m.undo());
    EXPECT_EQ(countNotKey(m.drawing()), before);
    // On an empty spot nothing happens, nothing is pushed.
    const int depth = m.history().count();
    in.press(host, hooks, PointerEvent{{95, 95}, Qt::RightButton, Qt::RightButton, {}});
    EXPECT_EQ(m.history().count(), depth);
}

TEST(AnnotateTools, RightClickEraserOnAPageLeavesNoHole)
{
    BoardModel m(QSize(60, 60));
    m.openPage(qRgb(255, 255, 255));
    m.drawing().setPixel(5, 5, qRgb(0, 0, 0));
    EXPECT_TRUE(eraseStroke(m, {5, 5}));
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_FALSE(isKey(m.marker().pixel(x, y)));
}

TEST(AnnotateTools, EraserMarkerAndPage)
{
    BoardModel m(QSize(100, 100));
    setHolder(m, MarkerTool, 6, 0x00FFFF);
    BoardInput in(m);
    Host host;
    Hooks hooks;
    in.setTool(MarkerTool);
    stroke(in, host, hooks, {{10, 50}, {90, 50}});
    EXPECT_TRUE(m.markerUsed);
    EXPECT_FALSE(isKey(m.marker().pixel(50, 50)));
    EXPECT_TRUE(isKey(m.drawing().pixel(50, 50)));
    in.setTool(PenTool);
    stroke(in, host, hooks, {{50, 10}, {50, 90}});
    in.setTool(EraserTool);
    stroke(in, host, hooks, {{40, 40}, {60, 60}});
    // Width 25 around the path: both layers are key again there.
    EXPECT_TRUE(isKey(m.drawing().pixel(50, 50)));
    EXPECT_TRUE(isKey(m.marker().pixel(50, 50)));
    EXPECT_FALSE(isKey(m.drawing().pixel(50, 15)));
}

TEST(AnnotateTools, MarkerOnAPageHighlightsWhatShows)
{
    // The marker on a page is ANDed with what shows under it: the page, or
    // ink drawn on it. A light marker leaves dark content readable.
    struct Case {
        const char* what;
        QRgb page;            // the page's pixels
        bool frozen;          // the page is a picture (a frozen desktop)
        std::uint32_t marker; // stored colour
        QRgb onPage;          // what a marked page pixel becomes
    };
    const Case cases[] = {
        {"white page, yellow", qRgb(255, 255, 255), false, 0x00FFFF, qRgb(255, 255, 0)},
        {"white page, default marker", qRgb(255, 255, 255), false, 8454143, qRgb(255, 255, 128)},
        {"frozen white desktop", qRgb(255, 255, 255), true, 0x00FFFF, qRgb(255, 255, 0)},
        // The AND would give the key colour: the page must not get a hole.
        {"the key by AND", qRgb(0x57, 0x48, 0x49), true, storedColour(qRgb(0xEF, 0xFF, 0xFF)), toolPixel(kNearKeyColour)},
    };
    Host host;
    Hooks hooks;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoardModel m(QSize(100, 100));
        QImage picture(m.size(), QImage::Format_RGB32);
        picture.fill(c.page);
        // Dark content of the page itself (text on a frozen window).
        for (int y = 45; y < 56; ++y)
            picture.setPixel(70, y, qRgb(0, 0, 0));
        if (c.frozen)
            m.openPage(0, &picture);
        else
            m.openPage(c.page);
        const QImage page = m.marker().copy();
        BoardInput in(m);
        // Black ink drawn on the page.
        setHolder(m, PenTool, 3, 0);
        in.setTool(PenTool);
        stroke(in, host, hooks, {{50, 30}, {50, 70}});
        setHolder(m, MarkerTool, 8, c.marker);
        in.setTool(MarkerTool);
        stroke(in, host, hooks, {{10, 50}, {90, 50}});
        EXPECT_EQ(m.drawing().pixel(30, 50) & 0xFFFFFF, c.onPage & 0xFFFFFF);
        EXPECT_EQ(m.drawing().pixel(50, 50) & 0xFFFFFF, 0u);
        if (c.frozen) {
            EXPECT_EQ(m.drawing().pixel(70, 50) & 0xFFFFFF, 0u);
        }
        // Off the stroke nothing changed; the page itself is never drawn on.
        EXPECT_TRUE(isKey(m.drawing().pixel(30, 20)));
        EXPECT_EQ(m.marker(), page);
        // The eraser takes the marker off and leaves the page as it was,
        // also where the page is not the page colour (a frozen desktop).
        in.setTool(EraserTool);
        stroke(in, host, hooks, {{20, 50}, {80, 50}});
        EXPECT_TRUE(isKey(m.drawing().pixel(30, 50)));
        EXPECT_EQ(m.marker(), page);
        // A right click on the page erases nothing: it holds no strokes.
        const int depth = m.history().count();
        EXPECT_FALSE(eraseStroke(m, {20, 20}));
        EXPECT_EQ(m.marker(), page);
        EXPECT_EQ(m.history().count(), depth);
    }
}

TEST(AnnotateBoardModel, AnotherMonitorSizeKeepsTheDrawing)
{
    struct Case {
        bool page;
        QSize to;
    };
    const Case cases[] = {{false, {160, 120}}, {false, {60, 40}}, {true, {160, 120}}};
    for (const Case& c : cases) {
        BoardModel m(QSize(100, 80));
        if (c.page)
            m.openPage(qRgb(255, 255, 255));
        m.drawing().setPixel(20, 30, qRgb(200, 0, 0));
        m.marker().setPixel(21, 30, qRgb(0, 200, 0));
        m.resize(c.to);
        ASSERT_EQ(m.drawing().size(), c.to);
        ASSERT_EQ(m.marker().size(), c.to);
        EXPECT_EQ(m.drawing().pixel(20, 30) & 0xFFFFFF, 0xC80000u);
        EXPECT_EQ(m.marker().pixel(21, 30) & 0xFFFFFF, 0x00C800u);
        EXPECT_EQ(m.pageMode(), c.page);
        // The new area: see-through, or the page.
        const QPoint corner(c.to.width() - 1, c.to.height() - 1);
        EXPECT_TRUE(isKey(m.drawing().pixel(corner)));
        if (c.page)
            EXPECT_EQ(m.marker().pixel(corner) & 0xFFFFFF, 0xFFFFFFu);
        else
            EXPECT_TRUE(isKey(m.marker().pixel(corner)));
        // Undo has nothing of the old size to bring back.
        EXPECT_FALSE(m.undo());
    }
}

TEST(AnnotateTools, CurvedPenReplacesItsSegments)
{
    BoardModel m(QSize(200, 200));
    m.curved = true;
    setHolder(m, PenTool, 3, 0xFF);
    BoardInput in(m);
    Host host;
    Hooks hooks;
    // A zig-zag: the curve through the kept points leaves the sharp corner
    // at (100, 20).
    stroke(in, host, hooks, {{20, 100}, {60, 60}, {100, 20}, {140, 60}, {180, 100}});
    EXPECT_GT(countNotKey(m.drawing()), 100);
    EXPECT_TRUE(isKey(m.drawing().pixel(100, 20)));
    // The stroke is one undo step.
    EXPECT_TRUE(m.undo());
    EXPECT_EQ(countNotKey(m.drawing()), 0);
}

TEST(AnnotateTools, TabletPressureWidensPenStrokes)
{
    BoardModel m(QSize(200, 100));
    setHolder(m, PenTool, 4, 0xFF);
    BoardInput in(m);
    Host host;
    Hooks hooks;
    auto run = [&](std::optional<double> pressure, int y) {
        in.press(host, hooks, PointerEvent{{20, y}, Qt::LeftButton, Qt::LeftButton, pressure});
        in.move(host, PointerEvent{{180, y}, Qt::NoButton, Qt::LeftButton, pressure});
        in.release(host, PointerEvent{{180, y}, Qt::LeftButton, Qt::NoButton, pressure});
        int n = 0;
        for (int yy = y - 12; yy <= y + 12; ++yy)
            n += !isKey(m.drawing().pixel(100, yy));
        return n;
    };
    EXPECT_EQ(run(std::nullopt, 20), 4);
    EXPECT_EQ(run(1.0, 50), 8);
    EXPECT_EQ(run(0.25, 80), 2);
}

TEST(AnnotateTools, RightClickHooksAndSelection)
{
    BoardModel m(QSize(100, 100));
    BoardInput in(m);
    Host host;
    Hooks hooks;
    in.setTool(PenTool);
    in.press(host, hooks, PointerEvent{{5, 5}, Qt::RightButton, Qt::RightButton, {}});
    EXPECT_EQ(hooks.right, 1);
    EXPECT_EQ(countNotKey(m.drawing()), 0);
    in.setTool(SelectAreaTool);
    in.press(host, hooks, PointerEvent{{5, 5}, Qt::RightButton, Qt::RightButton, {}});
    EXPECT_EQ(hooks.menu, 1);
    stroke(in, host, hooks, {{80, 70}, {40, 40}, {10, 20}});
    EXPECT_EQ(host.selections, 1);
    EXPECT_EQ(host.selPress, QPoint(80, 70));
    EXPECT_EQ(host.selRelease, QPoint(10, 20));
    // A selection pushes nothing.
    EXPECT_EQ(m.history().count(), 0);
    in.setTool(StampTool);
    in.press(host, hooks, PointerEvent{{5, 5}, Qt::RightButton, Qt::RightButton, {}});
    EXPECT_EQ(hooks.stamps, 1);
    in.setTool(TextTool);
    in.press(host, hooks, PointerEvent{{5, 5}, Qt::RightButton, Qt::RightButton, {}});
    EXPECT_EQ(host.texts, 1);
}

TEST(AnnotateUndo, SixtyStrokesSixtyUndos)
{
    BoardModel m(QSize(300, 200));
    setHolder(m, PenTool, 2, 0xFF);
    setHolder(m, MarkerTool, 4, 0xFF00);
    BoardInput in(m);
    Host host;
    Hooks hooks;
    std::vector<QImage> drawings, markers;
    for (int i = 0; i < 60; ++i) {
        drawings.push_back(m.drawing().copy());
        markers.push_back(m.marker().copy());
        in.setTool(i % 3 == 0 ? MarkerTool : PenTool);
        stroke(in, host, hooks, {{5 + i * 4, 10}, {5 + i * 4, 150}, {50, 190 - i}});
    }
    EXPECT_EQ(m.history().count(), 50);
    for (int i = 59; i >= 10; --i) {
        ASSERT_TRUE(m.undo()) << i;
        ASSERT_EQ(m.drawing(), drawings[std::size_t(i)]) << i;
        ASSERT_EQ(m.marker(), markers[std::size_t(i)]) << i;
    }
    const QImage last = m.drawing().copy();
    EXPECT_FALSE(m.undo());
    EXPECT_EQ(m.drawing(), last);
    EXPECT_EQ(m.history().drawing().count(), m.history().marker().count());
}

TEST(AnnotateUndo, DrawOnceKeepsOnlyTheNewest)
{
    BoardModel m(QSize(100, 100));
    m.drawOnce = true;
    setHolder(m, LineTool, 1, 0xFF);
    BoardInput in(m);
    in.setTool(LineTool);
    Host host;
    Hooks hooks;
    stroke(in, host, hooks, {{10, 10}, {90, 10}});
    stroke(in, host, hooks, {{10, 50}, {90, 50}});
    EXPECT_TRUE(isKey(m.drawing().pixel(50, 10)));
    EXPECT_FALSE(isKey(m.drawing().pixel(50, 50)));
}

TEST(AnnotateUndo, SnapshotsShareUntouchedTiles)
{
    BoardModel m(QSize(1920, 1080));
    setHolder(m, PenTool, 12, 0xFF);
    BoardInput in(m);
    Host host;
    Hooks hooks;
    for (int i = 0; i < 50; ++i)
        stroke(in, host, hooks, {{100 + i * 30, 100}, {120 + i * 30, 900}});
    // Two layers of 8 MB each, and each stroke a column of tiles.
    EXPECT_LT(m.history().bytesHeld(), std::size_t(64) << 20);
}

TEST(AnnotateSeeThrough, ComposeAndOutline)
{
    QImage d(8, 1, QImage::Format_RGB32), mk(8, 1, QImage::Format_RGB32);
    d.fill(QColor::fromRgb(kKeyRgb));
    mk.fill(QColor::fromRgb(kKeyRgb));
    d.setPixel(1, 0, qRgb(255, 0, 0));
    mk.setPixel(1, 0, qRgb(0, 255, 0)); // under the drawing: hidden
    mk.setPixel(3, 0, qRgb(255, 255, 255));
    d.setPixel(6, 0, qRgb(0, 0, 0));
    QImage frame(8, 1, QImage::Format_ARGB32_Premultiplied);
    frame.fill(0x12345678);
    compose(frame, d, mk, QRect(0, 0, 8, 1), 75);
    EXPECT_EQ(frame.pixel(0, 0), 0u);
    EXPECT_EQ(frame.pixel(1, 0), 0xFFFF0000u);
    EXPECT_EQ(qAlpha(reinterpret_cast<const QRgb*>(frame.constScanLine(0))[3]), 75);
    EXPECT_EQ(reinterpret_cast<const QRgb*>(frame.constScanLine(0))[3], 0x4B4B4B4Bu);
    EXPECT_EQ(frame.pixel(6, 0), 0xFF000000u);
    compose(frame, d, mk, QRect(0, 0, 8, 1), 255);
    EXPECT_EQ(frame.pixel(3, 0), 0xFFFFFFFFu);

    const QRegion r = paintedRegion(d, mk, QRect(0, 0, 8, 1));
    EXPECT_EQ(r, QRegion(1, 0, 1, 1) + QRegion(3, 0, 1, 1) + QRegion(6, 0, 1, 1));
    EXPECT_EQ(paintedRegion(d, mk, QRect(2, 0, 3, 1)), QRegion(3, 0, 1, 1));
    EXPECT_EQ(gridRegion({100, 50}, {40, 40}), QRegion(40, 0, 1, 50) + QRegion(80, 0, 1, 50) + QRegion(0, 40, 100, 1));
}

TEST(AnnotateTools, TextStamp)
{
    BoardModel m(QSize(100, 60));
    QImage label(20, 10, QImage::Format_RGB32);
    label.fill(qRgb(255, 255, 255));
    label.setPixel(5, 5, qRgb(0, 0, 0));
    TextStamp s{label, qRgb(255, 255, 255), true, false, 10, 0};
    stampText(m, {30, 20}, s);
    EXPECT_EQ(countNotKey(m.drawing()), 1);
    EXPECT_EQ(m.drawing().pixel(35, 25), qRgb(0, 0, 0));
    s.transparent = false;
    s.frame = true;
    s.frameWidth = 4;
    stampText(m, {30, 20}, s);
    // The frame of 2 pixels around the label, the label opaque.
    EXPECT_FALSE(isKey(m.drawing().pixel(28, 18)));
    EXPECT_EQ(m.drawing().pixel(31, 21), qRgb(255, 255, 255));
    EXPECT_TRUE(isKey(m.drawing().pixel(25, 15)));
}
