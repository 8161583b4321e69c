// The board's modes on a private desktop: a page (blank or a frozen
// desktop) is drawn on and highlighted like paper, a tool change ends a
// waiting text label, Desktop mode is left where drawing must follow, and
// each tool shows its cursor while the pointer only hovers. The program runs
// in this process over another program's window of white paper with black
// text; real input (xdotool), the root and the server's cursor read back.
#include "annotate/board/board.h"
#include "annotate/board/boardmodel.h"
#include "annotate/board/cursors.h"
#include "annotate/board/textlabel.h"
#include "annotate/board/tools.h"
#include "annotate/commands/boardcommands.h"
#include "annotate/panel/tfall.h"
#include "annotate/settings/notelsettings.h"
#include "annotate/shell/annotateapp.h"
#include "annotate/shell/floatbar.h"
#include "annotate/shell/traybutton.h"
#include "common/settings/settingsfolder.h"
#include "common/ui/colourwheel.h"
#include "common/ui/dialogs.h"
#include "common/ui/textdialog.h"
#include "platform/desktopstate.h"
#include "platform/monitors.h"
#include "platform/systemcursor.h"
#include "tests/support/cursorshape.h"
#include "tests/support/desktop.h"
#include "tests/support/settingsfiles.h"
#include "tests/support/xreadback.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QTest>

using namespace mirovex;
using namespace mirovex::annotate;
using mirovex::test::drag;
using mirovex::test::rootPixel;

namespace {

bool near(QRgb a, QRgb b, int tolerance = 2) { return test::nearColour(a, b, tolerance); }

// Perceived brightness, 0 ... 255.
double luma(QRgb c) { return 0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c); }

// The brightest minus the darkest pixel of a picture.
double lumaContrast(const QImage& img)
{
    double lo = 255, hi = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const double l = luma(img.pixel(x, y));
            lo = std::min(lo, l);
            hi = std::max(hi, l);
        }
    return hi - lo;
}

// Another program's window: white paper with a line of black text.
class PaperWindow : public QWidget {
public:
    PaperWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {}
    // Where the text is, in the window.
    QRect textArea() const { return QRect(300, 200, 520, 60); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        QFont f = font();
        f.setPixelSize(48);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(textArea(), Qt::AlignCenter, QStringLiteral("Quarterly 2024"));
    }
};

using test::cursorIs;

bool moveTo(QPoint root)
{
    return test::xdotool({QStringLiteral("mousemove"), QString::number(root.x()), QString::number(root.y())});
}

bool clickAt(QPoint root, int button)
{
    return test::xdotool({QStringLiteral("mousemove"), QString::number(root.x()), QString::number(root.y()),
                          QStringLiteral("click"), QString::number(button)});
}

} // namespace

class AnnotateModesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<AnnotateApp> app_;
    std::unique_ptr<PaperWindow> paper_;
    QRect display_;
    QColor pageColour_ = Qt::white;

    TfBoard& board() { return app_->board(); }
    BoardCommands& commands() { return app_->commands(); }
    QPoint at(int x, int y) const { return display_.topLeft() + QPoint(x, y); }
    QPoint at(QPoint p) const { return display_.topLeft() + p; }
    QRgb colourOf(int tool) { return board().model().colourOf(tool) & 0xFFFFFF; }
    bool shows(QPoint local, QRgb colour)
    {
        return test::waitUntil([&] { return near(rootPixel(at(local)), colour); }, 5000);
    }
    QImage grab(const QRect& local) { return test::grabRoot(local.translated(display_.topLeft())); }

    // A text label waiting at `local`: the Text tool and a click.
    bool textWaitsAt(QPoint local)
    {
        app_->chooseTool(TextTool);
        return clickAt(at(local), 1) && test::waitUntil([&] { return board().textWaiting(); }, 5000);
    }
    bool unfreeze()
    {
        commands().toggleFreeze();
        return test::waitUntil([&] { return !commands().frozen() && !board().model().pageMode(); }, 5000);
    }

private slots:
    void initTestCase()
    {
        QDir().mkpath(settingsFolder());
        // Clear All and Freeze off go without their question.
        QVERIFY(writeSetting(notel::pathA(), notel::a::optDelete, true));
        ui::setModalRunner([this](QDialog& d) {
            if (auto* colour = qobject_cast<QColorDialog*>(&d))
                colour->setCurrentColor(pageColour_);
            if (auto* text = qobject_cast<ui::TfdrawText*>(&d)) {
                // Black text on no background.
                ui::TextDialogState st;
                st.lines = {"Sales up 12%"};
                st.fontHeight = -48;
                st.fontColour = 0;
                st.colour = 0xFFFFFF;
                st.transparent = true;
                st.frame = false;
                text->setState(st);
            }
            if (auto* box = qobject_cast<QMessageBox*>(&d))
                return int(box->standardButtons() & QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::Ok);
            return int(QDialog::Accepted);
        });
        app_ = std::make_unique<AnnotateApp>(std::nullopt, nullptr);
        const platform::Monitor m = platform::monitors().last();
        app_->trayButton().moveToFrame(m.frame.topLeft() + QPoint(40, 40));
        display_ = m.root;
        paper_ = std::make_unique<PaperWindow>();
        paper_->setGeometry(display_);
        paper_->show();
        QVERIFY(QTest::qWaitForWindowExposed(paper_.get()));
        app_->finishStart();
        QTRY_VERIFY_WITH_TIMEOUT(board().isVisible() && board().geometry() == display_, 10000);
        // The toolbar's column stands clear of where the tests draw.
        app_->toolbar().moveToFrame(m.frame.topLeft() + QPoint(m.frame.width() - 60, 40));
        QVERIFY(QTest::qWaitForWindowExposed(&board()));
        QVERIFY(shows({100, 100}, 0xFFFFFF));
    }

    // Each test starts on the live desktop over the paper, whatever the one
    // before left behind.
    void init()
    {
        board().cancelText();
        if (commands().frozen())
            QVERIFY(unfreeze());
        else if (board().model().pageMode())
            QVERIFY(commands().closeBlankPage());
        if (!paper_->isVisible()) {
            paper_->show();
            QVERIFY(QTest::qWaitForWindowExposed(paper_.get()));
            board().raise();
            board().activateWindow();
        }
        pageColour_ = Qt::white;
    }

    // The marker on a page is a highlighter: on white it shows its own
    // colour, and black under it stays nearly as dark against it as against
    // the page.
    void markerOnAPageKeepsDarkContentReadable()
    {
        struct Case {
            const char* name;
            bool frozen; // the desktop with the paper's text; else a blank page with text drawn on it
        };
        for (const Case& c : {Case{"marker-blank-page", false}, Case{"marker-frozen-desktop", true}}) {
            QRect text; // board pixels
            if (c.frozen) {
                commands().toggleFreeze();
                QTRY_VERIFY_WITH_TIMEOUT(commands().frozen(), 5000);
                text = paper_->textArea();
            } else {
                QVERIFY(commands().newBlankPage());
                QVERIFY(board().model().pageMode());
                QVERIFY(textWaitsAt({300, 300}));
                text = board().textLabel()->geometry();
                board().confirmText();
                QVERIFY(!board().textWaiting());
            }
            QVERIFY(shows({150, text.center().y()}, 0xFFFFFF));
            // A band across the text, inside the marker's stroke.
            const int y = text.center().y();
            const QRect band(text.left(), y - 2, text.width(), 5);
            QVERIFY(test::waitUntil([&] { return lumaContrast(grab(band)) > 200; }, 5000));
            const double before = lumaContrast(grab(band));
            app_->chooseTool(MarkerTool);
            QVERIFY(drag(at(100, y), at(text.right() + 100, y)));
            const QRgb marker = colourOf(MarkerTool);
            QVERIFY2(shows({150, y}, marker), qPrintable(test::hexColour(rootPixel(at(150, y)))));
            // Every pixel of the stroke on white is the marker's colour.
            const QImage onWhite = grab(QRect(110, y - 2, text.left() - 120, 5));
            for (int py = 0; py < onWhite.height(); ++py)
                for (int px = 0; px < onWhite.width(); ++px)
                    QVERIFY2(near(onWhite.pixel(px, py), marker),
                             qPrintable(QStringLiteral("%1 at %2,%3").arg(test::hexColour(onWhite.pixel(px, py))).arg(px).arg(py)));
            const double after = lumaContrast(grab(band));
            QVERIFY2(after >= 0.9 * before, qPrintable(QStringLiteral("%1 of %2").arg(after).arg(before)));
            test::keepShot(display_, QString::fromLatin1(c.name));
            if (c.frozen) {
                QVERIFY(unfreeze());
            } else {
                QVERIFY(commands().closeBlankPage());
                QVERIFY(!board().model().pageMode());
            }
            QVERIFY(shows({150, y}, 0xFFFFFF));
        }
    }

    void anotherToolEndsAWaitingTextLabel()
    {
        QVERIFY(textWaitsAt({400, 500}));
        app_->chooseTool(PenTool);
        QVERIFY(!board().textWaiting());
        QVERIFY(drag(at(100, 600), at(300, 600)));
        QVERIFY(shows({200, 600}, colourOf(PenTool)));
        // Nothing of the label was stamped.
        QVERIFY(shows({402, 502}, 0xFFFFFF));
        board().clearAll();
        QVERIFY(shows({200, 600}, 0xFFFFFF));
    }

    void blankPageAndFreezeLeaveDesktopMode()
    {
        struct Case {
            const char* name;
            bool frozen;
        };
        for (const Case& c : {Case{"blank page", false}, Case{"freeze", true}}) {
            app_->chooseTool(PenTool);
            app_->chooseTool(DesktopTool);
            QVERIFY(board().desktopMode());
            if (c.frozen) {
                commands().toggleFreeze();
                QTRY_VERIFY_WITH_TIMEOUT(commands().frozen(), 5000);
            } else {
                pageColour_ = QColor(0xF0, 0xE0, 0xC0);
                QVERIFY(commands().newBlankPage());
                QVERIFY(shows({200, 650}, 0xF0E0C0));
            }
            QVERIFY2(!board().desktopMode(), c.name);
            QCOMPARE(board().tool(), int(PenTool));
            // The page takes the drag.
            QVERIFY(drag(at(100, 650), at(300, 650)));
            QVERIFY2(shows({200, 650}, colourOf(PenTool)), c.name);
            if (c.frozen)
                QVERIFY(unfreeze());
            else
                QVERIFY(commands().closeBlankPage());
            pageColour_ = Qt::white;
            QVERIFY(shows({200, 650}, 0xFFFFFF));
        }
    }

    void eraserOnAFrozenDesktopLeavesThePicture()
    {
        // The paper as it shows, text and all.
        const QRect area(100, 150, 800, 200);
        QVERIFY(test::waitUntil([&] { return near(rootPixel(at(150, 160)), 0xFFFFFF); }, 5000));
        const QImage frozen = grab(area);
        auto unchanged = [&] {
            const QImage now = grab(area);
            if (now.size() != frozen.size())
                return false;
            for (int y = 0; y < now.height(); ++y)
                for (int x = 0; x < now.width(); ++x)
                    if (!near(now.pixel(x, y), frozen.pixel(x, y)))
                        return false;
            return true;
        };
        commands().toggleFreeze();
        QTRY_VERIFY_WITH_TIMEOUT(commands().frozen(), 5000);
        // The paper goes; the frozen picture of it stays (once the board has
        // painted it).
        paper_->hide();
        QVERIFY(test::waitUntil(unchanged, 5000));
        // The window manager's focus moves on from the paper that went: the
        // strokes are drawn once it has settled on the board.
        board().activateWindow();
        QVERIFY(test::waitUntil([&] { return platform::activeWindow() == std::uint32_t(board().winId()); }, 5000));
        // A marker stroke, then the eraser's drag over it and the text.
        app_->chooseTool(MarkerTool);
        QVERIFY(drag(at(120, 300), at(880, 300)));
        QVERIFY(test::waitUntil([&] { return !near(rootPixel(at(150, 300)), 0xFFFFFF); }, 5000));
        app_->chooseTool(EraserTool);
        QVERIFY(drag(at(120, 300), at(880, 300)));
        // A right click on white paper removes no stroke: there is none.
        QVERIFY(clickAt(at(150, 180), 3));
        QVERIFY(clickAt(at(500, 230), 3)); // on the text
        // The stroke went; nothing else changed, nothing blacked out.
        QVERIFY(test::waitUntil(unchanged, 5000));
        test::keepShot(display_, QStringLiteral("eraser-frozen-desktop"));
        paper_->show();
        QVERIFY(QTest::qWaitForWindowExposed(paper_.get()));
        QVERIFY(unfreeze());
        board().raise();
        board().activateWindow();
        QVERIFY(shows({150, 300}, 0xFFFFFF));
    }

    void trayButtonsMenuLeavesDesktopMode()
    {
        app_->chooseTool(PenTool);
        app_->chooseTool(DesktopTool);
        QVERIFY(board().desktopMode());
        TfMenu& button = app_->trayButton();
        button.show();
        button.raise();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QVERIFY(clickAt(button.mapToGlobal(button.rect().center()), 3));
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activePopupWidget() != nullptr, 5000);
        QVERIFY(!board().desktopMode());
        QCOMPARE(board().tool(), int(PenTool));
        QApplication::activePopupWidget()->close();
        button.hide();
    }

    // The server's cursor over the board is the tool's from its choice on,
    // before any press and after the release; the tool panel's wheel shows
    // the dropper.
    void eachToolsCursorShowsWhileHovering()
    {
        platform::SystemCursor shown;
        QVERIFY(shown.ok());
        struct Case {
            int tool, cursor;
        };
        const Case cases[] = {{PenTool, PenCursor}, {EraserTool, EraserCursor}, {StampTool, StampChosenCursor},
                              {MarkerTool, MarkerCursor}, {RectangleTool, RectangleCursor}};
        QPoint where(500, 420);
        for (const auto& [tool, id] : cases) {
            // Each time a new spot: the pointer moves in over the board.
            where += QPoint(20, 7);
            app_->chooseTool(tool);
            QVERIFY(moveTo(at(where)));
            QVERIFY2(test::waitUntil([&] { return cursorIs(shown, boardCursor(id)); }, 5000), qPrintable(QString::number(tool)));
            if (tool == PenTool) {
                QVERIFY(drag(at(where), at(where + QPoint(60, 0))));
                QVERIFY(shows(where + QPoint(30, 0), colourOf(PenTool)));
                QVERIFY(test::waitUntil([&] { return cursorIs(shown, boardCursor(id)); }, 5000));
            }
        }
        QVERIFY(boardCursor(DropperCursor).shape() == Qt::BitmapCursor);
        app_->chooseTool(PenTool);
        board().clearAll();
        app_->toolPanel().showAtStoredPlace();
        QTRY_VERIFY_WITH_TIMEOUT(app_->toolPanel().isVisible(), 5000);
        auto* wheel = app_->toolPanel().findChild<ui::ColourWheelPicker*>(QStringLiteral("ImagePAL"));
        QVERIFY(wheel && wheel->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(&app_->toolPanel()));
        const QPoint centre = wheel->wheel()->mapToGlobal(wheel->wheel()->rect().center());
        QVERIFY(moveTo(centre + QPoint(3, 3)));
        QVERIFY(moveTo(centre));
        QVERIFY(test::waitUntil([&] { return cursorIs(shown, boardCursor(DropperCursor)); }, 5000));
        app_->toolPanel().hidePanel();
    }

    // Last: every settings file the windows above wrote has a name a reset
    // removes.
    void leavesOnlyOurSettingsFiles()
    {
        const QStringList foreign = test::foreignSettingsFiles();
        QVERIFY2(foreign.isEmpty(), qPrintable(foreign.join(QLatin1Char(' '))));
    }
};

QTEST_MAIN(AnnotateModesTest)
#include "annotatemodes_test.moc"
