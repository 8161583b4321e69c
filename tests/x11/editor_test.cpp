// The paint editor on a private desktop: opened from the tray's "Draw" while
// the desktop is mirrored, then drawn on with the real pointer (xdotool).
// After each drag the picture must equal what the board's own logic makes of
// the same points, the screen must show it, and "Undo" must bring back the
// picture as it was.

#include "display/editor/board.h"
#include "display/editor/boardview.h"
#include "display/editor/drawwindow.h"
#include "display/engine/mirrorcontroller.h"
#include "display/engine/targetwindow.h"
#include "display/shell/startcontroller.h"
#include "display/shell/traymenu.h"
#include "common/ui/dialogs.h"
#include "common/ui/textdialog.h"
#include "platform/monitors.h"
#include "tests/support/desktop.h"
#include "tests/support/xreadback.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>

using namespace mirovex;
using namespace mirovex::editor;
using mirovex::test::waitUntil;
using mirovex::test::xdotool;

namespace {

// One row of dragsEqualTheBoardsOwnResult. The brush is turned into a button name by indexing a
// table with int(brush), so the row's brush value must match that table's order.
struct Drag {
    const char* name;
    ToolId tool;
    Qt::MouseButton button;
    paint::BrushStyle brush;
    std::vector<QPoint> path; // press at the first, moves, release at the last
};

} // namespace

// Qt Test runs the private slots in the order they are declared. Every test after
// drawOpensOnTheMirroredFrame uses the editor it opens through m_editor, so that test must stay
// first.
class EditorTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void drawOpensOnTheMirroredFrame();
    void dragsEqualTheBoardsOwnResult_data();
    void dragsEqualTheBoardsOwnResult();
    void textIsPlacedAndCommitted();
    void selectionKeepsOnlyWhatIsInside();
    void textFromTheDialogIsTrimmed();
    void turnShowsTheWholePicture();
    void toolboxPicturesDiffer();

private:
    // Turns a board point into a root-window point. It adds the view's origin inside the viewport,
    // then maps the result to global coordinates. It is exact only at scale 1.0, which the drag
    // test checks.
    QPoint onScreen(QPoint board) const;
    bool mouse(const QStringList& args);
    bool dragWith(const std::vector<QPoint>& path, Qt::MouseButton button);
    bool screenShows(const QImage& picture, QRect area) const;
    void undoTo(const QImage& before);

    // Striped window that covers the primary root, so the mirrored frame and the board picture
    // have real content to compare.
    std::unique_ptr<test::ColourStripes> m_pattern;
    std::unique_ptr<StartController> m_start;
    // Not owned here; it is taken from m_start->editor(). It stays null until
    // drawOpensOnTheMirroredFrame runs, which is why each later test checks it first.
    Tfdraw* m_editor = nullptr;
    // Points into the static table of the _data function. The table is static, so the pointer
    // still works after that function returns.
    const Drag* m_drags = nullptr;
};

void EditorTest::initTestCase()
{
    // A failure here aborts every test, because the pointer and screen reads need the private
    // desktop.
    QVERIFY2(!qEnvironmentVariableIsEmpty("VDESK_LAYOUT"), "run this under tests/desktop/vdesk");
    // Every modal dialog returns Rejected at once, so no dialog opened by the code under test can
    // block the run.
    ui::setModalRunner([](QDialog&) { return int(QDialog::Rejected); });
    m_pattern = std::make_unique<test::ColourStripes>();
    m_pattern->setGeometry(platform::primaryRoot());
    m_pattern->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pattern.get()));
    m_start = std::make_unique<StartController>(nullptr, nullptr);
    MirrorController& mirror = m_start->mirror();
    mirror.setCursorKind(cursor::Kind::None);
    mirror.chooseDesktop();
    // Settled: a few frames, or the loop asleep over the still screen.
    QVERIFY(waitUntil([&] {
        const auto& loop = mirror.frameLoop();
        // The frame loop counts as settled with more than 5 frames shown, or with at least one
        // frame shown and the loop asleep; it is given 8 s to get there.
        return mirror.target().isVisible() && (loop.framesShown() > 5 || (loop.framesShown() > 0 && loop.asleep()));
    }, 8000));
}

void EditorTest::cleanupTestCase()
{
    m_start.reset();
    m_pattern.reset();
}

QPoint EditorTest::onScreen(QPoint board) const
{
    BoardView& v = m_editor->view();
    return v.viewport()->mapToGlobal(v.origin() + board);
}

bool EditorTest::mouse(const QStringList& args)
{
    return xdotool(args);
}

// Each step waits for the board to confirm it before the next one: the pointer is over the
// viewport, the board is drawing after the press, the stroke end has reached each point, and
// drawing has stopped after the release. This way the real board sees exactly the points that the
// pure Board replays later. Returns false at the first step that times out.
bool EditorTest::dragWith(const std::vector<QPoint>& path, Qt::MouseButton button)
{
    Board& b = m_editor->board();
    // X pointer buttons are numbered: 3 is the right button and 1 is the left.
    const QString which = button == Qt::RightButton ? QStringLiteral("3") : QStringLiteral("1");
    auto moveTo = [&](QPoint p) {
        const QPoint s = onScreen(p);
        return mouse({QStringLiteral("mousemove"), QString::number(s.x()), QString::number(s.y())});
    };
    // A one-point path, as used for fill and text, only presses and releases; the move loop is
    // skipped.
    if (!moveTo(path.front()) || !waitUntil([&] { return m_editor->view().viewport()->underMouse(); }, 5000))
        return false;
    if (!mouse({QStringLiteral("mousedown"), which}) || !waitUntil([&] { return b.drawing(); }, 5000))
        return false;
    for (std::size_t i = 1; i < path.size(); ++i)
        if (!moveTo(path[i]) || !waitUntil([&] { return b.stroke().end == path[i]; }, 5000))
            return false;
    return mouse({QStringLiteral("mouseup"), which}) && waitUntil([&] { return !b.drawing(); }, 5000);
}

bool EditorTest::screenShows(const QImage& picture, QRect area) const
{
    // At 100 % with a width that is a multiple of 10 the board shows the
    // picture's pixels as they are. The window manager may still be placing
    // the window: where the board is on the root is asked for on every try.
    const QImage want = picture.copy(area);
    // The copy is cut once, but the root is grabbed again on every try, for up to 20 s.
    return waitUntil([&] { return test::grabRoot(QRect(onScreen(area.topLeft()), area.size())) == want; }, 20000);
}

// QVERIFY and QCOMPARE here return only from this helper. A failure is recorded, but the caller
// keeps running after it.
void EditorTest::undoTo(const QImage& before)
{
    QAbstractButton* undo = m_editor->button(QStringLiteral("bbundo"));
    QVERIFY(undo);
    undo->click();
    QCOMPARE(m_editor->board().picture(), before);
}

// Opens the editor that all later tests share, then checks that it starts from the mirror's
// current frame with no tool, no undo steps and the default buttons.
void EditorTest::drawOpensOnTheMirroredFrame()
{
    const QImage shown = m_start->mirror().target().displayedPicture();
    QVERIFY(!shown.isNull());
    QAction* draw = nullptr;
    // Looks the action up by its visible text; if two actions match, the last one wins.
    for (QAction* a : m_start->tray().menu()->actions())
        if (a->text() == QStringLiteral("Draw"))
            draw = a;
    QVERIFY(draw);
    draw->trigger();
    m_editor = m_start->editor();
    QVERIFY(m_editor);
    m_editor->setGeometry(QRect(platform::primaryRoot().topLeft() + QPoint(20, 40), QSize(1200, 800)));
    QVERIFY(QTest::qWaitForWindowExposed(m_editor));
    QCOMPARE(m_editor->windowTitle(), QStringLiteral("Mirovex - Draw"));
    const Board& b = m_editor->board();
    QVERIFY(b.hasPicture());
    QCOMPARE(b.picture().size(), shown.size());
    // The board keeps the frame as RGB32, so the frame is converted before comparing.
    QCOMPARE(b.picture(), shown.convertToFormat(QImage::Format_RGB32));
    QCOMPARE(b.tool(), ToolId::None);
    QCOMPARE(b.undoSteps(), 0);
    QVERIFY(m_editor->findChild<QWidget*>(QStringLiteral("Panelc"))->isEnabled());
    QVERIFY(m_editor->button(QStringLiteral("ClearBrush"))->isChecked());
    QVERIFY(m_editor->button(QStringLiteral("sb20"))->isChecked());
    QVERIFY(m_editor->button(QStringLiteral("sb11"))->isEnabled()); // the flips work on the picture
    QCOMPARE(m_editor->button(QStringLiteral("sb4"))->toolTip(), QStringLiteral("Rectangle "));
    QVERIFY(screenShows(b.picture(), QRect(0, 0, 600, 400)));
}

// Rows carry only an index; each test reads the Drag itself through m_drags.
void EditorTest::dragsEqualTheBoardsOwnResult_data()
{
    QTest::addColumn<int>("index");
    // The second rectangle ends at (250, 230), back inside its furthest point (260, 240), so the
    // result has to follow the last point. The fill row has one point.
    static const Drag drags[] = {
        {"pencil", ToolId::Pencil, Qt::LeftButton, paint::BrushStyle::Clear, {{40, 60}, {120, 60}, {300, 60}}},
        {"rectangle left", ToolId::Rectangle, Qt::LeftButton, paint::BrushStyle::Clear,
         {{60, 100}, {200, 180}, {260, 240}, {250, 230}}},
        {"rectangle right, hatched", ToolId::Rectangle, Qt::RightButton, paint::BrushStyle::Cross,
         {{300, 120}, {380, 200}, {420, 260}}},
        {"marker", ToolId::Marker, Qt::LeftButton, paint::BrushStyle::Clear, {{50, 300}, {200, 300}, {400, 300}}},
        {"fill", ToolId::Fill, Qt::LeftButton, paint::BrushStyle::Solid, {{30, 500}}},
        {"ellipse", ToolId::Ellipse, Qt::LeftButton, paint::BrushStyle::Solid, {{450, 80}, {520, 160}, {560, 200}}},
    };
    for (int i = 0; i < int(std::size(drags)); ++i)
        QTest::newRow(drags[i].name) << i;
    m_drags = drags;
}

// Draws with the real pointer, then replays the same inputs on a separate Board with no view. The
// two pictures must match, and undo must restore the screen.
void EditorTest::dragsEqualTheBoardsOwnResult()
{
    QFETCH(int, index);
    QVERIFY(m_editor);
    const Drag& d = m_drags[index];
    Board& b = m_editor->board();
    // Drags are placed through onScreen and compared point for point, which needs scale 1.0.
    QCOMPARE(b.viewScale(), 1.0);
    m_editor->button(QLatin1String(toolInfo(d.tool).button))->click();
    QCOMPARE(b.tool(), d.tool);
    // Indexed by the integer value of paint::BrushStyle, so the order must follow that enum: Clear
    // must be 1 to reach "ClearBrush".
    static const char* brushes[] = {"SolidBrush",     "ClearBrush",     "HorizontalBrush", "VerticalBrush",
                                    "FDiagonalBrush", "BDiagonalBrush", "CrossBrush",      "DiagCrossBrush"};
    m_editor->button(QLatin1String(brushes[int(d.brush)]))->click();
    QCOMPARE(b.brushStyle(), d.brush);
    // The pure board below gets the same size 3, otherwise the strokes would differ.
    b.setSize(3);
    // Deep copy, kept apart from the board's picture, so it still shows the state before the drag.
    const QImage before = b.picture().copy();
    const int steps = b.undoSteps();
    QVERIFY(dragWith(d.path, d.button));
    // One drag must add exactly one undo step.
    QCOMPARE(b.undoSteps(), steps + 1);

    Board pure(qint64(1) << 30);
    pure.start(before);
    pure.chooseTool(d.tool);
    pure.setBrushStyle(d.brush);
    pure.setSize(3);
    // Same order as dragWith: press at the first point, a move for each later point including the
    // last, then release at the last.
    pure.press(d.path.front(), d.button);
    for (std::size_t i = 1; i < d.path.size(); ++i)
        pure.move(d.path[i], d.button);
    pure.release(d.path.back(), d.button);
    // The drag has to change something, or the equality check below would pass trivially.
    QVERIFY(pure.picture() != before);
    QVERIFY(b.picture() == pure.picture());
    // 600 x 560 holds every point in the table; the largest are x 560 and y 500.
    QVERIFY(screenShows(b.picture(), QRect(0, 0, 600, 560)));
    undoTo(before);
    QVERIFY(screenShows(before, QRect(0, 0, 600, 560)));
}

// The prompt returns fixed text, so no dialog opens. The first click places the text, only as a
// label; the click at (500, 500) commits it into the picture and drops the tool.
void EditorTest::textIsPlacedAndCommitted()
{
    QVERIFY(m_editor);
    Board& b = m_editor->board();
    m_editor->setTextPrompt([] { return std::optional<QString>(QStringLiteral("Hello, room 4")); });
    m_editor->button(QStringLiteral("sb13"))->click();
    QCOMPARE(b.textState(), Board::TextState::Waiting);
    const QImage before = b.picture().copy();
    const QPoint at(100, 420);
    QVERIFY(dragWith({at}, Qt::LeftButton));
    QVERIFY(waitUntil([&] { return b.textState() == Board::TextState::Placed; }, 5000));
    QVERIFY(waitUntil([&] { return m_editor->view().textLabel().isVisible(); }, 5000));
    QCOMPARE(b.picture(), before); // nothing drawn until it is committed
    QVERIFY(dragWith({QPoint(500, 500)}, Qt::LeftButton));
    QCOMPARE(b.textState(), Board::TextState::None);
    QCOMPARE(b.tool(), ToolId::None);
    QImage want = before.copy();
    // The expected picture is drawn straight onto the old picture with the same label routine.
    drawLabel(want, at, defaultTextLabel(QStringLiteral("Hello, room 4")));
    QVERIFY(b.picture() == want);
    QVERIFY(screenShows(want, QRect(at, QSize(200, 40))));
    undoTo(before);
}

// Selects a rectangle, strokes across it and past it, then ends the selection. Only the part
// inside the rectangle should be kept.
void EditorTest::selectionKeepsOnlyWhatIsInside()
{
    QVERIFY(m_editor);
    Board& b = m_editor->board();
    const QImage before = b.picture().copy();
    m_editor->button(QStringLiteral("sb00"))->click();
    QVERIFY(b.selecting());
    QVERIFY(dragWith({{300, 300}, {200, 250}, {100, 200}}, Qt::LeftButton)); // bottom right to top left
    // The corners (300, 300) and (100, 200) give x 100 to 299 and y 200 to 299, so the rectangle
    // is 200 x 100.
    QCOMPARE(b.selection(), QRect(100, 200, 200, 100));
    m_editor->button(QStringLiteral("sb1"))->click();
    QVERIFY(b.selecting());
    // A stroke along y = 250 from x 20 to 400, crossing both sides of the selection.
    QVERIFY(dragWith({{20, 250}, {150, 250}, {400, 250}}, Qt::LeftButton));
    // Outside the rectangle the screen still shows the picture as it was.
    QVERIFY(screenShows(before, QRect(20, 240, 70, 20)));
    // Clicking the same button again ends the selection, which puts the kept part into the
    // picture.
    m_editor->button(QStringLiteral("sb00"))->click();
    QVERIFY(!b.selecting());
    for (int x = 20; x < 400; ++x) {
        // Inside the selection, x 100 to 299, the stroke's primary colour must show; elsewhere the
        // old pixel must remain.
        const QRgb want = x >= 100 && x < 300 ? b.primary() : before.pixel(x, 250);
        QVERIFY2(b.picture().pixel(x, 250) == want, qPrintable(QString::number(x)));
    }
    QVERIFY(screenShows(b.picture(), QRect(0, 200, 500, 100)));
}

// Uses the real text dialog through the modal runner. It records the toolbox state while the
// dialog is up, types padded text and presses OK.
void EditorTest::textFromTheDialogIsTrimmed()
{
    QVERIFY(m_editor);
    Board& b = m_editor->board();
    m_editor->setTextPrompt(nullptr); // the real text dialog
    QAbstractButton* text = m_editor->button(QStringLiteral("sb13"));
    QAbstractButton* noTool = m_editor->button(QStringLiteral("sb20"));
    bool textUpMeanwhile = false, noToolDownMeanwhile = false;
    // Answers only the text dialog; any other dialog is rejected as in initTestCase.
    const ui::ModalRunner old = ui::setModalRunner([&](QDialog& d) {
        if (!qobject_cast<ui::TfdrawText*>(&d))
            return int(QDialog::Rejected);
        // While the dialog is open the toolbox shows no tool.
        textUpMeanwhile = !text->isChecked();
        noToolDownMeanwhile = noTool->isChecked();
        d.show();
        d.findChild<QTextEdit*>(QStringLiteral("Memo1"))->setPlainText(QStringLiteral("  Hello World \n\n"));
        QTest::mouseClick(d.findChild<QAbstractButton*>(QStringLiteral("bbOK")), Qt::LeftButton);
        d.hide();
        // The dialog's own result after OK goes back to the caller, as an exec() result would.
        return d.result();
    });
    // Puts the previous runner back even if a check returns early.
    const auto restore = qScopeGuard([old] { ui::setModalRunner(old); });
    text->click();
    QVERIFY(text->isChecked()); // down while the text waits for its place
    const QImage before = b.picture().copy();
    const QPoint at(120, 200);
    QVERIFY(dragWith({at}, Qt::LeftButton));
    QVERIFY(waitUntil([&] { return b.textState() == Board::TextState::Placed; }, 5000));
    QVERIFY(textUpMeanwhile);
    QVERIFY(noToolDownMeanwhile);
    QVERIFY(!text->isChecked());
    // The label is the text alone: no gap before it, no empty lines of
    // background below it.
    QCOMPARE(b.text().text, QStringLiteral("Hello World"));
    // "  Hello World \n\n" trimmed to "Hello World" is one line, so the label is one font line
    // high.
    QCOMPARE(labelSize(b.text()).height(), QFontMetrics(b.text().font).height());
    QVERIFY(waitUntil([&] { return m_editor->view().textLabel().isVisible(); }, 5000));
    QCOMPARE(m_editor->view().textLabel().height(), labelSize(b.text()).height());
    QVERIFY(dragWith({QPoint(500, 500)}, Qt::LeftButton));
    QCOMPARE(b.textState(), Board::TextState::None);
    QImage want = before.copy();
    // Drawn with the board's own text value, so font and text come from the same place.
    drawLabel(want, at, b.text());
    QVERIFY(b.picture() == want);
    undoTo(before);
}

// Turns a small picture and checks the board's new shape, a stroke on it, zoom, and undo back to
// the first shape.
void EditorTest::turnShowsTheWholePicture()
{
    QVERIFY(m_editor);
    Board& b = m_editor->board();
    QImage start(120, 80, QImage::Format_RGB32);
    for (int y = 0; y < start.height(); ++y)
        for (int x = 0; x < start.width(); ++x)
            start.setPixel(x, y, qRgb(x * 2, y * 3, 90));
    m_editor->start(start);
    QCOMPARE(m_editor->view().boardSize(), QSize(120, 80));
    m_editor->findChild<QComboBox*>(QStringLiteral("efectbox"))->setCurrentText(QStringLiteral("Turn"));
    QTest::mouseClick(m_editor->button(QStringLiteral("SpeedButton13")), Qt::LeftButton);
    // Turning swaps the size: 120 x 80 becomes 80 x 120.
    QCOMPARE(b.picture().size(), QSize(80, 120));
    // The board takes the new shape at the same zoom: the whole picture,
    // pixel for pixel, and nothing of the old shape beside it.
    QCOMPARE(m_editor->view().boardSize(), QSize(80, 120));
    QCOMPARE(b.viewScale(), 1.0);
    QVERIFY(screenShows(b.picture(), QRect(0, 0, 80, 120)));
    test::shot("turn");
    // Point (100, 60) lies right of the 80-pixel-wide board and must be black.
    const QPoint beside = m_editor->view().viewport()->mapToGlobal(m_editor->view().origin() + QPoint(100, 60));
    QVERIFY(waitUntil([&] { return test::grabRoot(QRect(beside, QSize(1, 1))).pixel(0, 0) == qRgb(0, 0, 0); }, 5000));

    // A pencil stroke along its bottom lands.
    m_editor->button(QStringLiteral("sb1"))->click();
    // Size 1 keeps the stroke on row 117 only, so single pixels can be checked.
    b.setSize(1);
    QVERIFY(dragWith({{5, 117}, {40, 117}, {75, 117}}, Qt::LeftButton));
    for (int x = 5; x < 75; ++x) // a line leaves out its last point
        QVERIFY2(b.picture().pixel(x, 117) == b.primary(), qPrintable(QString::number(x)));
    QVERIFY(screenShows(b.picture(), QRect(0, 100, 80, 20)));

    // Zoom works on the new shape.
    QTest::mouseClick(m_editor->button(QStringLiteral("sbUsredini")), Qt::LeftButton);
    // The zoom button gives 88 x 132, which is 1.1 times 80 x 120.
    QCOMPARE(m_editor->view().boardSize(), QSize(88, 132));
    QTest::mouseClick(m_editor->button(QStringLiteral("SpeedButton1")), Qt::LeftButton);
    QCOMPARE(m_editor->view().boardSize(), QSize(80, 120));
    // Undo, past the stroke, back to the first shape and its board.
    m_editor->button(QStringLiteral("bbundo"))->click();
    // The click above undoes the stroke; undoTo undoes the turn as a single step and compares with
    // the first picture.
    undoTo(start);
    QCOMPARE(m_editor->view().boardSize(), QSize(120, 80));
}

void EditorTest::toolboxPicturesDiffer()
{
    QVERIFY(m_editor);
    // Each tool's button tells it apart by its picture alone.
    int n = 0;
    // toolTable sets n to the number of entries it returns.
    const ToolInfo* tools = toolTable(&n);
    std::vector<QImage> pictures;
    for (int i = 0; i < n; ++i) {
        QAbstractButton* b = m_editor->button(QLatin1String(tools[i].button));
        QVERIFY(b);
        // All icons are converted to ARGB32, so pixels are compared in one format. The loop below
        // assumes every icon has the same size.
        pictures.push_back(b->icon().pixmap(b->iconSize()).toImage().convertToFormat(QImage::Format_ARGB32));
        QVERIFY(!pictures.back().isNull());
    }
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const QImage &a = pictures[std::size_t(i)], &c = pictures[std::size_t(j)];
            int differ = 0;
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x)
                    differ += a.pixel(x, y) != c.pixel(x, y);
            // More than a small mark on a common ground: a tenth of the
            // picture at least.
            QVERIFY2(differ >= a.width() * a.height() / 10, qPrintable(QStringLiteral("%1 and %2").arg(QLatin1String(tools[i].button), QLatin1String(tools[j].button))));
        }
}

// QTEST_MAIN provides main() and the application object the widgets need.
QTEST_MAIN(EditorTest)
#include "editor_test.moc"
